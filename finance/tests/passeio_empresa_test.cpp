// The billing dialogs of a client company, walked from the client registry of
// the main window's menu as billing staff walk them, against the stand-in: each
// billing tab's button opens the dialog, values are typed key by key, and what
// the stand-in stored is read back. Exam prices (the exam search, discounts and
// client values computed each way, the master user's unlock with its movement
// log), billing additionals (each required field, a closed period), recurring
// items (fields by kind, the active flag, kind 4, a closed period), sellers (a
// seller already linked, a commission edit, a refused apply) and the percentage
// adjustment of a recurring item (the value shown, ties to even, kind 5, both
// rows or neither). A screenshot of each dialog.
#include "core/admin/usuariomaster.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/main/subsistema.h"
#include "core/testing/passeio.h"
#include "finance/faturamento/ajustefatfixo.h"
#include "finance/faturamento/empexamemanut.h"
#include "finance/faturamento/empfaturamentomanut.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "platform/data/dataset.h"
#include "platform/data/decimal.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/subsistema.h"
#include "risk/subsistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace qvtest;
using namespace financetest;
using qv::data::Decimal;

namespace {

// Fixture shared by the walks below. Its helpers follow one pattern: the answer to a modal dialog
// is registered by window name through QuandoModal first, and the click that opens the dialog
// comes after, because that click returns only when the dialog has closed. A helper that answers a
// dialog must therefore be called before the click that needs it.
class PasseioFaturamentoEmpresa : public Passeio {
public:
    void Registra() override { RegistraSubsistemas({qv::risk::RegistraSubsistema}); }
    // Fixes the picture folder so that the tests pass just a file name. The call must stay
    // qualified: this member hides the namespace function of the same name, and an unqualified
    // call with three arguments would not compile.
    static void foto(QWidget* w, const QString& nome) { financetest::foto(w, QStringLiteral("finance/passeio"), nome); }
    // The text of the newest message box, or an empty string when there was none, so last() is not
    // called on an empty list. The tests clear caixas before the click they judge; otherwise a
    // message left from an earlier step could satisfy the check.
    QString ultima() const { return caixas.count() ? caixas.last().text : QString(); }
    // The client registry on company 1, the tab in front, then fn; closed afterwards.
    void naAba(const char* aba, std::function<void(QWidget*)> fn)
    {
        // The company is put into edit before the tab is opened, and fn runs while the registry is
        // still in that state. Both arguments are captured by reference, which holds because the
        // walk is over before naAba returns.
        abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
            editaEmpresa(tela, 1);
            abreAba(tela, aba);
            fn(tela);
            // Cancelling leaves the edit begun above so the screen can be closed. It does not undo
            // what the tab's dialogs stored: the additional's row is queried after this point and
            // is still there.
            clica(acha<QAbstractButton>(tela, "btnCancelar"));
            clica(acha<QAbstractButton>(tela, "btnFechar"));
        });
    }
    // The master user's dialog answered: the demo administrator, or a wrong password.
    static void mestre(bool certo)
    {
        // Serves one opening of the dialog, so the tests call it again before each unlock. The
        // flag is captured by value since the handler runs after this function has returned.
        QuandoModal(QStringLiteral("frmAutenticaUsuMaster"), [certo](QWidget* w) {
            auto* m = qobject_cast<TfrmAutenticaUsuMaster*>(w);
            digita(m->edtUsuario, QStringLiteral("demo"));
            digita(m->edtSenha, certo ? QStringLiteral("demo123") : QStringLiteral("errada"));
            clica(m->btnAutentica);
        });
    }
    // The reason dialog answered with a reason, or cancelled (empty).
    static void motivo(const QString& texto)
    {
        // Needed only after an accepted master user: the refused attempt and the repeated unlock
        // register no reason. The text is copied into the handler, which outlives this call.
        QuandoModal(QStringLiteral("frmEmpMovMotivo"), [texto](QWidget* w) {
            auto* m = qobject_cast<TfrmEmpMovMotivo*>(w);
            if (texto.isEmpty()) {
                clica(m->btnCancelar);
                return;
            }
            digita(m->mmMotivo, texto);
            clica(m->btnGravar);
        });
    }
    // An option clicked on its round mark, as the mouse picks it.
    static void escolheOpcao(QRadioButton* b)
    {
        // A failed ASSERT in a void helper leaves only the helper. The test itself goes on, with
        // the failure recorded.
        ASSERT_NE(b, nullptr);
        // Without a position the click would land in the middle of the widget, which can lie
        // beyond the mark and its text when the control is stretched. Eight pixels in and at half
        // height hits the mark.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        // Proves that the click arrived. Without this, the later checks would be made against
        // whichever option was chosen before.
        ASSERT_TRUE(b->isChecked()) << b->text().toStdString();
    }
    // The dataset behind the exam dialog. The tests read it to tell a null discount from a zero
    // one, which the number boxes show alike as 0.
    qv::data::TClientDataSet* exames() const { return dmArqAdmCadEmpresa->cdsEmpExame; }
};

} // namespace

