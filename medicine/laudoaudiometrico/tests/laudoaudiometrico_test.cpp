// The audiometric report and its models through their widgets against the
// stand-in with the demo audiometries of Metalúrgica Exemplo (2025 and 2026,
// normal and altered, one of each loss class) and one of another company.
#include "core/contratos/documentos.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/laudoaudiometrico/laudoaudiometrico.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/chart/grafico.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/vcl.h"
#include "registry/pesquisas/postopesquisa.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using registrotest::Como;
using registrotest::QuandoModal;

namespace {

// A device that draws nothing and keeps every text drawn on it: the text, the
// box its glyphs take on the device and the clip it was drawn under (the whole
// device when none), so a test sees what a chart really prints, where.
class TextosDesenhados : public QPaintDevice {
public:
    // All positions are in device pixels: caixa is the glyph box, recorte the clip, and base the y
    // of the baseline, which Linhas uses to tell which pieces share a line.
    struct Texto {
        QString texto;
        QRectF caixa;
        QRectF recorte;
        double base = 0;
    };
    explicit TextosDesenhados(const QSize& tamanho) : tamanho_(tamanho), motor_(this) { }
    ~TextosDesenhados() override = default;
    // The recording engine is a member, so this device must outlive any painter opened on it. The
    // const_cast is needed because Qt declares this method const but wants a non-const engine.
    QPaintEngine* paintEngine() const override { return const_cast<Motor*>(&motor_); }
    // The texts drawn, runs of one line drawn piece by piece joined.
    QVector<Texto> Linhas() const
    {
        // The sort works on a copy, so the engine keeps its texts in the order they were drawn.
        QVector<Texto> t = motor_.textos;
        // Baselines more than half a pixel apart order the pieces from top to bottom; closer ones
        // count as the same line and go from left to right.
        std::stable_sort(t.begin(), t.end(), [](const Texto& a, const Texto& b) {
            return std::abs(a.base - b.base) > 0.5 ? a.base < b.base : a.caixa.left() < b.caixa.left();
        });
        QVector<Texto> out;
        for (const Texto& x : t) {
            // A piece joins the previous one when it shares the baseline and the gap is under half
            // its height. With a height of 14, a previous box ending at x 30 takes a piece
            // starting at 36 (gap 6) but not one at 38 (gap 8). The last condition keeps a piece
            // that starts further left from being appended out of order.
            if (!out.isEmpty() && std::abs(out.last().base - x.base) <= 0.5
                && x.caixa.left() - out.last().caixa.right() < x.caixa.height() / 2
                && x.caixa.left() >= out.last().caixa.left()) {
                out.last().texto += x.texto;
                out.last().caixa |= x.caixa;
                // The boxes are united but the clips are intersected, so a joined line is held to
                // the area that all of its pieces were allowed to draw in.
                out.last().recorte &= x.recorte;
            } else {
                out.append(x);
            }
        }
        return out;
    }

protected:
    // Qt asks the device for its size and resolution through this method, and font sizes in points
    // depend on the answers, so the values must agree with each other.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return tamanho_.width();
        case PdmHeight:
            return tamanho_.height();
        case PdmWidthMM:
            // Pixels to millimetres at 96 dpi: 25.4 / 96 is written as 254 / 960 to stay in
            // integers, so 960 pixels give 254 mm. Multiplying first avoids losing the fraction.
            return tamanho_.width() * 254 / 960;
        case PdmHeightMM:
            return tamanho_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // Logical and physical resolution are the same, so a 12-point font takes 16 pixels
            // here.
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio multiplied by its own fixed scale factor, so the plain 1
            // returned above would be read as almost zero here.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // A paint engine that discards shapes and pictures and notes each text item with its place on
    // the device. Linhas reads the result after the painter has finished.
    struct Motor : QPaintEngine {
        // QPainter emulates the features an engine does not claim. Claiming all of them makes text
        // arrive here as text items, with the transform still to be applied.
        explicit Motor(TextosDesenhados* d) : QPaintEngine(QPaintEngine::AllFeatures), dispositivo(d) { }
        // A false result would make QPainter refuse to start on this device.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // Nothing is tracked here because drawTextItem reads the transform and the clip from the
        // painter at the moment of each draw.
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawPath(const QPainterPath&) override { }
        // Qt's default drawPolygon expects the engine to supply its own, so this one has to exist
        // even though it draws nothing.
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        Type type() const override { return QPaintEngine::User; }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // The combined transform also covers the painter's window and viewport, so it takes
            // logical coordinates all the way to device pixels.
            const QTransform t = painter()->combinedTransform();
            // The point p lies on the baseline, not at the top of the text. With a baseline at
            // 100, an ascent of 11 and a descent of 3, the box runs from 89 to 103.
            const QRectF local(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            const QRectF todo(QPointF(0, 0), QSizeF(dispositivo->tamanho_));
            QRectF recorte = todo;
            // The painter gives its clip in logical coordinates, so it is mapped like the text and
            // then cut to the device. For a clip that is not a rectangle this is its bounding box.
            // Without a clip the whole device stands.
            if (painter()->hasClipping())
                recorte = t.mapRect(painter()->clipBoundingRect()) & todo;
            textos.append({item.text(), t.mapRect(local), recorte, t.map(p).y()});
        }
        // The device that owns this engine, kept to read its size; not owned here.
        TextosDesenhados* dispositivo;
        QVector<Texto> textos;
    };
    QSize tamanho_;
    Motor motor_;
};

// Fixture for the report screens: it opens the demo server through its base class, installs an
// access table and records the message boxes. Its helpers put rows straight into the database,
// drive the search through the widgets and turn a preview into text, so that each test can compare
// what was stored, shown and printed.
class Laudo : public medicinetest::Clinico {
protected:
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal failure in the base SetUp ends only that function, so without this check the
        // fixture would go on with a server that may not be there.
        if (HasFatalFailure())
            return;
        // Tests start with support access. Those that check ordinary rights turn it off, add a row
        // for the screen and call Instala again.
        acesso.Suporte = true;
        acesso.Instala();
        // Drops whatever was recorded while the base class was starting, so a test sees just its
        // own messages.
        caixas.clear();
    }
    void TearDown() override
    {
        // The hook is global and may hold references to a finished test's locals, so it is removed
        // before the server and the rest are taken down.
        qv::report::setPreviewHook(nullptr);
        medicinetest::Clinico::TearDown();
    }
    // Goes straight to the server's database, past the screens. A form that has already loaded its
    // rows needs a new search to see the change.
    void sql(const QString& texto, const QVariantList& v = {}) { server->db().exec(texto, v); }
    QVariant banco(const QString& texto, const QVariantList& v = {}) { return server->db().scalar(texto, v); }
    // Replaces the field's content through key events, as a user would. An empty text leaves the
    // field empty.
    static void digita(QLineEdit* e, const QString& texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        // The test library types ASCII keys only; accented text goes in as typed text.
        bool ascii = true;
        // One character of code 128 or above is enough to send the whole text through insert,
        // which puts it at the cursor of the field just emptied.
        for (QChar c : texto)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(e, texto);
        else
            e->insert(texto);
    }
    // Runs one search as the user does: kind, text, button. The kind is found by its visible
    // label, and pending events are processed so that the grids are up to date on return.
    static void pesquisa(TfrmLaudoAudiometricoCadastro& f, const QString& tipo, const QString& texto)
    {
        f.cbxTipoPesquisa->setCurrentIndex(f.cbxTipoPesquisa->findText(tipo));
        digita(f.edtPesquisa, texto);
        f.btnPesquisar->click();
        QApplication::processEvents();
    }
    // One field's values as text, from the first grid row to the last, so a comparison also checks
    // the order and the number of rows.
    static QStringList coluna(qv::ui::TDBGrid* g, const char* campo)
    {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->Valor(r, QLatin1String(campo)).toString();
        return out;
    }
    // The names of the companies listed of the default demo (codes below 40):
    // the eSocial and billing demo companies (40, 20000 on) are left out.
    static QStringList empresasDoDemo(qv::ui::TDBGrid* g)
    {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->Valor(r, QStringLiteral("EMPCODIGO")).toInt() < 40)
                out << g->Valor(r, QStringLiteral("EMPRAZAOSOCIAL")).toString();
        return out;
    }
    // A report of company 1 over the period, with model 1 and the núcleo's audiometer.
    int laudo(const QString& inicial, const QString& final, int modelo = 1, int audiometro = 1, int posto = 0)
    {
        // The next free code; COALESCE makes it 1 when the table is empty.
        const int codigo = banco("SELECT COALESCE(MAX(LAUDOCODIGO), 0) + 1 FROM LAUDOAUDIOMETRICO").toInt();
        // The audiometer's name 'Antigo' and its 2020 calibration are stale on purpose, so a test
        // can see the preview replace them with the current record. A posto of 0 is stored as
        // NULL, meaning a report over the whole company.
        sql("INSERT INTO LAUDOAUDIOMETRICO (LAUDOCODIGO, NUCCODIGO, EMPCODIGO, AUDRAZAOSOCIAL, AUDENDCIDADE, "
            "AUDENDESTADO, AUDCODIGO, AUDNOME, AUDAFERICAO, AUDDATAINICIAL, AUDDATAFINAL, MODCODIGO, PRONOME, "
            "POSCODIGO) VALUES (?, 1, 1, 'Metalúrgica Exemplo Ltda', 'SÃO JOSÉ DOS CAMPOS', 'SP', ?, 'Antigo', "
            "'2020-01-01T00:00:00', ?, ?, ?, 'Ana Beatriz Souza', ?)",
            {codigo, audiometro, inicial + "T00:00:00", final + "T00:00:00", modelo,
                posto ? QVariant(posto) : QVariant()});
        return codigo;
    }
    void modelo(int codigo, const QString& nome)
    {
        // The introduction is rich text and the conclusion plain text, so a preview that prints
        // both shows that a section may hold either. The escapes \'e7 and \'e3 are ç and ã, so the
        // first reads "Introdução". The other sections stay NULL.
        sql("INSERT INTO RELAUDIOMETRICOMODELO (MODCODIGO, NUCCODIGO, MODNOME, MODINTRODUCAO, MODCONCLUSAO1) VALUES "
            "(?, 1, ?, ?, ?)",
            {codigo, nome, QStringLiteral("{\\rtf1\\ansi Introdu\\'e7\\'e3o do modelo %1.}").arg(nome),
                QStringLiteral("Conclusão do modelo %1.").arg(nome)});
    }
    // The report of the list's current row previewed; the preview's text when it showed.
    QString visualiza(TfrmLaudoAudiometricoCadastro& f, int& previas)
    {
        QString texto;
        // Its own copy: the cases of this file run side by side under ctest -j.
        const QString pdf
            = qv::testing::outputFile(QStringLiteral("medicine"), QStringLiteral("laudo-audiometrico.pdf"));
        // The hook must be set before the click, because it is what closes the preview. It leaves
        // at once while the report is still being prepared and acts when the pages are ready.
        qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
            if (w.preparing())
                return;
            // Counted only for a preview that really showed, so a caller can tell a refusal, where
            // the count stays the same and the text comes back empty.
            ++previas;
            w.exportPdfTo(pdf);
            QProcess p;
            // The printed text is read back from the exported PDF with the pdftotext tool, which
            // must be installed; if it cannot run, the text is empty and the callers' checks fail.
            // The -layout option keeps columns apart with blanks, which callers collapse with
            // simplified().
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            p.waitForFinished(30000);
            texto = QString::fromUtf8(p.readAllStandardOutput());
            w.accept();
        });
        f.btnVisualizar->click();
        // The hook refers to this function's locals, so it must not stay set after the return.
        qv::report::setPreviewHook(nullptr);
        return texto;
    }
    TTabelaNivelAcesso acesso;
    // Takes the place of the message boxes, noting their texts and giving the queued answers.
    // Tests clear it before a step so that what they compare belongs to that step alone.
    qv::ScopedMessageRecorder caixas;
};

} // namespace

