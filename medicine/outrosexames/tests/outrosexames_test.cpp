// The visual acuity, dynamometry and ECG/EEG screens against the stand-in:
// opened from the employee register's complementary exams and, as the
// professional's queue opens them, by name; what they store, ask and print.
#include "core/contratos/medicina.h"
#include "medicine/outrosexames/outrosexames.h"
#include "medicine/outrosexames/tests/fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/vcl.h"

#include <QClipboard>
#include <QLabel>

using namespace examestest;

namespace {

// Adds what the acuity tests share: exam 30, and a reader for the row stored for employee 1 on the
// fixture's day.
class OutrosExames : public Exames {
protected:
    // The acuity exam of complementary exam 30 (kind 1), done today.
    void exameAcuidade() { complementar(30, 502, 1, "Acuidade Visual"); }
    // The column name is put into the text because a bound parameter can carry values but not
    // names. With no row for the day the query has nothing to return, so a check against a
    // non-zero number also proves that the row was saved.
    QVariant acuidadeBanco(const char* coluna)
    {
        return banco(
            QStringLiteral("SELECT %1 FROM FUNEXAACUVISUAL WHERE FUNCODIGO = 1 AND date(FEADATA) = '2026-12-16'")
                .arg(QLatin1String(coluna)));
    }
};

} // namespace

// From the register: a new acuity exam of the day, saved with "Gravar", which
// carries its result into the complementary exam; outside the queue nothing
// is asked about printing.
TEST_F(OutrosExames, AcuityFromRegisterSavesAndCarriesTheResult)
{
    // The exam is stored before the register opens, so that the list of complementary exams
    // already holds code 30 when selecionaComplementar looks for it.
    exameAcuidade();
    abreRegistro();
    selecionaComplementar(30);
    bool visto = false;
    // The handler is set before the click because the click does not return while the modal form
    // is open. The checks inside it run during that click, and visto proves afterwards that the
    // form did appear.
    QuandoModal("frmFunExaAcuidade", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmFunExaAcuidade>(w);
        visto = true;
        EXPECT_EQ(d->lblNome->text(), "João Carlos da Silva");
        EXPECT_TRUE(d->btnGravar->isEnabled());
        EXPECT_TRUE(d->pcAcuidade->isEnabled());
        escolhe(d->rgTipoExame, 1);
        // Focus and select all come before the keys, so "20" replaces whatever the box shows
        // instead of being added to it.
        d->edtPosOptoOE->setFocus();
        d->edtPosOptoOE->selectAll();
        QTest::keyClicks(d->edtPosOptoOE, "20");
        escolhe(d->rgProximoOE, 1);
        escolhe(d->rgDistancia, 1);
        escolhe(d->rgLente, 0);
        escolhe(d->rgResultado, 1);
        escolhe(d->rgConduta, 0);
        foto(d, "outrosexames_acuidade.png");
        // Earlier messages are dropped here, so the check after the click sees just what "Gravar"
        // itself raised.
        caixas.clear();
        clica(d->btnGravar);
        EXPECT_TRUE(caixas.shown().isEmpty()) << caixas.shown().value(0).text.toStdString();
    });
    clica(form->abaExames->btnOpeVisuExame);
    ASSERT_TRUE(visto);
    // The stored values are not the button positions. Position 1 of the exam type is stored as 2
    // and position 1 of the distance as 6, while position 0 of the lens and of the conduct are
    // stored as 1 and position 1 of the result stays 1.
    EXPECT_EQ(acuidadeBanco("FEATIPOEXAME").toInt(), 2);
    EXPECT_EQ(acuidadeBanco("FEAPROXIMOOE").toInt(), 2);
    EXPECT_EQ(acuidadeBanco("FEADISTANCIA").toInt(), 6);
    EXPECT_EQ(acuidadeBanco("FEALENTE").toInt(), 1);
    EXPECT_EQ(acuidadeBanco("FEARESULTADO").toInt(), 1);
    EXPECT_EQ(acuidadeBanco("FEACONDUTA").toInt(), 1);
    // The acuity's result 1 must also be on complementary exam 30, which complementar inserted
    // without a result.
    EXPECT_EQ(banco(QStringLiteral("SELECT FEARESULTADO FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = 30")).toInt(), 1);
    EXPECT_EQ(previas, 0);
}