// Three openings of the exam dialog build on one another: the first creates the company's price
// row for exam 32300, the second edits that same row into fixed values, and the third adds exam
// 32301. The middle part depends on the first having saved.
TEST_F(PasseioFaturamentoEmpresa, PrecosDeExameDescontosELiberacaoPeloMestre)
{
    // One exam has a table value of 200, which makes the percentages easy to follow, and the other
    // has 0, for which no percentage can be computed. These prices are in whole currency units,
    // unlike the FATVALOR columns further down, which hold cents.
    executa(QStringLiteral("INSERT INTO EXAME (EXACODIGO, CLICODIGO, NUCCODIGO, EXACBHPM, EXANOMECOMERCIAL, EXAVALOR) "
                           "VALUES (32300, 1, 1, '40301000', 'Avaliação Psicossocial', 200), "
                           "(32301, 1, 1, '40301001', 'Cortesia Ocupacional', 0)"));
    // The description the unlock writes, made of the master user's name and the exam's. Searching
    // by it finds the movements of this unlock whatever their title.
    const QString descricao
        = QStringLiteral("Desconto dado pelo Usuário Usuário Demonstração no Exame Avaliação Psicossocial");
    // Counts company 1's movements by title, as the title tells where the unlock was asked from: a
    // kind's label gives the name of that kind, the button in a freshly opened dialog gives
    // "Exames da Empresa".
    auto movimentos = [&](const char* titulo) {
        return banco(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTACAO WHERE EMPCODIGO = 1 AND MOVTITULO = ?"),
            {QString::fromUtf8(titulo)})
            .toInt();
    };
    naAba("tsExames", [&](QWidget* tela) {
        QuandoModal(QStringLiteral("frmEmpExameManut"), [&](QWidget* d) {
            auto* f = qobject_cast<TfrmEmpExameManut*>(d);
            ASSERT_NE(f, nullptr);
            // Locked until a master user unlocks them.
            for (int t = 0; t < TfrmEmpExameManut::NumTipos; ++t)
                EXPECT_FALSE(f->edtValor[t]->isEnabled() || f->edtDesconto[t]->isEnabled()) << t;
            EXPECT_FALSE(f->rgTipoDesc->isEnabled());

            // Without an exam nothing is saved.
            caixas.clear();
            // The refusal must both name the missing exam and put the focus on the search button,
            // with the dialog left open for another try.
            clica(f->btnGravar);
            EXPECT_EQ(ultima(), QStringLiteral("Exame Inválido!"));
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->focusWidget(), f->btnPesqExame);

            // The exam search fills the exam and its table value everywhere.
            QuandoModal(QStringLiteral("frmExamePesquisa"), [](QWidget* p) {
                digita(acha<QLineEdit>(p, "edtPesquisa"), QStringLiteral("Psicossocial"));
                // Return runs the search on part of the name, so that OK has the exam found to
                // take back to the dialog.
                tecla(Qt::Key_Return);
                clica(acha<QAbstractButton>(p, "btnOK"));
            });
            clica(f->btnPesqExame);
            EXPECT_EQ(f->edtEXACODIGO->text(), QStringLiteral("32300"));
            EXPECT_EQ(f->edtEXANOMECOMERCIAL->text(), QStringLiteral("Avaliação Psicossocial"));
            EXPECT_DOUBLE_EQ(f->edtEXAVALOR->value(), 200.0);
            for (int t = 0; t < TfrmEmpExameManut::NumTipos; ++t)
                EXPECT_DOUBLE_EQ(f->edtValor[t]->value(), 200.0) << t;

            // The master user refused: nothing unlocked, nothing logged.
            mestre(false);
            // No reason is registered here, because a refused master user must not lead to the
            // reason dialog.
            QTest::mouseClick(f->lblDesconto[TfrmEmpExameManut::Admissional], Qt::LeftButton);
            EXPECT_FALSE(f->edtDesconto[TfrmEmpExameManut::Admissional]->isEnabled());
            // The reason cancelled: still locked, no movement row.
            mestre(true);
            motivo(QString());
            QTest::mouseClick(f->lblDesconto[TfrmEmpExameManut::Admissional], Qt::LeftButton);
            EXPECT_FALSE(f->edtDesconto[TfrmEmpExameManut::Admissional]->isEnabled());
            EXPECT_EQ(movimentos("Desconto em Admissional"), 0);
            // The count by title alone would miss a row logged under another title, so the
            // description is looked up as well.
            EXPECT_EQ(
                banco(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTACAO WHERE MOVDESCRICAO = ?"), {descricao}).toInt(),
                0);
            // With the reason: logged with it, every edit unlocked.
            mestre(true);
            motivo(QStringLiteral("Contrato anual renovado"));
            QTest::mouseClick(f->lblDesconto[TfrmEmpExameManut::Admissional], Qt::LeftButton);
            // The click was on the Admissional label alone, yet the unlock covers the value and
            // the discount of all the kinds.
            for (int t = 0; t < TfrmEmpExameManut::NumTipos; ++t)
                EXPECT_TRUE(f->edtValor[t]->isEnabled() && f->edtDesconto[t]->isEnabled()) << t;
            EXPECT_TRUE(f->rgTipoDesc->isEnabled());
            EXPECT_EQ(movimentos("Desconto em Admissional"), 1);
            EXPECT_EQ(banco(QStringLiteral("SELECT MOVMOTIVO || '|' || USUCODIGO FROM MOVIMENTACAO WHERE "
                                           "MOVTITULO = 'Desconto em Admissional'"))
                          .toString(),
                QStringLiteral("Contrato anual renovado|1"));
            // Every movement of this unlock carries the reason (none logged without it).
            EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTACAO WHERE MOVDESCRICAO = ? AND "
                                           "COALESCE(MOVMOTIVO, '') <> 'Contrato anual renovado'"),
                          {descricao})
                          .toInt(),
                0);
            // Again on a kind already unlocked (the button): the master user is
            // asked, nothing more is logged and no reason is asked.
            mestre(true);
            // Counts the whole table, without a filter, so that an extra row of whatever title or
            // company would show as a difference after the click.
            const int antes = banco(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTACAO")).toInt();
            clica(f->btnLiberaDesconto);
            EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTACAO")).toInt(), antes);
            // The button keeps to the kind whose label was clicked last, here still Admissional,
            // and its hint says so.
            EXPECT_EQ(f->btnLiberaDesconto->toolTip(), QStringLiteral("Liberar Desconto Admissional"));

            // Table value 200: a discount typed gives the value, a value typed the
            // discount; to the cent half to even, discounts to four places.
            const struct {
                int tipo;
                bool desconto; // typed into the discount, else into the value
                const char* texto;
                double valor, percentual;
            } casos[] = {
                {TfrmEmpExameManut::Admissional, true, "15", 170.00, 15},
                {TfrmEmpExameManut::Periodico, false, "150", 150.00, 25},
                {TfrmEmpExameManut::Demissional, true, "12,5", 175.00, 12.5},
                {TfrmEmpExameManut::MudancaFuncao, false, "133,33", 133.33, 33.335},
                {TfrmEmpExameManut::Retorno, true, "0,0075", 199.98, 0.0075}, // 199,985 goes to the even cent
                {TfrmEmpExameManut::Geral, true, "0,0025", 200.00, 0.0025}, // 199,995
            };
            // Worked from 200: 15 % off gives 170; 150 typed gives (200 - 150) / 200 = 25 %;
            // 133,33 gives 66,67 / 200 = 33,335 %. The last two rows are ties pulling opposite
            // ways: 199,985 goes down to 199,98 and 199,995 goes up to 200,00. Plain half up would
            // fail the first and truncation the second.
            for (const auto& c : casos) {
                SCOPED_TRACE(c.texto);
                digita(c.desconto ? static_cast<QWidget*>(f->edtDesconto[c.tipo]) : f->edtValor[c.tipo],
                    QString::fromUtf8(c.texto));
                // The pair is compared only after Tab has left the box typed in, when the entry is
                // taken up and the other box computed.
                tab();
                EXPECT_DOUBLE_EQ(f->edtValor[c.tipo]->value(), c.valor);
                EXPECT_DOUBLE_EQ(f->edtDesconto[c.tipo]->value(), c.percentual);
            }
            foto(d, QStringLiteral("empresa_exame.png"));
            // Cleared so that the text printed should the save fail belongs to this save.
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_FALSE(d->isVisible()) << ultima().toStdString();
        });
        // Opens the dialog and returns once the handler above has saved and closed it, so the
        // queries that follow read the finished row.
        clica(acha<QAbstractButton>(tela, "btnIncExame"));
        // Stored as typed: the client values at the cent, the discounts at four places.
        EXPECT_EQ(
            banco(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f|%.2f|%.2f|%.2f', EXAVALORCLIENTE, "
                                 "EXAVALORCLIENTEADM, EXAVALORCLIENTEPER, EXAVALORCLIENTEDEM, EXAVALORCLIENTEMUD, "
                                 "EXAVALORCLIENTERET) FROM EMPEXAME WHERE EMPCODIGO = 1 AND EXACODIGO = 32300"))
                .toString(),
            QStringLiteral("200.00|170.00|150.00|175.00|133.33|199.98"));
        // TIPODESC 1 is the discount by percentage; the fixed value stores 2 in the next part. The
        // discount worked out from 133,33 keeps its third decimal, as 33.3350.
        EXPECT_EQ(banco(QStringLiteral("SELECT printf('%.4f|%.4f|%.4f', EXADESCONTOADM, EXADESCONTOPER, "
                                       "EXADESCONTOMUD) || '|' || TIPODESC FROM EMPEXAME WHERE EXACODIGO = 32300"))
                      .toString(),
            QStringLiteral("15.0000|25.0000|33.3350|1"));

        // "Valor fixo" clears the discounts and prices the fixed values.
        QuandoModal(QStringLiteral("frmEmpExameManut"), [&](QWidget* d) {
            auto* f = qobject_cast<TfrmEmpExameManut*>(d);
            // The unlock belongs to one opening of the dialog: on reopening, the master user and
            // the reason are asked again and a further movement is logged.
            mestre(true);
            motivo(QStringLiteral("Preço fixo negociado"));
            clica(f->btnLiberaDesconto);
            // No label was clicked in this opening, so the button logs under the title for the
            // company's exams as a whole instead of one kind.
            EXPECT_EQ(movimentos("Desconto em Exames da Empresa"), 1);
            // Options count from 0 and the stored code from 1, so option 1 is kept as TIPODESC 2.
            escolheOpcao(f->rgTipoDesc->Button(1));
            // The general discount and the five by kind must be null, not 0. This is read from the
            // dataset because an empty box also shows 0.
            for (const char* c : {"EXADESCONTO", "EXADESCONTOADM", "EXADESCONTOPER", "EXADESCONTODEM", "EXADESCONTOMUD",
                     "EXADESCONTORET"})
                EXPECT_TRUE(exames()->FieldByName(QLatin1String(c))->IsNull()) << c;
            digita(f->edtValor[TfrmEmpExameManut::Admissional], QStringLiteral("180"));
            tab();
            // In percentage mode, 180 against a table value of 200 would have put 10 here.
            EXPECT_DOUBLE_EQ(f->edtDesconto[TfrmEmpExameManut::Admissional]->value(), 0.0); // no computation
            foto(d, QStringLiteral("empresa_exame_fixo.png"));
            clica(f->btnGravar);
            EXPECT_FALSE(d->isVisible()) << ultima().toStdString();
        });
        clica(acha<QAbstractButton>(tela, "btnAltExame"));
        // The fixed 180 is stored twice, as the fixed value and as the client value. COALESCE
        // keeps the line readable: joining a null with || would turn the whole text into null.
        EXPECT_EQ(banco(QStringLiteral("SELECT TIPODESC || '|' || printf('%.2f|%.2f', EXAVALORFIXOADM, "
                                       "EXAVALORCLIENTEADM) || '|' || COALESCE(EXADESCONTOADM, 'nulo') FROM EMPEXAME "
                                       "WHERE EXACODIGO = 32300"))
                      .toString(),
            QStringLiteral("2|180.00|180.00|nulo"));

        // A table value of 0: a client value typed leaves the discount alone.
        QuandoModal(QStringLiteral("frmEmpExameManut"), [&](QWidget* d) {
            auto* f = qobject_cast<TfrmEmpExameManut*>(d);
            QuandoModal(QStringLiteral("frmExamePesquisa"), [](QWidget* p) {
                digita(acha<QLineEdit>(p, "edtPesquisa"), QStringLiteral("Cortesia"));
                tecla(Qt::Key_Return);
                clica(acha<QAbstractButton>(p, "btnOK"));
            });
            clica(f->btnPesqExame);
            mestre(true);
            motivo(QStringLiteral("Cortesia ao cliente"));
            QTest::mouseClick(f->lblDesconto[TfrmEmpExameManut::Geral], Qt::LeftButton);
            digita(f->edtValor[TfrmEmpExameManut::Geral], QStringLiteral("50"));
            tab();
            // The discount for 50 would be a division by the table value of 0, so the field must
            // stay null and not receive a computed number.
            EXPECT_TRUE(exames()->FieldByName(QStringLiteral("EXADESCONTO"))->IsNull());
            clica(f->btnGravar);
        });
        clica(acha<QAbstractButton>(tela, "btnIncExame"));
        EXPECT_EQ(banco(QStringLiteral("SELECT printf('%.2f', EXAVALORCLIENTE) || '|' || COALESCE(EXADESCONTO, 'nulo') "
                                       "FROM EMPEXAME WHERE EMPCODIGO = 1 AND EXACODIGO = 32301"))
                      .toString(),
            QStringLiteral("50.00|nulo"));
    });
}

