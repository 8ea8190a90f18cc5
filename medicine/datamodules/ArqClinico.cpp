/*
 * Builds the clinical data module over the datasets its catalogue describes and attaches the
 * events that keep their rows complete. Insert handlers give new rows their starting values,
 * cdsExaClinicoBeforePost fills what an exam still lacks before it is stored, calculated-field
 * handlers derive ages and texts, and scroll handlers reopen dependent sets with the key of the
 * current row. The free functions supply those derived texts and the exam access codes. Some
 * handlers ask the server through dmArqMain's connection, so that module must exist before exams
 * are inserted or posted, and cdsFuncionario must stand on the employee concerned.
 */
#include "medicine/datamodules/ArqClinico.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/datas.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "registry/funcionario/clinico.h"

using qv::data::TClientDataSet;
using qv::data::TField;
namespace nc = catalogo::ArqClinico;

TdmArqClinico* dmArqClinico = nullptr;

namespace {

// The zero date of the stored dates: a birth date on or before it gives no age.
const QDate kDataZero(1899, 12, 30);

// Returns a null QVariant when the set is closed or has no row, so a handler can pass the result
// straight on as a null key instead of reading a field without a current row.
QVariant valorAtual(TClientDataSet* ds, QLatin1String campo)
{
    if (!ds->Active() || ds->IsEmpty())
        return {};
    return ds->FieldByName(campo)->Value();
}

// The refusal of a row in an error box under the handler's own caption; the
// change stays pending and the apply returns its count.
std::function<void(TClientDataSet*, qv::data::EReconcileError&, qv::data::UpdateKind, qv::data::ReconcileAction&)>
caixaRecusa(const QString& titulo)
{
    // The caption is captured by copy because the handler outlives this call, and titulo refers to
    // a temporary of the caller.
    return [titulo](TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind, qv::data::ReconcileAction&) {
        qv::MessageRequest r;
        r.icon = qv::MessageIcon::Error;
        r.caption = titulo;
        r.text = e.Message();
        qv::showMessage(r);
    };
}

// The age in whole years at `referencia`; 0 when no age can be given.
int idade(const QDate& nascimento, const QDate& referencia)
{
    if (!nascimento.isValid() || !referencia.isValid())
        return 0;
    bool ok = false;
    // A result that does not convert to a number, or a negative one, ends as 0, so callers never
    // have to deal with a failed calculation.
    const int anos = CalculaIdade(nascimento, referencia).toInt(&ok);
    return ok && anos >= 0 ? anos : 0;
}

// The calculated fields of both copies of the employee.
void calculaFuncionario(TClientDataSet* d)
{
    // The cdsFuncionario accessors are laid over whichever set raised the event, so both
    // cdsFuncionario and cdsImpFuncionario must carry the fields used here.
    const nc::cdsFuncionario f(d);
    const QDate hoje = qv::sys::Clock::today();
    // The brackets and spaces are fixed: type "CEL", area "11" and number "5555" give "CEL (11)
    // 5555", while three empty parts still give " () ".
    f.EMPDESCFONE()->SetAsString(f.EMPTIPOFONE()->AsString() + QStringLiteral(" (") + f.EMPDDD()->AsString()
        + QStringLiteral(") ") + f.EMPTELEFONE()->DisplayText());
    f.FUNIDADE()->SetAsInteger(idade(f.FUNNASCIMENTO()->AsDate(), hoje));
    // A null admission becomes an invalid QDate. The time in the company is then left unset, but
    // the time in the function is still worked out, since it may have a starting month and year of
    // its own.
    const QDate admissao = f.FUNADMISSAO()->IsNull() ? QDate() : f.FUNADMISSAO()->AsDate();
    if (admissao.isValid())
        f.FUNTEMPOEMPRESA()->SetAsString(qv::medicine::TempoEmpresa(admissao, hoje));
    f.FUNTEMPOFUNCAOCALC()->SetAsString(
        qv::medicine::TempoFuncao(f.FUNTFMES()->Value(), f.FUNTFANO()->Value(), admissao, hoje));
}

} // namespace

