// The demo database as a clinic would have entered it through the screens: a
// new user who opens any demo company, employee, risk analysis or exam and
// saves it unchanged is not refused; the clinical exam of the demo is the exam
// attended as one.
#include "app/subsistemas.h"
#include "core/testing/passeio.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/lista/analiseriscocadastro.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace qvtest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class DemoPelasTelas : public PasseioPrograma {
public:
    void Registra() override { qv::app::RegistraSubsistemas(); }

    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    QList<int> codigos(const QString& sql)
    {
        QList<int> out;
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        for (const QVariantList& r : app->db().query(sql))
            out << r.value(0).toInt();
        return out;
    }
    static void foto(QWidget* w, const QString& nome)
    {
        w->grab().save(qv::testing::outputDir(QStringLiteral("passeio")) + QLatin1Char('/') + nome);
    }
    // A register's list searched by code (the first search kind), Enter in the
    // search box: the row of that code current.
    static bool achaPorCodigo(QWidget* tela, const char* campo, int codigo)
    {
        auto* tipo = acha<QComboBox>(tela, "cbxTipoPesquisa");
        tipo->setCurrentIndex(0);
        digita(acha<QLineEdit>(tela, "edtPesquisa"), QString::number(codigo));
        clica(acha<QAbstractButton>(tela, "btnPesquisar"));
        auto* grade = acha<qv::ui::TDBGrid>(tela, "cxGridDados");
        qv::data::TDataSet* ds = grade->DataSource()->DataSet();
        return ds->Active() && ds->Locate(QString::fromLatin1(campo), codigo);
    }
    // "Editar" and "Gravar" on the current row: no message, back on the list.
    void editaGrava(QWidget* tela, const QString& oque)
    {
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_EQ(caixas.count(), 0) << oque.toStdString() << ": " << textos().toStdString();
        if (acha<qv::ui::TPageControl>(tela, "pcDadosGerais")->ActivePage() != acha<QWidget>(tela, "tsCadastro")) {
            ADD_FAILURE() << oque.toStdString() << " still in maintenance";
            clica(acha<QAbstractButton>(tela, "btnCancelar"));
        }
    }
};

} // namespace

