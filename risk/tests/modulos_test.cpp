// The risk-analysis and PCMSO data modules against the stand-in with its demo
// analyses: every provider opened, the scroll chains at each level (empty masters
// included), the calculated fields, the stamp of tag-0 posts, the refusal boxes,
// the status history, the hazard-type rule, the deletion check, the company's
// set-up by name and the modules' life at start-up and logoff.
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/data/errors.h"
#include "platform/sys/clock.h"
#include "registry/importacao/moduloanalise.h"
#include "registry/testing/servidor.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/tests/subsistema.h"

#include <QSet>

#include <memory>

using qv::data::TClientDataSet;

namespace {

class Modulos : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        if (HasFatalFailure())
            return;
        // The set of screen names that count as open. The scroll handlers behave differently by
        // it, so a test adds or clears names to take either path.
        telas = std::make_unique<registrotest::TelasAbertas>();
        ar = std::make_unique<TdmArqAnaliseRisco>();
        dmArqAnaliseRisco = ar.get();
        pcmso = std::make_unique<TdmArqPCMSO>();
        dmArqPCMSO = pcmso.get();
    }
    void TearDown() override
    {
        // Each global is cleared before its module is freed, so nothing can reach a module being
        // destroyed through it. The order is the reverse of SetUp.
        dmArqPCMSO = nullptr;
        pcmso.reset();
        dmArqAnaliseRisco = nullptr;
        ar.reset();
        telas.reset();
        // These hooks are static and outlive the test. One test sets a lambda that refers to a
        // local variable, which would be called after that variable is gone if the hook stayed.
        TdmArqAnaliseRisco::MostraFotoGHE = {};
        TdmArqPCMSO::DicaGHE = {};
        // Comes last, so the modules are gone before the base fixture they were built on is torn
        // down.
        registrotest::Servidor::TearDown();
    }
    // A parameter takes effect when the dataset is opened, so it is closed, set and opened again.
    // Opening also runs the scroll handler, which is how this reloads a whole chain of details.
    // Just one parameter is set; the others keep their values.
    static void reabre(TClientDataSet* ds, const char* parametro, const QVariant& valor)
    {
        ds->Close();
        ds->Params().ParamByName(QLatin1String(parametro)).SetValue(valor);
        ds->Open();
    }
    // Text of a field in the current row, so the result depends on where the dataset stands.
    static QString valor(TClientDataSet* ds, const char* campo)
    {
        return ds->FieldByName(QLatin1String(campo))->AsString();
    }
    // Counts straight in the server's database, past the datasets, to see what was really stored.
    qint64 conta(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v).toLongLong(); }

    std::unique_ptr<TdmArqAnaliseRisco> ar;
    std::unique_ptr<TdmArqPCMSO> pcmso;
    std::unique_ptr<registrotest::TelasAbertas> telas;
};

} // namespace

TEST_F(Modulos, EveryProviderOfBothModulesOpens)
{
    // Each dataset with a provider opens with every parameter set to 1 (a demo
    // analysis, sector, GHE, núcleo, risk and agent), and its nested details with it.
    for (TModuloDados* m : {static_cast<TModuloDados*>(ar.get()), static_cast<TModuloDados*>(pcmso.get())}) {
        for (TClientDataSet* ds : m->DataSets()) {
            // The catalogue says whether a dataset has a provider; one without it is skipped, as
            // it cannot be opened from the server by itself.
            const qv::catalog::DataSetDef* def = qv::catalog::builtin().dataSet(m->ModuloCatalogo(), ds->objectName());
            ASSERT_NE(def, nullptr);
            if (def->provider.isEmpty())
                continue;
            // Adds the dataset's name to a failure, which the loop would otherwise hide.
            SCOPED_TRACE(ds->objectName().toStdString());
            // Opening an earlier master may have opened this one through its scroll chain, so it
            // is closed to make Open run with the parameters set here.
            ds->Close();
            for (int i = 0; i < ds->Params().Count(); ++i) {
                const auto& p = ds->Params()[i];
                // The value follows the declared type of the parameter, so none is left unset when
                // the dataset opens.
                const bool texto = p.DataType == qv::data::FieldType::String;
                ds->Params()[i].SetValue(texto ? QVariant(QString()) : QVariant(1));
            }
            EXPECT_NO_THROW(ds->Open());
        }
    }
    // The analysis of the metal works' active analysis, as the editor opens it.
    reabre(ar->cdsValidaAR, "ANACODIGO", 4);
    EXPECT_EQ(
        coluna(ar->cdsValidaAR, "ITEM"), QStringList({"Sem profissionais responsáveis", "Sem setores cadastrados"}));
    // Analysis 1 has professionals and sectors, so the validation returns no row at all: an empty
    // list means nothing is missing.
    reabre(ar->cdsValidaAR, "ANACODIGO", 1);
    EXPECT_TRUE(ar->cdsValidaAR->IsEmpty()) << coluna(ar->cdsValidaAR, "ITEM").join('|').toStdString();
}

