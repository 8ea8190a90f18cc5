/*
 * Reads a spreadsheet row by row and assigns existing employees to a sector, exposure group and
 * function within the risk analysis of their work post. The public entry hands over to `importa`,
 * which loads the sheet and runs `linha` through a loop object supplying progress, cancellation
 * and error handling. Each row passes codes down a chain: employee and company, post, analysis,
 * sector, function, then the job history record. Employee, post and analysis must already exist,
 * while sector, group and function are created when absent. The datasets are shared between rows,
 * so a failed row's pending changes are discarded through `cancelaPendentes`.
 */
#include "registry/importacao/importacaolocacao.h"
#include "core/catalog/ArqConsulta.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/sys/clock.h"
#include "risk/catalog/ArqAnaliseRisco.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/texto.h"
#include "platform/sys/error.h"
#include "registry/funcionario/clinico.h"
#include "registry/importacao/moduloanalise.h"

namespace consultaLocacao = catalogo::ArqConsulta;
namespace clinicoLocacao = catalogo::ArqClinico;
namespace analiseLocacao = catalogo::ArqAnaliseRisco;
#include <QDir>

namespace qv::registry::importacao::importacaolocacao {

namespace {

using qv::data::TClientDataSet;

// The literals hold accented letters such as the "ó" of "Código", which takes two bytes in UTF-8,
// so they must be decoded as UTF-8 for the headings to match.
QString c(const char* s)
{
    return QString::fromUtf8(s);
}

struct Coluna {
    const char* cabecalho;
    const char* textoColuna; // the missing-column text's name
};
// This table drives both the column check at loading and the empty-cell check of each row. The
// CNPJ cell must be filled, but its value is not used to find the company: that comes from the
// employee's record.
const Coluna kColunas[] = {
    {"Código", "Código"},
    {"Empresa CNPJ", "Empresa Cnpj"},
    {"Posto de Trabalho", "Posto de Trabalho"},
    {"Setor", "Setor"},
    {"Função", "Função"},
};

// Stores an empty text as null and cuts a longer one to the field's size: with size 5, "Soldador"
// is stored as "Solda". A size of 0 means no cut.
void define(qv::data::TField* f, const QString& v)
{
    if (v.isEmpty())
        f->Clear();
    else
        f->SetAsString(f->Size() > 0 ? v.left(f->Size()) : v);
}

// Lists the datasets that `linha` writes to; one added there belongs here too, or a failed row's
// leftovers could go out with a later row's `Aplica`.
void cancelaPendentes()
{
    for (TClientDataSet* ds : {AnaliseRisco("cdsSetor"), AnaliseRisco("cdsGHE"), AnaliseRisco("cdsGHEFuncao"),
             qv::registry::Clinico("cdsFunProfissiografia")}) {
        if (!ds->Active())
            continue;
        // The open edit is cancelled first, then the posted but unapplied changes are dropped.
        if (ds->State() != qv::data::DataSetState::Browse)
            ds->Cancel();
        if (ds->ChangeCount() > 0)
            ds->CancelUpdates();
    }
}

// One row; false when the employee is unknown (logged, not a failure).
bool linha(const PlanilhaImportacao& p, int i, int nucleo, LogImportacao& log)
{
    using C = consultaLocacao::cdsConsFuncionario::Param;
    using P = consultaLocacao::cdsPostoTrabalho::Param;
    using PC = consultaLocacao::cdsPostoTrabalho::Campo;
    using A = analiseLocacao::cdsAnaliseRisco::Param;
    using S = analiseLocacao::cdsSetor::Param;
    using SC = analiseLocacao::cdsSetor::Campo;
    using Q = consultaLocacao::cdsPesqSetorGheFuncaoImp::Param;
    using G = analiseLocacao::cdsGHE::Param;
    using F = analiseLocacao::cdsGHEFuncao::Param;
    using FC = analiseLocacao::cdsGHEFuncao::Campo;
    using H = clinicoLocacao::cdsFunProfissiografia::Param;
    // The cells are checked before any dataset is touched, so an incomplete row fails without
    // writing anything.
    for (const Coluna& col : kColunas)
        if (p.LerCelula(c(col.cabecalho), i).isEmpty())
            throw qv::sys::Error(QStringLiteral("O registro da planilha da linha %1 está com o campo %2 vazio.")
                                     .arg(i)
                                     .arg(c(col.cabecalho)));
    const QString textoCodigo = p.LerCelula(QStringLiteral("Código"), i);
    bool inteiro = false;
    const int codigo = textoCodigo.toInt(&inteiro);
    // `toInt` also rejects texts such as "12a" or "12.0" and numbers beyond the int range, so
    // these fail the row instead of searching for code 0.
    if (!inteiro)
        throw qv::sys::Error(QStringLiteral("'%1' não é um número inteiro válido").arg(textoCodigo));

    const auto cons = consultaLocacao::cdsConsFuncionario::De(dmArqConsulta);
    Reabre(cons,
        {{C::CLICODIGO, Sessao.CliCodigo}, {C::NUCCODIGO, QVariant()}, {C::DEMITIDO, 3}, {C::TIPOPARAMETRO, 1},
            {C::FUNCODIGO, codigo}});
    if (cons->IsEmpty()) {
        log.Adiciona(QStringLiteral("Funcionário da Linha : %1 não encontrado").arg(i));
        return false;
    }
    const int funcionario = cons.FUNCODIGO()->AsInteger();
    const int empresa = cons.EMPCODIGO()->AsInteger();

    // Posts are looked up with a fixed prefix: the cell "Matriz" searches for "CR Matriz".
    const QString nomePosto = QStringLiteral("CR ") + p.LerCelula(QStringLiteral("Posto de Trabalho"), i);
    const auto postos = consultaLocacao::cdsPostoTrabalho::De(dmArqConsulta);
    Reabre(postos,
        {{P::TP, 3}, {P::EMPCODIGO, empresa}, {P::NUCCODIGO, nucleo}, {P::CNPJ, QVariant()}, {P::POSNOME, nomePosto}});
    // The post of that very name, not one whose name only holds it.
    if (!postos->Locate(PC::POSNOME, nomePosto, qv::data::loCaseInsensitive))
        throw qv::sys::Error(QStringLiteral("Funcionário da Linha: %1 posto de trabalho não encontrado").arg(i));
    const int posto = postos.POSCODIGO()->AsInteger();

    const auto a = analiseLocacao::cdsAnaliseRisco(AnaliseRisco("cdsAnaliseRisco"));
    Reabre(a, {{A::EMPCODIGO, empresa}, {A::TP1, 4}, {A::POSCODIGO, posto}});
    if (a->IsEmpty())
        throw qv::sys::Error(QStringLiteral("Funcionário da Linha : %1 Análise de Risco não encontrada").arg(i));
    // When the post has several analyses, the first one returned is used.
    a->First();
    const int analise = a.ANACODIGO()->AsInteger();
    if (analise <= 0)
        return true;

    const QString nomeSetor = TImportacaoLocacao::Normaliza(p.LerCelula(QStringLiteral("Setor"), i));
    const auto s = analiseLocacao::cdsSetor(AnaliseRisco("cdsSetor"));
    Reabre(s, {{S::ANACODIGO, analise}});
    int setor = 0;
    if (s->Locate(SC::SETNOME, nomeSetor)) {
        setor = s.SETCODIGO()->AsInteger();
    } else {
        s->Append();
        // The new sector is posted with code 0 and its code is read back after `Aplica`. If it is
        // still not positive, the check below ends the row before a function is created.
        s.SETCODIGO()->SetAsInteger(0);
        s.ANACODIGO()->SetAsInteger(analise);
        s.EMPCODIGO()->SetAsInteger(empresa);
        define(s.SETNOME(), nomeSetor);
        s.TECACAOESOCIAL()->SetAsInteger(2);
        s->Post();
        Aplica(s);
        setor = s.SETCODIGO()->AsInteger();
    }
    const QString nomeFuncao = TImportacaoLocacao::Normaliza(p.LerCelula(QStringLiteral("Função"), i));
    if (setor <= 0 || nomeFuncao.isEmpty())
        return true;

    int ghe = 0, fco = 0, cgo = 0;
    const auto pesquisa = consultaLocacao::cdsPesqSetorGheFuncaoImp::De(dmArqConsulta);
    Reabre(pesquisa,
        {{Q::SETCODIGO, setor}, {Q::TP, 1}, {Q::TP1, 2}, {Q::FCONOME, nomeFuncao}, {Q::GHECODIGO, QVariant()}});
    // A function already present in the sector supplies all three codes from one record, so they
    // belong together; otherwise the function is created below.
    if (!pesquisa->IsEmpty()) {
        ghe = pesquisa.GHECODIGO()->AsInteger();
        fco = pesquisa.FCOCODIGO()->AsInteger();
        cgo = pesquisa.CGOCODIGO()->AsInteger();
    } else {
        const auto g = analiseLocacao::cdsGHE(AnaliseRisco("cdsGHE"));
        Reabre(g, {{G::SETCODIGO, setor}});
        // The new function goes into the sector's first group; "GHE 1" is created only when the
        // sector has none.
        g->First();
        if (g->IsEmpty()) {
            g->Append();
            g.SETCODIGO()->SetAsInteger(setor);
            g.GHECODIGO()->SetAsInteger(0);
            g.GHENOME()->SetAsString(QStringLiteral("GHE 1"));
            g.GHEUTILIZAEPC()->SetAsInteger(1);
            g->Post();
            Aplica(g);
        }
        const int grupo = g.GHECODIGO()->AsInteger();
        int cargo = 0;
        {
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            cargo = proxy.VerificaCargo(nomeFuncao, empresa);
        }
        const auto f = analiseLocacao::cdsGHEFuncao(AnaliseRisco("cdsGHEFuncao"));
        Reabre(f, {{F::GHECODIGO, grupo}});
        f->Append();
        f.FCOCODIGO()->SetAsInteger(0);
        f.GHECODIGO()->SetAsInteger(grupo);
        f.SETCODIGO()->SetAsInteger(setor);
        f.CGOCODIGO()->SetAsInteger(cargo);
        define(f.FCONOME(), nomeFuncao);
        define(f.CGONOME(), nomeFuncao);
        for (const QLatin1String n : {FC::FCOQTDHOMEMM18, FC::FCOQTDHOMEM18A45, FC::FCOQTDHOMEMM45, FC::FCOQTDMULHERM18,
                 FC::FCOQTDMULHER18A45, FC::FCOQTDMULHERM45})
            f->FieldByName(n)->SetAsInteger(0);
        f->Post();
        Aplica(f);
        f->First();
        // The function is located again by name after applying, and its codes are taken from that
        // record. If it isn't found, the three codes stay 0 and no history is written.
        if (f->Locate(FC::FCONOME, nomeFuncao)) {
            fco = f.FCOCODIGO()->AsInteger();
            ghe = f.GHECODIGO()->AsInteger();
            cgo = f.CGOCODIGO()->AsInteger();
        }
    }
    // The history record is written only when every code is positive; otherwise the row ends
    // without an error or a log entry.
    if (funcionario <= 0 || fco <= 0 || ghe <= 0 || cgo <= 0)
        return true;
    const auto h = Clinico<clinicoLocacao::cdsFunProfissiografia>();
    Reabre(h, {{H::FUNCODIGO, funcionario}});
    if (h->IsEmpty()) {
        h->Append();
    } else {
        // An employee with history has the first record edited in place, so its previous sector,
        // function and start date are replaced; no second record is added.
        h->First();
        h->Edit();
    }
    h.EMPCODIGO()->SetAsInteger(empresa);
    h.ANACODIGO()->SetAsInteger(analise);
    h.SETCODIGO()->SetAsInteger(setor);
    h.FUNCODIGO()->SetAsInteger(funcionario);
    h.FCOCODIGO()->SetAsInteger(fco);
    h.GHECODIGO()->SetAsInteger(ghe);
    h.CGOCODIGO()->SetAsInteger(cgo);
    // An invalid `QTime` with a valid date gives midnight, so the start date carries no time of
    // day.
    h.FUNDTINICIO()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime()));
    h.FUNATIVO()->SetAsInteger(1);
    h->Post();
    Aplica(h);
    return true;
}