// Someone else's acuity exam: the register disables the form's "Gravar" and pages.
TEST_F(OutrosExames, AcuityReadOnlyWhenTheRegisterDisablesIt)
{
    exameAcuidade();
    // Row 40 already exists for employee 1 on the same day, so the form has a stored exam to show
    // and no new one has to be added.
    sql(QStringLiteral("INSERT INTO FUNEXAACUVISUAL (FEACODIGO, FUNCODIGO, FEADATA, FEATIPOEXAME, FEARESULTADO) "
                       "VALUES (40, 1, '2026-12-16T00:00:00', 2, 0)"));
    // A group that may view the clinical screens (the server answers it the
    // exams), neither the exam's professional nor the administrators' group.
    sql(QStringLiteral("INSERT OR IGNORE INTO GRUPOACESSO (GRUCODIGO, CLICODIGO, GRUNOME) VALUES (2, 1, 'Consulta')"));
    sql(QStringLiteral(
        "INSERT INTO NIVELACESSO (GRUCODIGO, MODCODIGO, ROTCODIGO, SRTCODIGO, NIVINCLUI, NIVALTERA, "
        "NIVEXCLUI, NIVVISUALIZA, NIVIMPRIME, NIVOPERA) VALUES (2, '05', '001', '001', 0, 0, 0, 1, 0, 0)"));
    // Two conditions are removed together: the user moves to group 2, which may just view, and
    // loses the link to a professional, so it no longer matches professional 4 of the exam. This
    // is done before the register opens.
    sql(QStringLiteral("UPDATE USUARIO SET GRUCODIGO = 2, PROCODIGO = NULL"));
    abreRegistro();
    selecionaComplementar(30);
    bool visto = false;
    QuandoModal("frmFunExaAcuidade", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmFunExaAcuidade>(w);
        visto = true;
        // Code 40 shows that the stored row was opened, and the Browse state shows that opening it
        // for viewing did not start an edit.
        EXPECT_EQ(clinico->cdsExaAcuVisual->FieldByName("FEACODIGO")->AsInteger(), 40);
        EXPECT_EQ(clinico->cdsExaAcuVisual->State(), qv::data::DataSetState::Browse);
        EXPECT_FALSE(d->btnGravar->isEnabled());
        EXPECT_FALSE(d->pcAcuidade->isEnabled());
        EXPECT_TRUE(d->btnCancelar->isEnabled());
        foto(d, "outrosexames_acuidade_leitura.png");
        // "Cancelar" has to stay usable in the read-only form: this click closes the modal, and
        // without it the click on the register's button would not return.
        clica(d->btnCancelar);
    });
    clica(form->abaExames->btnOpeVisuExame);
    EXPECT_TRUE(visto);
}

