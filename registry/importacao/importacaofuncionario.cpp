/*
 * Turns spreadsheet rows into employees and creates on the way the post, risk analysis, sector,
 * GHE and function that a row needs and the server lacks. Linha runs these steps in a fixed order,
 * as each yields a code that later ones use, and Memoria keeps the codes for the rows that follow.
 * New employees wait in a batch; once one is stored, a callback puts its job history in a second
 * batch. Employees already stored are written at once, history included. importa connects this to
 * the row loop and answers errors with a general message that points to the log.
 */
#include "registry/importacao/importacaofuncionario.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/sys/clock.h"
#include "risk/catalog/ArqAnaliseRisco.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/texto.h"
#include "platform/sys/error.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/funcionario/clinico.h"
#include "registry/importacao/moduloanalise.h"

namespace clinicoFuncionario = catalogo::ArqClinico;
namespace analiseFuncionario = catalogo::ArqAnaliseRisco;
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
namespace consultaFuncionario = catalogo::ArqConsulta;
namespace empresaFuncionario = catalogo::ArqAdmCadEmpresa;

namespace qv::registry::importacao::importacaofuncionario {

namespace {

using qv::data::TClientDataSet;
using qv::data::TField;

// The rows look up cells by these exact strings, so a spelling must change here and at its use
// together; "Cod. Locação Tributria", for one, is also read in posto.
const char* const kColunas[] = {
    "Empresa Cnpj",
    "Chapa",
    "Cpf",
    "RG",
    "Nome",
    "Estado Civil",
    "Admissão",
    "Situação",
    "Nascimento",
    "Sexo",
    "Pis",
    "CTPS Número",
    "CTPS Série",
    "Seção",
    "Setor",
    "GHE",
    "Código do Setor Esocial",
    "Cod. Locação Tributria",
    "Cargo",
    "Função",
    "Descrição da Função",
    "CBO",
    "Posto Cnpj",
    "Posto Nome",
    "Posto Endereço",
    "Posto Número",
    "Posto Cidade",
    "Posto Cep",
    "Posto Estado",
    "Data Início",
    "Matricula",
    "Demissão",
};

QString c(const char* s)
{
    return QString::fromUtf8(s);
}

// A missing field is passed over and an empty text gives null. The cut to the field's size applies
// to String fields; other types receive the whole text.
void define(TField* f, const QString& valor)
{
    if (!f)
        return;
    if (valor.isEmpty())
        f->Clear();
    else
        f->SetAsString(f->Size() > 0 && (f->DataType() == qv::data::FieldType::String) ? valor.left(f->Size()) : valor);
}

// An invalid date clears the field, which must exist: unlike define, this does not test f for
// null.
void defineData(TField* f, const QDateTime& d)
{
    if (!d.isValid())
        f->Clear();
    else
        f->SetAsDateTime(d);
}

// What one import has already found or created, so that the rows of one
// company, post and sector do not ask the server again.
struct Empresa {
    int codigo = 0;
    int nucleo = 0; // 0 when found through a post
    QString nome;
    QHash<QString, QVariant> linha; // the lookup's company row (empty when found through a post)
};
// The codes a job history row refers to. A code of 0 or less means not known and keeps the history
// from being written. descricao is the text of the row that filled the entry, so that a row with
// another text can be told apart.
struct Funcao {
    int fco = 0, cgo = 0, ghe = 0;
    QString descricao;
};
// Lasts for one import. Keys join codes and names with '|', the names in upper case except in
// funcoes, where "Pintor" and "PINTOR" are two entries.
struct Memoria {
    QHash<QString, Empresa> empresas; // by CNPJ digits (+ post CNPJ and name when found through one)
    QHash<QString, int> postos; // company|cnpj|name
    QHash<QString, int> analises; // company|post
    QHash<QString, int> setores; // analysis|NAME
    QHash<QString, int> ghes; // sector|NAME
    QHash<QString, Funcao> funcoes; // sector|group|name
    QHash<QString, int> cargos; // company|name
    QHash<QString, int> estados; // DESCRIPTION -> code
    QHash<QString, int> funcionarios; // company|CPF -> employee, of the CPFs asked of the server
    // Also holds the CPFs for which no employee came back, so that a miss is not asked again.
    QSet<QString> cpfsConsultados; // CPFs asked of the server (in every company)
    bool linhaNova = false; // cdsFuncionario holds rows this import added
};

// New employees go to the server in batches (and the job history of each
// stored one after them); the company structure a row creates is stored at once,
// as the employee refers to it.
class Importacao {
public:
    // Keeps references to p and log, so both must outlive this object. direito says whether
    // missing sectors and GHEs may be created.
    Importacao(const PlanilhaImportacao& p, LogImportacao& log, bool direito)
        : p_(p),
          log_(log),
          direito_(direito),
          novos_(qv::registry::Clinico("cdsFuncionario")),
          historicos_(qv::registry::Clinico("cdsFunProfissiografia"))
    {
    }

    void Linha(int i);
    QString NomeAtual() const { return nomeAtual_; }
    void CarregaEstados();
    // The loop the rows run in: its batches are this import's.
    void Usa(LacoImportacao& laco)
    {
        // Has to happen before the first row, as funcionario calls laco_ without testing it. The
        // employees' batch is registered first because its callbacks are what fill the history
        // batch.
        laco_ = &laco;
        laco.Usa(novos_);
        laco.Usa(historicos_);
    }
    // Discards what a failed row left pending; the batches keep theirs.
    void CancelaPendentes();

private:
    QString celula(const char* nome, int i) const { return p_.LerCelula(c(nome), i); }
    bool tem(const char* nome) const { return p_.Tem(c(nome)); }
    Empresa empresa(int i);
    int posto(int i, const Empresa& e);
    int analise(int i, const Empresa& e, int posto);
    int setor(int i, int analise, int empresa);
    int ghe(int i, int setor);
    Funcao funcao(int i, int setor, int ghe, int empresa);
    int cargo(const QString& nome, int empresa);
    int funcionario(int i, const Empresa& e, const std::function<void(int codigo)>& gravado);
    void consultaCpfs(int i);
    void historico(int empresa, int analise, int setor, int funcionario, const Funcao& f, const QString& nomeFuncao);
    void preencheHistorico(TClientDataSet* h, int empresa, int analise, int setor, int funcionario, const Funcao& fn,
        const QString& nomeFuncao);