bool importa(int pNucCodigo, const QString& pCaminhoPlanilha, QString& pRetorno, const Acompanhamento& acompanhamento)
{
    ExecucaoImportacao execucao(pCaminhoPlanilha);
    LogImportacao log;
    bool resultado = true;
    // Shared by loading and row errors: the message is ignored here because the caller gets one
    // fixed text pointing to the log.
    auto falha = [&](const QString&) {
        resultado = false;
        pRetorno = TImportacaoLocacao::TextoErros();
    };
    {
        ControlesSuspensos suspensos(qv::registry::Clinico("cdsFuncionario"));
        PlanilhaImportacao p;
        QStringList nomes;
        QList<QPair<QString, QString>> obrigatorias;
        for (const Coluna& col : kColunas) {
            nomes << c(col.cabecalho);
            obrigatorias.append({c(col.cabecalho), c(col.textoColuna)});
        }
        // A loading problem is logged and makes the result false, but control still goes on to the
        // loop.
        const QString problema = CarregaPlanilha(p, pCaminhoPlanilha, nomes, obrigatorias);
        if (!problema.isEmpty()) {
            log.Adiciona(QStringLiteral("Erro: ") + problema);
            falha(problema);
        }
        LacoImportacao laco(p, &log, acompanhamento);
        laco.Prefixo = QStringLiteral("Erro: ");
        // The value returned by `linha` is dropped, so an unknown employee appears in the log
        // while the import can still return true.
        laco.Linha = [&](int i) { linha(p, i, pNucCodigo, log); };
        laco.Descarta = cancelaPendentes;
        laco.AoErrar = falha;
        laco.TextoProgresso = [](int i) { return QStringLiteral("Importando locação da linha %1").arg(i); };
        if (!laco.Executa()) {
            falha(QString());
            // Must follow `falha`, which sets the general error text; in the other order the
            // cancellation text would be lost.
            pRetorno = TextoCancelamento();
        }
    }
    // The log is saved after cancellation too, and once the inner block has released the sheet and
    // the suspended controls.
    log.Salva(TImportacaoLocacao::ArquivoLog());
    return resultado;
}

} // namespace

} // namespace qv::registry::importacao::importacaolocacao