// Follows one report from the company search to the stored row. The steps depend on each other:
// the empty search comes first, then the company, the insert, the refused saves, the two lookups
// and the final save.
TEST_F(Laudo, CompaniesTheirReportsNewEditAndSave)
{
    for (const char* tela : {"TfrmLaudoAudiometricoCadastro", "TfrmModeloRelAudiometrico"})
        EXPECT_TRUE(qv::core::TelaRegistrada(QString::fromLatin1(tela))) << tela;
    // The company's phone has nine digits; the report keeps them all.
    sql("UPDATE EMPRESA SET EMPTELEFONE = '987654321', EMPRESPJURIDICO = 'Carlos Mendes' WHERE EMPCODIGO = 1");
    modelo(1, QStringLiteral("Padrão"));
    const int existente = laudo(QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"));
    // An ordinary user with every right on the screen.
    acesso.Suporte = false;
    // The key is the screen's code as text; the same number, 3001014, is the tag checked on the
    // search buttons further down.
    acesso.Linhas[QStringLiteral("03001014")] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    acesso.Instala();

    TfrmLaudoAudiometricoCadastro f;
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), "Cadastro - Laudo Audiométrico");
    EXPECT_EQ(f.cbxTipoPesquisa->currentText(), "Razão Social");

    // The search kinds; nothing found leaves "Novo" without a row.
    struct {
        const char* tipo;
        const char* texto;
        QStringList empresas;
    } casos[] = {
        {"Código", "1", {"Metalúrgica Exemplo Ltda"}},
        {"Código", "abc", {}},
        {"Razão Social", "metalúrgica", {"Metalúrgica Exemplo Ltda"}},
        {"Fantasia", "zzz", {}},
    };
    // A code that is not a number finds nothing instead of failing, and lower-case text still
    // finds the capitalised name. The last case must find no company, since the steps after the
    // loop start from an empty list.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        pesquisa(f, QString::fromUtf8(c.tipo), QString::fromUtf8(c.texto));
        EXPECT_EQ(empresasDoDemo(f.grdEmpresa), c.empresas);
    }
    // Without a company there is nothing to copy from, so the screen stays on the list page and no
    // insert begins.
    f.btnIncluir->click();
    EXPECT_EQ(f.pcDadosGerais->ActivePage(), f.tsCadastro);
    EXPECT_FALSE(f.ListDataSet()->Active() && f.ListDataSet()->State() == DataSetState::Insert);
    caixas.clear();
    // The button stays enabled with an empty list; the refusal comes as a message.
    EXPECT_TRUE(f.btnAlterar->isEnabled());
    f.btnAlterar->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Não existe Registro para Editar"}));
    EXPECT_EQ(caixas.last().caption, "Atenção");

    // The company found lists its reports.
    pesquisa(f, QStringLiteral("Código"), QStringLiteral("1"));
    EXPECT_EQ(coluna(f.cxGridDados, "AUDRAZAOSOCIAL"), QStringList({"Metalúrgica Exemplo Ltda"}));
    EXPECT_EQ(f.ListDataSet()->FieldByName("LAUDOCODIGO")->AsInteger(), existente);

    // "Novo" copies the company's data and the núcleo's first audiometer.
    f.btnIncluir->click();
    TClientDataSet* ds = f.ListDataSet();
    // Fatal, because the checks that follow read and write the fields of the row being inserted.
    ASSERT_EQ(ds->State(), DataSetState::Insert);
    EXPECT_EQ(f.pcDadosGerais->ActivePage(), f.tsManutencao);
    EXPECT_EQ(ds->FieldByName("AUDRAZAOSOCIAL")->AsString(), "Metalúrgica Exemplo Ltda");
    EXPECT_EQ(ds->FieldByName("AUDTELEFONE")->AsString(), "987654321");
    EXPECT_EQ(ds->FieldByName("AUDCONTATO")->AsString(), "Carlos Mendes");
    // The city comes from the company's own record; the older report in the list holds another
    // one.
    EXPECT_EQ(ds->FieldByName("AUDENDCIDADE")->AsString(), "São Paulo");
    EXPECT_EQ(ds->FieldByName("AUDCODIGO")->AsInteger(), 1);
    EXPECT_EQ(ds->FieldByName("AUDNOME")->AsString(), "Audiômetro Cabine 1");
    EXPECT_EQ(ds->FieldByName("NUCCODIGO")->AsInteger(), 1);

    // "Gravar" checks the company, then each date.
    ds->FieldByName("AUDRAZAOSOCIAL")->SetAsString(QStringLiteral("  "));
    caixas.clear();
    // The name holds two blanks, which count as empty. Both dates are missing as well, yet one
    // message appears: the checks stop at the first that fails.
    f.btnGravar->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Empresa Inválida"}));
    ds->FieldByName("AUDRAZAOSOCIAL")->SetAsString(QStringLiteral("Metalúrgica Exemplo Ltda"));
    caixas.clear();
    f.btnGravar->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Data Inicial Inválida"}));
    ds->FieldByName("AUDDATAINICIAL")->SetValue(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    caixas.clear();
    f.btnGravar->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Data Final Inválida"}));
    EXPECT_EQ(caixas.last().caption, "Atenção");
    // A refused save leaves the insert open, so the user's input is kept and can be completed.
    EXPECT_EQ(ds->State(), DataSetState::Insert);
    ds->FieldByName("AUDDATAFINAL")->SetValue(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));

    // The professional and the work post from their searches.
    QuandoModal(QStringLiteral("frmPrestadorPesquisa"), [](QWidget* w) {
        auto* p = Como<TfrmPadraoPesquisa>(w);
        p->edtPesquisa->setText(QStringLiteral("Ana"));
        p->btnPesquisar->click();
        p->btnOK->click();
    });
    // Both searches are usable (tagged with the screen, not greyed by the access rule).
    EXPECT_EQ(qv::ui::Tag(f.btnPesquisarProfissional), 3001014);
    EXPECT_EQ(qv::ui::Tag(f.btnPesquisarPosto), 3001014);
    // A mouse click on a disabled button does nothing: the search would never open and its handler
    // would be left waiting. Hence the fatal checks before the clicks.
    ASSERT_TRUE(f.btnPesquisarProfissional->isEnabled());
    ASSERT_TRUE(f.btnPesquisarPosto->isEnabled());
    // The search is modal, so this click returns once the handler set above has searched and
    // confirmed. The fields can be read straight after it.
    QTest::mouseClick(f.btnPesquisarProfissional, Qt::LeftButton);
    EXPECT_GT(ds->FieldByName("PROCODIGO")->AsInteger(), 0) << caixas.texts().join('|').toStdString();
    EXPECT_TRUE(ds->FieldByName("PRONOME")->AsString().startsWith("Ana"))
        << ds->FieldByName("PRONOME")->AsString().toStdString();
    QuandoModal(QStringLiteral("frmPostoPesquisa"), [](QWidget* w) {
        auto* p = Como<TfrmPostoPesquisa>(w);
        // The work post search is limited to the report's company.
        EXPECT_EQ(p->pEmpCodigo, 1);
        p->edtPesquisa->setText(QStringLiteral("Matriz"));
        p->btnPesquisar->click();
        p->btnOK->click();
    });
    QTest::mouseClick(f.btnPesquisarPosto, Qt::LeftButton);
    EXPECT_EQ(ds->FieldByName("POSCODIGO")->AsInteger(), 1);
    caixas.clear();
    f.btnGravar->click();
    EXPECT_EQ(caixas.texts(), QStringList());
    EXPECT_EQ(ds->State(), DataSetState::Browse);
    EXPECT_EQ(f.pcDadosGerais->ActivePage(), f.tsCadastro);
    // Read from the server and not from the dataset, to prove that the save arrived. The first ten
    // characters of the stored date-time are the date, as in 2025-01-01.
    const auto linha = server->db().query(
        "SELECT LAUDOCODIGO, AUDTELEFONE, AUDCODIGO, POSCODIGO, substr(AUDDATAINICIAL, 1, 10), PROCODIGO, NUCCODIGO "
        "FROM LAUDOAUDIOMETRICO WHERE LAUDOCODIGO <> ?",
        {existente});
    ASSERT_EQ(linha.size(), 1);
    // The new report received a code of its own, above the one already stored.
    EXPECT_GT(linha[0][0].toInt(), existente);
    EXPECT_EQ(linha[0][1].toString(), "987654321");
    EXPECT_EQ(linha[0][2].toInt(), 1);
    EXPECT_EQ(linha[0][3].toInt(), 1);
    EXPECT_EQ(linha[0][4].toString(), "2025-01-01");
    EXPECT_GT(linha[0][5].toInt(), 0);
    EXPECT_EQ(linha[0][6].toInt(), 1);
    EXPECT_EQ(coluna(f.cxGridDados, "AUDRAZAOSOCIAL").size(), 2);
    qv::ui::SaveScreenshot(&f, qv::testing::outputDir(QStringLiteral("medicine")) + "/laudo-lista.png");

    // "Editar" on a report shows it; "Cancelar" leaves it as stored.
    f.btnAlterar->click();
    EXPECT_EQ(ds->State(), DataSetState::Edit);
    qv::ui::SaveScreenshot(&f, qv::testing::outputDir(QStringLiteral("medicine")) + "/laudo-manutencao.png");
    f.btnCancelar->click();
    EXPECT_EQ(ds->State(), DataSetState::Browse);
    f.Close();
}