    const PlanilhaImportacao& p_;
    LogImportacao& log_;
    bool direito_;
    Memoria m_;
    QString nomeAtual_; // the employee row's name after the last row
    LacoImportacao* laco_ = nullptr;
    LoteImportacao novos_; // new employees
    LoteImportacao historicos_; // the job history of the new ones the server stored
    bool historicoDoLote_ = false; // cdsFunProfissiografia is open empty for the batch
    QHash<QString, int> cpfsNoLote_; // company|CPF -> sheet row, of the batch's employees
};

QString vazio(int linha, const char* campo)
{
    return QStringLiteral("O registro da planilha da linha %1 está com o campo %2 vazio.").arg(linha).arg(c(campo));
}

// Must run before the first row: with an empty table, each marital status would fall back to 1.
void Importacao::CarregaEstados()
{
    const auto estados = consultaFuncionario::cdsEstadoCivil::De(dmArqConsulta);
    estados->Close();
    estados->Open();
    m_.estados.clear();
    // Stored in upper case, the form funcionario uses for its lookup, so "Casado" and "CASADO"
    // find the same code.
    for (estados->First(); !estados->Eof(); estados->Next())
        m_.estados.insert(estados.ESTDESCRICAO()->AsString().trimmed().toUpper(), estados.ESTCODIGO()->AsInteger());
}

Empresa Importacao::empresa(int i)
{
    const QString cnpj = Digitos(celula("Empresa Cnpj", i));
    const QString postoCnpj = RemoveMascara(celula("Posto Cnpj", i));
    const QString postoNome = celula("Posto Nome", i);
    // An entry under the CNPJ alone means the company itself was found, and then the row's post
    // does not matter. A company reached through a post is kept under the longer key, such as
    // "123|456|MATRIZ", since another post might lead to another company.
    auto achada = m_.empresas.constFind(cnpj);
    if (achada != m_.empresas.constEnd())
        return *achada;
    const QString chavePosto = cnpj + QLatin1Char('|') + postoCnpj + QLatin1Char('|') + postoNome.toUpper();
    achada = m_.empresas.constFind(chavePosto);
    if (achada != m_.empresas.constEnd())
        return *achada;

    using Emp = consultaFuncionario::cdsEmpresa;
    const auto emp = Emp::De(dmArqConsulta);
    Reabre(emp,
        {{Emp::Param::NUCCODIGO, Sessao.NucCodigo},
            {Emp::Param::TIPOPARAMETRO, consultaFuncionario::dspEmpresa::TIPOPARAMETRO::EMPCNPJ},
            {Emp::Param::TIPOPARAMETRO2, 2}, {Emp::Param::EMPCNPJ, cnpj}, {Emp::Param::USUCODIGO, Sessao.UsuCodigo},
            {Emp::Param::CLICODIGO, Sessao.CliCodigo}});
    Empresa e;
    // The provider matches the start of the number: the company is the one whose
    // CNPJ is the row's.
    if (emp->Locate(Emp::Campo::EMPCNPJ, cnpj)) {
        e.codigo = emp.EMPCODIGO()->AsInteger();
        e.nucleo = emp.NUCCODIGO()->AsInteger();
        e.nome = emp.EMPRAZAOSOCIAL()->AsString();
        // Keeps a copy of the whole company row, because analise may need it for a later row, when
        // this dataset has been reopened for another company.
        for (int f = 0; f < emp->FieldCount(); ++f)
            e.linha.insert(emp->Field(f)->FieldName().toUpper(), emp->Field(f)->Value());
        m_.empresas.insert(cnpj, e);
        return e;
    }
    // Through a post of the customer's companies: only a post named by its CNPJ
    // and its name, so that a common name ("Matriz") picks no stranger's company.
    using Postos = consultaFuncionario::cdsPostoTrabalho;
    const auto postos = Postos::De(dmArqConsulta);
    bool achou = false;
    if (!postoCnpj.isEmpty() && !postoNome.isEmpty()) {
        Reabre(postos,
            {{Postos::Param::TP, consultaFuncionario::dspPostoTrabalho::TP::POSNOME},
                {Postos::Param::EMPCODIGO, QVariant()}, {Postos::Param::NUCCODIGO, QVariant()},
                {Postos::Param::CNPJ, postoCnpj}, {Postos::Param::POSNOME, postoNome}});
        achou = postos->Locate(Postos::Campo::POSNOME, postoNome, qv::data::loCaseInsensitive);
    }
    // Thrown before anything is remembered, so the next row of the same company asks the server
    // again.
    if (!achou)
        throw qv::sys::Error(
            QStringLiteral("O registro da planilha da linha %1 está com o campo inválido. Empresa não encontrada.")
                .arg(i));
    // nucleo and linha keep their defaults on this path, as the post's record is the sole source
    // here.
    e.codigo = postos.EMPCODIGO()->AsInteger();
    e.nome = postos.POSNOME()->AsString();
    m_.empresas.insert(chavePosto, e);
    return e;
}

int Importacao::posto(int i, const Empresa& e)
{
    QString nome = celula("Posto Nome", i);
    // The default serves the search and the creation alike: a row without a post name uses the
    // company's "Matriz", which is added if it is missing.
    if (nome.isEmpty())
        nome = QStringLiteral("Matriz");
    const QString cnpj = RemoveMascara(celula("Posto Cnpj", i));
    // The CNPJ may be empty: company 12 without post data has the key "12||MATRIZ".
    const QString chave = QString::number(e.codigo) + QLatin1Char('|') + cnpj + QLatin1Char('|') + nome.toUpper();
    if (auto it = m_.postos.constFind(chave); it != m_.postos.constEnd())
        return *it;
    using Postos = consultaFuncionario::cdsPostoTrabalho;
    const auto q = Postos::De(dmArqConsulta);
    Reabre(q,
        {{Postos::Param::TP, consultaFuncionario::dspPostoTrabalho::TP::POSNOME}, {Postos::Param::EMPCODIGO, e.codigo},
            {Postos::Param::NUCCODIGO, e.nucleo}, {Postos::Param::CNPJ, cnpj.isEmpty() ? QVariant() : QVariant(cnpj)},
            {Postos::Param::POSNOME, nome}});
    int codigo = 0;
    // The post must bear the whole name, in any case; otherwise it is created below.
    if (q->Locate(Postos::Campo::POSNOME, nome, qv::data::loCaseInsensitive)) {
        codigo = q.POSCODIGO()->AsInteger();
    } else {
        using Posto = empresaFuncionario::cdsPostoTrabalho;
        const Posto pt(dmArqAdmCadEmpresa->cdsPostoTrabalho);
        // Opens the set used for writing, which is not the one searched above, on the same company
        // so that Append has an active dataset.
        Reabre(pt, {{Posto::Param::EMPCODIGO, e.codigo}});
        pt->Append();
        pt.EMPCODIGO()->SetAsInteger(e.codigo);
        // A placeholder until Aplica; the real code is read back just after it.
        pt.POSCODIGO()->SetAsInteger(-1);
        define(pt.POSNOME(), nome);
        define(pt.POSCNPJ(), cnpj);
        define(pt.POSCEP(), Digitos(celula("Posto Cep", i)));
        define(pt.POSENDERECO(), celula("Posto Endereço", i));
        define(pt.POSENDNUMERO(), celula("Posto Número", i));
        define(pt.POSCIDADE(), celula("Posto Cidade", i));
        define(pt.POSESTADO(), celula("Posto Estado", i));
        define(pt.POSCODLOTACAO(), celula("Cod. Locação Tributria", i));
        pt->Post();
        Aplica(pt);
        codigo = pt.POSCODIGO()->AsInteger();
    }
    // Reached only when the post was found or saved, so an exception above leaves no entry and a
    // later row tries again.
    m_.postos.insert(chave, codigo);
    return codigo;
}

int Importacao::analise(int i, const Empresa& e, int posto)
{
    using P = analiseFuncionario::cdsAnaliseRisco::Param;
    const QString chave = QString::number(e.codigo) + QLatin1Char('|') + QString::number(posto);
    if (auto it = m_.analises.constFind(chave); it != m_.analises.constEnd())
        return *it;
    const auto a = analiseFuncionario::cdsAnaliseRisco(AnaliseRisco("cdsAnaliseRisco"));
    Reabre(a, {{P::EMPCODIGO, e.codigo}, {P::TP1, 4}, {P::POSCODIGO, posto}});
    // Stays 0 when there is no analysis and the sheet has no "Posto Nome" column. That 0 is
    // remembered as well, and Linha then stores the employee without sector, function or history.
    int codigo = 0;
    // If the post has several analyses, the first one returned is used.
    if (!a->IsEmpty()) {
        a->First();
        codigo = a.ANACODIGO()->AsInteger();
    } else if (tem("Posto Nome")) {
        const QString nomePosto = celula("Posto Nome", i);
        // With the column present but the cell empty, the company's own name is used for the
        // analysis.
        const QString nome = nomePosto.isEmpty()
            ? e.linha.value(consultaFuncionario::cdsEmpresa::Campo::EMPRAZAOSOCIAL).toString()
            : nomePosto;
        a->Append();
        a.ANACODIGO()->SetAsInteger(0);
        a.EMPCODIGO()->SetAsInteger(e.codigo);
        a.NUCCODIGO()->SetAsInteger(e.nucleo);
        a.POSCODIGO()->SetAsInteger(posto);
        define(a.POSNOME(), nome);
        define(a.ANARAZAOSOCIAL(), nome);
        using A = analiseFuncionario::cdsAnaliseRisco::Campo;
        using E = consultaFuncionario::cdsEmpresa::Campo;
        const struct {
            QLatin1String ana;
            QLatin1String emp;
        } copias[] = {
            {A::ANAENDCEP, E::EMPENDCEPLOC},
            {A::ANAENDTIPO, E::EMPENDTIPOLOC},
            {A::ANAENDERECO, E::EMPENDLOC},
            {A::ANAENDNUMERO, E::EMPENDNUMEROLOC},
            {A::ANAENDCOMPLEMENTO, E::EMPENDCOMPLOC},
            {A::ANAENDBAIRRO, E::EMPENDBAIRROLOC},
            {A::ANAENDCIDADE, E::EMPENDCIDADELOC},
            {A::ANAENDESTADO, E::EMPENDESTADOLOC},
            {A::ANAGRAURISCO, E::EMPGRAURISCO},
            {A::CNACODIGO, E::CNACODIGO},
            {A::ANATIPOFONE, E::EMPTIPOFONE},
            {A::ANADDD, E::EMPDDD},
            {A::ANATELEFONE, E::EMPTELEFONE},
        };
        for (const auto& cp : copias) {
            // A name absent from the copy gives a null value, so for a company found through a
            // post, whose copy is empty, these fields are all cleared.
            const QVariant v = e.linha.value(cp.emp);
            if (v.isNull())
                a->FieldByName(cp.ana)->Clear();
            else
                a->FieldByName(cp.ana)->SetValue(v);
        }
        a->Post();
        Aplica(a);
        // Read after Aplica, as the new analysis held 0 until then and its sectors need the real
        // code.
        codigo = a.ANACODIGO()->AsInteger();
    }
    m_.analises.insert(chave, codigo);
    return codigo;
}

int Importacao::setor(int i, int analise, int empresa)
{
    using P = analiseFuncionario::cdsSetor::Param;
    using C = analiseFuncionario::cdsSetor::Campo;
    QString nome = celula("Setor", i);
    // Rows without a sector share one called "Geral"; in analysis 7 its key is "7|GERAL".
    if (nome.isEmpty())
        nome = QStringLiteral("Geral");
    const QString chave = QString::number(analise) + QLatin1Char('|') + nome.toUpper();
    if (auto it = m_.setores.constFind(chave); it != m_.setores.constEnd())
        return *it;
    const auto s = analiseFuncionario::cdsSetor(AnaliseRisco("cdsSetor"));
    Reabre(s, {{P::ANACODIGO, analise}});
    // Linha takes a sector of 0 or less as none and then skips the GHE and the function.
    int codigo = -1;
    // Searches the sectors of this analysis by whole name, ignoring case, so "pintura" does not
    // create a second "Pintura".
    if (s->Locate(C::SETNOME, nome, qv::data::loCaseInsensitive)) {
        codigo = s.SETCODIGO()->AsInteger();
    } else if (direito_) {
        s->Append();
        s.SETCODIGO()->SetAsInteger(0);
        s.ANACODIGO()->SetAsInteger(analise);
        s.EMPCODIGO()->SetAsInteger(empresa);
        define(s.SETNOME(), nome);
        define(s.SETCODAMBESOCIAL(), celula("Código do Setor Esocial", i));
        s.TECACAOESOCIAL()->SetAsInteger(2);
        s->Post();
        Aplica(s);
        codigo = s.SETCODIGO()->AsInteger();
    } else {
        return -1; // not kept: the right may be given while the program runs
    }
    m_.setores.insert(chave, codigo);
    return codigo;
}

int Importacao::ghe(int i, int setor)
{
    using P = analiseFuncionario::cdsGHE::Param;
    using C = analiseFuncionario::cdsGHE::Campo;
    const QString nome = celula("GHE", i);
    // With -1, funcao returns before any search, so the row ends up without a function and without
    // a history.
    if (nome.isEmpty())
        return -1;
    const QString chave = QString::number(setor) + QLatin1Char('|') + nome.toUpper();
    if (auto it = m_.ghes.constFind(chave); it != m_.ghes.constEnd())
        return *it;
    int codigo = 0;
    {
        // The block limits the proxy to this single call.
        TsmConsultaClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        codigo = proxy.RetornarGHECodigo(setor, nome);
    }
    // A code below 1 means the remote search found nothing. The sector's own list is then searched
    // by name before a group is created, to avoid adding a second one with the same name.
    if (codigo < 1) {
        const auto g = analiseFuncionario::cdsGHE(AnaliseRisco("cdsGHE"));
        Reabre(g, {{P::SETCODIGO, setor}});
        if (g->Locate(C::GHENOME, nome, qv::data::loCaseInsensitive)) {
            codigo = g.GHECODIGO()->AsInteger();
        } else if (direito_) {
            g->Append();
            g.SETCODIGO()->SetAsInteger(setor);
            g.GHECODIGO()->SetAsInteger(0);
            define(g.GHENOME(), nome);
            g.GHEUTILIZAEPC()->SetAsInteger(1);
            g->Post();
            Aplica(g);
            codigo = g.GHECODIGO()->AsInteger();
        } else {
            // Returns before the insert below, so the miss is not remembered and the next row with
            // this group searches again.
            return -1;
        }
    }
    m_.ghes.insert(chave, codigo);
    return codigo;
}

int Importacao::cargo(const QString& nome, int empresa)
{
    const QString chave = QString::number(empresa) + QLatin1Char('|') + nome.toUpper();
    if (auto it = m_.cargos.constFind(chave); it != m_.cargos.constEnd())
        return *it;
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    const int codigo = proxy.VerificaCargo(nome, empresa);
    // A code of 0 or less is not remembered, so the next row with this name asks again.
    if (codigo > 0)
        m_.cargos.insert(chave, codigo);
    return codigo;
}

Funcao Importacao::funcao(int i, int setor, int ghe, int empresa)
{
    using Q = consultaFuncionario::cdsPesqSetorGheFuncaoImp::Param;
    using P = analiseFuncionario::cdsGHEFuncao::Param;
    using C = analiseFuncionario::cdsGHEFuncao::Campo;
    const QString nome = celula("Função", i);
    QString nomeCargo = celula("Cargo", i);
    // A row without "Cargo" lends its function's name to the position: "Pintor" then serves as
    // both.
    if (nomeCargo.isEmpty())
        nomeCargo = nome;
    const QString descricao = celula("Descrição da Função", i);
    Funcao f;
    f.ghe = ghe;
    // Without a group or a function name fco stays 0, which tells Linha to write no history.
    if (ghe <= 0 || nome.isEmpty())
        return f;
    const QString chave = QString::number(setor) + QLatin1Char('|') + QString::number(ghe) + QLatin1Char('|') + nome;
    // A different description sends the row past the memory so that the stored text is updated:
    // after "Pinta", a row with "Pinta e lixa" searches again, while a row with an empty
    // description reuses the entry.
    if (auto it = m_.funcoes.constFind(chave);
        it != m_.funcoes.constEnd() && (descricao.isEmpty() || it->descricao == descricao))
        return *it;

    const auto pesquisa = consultaFuncionario::cdsPesqSetorGheFuncaoImp::De(dmArqConsulta);
    Reabre(pesquisa, {{Q::SETCODIGO, setor}, {Q::TP, 1}, {Q::FCONOME, nome}, {Q::TP1, 1}, {Q::GHECODIGO, ghe}});
    const auto funcoes = analiseFuncionario::cdsGHEFuncao(AnaliseRisco("cdsGHEFuncao"));
    if (!pesquisa->IsEmpty()) {
        // The codes come from the record found, the group's included, and the function is then
        // opened within that group.
        f.ghe = pesquisa.GHECODIGO()->AsInteger();
        f.fco = pesquisa.FCOCODIGO()->AsInteger();
        f.cgo = pesquisa.CGOCODIGO()->AsInteger();
        Reabre(funcoes, {{P::GHECODIGO, f.ghe}});
        // This search minds the case. If it misses, nothing is updated and f keeps the codes found
        // above.
        if (funcoes->Locate(C::FCONOME, nome)) {
            funcoes->Edit();
            // An empty cell leaves the stored description in place.
            if (!descricao.isEmpty())
                funcoes.FCODESCRICAO()->SetAsString(descricao);
            // The function's own position wins; the row's is used just when the function has none.
            if (f.cgo == 0)
                f.cgo = cargo(nomeCargo, empresa);
            funcoes.CGOCODIGO()->SetAsInteger(f.cgo);
            funcoes->Post();
            Aplica(funcoes);
        }
    } else {
        f.cgo = cargo(nomeCargo, empresa);
        Reabre(funcoes, {{P::GHECODIGO, ghe}});
        funcoes->Append();
        // Code 0 for a new function; the real one is looked up after Aplica.
        funcoes.FCOCODIGO()->SetAsInteger(0);
        funcoes.GHECODIGO()->SetAsInteger(ghe);
        funcoes.SETCODIGO()->SetAsInteger(setor);
        funcoes.CGOCODIGO()->SetAsInteger(f.cgo);
        define(funcoes.FCONOME(), nome);
        define(funcoes.CGONOME(), nomeCargo);
        define(funcoes.FCODESCRICAO(), descricao);
        define(funcoes.FCOCBO(), celula("CBO", i));
        // These fields get an explicit 0 so that a new function does not leave them null.
        for (const QLatin1String n : {C::FCOQTDHOMEMM18, C::FCOQTDHOMEM18A45, C::FCOQTDHOMEMM45, C::FCOQTDMULHERM18,
                 C::FCOQTDMULHER18A45, C::FCOQTDMULHERM45})
            funcoes->FieldByName(n)->SetAsInteger(0);
        funcoes->Post();
        Aplica(funcoes);
        funcoes->First();
        // Finds the new record by name instead of relying on the cursor after Aplica, and reads
        // the server's codes from it. If it is not found, fco stays 0 and the row gets no history.
        if (funcoes->Locate(C::FCONOME, nome)) {
            f.fco = funcoes.FCOCODIGO()->AsInteger();
            f.cgo = funcoes.CGOCODIGO()->AsInteger();
        }
    }
    // Kept so that the test at the top can notice a later row with another text.
    f.descricao = descricao;
    m_.funcoes.insert(chave, f);
    return f;
}

// A new employee joins the batch (`gravado` runs with the code the server gives
// it, 0 is returned); a stored one is written at once, after the batch was sent
// (its set is reopened on it), and its code returned.
int Importacao::funcionario(int i, const Empresa& e, const std::function<void(int codigo)>& gravado)
{
    using P = clinicoFuncionario::cdsFuncionario::Param;
    const QString nome = celula("Nome", i);
    log_.Adiciona(QStringLiteral("Funcionário consulta | Pesquisando | ") + nome);
    // The stored employees of the sheet's CPFs are asked for a batch of rows at a
    // time (never the company's whole list); those this import adds join them.
    const QString cpf = Digitos(celula("Cpf", i));
    // The company is part of the key because one person may be an employee of two companies, with
    // a record in each.
    const QString chaveCpf = QString::number(e.codigo) + QLatin1Char('|') + cpf;
    // The same CPF in a row of the batch: that row is stored first.
    if (const auto noLote = cpfsNoLote_.constFind(chaveCpf); noLote != cpfsNoLote_.constEnd() && novos_.Contem(*noLote))
        laco_->Envia();
    // consultaCpfs marks the CPFs it asks for, so this happens once per CPF and a call usually
    // serves the following rows too.
    if (!cpf.isEmpty() && !m_.cpfsConsultados.contains(cpf))
        consultaCpfs(i);
    // Comes after the sending above, whose callback fills this table. If rows 5 and 9 share
    // company and CPF, row 9 first has row 5 stored, then finds its code here and edits that
    // employee instead of adding a second.
    const int achado = cpf.isEmpty() ? 0 : m_.funcionarios.value(chaveCpf, 0);
    const auto f = Clinico<clinicoFuncionario::cdsFuncionario>();
    const bool existe = achado > 0;
    if (existe) {
        laco_->Envia();
        Reabre(f, {{P::FUNCODIGO, achado}, {P::FEADATA, qv::sys::Clock::now()}});
        // The set now holds a stored employee, so the next new one must reopen it before
        // appending.
        m_.linhaNova = false;
        log_.Adiciona(QStringLiteral("Funcionário encontrado | Editando | ") + nome);
        f->Edit();
    } else {
        // A set already holding this import's new rows takes the next one as it is.
        if (!m_.linhaNova || !f->Active()) {
            // Code -1 opens the set without a stored employee. It is done once per series of new
            // rows, since reopening the set would lose those still waiting in it.
            Reabre(f, {{P::FUNCODIGO, -1}, {P::FEADATA, qv::sys::Clock::now()}});
            m_.linhaNova = true;
        }
        f->Append();
        f.FUNCODIGO()->SetAsInteger(-1);
        f.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
        log_.Adiciona(QStringLiteral("Funcionário não encontrado | Incluído | ") + nome);
    }
    const bool novo = !existe;
    // A column the sheet lacks leaves a stored employee's value as it is; a new
    // employee takes what an empty cell gives.
    auto escreve = [&](const char* coluna) { return novo || tem(coluna); };

    f.EMPCODIGO()->SetAsInteger(e.codigo);
    // Written only where the set has this field and allows writing to it.
    if (TField* razao = f->FindField(clinicoFuncionario::cdsFuncionario::Campo::EMPRAZAOSOCIAL);
        razao && !razao->ReadOnly())
        razao->SetAsString(e.nome);
    if (escreve("Cpf"))
        define(f.FUNCPF(), Digitos(celula("Cpf", i)));
    if (escreve("RG"))
        define(f.FUNRG(), Digitos(celula("RG", i)).trimmed());
    define(f.FUNNOME(), nome);
    // A description missing from the table, an empty cell included, gives 1.
    if (escreve("Estado Civil"))
        f.ESTCODIGO()->SetAsInteger(m_.estados.value(celula("Estado Civil", i).toUpper(), 1));
    // A blank or unreadable date leaves the field untouched, so a stored date is not erased.
    // "Demissão" below differs: there a blank cell clears the date.
    if (const QDateTime d = p_.LerData(c("Admissão"), i); d.isValid())
        f.FUNADMISSAO()->SetAsDateTime(d);
    // Exactly "I" gives 0; other text, the empty cell included, gives 1.
    if (escreve("Situação"))
        f.FUNSTATUS()->SetAsInteger(celula("Situação", i) == QLatin1String("I") ? 0 : 1);
    if (const QDateTime d = p_.LerData(c("Nascimento"), i); d.isValid())
        f.FUNNASCIMENTO()->SetAsDateTime(d);
    // The full word, in any case, gives 1; other text gives 2.
    if (escreve("Sexo"))
        f.FUNSEXO()->SetValue(celula("Sexo", i).toUpper() == QLatin1String("MASCULINO") ? 1 : 2);
    if (escreve("Pis"))
        define(f.FUNNIT(), celula("Pis", i));
    // Number and series share one field: "1234567" and "0012" become "12345670012", cut to 15
    // characters.
    if (novo || tem("CTPS Número") || tem("CTPS Série"))
        define(f.FUNCTPS(), (celula("CTPS Número", i) + celula("CTPS Série", i)).left(15));
    // Without a valid start date a new employee gets today's, at midnight, and a stored one keeps
    // what it has.
    if (const QDateTime d = p_.LerData(c("Data Início"), i); d.isValid())
        f.FUNDTINICIAL()->SetAsDateTime(d);
    else if (novo)
        f.FUNDTINICIAL()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime()));
    if (escreve("Matricula"))
        define(f.FUNMATRICULA(), celula("Matricula", i));
    if (escreve("Demissão"))
        defineData(f.FUNDEMISSAO(), p_.LerData(c("Demissão"), i));