namespace qv::medicine {

// TelaExiste is a hook that may be unset; that counts as the screen being closed, so the scroll
// handlers that ask here simply skip their reload.
bool TelaAberta(const QString& classe)
{
    return TdmArqConsulta::TelaExiste && TdmArqConsulta::TelaExiste(classe);
}

// Returns a reference to one shared function object, so assigning to it replaces the draw for
// later calls of GerarSenhaCodigo. The replacement must hold a callable, because calling an empty
// std::function throws.
std::function<QString()>& SorteioSenhaCodigo()
{
    static std::function<QString()> sorteio = [] { return GeraCodigoAleatorio(6); };
    return sorteio;
}

// Gives an empty text without a valid admission, a fixed word around the admission day and the
// elapsed time otherwise.
QString TempoEmpresa(const QDate& admissao, const QDate& hoje)
{
    if (!admissao.isValid())
        return {};
    const qint64 dias = admissao.daysTo(hoje); // > 0: admitted before today
    // Both limits belong to the fixed word. Admitted on 1 March, an employee reads "Início" on 31
    // March (30 days) and gets the elapsed time from 1 April (31 days). An admission 10 days ahead
    // is still "Início"; one 11 days ahead goes to TempoDecorrido.
    if (dias > 30 || dias < -10)
        return TempoDecorrido(admissao, hoje);
    return QStringLiteral("Início");
}

// Tries the starting month and year of the function first, then the admission date, and gives a
// fixed word when neither makes a valid date.
QString TempoFuncao(const QVariant& mes, const QVariant& ano, const QDate& admissao, const QDate& hoje)
{
    if (!mes.isNull() && !ano.isNull()) {
        // Only month and year are stored, so the first day stands in: month 3 of 2020 counts from
        // 1 March 2020. A month such as 0 or 13 makes the date invalid and falls through to the
        // admission.
        const QDate inicio(ano.toInt(), mes.toInt(), 1);
        if (inicio.isValid())
            return TempoDecorrido(inicio, hoje);
    }
    if (!admissao.isValid())
        return QStringLiteral("Inicio");
    return TempoDecorrido(admissao, hoje);
}

namespace {

// The text of a one-letter code among the pairs given; `outro` for any other.
QString textoDoCodigo(
    const QString& codigo, std::initializer_list<std::pair<const char*, const char*>> textos, const QString& outro)
{
    // The comparison is exact, so a lower-case letter or a padded code falls to outro. The texts
    // hold accented letters in UTF-8 and need fromUtf8; the codes are plain ASCII.
    for (const auto& [c, texto] : textos)
        if (codigo == QLatin1String(c))
            return QString::fromUtf8(texto);
    return outro;
}

} // namespace

// An unknown or empty code gives a null QString, so the risk's description stays blank rather than
// showing a wrong group.
QString GrupoRiscoPPP(const QString& tipo)
{
    return textoDoCodigo(tipo,
        {{"F", "Físico"}, {"Q", "Químico"}, {"B", "Biológico"}, {"E", "Ergonômico"}, {"A", "Acidente"}}, QString());
}

// Unlike GrupoRiscoPPP, a code outside L, T and N, an empty one included, gives a visible "NA".
QString TipoAvaliacaoPPP(const QString& tipo)
{
    return textoDoCodigo(
        tipo, {{"L", "Qualitativa"}, {"T", "Quantitativa"}, {"N", "Não Quantificado"}}, QStringLiteral("NA"));
}

} // namespace qv::medicine

// Makes the phrases end in a line break without doubling one: "A" becomes "A" plus CR LF, "A" with
// a final LF comes back unchanged, and text of blanks alone becomes a null string.
QString LinhaFrasesASO(const QString& frases)
{
    if (frases.trimmed().isEmpty())
        return QString();
    return frases.endsWith(QLatin1Char('\n')) ? frases : frases + QStringLiteral("\r\n");
}

