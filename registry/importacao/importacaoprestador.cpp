/*
 * Loads a provider sheet and stores its rows through cdsProfissional and its nested sets. importa
 * checks the file and headings, opens the exam list once, then lets LacoImportacao call
 * importaLinhaPrestador for each row. A row finds its provider by CNPJ and then deals with the
 * núcleo link, the post and the exam price, each sent through Aplica on its own, so a late error
 * does not take back the earlier steps. All rows share the same data sets, so an edit left open by
 * a failed row has to be cancelled before the next row uses them.
 */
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

// Ties a sheet heading to the fields it fills. A column with both fields null, such as "Valor", is
// skipped by escreve but still counts as a known heading.
struct Coluna {
    const char* cabecalho;
    QLatin1String campoPrestador; // null: not a provider field
    QLatin1String campoPosto; // null: not a post field
    // When true, escreve stores the result of Digitos instead of the cell text as read.
    bool digitos;
};

// The one table behind both the headings looked for in the sheet and the fields written, so a
// column added here is recognised and stored without further changes.
const QVector<Coluna>& colunas()
{
    using P = cadastroPrestador::cdsProfissional::Campo;
    using T = cadastroPrestador::cdsProPostoAtendimentoNuc::Campo;
    // "Fantasia" has no post field because importaLinhaPrestador writes it to PATNOME itself, as
    // the name it searches posts by. The last four columns are read there by name too.
    static const QVector<Coluna> c = {
        {"Razão Social", P::PRONOME, QLatin1String(), false},
        {"Fantasia", P::PROFANTASIA, QLatin1String(), false},
        {"CNPJ", P::PROCNPJ, QLatin1String(), true},
        {"Tipo Telefone 1", P::PROTIPOTELEFONE, T::PATTIPOTELEFONE, false},
        {"DDD 1", P::PRODDD, T::PATDDD, true},
        {"Telefone 1", P::PROTELEFONE, T::PATTELEFONE, true},
        {"Tipo Telefone 2", P::PROTIPOTELEFONE2, QLatin1String(), false},
        {"DDD 2", P::PRODDD2, QLatin1String(), true},
        {"Telefone 2", P::PROTELEFONE2, QLatin1String(), true},
        {"Tipo Telefone 3", P::PROTIPOTELEFONE3, QLatin1String(), false},
        {"DDD 3", P::PRODDD3, QLatin1String(), true},
        {"Telefone 3", P::PROTELEFONE3, QLatin1String(), true},
        {"CEP", P::PROCEP, T::PATCEP, true},
        {"Tipo Endereço", P::PROTIPOENDERECO, T::PATTIPOENDERECO, false},
        {"Endereço", P::PROENDERECO, T::PATENDERECO, false},
        {"Número", P::PROENDERECONUMERO, T::PATENDERECONUMERO, false},
        {"Complemento", P::PROCOMPLEMENTO, T::PATCOMPLEMENTO, false},
        {"Bairro", P::PROBAIRRO, T::PATBAIRRO, false},
        {"Cidade", P::PROCIDADE, T::PATCIDADE, false},
        {"Estado", P::PROESTADO, T::PATESTADO, false},
        {"Email", P::PROEMAIL, QLatin1String(), false},
        {"Código do Exame", nullptr, QLatin1String(), true},
        {"Exame", nullptr, QLatin1String(), false},
        {"Valor", nullptr, QLatin1String(), false},
        {"Posto de Atendimento", nullptr, QLatin1String(), false},
    };
    return c;
}

// Stores text cut to the field's size: 14 characters into a field of size 10 keep the first 10. A
// size of 0 sets no limit and the text goes in whole.
void define(qv::data::TField* f, const QString& valor)
{
    // An empty value becomes null rather than an empty text.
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
        const QLatin1String campo = prestador ? c.campoPrestador : c.campoPosto;
        if (campo.isNull())
            continue;
        const QString nome = QString::fromUtf8(c.cabecalho);
        // Only a missing column protects a stored field. A column that is present with a blank
        // cell still clears it, through define.
        if (!novo && !p.Tem(nome))
            continue;
        const QString celula = p.LerCelula(nome, linha);
        define(ds->FieldByName(campo), c.digitos ? Digitos(celula) : celula);
    }
}

