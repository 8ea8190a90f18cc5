// The exam catalogue's screens through their widgets against the stand-in with
// the demo customer's exams: the several-exam search by name in single and
// multi-select mode.
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/acesso.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "medicine/exames/cadastros.h"
#include "medicine/exames/pesqexame.h"
#include "medicine/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/screenshot.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using qv::contratos::medicina::PesquisarExame;
using qv::data::TClientDataSet;
using registrotest::Como;
using registrotest::QuandoModal;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class Exames : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        if (HasFatalFailure())
            return;
        qv::registry::RegistraSubsistema();
        qv::medicine::RegistraSubsistema();
        acesso.Suporte = true;
        acesso.Instala();
        caixas.clear();
    }
    void TearDown() override
    {
        SetAcessoTelas({});
        registrotest::Servidor::TearDown();
    }
    static void digita(QWidget* w, const QString& texto)
    {
        auto* e = qobject_cast<QLineEdit*>(w);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
    }
    TTabelaNivelAcesso acesso;
    qv::ScopedMessageRecorder caixas;

    // Types the text, picks the kind and presses Enter in the search box.
    static void pesquisa(TfrmPesqExame* f, const QString& tipo, const QString& texto)
    {
        f->cbxPesquisa->SetItemIndex(f->cbxPesquisa->findText(tipo));
        f->edtPesquisa->setFocus();
        f->edtPesquisa->selectAll();
        QTest::keyClick(f->edtPesquisa, Qt::Key_Delete);
        QTest::keyClicks(f->edtPesquisa, texto);
        QTest::keyClick(f->edtPesquisa, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The grid rows' commercial names.
    static QStringList nomes(TfrmPesqExame* f)
    {
        QStringList out;
        for (int r = 0; r < f->grdDados->model()->rowCount(); ++r)
            out << f->grdDados->Valor(r, QStringLiteral("EXANOMECOMERCIAL")).toString();
        return out;
    }
    static int linha(TfrmPesqExame* f, const QString& nome) { return static_cast<int>(nomes(f).indexOf(nome)); }
    // Space on the tick cell of the exam's row.
    static void alterna(TfrmPesqExame* f, const QString& nome)
    {
        const int r = linha(f, nome);
        ASSERT_GE(r, 0) << nome.toStdString();
        f->grdDados->setFocus();
        f->grdDados->setCurrentIndex(f->grdDados->model()->index(r, 0));
        QTest::keyClick(f->grdDados, Qt::Key_Space);
        QApplication::processEvents();
    }
    // The tick of the exam's row as the grid shows it.
    static bool marcado(TfrmPesqExame* f, const QString& nome)
    {
        const int r = linha(f, nome);
        return r >= 0 && f->grdDados->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    static QList<int> codigos(const PesquisarExame& p)
    {
        QList<int> out;
        for (const QVariant& v : p.EXAMES)
            out << v.toMap().value(QStringLiteral("EXACODIGO")).toInt();
        return out;
    }
};

TEST_F(Exames, SeveralExamsCollectedAcrossSearchesByName)
{
    ASSERT_TRUE(qv::contratos::Disponivel<PesquisarExame>());
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        EXPECT_EQ(f->windowTitle(), "Pesquisa  de Exames");
        EXPECT_EQ(f->cbxPesquisa->Text(), "Exame");
        EXPECT_TRUE(f->grdDados->Column(0).Visible);
        EXPECT_EQ(f->lblSelecionados->text(), "Selecione os exames para adicioná-los a lista.");
        pesquisa(f, QStringLiteral("Exame"), QStringLiteral("a"));
        EXPECT_EQ(nomes(f),
            QStringList({"Audiometria Tonal", "Acuidade Visual", "Hemograma Completo", "Espirometria",
                "Avaliação Psicológica"}));
        alterna(f, QStringLiteral("Audiometria Tonal"));
        alterna(f, QStringLiteral("Acuidade Visual"));
        EXPECT_EQ(f->lblSelecionados->text(), "Audiometria Tonal, Acuidade Visual");
        alterna(f, QStringLiteral("Acuidade Visual"));
        EXPECT_EQ(f->lblSelecionados->text(), "Audiometria Tonal");
        // Another search by code keeps the first tick.
        pesquisa(f, QStringLiteral("Código"), QStringLiteral("504"));
        EXPECT_EQ(nomes(f), QStringList({"Espirometria"}));
        alterna(f, QStringLiteral("Espirometria"));
        EXPECT_EQ(f->lblSelecionados->text(), "Audiometria Tonal, Espirometria");
        // Back to the whole list: the exams ticked before show their tick.
        pesquisa(f, QStringLiteral("Exame"), QString());
        EXPECT_TRUE(marcado(f, QStringLiteral("Audiometria Tonal")));
        EXPECT_TRUE(marcado(f, QStringLiteral("Espirometria")));
        EXPECT_FALSE(marcado(f, QStringLiteral("Acuidade Visual")));
        qv::ui::SaveScreenshot(f, QStringLiteral("/tmp/h14_pesqexame.png"));
        f->btnOK->click();
    });
    PesquisarExame p;
    p.SELECAOMULTIPLA = true;
    ASSERT_TRUE(qv::contratos::Chama(p));
    EXPECT_EQ(codigos(p), (QList<int>{501, 504}));
    const auto primeiro = qv::contratos::medicina::TExame::DeMapa(p.EXAMES.value(0).toMap());
    EXPECT_EQ(primeiro.ExaNomeComercial, "Audiometria Tonal");
    EXPECT_EQ(primeiro.ExaAteTipo, 2);
    EXPECT_EQ(p.EXAMES.value(1).toMap().value("EXAATETIPO").toInt(), 4);

    // Ticks of that search do not come back in the next one.
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        EXPECT_EQ(f->grdDados->model()->rowCount(), 0);
        pesquisa(f, QStringLiteral("Exame"), QString());
        EXPECT_FALSE(marcado(f, QStringLiteral("Audiometria Tonal")));
        EXPECT_TRUE(f->Selecionados().isEmpty());
        f->btnOK->click();
    });
    PesquisarExame nada;
    EXPECT_FALSE(qv::contratos::Chama(nada));
    EXPECT_TRUE(nada.EXAMES.isEmpty());

    // Cancelled after ticking: nothing handed over.
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        pesquisa(f, QStringLiteral("Exame"), QStringLiteral("hemo"));
        alterna(f, QStringLiteral("Hemograma Completo"));
        EXPECT_EQ(f->Selecionados().size(), 1);
        f->btnCancelar->click();
    });
    PesquisarExame cancelado;
    EXPECT_FALSE(qv::contratos::Chama(cancelado));
    EXPECT_TRUE(cancelado.EXAMES.isEmpty());
}