// Follows one cursor move at a time: sector to GHE, then GHE to functions, risks and EPI. No
// detail is opened by the test itself, so each list read after a move shows that the scroll
// handlers reloaded it.
TEST_F(Modulos, RiskScrollChainFollowsSectorAndGHE)
{
    AbreDadosAnaliseRisco(1);
    EXPECT_EQ(coluna(ar->cdsSetor, "SETNOME"), QStringList({"Produção", "Administrativo"}));
    EXPECT_EQ(
        coluna(ar->cdsAnaEquipamento, "EQUNOME"), QStringList({"Dosímetro de ruído", "Medidor de stress térmico"}));
    EXPECT_EQ(ar->cdsAnaProfissional->RecordCount(), 2);
    EXPECT_EQ(ar->cdsAnaCronograma->RecordCount(), 2);
    // The GHE follow the sector, the functions and risks the GHE.
    EXPECT_EQ(coluna(ar->cdsGHE, "GHENOME"), QStringList({"GHE 01 - Solda"}));
    EXPECT_EQ(coluna(ar->cdsGHEFuncao, "FCONOME"), QStringList({"Soldador", "Operador de Torno"}));
    EXPECT_EQ(ar->cdsGHERiscos->RecordCount(), 3);
    EXPECT_EQ(coluna(ar->cdsGHEEPI, "EPINOME"), QStringList({"Protetor auricular tipo plug", "Respirador PFF2"}));
    // A single move of the sector is enough to reload the GHE and, through it, the functions and
    // the risks.
    ar->cdsSetor->Next();
    EXPECT_EQ(coluna(ar->cdsGHE, "GHENOME"), QStringList({"GHE 02 - Escritório"}));
    EXPECT_EQ(coluna(ar->cdsGHEFuncao, "FCONOME"), QStringList({"Auxiliar Administrativo"}));
    EXPECT_EQ(
        coluna(ar->cdsGHERiscos, "AGTDESCRICAO"), QStringList({"Postura inadequada", "Ausência de agente nocivo"}));

    // While the editor is open it reloads the GHE itself.
    telas->nomes.insert(QStringLiteral("TfrmAnaliseRiscoManut"));
    // Back on the first sector, but the GHE of the second one is still loaded: with that screen
    // open the handler leaves the reload to it.
    ar->cdsSetor->First();
    EXPECT_EQ(coluna(ar->cdsGHE, "GHENOME"), QStringList({"GHE 02 - Escritório"}));
    telas->nomes.clear();

    // An analysis without sectors: empty GHE and functions, still open.
    AbreDadosAnaliseRisco(4);
    EXPECT_TRUE(ar->cdsSetor->IsEmpty());
    // The details are reopened with an empty result and not just closed, so both Active and
    // IsEmpty are checked.
    EXPECT_TRUE(ar->cdsGHE->Active());
    EXPECT_TRUE(ar->cdsGHE->IsEmpty());
    EXPECT_TRUE(ar->cdsGHEFuncao->IsEmpty());
    EXPECT_TRUE(ar->cdsGHERiscos->IsEmpty());

    // With its controls disabled the GHE moves without reloading its details.
    AbreDadosAnaliseRisco(6);
    ar->cdsSetor->Next();
    EXPECT_EQ(coluna(ar->cdsGHEFuncao, "FCONOME"), QStringList({"Auxiliar Administrativo"}));
    // While controls are disabled the GHE's handler does not reload its details, although the
    // reopen below moves the dataset to another sector.
    ar->cdsGHE->DisableControls();
    reabre(ar->cdsGHE, "SETCODIGO", 5);
    ar->cdsGHE->EnableControls();
    // Enabling the controls does not catch up on the skipped reload: the function list is still
    // the one read before. Code that moves the GHE this way has to reload the details itself.
    EXPECT_EQ(coluna(ar->cdsGHEFuncao, "FCONOME"), QStringList({"Auxiliar Administrativo"}));
}

// The analyses follow the company only while the list's screen counts as open; otherwise a move
// leaves them closed.
TEST_F(Modulos, CompanyScrollReopensTheAnalysesWhileTheListIsOpen)
{
    ar->cdsEmpresa->Close();
    ar->cdsEmpresa->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(1);
    ar->cdsEmpresa->Open();
    ASSERT_TRUE(ar->cdsEmpresa->Locate(QStringLiteral("EMPCODIGO"), 1));
    // The Locate above moved the company with no screen open, so nothing was loaded.
    EXPECT_FALSE(ar->cdsAnaliseRisco->Active());
    telas->nomes.insert(QStringLiteral("TfrmAnaliseRiscoCadastro"));
    // Marking the screen as open loads nothing by itself; it takes a move of the company, which
    // this and the Locate after it provide.
    ar->cdsEmpresa->First();
    ASSERT_TRUE(ar->cdsEmpresa->Locate(QStringLiteral("EMPCODIGO"), 1));
    EXPECT_EQ(coluna(ar->cdsAnaliseRisco, "ANACODIGO"), QStringList({"1", "6"}));
    ASSERT_TRUE(ar->cdsEmpresa->Locate(QStringLiteral("EMPCODIGO"), 3));
    EXPECT_EQ(coluna(ar->cdsAnaliseRisco, "ANACODIGO"), QStringList({"3", "4"}));
    // A new analysis takes the current company and hides the address.
    ar->cdsAnaliseRisco->Append();
    // Neither value was typed: Append fills them through the new-row handler, the company from the
    // row where cdsEmpresa stands.
    EXPECT_EQ(valor(ar->cdsAnaliseRisco, "EMPCODIGO"), "3");
    EXPECT_EQ(valor(ar->cdsAnaliseRisco, "POSENDERECO"), "0");
    ar->cdsAnaliseRisco->Cancel();
}