// Puts the row number into a message, which must hold %1: "linha %1" with 7 gives "linha 7". The
// text is read as UTF-8 because the messages carry accents.
QString texto(const char* s, int linha)
{
    return QString::fromUtf8(s).arg(linha);
}

// The sets one row works on, borrowed from the data module; the import never frees them.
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
    using P = cadastroPrestador::cdsProfissional::Param;
    using N = cadastroPrestador::cdsProNucleo::Campo;
    using T = cadastroPrestador::cdsProPostoAtendimentoNuc::Campo;
    using X = cadastroPrestador::cdsExame::Campo;
    const cadastroPrestador::cdsProfissional prof(c.prof);
    const cadastroPrestador::cdsProNucleo nucleos(c.nucleos);
    const cadastroPrestador::cdsProPostoAtendimentoNuc postos(c.postos);
    const cadastroPrestador::cdsProServico servicos(c.servicos);
    const cadastroPrestador::cdsExame exames(c.exames);
    // The name and the CNPJ are checked before anything is opened or written, so a row without
    // either changes nothing.
    const QString razao = p.LerCelula(QStringLiteral("Razão Social"), linha);
    if (razao.isEmpty())
        throw qv::sys::Error(texto("O registro da planilha da linha %1 está com o campo Razão Social vazio.", linha));
    const QString cnpj = Digitos(p.LerCelula(QStringLiteral("CNPJ"), linha));
    if (cnpj.isEmpty())
        throw qv::sys::Error(texto("O registro da planilha da linha %1 está com o campo CNPJ vazio.", linha));
    // Case does not matter, "sim" counts as "SIM". Any other text, blank included, makes the row
    // neither a provider row nor a post row: it writes no provider or post data, but can still add
    // the núcleo link and an exam price to a stored provider.
    const QString tipo = p.LerCelula(QStringLiteral("Posto de Atendimento"), linha).toUpper();
    const bool linhaPrestador = tipo == QStringLiteral("NÃO");
    const bool linhaPosto = tipo == QLatin1String("SIM");

    // Leaves the set holding the provider with this CNPJ, or empty when there is none. Everything
    // below works on that current record and its nested sets.
    Reabre(prof, {{P::NUCCODIGO, pNucCodigo}, {P::CLICODIGO, pCliCodigo}, {P::TIPOPARAMETRO, 3}, {P::PROCNPJ, cnpj}});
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
        // PROCNPJ is among the columns written here, so a new provider gets its search key from
        // the same cell.
        escreve(prof, p, linha, true, novo);
        prof->Post();
        Aplica(prof);
    } else if (prof->IsEmpty()) {
        // Only a "NÃO" row may create a provider, so a post row needs its provider stored by an
        // earlier row or an earlier import.
        throw qv::sys::Error(
            QStringLiteral("O registro da planilha da linha %1 não tem prestador cadastrado com o CNPJ %2.")
                .arg(linha)
                .arg(cnpj));
    }
    // Read after the provider record has been applied, because a new one was appended with code 0.
    // The link, post and price below all copy this value.
    const int procodigo = prof.PROCODIGO()->AsInteger();

    // The link is added once; later rows of the same provider find it and skip this step. The
    // order is the same for each nested set: provider into edit, nested record posted, provider
    // posted, then Aplica.
    if (!nucleos->Locate(N::NUCCODIGO, pNucCodigo)) {
        prof->Edit();
        nucleos->Append();
        nucleos.NUCCODIGO()->SetAsInteger(pNucCodigo);
        nucleos.PROCODIGO()->SetAsInteger(procodigo);
        nucleos->Post();
        prof->Post();
        Aplica(prof);
    }

    const QString fantasia = p.LerCelula(QStringLiteral("Fantasia"), linha);
    // A post is recognised by its name among this provider's posts. One that already exists is
    // left as it is, so a repeated row neither duplicates nor updates it.
    if (linhaPosto && !postos->Locate(T::PATNOME, fantasia)) {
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
    // The code decides when both cells are filled and the name is used only without a code. With
    // both empty the row carries no price and is done.
    if (!codigoExame.isEmpty() || !nomeExame.isEmpty()) {
        if (!codigoExame.isEmpty()) {
            if (!exames->Locate(X::EXACODIGO, codigoExame.toLongLong()))
                throw qv::sys::Error(texto("Código do exame da planilha na linha %1 inválido.", linha));
        } else if (!exames->Locate(X::EXANOMECOMERCIAL, nomeExame)) {
            throw qv::sys::Error(
                QStringLiteral("Código do exame da planilha na linha %1- %2 inválido.").arg(linha).arg(nomeExame));
        }
        // The exam list stays on the located row, which also supplies the service name further
        // down.
        const int exacodigo = exames.EXACODIGO()->AsInteger();
        const bool temValor = p.Tem(QStringLiteral("Valor"));
        qv::data::Decimal valor;
        // The price is read before the provider goes into edit, so a bad figure ends the row with
        // no edit open.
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
        // A sheet without the "Valor" column leaves a stored price alone. A new service gets its
        // price set in any case, and with the column present the price is written for old and new
        // alike.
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

// Sets pRetorno only when it returns false; failed rows do not change the result and show up in
// the log alone.
bool importa(int pCliCodigo, int pNucCodigo, const QString& pCaminhoPlanilha, QString& pRetorno,
    const Acompanhamento& acompanhamento)
{
    using X = cadastroPrestador::cdsExame::Param;
    // isFile also turns down a folder, and the test comes before any data set is touched.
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
        // Lives until the inner block ends, early returns included, so the log is saved only after
        // it is gone.
        ControlesSuspensos suspensos(c.prof);
        PlanilhaImportacao p;
        try {
            QStandardItemModel grade;
            ImportaPlanilhaGrid(grade, pCaminhoPlanilha);
            p.CarregaGrade(grade);
            // The headings must be mapped before the check for missing columns and before cells
            // are read by name. Only the name and CNPJ columns are required; a sheet may leave out
            // the others.
            p.MapeiaCabecalho(colunasPrestador(), ModoCabecalho::Maiusculas);
            const QString ausente = ColunaAusente(p,
                {{QStringLiteral("Razão Social"), QStringLiteral("Razão Social")},
                    {QStringLiteral("CNPJ"), QStringLiteral("CNPJ")}});
            if (!ausente.isEmpty())
                throw qv::sys::Error(ausente);
            // Opened once for the whole import, since rows only search this list and never change
            // it.
            Reabre(c.exames,
                {{X::CLICODIGO, pCliCodigo}, {X::NUCCODIGO, pNucCodigo}, {X::TIPOPARAMETRO, 2},
                    {X::EXANOMECOMERCIAL, QString()}});
        } catch (const qv::sys::Error& e) {
            // An abort is not an error to report, so it passes on to the caller instead of
            // becoming a message.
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
        // Nested sets are cancelled before the provider that holds them. Sets already in browse
        // state are left alone, and nothing is done when the provider set is closed. The exam list
        // is absent because no row edits it.
        laco.Descarta = [&c] {
            if (c.prof->Active())
                for (TClientDataSet* ds : {c.servicos, c.postos, c.nucleos, c.prof})
                    if (ds->Active() && ds->State() != qv::data::DataSetState::Browse)
                        ds->Cancel();
        };
        laco.TextoProgresso = [](int linha) { return QStringLiteral("Importando prestador da linha %1").arg(linha); };
        // Stopping early still reaches the log below, so errors of the rows already done are kept.
        if (!laco.Executa()) {
            pRetorno = TextoCancelamento();
            resultado = false;
        }
    }
    // An import without row errors writes no file.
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

// The path is worked out at each call and follows the current folder of that moment.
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