TEST_F(Exames, SingleExamIsTheCurrentRow)
{
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        EXPECT_FALSE(f->grdDados->Column(0).Visible);
        EXPECT_FALSE(f->lblSelecionados->isVisibleTo(f));
        pesquisa(f, QStringLiteral("Exame"), QStringLiteral("VISUAL"));
        EXPECT_EQ(nomes(f), QStringList({"Acuidade Visual"}));
        f->btnOK->click();
    });
    PesquisarExame p;
    p.SELECAOMULTIPLA = false;
    ASSERT_TRUE(qv::contratos::Chama(p));
    ASSERT_EQ(p.EXAMES.size(), 1);
    const auto e = qv::contratos::medicina::TExame::DeMapa(p.EXAMES.first().toMap());
    EXPECT_EQ(e.ExaCodigo, 502);
    EXPECT_EQ(e.ExaNomeComercial, "Acuidade Visual");
    EXPECT_EQ(e.ExaAteTipo, 1);

    // A double click on a row closes with it.
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) {
        auto* f = Como<TfrmPesqExame>(w);
        pesquisa(f, QStringLiteral("Exame"), QString());
        const QRect r = f->grdDados->visualRect(f->grdDados->model()->index(linha(f, "Espirometria"), 1));
        QTest::mouseClick(f->grdDados->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f->grdDados->viewport(), Qt::LeftButton, {}, r.center());
    });
    QList<TfrmPesqExame::TExame> lista{TfrmPesqExame::TExame(9, QStringLiteral("já na lista"), 4)};
    ASSERT_TRUE(TfrmPesqExame::PesquisarExame(lista, false));
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[1].ExaCodigo, 504);

    // OK on an empty list, and on a code that is no number (searched as 0).
    for (const char* texto : {"zzz", "abc"}) {
        QuandoModal(QStringLiteral("frmPesqExame"), [texto](QWidget* w) {
            auto* f = Como<TfrmPesqExame>(w);
            pesquisa(f, QString::fromLatin1(texto) == "abc" ? QStringLiteral("Código") : QStringLiteral("Exame"),
                QString::fromLatin1(texto));
            EXPECT_EQ(f->grdDados->model()->rowCount(), 0) << texto;
            f->btnOK->click();
        });
        PesquisarExame vazio;
        vazio.SELECAOMULTIPLA = false;
        EXPECT_FALSE(qv::contratos::Chama(vazio)) << texto;
        EXPECT_TRUE(vazio.EXAMES.isEmpty()) << texto;
    }
    // OK before any search.
    QuandoModal(QStringLiteral("frmPesqExame"), [](QWidget* w) { Como<TfrmPesqExame>(w)->btnOK->click(); });
    EXPECT_FALSE(TfrmPesqExame::PesquisarExame(lista, false));
    EXPECT_EQ(lista.size(), 2);
}

