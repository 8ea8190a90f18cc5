/*
 * Builds the PCMSO datasets from the catalog and links them so that moving in one reloads those
 * below it. Two chains run side by side: the editor's, from sector to GHE to functions, risks and
 * exams, and the document's, from a GHE and function row to its exams and employees. The exam sets
 * share five examination flags, which tables of field names, marks and defaults address by the
 * same index. The constructor does the wiring, and the handlers run as the datasets scroll, insert
 * or calculate.
 */
#include "risk/datamodules/ArqPCMSO.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/util/mensagens.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "risk/catalog/ArqPCMSO.h"

#include <QStringList>

using qv::data::TClientDataSet;
namespace npc = catalogo::ArqPCMSO;

TdmArqPCMSO* dmArqPCMSO = nullptr;
// Static like the tables around it: unset, the GHE scroll skips building the hint.
std::function<void(const QString&)> TdmArqPCMSO::DicaGHE;

namespace {

// The kinds of examination an exam is for, named alike in every exam set of the module.
using CExa = npc::cdsGHEExame::Campo;
// The order is shared with kMarcas and with the defaults in novoExame: index 2 is EXADEMISSIONAL
// here, "DEM" there and 0 among the defaults. A change to one list has to be made in the other two
// and in the loops that count to 5.
const QLatin1String kFlags[]
    = {CExa::EXAADMISSIONAL, CExa::EXAPERIODICO, CExa::EXADEMISSIONAL, CExa::EXARETTRAB, CExa::EXAMUDRISCO};
const char* const kMarcas[] = {"ADM", "PER", "DEM", "RET", "MUD"};

void atencao(TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind, qv::data::ReconcileAction&)
{
    MensagemErro(e.Message(), QStringLiteral("Atenção"));
}

// A new exam is for admission, periodic, return to work and change of risk, not dismissal.
void novoExame(TClientDataSet* d)
{
    const int valores[] = {1, 1, 0, 1, 1};
    for (int i = 0; i < 5; ++i)
        d->FieldByName(kFlags[i])->SetAsInteger(valores[i]);
}

} // namespace