// One opening of the dialog is taken through its refusals in the order it checks the fields. What
// earlier steps typed stays in place, so each step moves the refusal on to the next field, until
// the value completes the form and it is saved.
TEST_F(PasseioFaturamentoEmpresa, AdicionalDeFaturamentoCamposExigidosEPeriodoFechado)
{
    naAba("tsAdicionais", [&](QWidget* tela) {
        QuandoModal(QStringLiteral("frmEmpFaturamento"), [&](QWidget* d) {
            auto* f = qobject_cast<TfrmEmpFaturamento*>(d);
            // Each step types one box, then "Gravar" tells the first that is wrong.
            const struct {
                // A null box types nothing and just presses "Gravar" on the form as it stands,
                // which gives the refusal of the empty date.
                QWidget* caixa;
                const char* texto;
                const char* mensagem;
                // Null where the focus is not checked, as for the closed period.
                QWidget* foco;
            } passos[] = {
                {nullptr, "", "Data Inválida!", f->dteFATDATA},
                // March 2026 is billed: refused before the other empty fields are looked at.
                {f->dteFATDATA, "15032026",
                    "Não é possivel gravar o adicional de faturamento com essa data, período com faturamento já "
                    "fechado.",
                    nullptr},
                {f->dteFATDATA, "10022027", "Descrição Inválida!", f->edtFATDESCRICAO},
                {f->edtFATDESCRICAO, "Treinamento de brigada", "Quantidade Inválida!", f->edtFATQUANTIDADE},
                {f->edtFATQUANTIDADE, "2", "Valor Inválido!", f->edtFATVALOR},
            };
            // Dates are typed as eight digits, day, month, year: 15032026 is 15 March 2026 and
            // 10022027 is 10 February 2027. The second replaces the first, so the closed period no
            // longer hides the missing description.
            for (const auto& p : passos) {
                SCOPED_TRACE(p.mensagem);
                if (p.caixa) {
                    digita(p.caixa, QString::fromUtf8(p.texto));
                    tab();
                }
                caixas.clear();
                clica(f->btnGravar);
                EXPECT_EQ(ultima(), QString::fromUtf8(p.mensagem));
                EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
                if (p.foco) {
                    EXPECT_EQ(d->focusWidget(), p.foco);
                }
                EXPECT_TRUE(d->isVisible());
            }
            // Five refused saves must not have left a partly filled row behind.
            EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPADICIONAL WHERE EMPCODIGO = 1 AND "
                                           "FATDESCRICAO = 'Treinamento de Brigada'"))
                          .toInt(),
                0);
            // Typed the Brazilian way, a dot between thousands and a comma before the cents: one
            // thousand two hundred and fifty and 75 cents.
            digita(f->edtFATVALOR, QStringLiteral("1.250,75"));
            tab();
            foto(d, QStringLiteral("empresa_adicional.png"));
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_FALSE(d->isVisible()) << caixas.texts().join("|").toStdString();
        });
        clica(acha<QAbstractButton>(tela, "btnInFatFix"));
    });
    // Read after the registry edit was cancelled, so the row was stored by the dialog's own save.
    // The value is kept in cents, 1.250,75 as 125075, and the quantity as a real number, 2.0. The
    // description was typed with a small b in "brigada" and is looked up with a capital one.
    EXPECT_EQ(banco(QStringLiteral("SELECT substr(FATDATA, 1, 10) || '|' || FATQUANTIDADE || '|' || FATVALOR FROM "
                                   "EMPADICIONAL WHERE EMPCODIGO = 1 AND FATDESCRICAO = 'Treinamento de Brigada'"))
                  .toString(),
        QStringLiteral("2027-02-10|2.0|125075"));
}