// The period's figures as the preview counts them, a table of periods and
// posts over the demo audiometries of company 1 (the one of company 2 never counts).
TEST_F(Laudo, PreviewFiguresPerPeriodAndPost)
{
    modelo(1, QStringLiteral("Padrão"));
    // One row per period and post; posto 0 means no post. In the first row 3 of 7 are normal,
    // 42,86%, and 4 of 7 altered, 57,14%. The classes add up to the total (3+1+1+1+1 = 7) and the
    // suggestive and non-suggestive counts to the altered ones (2+2 = 4). Rows without
    // audiometries expect 0,00, so the division by zero must be avoided.
    struct Caso {
        const char* inicial;
        const char* final;
        int posto;
        const char* periodo;
        int normais, alteradas;
        const char *pNormal, *pAlterados, *sugestivo, *naoSugestivo;
        const char *normal, *leve, *moderado, *severo, *profundo;
    } casos[] = {
        {"2025-01-01", "2026-12-31", 0, "2025 á 2026", 3, 4, "42,86", "57,14", "2", "2", "3", "1", "1", "1", "1"},
        {"2026-01-01", "2026-12-31", 0, "2026", 1, 2, "33,33", "66,67", "1", "1", "1", "0", "0", "1", "1"},
        {"2025-01-01", "2026-12-31", 1, "2025 á 2026", 3, 4, "42,86", "57,14", "2", "2", "3", "1", "1", "1", "1"},
        {"2025-01-01", "2026-12-31", 2, "2025 á 2026", 0, 0, "0,00", "0,00", "0", "0", "0", "0", "0", "0", "0"},
        {"2019-01-01", "2020-12-31", 0, "2019 á 2020", 0, 0, "0,00", "0,00", "0", "0", "0", "0", "0", "0", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.inicial) + " " + c.final + " posto " + std::to_string(c.posto));
        // Leaves a single report in the list, so the current row after the search is the one of
        // this case.
        sql("DELETE FROM LAUDOAUDIOMETRICO");
        laudo(QString::fromLatin1(c.inicial), QString::fromLatin1(c.final), 1, 1, c.posto);
        // A new form for each case, so no figure can be carried over from the one before.
        TfrmLaudoAudiometricoCadastro f;
        f.show();
        QApplication::processEvents();
        pesquisa(f, QStringLiteral("Código"), QStringLiteral("1"));
        int previas = 0;
        const QString texto = visualiza(f, previas);
        EXPECT_EQ(previas, 1) << caixas.texts().join('|').toStdString();
        const TEstatisticaLaudo& e = f.Estatistica();
        EXPECT_EQ(e.Normais, c.normais);
        EXPECT_EQ(e.Alteradas, c.alteradas);
        EXPECT_EQ(e.Total(), c.normais + c.alteradas);
        // The expected percentages are written the Brazilian way, with a decimal comma and two
        // places.
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        EXPECT_EQ(br.toString(e.PorcentagemNormal(), 'f', 2), c.pNormal);
        EXPECT_EQ(br.toString(e.PorcentagemAlterados(), 'f', 2), c.pAlterados);
        EXPECT_EQ(e.Sugestivo, c.sugestivo);
        EXPECT_EQ(e.NaoSugestivo, c.naoSugestivo);
        EXPECT_EQ(QStringList({e.Normal, e.Leve, e.Moderado, e.Severo, e.Profundo}),
            QStringList({c.normal, c.leve, c.moderado, c.severo, c.profundo}));
        // Collapses the blanks and line breaks of the page layout, so a phrase can be found
        // wherever it was placed.
        const QString corrido = texto.simplified();
        EXPECT_TRUE(corrido.contains(QStringLiteral("Período: ") + QString::fromUtf8(c.periodo)))
            << texto.toStdString();
        // The report row stores the city in capitals; the print shows it with capital initials.
        EXPECT_TRUE(corrido.contains(QStringLiteral("São José dos Campos"))) << texto.toStdString();
        EXPECT_TRUE(corrido.contains(QStringLiteral("Núcleo Centro - Demonstração"))) << texto.toStdString();
        EXPECT_TRUE(corrido.contains(QStringLiteral("Introdução do modelo Padrão."))) << texto.toStdString();
        EXPECT_TRUE(corrido.contains(QStringLiteral("Conclusão do modelo Padrão."))) << texto.toStdString();
        // For the first case this looks for "Alteradas 4 (57,14%)", the count and the percentage
        // side by side as printed.
        EXPECT_TRUE(corrido.contains(
            QStringLiteral("Alteradas %1 (%2%)").arg(c.alteradas).arg(QString::fromLatin1(c.pAlterados))))
            << texto.toStdString();
        f.Close();
    }
}