// As the queue opens it (its screen open): "Gravar" asks about printing, and
// "Sim" prints the acuity with the chosen answers.
TEST_F(OutrosExames, AcuityFromTheQueueAsksAndPrints)
{
    exameAcuidade();
    abreFuncionario();
    ASSERT_TRUE(clinico->cdsExaComplementar->Locate(QStringLiteral("FEACODIGO"), 30));
    // Without the register, the test prepares the acuity row itself: the employee is opened, the
    // dataset is put on exam 30, and then the row is generated. The 4 and the 502 are the
    // professional and the catalogue exam given to exam 30 by complementar.
    clinico->GerarExameAcuidade(false, 4, 502, 0, 2);
    registrotest::TelasAbertas telas;
    // While this name is in the set, the attendance screen counts as open, and that is what makes
    // the form ask about printing. The name is taken out right after the save so that the rest of
    // the test runs without it.
    telas.nomes.insert(QStringLiteral("TfrmAtendimentoFuncionario"));
    capturaSaida();
    auto tela = qv::core::CriaTela(QStringLiteral("TfrmFunExaAcuidade"));
    ASSERT_TRUE(tela);
    auto* d = registrotest::Como<TfrmFunExaAcuidade>(tela.get());
    d->show();
    QApplication::processEvents();
    escolhe(d->rgTipoExame, 0);
    escolhe(d->rgConduta, 2);
    d->edtCondObs->setFocus();
    QTest::keyClicks(d->edtCondObs, "USAR COLIRIO");
    escolhe(d->rgResultado, 0);
    // The answer is queued before the click, because the question comes up inside the save and
    // there is no later moment to reply to it.
    caixas.answer(qv::Yes);
    clica(d->btnGravar);
    telas.nomes.clear();
    ASSERT_FALSE(caixas.shown().isEmpty());
    EXPECT_EQ(caixas.shown().first().text, "Imprimir a Acuidade Visual?");
    EXPECT_EQ(caixas.shown().first().caption, "Confirmação");
    ASSERT_EQ(previas, 1);
    // The choices made above can be followed into the report. Position 0 of the type gives
    // "Admissional", and position 2 of the conduct is stored as 3 and marks CondutaOutro. A mark
    // that is not chosen is one space, not an empty text, which keeps the width of the brackets in
    // the print.
    EXPECT_EQ(variaveis.value("TipoExame"), "Admissional");
    EXPECT_EQ(variaveis.value("CondutaOutro"), "X");
    EXPECT_EQ(variaveis.value("CondutaEncaminhamento"), " ");
    EXPECT_EQ(variaveis.value("OutrosConduta"), "USAR COLIRIO");
    EXPECT_EQ(variaveis.value("ResultadoNormal"), "X");
    EXPECT_EQ(variaveis.value("Data"), "16/12/2026");
    const QString texto = textoPdf(ultimoPdf);
    EXPECT_TRUE(texto.contains("EXAME DE ACUIDADE VISUAL")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Admissional")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("(X) Outro USAR COLIRIO")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("João Carlos da Silva")) << texto.toStdString();
    EXPECT_EQ(acuidadeBanco("FEACONDUTA").toInt(), 3);
}

// The print's type check and its marks for every answer and conduct.
TEST_F(OutrosExames, AcuityPrintCheckAndVariables)
{
    exameAcuidade();
    abreFuncionario();
    ASSERT_TRUE(clinico->cdsExaComplementar->Locate(QStringLiteral("FEACODIGO"), 30));
    clinico->GerarExameAcuidade(false, 4, 502, 0, 2);
    TClientDataSet* a = clinico->cdsExaAcuVisual;
    capturaSaida();
    TfrmFunExaAcuidade d;
    d.show();
    QApplication::processEvents();
    // With the exam type empty, the print has to stop at its message, so previas is still 0 after
    // the click.
    a->FieldByName("FEATIPOEXAME")->Clear();
    clica(d.btnImprimir);
    ASSERT_FALSE(caixas.shown().isEmpty());
    EXPECT_EQ(caixas.shown().last().text, "Selecione o Tipo de Exame!");
    EXPECT_EQ(caixas.shown().last().caption, "Atenção");
    EXPECT_EQ(previas, 0);

    // One answer and the report variables it must produce: valor goes into the field campo, and
    // then nomes[i] must hold esperado[i], so both lists need the same length.
    struct Caso {
        QVariant valor;
        const char* campo;
        QStringList nomes;
        QStringList esperado; // "<não>": not set
    };
    // An invalid QVariant plays the unanswered question, which the screen has to tell apart from
    // an answer of 0.
    const QVariant nulo;
    // The fields do not share one rule. For FEACORES the value 1 means normal, but for
    // FEARESULTADO it is 0. No answer gives two spaces for colours, lens and result, yet leaves
    // the near vision variables unset, as does a distance other than 4 or 6. Conduct 0 gives empty
    // texts, while conducts 1 to 3 put one "X" among spaces.
    const Caso casos[] = {
        {1, "FEACORES", {"CoresNormal", "CoresAlterado"}, {"X", " "}},
        {0, "FEACORES", {"CoresNormal", "CoresAlterado"}, {" ", "X"}},
        {nulo, "FEACORES", {"CoresNormal", "CoresAlterado"}, {" ", " "}},
        {1, "FEAPROXIMOOE", {"ProxOEDF", "ProxOENL"}, {"X", " "}},
        {2, "FEAPROXIMOOD", {"ProxODDF", "ProxODNL"}, {" ", "X"}},
        {nulo, "FEAPROXIMOOE", {"ProxOEDF", "ProxOENL"}, {"<não>", "<não>"}},
        {4, "FEADISTANCIA", {"Distancia4m", "Distancia6m"}, {"X", " "}},
        {6, "FEADISTANCIA", {"Distancia4m", "Distancia6m"}, {" ", "X"}},
        {5, "FEADISTANCIA", {"Distancia4m", "Distancia6m"}, {"<não>", "<não>"}},
        {1, "FEALENTE", {"LenteCorSim", "LenteCorNao"}, {"X", " "}},
        {0, "FEALENTE", {"LenteCorSim", "LenteCorNao"}, {" ", "X"}},
        {nulo, "FEALENTE", {"LenteCorSim", "LenteCorNao"}, {" ", " "}},
        {1, "FEARESULTADO", {"ResultadoNormal", "ResultadoAlterado"}, {" ", "X"}},
        {0, "FEARESULTADO", {"ResultadoNormal", "ResultadoAlterado"}, {"X", " "}},
        {nulo, "FEARESULTADO", {"ResultadoNormal", "ResultadoAlterado"}, {" ", " "}},
        {0, "FEACONDUTA", {"CondutaEncaminhamento", "CondutaRefazer", "CondutaOutro", "OutrosConduta"},
            {"", "", "", ""}},
        {1, "FEACONDUTA", {"CondutaEncaminhamento", "CondutaRefazer", "CondutaOutro", "OutrosConduta"},
            {"X", " ", " ", ""}},
        {2, "FEACONDUTA", {"CondutaEncaminhamento", "CondutaRefazer", "CondutaOutro", "OutrosConduta"},
            {" ", "X", " ", ""}},
        {3, "FEACONDUTA", {"CondutaEncaminhamento", "CondutaRefazer", "CondutaOutro", "OutrosConduta"},
            {" ", " ", "X", "VER LAUDO"}},
    };
    // The type is filled so that the check tested above lets the prints through. The observation
    // stays the same for all the cases, although OutrosConduta may show it just for conduct 3.
    a->Edit();
    a->FieldByName("FEATIPOEXAME")->SetAsInteger(3);
    a->FieldByName("FEACONDOBS")->SetAsString("VER LAUDO");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.valor.toString().toStdString());
        // A print applies the data and can leave the row in Browse, where a field cannot be set,
        // so the edit is started again when needed.
        if (a->State() == qv::data::DataSetState::Browse)
            a->Edit();
        a->FieldByName(QLatin1String(c.campo))->SetValue(c.valor);
        // The count is compared with the one before the click, so a case that prints nothing, or
        // prints twice, fails here instead of passing on the variables of the case before it.
        const int antes = previas;
        clica(d.btnImprimir);
        ASSERT_EQ(previas, antes + 1);
        EXPECT_EQ(variaveis.value("TipoExame"), "Demissional");
        // The default given to value() tells a variable that was never set from one set to an
        // empty text. Conduct 0 needs the second, a null near vision answer the first.
        for (int i = 0; i < c.nomes.size(); ++i)
            EXPECT_EQ(variaveis.value(c.nomes[i], QStringLiteral("<não>")), c.esperado[i]) << c.nomes[i].toStdString();
    }
    // The print applied the employee: the last answers are on the server.
    EXPECT_EQ(acuidadeBanco("FEACONDUTA").toInt(), 3);
    // The type was set once before the loop, so finding 3 here shows that the later prints kept it
    // along with the last conduct.
    EXPECT_EQ(acuidadeBanco("FEATIPOEXAME").toInt(), 3);
    const QString texto = textoPdf(ultimoPdf);
    EXPECT_TRUE(texto.contains("( ) Normal (X) Alterado") || texto.contains("Resultado:")) << texto.toStdString();
}