// Builds the code as unit, exam type and random draw joined by hyphens. With NucCodigo 3, the
// table ADMFUNEXAMECLINICO and a draw of "X7K2P9", the result is "3-1-X7K2P9". Throws when no draw
// is accepted.
QString GerarSenhaCodigo(const QString& tabela)
{
    // A table other than the two below keeps type 0 and still gets a code.
    int tipo = 0;
    if (tabela == QLatin1String("ADMFUNEXAMECLINICO"))
        tipo = 1;
    else if (tabela == QLatin1String("ADMFUNEXAMECOMPLEMENTAR"))
        tipo = 2;
    const QString prefixo
        = QString::number(Sessao.NucCodigo) + QLatin1Char('-') + QString::number(tipo) + QLatin1Char('-');
    // Each draw is asked to the server; a bounded number of refusals ends in an
    // error instead of drawing forever.
    for (int tentativa = 0; tentativa < qv::medicine::kTentativasSenhaCodigo; ++tentativa) {
        const QString codigo = qv::medicine::SorteioSenhaCodigo()();
        bool livre = false;
        {
            // The server is asked about the bare draw; the prefix is added only to the one
            // accepted. The inner block ends the proxy's life before the next attempt.
            TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            livre = proxy.SenhaExiste(codigo);
        }
        if (livre)
            return prefixo + codigo;
    }
    // Called from cdsExaClinicoBeforePost, this leaves the handler before the access code is
    // stored or the signature renewed.
    throw qv::sys::Error(QStringLiteral("Não foi possível gerar o código de acesso do exame: o servidor recusou %1 "
                                        "códigos seguidos. Tente novamente!")
                             .arg(qv::medicine::kTentativasSenhaCodigo));
}