TEST_F(Laudo, PreviewListChartsAudiometerAndRefusals)
{
    modelo(1, QStringLiteral("Padrão"));
    // A second audiometer of the núcleo: the report keeps its own, refreshed.
    sql("INSERT INTO NUCAUDIOMETRO (NUCCODIGO, AUDCODIGO, AUDNOME, AUDAFERICAO) VALUES "
        "(1, 2, 'Audiômetro Maico MA42', '2026-05-05T00:00:00')");
    // The report points to audiometer 2, not the first of the núcleo, so falling back to the first
    // one would be noticed.
    const int codigo = laudo(QStringLiteral("2025-01-01"), QStringLiteral("2026-12-31"), 1, 2);
    TfrmLaudoAudiometricoCadastro f;
    f.show();
    QApplication::processEvents();

    // Without a report, without a model, with a model that is gone.
    pesquisa(f, QStringLiteral("Código"), QStringLiteral("2"));
    // Shared by the three refusals below and still 0 after them, which shows that none opened a
    // preview.
    int previas = 0;
    caixas.clear();
    visualiza(f, previas);
    EXPECT_EQ(caixas.texts(), QStringList({"Nenhum Laudo Audiométrico vinculado à empresa. Verifique!"}));
    // The change is made in the database behind the form's back, so the search has to run again
    // before the preview can see it.
    sql("UPDATE LAUDOAUDIOMETRICO SET MODCODIGO = 0 WHERE LAUDOCODIGO = ?", {codigo});
    pesquisa(f, QStringLiteral("Código"), QStringLiteral("1"));
    caixas.clear();
    visualiza(f, previas);
    EXPECT_EQ(caixas.texts(),
        QStringList({"Este Laudo audiométrico não tem nenhum modelo de selecionado\n"
                     "Por favor vá na tela de manutenção e selecione um modelo de Laudo!"}));
    // No model has code 9. Another model does exist, so the refusal is about this report's model
    // and not about an empty table.
    sql("UPDATE LAUDOAUDIOMETRICO SET MODCODIGO = 9 WHERE LAUDOCODIGO = ?", {codigo});
    modelo(2, QStringLiteral("Outro"));
    pesquisa(f, QStringLiteral("Razão Social"), QStringLiteral("Metalúrgica Exemplo"));
    caixas.clear();
    visualiza(f, previas);
    EXPECT_EQ(previas, 0);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.startsWith("O modelo deste Laudo audiométrico não existe mais"));

    // The report previewed: the list, its classifications, the charts.
    sql("UPDATE LAUDOAUDIOMETRICO SET MODCODIGO = 1 WHERE LAUDOCODIGO = ?", {codigo});
    pesquisa(f, QStringLiteral("Código"), QStringLiteral("1"));
    caixas.clear();
    const QString texto = visualiza(f, previas);
    ASSERT_EQ(previas, 1) << caixas.texts().join('|').toStdString();
    TClientDataSet* ds = f.ListDataSet();
    // The stored copy said 'Antigo', calibrated in 2020. The preview keeps the audiometer's code
    // and takes its name and calibration date from the current record.
    EXPECT_EQ(ds->FieldByName("AUDCODIGO")->AsInteger(), 2);
    EXPECT_EQ(ds->FieldByName("AUDNOME")->AsString(), "Audiômetro Maico MA42");
    EXPECT_EQ(ds->FieldByName("AUDAFERICAO")->AsDateTime().date(), QDate(2026, 5, 5));
    const QString corrido = texto.simplified();
    for (const char* esperado : {"Audiômetro Maico MA42", "05/05/2026", "João Carlos da Silva", "Maria Aparecida Souza",
             "Pedro Henrique Oliveira", "Luciana Ferreira Costa"})
        EXPECT_TRUE(corrido.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(corrido.contains(QStringLiteral("Antônio Marcos Pereira"))) << texto.toStdString();
    // The list's classification per ear, as the report prints it.
    TClientDataSet* historico = dmArqConsulta->DataSet("cdsHistoricoAudiometrico");
    // One row per audiometry counted in the period: 3 normal and 4 altered.
    EXPECT_EQ(historico->RecordCount(), 7);
    // Moves the cursor to the employee whose fields are read next, so a miss has to end the test.
    ASSERT_TRUE(historico->Locate("FUNNOME", QStringLiteral("Pedro Henrique Oliveira")));
    // One affected ear is enough: the right one has a mild loss at three frequencies, the left is
    // normal, and the audiometry is still classed as suggestive.
    EXPECT_EQ(historico->FieldByName("CLASSIFICACAOOD")->AsString(), "Leve: 3 KHz, 4 KHz, 6 KHz");
    EXPECT_EQ(historico->FieldByName("CLASSIFICACAOOE")->AsString(), "Normal");
    EXPECT_EQ(historico->FieldByName("TIPO")->AsString(), "Sugestivo de Painpse");
    EXPECT_EQ(historico->FieldByName("MONITORAMENTO")->AsString(), "Desencadeou");
    EXPECT_EQ(historico->FieldByName("SETNOME")->AsString(), "Produção");
    EXPECT_EQ(historico->FieldByName("CONDUTA")->AsString(),
        "Manter o acompanhamento audiométrico anual e o uso do protetor auricular.");

    // Each chart's picture went into the row its dataset's cursor stands on.
    for (const char* n : {"cdsGraficoAudiometria", "cdsGraficoPainpse", "cdsGraficoClassificacoes"}) {
        TClientDataSet* g = dmArqConsulta->DataSet(QLatin1String(n));
        QImage img;
        // The field must hold a picture that really decodes, and the width check rules out a tiny
        // placeholder.
        EXPECT_TRUE(img.loadFromData(g->FieldByName("GRAFICO")->AsBytes())) << n;
        EXPECT_GT(img.width(), 100) << n;
        // Storing the picture must not leave the count datasets with pending changes.
        EXPECT_EQ(g->ChangeCount(), 0) << n;
    }
    // The cursor rests on the last loss class, so that is the row that carries the picture.
    EXPECT_EQ(
        dmArqConsulta->DataSet("cdsGraficoClassificacoes")->FieldByName("PERDA")->AsString().trimmed(), "Profundo");
    f.pcDadosGerais->SetActivePage(f.tsGrafico);
    QApplication::processEvents();
    qv::ui::SaveScreenshot(&f, qv::testing::outputDir(QStringLiteral("medicine")) + "/laudo-graficos.png");
    // The preview's audiometer change travels with the next "Gravar".
    EXPECT_EQ(ds->ChangeCount(), 1);
    f.Close();
}