TdmArqPCMSO::TdmArqPCMSO(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqPCMSO"), QStringLiteral("dmArqPCMSO"), owner, catalogo)
{
    // Has to come first, because the lookups, data sources and filters below need the datasets to
    // exist.
    CriaDoCatalogo(GanchosModulo::Nenhum());
    auto ds = [this](const char* n) { return DataSet(QLatin1String(n)); };
    cdsSetor = ds("cdsSetor");
    cdsGHE = ds("cdsGHE");
    cdsFuncao = ds("cdsFuncao");
    cdsGHERisco = ds("cdsGHERisco");
    cdsGHERisExame = ds("cdsGHERisExame");
    cdsExame = ds("cdsExame");
    cdsGHERisExaSugestao = ds("cdsGHERisExaSugestao");
    cdsGHEExame = ds("cdsGHEExame");
    cdsPrograma = ds("cdsPrograma");
    cdsConsFcoExaClinico = ds("cdsConsFcoExaClinico");
    cdsConsSetExame = ds("cdsConsSetExame");
    cdsGHEFcoRel = ds("cdsGHEFcoRel");
    cdsGHEExameRel = ds("cdsGHEExameRel");
    cdsGHEExameRiscoRel = ds("cdsGHEExameRiscoRel");
    cdsGHEFuncionario = ds("cdsGHEFuncionario");
    cdsRecomendacao = ds("cdsRecomendacao");
    cdsValidaPCMSO = ds("cdsValidaPCMSO");
    cdsProfUtilizado = ds("cdsProfUtilizado");
    cdsTempExame = ds("cdsTempExame");
    auto src = [this](const char* n, TClientDataSet* d) { return CriaDataSource(QLatin1String(n), d); };
    dsSetor = src("dsSetor", cdsSetor);
    dsGHE = src("dsGHE", cdsGHE);
    dsFuncao = src("dsFuncao", cdsFuncao);
    dsGHERisco = src("dsGHERisco", cdsGHERisco);
    dsGHERisExame = src("dsGHERisExame", cdsGHERisExame);
    dsExame = src("dsExame", cdsExame);
    dsGHEExame = src("dsGHEExame", cdsGHEExame);
    dsPrograma = src("dsPrograma", cdsPrograma);

    // The document's exam sets split one provider's rows by the sign of the code.
    cdsGHEExameRel->SetFilter(QStringLiteral("EXACODIGO>=0"));
    cdsGHEExameRel->SetFiltered(true);
    // A code of 0 belongs to the first set, so the two filters do not overlap: codes 12 and 0 stay
    // there, -3 appears here.
    cdsGHEExameRiscoRel->SetFilter(QStringLiteral("EXACODIGO<0"));
    cdsGHEExameRiscoRel->SetFiltered(true);
    // The copy list lives with the module.
    cdsTempExame->CreateDataSet();

    for (TClientDataSet* d : {cdsSetor, cdsGHE, cdsFuncao, cdsGHERisco, cdsGHERisExame, cdsExame, cdsGHERisExaSugestao,
             cdsGHEExame, cdsPrograma, cdsRecomendacao})
        d->OnReconcileError = &atencao;

    // Scroll chains: sector -> GHE -> functions, risks, the risk's exams, all exams.
    using PRisExa = npc::cdsGHERisExame::Param;
    cdsSetor->AfterScroll = [this](TClientDataSet* d) {
        // A sector without rows passes a null code, so the GHE list does not keep those of the
        // sector left behind.
        qv::data::Reabre(
            cdsGHE, {{npc::cdsGHE::Param::SETCODIGO, qv::data::ValorAtual(d, npc::cdsSetor::Campo::SETCODIGO)}});
    };
    cdsGHE->AfterScroll = [this](TClientDataSet* d) {
        const QVariant ghe = qv::data::ValorAtual(d, npc::cdsGHE::Campo::GHECODIGO);
        qv::data::Reabre(cdsFuncao, {{npc::cdsFuncao::Param::GHECODIGO, ghe}});
        qv::data::Reabre(cdsGHERisco, {{npc::cdsGHERisco::Param::GHECODIGO, ghe}});
        // The risk's exams depend on the risk row, so cdsGHERisco must be reopened before this
        // line. The explicit reload also covers a GHE without risks: its own code is still passed,
        // with null risk and agent.
        qv::data::Reabre(cdsGHERisExame,
            {{PRisExa::GHECODIGO, ghe},
                {PRisExa::RISCODIGO, qv::data::ValorAtual(cdsGHERisco, npc::cdsGHERisco::Campo::RISCODIGO)},
                {PRisExa::AGTCODIGO, qv::data::ValorAtual(cdsGHERisco, npc::cdsGHERisco::Campo::AGTCODIGO)}});
        qv::data::Reabre(cdsExame, {{npc::cdsExame::Param::GHECODIGO, ghe}});
        // The hint costs a walk through the functions, so it is built only with a receiver set and
        // the PCMSO editor open. The return skips nothing but the hint, since the reloads are
        // already done.
        if (!DicaGHE || !TdmArqConsulta::TelaExiste
            || !TdmArqConsulta::TelaExiste(QStringLiteral("TfrmAnaliseRiscoPCMSOManut")))
            return;
        QStringList nomes;
        for (cdsFuncao->First(); !cdsFuncao->Eof(); cdsFuncao->Next())
            nomes << cdsFuncao->FieldByName(npc::cdsFuncao::Campo::FCONOME)->AsString();
        // The walk ends past the last row; going back to the first leaves the list where a fresh
        // open would. The names are joined by carriage returns, one to a line.
        cdsFuncao->First();
        DicaGHE(nomes.join(QLatin1Char('\r')));
    };
    cdsGHERisco->AfterScroll = [this](TClientDataSet* d) {
        // All three codes come from the risk row itself, since the same agent can occur under
        // another risk or GHE.
        qv::data::Reabre(cdsGHERisExame,
            {{PRisExa::GHECODIGO, qv::data::ValorAtual(d, npc::cdsGHERisco::Campo::GHECODIGO)},
                {PRisExa::RISCODIGO, qv::data::ValorAtual(d, npc::cdsGHERisco::Campo::RISCODIGO)},
                {PRisExa::AGTCODIGO, qv::data::ValorAtual(d, npc::cdsGHERisco::Campo::AGTCODIGO)}});
    };
    cdsGHEFcoRel->AfterScroll = [this](TClientDataSet* d) {
        // Exams are read by GHE alone, employees by GHE and function. Two functions of one GHE
        // therefore show the same exams but different people.
        const QVariant ghe = qv::data::ValorAtual(d, npc::cdsGHEFcoRel::Campo::GHECODIGO);
        qv::data::Reabre(cdsGHEExameRel, {{npc::cdsGHEExameRel::Param::GHECODIGO, ghe}});
        qv::data::Reabre(cdsGHEExameRiscoRel, {{npc::cdsGHEExameRiscoRel::Param::GHECODIGO, ghe}});
        qv::data::Reabre(cdsGHEFuncionario,
            {{npc::cdsGHEFuncionario::Param::GHECODIGO, ghe},
                {npc::cdsGHEFuncionario::Param::FCOCODIGO,
                    qv::data::ValorAtual(d, npc::cdsGHEFcoRel::Campo::FCOCODIGO)}});
    };

    cdsGHEExame->AfterInsert = &novoExame;
    cdsGHERisExame->AfterInsert = &novoExame;
    cdsPrograma->AfterInsert = [](TClientDataSet* d) {
        d->FieldByName(npc::cdsPrograma::Campo::PRODATA)->SetValue(qv::sys::Clock::today());
    };
    cdsPrograma->OnCalcFields = [](TClientDataSet* d) {
        // A date of 5 March 2024 gives "03/2024"; without a valid date the month is empty.
        const QDate data = d->FieldByName(npc::cdsPrograma::Campo::PRODATA)->AsDate();
        d->FieldByName(npc::cdsPrograma::Campo::PROMES)
            ->SetAsString(data.isValid() ? data.toString(QStringLiteral("MM/yyyy")) : QString());
    };
    cdsExame->OnCalcFields = [](TClientDataSet* d) {
        // The mark is true for a flag of exactly 1; a flag of 0 or another value gives false.
        for (int i = 0; i < 5; ++i)
            d->FieldByName(QLatin1String(kMarcas[i]))->SetAsBoolean(d->FieldByName(kFlags[i])->AsInteger() == 1);
    };
    cdsGHEExameRel->OnCalcFields = [](TClientDataSet* d) {
        // Same rule as for cdsExame, but the document's marks are text: "X" when the flag is 1,
        // otherwise empty.
        for (int i = 0; i < 5; ++i)
            d->FieldByName(QLatin1String(kMarcas[i]))
                ->SetAsString(d->FieldByName(kFlags[i])->AsInteger() == 1 ? QStringLiteral("X") : QString());
    };
}

TdmArqPCMSO::~TdmArqPCMSO() = default;