// The dynamometry of a kind-7 exam from the register: saved, cancelled and previewed.
TEST_F(OutrosExames, DynamometrySaveCancelAndPreview)
{
    complementar(31, 507, 7, "Dinamometria");
    abreRegistro();
    selecionaComplementar(31);
    capturaSaida();
    bool visto = false;
    QuandoModal("frmFunExaDinamometrico", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmFunExaDinamometrico>(w);
        visto = true;
        EXPECT_EQ(d->lblNome->text(), "João Carlos da Silva");
        // The birth date in the data is 12/03/1985 and the clock stands at 16/12/2026. This year's
        // birthday has passed, so the age is 2026 - 1985 = 41.
        EXPECT_EQ(d->lblIdade->text(), "41 anos");
        digita(d->edtResultadoMD, "42 kgf");
        digita(d->edtResultadoME, "38 kgf");
        escolhe(d->rgResultado, 1);
        escolhe(d->rgConduta, 1);
        digita(d->edtObservacoes, "REPETIR EM 30 DIAS");
        foto(d, "outrosexames_dinamometro.png");
        // The preview is asked for before "Gravar", so the report has to show the answers just
        // typed and chosen in the open form.
        clica(d->btnVisualizar);
        EXPECT_EQ(previas, 1);
        EXPECT_EQ(variaveis.value("ResNormal"), " ");
        EXPECT_EQ(variaveis.value("ResAlterado"), "X");
        EXPECT_EQ(variaveis.value("ResEnc"), " ");
        EXPECT_EQ(variaveis.value("ResRepetir"), "X");
        EXPECT_EQ(variaveis.value("Data"), "16/12/2026");
        EXPECT_EQ(variaveis.value("Idade"), "41 anos");
        const QString texto = textoPdf(ultimoPdf);
        EXPECT_TRUE(texto.contains("EXAME DINAMOMÉTRICO")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("Mão Direita: 42 kgf")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("Nome: João Carlos da Silva")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("Empresa: Metalúrgica Exemplo Ltda")) << texto.toStdString();
        clica(d->btnGravar);
    });
    clica(form->abaExames->btnOpeVisuExame);
    ASSERT_TRUE(visto);
    // Both groups were set to position 1, and both are stored as 2. The acuity form differs here:
    // position 1 of its result is stored as 1. Professional 4 and the date are not typed in the
    // form; they are those of complementary exam 31.
    const auto linha = server->db().query(QStringLiteral(
        "SELECT FEARESULTADOMD, FEARESULTADOME, FEARESULTADO, FEACONDUTA, FEAOBSERVACOES, PROCODIGO, date(FEADATA) "
        "FROM FUNDINAMOMETRICO WHERE FEACODIGO = 31 AND FUNCODIGO = 1"));
    ASSERT_EQ(linha.size(), 1);
    EXPECT_EQ(linha[0][0].toString(), "42 kgf");
    EXPECT_EQ(linha[0][1].toString(), "38 kgf");
    EXPECT_EQ(linha[0][2].toInt(), 2);
    EXPECT_EQ(linha[0][3].toInt(), 2);
    EXPECT_EQ(linha[0][4].toString(), "REPETIR EM 30 DIAS");
    EXPECT_EQ(linha[0][5].toInt(), 4);
    EXPECT_EQ(linha[0][6].toString(), "2026-12-16");

    // Opened again: the row is edited, and "Cancelar" keeps what was stored.
    visto = false;
    QuandoModal("frmFunExaDinamometrico", [&](QWidget* w) {
        auto* d = registrotest::Como<TfrmFunExaDinamometrico>(w);
        visto = true;
        EXPECT_EQ(d->edtResultadoMD->text(), "42 kgf");
        d->edtResultadoMD->selectAll();
        // The stored text is selected first, so the box really holds "10" when the edit is
        // cancelled, and the unchanged "42 kgf" on the server means something.
        digita(d->edtResultadoMD, "10");
        clica(d->btnCancelar);
    });
    clica(form->abaExames->btnOpeVisuExame);
    ASSERT_TRUE(visto);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT FEARESULTADOMD FROM FUNDINAMOMETRICO WHERE FEACODIGO = 31")).toString(), "42 kgf");
    // Opening the exam a second time must reuse its row, so there is still one row for exam 31.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FUNDINAMOMETRICO WHERE FEACODIGO = 31")).toInt(), 1);
}

