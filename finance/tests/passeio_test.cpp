// The registers that read the finance module's lists, walked as their users
// walk them through the program's main window against the stand-in: the client
// registry's "Dados Financeiro" tab of a demo company (rates typed key by key,
// the lists chosen, saved, read back from the stand-in and opened again), the
// núcleo parameters and the provider registry showing the demo accounts, cost
// centres, categories and payment conditions.
#include "core/main/subsistema.h"
#include "core/testing/passeio.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "platform/testing/testing.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

using namespace qvtest;
using namespace financetest;

namespace {

// The demo's accounts, as the lists show them: the registers' and the boletos' of each bank.
QStringList contasDaDemo()
{
    // The order matters as much as the names: both tests compare a whole combo box with this list,
    // so an account added, renamed or sorted differently in the demo data fails them.
    return {"Banco do Brasil - Cobrança", "Banco do Brasil - Conta Movimento", "Bradesco - Cobrança",
        "Caixa - Cobrança", "Caixa Interno", "Cartão Corporativo", "Itaú - Cobrança", "Santander - Cobrança",
        "Sicoob - Cobrança", "Sicredi - Cobrança"};
}

// Holds no state of its own; it adds to Passeio the steps both tests share, namely switching tabs,
// reading a combo box and joining the message texts into one string for failure output.
class PasseioFinanceiro : public Passeio {
public:
    // The qualified name is needed, because a plain foto would find this two-argument method first
    // and hide the three-argument function it forwards to.
    static void foto(QWidget* w, const QString& nome) { financetest::foto(w, QStringLiteral("finance/passeio"), nome); }
    // Finds the sheet by object name, then climbs its parents to the nearest page control and
    // activates it there. Controls on a page that is not active are hidden and could not be
    // clicked like a user's.
    static void abreAba(QWidget* tela, const char* pagina)
    {
        auto* aba = acha<qv::ui::TTabSheet>(tela, pagina);
        // ASSERT returns from this helper only, so after a missing tab the calling test still goes
        // on and may report further failures that follow from this one.
        ASSERT_NE(aba, nullptr);
        for (QWidget* p = aba->parentWidget(); p; p = p->parentWidget())
            if (auto* pc = qobject_cast<qv::ui::TPageControl*>(p)) {
                pc->SetActivePage(aba);
                // Stops at the innermost page control, so one further out that contains it keeps
                // its page.
                break;
            }
        QApplication::processEvents();
    }
    // Skips empty entries, so a blank row does not count: a box holding "", "30 dias" and "À
    // vista" gives two items. The order of the box is kept.
    static QStringList itens(QComboBox* c)
    {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            if (!c->itemText(i).isEmpty())
                r << c->itemText(i);
        return r;
    }
    // Every box shown, the printer notice included.
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
};

} // namespace