TdmArqClinico::TdmArqClinico(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqClinico"), QStringLiteral("dmArqClinico"), owner, catalogo)
{
    // Must come first: the lookups by name, the data sources and the events below all work on the
    // datasets created here.
    CriaDoCatalogo(GanchosModulo::Cadastro());
    auto ds = [this](QLatin1String n) { return DataSet(n); };
    cdsFuncionario = ds(nc::cdsFuncionario::Nome);
    cdsFunCat = ds(nc::cdsFunCat::Nome);
    cdsFunAfastamento = ds(nc::cdsFunAfastamento::Nome);
    cdsExaComplementar = ds(nc::cdsExaComplementar::Nome);
    cdsExaClinico = ds(nc::cdsExaClinico::Nome);
    cdsExaAudiometrico = ds(nc::cdsExaAudiometrico::Nome);
    cdsExaAcuVisual = ds(nc::cdsExaAcuVisual::Nome);
    cdsFunAtestado = ds(nc::cdsFunAtestado::Nome);
    cdsFunAnamnese = ds(nc::cdsFunAnamnese::Nome);
    cdsFunProfissiografia = ds(nc::cdsFunProfissiografia::Nome);
    cdsFunCatParteAtingida = ds(nc::cdsFunCatParteAtingida::Nome);
    cdsFunCatAgenteCausador = ds(nc::cdsFunCatAgenteCausador::Nome);
    cdsFunAfastamentoAtestado = ds(nc::cdsFunAfastamentoAtestado::Nome);
    cdsImpFuncionario = ds(nc::cdsImpFuncionario::Nome);
    cdsImpExaClinico = ds(nc::cdsImpExaClinico::Nome);
    cdsAtendimento = ds(nc::cdsAtendimento::Nome);
    cdsExameNecessario = ds(nc::cdsExameNecessario::Nome);
    cdsFilaExame = ds(nc::cdsFilaExame::Nome);
    cdsFilaAtendimento = ds(nc::cdsFilaAtendimento::Nome);
    cdsAteFuncionario = ds(nc::cdsAteFuncionario::Nome);
    cdsOrdemFila = ds(nc::cdsOrdemFila::Nome);
    cdsOrdemFilaInc = ds(nc::cdsOrdemFilaInc::Nome);
    cdsTriagem = ds(nc::cdsTriagem::Nome);
    cdsLibValidacao = ds(nc::cdsLibValidacao::Nome);
    cdsLiberacao = ds(nc::cdsLiberacao::Nome);
    cdsRevisaClinico = ds(nc::cdsRevisaClinico::Nome);
    cdsExaCompAso = ds(nc::cdsExaCompAso::Nome);
    cdsRisAso = ds(nc::cdsRisAso::Nome);
    cdsFunAso = ds(nc::cdsFunAso::Nome);
    cdsExameASO = ds(nc::cdsExameASO::Nome);
    cdsExamesDisponiveis = ds(nc::cdsExamesDisponiveis::Nome);
    cdsRecExameComplementar = ds(nc::cdsRecExameComplementar::Nome);
    cdsAvaliacaoClinica = ds(nc::cdsAvaliacaoClinica::Nome);
    cdsAvaliacaoPsicologica = ds(nc::cdsAvaliacaoPsicologica::Nome);
    cdsFunDinamometrico = ds(nc::cdsFunDinamometrico::Nome);
    cdsFunRiscos = ds(nc::cdsFunRiscos::Nome);
    cdsExaEmpProfissional = ds(nc::cdsExaEmpProfissional::Nome);
    cdsExaEmpGuia = ds(nc::cdsExaEmpGuia::Nome);
    cdsExaEmpFora = ds(nc::cdsExaEmpFora::Nome);
    cdsExameComplementarImp = ds(nc::cdsExameComplementarImp::Nome);
    cdsPPP = ds(nc::cdsPPP::Nome);
    cdsPPPLotacao = ds(nc::cdsPPPLotacao::Nome);
    cdsPPPRisco = ds(nc::cdsPPPRisco::Nome);
    cdsPPPResponsavel = ds(nc::cdsPPPResponsavel::Nome);
    cdsPPPListaLotacao = ds(nc::cdsPPPListaLotacao::Nome);
    cdsImpPPP = ds(nc::cdsImpPPP::Nome);
    cdsPPPRespAmb = ds(nc::cdsPPPRespAmb::Nome);
    cdsPPPRespBio = ds(nc::cdsPPPRespBio::Nome);
    cdsTempASO = ds(nc::cdsTempASO::Nome);
    cdsAudGrafico = ds(nc::cdsAudGrafico::Nome);
    cdsFatFinanceiro = ds(nc::cdsFatFinanceiro::Nome);
    cdsDetFatFinanceiro = ds(nc::cdsDetFatFinanceiro::Nome);

    // Every dataset a screen binds has its data source, named like it.
    const TClientDataSet* semFonte[] = {cdsRisAso, cdsOrdemFilaInc, cdsExameComplementarImp, cdsExaEmpGuia,
        cdsRecExameComplementar, cdsTempASO, cdsAudGrafico, cdsImpFuncionario};
    // Compares pointers, so the members in semFonte must be assigned by now. Dropping the first
    // letter of the dataset's name gives the source's name: cdsPPP gets dsPPP.
    for (TClientDataSet* d : DataSets())
        if (std::find(std::begin(semFonte), std::end(semFonte), d) == std::end(semFonte))
            CriaDataSource(d->objectName().mid(1), d);
    // cdsImpFuncionario is left out of the loop because its source is made here by hand and starts
    // with no dataset; one has to be attached before it can supply rows.
    dsImpFuncionario = CriaDataSource(QStringLiteral("dsImpFuncionario"), nullptr);
    // Turns a dataset name into its source's name, cdsFuncionario into dsFuncionario, and finds
    // the source the loop above created. A set added to semFonte would therefore have none to find
    // here.
    auto src = [this](QLatin1String n) { return DataSource(QStringLiteral("ds") + QString(n).mid(3)); };
    dsFuncionario = src(nc::cdsFuncionario::Nome);
    dsFunCat = src(nc::cdsFunCat::Nome);
    dsFunAfastamento = src(nc::cdsFunAfastamento::Nome);
    dsExaComplementar = src(nc::cdsExaComplementar::Nome);
    dsExaClinico = src(nc::cdsExaClinico::Nome);
    dsExaAudiometrico = src(nc::cdsExaAudiometrico::Nome);
    dsExaAcuVisual = src(nc::cdsExaAcuVisual::Nome);
    dsFunAtestado = src(nc::cdsFunAtestado::Nome);
    dsFunAnamnese = src(nc::cdsFunAnamnese::Nome);
    dsFunProfissiografia = src(nc::cdsFunProfissiografia::Nome);

    // The local sets the print routines fill exist open from the start.
    cdsTempASO->CreateDataSet();
    cdsAudGrafico->CreateDataSet();

    // The schedulings' count and the queue's length, maintained.
    cdsAtendimento->SetAggregatesActive(true);
    cdsAteFuncionario->SetAggregatesActive(true);

    // Tag-1 sets keep their own refusal boxes and events.
    cdsExaClinico->OnReconcileError = caixaRecusa(QStringLiteral("PROBLEMAS PARA GRAVAR O REGISTRO"));
    cdsAteFuncionario->OnReconcileError = caixaRecusa(QStringLiteral("PROBLEMAS PARA GRAVAR O REGISTRO"));
    cdsFilaAtendimento->OnReconcileError = caixaRecusa(QStringLiteral("Atenção -"));

    // Wraps a member function as a dataset event. The lambda holds the bare this pointer, so these
    // events must not fire once the module is destroyed.
    auto liga = [this](void (TdmArqClinico::*metodo)(TClientDataSet*)) {
        return [this, metodo](TClientDataSet* d) { (this->*metodo)(d); };
    };
    cdsAtendimento->AfterInsert = liga(&TdmArqClinico::cdsAtendimentoAfterInsert);
    cdsExaClinico->AfterInsert = liga(&TdmArqClinico::cdsExaClinicoAfterInsert);
    cdsExaClinico->BeforePost = liga(&TdmArqClinico::cdsExaClinicoBeforePost);
    cdsFunAnamnese->AfterInsert = liga(&TdmArqClinico::cdsFunAnamneseAfterInsert);
    cdsFunCat->AfterInsert = liga(&TdmArqClinico::cdsFunCatAfterInsert);
    cdsPPP->AfterScroll = liga(&TdmArqClinico::cdsPPPAfterScroll);
    cdsFunAfastamento->AfterScroll = liga(&TdmArqClinico::cdsFunAfastamentoAfterScroll);
    cdsExameNecessario->AfterScroll = liga(&TdmArqClinico::cdsExameNecessarioAfterScroll);
    cdsExaEmpFora->AfterScroll = liga(&TdmArqClinico::cdsExaEmpForaAfterScroll);

    // Calculated fields.
    cdsFuncionario->OnCalcFields = &calculaFuncionario;
    cdsImpFuncionario->OnCalcFields = &calculaFuncionario;
    cdsExameNecessario->OnCalcFields = [](TClientDataSet* d) {
        const nc::cdsExameNecessario e(d);
        // A null setting counts as marked, just like 1, so an exam with nothing recorded for an
        // occasion shows as required on it; another value, such as 0, clears the mark.
        auto marca = [](TField* tipo, TField* calculado) {
            calculado->SetAsBoolean(tipo->IsNull() || tipo->AsInteger() == 1);
        };
        marca(e.EXAADMISSIONAL(), e.ADM());
        marca(e.EXAPERIODICO(), e.PER());
        marca(e.EXADEMISSIONAL(), e.DEM());
        marca(e.EXARETTRAB(), e.RET());
        marca(e.EXAMUDRISCO(), e.MUD());
    };
    // The age is the one at today's date. With a missing birth date, or one not after kDataZero,
    // the field is left unset instead of showing 0.
    cdsAvaliacaoClinica->OnCalcFields = [](TClientDataSet* d) {
        const nc::cdsAvaliacaoClinica a(d);
        const QDate nascimento = a.FUNNASCIMENTO()->AsDate();
        if (nascimento.isValid() && nascimento > kDataZero)
            a.IDADE()->SetAsString(QString::number(idade(nascimento, qv::sys::Clock::today())));
    };
    // Here the age is taken at PSIDATA, not today, so an old assessment keeps showing the age the
    // person had then. An invalid PSIDATA gives 0 through idade.
    cdsAvaliacaoPsicologica->OnCalcFields = [](TClientDataSet* d) {
        const nc::cdsAvaliacaoPsicologica a(d);
        const QDate nascimento = a.FUNNASCIMENTO()->AsDate();
        if (nascimento.isValid() && nascimento > kDataZero)
            a.Calc_Idade()->SetAsInteger(idade(nascimento, a.PSIDATA()->AsDate()));
    };
    cdsPPPRisco->OnCalcFields = [](TClientDataSet* d) {
        const nc::cdsPPPRisco r(d);
        r.RISDESCRICAO()->SetAsString(qv::medicine::GrupoRiscoPPP(r.RPPTIPO()->AsString()));
        r.RISTIPOAVALIACAODESC()->SetAsString(qv::medicine::TipoAvaliacaoPPP(r.RPPTIPOAVALIACAO()->AsString()));
    };

    // The responsible persons of the environmental records and of the
    // biological monitoring ("T": both).
    cdsPPPRespAmb->SetFilter(QStringLiteral("REPTIPO = 'A'  OR REPTIPO = 'T'"));
    cdsPPPRespAmb->SetFiltered(true);
    cdsPPPRespBio->SetFilter(QStringLiteral("REPTIPO = 'B'  OR REPTIPO = 'T'"));
    cdsPPPRespBio->SetFiltered(true);

    // Registered last, so the module becomes reachable through the registry only with its
    // datasets, filters and events in place.
    qv::registry::DefineModuloClinico(this);
}

TdmArqClinico::~TdmArqClinico()
{
    // Clears the registration only while it still points here; if another instance has registered
    // itself since, its entry must survive this one's end.
    if (qv::registry::ModuloClinicoDefinido() == this)
        qv::registry::DefineModuloClinico(nullptr);
}

void TdmArqClinico::cdsAtendimentoAfterInsert(TClientDataSet* DataSet)
{
    nc::cdsAtendimento(DataSet).ATEREFERENCIA()->SetAsInteger(0);
}

// Starts the fitness flags at 0 instead of null and proposes the recommendation text the server
// holds for the current employee.
void TdmArqClinico::cdsExaClinicoAfterInsert(TClientDataSet* DataSet)
{
    const nc::cdsExaClinico e(DataSet);
    for (TField* f :
        {e.FEARECASOEMPILHADEIRA(), e.FEARECASOTRABALTURA(), e.FEARECASOESPACAOCONFINADO(), e.FEARECASOELETRICIDADE()})
        f->SetAsInteger(0);
    QString frases;
    {
        TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // With no employee open or current, valorAtual gives a null value, which toInt turns into
        // 0, so the server is asked for employee 0.
        frases = proxy.CarregarFrasesASO(valorAtual(cdsFuncionario, nc::cdsFuncionario::Campo::FUNCODIGO).toInt());
    }
    e.FEARECOMENDACAOASO()->SetAsString(LinhaFrasesASO(frases));
}

// Completes the exam just before it is stored. Values already present for the exam, the
// coordinator and the access code are kept; only the signature is renewed on each post.
void TdmArqClinico::cdsExaClinicoBeforePost(TClientDataSet* DataSet)
{
    const nc::cdsExaClinico e(DataSet);
    const nc::cdsFuncionario f(cdsFuncionario);
    const bool semExame = e.EXACODIGO()->AsInteger() == 0;
    const bool semCoordenador = e.FEAMEDICOCOORDENADOR()->AsString().isEmpty();
    if (semExame || semCoordenador) {
        // The server is reached only when something is missing, and one proxy serves both
        // questions. This branch reads cdsFuncionario without checking for a row, so that set must
        // be open on the examined employee.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        if (semExame)
            e.EXACODIGO()->SetAsInteger(proxy.ExaClinicoPadrao(f.NUCCODIGO()->AsInteger()));
        if (semCoordenador) {
            // These receive the server's answer. If it names nobody, an empty name is stored and
            // the next post asks again, because semCoordenador goes by the name and not by the
            // code.
            int proCodigo = 0;
            QString proNome;
            proxy.MedicoCoordenador(
                f.EMPCODIGO()->AsInteger(), Sessao.NucCodigo, f.FUNCODIGO()->AsInteger(), proCodigo, proNome);
            e.FEAMEDICOCOORDENADOR()->SetAsString(proNome);
            e.PROCODIGOMEDCOORDENADOR()->SetAsInteger(proCodigo);
        }
    }
    // Drawn only while the field is empty, so editing and posting the exam again keeps the code it
    // already has.
    if (e.ATESENHACODIGO()->AsString().isEmpty())
        e.ATESENHACODIGO()->SetAsString(GerarSenhaCodigo(QStringLiteral("ADMFUNEXAMECLINICO")));
    // Comes after the other fields are filled and passes the present signature to GeraAssinatura,
    // whose result replaces it.
    e.ASSINA()->SetAsString(GeraAssinatura(e.ASSINA()->AsString()));
}

// Reopens the professionals for one exam, for the company of the current scheduling and the
// session's unit. Both guide handlers below fill this same dataset, so it holds the result of
// whichever scrolled last.
void TdmArqClinico::reabreProfissionaisExame(const QVariant& exame)
{
    qv::data::Reabre(cdsExaEmpProfissional,
        {{nc::cdsExaEmpProfissional::Param::EMPCODIGO,
             valorAtual(cdsAtendimento, nc::cdsAtendimento::Campo::EMPCODIGO)},
            {nc::cdsExaEmpProfissional::Param::EXACODIGO, exame},
            {nc::cdsExaEmpProfissional::Param::NUCCODIGO, Sessao.NucCodigo}});
}

// Reloads only while the guide dialog is open; otherwise moving through the required exams would
// cost a server query per row for a list nobody shows.
void TdmArqClinico::cdsExameNecessarioAfterScroll(TClientDataSet* DataSet)
{
    if (qv::medicine::TelaAberta(QStringLiteral("TfrmDlgRelGuia")))
        reabreProfissionaisExame(valorAtual(DataSet, nc::cdsExameNecessario::Campo::EXACODIGO));
}

// The same reload for the extra guide, driven by cdsExaEmpFora and its own dialog.
void TdmArqClinico::cdsExaEmpForaAfterScroll(TClientDataSet* DataSet)
{
    if (qv::medicine::TelaAberta(QStringLiteral("TfrmDlgRelGuiaExtra")))
        reabreProfissionaisExame(valorAtual(DataSet, nc::cdsExaEmpFora::Campo::EXACODIGO));
}

// Keeps the certificates in step with the current absence. A real absence code always reopens the
// set, even when it is the one already loaded.
void TdmArqClinico::cdsFunAfastamentoAfterScroll(TClientDataSet* DataSet)
{
    const QVariant afastamento = valorAtual(DataSet, nc::cdsFunAfastamento::Campo::AFACODIGO);
    // No absence (an employee without any, as each new one): the certificates
    // already read for none stay, instead of asking the server at every row.
    const auto atestados = cdsFunAfastamentoAtestado;
    // The parameter has to be checked as well as the emptiness: a set that is empty because
    // absence 7 has no certificates still carries 7, and must be reopened for the null key.
    if (afastamento.isNull() && atestados->Active() && atestados->IsEmpty()
        && atestados->Params().ParamByName(nc::cdsFunAfastamentoAtestado::Param::AFACODIGO).IsNull())
        return;
    qv::data::Reabre(atestados, {{nc::cdsFunAfastamentoAtestado::Param::AFACODIGO, afastamento}});
}

// Starts the questionnaire with 0 in the answers listed, so an untouched one is stored as 0 and
// not as null. A new answer field has to join this list to start the same way.
void TdmArqClinico::cdsFunAnamneseAfterInsert(TClientDataSet* DataSet)
{
    const nc::cdsFunAnamnese a(DataSet);
    for (TField* f : {a.FEAACIDENTE(), a.FEACORINPA(), a.FEABAR(), a.FEARESF(), a.FEADORCABECA(), a.FEAESTOMAGO(),
             a.FEAFIGADO(), a.FEAHEMORROIDAS(), a.FEAHERNIAS(), a.FEARENAIS(), a.FEADIABETES(), a.FEAVISAO(),
             a.FEAAUDICAO(), a.FEAINFOUVIDO(), a.FEACONVULSAO(), a.FEAPSQUIATRICA(), a.FEASTRESS(), a.FEAINSONIA(),
             a.FEAPELE(), a.FEADORCOLUNA(), a.FEAREUMATISMO(), a.FEAVARIZES(), a.FEAFRATURA(), a.FEADEFICIENCIA(),
             a.FEARUIDOS(), a.FEAAURICULAR(), a.FEAINTERNACAO(), a.FEAAFASTAMENTO(), a.FEACIRURGIA(), a.FEATABAGISMO(),
             a.FEAALCOOLISMO(), a.FEAACIMAPESO(), a.FEAPRATICAESPORTE(), a.FEAMEDICAMENTOS(), a.FEATAREFASPESADAS(),
             a.FEAOUTRASDOENCAS()})
        f->SetAsInteger(0);
}

void TdmArqClinico::cdsFunCatAfterInsert(TClientDataSet* DataSet)
{
    const nc::cdsFunCat c(DataSet);
    // Set before the check for an employee, so the new report has code 0 even when the rest stays
    // empty.
    c.CATCODIGO()->SetAsInteger(0);
    // The employee whose record the report is nested in (not whichever one the
    // query module's search last left current).
    if (!cdsFuncionario->Active() || cdsFuncionario->IsEmpty())
        return;
    const nc::cdsFuncionario f(cdsFuncionario);
    // The values are copied as variants, which keeps a null field null instead of turning it into
    // empty text or 0. They are taken once, at insertion, and do not follow later changes to the
    // employee.
    c.FUNCODIGO()->SetValue(f.FUNCODIGO()->Value());
    c.FUNNOME()->SetValue(f.FUNNOME()->Value());
    c.FUNCPF()->SetValue(f.FUNCPF()->Value());
    c.FUNNIT()->SetValue(f.FUNNIT()->Value());
    c.EMPCNPJ()->SetValue(f.EMPCNPJ()->Value());
    c.EMPRAZAOSOCIAL()->SetValue(f.EMPRAZAOSOCIAL()->Value());
}

// Reloads the three detail sets for the current profile at each scroll. Without a current row the
// key is null and they are still reopened, so the previous profile's details do not stay on view.
void TdmArqClinico::cdsPPPAfterScroll(TClientDataSet* DataSet)
{
    const QVariant ppp = valorAtual(DataSet, nc::cdsPPP::Campo::PPPCODIGO);
    qv::data::Reabre(cdsPPPLotacao, {{nc::cdsPPPLotacao::Param::PPPCODIGO, ppp}});
    qv::data::Reabre(cdsPPPRisco, {{nc::cdsPPPRisco::Param::PPPCODIGO, ppp}});
    qv::data::Reabre(cdsPPPResponsavel, {{nc::cdsPPPResponsavel::Param::PPPCODIGO, ppp}});
}