TEST_F(Modulos, PcmsoScrollChainAtEachLevel)
{
    // A text no hint can have, to tell "never called" from "called with an empty text", which is a
    // valid result further down.
    QString dica = QStringLiteral("<nenhuma>");
    TdmArqPCMSO::DicaGHE = [&](const QString& t) { dica = t; };
    reabre(pcmso->cdsSetor, "ANACODIGO", 1);
    // Sector 1: its GHE, the GHE's functions and risks, the first risk's exams
    // and every exam of the GHE; no editor, no hint.
    EXPECT_EQ(coluna(pcmso->cdsGHE, "GHENOME"), QStringList({"GHE 02 - Escritório"}));
    EXPECT_EQ(dica, "<nenhuma>");
    telas->nomes.insert(QStringLiteral("TfrmAnaliseRiscoPCMSOManut"));
    // This module lists the sectors the other way round from the risk module, so the second one
    // here is the first one there.
    pcmso->cdsSetor->Next(); // Produção
    EXPECT_EQ(coluna(pcmso->cdsGHE, "GHENOME"), QStringList({"GHE 01 - Solda"}));
    EXPECT_EQ(coluna(pcmso->cdsFuncao, "FCONOME"), QStringList({"Operador de Torno", "Soldador"}));
    // The hint is the names of the functions in list order, joined by a carriage return.
    EXPECT_EQ(dica, "Operador de Torno\rSoldador");
    // Building the hint reads every function, and the cursor must be back on the first one
    // afterwards.
    EXPECT_EQ(pcmso->cdsFuncao->RecNo(), 1);
    EXPECT_EQ(coluna(pcmso->cdsGHERisco, "AGTDESCRICAO"),
        QStringList({"Ruído contínuo ou intermitente", "Fumos metálicos", "Queda de mesmo nível"}));
    EXPECT_EQ(coluna(pcmso->cdsGHERisExame, "EXANOMECOMERCIAL"), QStringList({"Audiometria Tonal"}));
    // The exams of the whole GHE: 503, which has no risk, together with 501 and 504, which are
    // tied to risks and also show up under them.
    EXPECT_EQ(coluna(pcmso->cdsExame, "EXACODIGO"), QStringList({"503", "501", "504"}));
    // Each step to another risk reloads that risk's exams; the third risk has none, which gives an
    // empty list rather than the previous one.
    pcmso->cdsGHERisco->Next();
    EXPECT_EQ(coluna(pcmso->cdsGHERisExame, "EXANOMECOMERCIAL"), QStringList({"Espirometria"}));
    pcmso->cdsGHERisco->Next();
    EXPECT_TRUE(pcmso->cdsGHERisExame->IsEmpty());

    // A GHE without risks and functions: open and empty details, an empty hint.
    server->db().exec(QStringLiteral("DELETE FROM GHEFUNCAO WHERE GHECODIGO = 3"), {});
    reabre(pcmso->cdsSetor, "ANACODIGO", 2);
    EXPECT_EQ(coluna(pcmso->cdsGHE, "GHENOME"), QStringList({"GHE 03 - Motoristas"}));
    EXPECT_TRUE(pcmso->cdsGHERisco->IsEmpty());
    EXPECT_TRUE(pcmso->cdsGHERisExame->Active());
    EXPECT_TRUE(pcmso->cdsGHERisExame->IsEmpty());
    // The hook was called again with an empty text, which replaces the hint of the GHE shown
    // before.
    EXPECT_EQ(dica, "");

    // An analysis without sectors empties the whole chain.
    reabre(pcmso->cdsSetor, "ANACODIGO", 4);
    // Emptiness has to travel down to the last level, or the exams of the GHE loaded before would
    // stay on screen.
    for (TClientDataSet* d :
        {pcmso->cdsGHE, pcmso->cdsFuncao, pcmso->cdsGHERisco, pcmso->cdsGHERisExame, pcmso->cdsExame}) {
        EXPECT_TRUE(d->Active()) << d->objectName().toStdString();
        EXPECT_TRUE(d->IsEmpty()) << d->objectName().toStdString();
    }

    // The document's rows: per function its exams, its risk exams and its employees.
    reabre(pcmso->cdsGHEFcoRel, "ANACODIGO", 1);
    ASSERT_TRUE(pcmso->cdsGHEFcoRel->Locate(QStringLiteral("FCONOME"), QStringLiteral("Soldador")));
    EXPECT_EQ(coluna(pcmso->cdsGHEExameRel, "EXACODIGO"), QStringList({"503"}));
    // Exams tied to a risk come with a negative code in this dataset, which keeps them apart from
    // the GHE's own exams in the list above.
    EXPECT_EQ(coluna(pcmso->cdsGHEExameRiscoRel, "EXACODIGO"), QStringList({"-501", "-504"}));
    EXPECT_EQ(coluna(pcmso->cdsGHEFuncionario, "FUNNOME"), QStringList({"João Carlos da Silva"}));
    EXPECT_EQ(valor(pcmso->cdsGHEFcoRel, "FCOQTDHOMEM"), "5");
    EXPECT_EQ(valor(pcmso->cdsGHEFcoRel, "FCOTOT18A45"), "5");
}