// The charts as the report prints them: drawn at their pictures' size, every
// label is whole ("Não Sugestivo", not "Não Suge...") and its glyphs stand inside
// the picture and inside the clip they are drawn under (a slice's label cut at the
// chart's foot fails).
TEST_F(Laudo, ChartLabelsWholeInsideTheirPictures)
{
    modelo(1, QStringLiteral("Padrão"));
    laudo(QStringLiteral("2025-01-01"), QStringLiteral("2026-12-31"));
    TfrmLaudoAudiometricoCadastro f;
    f.show();
    QApplication::processEvents();
    pesquisa(f, QStringLiteral("Código"), QStringLiteral("1"));
    int previas = 0;
    // The preview comes first because it fills both things compared below: the charts behind the
    // views and their pictures in the datasets.
    visualiza(f, previas);
    ASSERT_EQ(previas, 1) << caixas.texts().join('|').toStdString();
    // For each chart, the labels that must appear in full. The classification chart prints the
    // count next to the class, as in "Normal: 3".
    const struct {
        const char* dataset;
        QWidget* vista;
        QStringList rotulos;
    } graficos[] = {
        {"cdsGraficoAudiometria", f.chtAudiometria, {"Audiometrias Normais e Alteradas", "Normal", "Alterado"}},
        {"cdsGraficoPainpse", f.chtPainpse, {"Sugestivo de PAINPSE", "Sugestivo", "Não Sugestivo"}},
        {"cdsGraficoClassificacoes", f.chtClassificacoes,
            {"Classificação das Perdas", "Normal: 3", "Leve: 1", "Moderado: 1", "Severo: 1", "Profundo: 1"}},
    };
    for (const auto& g : graficos) {
        SCOPED_TRACE(g.dataset);
        QImage impresso;
        ASSERT_TRUE(
            impresso.loadFromData(dmArqConsulta->DataSet(QLatin1String(g.dataset))->FieldByName("GRAFICO")->AsBytes()));
        qv::chart::Grafico* grafico = qv::chart::GraficoDe(g.vista);
        ASSERT_TRUE(grafico);
        // The recorder has the size of the stored picture, so the chart is laid out here as it was
        // for the print.
        TextosDesenhados d(impresso.size());
        {
            // The inner block ends the painter before the recorded texts are read.
            QPainter p(&d);
            qv::chart::Desenha(*grafico, p, impresso.size());
        }
        const QVector<TextosDesenhados::Texto> linhas = d.Linhas();
        QStringList vistos;
        for (const TextosDesenhados::Texto& t : linhas) {
            vistos << t.texto;
            // Takes half a pixel off each side to allow for rounding: a box from 10 to 50 is
            // tested as 10.5 to 49.5.
            const QRectF caixa = t.caixa.adjusted(0.5, 0.5, -0.5, -0.5);
            EXPECT_TRUE(t.recorte.contains(caixa))
                << t.texto.toStdString() << " at " << caixa.x() << "," << caixa.y() << " " << caixa.width() << "x"
                << caixa.height() << " clipped to " << t.recorte.x() << "," << t.recorte.y() << " " << t.recorte.width()
                << "x" << t.recorte.height();
        }
        // The list is searched for the whole string, so a shortened label or one broken over two
        // lines does not match.
        for (const QString& r : g.rotulos)
            EXPECT_TRUE(vistos.contains(r)) << r.toStdString() << " not among: " << vistos.join(" | ").toStdString();
    }
    f.Close();
}