TEST_F(PasseioFaturamentoEmpresa, FaturamentoRecorrenteTiposAtivoEPeriodoFechado)
{
    // Holds today at 10 February 2027, on which the end dates further down rely. The clock is
    // declared before the object that installs it, so it is destroyed after it and is not left in
    // use once gone.
    qv::sys::FixedClock relogio(QDateTime(QDate(2027, 2, 10), QTime(10, 0)));
    qv::sys::ScopedClock usa(relogio);
    naAba("tsFatFixo", [&](QWidget* tela) {
        // The kinds enable their own fields; kind 4 wants its company; a start in a billed period is refused.
        QuandoModal(QStringLiteral("frmEmpFaturamentoFixo"), [&](QWidget* d) {
            auto* f = qobject_cast<TfrmEmpFaturamentoFixo*>(d);
            // Kind 4 alone opens the company to integrate, and kind 5 alone the number of
            // employees and the additional value. Walking the kinds in order also shows that
            // fields close again: going from 4 to 5 must disable the company.
            const struct {
                int tipo;
                bool integradora, minimo;
            } tipos[] = {{1, false, false}, {2, false, false}, {3, false, false}, {4, true, false}, {5, false, true}};
            for (const auto& t : tipos) {
                // Kinds are numbered from 1 and the group's options from 0.
                escolheOpcao(f->rgFATTIPO->Button(t.tipo - 1));
                EXPECT_EQ(f->lcbEmpresaIntegracao->isEnabled(), t.integradora) << t.tipo;
                EXPECT_EQ(f->edtFATQTDFUNCIONARIO->isEnabled(), t.minimo) << t.tipo;
                EXPECT_EQ(f->edtFATVALORADICIONAL->isEnabled(), t.minimo) << t.tipo;
            }
            // The steps follow the order of the dialog's checks: description, value, start date,
            // and last the company that kind 4 demands. The final step already has a valid start
            // date, so the company is all that is missing.
            const struct {
                QWidget* caixa;
                const char* texto;
                const char* mensagem;
            } passos[] = {
                {nullptr, "", "Descrição Inválida!"},
                {f->edtFATDESCRICAO, "Funcionários da filial", "Valor Inválido!"},
                {f->edtFATVALOR, "12,50", "Data de Inicio inválida!"},
                {f->dteFATDATA, "01032027",
                    "Para esse tipo de faturamento, é necessário selecionar uma empresa para integrar os "
                    "funcionários!"},
            };
            // Option 3 is kind 4. It is chosen before the steps with no company picked, so that
            // the last refusal can occur.
            escolheOpcao(f->rgFATTIPO->Button(3));
            for (const auto& p : passos) {
                SCOPED_TRACE(p.mensagem);
                if (p.caixa) {
                    digita(p.caixa, QString::fromUtf8(p.texto));
                    tab();
                }
                caixas.clear();
                clica(f->btnGravar);
                EXPECT_EQ(ultima(), QString::fromUtf8(p.mensagem));
                EXPECT_TRUE(d->isVisible());
            }
            EXPECT_EQ(d->focusWidget(), f->lcbEmpresaIntegracao);
            // Back to kind 1, which needs no company. With the other fields filled, the start date
            // in a billed month is the one thing left to refuse.
            escolheOpcao(f->rgFATTIPO->Button(0));
            digita(f->dteFATDATA, QStringLiteral("01032026"));
            tab();
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_EQ(ultima(),
                QStringLiteral(
                    "Não é possivel gravar o faturamento com essa data, período com faturamento já fechado."));
            EXPECT_TRUE(d->isVisible());
            foto(d, QStringLiteral("empresa_recorrente.png"));
            // The last save was refused, so the dialog is still open and has to be closed by hand
            // for the walk to go on.
            clica(f->btnCancelar);
        });
        clica(acha<QAbstractButton>(tela, "btnIncFatFixo"));

        // The active flag follows the end date: a day past and today end the item.
        const struct {
            const char* descricao;
            const char* fim;
            int ativo;
        } fins[] = {{"Fim ontem", "09022027", 0}, {"Fim hoje", "10022027", 0}, {"Fim amanhã", "11022027", 1},
            {"Sem fim", "", 1}};
        // With today at 10 February 2027, ends on the 9th and the 10th store 0, while an end on
        // the 11th or no end at all stores 1. An item is thus active only while its end lies after
        // today.
        for (const auto& c : fins) {
            SCOPED_TRACE(c.descricao);
            QuandoModal(QStringLiteral("frmEmpFaturamentoFixo"), [&](QWidget* d) {
                auto* f = qobject_cast<TfrmEmpFaturamentoFixo*>(d);
                digita(f->edtFATDESCRICAO, QString::fromUtf8(c.descricao));
                digita(f->edtFATVALOR, QStringLiteral("10"));
                digita(f->dteFATDATA, QStringLiteral("01012027"));
                // An empty text means no end date: the box is left untouched instead of being
                // typed into.
                if (*c.fim)
                    digita(f->dteFATDATAFINAL, QString::fromLatin1(c.fim));
                tab();
                caixas.clear();
                clica(f->btnGravar);
                EXPECT_FALSE(d->isVisible()) << ultima().toStdString();
            });
            clica(acha<QAbstractButton>(tela, "btnIncFatFixo"));
            // NOCASE matches the description whatever capitals the dialog gave it; it folds ASCII
            // letters only, so the accented letter has to match as typed. The 10 typed is stored
            // as 1000 cents, and kind 1 is what the dialog stores when no option is picked.
            EXPECT_EQ(
                banco(QStringLiteral("SELECT FATATIVO || '|' || FATVALOR || '|' || FATTIPO FROM "
                                     "EMPFATURAMENTOFIXO WHERE EMPCODIGO = 1 AND FATDESCRICAO = ? COLLATE NOCASE"),
                    {QString::fromUtf8(c.descricao)})
                    .toString(),
                QStringLiteral("%1|1000|1").arg(c.ativo));
        }
    });
}