TEST_F(Modulos, CalculatedFieldsOfTheRiskModule)
{
    // Document names across years, the companions' labels, the exposure text.
    const struct {
        QDateTime data;
        const char* ppra;
    } nomes[] = {
        {QDateTime(QDate(2020, 3, 15), QTime()), "PPRA 2020 / 2021"},
        {QDateTime(QDate(2019, 12, 31), QTime(23, 0)), "PPRA 2019 / 2020"},
        {QDateTime(QDate(2024, 2, 29), QTime()), "PPRA 2024 / 2025"},
        {QDateTime(), ""},
    };
    // Only the year of the date counts: 31/12/2019 at 23:00 still gives 2019 / 2020. An invalid
    // date gives an empty name and not a made-up year.
    for (const auto& n : nomes)
        EXPECT_EQ(qv::risk::NomeDocumento(QStringLiteral("PPRA"), n.data), QLatin1String(n.ppra));
    const struct {
        const char *tempo, *tipo, *frequencia, *texto;
    } exposicoes[] = {
        {"8", "horas", "dia", "8 horas por dia"},
        {"6", "horas", "", "6 horas"},
        {"", "", "semana", "por semana"},
        {"", "", "", "--"},
        {" ", "", "", "--"},
    };
    // The text joins the time and its unit, then "por" and the frequency, leaving out what is
    // empty. With nothing to show it is "--", and a time made of a single blank counts as nothing.
    for (const auto& e : exposicoes)
        EXPECT_EQ(qv::risk::TextoExposicao(QLatin1String(e.tempo), QLatin1String(e.tipo), QLatin1String(e.frequencia)),
            QLatin1String(e.texto));

    // Opened by hand because it needs three parameters, while reabre sets one.
    ar->cdsAnaliseRisco->Close();
    ar->cdsAnaliseRisco->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(1);
    ar->cdsAnaliseRisco->Params().ParamByName(QStringLiteral("TP1")).SetValue(1);
    ar->cdsAnaliseRisco->Params().ParamByName(QStringLiteral("ANACODIGO")).SetValue(6);
    ar->cdsAnaliseRisco->Open();
    EXPECT_EQ(valor(ar->cdsAnaliseRisco, "DESCNOMEPPRA"), "PPRA 2026 / 2027");
    EXPECT_EQ(valor(ar->cdsAnaliseRisco, "DESCNOMELAUDO"), "LAUDO 2026 / 2027");
    EXPECT_EQ(valor(ar->cdsAnaliseRisco, "PRONOMEMEDCOORDENADOR"), "Ana Paula Ribeiro");

    AbreDadosAnaliseRisco(1);
    EXPECT_EQ(valor(ar->cdsSetor, "SETTIPODOCTODESC"), "RG:");
    EXPECT_EQ(valor(ar->cdsSetor, "SETTIPODOCTODESC2"), "CPF:");
    // The labels are built from the description with a colon and a blank after it.
    EXPECT_EQ(
        coluna(ar->cdsSetCaracteristica, "CARDESCRICAOCALC"), QStringList({"Cobertura: ", "Paredes: ", "Piso: "}));
    EXPECT_EQ(coluna(ar->cdsSetCondConforto, "CONDESCRICAOCALC"), QStringList({"Iluminação: ", "Ventilação: "}));
    ar->cdsSetor->Next();
    // A sector without a document type gives an empty label, not a colon standing alone.
    EXPECT_EQ(valor(ar->cdsSetor, "SETTIPODOCTODESC"), "");
    // Goes back to the first sector so that the functions and risks read next are those of GHE 01.
    ar->cdsSetor->First();
    EXPECT_EQ(coluna(ar->cdsGHEFuncao, "FCOQTDHOMEM"), QStringList({"5", "4"}));
    EXPECT_EQ(coluna(ar->cdsGHEFuncao, "FCOQTDMULHER"), QStringList({"1", "0"}));
    // The three risks cover the forms of the exposure text on real rows: complete, without a
    // frequency, and empty.
    EXPECT_EQ(coluna(ar->cdsGHERiscos, "CALC_FREQEXP"), QStringList({"8 horas por dia", "6 horas", "--"}));
    // The EPI text is cut at 160 characters.
    server->db().exec(
        QStringLiteral("UPDATE EPI SET EPIDESCRICAO = ? WHERE EPIID = 1"), {QString(200, QLatin1Char('a'))});
    // The description was changed directly in the database; reopening the GHE brings its EPI again
    // with the new text of 200 characters.
    reabre(ar->cdsGHE, "SETCODIGO", 1);
    EXPECT_EQ(valor(ar->cdsGHEEPI, "EPIDESC").size(), 160);

    reabre(ar->cdsConsSetGHE, "ANACODIGO", 1);
    ASSERT_TRUE(ar->cdsConsSetGHE->Locate(QStringLiteral("FCONOME"), QStringLiteral("Auxiliar Administrativo")));
    EXPECT_EQ(valor(ar->cdsConsSetGHE, "FCOQTDHOMEM"), "1");
    EXPECT_EQ(valor(ar->cdsConsSetGHE, "FCOQTDMULHER"), "4");
    // The total is calculated from the other two: 1 man and 4 women give 5.
    EXPECT_EQ(valor(ar->cdsConsSetGHE, "FCOQTDTOTAL"), "5");
    reabre(ar->cdsLaudoFuncao, "ANACODIGO", 1);
    ASSERT_TRUE(ar->cdsLaudoFuncao->Locate(QStringLiteral("FCONOME"), QStringLiteral("Soldador")));
    EXPECT_EQ(valor(ar->cdsLaudoFuncao, "SETTIPODOCTODESC"), "RG:");
    EXPECT_EQ(valor(ar->cdsLaudoFuncao, "FCOQTDHOMEM"), "5");
    // The report has a dataset per hazard type. GHE 01 has three risks, and each list must pick
    // its own: the noise here and the fall in the next one, with the fumes in neither.
    EXPECT_EQ(coluna(ar->DataSet(QStringLiteral("cdsLaudoSetRisFisico")), "AGTDESCRICAO"),
        QStringList({"Ruído contínuo ou intermitente"}));
    EXPECT_EQ(coluna(ar->DataSet(QStringLiteral("cdsLaudoSetRisAcidente")), "AGTDESCRICAO"),
        QStringList({"Queda de mesmo nível"}));
}