    log_.Adiciona(QStringLiteral("Funcionário cadastrado | Gravando | ") + nome);
    f->Post();
    // Set after Post, so the progress text names the last row that got this far.
    nomeAtual_ = f.FUNNOME()->AsString();
    if (novo) {
        // Stored with the batch (which then empties the set, so that it does not
        // grow with the sheet).
        cpfsNoLote_.insert(chaveCpf, i);
        // The callback runs after this function has returned, so it captures copies, such as the
        // company's code in place of the reference e. It reads the new code from f, which
        // therefore has to stand on the row being reported.
        novos_.Inclui(i, [this, f, cpf, chaveCpf, empresa = e.codigo, gravado] {
            // Done first, whether or not a code came back: the row is no longer waiting in the
            // batch.
            cpfsNoLote_.remove(chaveCpf);
            const int codigo = f.FUNCODIGO()->AsInteger();
            // From here on a row with this company and CPF edits the employee instead of adding
            // one.
            if (!cpf.isEmpty() && codigo > 0)
                m_.funcionarios.insert(QString::number(empresa) + QLatin1Char('|') + cpf, codigo);
            if (gravado && codigo > 0)
                gravado(codigo);
        });
        // 0 tells Linha that the code is not known yet and that the history will come through the
        // callback.
        return 0;
    }
    Aplica(f);
    const int codigo = f.FUNCODIGO()->AsInteger();
    if (!cpf.isEmpty() && codigo > 0)
        m_.funcionarios.insert(chaveCpf, codigo);
    return codigo;
}