TEST_F(Exames, SmallRegistersListTheCustomerRowsAndCheckBeforeSaving)
{
    for (const char* tela : {"TfrmTipoExameManut", "TfrmPorteExameManut", "TfrmDeficienciaCadastro"})
        EXPECT_TRUE(qv::core::TelaRegistrada(QString::fromLatin1(tela))) << tela;

    // Size classes: description and value are required.
    {
        TfrmPorteExameManut f;
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.windowTitle(), "Cadastro - Porte de Exame");
        TClientDataSet* ds = f.ListDataSet();
        ASSERT_TRUE(ds->Active());
        const int antes = ds->RecordCount();
        f.btnIncluir->click();
        ASSERT_EQ(ds->State(), qv::data::DataSetState::Insert) << caixas.texts().join('|').toStdString();
        EXPECT_EQ(ds->FieldByName("CLICODIGO")->AsInteger(), Sessao.CliCodigo);
        digita(f.edtPorDescricao, QStringLiteral("   "));
        f.btnGravar->click();
        EXPECT_EQ(caixas.texts().value(caixas.texts().size() - 1), "Descrição de Porte inválida. Verifique");
        digita(f.edtPorDescricao, QStringLiteral("1A"));
        f.btnGravar->click();
        EXPECT_EQ(caixas.texts().value(caixas.texts().size() - 1), "Valor de Porte inválido. Verifique");
        EXPECT_EQ(ds->State(), qv::data::DataSetState::Insert);
        digita(f.edtPorValor, QStringLiteral("120,00"));
        f.btnGravar->click();
        EXPECT_EQ(ds->State(), qv::data::DataSetState::Browse) << caixas.texts().join('|').toStdString();
        qv::ui::SaveScreenshot(&f, QStringLiteral("/tmp/h14_porte.png"));
        f.Close();
        TfrmPorteExameManut outra;
        outra.show();
        QApplication::processEvents();
        EXPECT_EQ(outra.ListDataSet()->RecordCount(), antes + 1);
        ASSERT_TRUE(outra.ListDataSet()->Locate("PORDESCRICAO", QStringLiteral("1A")));
        EXPECT_DOUBLE_EQ(outra.ListDataSet()->FieldByName("PORVALOR")->AsFloat(), 120.0);
        EXPECT_GT(outra.ListDataSet()->FieldByName("PORCODIGO")->AsInteger(), 0);
    }
    // Exam types and disabilities: a new row of the customer is stored.
    {
        TfrmTipoExameManut f;
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.windowTitle(), "Cadastro - Tipo de Exame");
        f.btnIncluir->click();
        digita(f.edtTexDescricao, QStringLiteral("Laboratorial"));
        f.btnGravar->click();
        EXPECT_EQ(f.ListDataSet()->State(), qv::data::DataSetState::Browse) << caixas.texts().join('|').toStdString();
        f.Close();
        TfrmTipoExameManut outra;
        outra.show();
        QApplication::processEvents();
        EXPECT_TRUE(outra.ListDataSet()->Locate("TEXDESCRICAO", QStringLiteral("Laboratorial")));
        EXPECT_EQ(outra.ListDataSet()->FieldByName("CLICODIGO")->AsInteger(), Sessao.CliCodigo);
    }
    {
        TfrmDeficienciaCadastro f;
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.windowTitle(), "Cadastro - Deficiência");
        f.btnIncluir->click();
        digita(f.edtDefDescricao, QStringLiteral("Auditiva unilateral"));
        f.btnGravar->click();
        EXPECT_EQ(f.ListDataSet()->State(), qv::data::DataSetState::Browse) << caixas.texts().join('|').toStdString();
        f.Close();
        TfrmDeficienciaCadastro outra;
        outra.show();
        QApplication::processEvents();
        // The description is kept with each word capitalised, as the field asks.
        EXPECT_TRUE(outra.ListDataSet()->Locate("DEFDESCRICAO", QStringLiteral("Auditiva Unilateral")));
    }
}

} // namespace