TEST_F(Modulos, CalculatedFieldsOfThePcmsoModule)
{
    reabre(pcmso->cdsExame, "GHECODIGO", 2);
    ASSERT_EQ(pcmso->cdsExame->RecordCount(), 1); // acuidade: admission, periodic, change of risk
    // Field and expected mark for the one exam of GHE 2; both datasets below are checked against
    // this same table.
    const struct {
        const char* campo;
        bool marcado;
    } marcas[] = {{"ADM", true}, {"PER", true}, {"DEM", false}, {"RET", false}, {"MUD", true}};
    // In this dataset the marks are booleans displayed as "X" or blank, so both the value and the
    // display text are checked.
    for (const auto& m : marcas) {
        EXPECT_EQ(pcmso->cdsExame->FieldByName(QLatin1String(m.campo))->AsBoolean(), m.marcado) << m.campo;
        EXPECT_EQ(pcmso->cdsExame->FieldByName(QLatin1String(m.campo))->DisplayText(), m.marcado ? "X" : "") << m.campo;
    }
    reabre(pcmso->cdsGHEExameRel, "GHECODIGO", 2);
    // Here the "X" is the value of the field itself, not just the way it is displayed.
    for (const auto& m : marcas)
        EXPECT_EQ(valor(pcmso->cdsGHEExameRel, m.campo), m.marcado ? "X" : "") << m.campo;
    EXPECT_EQ(valor(pcmso->cdsGHEExameRel, "EXAREALIZADESC"), "Somente maiores de 35 anos");

    // A programme starts on the program's today, shown as its month.
    qv::sys::FixedClock relogio(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    qv::sys::ScopedClock usa(relogio);
    reabre(pcmso->cdsPrograma, "ANACODIGO", 6);
    EXPECT_EQ(coluna(pcmso->cdsPrograma, "PROMES"), QStringList({"01/2027", "02/2027"}));
    pcmso->cdsPrograma->Append();
    // Append takes the date from the fixed clock: 5 March 2024 is shown as 03/2024.
    EXPECT_EQ(valor(pcmso->cdsPrograma, "PROMES"), "03/2024");
    pcmso->cdsPrograma->Cancel();
    // New exams: admission, periodic, return to work and change of risk.
    reabre(pcmso->cdsGHEExame, "GHECODIGO", 1);
    pcmso->cdsGHEExame->Append();
    // The five flags joined in the order admission, periodic, dismissal, return to work, change of
    // risk; 11011 means that dismissal alone starts off.
    EXPECT_EQ(valor(pcmso->cdsGHEExame, "EXAADMISSIONAL") + valor(pcmso->cdsGHEExame, "EXAPERIODICO")
            + valor(pcmso->cdsGHEExame, "EXADEMISSIONAL") + valor(pcmso->cdsGHEExame, "EXARETTRAB")
            + valor(pcmso->cdsGHEExame, "EXAMUDRISCO"),
        "11011");
    pcmso->cdsGHEExame->Cancel();
    // The copy list is open from the start.
    EXPECT_TRUE(pcmso->cdsTempExame->Active());
}

// The same edit and post is made on three datasets, and the stamp in ASSINA is compared before and
// after. Which ones change depends on the module and on the dataset's tag.
TEST_F(Modulos, OnlyTagZeroPostsAreStamped)
{
    AbreDadosAnaliseRisco(1);
    const QString antes = valor(ar->cdsSetor, "ASSINA");
    ar->cdsSetor->Edit();
    ar->cdsSetor->FieldByName(QStringLiteral("SETDESCRICAO"))->SetAsString(QStringLiteral("Outra descrição"));
    ar->cdsSetor->Post();
    // The test writes just the description, so a different stamp can only come from the handler
    // that runs on posting.
    EXPECT_NE(valor(ar->cdsSetor, "ASSINA"), antes);
    EXPECT_EQ(valor(ar->cdsSetor, "ASSINA").size(), 23);
    // The GHE schedule (tag 1) keeps what it had.
    TClientDataSet* cronograma = ar->cdsGHECronograma;
    // There has to be a row with a stamp of its own, or the comparison after the edit would say
    // nothing.
    ASSERT_FALSE(cronograma->IsEmpty());
    const QString doCronograma = valor(cronograma, "ASSINA");
    cronograma->Edit();
    cronograma->FieldByName(QStringLiteral("CRODESCRICAO"))->SetAsString(QStringLiteral("Revisão"));
    cronograma->Post();
    EXPECT_EQ(valor(cronograma, "ASSINA"), doCronograma);
    // The PCMSO module stamps nothing.
    reabre(pcmso->cdsPrograma, "ANACODIGO", 1);
    pcmso->cdsPrograma->Edit();
    pcmso->cdsPrograma->FieldByName(QStringLiteral("PRODATA"))->SetValue(QDate(2026, 6, 1));
    pcmso->cdsPrograma->Post();
    EXPECT_TRUE(valor(pcmso->cdsPrograma, "ASSINA").isEmpty());
}

// Post only adds the row to the dataset's pending changes. The server refuses it later, in
// ApplyUpdates, which returns the number of errors, and each dataset shows the refusal in its own
// kind of box.
TEST_F(Modulos, RefusedRowsShowTheirBoxAndStayPending)
{
    qv::ScopedMessageRecorder caixas;
    // A characteristic already in the sector: "Exceção do Servidor" with the warning icon.
    AbreDadosAnaliseRisco(1);
    ar->cdsSetCaracteristica->Append();
    ar->cdsSetCaracteristica->FieldByName(QStringLiteral("CARDESCRICAO"))->SetAsString(QStringLiteral("Piso"));
    ar->cdsSetCaracteristica->Post();
    // The characteristics are a detail of the sector, so they are sent by applying the sector.
    EXPECT_EQ(ar->cdsSetor->ApplyUpdates(0), 1);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().caption, "Exceção do Servidor");
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Warning);
    EXPECT_TRUE(caixas.last().text.startsWith("KEY VIOLATION")) << caixas.last().text.toStdString();
    // The refused row stays among the pending changes, so the user can correct it and apply again.
    EXPECT_GT(ar->cdsSetor->ChangeCount(), 0);
    // Drops the refused row; it would otherwise be sent again with the next apply.
    ar->cdsSetor->CancelUpdates();

    // A professional linked twice: the text alone in a plain box.
    caixas.clear();
    ar->cdsAnaProfissional->Append();
    // This dataset is applied by itself, so the test fills in the analysis along with the
    // professional and the type.
    ar->cdsAnaProfissional->FieldByName(QStringLiteral("ANACODIGO"))->SetAsInteger(1);
    ar->cdsAnaProfissional->FieldByName(QStringLiteral("PROCODIGO"))->SetAsInteger(2);
    ar->cdsAnaProfissional->FieldByName(QStringLiteral("TPPCODIGO"))->SetAsInteger(1);
    ar->cdsAnaProfissional->Post();
    EXPECT_EQ(ar->cdsAnaProfissional->ApplyUpdates(0), 1);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().caption.isEmpty());
    EXPECT_TRUE(caixas.last().text.startsWith("KEY VIOLATION"));

    // An exam already in the GHE: the PCMSO module's "Atenção".
    caixas.clear();
    reabre(pcmso->cdsGHEExame, "GHECODIGO", 1);
    pcmso->cdsGHEExame->Append();
    pcmso->cdsGHEExame->FieldByName(QStringLiteral("GHECODIGO"))->SetAsInteger(1);
    pcmso->cdsGHEExame->FieldByName(QStringLiteral("EXACODIGO"))->SetAsInteger(503);
    pcmso->cdsGHEExame->Post();
    EXPECT_EQ(pcmso->cdsGHEExame->ApplyUpdates(0), 1);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().caption, "Atenção");
    EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Error);
    // The refusal left the table as it was, with exam 503 alone.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM GHEEXAME WHERE GHECODIGO = 1")), 1);
}