TEST_F(PasseioFaturamentoEmpresa, VendedoresJaVinculadoComissaoERecusa)
{
    naAba("tsVendedores", [&](QWidget* tela) {
        // Registers fn for the seller dialog and then clicks the button that opens it, so when
        // this returns the dialog has been answered and the table can be queried. fn is copied
        // into the handler.
        auto vendedor = [&](const char* botao, std::function<void(TfrmVendedorClienteModal*)> fn) {
            QuandoModal(QStringLiteral("frmVendedorClienteModal"),
                [fn](QWidget* d) { fn(qobject_cast<TfrmVendedorClienteModal*>(d)); });
            clica(acha<QAbstractButton>(tela, botao));
        };
        // Chooses by keyboard: Home goes to the first entry, then Down moves one at a time until
        // the text matches. The limit of one Home and count() Downs reaches the last entry and
        // ends the loop when the text is not in the list, which the check after it then reports.
        // If the text is already shown, no key is pressed.
        auto escolhe = [](QComboBox* c, const QString& texto) {
            foca(c);
            for (int i = 0; i <= c->count() && c->currentText() != texto; ++i)
                QTest::keyClick(c, i == 0 ? Qt::Key_Home : Qt::Key_Down);
            EXPECT_EQ(c->currentText(), texto);
        };
        // A new seller with the commission.
        vendedor("btnIncVendedor", [&](TfrmVendedorClienteModal* f) {
            escolhe(f->lcbVendedor, QStringLiteral("Paulo Henrique Vendas"));
            digita(f->calAEVCOMISSAO, QStringLiteral("5,5"));
            tab();
            foto(f, QStringLiteral("empresa_vendedor.png"));
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_FALSE(f->isVisible());
        });
        EXPECT_EQ(ultima(), QStringLiteral("O vendedor foi gravado com sucesso!"));
        // The commission is stored as a plain decimal, 5,5 as 5.5, and not in hundredths as the
        // billing values are.
        EXPECT_EQ(banco(QStringLiteral("SELECT AEVCOMISSAO || '|' || NUCCODIGO FROM VENDEDORCLIENTE WHERE "
                                       "EMPCODIGO = 1 AND USUVENDCODIGO = 24001"))
                      .toString(),
            QStringLiteral("5.5|1"));
        // The same seller again is refused; the dialog stays open.
        vendedor("btnIncVendedor", [&](TfrmVendedorClienteModal* f) {
            escolhe(f->lcbVendedor, QStringLiteral("Paulo Henrique Vendas"));
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_EQ(ultima(), QStringLiteral("Já existe um contato com o nome informado!"));
            EXPECT_TRUE(f->isVisible());
            clica(f->btnCancelar);
        });
        // The refused repeat must not have added a second link. The edit that follows also relies
        // on there being just one, since it picks no row first.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM VENDEDORCLIENTE WHERE EMPCODIGO = 1")).toInt(), 1);
        // The commission of a linked seller is edited.
        vendedor("btnAltVendedor", [&](TfrmVendedorClienteModal* f) {
            digita(f->calAEVCOMISSAO, QStringLiteral("7,25"));
            tab();
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_FALSE(f->isVisible()) << ultima().toStdString();
        });
        EXPECT_EQ(banco(QStringLiteral("SELECT AEVCOMISSAO FROM VENDEDORCLIENTE WHERE EMPCODIGO = 1")).toString(),
            QStringLiteral("7.25"));
        // Removed behind the screen: the server refuses the edit, the dialog stays
        // open with the reason and "Cancelar" leaves nothing.
        vendedor("btnAltVendedor", [&](TfrmVendedorClienteModal* f) {
            // Deleted while the dialog is already open on the row, so the save meets a record that
            // existed when it was loaded. Deleting before the click would not test that.
            executa(QStringLiteral("DELETE FROM VENDEDORCLIENTE WHERE EMPCODIGO = 1"));
            digita(f->calAEVCOMISSAO, QStringLiteral("9"));
            tab();
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(ultima().contains(QStringLiteral("Registro não encontrado"))) << ultima().toStdString();
            caixas.clear();
            clica(f->btnCancelar);
            // The refused edit must be dropped silently: a message here would mean that cancelling
            // had tried to send it once more.
            EXPECT_EQ(caixas.count(), 0) << ultima().toStdString();
        });
        // Neither the refused save nor the cancel may bring the deleted link back.
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM VENDEDORCLIENTE WHERE EMPCODIGO = 1")).toInt(), 0);
    });
}