// Goes through the models screen in order: browse, a new model, a cancelled one, and closing with
// a change answered first Yes and then No. The numbers in the stored texts depend on this order,
// since they count the calls to the editor.
TEST_F(Laudo, ModelsBrowseEditSaveAndTheCloseQuestion)
{
    modelo(1, QStringLiteral("Padrão"));
    modelo(2, QStringLiteral("Segundo"));
    // The rich-text editor, stubbed: it appends a mark to the text it is given.
    int edicoes = 0;
    qv::contratos::Registra<qv::contratos::documentos::EditarTextoRico>(
        [&](qv::contratos::documentos::EditarTextoRico& c) {
            // The text is replaced whole and carries the number of the call, so a stored section
            // shows which call wrote it. Returning true stands for the user confirming the editor.
            ++edicoes;
            c.TEXTO = QStringLiteral("{\\rtf1\\ansi Editado %1}").arg(edicoes);
            return true;
        });
    // An ordinary user with every right on the screen: the access rule leaves
    // each of its buttons usable (none is tagged 0, which it would grey).
    acesso.Suporte = false;
    acesso.Linhas[QStringLiteral("03001015")] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    acesso.Instala();
    TfrmModeloRelAudiometrico f;
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), "Cadastro -  Relatório Audiométrico");
    EXPECT_FALSE(f.btnGravar->isVisible());
    EXPECT_FALSE(f.btnCancelar->isVisible());
    // Each button whole, in a row, "Sair" at the right end, none over another.
    const auto emFila = [&](const char* quando) {
        SCOPED_TRACE(quando);
        QWidget* anterior = nullptr;
        // The buttons are listed from left to right, and each visible one is compared with the
        // visible one before it. Hidden ones are skipped, so the same list serves browse and edit
        // mode; their tags are checked all the same.
        for (qv::ui::TcxButton* b :
            {f.btnIncluir, f.btnAnterior, f.btnProximo, f.btnAltModelo, f.btnGravar, f.btnCancelar, f.btnSair}) {
            EXPECT_EQ(qv::ui::Tag(b), 3001015) << b->objectName().toStdString();
            if (!b->isVisible())
                continue;
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
            // The caption needs its own width plus 8 pixels, or it would be cut.
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << b->objectName().toStdString();
            EXPECT_LE(b->geometry().right(), b->parentWidget()->width()) << b->objectName().toStdString();
            if (anterior) {
                // In Qt, right() is the last pixel inside the button. One at x 10 with width 75
                // ends at 84, so the next may start at 85 at the earliest.
                EXPECT_GT(b->x(), anterior->geometry().right()) << b->objectName().toStdString();
            }
            anterior = b;
        }
    };
    emFila("navegando");
    EXPECT_LT(f.btnAltModelo->x(), f.btnSair->x());
    EXPECT_EQ(f.edtModelo->text(), "Padrão");
    f.btnProximo->click();
    EXPECT_EQ(f.edtModelo->text(), "Segundo");
    f.btnAnterior->click();
    EXPECT_EQ(f.edtModelo->text(), "Padrão");
    EXPECT_EQ(f.pcSecoes->PageCount(), 8);

    // A new model: the name is required; "Editar" fills the active tab's section.
    f.btnIncluir->click();
    for (QWidget* b : {static_cast<QWidget*>(f.btnIncluir), static_cast<QWidget*>(f.btnAnterior),
             static_cast<QWidget*>(f.btnProximo), static_cast<QWidget*>(f.btnSair)})
        EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(f.btnGravar->isVisible());
    EXPECT_TRUE(f.btnCancelar->isVisible());
    QApplication::processEvents();
    emFila("incluindo");
    EXPECT_LT(f.btnAltModelo->x(), f.btnGravar->x());
    // The third tab belongs to MODOBJETIVOS, the column read back after the save.
    f.pcSecoes->SetActivePageIndex(2);
    f.btnAltModelo->click();
    EXPECT_EQ(edicoes, 1);
    caixas.clear();
    // The name is still empty, so the save is refused even though a section has been filled.
    f.btnGravar->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Nome de Modelo Inválido"}));
    EXPECT_EQ(caixas.last().caption, "Atenção");
    // The focus was moved to the missing name, and the keys typed next rely on it.
    EXPECT_TRUE(f.edtModelo->hasFocus());
    QTest::keyClicks(f.edtModelo, QStringLiteral("Auditivo Industrial"));
    f.btnGravar->click();
    EXPECT_FALSE(f.btnGravar->isVisible());
    EXPECT_TRUE(f.btnIncluir->isVisible());
    EXPECT_EQ(banco("SELECT MODOBJETIVOS FROM RELAUDIOMETRICOMODELO WHERE MODNOME = 'Auditivo Industrial'").toString(),
        "{\\rtf1\\ansi Editado 1}");
    // Models 1 and 2 already exist, so the new one must get a higher code.
    EXPECT_GT(banco("SELECT MODCODIGO FROM RELAUDIOMETRICOMODELO WHERE MODNOME = 'Auditivo Industrial'").toInt(), 2);
    qv::ui::SaveScreenshot(&f, qv::testing::outputDir(QStringLiteral("medicine")) + "/laudo-modelos.png");

    // "Cancelar" of a new model leaves nothing.
    f.btnIncluir->click();
    QTest::keyClicks(f.edtModelo, QStringLiteral("Descartado"));
    f.btnCancelar->click();
    EXPECT_TRUE(f.btnIncluir->isVisible());
    EXPECT_EQ(banco("SELECT COUNT(*) FROM RELAUDIOMETRICOMODELO WHERE MODNOME = 'Descartado'").toInt(), 0);

    // "Editar" on a stored model, then closing: the question; Yes saves.
    ASSERT_TRUE(dmArqCadastroGeral->DataSet("cdsRelAudiometricoModelo")->Locate("MODCODIGO", 2));
    // The eighth and last tab, which belongs to MODENCERRAMENTO. The Locate above moved the shared
    // dataset, so the form now stands on model 2.
    f.pcSecoes->SetActivePageIndex(7);
    f.btnAltModelo->click();
    caixas.clear();
    // The answer must be queued before Close, which asks the question and waits for it.
    caixas.answer(qv::Yes);
    f.Close();
    EXPECT_EQ(caixas.texts(), QStringList({"Existem registros que não estão gravados, deseja grava-los?"}));
    EXPECT_EQ(banco("SELECT MODENCERRAMENTO FROM RELAUDIOMETRICOMODELO WHERE MODCODIGO = 2").toString(),
        "{\\rtf1\\ansi Editado 2}");

    // No: the change is dropped.
    TfrmModeloRelAudiometrico g;
    g.show();
    QApplication::processEvents();
    g.btnAltModelo->click();
    caixas.clear();
    caixas.answer(qv::No);
    g.Close();
    EXPECT_EQ(caixas.count(), 1);
    // The third edit would have stored "Editado 3"; finding the text the model was created with
    // shows that No dropped it.
    EXPECT_EQ(banco("SELECT COALESCE(MODINTRODUCAO, '') FROM RELAUDIOMETRICOMODELO WHERE MODCODIGO = 1").toString(),
        "{\\rtf1\\ansi Introdu\\'e7\\'e3o do modelo Padrão.}");
}