TEST_F(Modulos, StatusHistoryRowCarriesTheServersTime)
{
    // The two seconds of margin on each side absorb rounding of the stored time.
    const QDateTime antes = qv::sys::machineNow().addSecs(-2);
    ASSERT_TRUE(ar->ARStatus(6, QStringLiteral("Conferência"), QStringLiteral("Enviado para conferência.")));
    // The dataset holds only the new row, which the server stored.
    ASSERT_EQ(ar->cdsARStatus->RecordCount(), 1);
    // The row comes back with the number the server gave it, so it can be used without reopening
    // the history.
    EXPECT_GT(ar->cdsARStatus->FieldByName(QStringLiteral("STACONTROLE"))->AsInteger(), 0);
    // Reads the stored row and not the dataset. STACONTROLE grows with each row, so the highest
    // one is the row just added.
    const auto linhas = server->db().query(
        QStringLiteral("SELECT USUCODIGO, STAACAO, STACOMENTARIO, STADATAHORA FROM ARSTATUS WHERE ANACODIGO = 6 "
                       "ORDER BY STACONTROLE DESC LIMIT 1"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toInt(), 1);
    EXPECT_EQ(linhas[0][1].toString(), "Conferência");
    EXPECT_EQ(linhas[0][2].toString(), "Enviado para conferência.");
    const QDateTime gravado = QDateTime::fromString(linhas[0][3].toString(), Qt::ISODateWithMs);
    EXPECT_GE(gravado, antes);
    EXPECT_LE(gravado, qv::sys::machineNow().addSecs(2));
    // The row the analysis already had and the new one.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ARSTATUS WHERE ANACODIGO = 6")), 2);
    // The history shows it with the user's name.
    reabre(ar->cdsARStatus, "ANACODIGO", 6);
    // The name comes from the server's query; the stored row holds just the user's code.
    EXPECT_EQ(valor(ar->cdsARStatus, "USUNOME"), "Usuário Demonstração");
}

// The rule is checked in the dataset before the row is posted, with no call to the server. The
// refusal is a message followed by EAbort, which stops the Post without a second error box.
TEST_F(Modulos, AHazardTypeTwiceInOneGHEIsRefusedBeforeItPosts)
{
    qv::ScopedMessageRecorder caixas;
    reabre(ar->cdsGHE, "SETCODIGO", 1);
    TClientDataSet* p = ar->cdsGHEPericulosidade;
    // Opening the GHE brings its hazard types as a nested detail; type 3 is the one the next steps
    // try to repeat.
    ASSERT_EQ(coluna(p, "TPPERCODIGO"), QStringList({"3"}));
    // Insert: the type already there is refused and the row stays in insert.
    p->Append();
    p->FieldByName(QStringLiteral("TPPERCODIGO"))->SetAsInteger(3);
    EXPECT_THROW(p->Post(), qv::data::EAbort);
    EXPECT_EQ(caixas.texts(), QStringList({"Tipo de Periculosidade já informado. Verifique!"}));
    // Still inserting, with the typed value kept, so the same row can be corrected and posted, as
    // the next lines do with type 1.
    EXPECT_EQ(p->State(), qv::data::DataSetState::Insert);
    EXPECT_EQ(valor(p, "TPPERCODIGO"), "3");
    p->FieldByName(QStringLiteral("TPPERCODIGO"))->SetAsInteger(1);
    p->Post();
    EXPECT_EQ(coluna(p, "TPPERCODIGO").size(), 2);
    // Edit: keeping its own type is accepted, taking another item's is refused.
    caixas.clear();
    ASSERT_TRUE(p->Locate(QStringLiteral("TPPERCODIGO"), 3));
    p->Edit();
    p->FieldByName(QStringLiteral("PERDESCRICAO"))->SetAsString(QStringLiteral("Ruído acima de 85 dB(A)."));
    // The row is compared with the others and not with itself; otherwise a change of description
    // alone would be refused as a duplicate.
    p->Post();
    EXPECT_TRUE(caixas.texts().isEmpty());
    ASSERT_TRUE(p->Locate(QStringLiteral("TPPERCODIGO"), 1));
    p->Edit();
    p->FieldByName(QStringLiteral("TPPERCODIGO"))->SetAsInteger(3);
    EXPECT_THROW(p->Post(), qv::data::EAbort);
    EXPECT_EQ(caixas.texts(), QStringList({"Tipo de Periculosidade já informado. Verifique!"}));
    // Gives the row its type 1 back, so the apply below sends one new row and one changed
    // description, without a duplicate.
    p->Cancel();
    EXPECT_EQ(ar->cdsGHE->ApplyUpdates(0), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM GHEPERICULOSIDADE WHERE GHECODIGO = 1")), 2);
}

TEST_F(Modulos, DeletionIsRefusedWhileJobHistoryPointsAtTheRow)
{
    const struct {
        // Codes of function, GHE, sector and analysis. Each case fills in one of them, and 0 means
        // that this level is not asked about.
        int fco, ghe, set, ana;
        bool permitido;
        const char* motivo;
    } casos[] = {
        {1, 0, 0, 0, false,
            "Existem funcionários com histórico profissional vinculado a esta função. Exclusão não permitida!"},
        {6, 0, 0, 0, true, ""},
        {0, 1, 0, 0, false,
            "Existem funcionários com histórico profissional vinculado a este GHE. Exclusão não permitida!"},
        {0, 5, 0, 0, true, ""},
        {0, 0, 2, 0, false,
            "Existem funcionários com histórico profissional vinculado a este setor. Exclusão não permitida!"},
        {0, 0, 6, 0, true, ""},
        {0, 0, 0, 1, false, "Análise de Risco ativa. Exclusão não permitida!"},
        {0, 0, 0, 6, true, ""},
        {0, 0, 0, 999, false, "Registro não encontrado."},
    };
    // A permitted deletion leaves the reason empty. The analysis is judged by being active and not
    // by its job history, and an unknown code such as 999 is refused with a reason of its own.
    for (const auto& c : casos) {
        QString motivo;
        EXPECT_EQ(ar->PermitirExcluirRegistroAR(c.fco, c.ghe, c.set, c.ana, motivo), c.permitido)
            << c.fco << c.ghe << c.set << c.ana;
        EXPECT_EQ(motivo, QString::fromUtf8(c.motivo));
    }
}

TEST_F(Modulos, StartUpCreatesBothModulesUnderTheirLineAndLogoffCreatesThemAgain)
{
    risktest::RegistraSubsistemaUmaVez();
    // The fixture's modules are freed first, so that the ones checked below are those made by the
    // start-up step.
    ar.reset();
    pcmso.reset();
    const QString etapa = QStringLiteral("Criando Modulo de Segurança do Trabalho");
    ASSERT_TRUE(qv::core::EtapasModulos().contains(etapa));
    // The text shown at start-up is also the key that selects which modules to create, so it has
    // to match the registered one exactly.
    qv::core::CriaModulos(etapa);
    ASSERT_NE(dmArqAnaliseRisco, nullptr);
    ASSERT_NE(dmArqPCMSO, nullptr);
    QStringList criados;
    for (TModuloDados* m : ModulosDadosCriados())
        criados << m->objectName();
    // The risk module is created before the PCMSO one, and the list keeps the order of creation.
    EXPECT_LT(criados.indexOf("dmArqAnaliseRisco"), criados.indexOf("dmArqPCMSO"));
    EXPECT_EQ(qv::registry::importacao::ModuloAnaliseRisco(), dmArqAnaliseRisco);
    // Logoff frees both and creates them again, with nothing open.
    dmArqAnaliseRisco->cdsSetor->Close();
    // Leaves a dataset open on purpose: finding it closed after logoff shows that the module is a
    // new one and not the old one kept.
    dmArqAnaliseRisco->cdsSetor->Params().ParamByName(QStringLiteral("ANACODIGO")).SetValue(1);
    dmArqAnaliseRisco->cdsSetor->Open();
    qv::core::LiberaModulos();
    EXPECT_EQ(dmArqAnaliseRisco, nullptr);
    EXPECT_EQ(dmArqPCMSO, nullptr);
    qv::core::CriaModulos(etapa, true);
    ASSERT_NE(dmArqAnaliseRisco, nullptr);
    ASSERT_NE(dmArqPCMSO, nullptr);
    EXPECT_FALSE(dmArqAnaliseRisco->cdsSetor->Active());
    // The modules made here do not belong to the fixture's pointers, so they are released the way
    // they were created.
    qv::core::LiberaModulos();
}

TEST_F(Modulos, CompanySetUpByNameGivesAnAnalysisWithASectorPerPost)
{
    risktest::RegistraSubsistemaUmaVez();
    // Parameters go in and results come out through the same map: the routine writes pRetorno, and
    // pAnaCodigo when it creates an analysis. The later calls reuse it and change only the
    // company.
    QVariantMap v{{"pEmpCodigo", 1}, {"pNovaAnalise", false}, {"pGerarSetor", true}, {"pCNPJPosto", QString()},
        {"pPostoLocalAmbiente", 1}, {"pPostoCodLotacao", QString()}, {"pAssina", GeraAssinatura(QString())}};
    // The metal works has an active analysis.
    EXPECT_FALSE(qv::core::ChamaRotina(QStringLiteral("ConfEmpresa"), v));
    EXPECT_EQ(v.value("pRetorno").toString(), "A empresa já possui Análise de Risco ativa.");
    // The hospital has one post: one analysis, one sector, listed as active.
    v["pEmpCodigo"] = 5;
    // On failure the reason the routine wrote is printed with the test's message.
    ASSERT_TRUE(qv::core::ChamaRotina(QStringLiteral("ConfEmpresa"), v))
        << v.value("pRetorno").toString().toStdString();
    const int analise = v.value("pAnaCodigo").toInt();
    // The demo analyses go up to code 6, so a higher one is an analysis created by this call.
    EXPECT_GT(analise, 6);
    // The sector takes the name of the work post.
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM SETOR WHERE ANACODIGO = ? AND SETNOME = 'Unidade Vila Mariana'"),
            {analise}),
        1);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM EMPANALISEATIVA WHERE EMPCODIGO = 5 AND ANACODIGO = ?"), {analise}),
        1);
    // The registry's own list of analyses must show the new one too, so it is read again through
    // the other module.
    reabre(dmArqConsulta->DataSet(QStringLiteral("cdsEmpAnaliseRisco")), "EMPCODIGO", 5);
    EXPECT_EQ(coluna(dmArqConsulta->DataSet(QStringLiteral("cdsEmpAnaliseRisco")), "ANACODIGO"),
        QStringList({QString::number(analise)}));
    // A company without work posts gets the reason.
    server->db().exec(QStringLiteral("DELETE FROM POSTOTRABALHO WHERE EMPCODIGO = 4"), {});
    v["pEmpCodigo"] = 4;
    // The map still holds the values of the successful call, so the result is judged by the return
    // value and the new reason.
    EXPECT_FALSE(qv::core::ChamaRotina(QStringLiteral("ConfEmpresa"), v));
    EXPECT_EQ(v.value("pRetorno").toString(), "Empresa sem postos de trabalho cadastrados.");
}

