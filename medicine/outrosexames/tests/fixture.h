/*
 * Puts a test in front of the exam screens with known data, a known time and no real printer.
 * SetUp starts the clinical base and installs the access rights. A test then adds exams with
 * complementar, opens the employee through the register or straight in the clinical dataset, and
 * acts with simulated clicks and keys. capturaSaida must be called before the first print, because
 * it installs the hooks that lead output to PDF files, which textoPdf turns back into text.
 * TearDown undoes the hooks and the form before the base goes down.
 */
#pragma once
// What the tests of the other exam screens share: the stand-in server with
// the clinical module, the employee register on employee 1 (company 1), a
// fixed clock, the report seams that turn a preview or a print into a PDF read
// back with pdftotext, and the screenshots.
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/previas.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionarioexames.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace examestest {

using qv::data::TClientDataSet;
using registrotest::QuandoModal;

// The fixture's clock starts on this day at 9:00. The default date of complementar spells the same
// day as text, so a change here has to be made there too.
inline const QDate kHoje(2026, 12, 16);

class Exames : public medicinetest::Clinico, public qvtest::CapturaPrevias {
protected:
    Exames() : Clinico(QDateTime(kHoje, QTime(9, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so the failure is checked
        // here before the access table is installed on a half-built fixture.
        if (HasFatalFailure())
            return;
        for (const char* c : {"05001001", "05001002", "05001003", "05001004", "05001009", "05003001"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
    }
    void TearDown() override
    {
        // The hooks are lambdas that capture this fixture, so they are taken out before it is
        // destroyed and cannot be called by a later test.
        qv::report::setPrintDialogHook(nullptr);
        qv::report::setPrinterSetupHook(nullptr);
        LiberaPrevias();
        // The register goes first, while the clinical module and the server that its datasets use
        // are still up.
        form.reset();
        medicinetest::Clinico::TearDown();
    }
    void sql(const QString& texto, const QVariantList& v = {}) { server->db().exec(texto, v); }
    QVariant banco(const QString& texto, const QVariantList& v = {}) { return server->db().scalar(texto, v); }
    // A complementary exam of employee 1 of that catalogue exam, by professional 4.
    void complementar(int codigo, int exame, int kind, const char* nome, const char* realizado = "2026-12-16T00:00:00")
    {
        // The catalogue exam is inserted just when its code is not there yet, so two complementary
        // exams can share one catalogue entry, and a code already in the data keeps its own name
        // and kind.
        if (banco(QStringLiteral("SELECT COUNT(*) FROM EXAME WHERE EXACODIGO = ?"), {exame}).toInt() == 0)
            sql(QStringLiteral(
                    "INSERT INTO EXAME (EXACODIGO, CLICODIGO, EXANOMECOMERCIAL, EXAATETIPO) VALUES (?, 1, ?, ?)"),
                {exame, QString::fromUtf8(nome), kind});
        sql(QStringLiteral(
                "INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO, EXACODIGO, "
                "FEADTENCAMINHADO, FEADTREALIZADO, FEAREALIZADO, FEATIPOEXAME) VALUES (?, 1, 4, ?, ?, ?, 1, 2)"),
            {codigo, exame, QString::fromLatin1(realizado), QString::fromLatin1(realizado)});
    }
    void abreRegistro(int funcionario = 1)
    {
        form = std::make_unique<TfrmFuncionarioCadastro>();
        form->show();
        QApplication::processEvents();
        form->AbreFuncionario(funcionario);
        // The page is chosen after the employee is opened, and the pending events are handled so
        // that the grid is ready for selecionaComplementar.
        form->pcExames->SetActivePage(form->abaExames->tsExaComplementar);
        QApplication::processEvents();
    }
    // The employee open in the clinical module without the register.
    void abreFuncionario(int funcionario = 1)
    {
        TClientDataSet* f = clinico->cdsFuncionario;
        f->Close();
        f->Params().ParamByName(QStringLiteral("FUNCODIGO")).SetValue(funcionario);
        f->Params().ParamByName(QStringLiteral("FEADATA")).SetValue(QDateTime(kHoje, QTime()));
        f->Open();
    }
    void selecionaComplementar(int codigo)
    {
        TClientDataSet* ds = clinico->cdsExaComplementar;
        ASSERT_TRUE(ds->Locate(QStringLiteral("FEACODIGO"), codigo)) << codigo;
        auto* g = form->abaExames->grdExaComplementar;
        // RecNo counts from 1 and the grid model's records from 0, hence the minus 1. The row is
        // then selected in the grid as a user would do it, and the last check proves that the
        // dataset still stands on the wanted exam.
        const int r = g->GridModel()->rowOf(ds->RecNo() - 1);
        g->selectionModel()->setCurrentIndex(
            g->model()->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        ASSERT_EQ(ds->FieldByName(QStringLiteral("FEACODIGO"))->AsInteger(), codigo);
    }
    void foto(QWidget* w, const char* nome)
    {
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("medicine") + "/" + nome)) << nome;
    }
    static void clica(QAbstractButton* b)
    {
        // The click lands 8 pixels from the left edge at half height, on a radio button's mark.
        // The middle of a wide radio button can lie beyond its text, where a click does nothing.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QApplication::processEvents();
    }
    static void escolhe(qv::ui::TRadioGroup* rg, int i) { clica(rg->Button(i)); }
    static void digita(QWidget* w, const QString& texto)
    {
        // Typing goes in at the cursor and keeps what the box holds. To replace a stored text, the
        // caller selects it first.
        w->setFocus();
        QTest::keyClicks(w, texto);
        QApplication::processEvents();
    }

    // Every preview and print of the test goes to PDFs: the preview's report
    // once prepared, the printer's output file. previas / impressos count them.
    void capturaSaida()
    {
        qv::report::setPrinterSetupHook([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            ultimoPdf = temp.filePath(QStringLiteral("impresso-%1.pdf").arg(++impressos));
            p.setOutputFileName(ultimoPdf);
        });
        qv::report::setPrintDialogHook([this](QPrinter&, QWidget*) {
            ++dialogos;
            return true;
        });
        CapturaDoModulo([this](int n) { return temp.filePath(QStringLiteral("previa-%1.pdf").arg(n)); });
    }
    QString textoPdf(const QString& arquivo)
    {
        // The final "-" makes pdftotext write to standard output, and simplified() folds line
        // breaks and runs of spaces into one space, so expected texts can be written on one line.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        p.waitForFinished(30000);
        const QString pasta = qv::testing::outputDir(QStringLiteral("medicine"));
        const QString copia = pasta + QStringLiteral("/")
            + QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name())
            + QStringLiteral("-%1.pdf").arg(++copias);
        // QFile::copy does not overwrite, so a copy left by an earlier run is removed first.
        QFile::remove(copia);
        QFile::copy(arquivo, copia);
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }

    qv::ScopedMessageRecorder caixas;
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TfrmFuncionarioCadastro> form;
    QTemporaryDir temp;
    int impressos = 0, dialogos = 0, copias = 0;
};

} // namespace examestest