// The stored employees (in every company of the customer) of the CPFs of sheet
// rows i onwards not asked yet, up to a batch of them in one request: the
// first employee of each company and CPF in code order is the one found.
void Importacao::consultaCpfs(int i)
{
    using P = consultaFuncionario::cdsPesqFunImportacao::Param;
    QJsonArray cpfs;
    // Blank and already asked CPFs do not count towards the limit. With a limit of 3, the rows
    // 111, 111, 222, blank, 333, 444 ask for 111, 222 and 333 and leave 444 for a later call.
    for (int j = i; j < p_.Linhas() && cpfs.size() < kLinhasPorLote; ++j) {
        const QString cpf = Digitos(celula("Cpf", j));
        if (cpf.isEmpty() || m_.cpfsConsultados.contains(cpf))
            continue;
        // Marking the CPF here also drops its repeats further down the sheet from the same
        // request.
        m_.cpfsConsultados.insert(cpf);
        cpfs.append(cpf);
    }
    const auto pesquisa = consultaFuncionario::cdsPesqFunImportacao::De(dmArqConsulta);
    // The CPFs travel in one parameter as a compact JSON array, such as ["111","222"], with the
    // single-person filters left null.
    Reabre(pesquisa,
        {{P::EMPCODIGO, QVariant()}, {P::TP, consultaFuncionario::dspPesqFunImportacao::TP::CPFS}, {P::TP1, 1},
            {P::FUNCPF, QVariant()}, {P::FUNRG, QVariant()}, {P::FUNNOME, QVariant()},
            {P::CPFS, QString::fromUtf8(QJsonDocument(cpfs).toJson(QJsonDocument::Compact))}});
    for (pesquisa->First(); !pesquisa->Eof(); pesquisa->Next()) {
        // Hides the helper c() inside this loop.
        const QString c = pesquisa.FUNCPF()->AsString();
        const QString chave = QString::number(pesquisa.EMPCODIGO()->AsInteger()) + QLatin1Char('|') + c;
        // The key carries the employee's own company, so a match in another company is remembered
        // without being taken for this row's.
        if (!c.isEmpty() && !m_.funcionarios.contains(chave))
            m_.funcionarios.insert(chave, pesquisa.FUNCODIGO()->AsInteger());
    }
}