// The imports take the risk module through a function and the registry has its own datasets; both
// must lead to the same analyses that the risk module shows.
TEST_F(Modulos, TheImportsAndTheRegistryReadTheSameAnalyses)
{
    EXPECT_EQ(qv::registry::importacao::ModuloAnaliseRisco(), ar.get());
    TClientDataSet* lista = dmArqConsulta->DataSet(QStringLiteral("cdsAnaliseEmpresa"));
    reabre(lista, "EMPCODIGO", 3);
    EXPECT_EQ(coluna(lista, "ANACODIGO"), QStringList({"3", "4"}));
    // Asked by company and not by analysis. Company 1 has analyses 1 and 6, and the two sectors
    // that come back are the ones the risk module lists for analysis 1.
    reabre(dmArqConsulta->DataSet(QStringLiteral("cdsSetor")), "EMPCODIGO", 1);
    EXPECT_EQ(coluna(dmArqConsulta->DataSet(QStringLiteral("cdsSetor")), "SETOR"),
        QStringList({"Produção", "Administrativo"}));
    ar.reset();
    dmArqAnaliseRisco = nullptr;
    // Without the module the function throws a database error instead of returning null, so an
    // import stops there with an error it can report.
    EXPECT_THROW(qv::registry::importacao::ModuloAnaliseRisco(), qv::data::EDatabaseError);
}