// The report's age counts whole calendar years: on the 30th birthday it is 30
// whether those years hold 7 leap days (10957 days) or 8, and 29 the day before.
TEST_F(OutrosExames, DynamometryAgeOnABirthday)
{
    // Whole years have to come from the calendar and not from a day count. From 1/3/1997 to
    // 1/3/2027 there are 10957 days, and 10957 / 365.25 = 29.998 would be cut to 29 on the 30th
    // birthday itself. In the last case the birthday is one day away, so 29 is right.
    struct {
        QDate hoje, nascimento;
        const char* idade;
    } casos[] = {{QDate(2027, 3, 1), QDate(1997, 3, 1), "30 anos"},
        {QDate(2026, 12, 16), QDate(1996, 12, 16), "30 anos"}, {QDate(2026, 12, 16), QDate(1996, 12, 17), "29 anos"}};
    capturaSaida();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nascimento.toString(Qt::ISODate).toStdString());
        // Assigning relogio destroys the clock it held before, so the new one is handed to the
        // backend at once, before anything asks for the time.
        relogio = std::make_unique<qv::sys::FixedClock>(QDateTime(c.hoje, QTime(9, 0)));
        qv::sys::Clock::setBackend(relogio.get());
        sql(QStringLiteral("UPDATE FUNCIONARIO SET FUNNASCIMENTO = ? WHERE FUNCODIGO = 1"),
            {c.nascimento.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00")});
        // The employee is opened after the update, so the dataset reads the birth date of this
        // case and not that of the previous one.
        abreFuncionario();
        // Cleared for each case, so that an age left by the previous preview cannot satisfy the
        // check.
        variaveis.clear();
        QuandoModal("frmFunExaDinamometrico", [&](QWidget* w) {
            auto* d = registrotest::Como<TfrmFunExaDinamometrico>(w);
            // The form previews and is then cancelled: the report's variables stay in variaveis,
            // and the call below can return because the modal is closed.
            clica(d->btnVisualizar);
            clica(d->btnCancelar);
        });
        // The routine is reached by its contract, as the queue does it, with no register open.
        // Exam 3 comes from the demo data and already has a dynamometry row, whose stored result
        // is checked below.
        qv::contratos::medicina::ExameDinamometrico chamada;
        chamada.FUNCODIGO = 1;
        chamada.FEACODIGO = 3;
        chamada.PROCODIGO = 4;
        chamada.FEADATA = QDateTime(c.hoje, QTime());
        EXPECT_TRUE(qv::contratos::Chama(chamada));
        EXPECT_EQ(variaveis.value("Idade"), c.idade);
        // The demo's stored result 1 ("Normal"), no conduct.
        EXPECT_EQ(variaveis.value("ResNormal"), "X");
        EXPECT_EQ(variaveis.value("ResEnc"), " ");
        EXPECT_EQ(variaveis.value("ResRepetir"), " ");
    }
}