// A stored employee's job history, written at once: the first row overwritten,
// or a new one.
void Importacao::historico(
    int empresa, int analise, int setor, int funcionario, const Funcao& fn, const QString& nomeFuncao)
{
    using P = clinicoFuncionario::cdsFunProfissiografia::Param;
    const auto h = Clinico<clinicoFuncionario::cdsFunProfissiografia>();
    // The batch of new histories uses this same set. After it is opened on one employee, the next
    // new history must open it empty again. funcionario has already called Envia by then, as it
    // does for any stored employee.
    historicoDoLote_ = false;
    Reabre(h, {{P::FUNCODIGO, funcionario}});
    if (h->IsEmpty()) {
        h->Append();
    } else {
        h->First();
        h->Edit();
    }
    preencheHistorico(h, empresa, analise, setor, funcionario, fn, nomeFuncao);
    Aplica(h);
}

// Shared by both ways of writing a history. The caller puts the set in edit or insert state first
// and sends it afterwards: historico with Aplica, a new employee's through the batch.
void Importacao::preencheHistorico(TClientDataSet* cdsFunProfissiografia, int empresa, int analise, int setor,
    int funcionario, const Funcao& fn, const QString& nomeFuncao)
{
    const clinicoFuncionario::cdsFunProfissiografia h(cdsFunProfissiografia);
    h.EMPCODIGO()->SetAsInteger(empresa);
    h.ANACODIGO()->SetAsInteger(analise);
    h.SETCODIGO()->SetAsInteger(setor);
    h.FUNCODIGO()->SetAsInteger(funcionario);
    h.FCOCODIGO()->SetAsInteger(fn.fco);
    h.GHECODIGO()->SetAsInteger(fn.ghe);
    h.CGOCODIGO()->SetAsInteger(fn.cgo);
    // An overwritten history keeps its start date; today's is given when there is none.
    if (h.FUNDTINICIO()->IsNull())
        h.FUNDTINICIO()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime()));
    h.FUNATIVO()->SetAsInteger(1);
    if (TField* nome = h->FindField(clinicoFuncionario::cdsFunProfissiografia::Campo::FCONOME);
        nome && !nome->ReadOnly())
        nome->SetAsString(nomeFuncao);
    h->Post();
}