// Every demo company of the demo núcleo, and every demo exam, opened with
// "Editar" and saved with "Gravar" as they are.
TEST_F(DemoPelasTelas, EveryCompanyAndExamSavesAsShipped)
{
    const QList<int> empresas = codigos(QStringLiteral("SELECT EMPCODIGO FROM EMPRESA WHERE NUCCODIGO = 1 "
                                                       "ORDER BY EMPCODIGO"));
    ASSERT_GE(empresas.size(), 5);
    // The billing demos' companies without medicine: 20002 (issue 84) and
    // 23503, the monthly invoice's company without any module (issue 90).
    const QList<int> semMedicina = codigos(QStringLiteral("SELECT EMPCODIGO FROM EMPRESA WHERE NUCCODIGO = 1 AND "
                                                          "COALESCE(EMPMEDICINA, 1) = 0 ORDER BY EMPCODIGO"));
    EXPECT_EQ(semMedicina, (QList<int>{20002, 23503}));
    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        for (int e : empresas) {
            SCOPED_TRACE(e);
            ASSERT_TRUE(achaPorCodigo(tela, "EMPCODIGO", e));
            if (semMedicina.contains(e)) {
                // The register refuses a company without the medicine module.
                caixas.clear();
                clica(acha<QAbstractButton>(tela, "btnAlterar"));
                clica(acha<QAbstractButton>(tela, "btnGravar"));
                EXPECT_EQ(textos(), QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"));
                clica(acha<QAbstractButton>(tela, "btnCancelar"));
                continue;
            }
            editaGrava(tela, QStringLiteral("empresa %1").arg(e));
        }
        foto(tela, QStringLiteral("demo_clientes.png"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    // What the register requires of each, stored as saved.
    for (int e : empresas) {
        SCOPED_TRACE(e);
        EXPECT_FALSE(banco(QStringLiteral("SELECT COALESCE(CNACODIGO, '') FROM EMPRESA WHERE EMPCODIGO = ?"), {e})
                         .toString()
                         .isEmpty());
        const int medico
            = banco(QStringLiteral("SELECT COALESCE(EMPMEDICO, 0) FROM EMPRESA WHERE EMPCODIGO = ?"), {e}).toInt();
        EXPECT_TRUE(medico >= 1 && medico <= 3) << medico;
    }

    const QList<int> exames = codigos(QStringLiteral("SELECT EXACODIGO FROM EXAME WHERE CLICODIGO = 1 "
                                                     "ORDER BY EXACODIGO"));
    ASSERT_GE(exames.size(), 8);
    abreTela("dxbtnExames", "frmExameCadastro", [&](QWidget* tela) {
        for (int x : exames) {
            SCOPED_TRACE(x);
            ASSERT_TRUE(achaPorCodigo(tela, "EXACODIGO", x));
            editaGrava(tela, QStringLiteral("exame %1").arg(x));
        }
        foto(tela, QStringLiteral("demo_exames.png"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    // The one exam attended as the clinical exam is the clinical exam, and no
    // laboratory exam is attended as one.
    // (540 is the eSocial demo's occupational clinical exam.)
    EXPECT_EQ(codigos(QStringLiteral("SELECT EXACODIGO FROM EXAME WHERE CLICODIGO = 1 AND EXAATETIPO = 3")),
        QList<int>({503, 540}));
    EXPECT_EQ(banco(QStringLiteral("SELECT EXANOMECOMERCIAL FROM EXAME WHERE EXACODIGO = 503")).toString(),
        QStringLiteral("Exame Clínico"));
    EXPECT_EQ(banco(QStringLiteral("SELECT EXANOMECOMERCIAL FROM EXAME WHERE EXACODIGO = 540")).toString(),
        QStringLiteral("Exame Clínico Ocupacional"));
    EXPECT_EQ(
        banco(QStringLiteral("SELECT EXAATETIPO FROM EXAME WHERE EXANOMECOMERCIAL = 'Hemograma Completo'")).toInt(), 4);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Every demo employee of the demo núcleo opened in the employee register and
// saved with "Editar" and "Gravar" of his data dialog as he is.
TEST_F(DemoPelasTelas, EveryEmployeeSavesAsShipped)
{
    const QList<int> funcionarios
        = codigos(QStringLiteral("SELECT f.FUNCODIGO FROM FUNCIONARIO f JOIN EMPRESA e ON e.EMPCODIGO = f.EMPCODIGO "
                                 "WHERE e.NUCCODIGO = 1 ORDER BY f.FUNCODIGO"));
    ASSERT_GE(funcionarios.size(), 5);
    // The eSocial demo's employee with the invalid CPF (42): the register
    // refuses him, as the eSocial generation refuses his events.
    const QList<int> cpfInvalido = {42};
    abreTela("btnCadFuncionario", "frmFuncionarioCadastro", [&](QWidget* tela) {
        auto* cadastro = qobject_cast<TfrmFuncionarioCadastro*>(tela);
        ASSERT_NE(cadastro, nullptr);
        for (int f : funcionarios) {
            SCOPED_TRACE(f);
            // As the search (F3) leaves the register: the employee shown.
            cadastro->AbreFuncionario(f);
            QApplication::processEvents();
            bool dialogo = false;
            QuandoModal(QStringLiteral("frmFuncionarioManut"), [&](QWidget* d) {
                dialogo = true;
                caixas.clear();
                clica(acha<QAbstractButton>(d, "btnGravar"));
                if (cpfInvalido.contains(f)) {
                    EXPECT_EQ(textos(), QStringLiteral("CPF inválido!"));
                    EXPECT_TRUE(d->isVisible());
                    clica(acha<QAbstractButton>(d, "btnCancelar"));
                    return;
                }
                EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
                if (d->isVisible()) {
                    ADD_FAILURE() << "employee " << f << " not saved: " << textos().toStdString();
                    clica(acha<QAbstractButton>(d, "btnCancelar"));
                }
            });
            clica(acha<QAbstractButton>(tela, "btnAltFuncionario"));
            EXPECT_TRUE(dialogo);
        }
        foto(tela, QStringLiteral("demo_funcionarios.png"));
        tecla(Qt::Key_Escape);
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// Every demo risk analysis of the demo núcleo's companies: its company found by
// code, the analysis clicked, "Editar" -> "Analise de Risco" and "Gravar" of
// the editor, as it is (the CNAE of each is one of the register's).
TEST_F(DemoPelasTelas, EveryRiskAnalysisSavesAsShipped)
{
    QList<QPair<int, int>> analises;
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        for (const QVariantList& r :
            app->db().query(QStringLiteral("SELECT a.EMPCODIGO, a.ANACODIGO FROM ANALISERISCO a JOIN EMPRESA e ON "
                                           "e.EMPCODIGO = a.EMPCODIGO WHERE e.NUCCODIGO = 1 ORDER BY a.ANACODIGO")))
            analises << qMakePair(r.value(0).toInt(), r.value(1).toInt());
    }
    ASSERT_GE(analises.size(), 3);
    const QList<int> bloqueadas = codigos(QStringLiteral("SELECT EMPCODIGO FROM EMPRESA WHERE EMPBLOQGERAL = 1"));
    abreTela("dxbtnAnaliseRisco", "frmAnaliseRiscoCadastro", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmAnaliseRiscoCadastro*>(w);
        ASSERT_NE(t, nullptr);
        for (const auto& [empresa, analise] : analises) {
            SCOPED_TRACE(analise);
            digita(t->edtPesquisa, QString::number(empresa));
            t->cbxTipoPesquisa->setCurrentIndex(TfrmAnaliseRiscoCadastro::Codigo);
            foca(t->cbxTipoPesquisa);
            QTest::keyClick(t->cbxTipoPesquisa, Qt::Key_Return);
            auto* ge = t->dbgEmpresas;
            for (int r = 0; r < ge->model()->rowCount(); ++r)
                if (ge->Valor(r, QStringLiteral("EMPCODIGO")).toInt() == empresa)
                    QTest::mouseClick(
                        ge->viewport(), Qt::LeftButton, {}, ge->visualRect(ge->model()->index(r, 1)).center());
            auto* ga = t->dbgAnaliseRisco;
            for (int r = 0; r < ga->model()->rowCount(); ++r)
                if (ga->Valor(r, QStringLiteral("ANACODIGO")).toInt() == analise) {
                    ga->scrollTo(ga->model()->index(r, 1));
                    QTest::mouseClick(
                        ga->viewport(), Qt::LeftButton, {}, ga->visualRect(ga->model()->index(r, 1)).center());
                }
            ASSERT_EQ(
                dmArqAnaliseRisco->cdsAnaliseRisco->FieldByName(QStringLiteral("ANACODIGO"))->AsInteger(), analise);
            bool editor = false;
            QuandoModal(QStringLiteral("frmAnaliseRiscoManut"), [&](QWidget* d) {
                editor = true;
                auto* gravar = acha<QAbstractButton>(d, "btnGravar");
                if (bloqueadas.contains(empresa)) {
                    // The company blocked in its register (the demo's restricted
                    // bakery): its analysis is shown read only, and the user told.
                    EXPECT_TRUE(caixas.texts().contains(QStringLiteral("Empresa com Restrição no cadastro!")))
                        << textos().toStdString();
                    EXPECT_FALSE(gravar->isVisible() && gravar->isEnabled());
                    clica(acha<QAbstractButton>(d, "btnSair"));
                    return;
                }
                caixas.clear();
                clica(gravar);
                EXPECT_EQ(caixas.count(), 0) << "analysis " << analise << ": " << textos().toStdString();
                if (d->isVisible())
                    clica(acha<QAbstractButton>(d, "btnSair"));
                if (d->isVisible()) {
                    caixas.answer(qv::Yes);
                    clica(acha<QAbstractButton>(d, "btnCancelar"));
                }
            });
            caixas.clear();
            clicaMenu(t->btnAlterar, QStringLiteral("Analise de Risco"));
            EXPECT_TRUE(espera([&] { return editor; })) << textos().toStdString();
            QApplication::processEvents();
        }
        foto(w, QStringLiteral("demo_analises.png"));
        clica(t->btnSair);
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