// The ECG/EEG window as the queue fills it: each box is copied when clicked.
TEST_F(OutrosExames, EletroBoxesFilledAndCopied)
{
    abreFuncionario();
    auto tela = qv::core::CriaTela(QStringLiteral("TfrmAteEletro"));
    ASSERT_TRUE(tela);
    // The values are set by property name, so a caller needs just the form's name and not its
    // class. The other three boxes are filled from the employee opened above.
    tela->setProperty("TipoExame", QStringLiteral("Periódico"));
    tela->setProperty("Peso", QStringLiteral("82,5"));
    tela->setProperty("Altura", QStringLiteral("1,78"));
    auto* d = registrotest::Como<TfrmAteEletro>(tela.get());
    d->show();
    QApplication::processEvents();
    EXPECT_EQ(d->windowTitle(), "Atendimento - Eletrocaridograma e Eletroencefalograma");
    foto(d, "outrosexames_eletro.png");
    // A null text means that the content is not compared, but the box must still be filled and
    // copied like the others.
    const std::pair<QLineEdit*, const char*> caixasEletro[]
        = {{d->edtFuncionario, "João Carlos da Silva"}, {d->edtEmpresa, nullptr}, {d->edtNascimento, "12/03/1985"},
            {d->edtTipoExame, "Periódico"}, {d->edtPeso, "82,5"}, {d->edtAltura, "1,78"}};
    for (const auto& [caixa, texto] : caixasEletro) {
        SCOPED_TRACE(caixa->objectName().toStdString());
        // The clipboard is emptied before each click. Otherwise a box that copies nothing could go
        // unnoticed behind what an earlier one left.
        QApplication::clipboard()->clear();
        QTest::mouseClick(caixa, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(caixa->text().isEmpty());
        if (texto) {
            EXPECT_TRUE(caixa->text().startsWith(QString::fromUtf8(texto))) << caixa->text().toStdString();
        }
        // A single click has to do both things: put the whole text on the clipboard and leave it
        // selected, so the operator sees what was copied.
        EXPECT_EQ(QApplication::clipboard()->text(), caixa->text());
        EXPECT_EQ(caixa->selectedText(), caixa->text());
    }
    // Reading the property gives back the text of the box, so the decimal comma is kept as it was
    // written.
    EXPECT_EQ(d->property("Peso").toString(), "82,5");
    clica(d->btnOK);
    EXPECT_EQ(d->result(), qv::ui::mrOk);
}