void Importacao::Linha(int i)
{
    using P = clinicoFuncionario::cdsFunProfissiografia::Param;
    // The required cells are checked before any lookup, so a row that lacks one creates no post,
    // sector or function.
    if (celula("Empresa Cnpj", i).isEmpty())
        throw qv::sys::Error(vazio(i, "Empresa Cnpj"));
    if (celula("Nome", i).isEmpty())
        throw qv::sys::Error(vazio(i, "Nome"));
    if (celula("Nascimento", i).isEmpty())
        throw qv::sys::Error(vazio(i, "Nascimento"));
    // Tests the digits and not the raw text, so a cell holding just punctuation counts as empty.
    if (Digitos(celula("Cpf", i)).isEmpty())
        throw qv::sys::Error(vazio(i, "CPF"));

    // Each step saves what it creates, so an error further on leaves the earlier pieces on the
    // server, where the next row can find them.
    const Empresa e = empresa(i);
    const int pos = posto(i, e);
    const int ana = analise(i, e, pos);
    int set = -1;
    Funcao fn;
    fn.ghe = -1;
    fn.fco = -1;
    fn.cgo = -1;
    if (ana > 0) {
        set = setor(i, ana, e.codigo);
        // ghe may give -1 here; funcao then returns at once with fco 0.
        if (set > 0)
            fn = funcao(i, set, ghe(i, set), e.codigo);
    }
    // The history refers to all of these codes, so one unknown is enough to leave it out. With
    // sector 5 and an empty "GHE" cell, fn.ghe is -1 and the employee is stored without a history.
    const bool comHistorico = ana > 0 && set > 0 && fn.fco > 0 && fn.ghe > 0 && fn.cgo > 0;
    const QString nomeFuncao = celula("Função", i);
    // A new employee's history follows it once the server stored it: a new
    // employee has none yet, so it is a new row of the history batch.
    auto novoHistorico = [this, i, comHistorico, empresa = e.codigo, ana, set, fn, nomeFuncao](int codigo) {
        if (!comHistorico)
            return;
        const auto h = Clinico<clinicoFuncionario::cdsFunProfissiografia>();
        // The set is opened empty once and then grows with the batch; opening it for each employee
        // would drop the histories still waiting.
        if (!historicoDoLote_ || !h->Active()) {
            Reabre(h, {{P::FUNCODIGO, -1}});
            historicoDoLote_ = true;
        }
        h->Append();
        // Uses the code passed to the callback, as the employee had none when the row was read.
        preencheHistorico(h, empresa, ana, set, codigo, fn, nomeFuncao);
        historicos_.Inclui(i);
    };
    const int fun = funcionario(i, e, novoHistorico);
    // fun is 0 for a new employee, whose history goes through novoHistorico, so a row's history is
    // not written twice.
    if (comHistorico && fun > 0)
        historico(e.codigo, ana, set, fun, fn, nomeFuncao);
}