// The path is worked out on each call, so it follows the process's current folder.
QString TImportacaoLocacao::ArquivoLog()
{
    return QDir::current().filePath(QStringLiteral("LogImportacaoLocacao.txt"));
}

// The file name is repeated here as text and must be changed together with `ArquivoLog`.
QString TImportacaoLocacao::TextoErros()
{
    return QStringLiteral(
        "Importação concluído porém ocorreram erros. Verifique o arquivo \"LogImportacaoLocacao.txt\" na pasta "
        "do sistema.");
}

// Lowercasing first makes the sheet's capitals irrelevant: "SOLDA" and "Solda" both reach
// `NomeProprio` as "solda". The same form is used for searching and storing, so a repeated name
// finds the record created earlier.
QString TImportacaoLocacao::Normaliza(const QString& texto)
{
    return NomeProprio(texto.toLower());
}

// `pRetorno` is written only on an error or cancellation; after a true result it keeps the
// caller's value.
bool TImportacaoLocacao::ImportarPlanilha(int pNucCodigo, const QString& pCaminhoPlanilha, QString& pRetorno,
    const qv::registry::importacao::Acompanhamento& acompanhamento)
{
    return qv::registry::importacao::importacaolocacao::importa(pNucCodigo, pCaminhoPlanilha, pRetorno, acompanhamento);
}