TEST_F(PasseioFaturamentoEmpresa, ReajusteDoFaturamentoRecorrenteValorEmpateTipo5EAtomico)
{
    // Increments to the cent, half to even.
    const struct {
        const char* valor;
        const char* percentual;
        const char* esperado;
    } empates[] = {{"1.25", "10", "1.37"}, {"0.50", "1", "0.50"}, {"100.00", "10", "110.00"}, {"0.35", "10", "0.39"},
        {"890.00", "7.35", "955.42"}, {"12.50", "7.35", "13.42"}, {"100.00", "-10", "90.00"},
        {"0.01", "0.0001", "0.01"}};
    // The increment is rounded, not the sum. 10 % of 1.25 is 0.125, which goes to 0.12 and gives
    // 1.37; rounding the sum 1.375 would give 1.38. 10 % of 0.35 is 0.035, which goes up to 0.04
    // and gives 0.39, where the sum 0.385 would give 0.38. The amounts are built from text, so
    // ties are exact and not disturbed by binary fractions.
    for (const auto& c : empates)
        EXPECT_EQ(TfrmAjusteFatFixo::Reajusta(Decimal::fromString(QString::fromLatin1(c.valor)),
                      Decimal::fromString(QString::fromLatin1(c.percentual))),
            Decimal::fromString(QString::fromLatin1(c.esperado)))
            << c.valor << " + " << c.percentual << "%";

    // Today decides whether the old item of an adjustment is still active: an end on 28 February
    // lies ahead of this date, one on 31 January behind it.
    qv::sys::FixedClock relogio(QDateTime(QDate(2027, 2, 10), QTime(10, 0)));
    qv::sys::ScopedClock usa(relogio);
    // Amounts are in cents. The first item has an excess value although it is not of kind 5, to
    // show that it is carried over unraised; the second is of kind 5; the third has neither
    // employees nor excess, so nulls pass through too.
    executa(QStringLiteral(
        "INSERT INTO EMPFATURAMENTOFIXO (EMPCODIGO, FATCODIGO, FATDESCRICAO, FATTIPO, FATDATA, FATVALOR, "
        "FATQTDFUNCIONARIO, FATVALORADICIONAL, FATATIVO) VALUES "
        "(1, 32300, 'Taxa de empate', 1, '2026-01-01T00:00:00', 125, NULL, 40, 1), "
        "(1, 32301, 'Plano mínimo', 5, '2026-01-01T00:00:00', 10000, 10, 1250, 1), "
        "(1, 32302, 'Taxa recusada', 2, '2026-01-01T00:00:00', 5000, NULL, NULL, 1)"));
    // All rows with the description on one line, oldest start first, each as
    // value/excess/start/end/active. The dash replaces a null, which would otherwise make the
    // row's text null and have group_concat leave it out. A missing, extra or altered row
    // therefore changes the result.
    auto linha = [&](const QString& descricao) {
        return banco(QStringLiteral("SELECT group_concat(FATVALOR || '/' || COALESCE(FATVALORADICIONAL, '-') || '/' || "
                                    "substr(FATDATA, 1, 10) || '/' || COALESCE(substr(FATDATAFINAL, 1, 10), '-') || "
                                    "'/' || FATATIVO, ' ') FROM (SELECT * FROM EMPFATURAMENTOFIXO WHERE "
                                    "EMPCODIGO = 1 AND FATDESCRICAO = ? ORDER BY FATDATA)"),
            {descricao})
            .toString();
    };
    naAba("tsFatFixo", [&](QWidget* tela) {
        auto* opcoes = acha<qv::ui::TcxButton>(tela, "btnOpcoes");
        auto reajusta = [&](int item, std::function<void(TfrmAjusteFatFixo*)> fn) {
            // The menu command works on the dataset's current row, so the item has to be located
            // before the menu is opened.
            ASSERT_TRUE(dmArqAdmCadEmpresa->cdsEmpFaturamentoFixo->Locate(QStringLiteral("FATCODIGO"), item));
            QuandoModal(
                QStringLiteral("frmAjusteFatFixo"), [fn](QWidget* d) { fn(qobject_cast<TfrmAjusteFatFixo*>(d)); });
            clicaMenu(opcoes, QStringLiteral("Reajustar faturamento recorrente"));
            // Lets events still queued by the menu choice run before the caller reads the table.
            QApplication::processEvents();
        };
        // The value shown follows the percentage typed, a comma as its decimal point.
        reajusta(32300, [&](TfrmAjusteFatFixo* f) {
            EXPECT_EQ(f->lblItem->text(), QStringLiteral("Taxa de empate"));
            EXPECT_EQ(f->edtValor->text(), QStringLiteral("R$ 1,25"));
            // The increments on 1,25 are 0,125, 0,09375 and 0,0125, rounded to 0,12, 0,09 and
            // 0,01. The 10 typed again at the end shows that the sum starts from the item's own
            // value: starting from the 1,26 shown before it would give 1,39.
            const struct {
                const char* texto;
                const char* mostra;
            } digitados[] = {{"10", "R$ 1,37"}, {"7,5", "R$ 1,34"}, {"1", "R$ 1,26"}, {"10", "R$ 1,37"}};
            for (const auto& c : digitados) {
                // Read without leaving the box, since the shown value must change with the typing
                // itself.
                digita(f->edtPercentual, QString::fromLatin1(c.texto));
                EXPECT_EQ(f->edtValor->text(), QString::fromUtf8(c.mostra)) << c.texto;
            }
            digita(f->edtDataInicial, QStringLiteral("01032027"));
            tab();
            foto(f, QStringLiteral("empresa_reajuste.png"));
            caixas.clear();
            // One save makes two changes: the old item gets its end date and a new item is
            // inserted at 137 cents. The old one keeps its active flag, because its end on 28
            // February is still ahead of the fixed today.
            clica(f->btnGravar);
            EXPECT_FALSE(f->isVisible()) << ultima().toStdString();
        });
        // The old item ends the day before; the new one from the start date, its
        // excess of another kind as it was.
        EXPECT_EQ(linha(QStringLiteral("Taxa de empate")),
            QStringLiteral("125/40/2026-01-01/2027-02-28/1 137/40/2027-03-01/-/1"));

        // Kind 5: the excess raised too, to the cent half to even (12,50 + 5 % = 13,125).
        reajusta(32301, [&](TfrmAjusteFatFixo* f) {
            digita(f->edtPercentual, QStringLiteral("5"));
            // A start before today, unlike the first case: the old item ends on 31 January,
            // already past, and so must become inactive at once.
            digita(f->edtDataInicial, QStringLiteral("01022027"));
            tab();
            clica(f->btnGravar);
            EXPECT_FALSE(f->isVisible()) << ultima().toStdString();
        });
        // The value goes from 10000 to 10500. The excess grows by 0,625, a tie that rounds to
        // 0,62, which gives 1312.
        EXPECT_EQ(linha(QStringLiteral("Plano mínimo")),
            QStringLiteral("10000/1250/2026-01-01/2027-01-31/0 10500/1312/2027-02-01/-/1"));

        // Either change refused: neither is stored, the item stays the one
        // active, and the dialog stays open until the server takes both.
        reajusta(32302, [&](TfrmAjusteFatFixo* f) {
            digita(f->edtPercentual, QStringLiteral("10"));
            digita(f->edtDataInicial, QStringLiteral("01032027"));
            tab();
            // The new item refused (the company is one-off for the moment).
            executa(QStringLiteral("UPDATE EMPRESA SET TPEEMPRESA = 2 WHERE EMPCODIGO = 1"));
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(ultima().contains(QStringLiteral("empresas administradas"))) << ultima().toStdString();
            // One untouched row proves both halves: a stored end date would replace the dash, and
            // a stored new item would appear as a second entry.
            EXPECT_EQ(linha(QStringLiteral("Taxa recusada")), QStringLiteral("5000/-/2026-01-01/-/1"));
            // The company is put back before the next attempt, so that only the old item's change
            // can be refused there.
            executa(QStringLiteral("UPDATE EMPRESA SET TPEEMPRESA = 1 WHERE EMPCODIGO = 1"));
            // The old item's end refused (its row changed behind the screen).
            executa(QStringLiteral("UPDATE EMPFATURAMENTOFIXO SET FATCODIGO = 32399 WHERE FATCODIGO = 32302"));
            caixas.clear();
            clica(f->btnGravar);
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(ultima().contains(QStringLiteral("Registro não encontrado"))) << ultima().toStdString();
            // The row is found by its description, so the changed code does not hide it. The new
            // item, acceptable by itself this time, must not have stayed behind.
            EXPECT_EQ(linha(QStringLiteral("Taxa recusada")), QStringLiteral("5000/-/2026-01-01/-/1"));
            // The open dialog still refers to the item by its first code, so the row needs it back
            // for the last attempt to find it.
            executa(QStringLiteral("UPDATE EMPFATURAMENTOFIXO SET FATCODIGO = 32302 WHERE FATCODIGO = 32399"));
            caixas.clear();
            // The third save of the same dialog, with nothing typed again: the two refusals must
            // have left the percentage and the date ready to be sent once more.
            clica(f->btnGravar);
            EXPECT_FALSE(f->isVisible()) << ultima().toStdString();
        });
        // Exactly two rows after three attempts: 5000 plus 10 % is 5500, with no duplicate from
        // the refused saves and the missing excess still null.
        EXPECT_EQ(linha(QStringLiteral("Taxa recusada")),
            QStringLiteral("5000/-/2026-01-01/2027-02-28/1 5500/-/2027-03-01/-/1"));
    });
    // The refusals provoked above may be among the recorded failures, so the check accepts an
    // empty text or one that contains either of the two expected messages.
    EXPECT_TRUE(falhas().isEmpty() || falhas().contains(QStringLiteral("Registro não encontrado"))
        || falhas().contains(QStringLiteral("administradas")))
        << falhas().toStdString();
}