void Importacao::CancelaPendentes()
{
    for (TClientDataSet* ds : {qv::registry::Clinico("cdsFuncionario"), qv::registry::Clinico("cdsFunProfissiografia"),
             AnaliseRisco("cdsAnaliseRisco"), AnaliseRisco("cdsSetor"), AnaliseRisco("cdsGHE"),
             AnaliseRisco("cdsGHEFuncao"), dmArqAdmCadEmpresa->cdsPostoTrabalho}) {
        // A set this import has not opened yet has nothing to discard.
        if (!ds->Active())
            continue;
        // Drops the record the failed row was still filling in, in a batch's set as well; the rows
        // posted there before it stay.
        if (ds->State() != qv::data::DataSetState::Browse)
            ds->Cancel();
        // The batch's sets hold employees and histories of earlier good rows that are not sent
        // yet. CancelUpdates would throw those away too, so it is withheld while the batch has
        // rows.
        const bool doLote
            = (ds == novos_.DataSet() && !novos_.Vazio()) || (ds == historicos_.DataSet() && !historicos_.Vazio());
        // Changes posted but refused by the server would otherwise stay in the set and go out
        // again with the next row's Aplica.
        if (ds->ChangeCount() > 0 && !doLote)
            ds->CancelUpdates();
    }
}

