// The tonal audiometry through its window against the stand-in, on employee 1
// (João, whose audiometry of 11/06/2025 and its complementary exam are in the
// demo data) opened from the employee register: a new exam's defaults and the
// audiometer of the núcleo, the lookups, the enabling rules, the keys of the
// threshold boxes, the audiograms redrawn (compared pixel for pixel with the
// drawing itself), the grades and results, saving with the employee, and the
// previews of the sheet and of the referral read back with pdftotext.
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/audiograma/audiograma.h"
#include "medicine/audiometria/audiometria.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/exames/consultas.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionarioexames.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using registrotest::QuandoModal;

namespace {

const QDate kHojeAudiometria(2026, 12, 16);

QString textoPdfAudiometria(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

class Audiometria : public medicinetest::Clinico {
protected:
    Audiometria() : Clinico(QDateTime(kHojeAudiometria, QTime(9, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* c : {"05001001", "05001002", "05001003", "05001004", "05001009", "05003001"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
        // Each preview is written as a PDF and closed.
        qv::report::setPreviewHook([this](qv::report::PreviewWindow& w) {
            if (!dmArqRelatorioFast || !dmArqRelatorioFast->frxReport->isPrepared())
                return;
            const QString pdf = temp.filePath(QStringLiteral("previa-%1.pdf").arg(previas.size() + 1));
            dmArqRelatorioFast->frxReport->exportPdf(pdf);
            previas << textoPdfAudiometria(pdf);
            QFile::remove(
                qv::testing::outputDir("medicine") + QStringLiteral("/audiometria_previa_%1.pdf").arg(previas.size()));
            QFile::copy(pdf,
                qv::testing::outputDir("medicine") + QStringLiteral("/audiometria_previa_%1.pdf").arg(previas.size()));
            w.accept();
        });
    }
    void TearDown() override
    {
        qv::report::setPreviewHook(nullptr);
        form.reset();
        medicinetest::Clinico::TearDown();
    }
    void abreRegistro()
    {
        form = std::make_unique<TfrmFuncionarioCadastro>();
        form->show();
        QApplication::processEvents();
        form->AbreFuncionario(1);
        form->pcExames->SetActivePage(form->abaExames->tsExaComplementar);
        QApplication::processEvents();
    }
    // A new audiometry of today, on the audiometry's complementary exam.
    void novaAudiometria()
    {
        abreRegistro();
        ASSERT_TRUE(clinico->cdsExaComplementar->Locate("FEACODIGO", 1));
        TClientDataSet* aud = clinico->cdsExaAudiometrico;
        aud->Append();
        aud->FieldByName("FEACODIGO")->SetAsInteger(0);
        aud->FieldByName("PROCODIGO")->SetAsInteger(4);
        aud->FieldByName("FEADATA")->SetAsDateTime(QDateTime(kHojeAudiometria, QTime()));
    }
    std::unique_ptr<TfrmFunExaAudiometria> mostra()
    {
        auto f = std::make_unique<TfrmFunExaAudiometria>();
        f->show();
        QApplication::processEvents();
        return f;
    }
    QVariant aud(const QString& c) { return clinico->cdsExaAudiometrico->FieldByName(c)->Value(); }
    QVariant banco(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }
    void foto(QWidget* w, const QString& nome)
    {
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("medicine") + "/" + nome)) << nome.toStdString();
    }
    // Types a threshold and leaves the box with Enter.
    static void limiar(TfrmFunExaAudiometria* f, const QString& campo, const QString& texto)
    {
        qv::ui::TDBEdit* e = f->limiares.value(campo);
        ASSERT_NE(e, nullptr) << campo.toStdString();
        f->pcDados->SetActivePage(f->tsAudiometria);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Every air threshold of both ears.
    static void todos(TfrmFunExaAudiometria* f, int valor)
    {
        for (const QString& o : {QStringLiteral("OD"), QStringLiteral("OE")})
            for (const QString& c : TfrmFunExaAudiometria::CamposLimiar(o, QStringLiteral("A")))
                limiar(f, c, QString::number(valor));
    }
    static void clica(QAbstractButton* b)
    {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        QApplication::processEvents();
    }
    // What the drawing gives for the ear with the row's values.
    QImage esperado(const QString& ouvido)
    {
        QImage img;
        qv::medicine::GeraGrafico(img, ouvido);
        for (const QString& via : {QStringLiteral("A"), QStringLiteral("O")}) {
            QVector<int> v, a, m;
            for (const QString& c : TfrmFunExaAudiometria::CamposLimiar(ouvido, via)) {
                const QVariant x = aud(c), xa = aud(c + "A"), xm = aud(c + "M");
                v << (x.isNull() ? -1 : x.toInt());
                a << (xa.isNull() ? -1 : xa.toInt());
                m << (xm.isNull() ? 0 : xm.toInt());
            }
            qv::medicine::ImpMedicao(img, v, a, m, ouvido, via);
        }
        return img;
    }
    static QImage mostrado(QLabel* l) { return l->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }

    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TfrmFuncionarioCadastro> form;
    QStringList previas;
};

} // namespace

TEST(AudiometriaGrau, LloydKaplanRoundingAndBands)
{
    const struct {
        double media;
        int grau;
    } casos[] = {{0, 0}, {-10, 0}, {25, 0}, {25.4, 0}, {25.5, 1}, {26, 1}, {40, 1}, {40.5, 1}, {41, 2}, {55, 2},
        {55.5, 3}, {56, 3}, {70, 3}, {70.5, 3}, {71, 4}, {90, 4}, {90.5, 4}, {91, 5}, {120, 5}};
    for (const auto& c : casos)
        EXPECT_EQ(TfrmFunExaAudiometria::GrauLloydKaplan(c.media), c.grau) << c.media;
}

// A new exam: the flags at 0, the complementary result at 0, the núcleo's
// first audiometer; the lookups; the enabling rules.
TEST_F(Audiometria, NewExamDefaultsLookupsAndEnabling)
{
    novaAudiometria();
    clinico->cdsExaComplementar->Edit();
    clinico->cdsExaComplementar->FieldByName("FEARESULTADO")->Clear();
    clinico->cdsExaComplementar->Post();
    auto f = mostra();
    EXPECT_EQ(f->windowTitle(), "Exame - Audiometria Tonal");
    EXPECT_EQ(f->height(), 625);
    EXPECT_EQ(f->pcDados->ActivePage(), f->tsAnamneseOcupacional);
    EXPECT_EQ(f->lblNome->text(), "João Carlos da Silva");
    for (const char* c : {"AUDSAUHIPERTENSAO", "AUDRUIDONOCUOUTRO", "AUDEXPPROQUIMICO", "AUDVAODHOOD", "AUDVOOEHOOD",
             "AUDVAOD250HA", "AUDVOOE4KM", "AUDVAOE8KM"})
        EXPECT_EQ(aud(QString::fromLatin1(c)), QVariant(0)) << c;
    EXPECT_EQ(clinico->cdsExaComplementar->State(), DataSetState::Edit);
    EXPECT_EQ(clinico->cdsExaComplementar->FieldByName("FEARESULTADO")->AsInteger(), 0);
    EXPECT_EQ(aud("AUDCODIGO").toInt(), 1);
    EXPECT_EQ(aud("AUDNOME").toString(), "Audiômetro Cabine 1");
    EXPECT_EQ(f->edtAudNome->text(), "Audiômetro Cabine 1");
    foto(f.get(), "audiometria_anamnese.png");

    // Enabling: the otological description, the noise times and the referral.
    EXPECT_FALSE(f->edtAntOtologicoDesc->isEnabled());
    clica(f->rgAntOtologico->Button(0));
    EXPECT_TRUE(f->edtAntOtologicoDesc->isEnabled());
    clica(f->rgAntOtologico->Button(1));
    EXPECT_FALSE(f->edtAntOtologicoDesc->isEnabled());
    EXPECT_FALSE(f->edtRuidoOcupTempo->isEnabled());
    clica(f->chkRuidoOcup);
    EXPECT_TRUE(f->edtRuidoOcupTempo->isEnabled());
    EXPECT_FALSE(f->edtRuidoOutroDesc->isEnabled());
    clica(f->chkRuidoOutro);
    EXPECT_TRUE(f->edtRuidoOutroDesc->isEnabled());
    clica(f->chkQuimico);
    EXPECT_TRUE(f->edtQuimicoTempo->isEnabled());
    EXPECT_TRUE(f->edtQuimicoDesc->isEnabled());
    f->pcDados->SetActivePage(f->tsEncaminhamento);
    EXPECT_FALSE(f->edtEspecialista->isEnabled());
    EXPECT_FALSE(f->mmHipoteseDiagnostica->isEnabled());
    clica(f->chkEncEspecialista);
    EXPECT_TRUE(f->edtEspecialista->isEnabled());
    f->mmHipoteseDiagnostica->setFocus();
    QTest::keyClicks(f->mmHipoteseDiagnostica, "perda induzida");
    EXPECT_EQ(f->mmHipoteseDiagnostica->toPlainText(), "PERDA INDUZIDA");
    foto(f.get(), "audiometria_encaminhamento.png");

    // The audiometer search: OK takes the chosen row.
    clinico->cdsExaAudiometrico->FieldByName("AUDCODIGO")->SetAsInteger(0);
    f->pcDados->SetActivePage(f->tsAnamneseOcupacional);
    EXPECT_EQ(aud("AUDCODIGO").toInt(), 1) << "the tab taken again gives the first audiometer";
    clinico->cdsExaAudiometrico->FieldByName("AUDNOME")->Clear();
    QuandoModal("frmAudiometroConsulta", [this](QWidget* w) {
        auto* c = registrotest::Como<TfrmAudiometroConsulta>(w);
        EXPECT_EQ(c->windowTitle(), "Audiômetro - Consulta");
        EXPECT_EQ(c->grdDados->model()->rowCount(), 1);
        foto(c, "audiometria_consulta_audiometro.png");
        c->btnOK->click();
    });
    f->btnPesqAudiometro->click();
    EXPECT_EQ(aud("AUDNOME").toString(), "Audiômetro Cabine 1");
    // The conduct search: cancel keeps the conduct, OK takes the current row.
    f->pcDados->SetActivePage(f->tsResultadosFinal);
    QuandoModal(
        "frmCondutaPesquisa", [](QWidget* w) { registrotest::Como<TfrmCondutaPesquisa>(w)->btnCancelar->click(); });
    f->btnPesqConduta->click();
    EXPECT_TRUE(aud("CDOCODIGO").isNull());
    QuandoModal("frmCondutaPesquisa", [this](QWidget* w) {
        auto* c = registrotest::Como<TfrmCondutaPesquisa>(w);
        EXPECT_EQ(c->windowTitle(), "Pesquisa - Conduta");
        ASSERT_EQ(c->grdDados->model()->rowCount(), 3);
        c->grdDados->setCurrentIndex(c->grdDados->model()->index(1, 0));
        foto(c, "audiometria_consulta_conduta.png");
        c->btnOK->click();
    });
    f->btnPesqConduta->click();
    EXPECT_EQ(aud("CDOCODIGO").toInt(), 2);
    EXPECT_EQ(f->mmConduta->toPlainText(), "Repetir o exame após repouso auditivo de 14 horas.");
    foto(f.get(), "audiometria_resultados.png");
    f->pcDados->SetActivePage(f->tsLaudo);
    foto(f.get(), "audiometria_laudo.png");
}

// A technician types the thresholds with the keyboard only: each value and
// Enter, ear by ear and route by route; Tab reaches the "A" and "M" marks of a
// box and Space ticks them; after the last threshold Enter leaves the list.
TEST_F(Audiometria, ThresholdsTypedWithTheKeyboardOnly)
{
    novaAudiometria();
    auto f = mostra();
    f->pcDados->SetActivePage(f->tsAudiometria);
    QStringList ordem;
    for (const QString& o : {QStringLiteral("OD"), QStringLiteral("OE")})
        for (const QString& v : {QStringLiteral("A"), QStringLiteral("O")})
            ordem += TfrmFunExaAudiometria::CamposLimiar(o, v);
    ASSERT_EQ(ordem.size(), 26);
    f->limiares.value(ordem.first())->setFocus();
    QApplication::processEvents();
    int teclas = 0;
    for (int i = 0; i < ordem.size(); ++i) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_EQ(foco, f->limiares.value(ordem[i])) << "before " << ordem[i].toStdString() << ", focus on "
                                                     << (foco ? foco->objectName().toStdString() : "nothing");
        const QString valor = QString::number(10 + 5 * (i % 8));
        for (const QChar c : valor) {
            QTest::keyClick(foco, c.toLatin1());
            ++teclas;
        }
        QTest::keyClick(foco, Qt::Key_Return);
        ++teclas;
        QApplication::processEvents();
    }
    // One key per digit and one Enter per threshold.
    EXPECT_EQ(teclas, 26 * 3);
    for (int i = 0; i < ordem.size(); ++i)
        EXPECT_EQ(aud(ordem[i]).toInt(), 10 + 5 * (i % 8)) << ordem[i].toStdString();
    // Past the last threshold, out of the list.
    EXPECT_FALSE(f->limiares.values().contains(qobject_cast<qv::ui::TDBEdit*>(QApplication::focusWidget())));
    // The ears were redrawn as the boxes were left.
    EXPECT_EQ(mostrado(f->imgOD), esperado("OD").convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(mostrado(f->imgOE), esperado("OE").convertToFormat(QImage::Format_RGB32));

    // Tab from a threshold: its "A" mark, then its "M" mark, then the next threshold.
    qv::ui::TDBEdit* e = f->limiares.value("AUDVAOD1K");
    e->setFocus();
    QApplication::processEvents();
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->marcas.value("AUDVAOD1KA"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(aud("AUDVAOD1KA").toInt(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->marcas.value("AUDVAOD1KM"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->limiares.value("AUDVAOD2K"));
    // Enter from there goes on down the thresholds again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->limiares.value("AUDVAOD3K"));
    foto(f.get(), "audiometria_teclado.png");
}

// Enter and Esc in the threshold boxes, the redraw on leaving a box and on the
// marks, the grades and results of each ear.
TEST_F(Audiometria, ThresholdsRedrawAndResults)
{
    novaAudiometria();
    auto f = mostra();
    // Enter moves on; a box of blanks is emptied.
    limiar(f.get(), "AUDVAOD250H", "15");
    EXPECT_EQ(aud("AUDVAOD250H").toInt(), 15);
    EXPECT_EQ(QApplication::focusWidget(), f->limiares.value("AUDVAOD500H")) << "the next threshold";
    limiar(f.get(), "AUDVAOD500H", "   ");
    EXPECT_TRUE(aud("AUDVAOD500H").isNull());
    EXPECT_EQ(f->limiares.value("AUDVAOD500H")->text(), "");
    // Leaving a box redraws its ear as the drawing does.
    limiar(f.get(), "AUDVAOD500H", "40");
    EXPECT_EQ(mostrado(f->imgOD), esperado("OD").convertToFormat(QImage::Format_RGB32));
    // An incomplete ear: nothing is worked out.
    EXPECT_TRUE(aud("AUDODLIOYDKAPLAN").isNull());
    EXPECT_TRUE(aud("AUDODRESULTADO").isNull());

    // 20 dB everywhere, 30 at 6 kHz on OD: altered with grade 0; OE normal.
    todos(f.get(), 20);
    limiar(f.get(), "AUDVAOD6K", "30");
    EXPECT_EQ(aud("AUDODRESULTADO").toInt(), 1);
    EXPECT_EQ(aud("AUDODLIOYDKAPLAN").toInt(), 0);
    EXPECT_EQ(aud("AUDOERESULTADO").toInt(), 0);
    // A typed 0 dB counts (mean of 0, 30, 60 is 30: "Leve").
    limiar(f.get(), "AUDVAOE500H", "0");
    limiar(f.get(), "AUDVAOE1K", "30");
    limiar(f.get(), "AUDVAOE2K", "60");
    EXPECT_EQ(aud("AUDVAOE500H").toInt(), 0);
    EXPECT_EQ(aud("AUDOELIOYDKAPLAN").toInt(), 1);
    EXPECT_EQ(aud("AUDOERESULTADO").toInt(), 1);
    // The absent marks: the mean of the others; all three absent, "Profundo".
    clica(f->marcas.value("AUDVAOE2KA"));
    EXPECT_EQ(aud("AUDVAOE2KA").toInt(), 1);
    EXPECT_EQ(aud("AUDOELIOYDKAPLAN").toInt(), 0) << "the mean of 0 and 30";
    clica(f->marcas.value("AUDVAOE500HA"));
    clica(f->marcas.value("AUDVAOE1KA"));
    EXPECT_EQ(aud("AUDOELIOYDKAPLAN").toInt(), 5);
    EXPECT_EQ(mostrado(f->imgOE), esperado("OE").convertToFormat(QImage::Format_RGB32)) << "redrawn on the mark";
    // Masking on OD redraws that ear.
    clica(f->marcas.value("AUDVAOD1KM"));
    EXPECT_EQ(aud("AUDVAOD1KM").toInt(), 1);
    EXPECT_EQ(mostrado(f->imgOD), esperado("OD").convertToFormat(QImage::Format_RGB32));
    limiar(f.get(), "AUDVOOD1K", "15");
    EXPECT_EQ(mostrado(f->imgOD), esperado("OD").convertToFormat(QImage::Format_RGB32)) << "bone route";
    f->pcDados->SetActivePage(f->tsAudiometria);
    foto(f.get(), "audiometria_audiogramas.png");
    f->imgOD->pixmap().save(qv::testing::outputDir("medicine") + "/audiometria_od.png");
    f->imgOE->pixmap().save(qv::testing::outputDir("medicine") + "/audiometria_oe.png");
    f->pcDados->SetActivePage(f->tsLaudo);
    EXPECT_EQ(f->rgGrauOE->ItemIndex(), 5);
    EXPECT_EQ(f->rgResultadoOD->ItemIndex(), 1);
    foto(f.get(), "audiometria_laudo_calculado.png");

    // Esc in a threshold box closes as "Cancelar".
    f->pcDados->SetActivePage(f->tsAudiometria);
    f->limiares.value("AUDVOOE3K")->setFocus();
    bool fechou = false;
    QTimer::singleShot(0, f.get(), [&] {
        QTest::keyClick(f->limiares.value("AUDVOOE3K"), Qt::Key_Escape);
        fechou = true;
    });
    const int r = f->ShowModal();
    EXPECT_TRUE(fechou);
    EXPECT_EQ(r, qv::ui::mrCancel);
}

// "Gravar": without audiometer it stays; saved with the employee; the print
// question only while the professional's queue is open; a refusal keeps it open.
TEST_F(Audiometria, SaveWithTheEmployee)
{
    novaAudiometria();
    auto f = mostra();
    clinico->cdsExaAudiometrico->FieldByName("AUDCODIGO")->SetAsInteger(0);
    f->btnGravar->click();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Audiometro inválido!");
    EXPECT_EQ(caixas.last().caption, "Atenção");
    EXPECT_EQ(QApplication::focusWidget(), f->edtAudCodigo);
    EXPECT_EQ(clinico->cdsExaAudiometrico->State(), DataSetState::Insert);

    clinico->cdsExaAudiometrico->FieldByName("AUDCODIGO")->SetAsInteger(1);
    todos(f.get(), 35);
    const int antes = banco("SELECT COUNT(*) FROM FUNEXAAUDIOMETRICO WHERE FUNCODIGO = 1").toInt();
    caixas.clear();
    f->btnGravar->click();
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join('|').toStdString();
    EXPECT_EQ(f->ModalResult(), qv::ui::mrOk);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNEXAAUDIOMETRICO WHERE FUNCODIGO = 1").toInt(), antes + 1);
    EXPECT_EQ(
        banco("SELECT AUDODLIOYDKAPLAN FROM FUNEXAAUDIOMETRICO WHERE FUNCODIGO = 1 ORDER BY FEACODIGO DESC").toInt(),
        1);
    EXPECT_EQ(banco("SELECT AUDNOME FROM NUCAUDIOMETRO a JOIN FUNEXAAUDIOMETRICO e ON e.AUDCODIGO = a.AUDCODIGO "
                    "WHERE e.FUNCODIGO = 1 ORDER BY e.FEACODIGO DESC")
                  .toString(),
        "Audiômetro Cabine 1");
    EXPECT_GT(aud("FEACODIGO").toInt(), 1) << "the saved row is the current one";
    EXPECT_TRUE(previas.isEmpty());

    // With the queue open, the question; No prints nothing.
    registrotest::TelasAbertas telas;
    telas.nomes.insert(QStringLiteral("TfrmAtendimentoFuncionario"));
    clinico->cdsExaAudiometrico->Edit();
    clinico->cdsExaAudiometrico->FieldByName("AUDGRAUOBS")->SetAsString("Perda leve bilateral");
    auto g = mostra();
    caixas.clear();
    caixas.answer(qv::No);
    g->btnGravar->click();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Imprimir a Audiometria Tonal?");
    EXPECT_EQ(caixas.last().caption, "Confirmação");
    EXPECT_EQ(g->ModalResult(), qv::ui::mrOk);
    EXPECT_TRUE(previas.isEmpty());
    telas.nomes.clear();

    // A refusal of the server keeps the window open without a result: a new
    // exam under the key of one that exists.
    TClientDataSet* a = clinico->cdsExaAudiometrico;
    a->Append();
    a->FieldByName("FEACODIGO")->SetAsInteger(1);
    a->FieldByName("PROCODIGO")->SetAsInteger(4);
    a->FieldByName("FEADATA")->SetAsDateTime(QDateTime(kHojeAudiometria.addDays(-1), QTime()));
    auto h = mostra();
    ASSERT_EQ(aud("AUDCODIGO").toInt(), 1);
    caixas.clear();
    h->btnGravar->click();
    EXPECT_GE(caixas.count(), 1);
    EXPECT_TRUE(caixas.texts().join('|').contains("KEY VIOLATION")) << caixas.texts().join('|').toStdString();
    EXPECT_NE(h->ModalResult(), qv::ui::mrOk);
    EXPECT_TRUE(h->isVisible());
}

// The previews: the findings from the report tab when both results are known,
// from the thresholds when not; twice in one window one sheet each time; the
// referral only when asked for and answered Yes.
TEST_F(Audiometria, PreviewsAndReferral)
{
    novaAudiometria();
    auto f = mostra();
    // Right ear 20 20 25 30 45 50 75 100; the left one incomplete.
    const int od[] = {20, 20, 25, 30, 45, 50, 75, 100};
    const QStringList campos = TfrmFunExaAudiometria::CamposLimiar("OD", "A");
    for (int i = 0; i < 8; ++i)
        limiar(f.get(), campos[i], QString::number(od[i]));
    limiar(f.get(), "AUDVAOE1K", "42");
    clica(f->rgUsoEPI->Button(1));
    caixas.clear();
    f->btnImprimir->click();
    EXPECT_EQ(caixas.count(), 0) << "no referral asked for";
    ASSERT_EQ(previas.size(), 1);
    EXPECT_EQ(f->cdsAudGrafigo->RecordCount(), 1);
    const QString p1 = previas.last();
    EXPECT_TRUE(p1.contains("AUDIOMETRIA TONAL OCUPACIONAL")) << p1.toStdString();
    EXPECT_TRUE(p1.contains("Nome: João Carlos da Silva")) << p1.toStdString();
    EXPECT_TRUE(p1.contains("Data do Exame: 16/12/2026")) << p1.toStdString();
    EXPECT_TRUE(p1.contains("Audiômetro: Audiômetro Cabine 1 Aferição: 10/03/2026")) << p1.toStdString();
    EXPECT_TRUE(p1.contains("Grau: Leve: 2KHz, Moderado: 3KHz, 4KHz, Severo: 6KHz, Profundo: 8KHz"))
        << p1.toStdString();
    EXPECT_EQ(aud("AUDMONITORAMENTO").toInt(), 0) << "unanswered monitoring";
    EXPECT_EQ(aud("AUDTIPO").toInt(), 0);
    const QString variavelGrauOE = dmArqRelatorioFast ? QString() : QStringLiteral("freed");
    EXPECT_EQ(variavelGrauOE, "freed") << "the job's module is freed";

    // Both ears complete: the report tab's grade and type; a second preview has one sheet.
    for (const QString& c : TfrmFunExaAudiometria::CamposLimiar("OE", "A"))
        limiar(f.get(), c, "50");
    f->pcDados->SetActivePage(f->tsLaudo);
    clica(f->rgTipoOE->Button(2));
    f->btnImprimir->click();
    ASSERT_EQ(previas.size(), 2);
    EXPECT_EQ(f->cdsAudGrafigo->RecordCount(), 1) << "one sheet, not the first preview's too";
    const QString p2 = previas.last();
    EXPECT_TRUE(p2.contains("Grau: Moderada")) << p2.toStdString();
    EXPECT_TRUE(p2.contains("Tipo: Neurossensorial")) << p2.toStdString();
    EXPECT_EQ(p2.count("ORELHA DIREITA"), 1) << p2.toStdString();

    // The referral: asked when the exam refers; No prints the sheet only, Yes both.
    f->pcDados->SetActivePage(f->tsEncaminhamento);
    clica(f->chkEncEspecialista);
    f->edtEspecialista->setFocus();
    QTest::keyClicks(f->edtEspecialista, "Otorrinolaringologista");
    f->mmHipoteseDiagnostica->setFocus();
    QTest::keyClicks(f->mmHipoteseDiagnostica, "pair");
    caixas.clear();
    caixas.answer(qv::No);
    f->btnImprimir->click();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Deseja imprimir o encaminhamento?");
    EXPECT_EQ(previas.size(), 3);
    caixas.answer(qv::Yes);
    f->btnImprimir->click();
    ASSERT_EQ(previas.size(), 5);
    const QString enc = previas[3];
    EXPECT_TRUE(enc.contains("ENCAMINHAMENTO - AUDIOMETRIA")) << enc.toStdString();
    EXPECT_TRUE(enc.contains("especialista: Otorrinolaringologista")) << enc.toStdString();
    EXPECT_TRUE(enc.contains("Hipótese diagnóstica: PAIR")) << enc.toStdString();
    EXPECT_TRUE(enc.contains("Paciente: João Carlos da Silva")) << enc.toStdString();
    EXPECT_TRUE(previas[4].contains("AUDIOMETRIA TONAL OCUPACIONAL"));
}

// From the employee register: the recorded exam opens by name, editable with
// the group's view permission of 05003001, and read-only without it.
TEST_F(Audiometria, FromTheEmployeeRegister)
{
    ASSERT_TRUE(qv::core::TelaRegistrada("TfrmFunExaAudiometria"));
    abreRegistro();
    ASSERT_TRUE(clinico->cdsExaComplementar->Locate("FEACODIGO", 1));
    auto* g = form->abaExames->grdExaComplementar;
    const int r = g->GridModel()->rowOf(clinico->cdsExaComplementar->RecNo() - 1);
    g->selectionModel()->setCurrentIndex(
        g->model()->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    bool visto = false;
    QuandoModal("frmFunExaAudiometria", [&](QWidget* w) {
        auto* a = registrotest::Como<TfrmFunExaAudiometria>(w);
        visto = true;
        EXPECT_EQ(aud("FEACODIGO").toInt(), 1);
        EXPECT_TRUE(a->btnGravar->isEnabled());
        EXPECT_TRUE(a->pcDados->isEnabled());
        a->btnCancelar->click();
    });
    form->abaExames->btnOpeVisuExame->click();
    EXPECT_TRUE(visto) << caixas.texts().join('|').toStdString();
}
