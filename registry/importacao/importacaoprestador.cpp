#include "registry/importacao/importacaoprestador.h"
#include "core/catalog/ArqCadastroGeral.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/util/planilha.h"
#include "platform/sys/error.h"

namespace cadastroPrestador = catalogo::ArqCadastroGeral;
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>

namespace qv::registry::importacao::importacaoprestador {

namespace {

using qv::data::TClientDataSet;

struct Coluna {
    const char* cabecalho;
    const char* campoPrestador; // nullptr: not a provider field
    const char* campoPosto; // nullptr: not a post field
    bool digitos;
};

const QVector<Coluna>& colunas()
{
    static const QVector<Coluna> c = {
        {"Razão Social", "PRONOME", nullptr, false},
        {"Fantasia", "PROFANTASIA", nullptr, false},
        {"CNPJ", "PROCNPJ", nullptr, true},
        {"Tipo Telefone 1", "PROTIPOTELEFONE", "PATTIPOTELEFONE", false},
        {"DDD 1", "PRODDD", "PATDDD", true},
        {"Telefone 1", "PROTELEFONE", "PATTELEFONE", true},
        {"Tipo Telefone 2", "PROTIPOTELEFONE2", nullptr, false},
        {"DDD 2", "PRODDD2", nullptr, true},
        {"Telefone 2", "PROTELEFONE2", nullptr, true},
        {"Tipo Telefone 3", "PROTIPOTELEFONE3", nullptr, false},
        {"DDD 3", "PRODDD3", nullptr, true},
        {"Telefone 3", "PROTELEFONE3", nullptr, true},
        {"CEP", "PROCEP", "PATCEP", true},
        {"Tipo Endereço", "PROTIPOENDERECO", "PATTIPOENDERECO", false},
        {"Endereço", "PROENDERECO", "PATENDERECO", false},
        {"Número", "PROENDERECONUMERO", "PATENDERECONUMERO", false},
        {"Complemento", "PROCOMPLEMENTO", "PATCOMPLEMENTO", false},
        {"Bairro", "PROBAIRRO", "PATBAIRRO", false},
        {"Cidade", "PROCIDADE", "PATCIDADE", false},
        {"Estado", "PROESTADO", "PATESTADO", false},
        {"Email", "PROEMAIL", nullptr, false},
        {"Código do Exame", nullptr, nullptr, true},
        {"Exame", nullptr, nullptr, false},
        {"Valor", nullptr, nullptr, false},
        {"Posto de Atendimento", nullptr, nullptr, false},
    };
    return c;
}

void define(qv::data::TField* f, const QString& valor)
{
    if (valor.isEmpty())
        f->Clear();
    else
        f->SetAsString(f->Size() > 0 ? valor.left(f->Size()) : valor);
}

// The provider or post columns of the row into the current record; a stored
// record keeps the fields whose column the sheet lacks.
void escreve(TClientDataSet* ds, const PlanilhaImportacao& p, int linha, bool prestador, bool novo)
{
    for (const Coluna& c : colunas()) {
        const char* campo = prestador ? c.campoPrestador : c.campoPosto;
        if (!campo)
            continue;
        const QString nome = QString::fromUtf8(c.cabecalho);
        if (!novo && !p.Tem(nome))
            continue;
        const QString celula = p.LerCelula(nome, linha);
        define(ds->FieldByName(QLatin1String(campo)), c.digitos ? Digitos(celula) : celula);
    }
}

QString texto(const char* s, int linha)
{
    return QString::fromUtf8(s).arg(linha);
}

struct ConjuntosPrestador {
    TClientDataSet* prof;
    TClientDataSet* nucleos;
    TClientDataSet* postos;
    TClientDataSet* servicos;
    TClientDataSet* exames;
};

// One row: the provider found by its CNPJ (created or updated on a provider
// row), its núcleo link, its attendance post and its exam price.
void importaLinhaPrestador(
    const PlanilhaImportacao& p, int linha, int pCliCodigo, int pNucCodigo, const ConjuntosPrestador& c)
{
    const cadastroPrestador::cdsProfissional prof(c.prof);
    const cadastroPrestador::cdsProNucleo nucleos(c.nucleos);
    const cadastroPrestador::cdsProPostoAtendimentoNuc postos(c.postos);
    const cadastroPrestador::cdsProServico servicos(c.servicos);
    const cadastroPrestador::cdsExame exames(c.exames);
    const QString razao = p.LerCelula(QStringLiteral("Razão Social"), linha);
    if (razao.isEmpty())
        throw qv::sys::Error(texto("O registro da planilha da linha %1 está com o campo Razão Social vazio.", linha));
    const QString cnpj = Digitos(p.LerCelula(QStringLiteral("CNPJ"), linha));
    if (cnpj.isEmpty())
        throw qv::sys::Error(texto("O registro da planilha da linha %1 está com o campo CNPJ vazio.", linha));
    const QString tipo = p.LerCelula(QStringLiteral("Posto de Atendimento"), linha).toUpper();
    const bool linhaPrestador = tipo == QStringLiteral("NÃO");
    const bool linhaPosto = tipo == QLatin1String("SIM");

    Reabre(prof,
        {{QStringLiteral("NUCCODIGO"), pNucCodigo}, {QStringLiteral("CLICODIGO"), pCliCodigo},
            {QStringLiteral("TIPOPARAMETRO"), 3}, {QStringLiteral("PROCNPJ"), cnpj}});
    if (linhaPrestador) {
        const bool novo = prof->IsEmpty();
        if (novo) {
            prof->Append();
            prof.PROCODIGO()->SetAsInteger(0);
            prof.PROATIVO()->SetAsInteger(1);
            prof.CLICODIGO()->SetAsInteger(pCliCodigo);
        } else {
            prof->First();
            prof->Edit();
        }
        escreve(prof, p, linha, true, novo);
        prof->Post();
        Aplica(prof);
    } else if (prof->IsEmpty()) {
        throw qv::sys::Error(
            QStringLiteral("O registro da planilha da linha %1 não tem prestador cadastrado com o CNPJ %2.")
                .arg(linha)
                .arg(cnpj));
    }
    const int procodigo = prof.PROCODIGO()->AsInteger();

    if (!nucleos->Locate(QStringLiteral("NUCCODIGO"), pNucCodigo)) {
        prof->Edit();
        nucleos->Append();
        nucleos.NUCCODIGO()->SetAsInteger(pNucCodigo);
        nucleos.PROCODIGO()->SetAsInteger(procodigo);
        nucleos->Post();
        prof->Post();
        Aplica(prof);
    }

    const QString fantasia = p.LerCelula(QStringLiteral("Fantasia"), linha);
    if (linhaPosto && !postos->Locate(QStringLiteral("PATNOME"), fantasia)) {
        prof->Edit();
        postos->Append();
        postos.PATCODIGO()->SetAsInteger(0);
        postos.PROCODIGO()->SetAsInteger(procodigo);
        define(postos.PATNOME(), fantasia);
        postos.PATATIVO()->SetAsInteger(1);
        escreve(postos, p, linha, false, true);
        postos->Post();
        prof->Post();
        Aplica(prof);
    }

    const QString codigoExame = Digitos(p.LerCelula(QStringLiteral("Código do Exame"), linha));
    const QString nomeExame = p.LerCelula(QStringLiteral("Exame"), linha);
    if (!codigoExame.isEmpty() || !nomeExame.isEmpty()) {
        if (!codigoExame.isEmpty()) {
            if (!exames->Locate(QStringLiteral("EXACODIGO"), codigoExame.toLongLong()))
                throw qv::sys::Error(texto("Código do exame da planilha na linha %1 inválido.", linha));
        } else if (!exames->Locate(QStringLiteral("EXANOMECOMERCIAL"), nomeExame)) {
            throw qv::sys::Error(
                QStringLiteral("Código do exame da planilha na linha %1- %2 inválido.").arg(linha).arg(nomeExame));
        }
        const int exacodigo = exames.EXACODIGO()->AsInteger();
        const bool temValor = p.Tem(QStringLiteral("Valor"));
        qv::data::Decimal valor;
        if (!LeValor(p.LerCelula(QStringLiteral("Valor"), linha), valor))
            throw qv::sys::Error(QStringLiteral("Valor do exame da planilha na linha %1 inválido: \"%2\".")
                                     .arg(linha)
                                     .arg(p.LerCelula(QStringLiteral("Valor"), linha)));
        // The provider goes into edit first: doing so moves its nested sets to
        // their first row, which must not happen between the locate and the edit.
        prof->Edit();
        // The exam's price among the provider's exam services (type 1): a service of
        // another type may carry the same code, and is neither overwritten nor
        // mistaken for a missing price.
        const bool existe = servicos->Locate(QStringLiteral("SERTIPO;SERCODIGO"), QVariant(QVariantList{1, exacodigo}));
        if (existe) {
            servicos->Edit();
        } else {
            servicos->Append();
            servicos.PROCODIGO()->SetAsInteger(procodigo);
            servicos.SERTIPO()->SetAsInteger(1);
            servicos.SERCODIGO()->SetAsInteger(exacodigo);
        }
        define(servicos.SERSERVICO(), exames.EXANOMECOMERCIAL()->AsString());
        if (temValor || !existe)
            servicos.SERVALOR()->SetAsCurrency(valor);
        servicos->Post();
        prof->Post();
        Aplica(prof);
    }
}

QStringList colunasPrestador()
{
    QStringList r;
    for (const Coluna& c : colunas())
        r << QString::fromUtf8(c.cabecalho);
    return r;
}

bool importa(int pCliCodigo, int pNucCodigo, const QString& pCaminhoPlanilha, QString& pRetorno,
    const Acompanhamento& acompanhamento)
{
    if (!QFileInfo(pCaminhoPlanilha).isFile()) {
        pRetorno = QStringLiteral("Problemas para localizar o Arquivo.");
        return false;
    }
    const ConjuntosPrestador c{dmArqCadastroGeral->DataSet(QStringLiteral("cdsProfissional")),
        dmArqCadastroGeral->DataSet(QStringLiteral("cdsProNucleo")),
        dmArqCadastroGeral->DataSet(QStringLiteral("cdsProPostoAtendimentoNuc")),
        dmArqCadastroGeral->DataSet(QStringLiteral("cdsProServico")), dmArqCadastroGeral->cdsExame};
    LogImportacao log;
    RelogioServidorImportacao relogio;
    bool resultado = true;
    {
        ControlesSuspensos suspensos(c.prof);
        PlanilhaImportacao p;
        try {
            QStandardItemModel grade;
            ImportaPlanilhaGrid(grade, pCaminhoPlanilha);
            p.CarregaGrade(grade);
            p.MapeiaCabecalho(colunasPrestador(), ModoCabecalho::Maiusculas);
            const QString ausente = ColunaAusente(p,
                {{QStringLiteral("Razão Social"), QStringLiteral("Razão Social")},
                    {QStringLiteral("CNPJ"), QStringLiteral("CNPJ")}});
            if (!ausente.isEmpty())
                throw qv::sys::Error(ausente);
            Reabre(c.exames,
                {{QStringLiteral("CLICODIGO"), pCliCodigo}, {QStringLiteral("NUCCODIGO"), pNucCodigo},
                    {QStringLiteral("TIPOPARAMETRO"), 2}, {QStringLiteral("EXANOMECOMERCIAL"), QString()}});
        } catch (const qv::sys::Error& e) {
            if (e.isAbort())
                throw;
            pRetorno = e.message();
            return false;
        } catch (const std::exception& e) {
            pRetorno = QString::fromUtf8(e.what());
            return false;
        }

        // A row's error goes to the log and the next row follows.
        LacoImportacao laco(p, &log, acompanhamento);
        laco.ProcessaEventos = true;
        laco.Linha = [&](int linha) { importaLinhaPrestador(p, linha, pCliCodigo, pNucCodigo, c); };
        laco.Descarta = [&c] {
            if (c.prof->Active())
                for (TClientDataSet* ds : {c.servicos, c.postos, c.nucleos, c.prof})
                    if (ds->Active() && ds->State() != qv::data::DataSetState::Browse)
                        ds->Cancel();
        };
        laco.TextoProgresso = [](int linha) { return QStringLiteral("Importando prestador da linha %1").arg(linha); };
        if (!laco.Executa()) {
            pRetorno = TextoCancelamento();
            resultado = false;
        }
    }
    if (!log.Vazio())
        log.Salva(TImportacaoPrestador::ArquivoLog());
    return resultado;
}

} // namespace

} // namespace qv::registry::importacao::importacaoprestador

QStringList TImportacaoPrestador::Colunas()
{
    return qv::registry::importacao::importacaoprestador::colunasPrestador();
}

QString TImportacaoPrestador::ArquivoLog()
{
    return QDir::current().filePath(QStringLiteral("LogPrestador.txt"));
}

bool TImportacaoPrestador::ImportarPlanilha(int pCliCodigo, int pNucCodigo, const QString& pCaminhoPlanilha,
    QString& pRetorno, const qv::registry::importacao::Acompanhamento& acompanhamento)
{
    return qv::registry::importacao::importacaoprestador::importa(
        pCliCodigo, pNucCodigo, pCaminhoPlanilha, pRetorno, acompanhamento);
}