// Goes from screen to database and back: the lists are compared and chosen from, the rates typed,
// the record saved, the stored columns read with SQL, and a second opening shows that the form
// loads what was stored.
TEST_F(PasseioFinanceiro, ClientesDadosFinanceiroTaxasGravadasEReabertas)
{
    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        editaEmpresa(tela, 1);
        abreAba(tela, "tsDadosFinanceiro");
        EXPECT_FALSE(acha<QWidget>(tela, "lblFinanceiroIndisponivel")->isVisible());
        auto* conta = acha<QComboBox>(tela, "lcbContaCorrente");
        auto* centro = acha<QComboBox>(tela, "lcbCentroCusto");
        auto* condicao = acha<QComboBox>(tela, "lcbCondPagamento");
        auto* categoria = acha<QComboBox>(tela, "lcbCategoria");
        EXPECT_EQ(itens(conta), contasDaDemo());
        EXPECT_EQ(itens(centro),
            QStringList({"Administrativo", "Clínica", "Clínica > Exames Complementares",
                "Clínica > Exames Complementares > Audiometria"}));
        EXPECT_EQ(itens(condicao), QStringList({"30 dias", "30/60 dias", "À vista"}));
        // Only the number is checked here; the seven names are compared one by one in the test of
        // the núcleo parameters.
        EXPECT_EQ(itens(categoria).size(), 7);
        escolhe(conta, QStringLiteral("Caixa Interno"));
        escolhe(centro, QStringLiteral("Clínica > Exames Complementares"));
        escolhe(condicao, QStringLiteral("30/60 dias"));
        escolhe(categoria, QStringLiteral("Receitas > Serviços de Saúde Ocupacional"));

        // The company's own rates: "Ignorar parâmetros gerais" opens them.
        auto* ignora = acha<QCheckBox>(tela, "chkIgnorarParametro");
        // The click lands 6 pixels from the left edge at half height, on the box itself. A check
        // box ignores clicks beyond its label, so the centre of a wide one could miss.
        QTest::mouseClick(ignora, Qt::LeftButton, {}, QPoint(6, ignora->height() / 2));
        ASSERT_TRUE(ignora->isChecked());
        const struct {
            const char* caixa;
            const char* texto;
        } taxas[] = {{"edtFIN_INSS", "11"}, {"edtFIN_CSSL", "1"}, {"edtFIN_COFINS", "3"}, {"edtFIN_PIS", "0,65"},
            {"edtFIN_IRRF", "1,5"}};
        for (const auto& t : taxas) {
            QWidget* w = acha<QWidget>(tela, t.caixa);
            ASSERT_TRUE(w->isEnabled()) << t.caixa;
            // Typed with a decimal comma and stored as a whole number of ten-thousandths: "0,65"
            // becomes 6500, "1,5" becomes 15000 and "11" becomes 110000.
            digita(w, QString::fromUtf8(t.texto));
            tab();
        }
        auto* retem = acha<QCheckBox>(tela, "chkRetemPIS");
        QTest::mouseClick(retem, Qt::LeftButton, {}, QPoint(6, retem->height() / 2));
        foto(tela, QStringLiteral("clientes_dados_financeiro.png"));
        // Emptied just before saving, so that the count below covers only what the save itself
        // shows.
        caixas.clear();
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    // Rates at four decimals, exact; the flags 1 or 0; the lists' codes on the company.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT FIN_INSS || '/' || FIN_CSSL || '/' || FIN_COFINS || '/' || FIN_PIS || '/' || "
                             "FIN_IRRF FROM FINCLIENTE WHERE FIN_CODIGO = 1"))
            .toString(),
        QStringLiteral("110000/10000/30000/6500/15000"));
    // Joining with || gives NULL as soon as one part is NULL, so the two ticked flags must really
    // be stored. COALESCE lets the unticked FIN_RETEMINSS be either NULL or 0.
    EXPECT_EQ(
        banco(QStringLiteral("SELECT FINIGNORAPARAMETRO || '/' || FIN_RETEMPIS || '/' || COALESCE(FIN_RETEMINSS, 0) "
                             "FROM FINCLIENTE WHERE FIN_CODIGO = 1"))
            .toString(),
        QStringLiteral("1/1/0"));
    // The order is account, cost centre, payment condition, category. Each list numbers its own
    // rows, which is why 22501 can stand for both an account and a category.
    EXPECT_EQ(banco(QStringLiteral("SELECT CCOCODIGO || '/' || CCUCODIGO || '/' || CP_CODIGO || '/' || CATCODIGO FROM "
                                   "EMPRESA WHERE EMPCODIGO = 1"))
                  .toString(),
        QStringLiteral("22501/22502/22502/22501"));

    // Opened again: what was typed and chosen.
    abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
        editaEmpresa(tela, 1);
        abreAba(tela, "tsDadosFinanceiro");
        EXPECT_EQ(
            acha<QComboBox>(tela, "lcbCentroCusto")->currentText(), QStringLiteral("Clínica > Exames Complementares"));
        EXPECT_EQ(acha<QComboBox>(tela, "lcbCondPagamento")->currentText(), QStringLiteral("30/60 dias"));
        EXPECT_TRUE(acha<QCheckBox>(tela, "chkIgnorarParametro")->isChecked());
        EXPECT_TRUE(acha<QCheckBox>(tela, "chkRetemPIS")->isChecked());
        EXPECT_FALSE(acha<QCheckBox>(tela, "chkRetemINSS")->isChecked());
        auto* pis = acha<QDoubleSpinBox>(tela, "edtFIN_PIS");
        ASSERT_NE(pis, nullptr);
        // Compares only the start, since the box may show more decimals than were typed, such as
        // "0,6500".
        EXPECT_TRUE(pis->text().startsWith(QStringLiteral("0,65"))) << pis->text().toStdString();
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