QStringList colunas()
{
    QStringList r;
    for (const char* n : kColunas)
        r << c(n);
    return r;
}

bool importa(const QString& pCaminhoPlanilha, const TImportacaoFuncionario::Progresso& pProc, QString& pRetorno,
    const std::function<bool()>& cancelado)
{
    ExecucaoImportacao execucao(pCaminhoPlanilha);
    LogImportacao log;
    bool resultado = true;
    // Ignores the error's own text, which belongs in the log, and gives the caller the general
    // message.
    auto falha = [&](const QString&) {
        resultado = false;
        pRetorno = TImportacaoFuncionario::TextoErros();
    };
    {
        // The enclosing block ends this suspension, the loop and the import before the log is
        // saved and opened.
        ControlesSuspensos suspensos(qv::registry::Clinico("cdsFuncionario"));
        PlanilhaImportacao p;
        // A sheet must have these three headers; the CPF is checked row by row in Linha.
        const QString problema = CarregaPlanilha(p, pCaminhoPlanilha, colunas(),
            {{c("Empresa Cnpj"), c("Empresa Cnpj")}, {c("Nome"), c("Nome")}, {c("Nascimento"), c("Nascimento")}});
        if (!problema.isEmpty()) {
            log.Adiciona(QStringLiteral("Erro: ") + problema);
            falha(problema);
        }
        Importacao imp(p, log, PodeIncluirSetorGHE());
        imp.CarregaEstados();
        const Acompanhamento acompanhamento{pProc, cancelado};
        LacoImportacao laco(p, &log, acompanhamento);
        // Has to come before Executa, since the rows use the loop to send their batches.
        imp.Usa(laco);
        laco.Prefixo = QStringLiteral("Erro: ");
        laco.Linha = [&imp](int i) { imp.Linha(i); };
        // Clears what a failed row left behind, so that it does not mix with the next row.
        laco.Descarta = [&imp] { imp.CancelaPendentes(); };
        laco.AoErrar = falha;
        laco.TextoProgresso = [&imp](int) { return QStringLiteral("Importando funcionário ") + imp.NomeAtual(); };
        if (!laco.Executa()) {
            // falha marks the failure and also sets the general text, which the next line replaces
            // with the cancel message; in the reverse order that message would be lost.
            falha(QString());
            pRetorno = TextoCancelamento();
        }
    }
    // Saved and opened after a good run too, as the log also records each employee searched and
    // written.
    log.Salva(TImportacaoFuncionario::ArquivoLog());
    AbreArquivoLog(TImportacaoFuncionario::ArquivoLog());
    return resultado;
}

} // namespace

} // namespace qv::registry::importacao::importacaofuncionario

QStringList TImportacaoFuncionario::Colunas()
{
    return qv::registry::importacao::importacaofuncionario::colunas();
}

QString TImportacaoFuncionario::ArquivoLog()
{
    // Worked out from the process's current folder at each call, so that folder must not change
    // between saving the log and opening it.
    return QDir::current().filePath(QStringLiteral("LogImportacaoFuncionarios.txt"));
}

QString TImportacaoFuncionario::TextoErros()
{
    // The text names the log file, so it must change together with ArquivoLog.
    return QStringLiteral(
        "Importação concluído porém ocorreram erros. Verifique o arquivo \"LogImportacaoFuncionarios.txt\" "
        "na pasta do sistema.");
}

bool TImportacaoFuncionario::ImportarPlanilha(
    const QString& pCaminhoPlanilha, const Progresso& pProc, QString& pRetorno, const std::function<bool()>& cancelado)
{
    return qv::registry::importacao::importacaofuncionario::importa(pCaminhoPlanilha, pProc, pRetorno, cancelado);
}