TEST_F(PasseioFinanceiro, ParametrosDoNucleoEPrestadorMostramAsListasDoFinanceiro)
{
    abreTela("btnCadNucleoServico", "frmNucleoCadastro", [&](QWidget* tela) {
        bool viu = false;
        // Registered before the click that opens the dialog, because a modal dialog holds that
        // click until it closes. The handler therefore has to close the dialog itself, which it
        // does with btnCancelar.
        QuandoModal(QStringLiteral("frmNucleoParametroCadastro"), [&](QWidget* d) {
            viu = true; // the finance page is the first
            const struct {
                const char* caixa;
                QStringList esperado;
            } listas[] = {
                {"lcbCCOPADRAO", contasDaDemo()},
                {"lcbCCUPADRAO",
                    {"Administrativo", "Clínica", "Clínica > Exames Complementares",
                        "Clínica > Exames Complementares > Audiometria"}},
                {"lcbCATPADRAO",
                    {"Despesas", "Despesas > Pagamento de Prestadores", "Despesas > Prestadores de Serviço",
                        "Despesas > Prestadores de Serviço > Médicos Examinadores", "Receitas",
                        "Receitas > Serviços de Saúde Ocupacional",
                        "Receitas > Serviços de Saúde Ocupacional > Exames Ocupacionais"}},
                {"lcbCPAPADRAO", {"30 dias", "30/60 dias", "À vista"}},
                {"lcbCPAPADRAOBALCAO", {"30 dias", "30/60 dias", "À vista"}},
            };
            for (const auto& l : listas) {
                auto* c = acha<QComboBox>(d, l.caixa);
                ASSERT_NE(c, nullptr) << l.caixa;
                EXPECT_EQ(itens(c), l.esperado) << l.caixa;
                EXPECT_TRUE(c->toolTip().isEmpty()) << l.caixa;
            }
            foto(d, QStringLiteral("nucleo_parametros_financeiro.png"));
            clica(acha<QAbstractButton>(d, "btnCancelar"));
        });
        auto* parametros = acha<QAbstractButton>(tela, "btnParametros");
        // The parameters button may be usable only while the record is being edited, so editing is
        // started when needed; the cancel further down is likewise clicked only if it is
        // available.
        if (!parametros->isVisible() || !parametros->isEnabled())
            clica(acha<QAbstractButton>(tela, "btnAlterar"));
        clica(parametros);
        // Without this check a dialog that never opened would skip all the comparisons in the
        // handler and the test would still pass.
        EXPECT_TRUE(viu);
        if (auto* cancelar = acha<QAbstractButton>(tela, "btnCancelar"); cancelar->isVisible() && cancelar->isEnabled())
            clica(cancelar);
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });

    abreTela("dxbtnProfissionais", "frmProfissionalCadastro", [&](QWidget* tela) {
        auto* tipo = acha<QComboBox>(tela, "cbxTipoPesquisa");
        foca(tipo);
        tecla(Qt::Key_Return);
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        auto* conta = acha<QComboBox>(tela, "lcbContaCorrente");
        auto* centro = acha<QComboBox>(tela, "lcbCentroCusto");
        auto* condicao = acha<QComboBox>(tela, "lcbCondPagamento");
        EXPECT_TRUE(conta->isEnabled());
        // The boxes show each list's first field (the bank, the code), in the list's order.
        EXPECT_GE(conta->count(), 2);
        // Lower bounds on the raw count, which includes blank rows, unlike itens.
        EXPECT_GE(centro->count(), 3);
        // These are the codes of "30 dias", "30/60 dias" and "À vista" in that order, so the list
        // is not sorted by code. 22502 is also what the client registry stored for "30/60 dias".
        EXPECT_EQ(itens(condicao), QStringList({"22501", "22502", "22500"}));
        foto(tela, QStringLiteral("prestador_listas_financeiro.png"));
        // The answer is queued before the click, since any question comes up while the click is
        // still being handled.
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
