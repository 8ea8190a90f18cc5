// The billing and sales tabs of the client registry through its screen against
// the stand-in: each tab's add, edit and delete with the dialogs of the billing
// subsystem (stand-ins registered by name here, as that subsystem will), the
// registry's checks and messages, the recurring-billing rules, the logged
// deletion of a billing-control period, amounts summed exactly, and a
// screenshot of each tab.
#include "platform/sys/clock.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/cliente/empmovimentacao.h"
#include "registry/cliente/faturamento.h"
#include "registry/cliente/importacao.h"
#include "registry/cliente/tests/cadastro.h"

#include "core/registro/telas.h"
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"
#include "finance/faturamento/ajustefatfixo.h"
#include "platform/data/dataset.h"
#include "platform/data/decimal.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// A dialog of the billing subsystem as the registry meets it: shown modally over
// the row the registry prepared, it runs `acao` once shown and ends with its result.
class DialogoTeste : public qv::ui::TForm {
public:
    // `acao` stands for everything the user would do in the dialog and gives back its modal
    // result; `dono` is the owner window.
    DialogoTeste(QWidget* dono, std::function<int()> acao) : qv::ui::TForm(dono), acao_(std::move(acao)) { }

protected:
    void DoShow() override
    {
        // The action waits for the modal loop to be running, since closing from within DoShow()
        // would come before it. With `this` as context the timer is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            // An empty action counts as cancelling. The result is set before Close() so that the
            // caller finds it.
            SetModalResult(acao_ ? acao_() : qv::ui::mrCancel);
            Close();
        });
    }

private:
    std::function<int()> acao_;
};

// Registers a factory under the class name by which the registry asks for the dialog. The action
// is copied into it, and each opening builds a new dialog around that copy. Registering the name
// again replaces the action, which is how a test changes the dialog's behaviour midway.
void registraDialogo(const char* classe, std::function<int()> acao)
{
    qv::core::RegistraTela(
        QString::fromLatin1(classe), [acao](QWidget* dono) -> QDialog* { return new DialogoTeste(dono, acao); });
}

// The dialogs' own "Gravar": post and apply; mrOk only when the server took it.
int grava(TClientDataSet* ds)
{
    ds->Post();
    // Both conditions are needed for mrOk: no errors reported and nothing still pending. Otherwise
    // the registry gets mrCancel and has to drop the row it prepared.
    return ds->ApplyUpdates(0) == 0 && ds->ChangeCount() == 0 ? qv::ui::mrOk : qv::ui::mrCancel;
}

QDateTime dia(int ano, int mes, int d)
{
    return QDateTime(QDate(ano, mes, d), QTime(0, 0));
}

// Runs f on the dialog of type T once it is showing (polled from the event loop
// of its modal showing); gives up, closing what is modal, after a few seconds.
template <class T> void quandoAparecer(std::function<void(T*)> f, int tentativas = 500)
{
    // Must be called before the click or trigger that opens the dialog, because that call blocks
    // until the dialog closes. With 500 further attempts 10 ms apart, the wait lasts about five
    // seconds at least.
    QTimer::singleShot(10, [f, tentativas] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                // Runs once: the return ends the polling, and `f` is responsible for closing the
                // dialog.
                f(d);
                return;
            }
        if (tentativas > 0) {
            quandoAparecer<T>(f, tentativas - 1);
            return;
        }
        // Without closing the active modal window the blocked call would not return, and the run
        // would hang instead of reporting the failure.
        ADD_FAILURE() << "the dialog never showed";
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
}

// Fixture for the tabs that depend on dialogs of another subsystem. Its abre() and foto() hide the
// base ones: they leave the tab and come back, so that the rows are read again each time a tab is
// shown.
class Faturamento : public registrotest::CadastroCliente {
protected:
    // The billing subsystem's dialogs and routines are not in this program: the
    // cases register their own.
    void AntesDoForm() override
    {
        // The registrations live in a table shared by the whole process. The actions the tests
        // register hold references to their local variables, so they must be gone before another
        // test can reach them; the cases that expect an unavailable dialog need the names free as
        // well.
        for (const char* c : {"TfrmEmpExameManut", "TfrmEmpFaturamento", "TfrmEmpFaturamentoFixo", "TfrmAjusteFatFixo",
                 "TfrmGrupoFaturamentoManut"})
            qv::core::EsqueceRegistro(QString::fromLatin1(c));
        for (const char* r : {"TfrmVendedorClienteModal.ModalVendedorCliente", "TImportacaoCliente.ImportarPlanilha",
                 "TImportacaoFuncionario.ImportarPlanilha.Exames"})
            qv::core::EsqueceRegistro(QString::fromLatin1(r));
    }
    // The company of that code in maintenance, as "Editar" leaves it.
    void abre(int codigo)
    {
        // An edit still open is cancelled first; changes of an earlier step must not reach the
        // company opened next.
        if (editando())
            form->btnCancelar->click();
        // Goes back to the first tab, so that showing a child tab afterwards is a real change and
        // loads the rows of the new company.
        form->pcCliente->SetActivePage(form->tsDadosGerais);
        edita(codigo);
        // The ASSERT in edita() only leaves edita(), so the failure has to be passed on here.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(e()->State(), qv::data::DataSetState::Edit);
    }
    void mostra(qv::ui::TTabSheet* tab)
    {
        // Passing through another tab forces the change event even when `tab` is already in front.
        // The tests rely on it to have the rows read again from the server.
        form->pcCliente->SetActivePage(form->tsDadosGerais);
        form->pcCliente->SetActivePage(tab);
    }
    void foto(qv::ui::TTabSheet* tab, const char* nome)
    {
        mostra(tab);
        fotoDialogo(form.get(), nome);
    }
    static QList<int> codigos(TClientDataSet* ds, const char* campo)
    {
        // Gives the codes in dataset order and leaves the cursor at the end, so a caller that goes
        // on to press a button has to locate its row again.
        QList<int> r;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QLatin1String(campo))->AsInteger();
        return r;
    }
    static bool localiza(TClientDataSet* ds, const char* campo, const QVariant& valor)
    {
        // Moves the cursor as well as answering: the row found is the one the next "Editar" or
        // "Excluir" acts on.
        return ds->Locate(QLatin1String(campo), valor);
    }

    // The billing tabs' object: the form builds it when one of them is first shown.
    struct Abas {
        Faturamento* f;
        // Reads the form's pointer at each use instead of keeping it, because the object does not
        // exist until a billing tab has been shown. Using `abas->` before the first mostra() of
        // such a tab would go through an unset pointer.
        TAbasFaturamentoCliente* operator->() const { return f->form->abasFaturamento; }
    } abas{this};
};

} // namespace

// Takes one additional through its life (prepared by the registry, filled by the dialog, edited,
// deleted) and then tries the same buttons where a closed period or a blocked company forbids
// them.
TEST_F(Faturamento, BillingAdditionalsAddEditDeleteClosedPeriodsAndBlocks)
{
    TClientDataSet* ad = emp->cdsEmpFaturamento;
    abre(1);
    mostra(form->tsAdicionais);
    ASSERT_TRUE(ad->Active());
    EXPECT_EQ(codigos(ad, "FATCODIGO"), QList<int>({1, 2}));
    ASSERT_TRUE(localiza(ad, "FATCODIGO", 2));
    EXPECT_EQ(ad->FieldByName("FATVALOR")->AsDecimal(), Decimal::fromString(u"1200.50"));

    { // the dialog of the billing subsystem is not in this version: told, nothing left pending
        qv::ScopedMessageRecorder caixas;
        abas->btnInFatFix->click();
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, qv::core::RecursoIndisponivel("TfrmEmpFaturamento"));
        EXPECT_EQ(ad->State(), qv::data::DataSetState::Browse);
        EXPECT_EQ(ad->ChangeCount(), 0);
        EXPECT_EQ(ad->RecordCount(), 2);
    }

    // "Novo" prepares the company's row; the dialog fills and applies it.
    QVariantMap preparado;
    // What the dialog finds is copied out and checked after the click. Checks placed only inside
    // the action would pass unnoticed if the dialog were never opened; an empty map fails them.
    registraDialogo("TfrmEmpFaturamento", [&] {
        preparado.insert("estado", int(ad->State()));
        preparado.insert("EMPCODIGO", ad->FieldByName("EMPCODIGO")->Value());
        preparado.insert("FATCODIGO", ad->FieldByName("FATCODIGO")->Value());
        ad->FieldByName("FATDATA")->SetValue(dia(2026, 12, 1));
        ad->FieldByName("FATDESCRICAO")->SetAsString("Palestra SIPAT");
        ad->FieldByName("FATQUANTIDADE")->SetValue(2);
        ad->FieldByName("FATVALOR")->SetAsDecimal(Decimal::fromString(u"199.90"));
        return grava(ad);
    });
    {
        qv::ScopedMessageRecorder caixas;
        // The registry inserts the row before opening the dialog, and the click returns when the
        // dialog has closed.
        abas->btnInFatFix->click();
        EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    }
    EXPECT_EQ(preparado.value("estado").toInt(), int(qv::data::DataSetState::Insert));
    EXPECT_EQ(preparado.value("EMPCODIGO").toInt(), 1);
    EXPECT_EQ(preparado.value("FATCODIGO").toInt(), 0);
    mostra(form->tsAdicionais);
    ASSERT_EQ(ad->RecordCount(), 3);
    // Found by its description because the row was sent with code 0 and the server gave it its
    // real one.
    ASSERT_TRUE(ad->Locate("FATDESCRICAO", "Palestra SIPAT"));
    const int novo = ad->FieldByName("FATCODIGO")->AsInteger();
    EXPECT_GT(novo, 2);
    EXPECT_EQ(ad->FieldByName("FATVALOR")->AsDecimal(), Decimal::fromString(u"199.90"));
    EXPECT_FALSE(ad->FieldByName("ASSINA")->AsString().isEmpty());

    // "Editar" of an open period: the row in edit mode for the dialog.
    registraDialogo("TfrmEmpFaturamento", [&] {
        EXPECT_EQ(ad->State(), qv::data::DataSetState::Edit);
        ad->FieldByName("FATDESCRICAO")->SetAsString("Palestra SIPAT 2026");
        return grava(ad);
    });
    // Acts on the current row, which the Locate above left on the new additional.
    abas->btnAltFatT->click();
    mostra(form->tsAdicionais);
    ASSERT_TRUE(localiza(ad, "FATCODIGO", novo));
    EXPECT_EQ(ad->FieldByName("FATDESCRICAO")->AsString(), "Palestra SIPAT 2026");

    // An additional dated in a billed period (March) can be neither edited nor deleted.
    ASSERT_TRUE(localiza(ad, "FATCODIGO", 1));
    {
        qv::ScopedMessageRecorder caixas;
        abas->btnAltFatT->click();
        abas->btnExcFaturamento->click();
        // Two boxes for two clicks: the deletion is refused outright, without asking for
        // confirmation first.
        ASSERT_EQ(caixas.count(), 2);
        EXPECT_EQ(caixas.shown().at(0).text,
            "Não é possivel alterar o registro adicional de faturamento, período com faturamento já fechado.");
        EXPECT_EQ(caixas.shown().at(1).text,
            "Não é possivel excluir o registro adicional de faturamento, período com faturamento já fechado.");
        EXPECT_EQ(caixas.shown().at(1).caption, "Atenção");
        EXPECT_EQ(ad->RecordCount(), 3);
    }
    // A client that skips the screen meets the same rule on the server.
    {
        qv::ScopedMessageRecorder caixas;
        ad->Append();
        ad->FieldByName("EMPCODIGO")->SetValue(1);
        ad->FieldByName("FATCODIGO")->SetValue(0);
        ad->FieldByName("FATDATA")->SetValue(dia(2026, 3, 15));
        ad->FieldByName("FATDESCRICAO")->SetAsString("Fora de hora");
        // Post() only puts the row in the local change log; the refusal comes from ApplyUpdates(),
        // whose result is the number of errors.
        ad->Post();
        EXPECT_GT(ad->ApplyUpdates(0), 0);
        ASSERT_GE(caixas.count(), 1);
        EXPECT_TRUE(caixas.last().text.contains("Período com faturamento já fechado."))
            << caixas.last().text.toStdString();
        // The refused row would otherwise stay in the change log and be sent again with the next
        // ApplyUpdates().
        ad->CancelUpdates();
    }

    // "Excluir" asks, then deletes at once.
    ASSERT_TRUE(localiza(ad, "FATCODIGO", novo));
    {
        qv::ScopedMessageRecorder caixas;
        caixas.answer(qv::Yes);
        abas->btnExcFaturamento->click();
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, "Confirma a exclusão do Adicional do Faturamento?");
    }
    mostra(form->tsAdicionais);
    EXPECT_EQ(codigos(ad, "FATCODIGO"), QList<int>({1, 2}));
    foto(form->tsAdicionais, "clientes_adicionais.png");

    // A company blocked in the system gets no new additional, and none is edited.
    abre(4);
    mostra(form->tsAdicionais);
    qv::ScopedMessageRecorder caixas;
    abas->btnInFatFix->click();
    abas->btnAltFatT->click();
    // The company has no additional at all, yet "Editar" speaks of the block: that is told ahead
    // of the empty list.
    ASSERT_EQ(caixas.count(), 2);
    EXPECT_EQ(caixas.shown().at(0).text,
        "Empresa com faturamento bloqueado!\rNão é possível cadastrar adicionais de faturamento");
    EXPECT_EQ(caixas.shown().at(1).text,
        "Empresa com faturamento bloqueado!\rNão é possível editar adicionais de faturamento");
    EXPECT_EQ(ad->RecordCount(), 0);
}

TEST_F(Faturamento, AmountsOfManyAdditionalsSumExactly)
{
    // 1,000 additionals of cents that binary floating point cannot hold, stored
    // through the dataset's BCD field and read back: the total is exact.
    TClientDataSet* ad = emp->cdsEmpFaturamento;
    abre(2);
    mostra(form->tsAdicionais);
    // The company may already have additionals of its own, so the final count is checked against
    // this one.
    const int antes = ad->RecordCount();
    qint64 centavos = 0;
    for (int i = 0; i < 1000; ++i) {
        // Spreads the cents without a random source. For i = 20, 20 % 7 is 6 and 20 % 3 is 2, so c
        // = 10 + 66 + 2 = 78, which is 0.78; i = 0 gives the smallest, 10.
        const qint64 c = 10 + (i % 7) * 11 + (i % 3); // 0,10 .. 0,78
        // The reference total is kept in whole cents, where addition has no rounding.
        centavos += c;
        ad->Append();
        ad->FieldByName("EMPCODIGO")->SetValue(2);
        ad->FieldByName("FATCODIGO")->SetValue(0);
        // 1 + i % 28 stays between 1 and 28, so the date is valid for every i.
        ad->FieldByName("FATDATA")->SetValue(dia(2026, 12, 1 + i % 28));
        ad->FieldByName("FATDESCRICAO")->SetAsString(QStringLiteral("Item %1").arg(i));
        ad->FieldByName("FATQUANTIDADE")->SetValue(1);
        // The integer is taken with two decimal places, 78 becoming 0.78, so no binary fraction is
        // involved on the way in.
        ad->FieldByName("FATVALOR")->SetAsDecimal(Decimal(c, 2));
        ad->Post();
    }
    // The thousand rows are posted locally and sent in a single call; zero errors means that the
    // server took the lot.
    ASSERT_EQ(ad->ApplyUpdates(0), 0);
    mostra(form->tsAdicionais);
    ASSERT_EQ(ad->RecordCount(), antes + 1000);
    Decimal soma = Decimal::fromInt(0);
    double somaDouble = 0;
    // Keeps to the rows made here, so additionals the company already had do not enter the sum.
    for (ad->First(); !ad->Eof(); ad->Next())
        if (ad->FieldByName("FATDESCRICAO")->AsString().startsWith("Item ")) {
            soma = soma + ad->FieldByName("FATVALOR")->AsDecimal();
            somaDouble += ad->FieldByName("FATVALOR")->AsFloat();
        }
    EXPECT_EQ(soma, Decimal(centavos, 2));
    // Compared as text too, so a total of the same value written with another number of decimals
    // would show.
    EXPECT_EQ(soma.toString(), Decimal(centavos, 2).toString());
    (void)somaDouble;
}

TEST_F(Faturamento, RecurringBillingActiveFlagTypeRulesBlocksAndAdjustment)
{
    // The flag by the final date: on and after it, ended; without one, always active.
    // "Today" is the program clock's, here three days after the machine's.
    qv::sys::OffsetClock adiantado;
    adiantado.setOffsetMs(qint64(3) * 24 * 3600 * 1000);
    // Puts the shifted clock in force until the end of the test. `adiantado` is declared first and
    // so outlives the scope object that uses it.
    qv::sys::ScopedClock relogio(adiantado);
    const QDate hoje = qv::sys::Clock::today();
    struct {
        QVariant fim;
        // The case of today at 18:00 expects 0: the time of day is ignored, since compared as
        // moments 18:00 would still lie after the start of today.
        int ativo;
    } casos[] = {{QVariant(), 1}, {QDateTime(hoje.addDays(-1), QTime()), 0}, {QDateTime(hoje, QTime(18, 0)), 0},
        {QDateTime(hoje.addDays(1), QTime()), 1}};
    for (const auto& c : casos)
        EXPECT_EQ(TAbasFaturamentoCliente::FaturamentoAtivo(c.fim, hoje), c.ativo) << c.fim.toString().toStdString();

    TClientDataSet* fx = emp->cdsEmpFaturamentoFixo;
    abre(1);
    mostra(form->tsFatFixo);
    EXPECT_EQ(codigos(fx, "FATCODIGO"), QList<int>({1, 2}));
    // Two more items straight through the dataset: one ending yesterday, one tomorrow, both marked active.
    for (int d : {-1, 1}) {
        fx->Append();
        fx->FieldByName("EMPCODIGO")->SetValue(1);
        fx->FieldByName("FATCODIGO")->SetValue(0);
        fx->FieldByName("FATTIPO")->SetValue(1);
        fx->FieldByName("FATDESCRICAO")->SetAsString(d < 0 ? "Termina ontem" : "Termina amanhã");
        fx->FieldByName("FATDATA")->SetValue(dia(2026, 1, 1));
        // `d` counts days from the program's today, giving one item already over and one still
        // running.
        fx->FieldByName("FATDATAFINAL")->SetValue(QDateTime(hoje.addDays(d), QTime()));
        fx->FieldByName("FATVALOR")->SetAsDecimal(Decimal::fromString(u"10.00"));
        // Stored as active for both items on purpose, so that the one ending yesterday is wrong
        // until the tab corrects it.
        fx->FieldByName("FATATIVO")->SetValue(1);
        fx->Post();
    }
    ASSERT_EQ(fx->ApplyUpdates(0), 0);
    mostra(form->tsFatFixo); // shown again: every item rewritten with its flag
    // Closing and opening fetches the rows again, which shows that the corrected flags were stored
    // and not merely displayed.
    fx->Close();
    fx->Open();
    QMap<QString, int> ativos;
    for (fx->First(); !fx->Eof(); fx->Next())
        ativos.insert(fx->FieldByName("FATDESCRICAO")->AsString(), fx->FieldByName("FATATIVO")->AsInteger());
    EXPECT_EQ(ativos.value("Mensalidade PCMSO"), 1);
    EXPECT_EQ(ativos.value("Gestão eSocial SST"), 0);
    EXPECT_EQ(ativos.value("Termina ontem"), 0);
    EXPECT_EQ(ativos.value("Termina amanhã"), 1);
    // Active items are painted green, ended ones keep the grid's colours.
    mostra(form->tsFatFixo);
    for (int linha = 0; linha < fx->RecordCount(); ++linha) {
        QColor fundo, texto;
        // Calls the painting handler directly, with invalid colours going in; a handler that
        // leaves them alone means the grid paints the cell its own way. That is what an ended item
        // must yield.
        abas->grdEmpFaturamentoFixo->OnCustomDrawCell(abas->grdEmpFaturamentoFixo, linha, 0, fundo, texto);
        const bool ativo = abas->grdEmpFaturamentoFixo->Valor(linha, "FATATIVO").toInt() > 0;
        EXPECT_EQ(fundo, ativo ? QColor(200, 230, 201) : QColor()) << linha;
    }
    foto(form->tsFatFixo, "clientes_faturamento_recorrente.png");

    // "Novo" on an administered company: a row of type 1 for the dialog, which applies it.
    registraDialogo("TfrmEmpFaturamentoFixo", [&] {
        EXPECT_EQ(fx->State(), qv::data::DataSetState::Insert);
        EXPECT_EQ(fx->FieldByName("FATTIPO")->AsInteger(), 1);
        EXPECT_EQ(fx->FieldByName("EMPCODIGO")->AsInteger(), 1);
        fx->FieldByName("FATDESCRICAO")->SetAsString("Exames periódicos");
        fx->FieldByName("FATDATA")->SetValue(dia(2026, 12, 1));
        fx->FieldByName("FATVALOR")->SetAsDecimal(Decimal::fromString(u"1234.56"));
        fx->FieldByName("FATATIVO")->SetValue(1);
        return grava(fx);
    });
    // The current company is administered, so the registry lets "Novo" through and the checks
    // inside the action see the row it prepared.
    abas->btnIncFatFixo->click();
    mostra(form->tsFatFixo);
    ASSERT_TRUE(fx->Locate("FATDESCRICAO", "Exames periódicos"));
    EXPECT_EQ(fx->FieldByName("FATVALOR")->AsDecimal(), Decimal::fromString(u"1234.56"));

    // "Reajustar": the detail opened on the current item, a new row of its type for the dialog.
    QVariantMap visto;
    registraDialogo("TfrmAjusteFatFixo", [&] {
        TClientDataSet* det = emp->cdsEmpFatFixoDet;
        // Stays empty unless the detail dataset is open on exactly one row, so the comparison with
        // the description below checks both at once.
        visto.insert(
            "det", det->Active() && det->RecordCount() == 1 ? det->FieldByName("FATDESCRICAO")->AsString() : QString());
        visto.insert("estado", int(fx->State()));
        visto.insert("FATCODIGO", fx->FieldByName("FATCODIGO")->Value());
        return int(qv::ui::mrCancel);
    });
    // The adjustment takes its item from the current row, so the right one has to be located
    // first.
    ASSERT_TRUE(fx->Locate("FATDESCRICAO", "Mensalidade PCMSO"));
    form->abasFaturamento->Reajustarfaturamentorecorrente1->trigger();
    EXPECT_EQ(visto.value("det").toString(), "Mensalidade PCMSO");
    // The adjustment does not edit the old item: the dialog gets a fresh row with code 0 to be
    // filled in.
    EXPECT_EQ(visto.value("estado").toInt(), int(qv::data::DataSetState::Insert));
    EXPECT_EQ(visto.value("FATCODIGO").toInt(), 0);
    EXPECT_EQ(fx->State(), qv::data::DataSetState::Browse); // cancelled: nothing pending
    EXPECT_EQ(fx->ChangeCount(), 0);

    // "Excluir" asks and deletes.
    ASSERT_TRUE(fx->Locate("FATDESCRICAO", "Exames periódicos"));
    {
        qv::ScopedMessageRecorder caixas;
        caixas.answer(qv::Yes);
        abas->btnExcFatFixo->click();
        EXPECT_EQ(caixas.last().text, "Confirma a exclusão do Faturamento?");
    }
    // Read again so that the missing item is missing on the server too.
    fx->Close();
    fx->Open();
    EXPECT_FALSE(fx->Locate("FATDESCRICAO", "Exames periódicos"));

    // Types: one-off and counter companies never; a third party's only with administered billing.
    const char* const administradas = "Esse registro só pode ser cadastrado em empresas administradas ou em terceiras "
                                      "com faturamento de administradas";
    const char* const terceiras
        = "Esse registro só pode ser cadastrado em empresas terceiras com faturamento de administradas";
    abre(3); // Avulsa
    {
        qv::ScopedMessageRecorder caixas;
        abas->btnIncFatFixo->click();
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, administradas);
        // The tab is shown so that the items are read for this company; the adjustment then finds
        // the list empty.
        mostra(form->tsFatFixo);
        form->abasFaturamento->Reajustarfaturamentorecorrente1->trigger();
        EXPECT_EQ(caixas.last().text, "Não há faturamento recorrente para reajustar");
    }
    abre(5); // Terceira; its third party bills as a partner
    {
        // The wording is the one for third parties: here it is the way the third party bills that
        // is at fault, not the company's own type.
        qv::ScopedMessageRecorder caixas;
        abas->btnIncFatFixo->click();
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, terceiras);
    }
    { // once the third party bills as administered, the dialog opens
        TClientDataSet* ter = emp->cdsTerceiro;
        // Parameters are changed with the dataset closed and take effect when it opens again.
        ter->Close();
        ter->Params().ParamByName("NUCCODIGO").SetValue(1);
        ter->Params().ParamByName("TIPOPARAMETRO").SetValue(1);
        ter->Params().ParamByName("TERCODIGO").SetValue(1);
        ter->Open();
        ter->Edit();
        ter->FieldByName("TERTIPOFATURAMENTO")->SetValue(0);
        ter->Post();
        // Applied to the server, so that the registry's check finds the new billing type when it
        // looks the third party up.
        ASSERT_EQ(ter->ApplyUpdates(0), 0);
        bool aberto = false;
        registraDialogo("TfrmEmpFaturamentoFixo", [&] {
            // Shows that the dialog was really reached; without it, a silent refusal would look
            // the same as a cancelled dialog.
            aberto = true;
            return int(qv::ui::mrCancel);
        });
        qv::ScopedMessageRecorder caixas;
        abas->btnIncFatFixo->click();
        EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
        EXPECT_TRUE(aberto);
        EXPECT_EQ(fx->ChangeCount(), 0);
    }
    // A company blocked in the system: no new item, and its items are neither edited nor deleted.
    abre(4);
    qv::ScopedMessageRecorder caixas;
    abas->btnIncFatFixo->click();
    abas->btnAltFatFixo->click();
    abas->btnExcFatFixo->click();
    // One box per click, including "Excluir": the block is told before any question about
    // deleting.
    ASSERT_EQ(caixas.count(), 3);
    for (const auto& c : caixas.shown())
        EXPECT_EQ(c.text, "Empresa com faturamento bloqueado!\rNão é possível cadastrar faturamento fixo");
    EXPECT_EQ(caixas.shown().at(2).caption, "Atenção");
}

// The deletion of a billing-control period goes through a movement dialog that records why. It is
// tried three times: cancelled, completed, and for a company whose services rule it out.
TEST_F(Faturamento, ServicesAndTheLoggedDeletionOfABillingControlPeriod)
{
    abre(1);
    mostra(form->tsServicos);
    TClientDataSet* sv = emp->cdsEmpServicos;
    // The codes are checked for company 1 before one of them is located for the checks on its
    // amount and name.
    EXPECT_EQ(codigos(sv, "EMPSERCODIGO"), QList<int>({1, 2}));
    ASSERT_TRUE(localiza(sv, "EMPSERCODIGO", 1));
    EXPECT_EQ(sv->FieldByName("SERVALOR")->AsDecimal(), Decimal::fromString(u"1500.00"));
    EXPECT_EQ(sv->FieldByName("SERNOMECOMERCIAL")->AsString(), "PGR - Programa de Gerenciamento de Riscos");
    foto(form->tsServicos, "clientes_servicos.png");

    TClientDataSet* cf = emp->cdsEmpContFaturamento;
    mostra(form->tsContFaturamento);
    ASSERT_EQ(cf->RecordCount(), 2);
    EXPECT_EQ(cf->FieldByName("FATVALOR")->AsDecimal(), Decimal::fromString(u"4580.75"));
    foto(form->tsContFaturamento, "clientes_controle_faturamento.png");

    // The movement dialog: its checks, then cancelled: the period stays.
    auto noDialogo = [](std::function<void(TfrmEmpMovimentacao*)> f) {
        // Queued before the deletion is started, since the movement dialog blocks inside it; the
        // timer fires from that dialog's event loop, when the global pointer is already set.
        QTimer::singleShot(0, [f] {
            ASSERT_NE(frmEmpMovimentacao, nullptr);
            f(frmEmpMovimentacao);
        });
    };
    {
        qv::ScopedMessageRecorder caixas;
        // A default answer serves whichever questions come, so the confirmation does not need its
        // own queued reply.
        caixas.setDefaultAnswer(qv::Yes);
        QStringList vistos;
        noDialogo([&](TfrmEmpMovimentacao* d) {
            EXPECT_EQ(d->windowTitle(), "Empresa - Movimentação");
            EXPECT_EQ(d->edtEmpCodigo->text(), "1");
            EXPECT_EQ(
                d->mmoDescricao->toPlainText(), "Exclusão no Controle de Faturamento pelo usuário " + Sessao.UsuNome);
            // The reason is still blank while the description came filled in, so this message is
            // about the reason. Next the roles are swapped, and a description of two blanks is
            // refused like an empty one.
            d->btnGravar->click(); // no reason yet
            // Read at once, because the next click will show another box.
            vistos << caixas.last().text;
            d->mmoDescricao->setPlainText("  ");
            d->mmoMotivo->setPlainText("Lançado em duplicidade");
            d->btnGravar->click();
            vistos << caixas.last().text;
            d->btnCancelar->click();
        });
        // Runs the whole exchange: the question, the dialog driven by the queued lambda, and the
        // return after it is cancelled.
        abas->btnExcContFaturamentoClick();
        EXPECT_EQ(caixas.shown().first().text, "Confirma a exclusão do registro?");
        EXPECT_EQ(vistos, QStringList({"Motivo Inválido", "Descrição Inválida"}));
        // The form's flag tells whether the movement was confirmed; it stays false here and turns
        // true in the next attempt, where the reason is given.
        EXPECT_FALSE(form->ConfirmaExc);
    }
    mostra(form->tsContFaturamento);
    EXPECT_EQ(cf->RecordCount(), 2);

    // With a reason: logged, then deleted.
    {
        qv::ScopedMessageRecorder caixas;
        caixas.setDefaultAnswer(qv::Yes);
        noDialogo([](TfrmEmpMovimentacao* d) {
            d->mmoMotivo->setPlainText("Período lançado em duplicidade");
            // Lets the text be painted before the picture is taken.
            QApplication::processEvents();
            EXPECT_TRUE(
                qv::ui::SaveScreenshot(d, qv::testing::outputDir("registry") + "/clientes_movimentacao_dialogo.png"));
            d->btnGravar->click();
        });
        // Chooses the period to delete: the cursor decides, and the one left afterwards starts on
        // 1 April 2026.
        cf->First();
        abas->btnExcContFaturamentoClick();
        // The confirmation is the one box shown; logging and deleting report nothing when they
        // succeed.
        EXPECT_EQ(caixas.count(), 1) << caixas.texts().join("|").toStdString();
        EXPECT_TRUE(form->ConfirmaExc);
    }
    mostra(form->tsContFaturamento);
    ASSERT_EQ(cf->RecordCount(), 1);
    EXPECT_EQ(cf->FieldByName("FATDATAINICIAL")->AsDateTime().date(), QDate(2026, 4, 1));
    mostra(form->tsMovimentacao);
    TClientDataSet* log = consulta->DataSet("cdsMovimentacao");
    // The server's entry for the movement method and the row applied with its title.
    ASSERT_EQ(log->RecordCount(), 2);
    // Both entries must carry the same reason and description and a signature, whichever of them
    // comes first.
    for (log->First(); !log->Eof(); log->Next()) {
        EXPECT_EQ(log->FieldByName("MOVMOTIVO")->AsString(), "Período lançado em duplicidade");
        EXPECT_EQ(log->FieldByName("MOVDESCRICAO")->AsString(),
            "Exclusão no Controle de Faturamento pelo usuário " + Sessao.UsuNome);
        EXPECT_FALSE(log->FieldByName("ASSINA")->AsString().isEmpty());
    }
    // The title tells the row applied by the dialog from the server's entry.
    ASSERT_TRUE(log->Locate("MOVTITULO", "Exclusão no Controle de Faturamento"));
    EXPECT_EQ(log->FieldByName("MOVMOTIVO")->AsString(), "Período lançado em duplicidade");
    EXPECT_EQ(log->FieldByName("USUCODIGO")->AsInteger(), Sessao.UsuCodigo);
    EXPECT_FALSE(log->FieldByName("ASSINA")->AsString().isEmpty());

    // A company that takes none of the three services: refused, nothing deleted.
    abre(2);
    // Clears the three service flags together: the refusal is for a company with none of them.
    for (const char* c : {"EMPMEDICINA", "EMPSEGURANCA", "EMPADMINTERNA"})
        e()->FieldByName(c)->SetValue(0);
    e()->Post();
    ASSERT_EQ(e()->ApplyUpdates(0), 0);
    // Opened again so that the check works on the stored flags and the form is back in edit, which
    // the Post() above had ended.
    abre(2);
    mostra(form->tsContFaturamento);
    ASSERT_EQ(cf->RecordCount(), 1);
    qv::ScopedMessageRecorder caixas;
    abas->btnExcContFaturamentoClick();
    // One box, the refusal itself: no confirmation is asked and the movement dialog is not opened.
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Empresa sem acesso a esse tipo de Serviço!");
    mostra(form->tsContFaturamento);
    EXPECT_EQ(cf->RecordCount(), 1);
}

// Covers two lists with different contracts: groups use a dialog registered by class name, sellers
// a routine that receives and returns values in a map.
TEST_F(Faturamento, BillingGroupsAndSellers)
{
    TClientDataSet* gr = emp->cdsGrupoFaturamento;
    abre(3);
    mostra(form->tsGrupoFaturamento);
    {
        qv::ScopedMessageRecorder caixas;
        abas->btnAltGrupoFaturamento->click();
        abas->btnExcGrupoFaturamento->click();
        // With an empty list both buttons answer with a message and neither goes on to a dialog or
        // a question.
        ASSERT_EQ(caixas.count(), 2);
        EXPECT_EQ(caixas.shown().at(0).text, "Não existe registro para editar!");
        EXPECT_EQ(caixas.shown().at(1).text, "Não existe registro para excluir!");
        EXPECT_EQ(caixas.shown().at(1).caption, "Atenção");
    }
    // A group without a description is refused by the server; nothing stays listed.
    registraDialogo("TfrmGrupoFaturamentoManut", [&] { return grava(gr); });
    {
        qv::ScopedMessageRecorder caixas;
        // The action reports mrCancel because the server refused the row; the registry then drops
        // it, which the two counts of zero confirm.
        abas->btnIncGrupoFaturamento->click();
        ASSERT_GE(caixas.count(), 1);
        EXPECT_TRUE(caixas.last().text.contains("Grupo de Faturamento inválido")) << caixas.last().text.toStdString();
        EXPECT_EQ(gr->RecordCount(), 0);
        EXPECT_EQ(gr->ChangeCount(), 0);
    }
    // One action serves "Novo" and "Editar": the state of the dataset tells which of them opened
    // it and decides the description.
    registraDialogo("TfrmGrupoFaturamentoManut", [&] {
        EXPECT_EQ(gr->FieldByName("EMPCODIGO")->AsInteger(), 3);
        gr->FieldByName("GRFDESCRICAO")
            ->SetAsString(gr->State() == qv::data::DataSetState::Insert ? "Obra Centro" : "Obra Norte");
        return grava(gr);
    });
    abas->btnIncGrupoFaturamento->click();
    mostra(form->tsGrupoFaturamento);
    ASSERT_EQ(gr->RecordCount(), 1);
    EXPECT_EQ(gr->FieldByName("GRFDESCRICAO")->AsString(), "Obra Centro");
    // The list has a single row, so it is the current one and needs no locating.
    abas->btnAltGrupoFaturamento->click();
    mostra(form->tsGrupoFaturamento);
    EXPECT_EQ(gr->FieldByName("GRFDESCRICAO")->AsString(), "Obra Norte");
    {
        qv::ScopedMessageRecorder caixas;
        caixas.answer(qv::Yes);
        abas->btnExcGrupoFaturamento->click();
        EXPECT_EQ(caixas.last().text, "Deseha excluir o registro?");
    }
    mostra(form->tsGrupoFaturamento);
    EXPECT_EQ(gr->RecordCount(), 0);

    // Sellers: an empty list, then the seller dialog by name.
    TClientDataSet* vd = emp->cdsVendedorCliente;
    mostra(form->tsVendedores);
    {
        qv::ScopedMessageRecorder caixas;
        abas->btnAltVendedor->click();
        abas->btnExcVendedor->click();
        abas->btnIncVendedor->click(); // not in this version
        // The first two stop at the empty list; the third gets past it and fails only because no
        // routine is registered under that name.
        ASSERT_EQ(caixas.count(), 3);
        EXPECT_EQ(caixas.shown().at(0).text, "Não existe registro para editar!");
        EXPECT_EQ(caixas.shown().at(1).text, "Não existem registros para exclusão!");
        EXPECT_EQ(
            caixas.shown().at(2).text, qv::core::RecursoIndisponivel("TfrmVendedorClienteModal.ModalVendedorCliente"));
        EXPECT_EQ(vd->ChangeCount(), 0);
        EXPECT_EQ(vd->RecordCount(), 0);
    }
    abre(1);
    mostra(form->tsGrupoFaturamento);
    EXPECT_EQ(gr->RecordCount(), 2);
    foto(form->tsGrupoFaturamento, "clientes_grupo_faturamento.png");
    abre(2);
    mostra(form->tsVendedores);
    ASSERT_EQ(vd->RecordCount(), 1);
    EXPECT_EQ(vd->FieldByName("USUNOME")->AsString(), "Usuário Demonstração");
    // The column is text worked out from the stored commission, so it is compared with the
    // formatter's own result for 5.5.
    EXPECT_EQ(vd->FieldByName("PCCOMISSAO")->AsString(), TdmArqAdmCadEmpresa::PercentualComissao(5.5));
    // Captured by reference and steers the routine: while empty it succeeds, and once filled it
    // fails with that text as the reason.
    QString erro;
    QVariantMap recebido;
    QList<int> clones;
    qv::core::RegistraRotinaValores("TfrmVendedorClienteModal.ModalVendedorCliente", [&](QVariantMap& v) {
        // Copied before anything is put in, so that it holds just what the registry sent.
        recebido = v;
        clones << emp->cdsClone->RecordCount(); // the rows as they were
        if (!erro.isEmpty()) {
            // The error goes back in the map under pRetorno, and the registry appends it to its
            // own message.
            v.insert("pRetorno", erro);
            return false;
        }
        // The keys are set for a new seller only; when editing, the row already has them.
        if (vd->State() == qv::data::DataSetState::Insert) {
            vd->FieldByName("EMPCODIGO")->SetValue(v.value("pEmpCodigo"));
            vd->FieldByName("NUCCODIGO")->SetValue(v.value("pNucCodigo"));
            vd->FieldByName("USUVENDCODIGO")->SetValue(501);
        }
        // Different values for adding and editing, 3.0 and 4.25, let the later check tell that the
        // edit was stored.
        vd->FieldByName("AEVCOMISSAO")->SetValue(vd->State() == qv::data::DataSetState::Insert ? 3.0 : 4.25);
        return grava(vd) == qv::ui::mrOk;
    });
    abas->btnIncVendedor->click();
    EXPECT_EQ(recebido.value("pEmpCodigo").toInt(), 2);
    EXPECT_EQ(recebido.value("pNucCodigo").toInt(), 1);
    ASSERT_EQ(vd->RecordCount(), 2); // refreshed
    // One call so far, and the copy held one row: it was taken before the new seller was added.
    EXPECT_EQ(clones, QList<int>({1}));
    ASSERT_TRUE(localiza(vd, "USUVENDCODIGO", 501));
    EXPECT_EQ(vd->FieldByName("USUNOME")->AsString(), "Carla Mendes");
    abas->btnAltVendedor->click();
    ASSERT_TRUE(localiza(vd, "USUVENDCODIGO", 501));
    EXPECT_DOUBLE_EQ(vd->FieldByName("AEVCOMISSAO")->AsFloat(), 4.25);
    foto(form->tsVendedores, "clientes_vendedores.png");
    // From here on the routine fails. It returns before touching the dataset, so undoing the
    // prepared row is left to the registry.
    erro = "Vendedor já vinculado";
    {
        qv::ScopedMessageRecorder caixas;
        abas->btnIncVendedor->click();
        abas->btnAltVendedor->click();
        ASSERT_EQ(caixas.count(), 2);
        EXPECT_EQ(caixas.shown().at(0).text, "Houve um erro ao incluir o vendedor: Vendedor já vinculado");
        EXPECT_EQ(caixas.shown().at(1).text, "Houve um erro ao editar o vendedor: Vendedor já vinculado");
        EXPECT_EQ(caixas.last().caption, "Atenção");
        // Neither the inserted row nor the edited one is left pending after the failure.
        EXPECT_EQ(vd->ChangeCount(), 0);
    }
    // The failed insertion and edit may have moved the cursor, so the seller to delete is located
    // afresh.
    ASSERT_TRUE(localiza(vd, "USUVENDCODIGO", 501));
    qv::ScopedMessageRecorder caixas;
    caixas.answer(qv::Yes);
    abas->btnExcVendedor->click();
    EXPECT_EQ(caixas.last().text, "Confirma a exclusão do vendedor?");
    mostra(form->tsVendedores);
    // Seller 1, there from the beginning, must be the one remaining.
    EXPECT_EQ(codigos(vd, "USUVENDCODIGO"), QList<int>({1}));
}

// The checks common to the child tabs, tried in three situations: a normal company, an inactive
// one and one not yet saved.
TEST_F(Faturamento, ExamPricesAndTheSharedChecks)
{
    TClientDataSet* ex = emp->cdsEmpExame;
    abre(1);
    mostra(form->tsExames);
    ASSERT_TRUE(ex->Active());
    bool aberto = false;
    registraDialogo("TfrmEmpExameManut", [&] {
        // Records both conditions at once: the dialog opened on a new row, and the row belongs to
        // this company.
        aberto = ex->State() == qv::data::DataSetState::Insert && ex->FieldByName("EMPCODIGO")->AsInteger() == 1;
        return int(qv::ui::mrCancel);
    });
    abas->btnIncExame->click();
    EXPECT_TRUE(aberto);
    EXPECT_EQ(ex->ChangeCount(), 0);
    { // an empty list: "Editar" and "Excluir" do nothing
        qv::ScopedMessageRecorder caixas;
        if (ex->IsEmpty()) {
            abas->btnAltExame->click();
            abas->btnExcExame->click();
            EXPECT_EQ(caixas.count(), 0);
        }
    }
    // Rows that need authorisation are painted red with white text.
    foto(form->tsExames, "clientes_exames.png");

    // An inactive company: every child operation says so.
    e()->FieldByName("EMPATIVA")->SetValue(0);
    {
        qv::ScopedMessageRecorder caixas;
        abas->btnIncExame->click();
        abas->btnInFatFix->click();
        abas->btnExcFaturamento->click();
        // Adding and deleting are stopped by the same text under different captions, "Informação"
        // for a new exam and "Atenção" for a deletion.
        ASSERT_EQ(caixas.count(), 3);
        EXPECT_EQ(caixas.shown().at(0).text, "Empresa Inativa");
        EXPECT_EQ(caixas.shown().at(0).caption, "Informação");
        EXPECT_EQ(caixas.shown().at(2).caption, "Atenção");
    }
    // The inactive flag existed in the edit buffer alone, so cancelling is enough to restore the
    // company. It also shows that the checks read the row being edited and not the stored one.
    form->btnCancelar->click();

    // A company not saved yet: the saved-company check first, and no finance record.
    form->cbxTipoPesquisa->setCurrentIndex(0);
    // A code no company has, which leaves the dataset open and empty for the row appended next.
    form->edtPesquisa->setText("-1");
    form->btnPesquisar->click();
    TClientDataSet* ds = e();
    ds->Append();
    // Code 0 marks a company the server has not numbered yet, which is what the saved-company
    // check goes by.
    ds->FieldByName("EMPCODIGO")->SetValue(0);
    // Set active so that the inactive-company message cannot come up in place of the expected one.
    ds->FieldByName("EMPATIVA")->SetValue(1);
    qv::ScopedMessageRecorder caixas;
    abas->btnIncExame->click();
    abas->btnInFatFix->click();
    abas->btnIncGrupoFaturamento->click();
    abas->btnIncVendedor->click();
    ASSERT_EQ(caixas.count(), 4);
    for (const auto& c : caixas.shown())
        EXPECT_EQ(c.text, "É necessário gravar o cliente antes de continuar o cadastro");
    caixas.clear();
    // Here it is the change of tab itself that brings up the message, with no button pressed.
    form->pcCliente->SetActivePage(form->tsDadosFinanceiro);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "É necessário gravar o cliente antes de lançar informações financeira");
    EXPECT_EQ(caixas.last().caption, "Atenção");
    // Drops the row that was only needed for the checks, so nothing is left in edit at teardown.
    ds->Cancel();
}

TEST_F(Faturamento, FinanceTabWithoutTheFinanceModule)
{
    abre(1);
    // Created before the tab is shown, because showing it must not bring up a box either.
    qv::ScopedMessageRecorder caixas;
    mostra(form->tsDadosFinanceiro);
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    // Without the finance module there is no client dataset; the tab says so in a label and keeps
    // the controls that depend on it disabled.
    EXPECT_EQ(abas->cdsFinCliente(), nullptr);
    EXPECT_EQ(abas->lblFinanceiroIndisponivel->text(), qv::core::RecursoIndisponivel("TdmArqFinanceiro"));
    EXPECT_FALSE(abas->chkIgnorarParametro->isEnabled());
    EXPECT_FALSE(abas->lcbContaCorrente->isEnabled());
    // The list of services does not come from that module, so it has to be open all the same.
    EXPECT_TRUE(consulta->DataSet("cdsServicoNFSE")->Active());
    foto(form->tsDadosFinanceiro, "clientes_dados_financeiro.png");
    form->pcCliente->SetActivePage(form->tsEnderecos); // leaving it saves nothing and says nothing
    EXPECT_EQ(caixas.count(), 0);
}

TEST_F(Faturamento, StateRegistrationOfACompanyRegisteredByCpf)
{
    // A person's company (a rural producer) carries a CPF and may carry a state
    // registration: the same check and message as any company.
    abre(3);
    // Written once, before the cases. The refused saves leave it in the edit buffer, and the first
    // accepted one stores it together with the registration.
    e()->FieldByName("EMPCNPJ")->SetAsString("52998224725");
    e()->FieldByName("EMPENDESTADOLOC")->SetAsString("SP");
    struct {
        const char* ie;
        // Null means that the registration is accepted. The first and third numbers differ in a
        // single digit, so it is the check on the digits that decides and not the shape of the
        // text.
        const char* texto;
    } casos[] = {
        {"P011004245002", "Inscrição Estadual inválida!"},
        {"110042490115", "Inscrição Estadual inválida!"},
        {"P011004243002", nullptr},
        {"ISENTO", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ie);
        // Guards against a save having ended the edit: a field cannot be written while the dataset
        // is browsing.
        if (e()->State() == qv::data::DataSetState::Browse)
            abre(3);
        e()->FieldByName("EMPINSCESTADUAL")->SetAsString(QString::fromLatin1(c.ie));
        qv::ScopedMessageRecorder caixas;
        form->btnGravar->click();
        if (c.texto) {
            ASSERT_EQ(caixas.count(), 1);
            EXPECT_EQ(caixas.last().text, QString::fromUtf8(c.texto));
            EXPECT_EQ(form->pcCliente->ActivePage(), form->tsDadosGerais);
        } else {
            EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
            // Opened again so that the values compared come from the server; it also leaves the
            // company in edit for the next case.
            abre(3);
            EXPECT_EQ(v("EMPCNPJ").toString(), "52998224725");
            EXPECT_EQ(v("EMPINSCESTADUAL").toString(), QString::fromLatin1(c.ie));
        }
    }
}

// The same two menu entries are tried without the import routines, with routines that succeed, and
// with one that fails.
TEST_F(Faturamento, ImportsOfTheNewMenuCalledByName)
{
    TImportacaoClienteMenu* imp = form->importacao;
    ASSERT_EQ(form->btnIncluir->DropDownMenu()->actions().size(), 2);
    // Replaces the file picker. The path is merely handed on to the routine, so no such file needs
    // to exist.
    imp->EscolhePlanilha = [] { return QStringLiteral("/tmp/clientes.xlsx"); };
    QString aberto;
    // Keeps the path instead of opening it, so the test can see which log was offered.
    imp->AbreLog = [&](const QString& a) { aberto = a; };
    { // the imports are not in this version: told so, no file asked
        qv::ScopedMessageRecorder caixas;
        imp->mnuImportar->trigger();
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, qv::core::RecursoIndisponivel("TImportacaoCliente.ImportarPlanilha"));
    }
    QVariantMap recebido;
    // Captured by reference by both routines, so changing it turns the next import into a success
    // or a failure.
    bool sucesso = true;
    qv::core::RegistraRotinaValores("TImportacaoCliente.ImportarPlanilha", [&](QVariantMap& v) {
        recebido = v;
        // Set on success as well, yet it must appear only in the message of the failed import.
        v.insert("RETORNO", "Linha 3: CNPJ inválido");
        return sucesso;
    });
    qv::core::RegistraRotinaValores("TImportacaoFuncionario.ImportarPlanilha.Exames", [&](QVariantMap& v) {
        recebido = v;
        v.insert("LOG", "/tmp/LogImportaExame.txt");
        return sucesso;
    });
    {
        qv::ScopedMessageRecorder caixas;
        imp->mnuImportar->trigger();
        EXPECT_EQ(recebido.value("ARQUIVO").toString(), "/tmp/clientes.xlsx");
        EXPECT_EQ(recebido.value("NUCCODIGO").toInt(), 1);
        EXPECT_EQ(caixas.last().text, "Planilha importada com sucesso.");
        // After the import the list is searched again under another kind, so the user sees
        // companies and not an old result.
        EXPECT_EQ(form->cbxTipoPesquisa->currentIndex(), 1);
        EXPECT_TRUE(e()->Active());
        sucesso = false;
        imp->mnuImportar->trigger();
        EXPECT_EQ(caixas.last().text, "Problemas na importação.\r\nLinha 3: CNPJ inválido");
        EXPECT_EQ(caixas.last().caption, "Atenção");
    }
    { // the exams: a company must be selected; the log offered afterwards
        // With the dataset closed there is no selected company, and the import must stop before it
        // calls the routine.
        e()->Close();
        qv::ScopedMessageRecorder caixas;
        imp->ImportarExamesnaEmpresaSelecionadoa1->trigger();
        EXPECT_EQ(caixas.last().text, "Selecione um cliente para importar os exames.");
        form->cbxTipoPesquisa->setCurrentIndex(0);
        form->edtPesquisa->setText("3");
        form->btnPesquisar->click();
        // The earlier block left it false; the log is checked here on the successful path.
        sucesso = true;
        caixas.setDefaultAnswer(qv::Yes);
        imp->ImportarExamesnaEmpresaSelecionadoa1->trigger();
        EXPECT_EQ(recebido.value("EMPCODIGO").toInt(), 3);
        // The outcome is told first and the question about the log comes after it, so the last two
        // boxes are looked at in that order.
        EXPECT_EQ(caixas.shown().at(caixas.count() - 2).text, "Planilha importada com sucesso.");
        EXPECT_EQ(caixas.last().text, "Deseja visualizar o log de importação?");
        EXPECT_EQ(aberto, "/tmp/LogImportaExame.txt");
    }
}

// The adjustment's start (a plain date edit) typed key by key: no refusal while
// the date is typed, and the new item read back from the stand-in starts then.
TEST_F(Faturamento, TheAdjustmentStartTypedKeyByKeyIsStored)
{
    // Registers the billing dialogs themselves, since the fixture removed whatever was under their
    // names and this test needs real edits to type in.
    qv::finance::RegistraDialogosFaturamentoEmpresa();
    qv::sys::FixedClock relogio(QDateTime(QDate(2027, 2, 10), QTime(10, 0)));
    qv::sys::ScopedClock usa(relogio);
    TClientDataSet* fx = emp->cdsEmpFaturamentoFixo;
    abre(1);
    mostra(form->tsFatFixo);
    ASSERT_TRUE(fx->Locate("FATDESCRICAO", "Mensalidade PCMSO"));
    // The adjustment makes a second item with the same description, so the old code is kept to
    // tell them apart.
    const int antigo = fx->FieldByName("FATCODIGO")->AsInteger();
    QStringList vistos;
    // Queued before the trigger further down, which blocks until the dialog closes. Capturing the
    // locals by reference works because they outlive that call.
    quandoAparecer<TfrmAjusteFatFixo>([&](TfrmAjusteFatFixo* d) {
        qv::ScopedMessageRecorder caixas;
        d->edtPercentual->setValue(10);
        d->edtDataInicial->setFocus(Qt::TabFocusReason);
        // Ctrl+A selects the whole date, so the digits typed next replace it from the first
        // position.
        QTest::keyClick(d->edtDataInicial, Qt::Key_A, Qt::ControlModifier);
        // Just the digits: the separators belong to the edit.
        for (const QChar c : QStringLiteral("01012027")) {
            QTest::keyClick(d->edtDataInicial, char(c.unicode()));
            QApplication::processEvents();
            // Collected after each key, because a half-typed date is the moment when a refusal
            // could slip in.
            vistos << caixas.texts();
        }
        EXPECT_EQ(d->edtDataInicial->Date(), QDate(2027, 1, 1));
        d->btnGravar->click();
        vistos << caixas.texts();
    });
    form->abasFaturamento->Reajustarfaturamentorecorrente1->trigger();
    // Nothing was recorded either while typing or when saving.
    EXPECT_TRUE(vistos.isEmpty()) << vistos.join("|").toStdString();
    fx->Close();
    fx->Open();
    QDate inicio;
    for (fx->First(); !fx->Eof(); fx->Next())
        if (fx->FieldByName("FATDESCRICAO")->AsString() == "Mensalidade PCMSO"
            && fx->FieldByName("FATCODIGO")->AsInteger() != antigo)
            inicio = fx->FieldByName("FATDATA")->AsDateTime().date();
    // `inicio` starts as an invalid date, so the check also fails when no second item was stored.
    EXPECT_EQ(inicio, QDate(2027, 1, 1));
}

TEST_F(Faturamento, AdjustmentOfARecurringItemAndTheGroupDialog)
{
    // Amounts raised by the increment rounded to the cent, half to even (the half
    // cent of 0,125 goes down to 0,12, that of 0,115 up to 0,12).
    struct {
        const char* valor;
        const char* percentual;
        // Shows that the increment is rounded and not the total. For 1.15 the increase of 0.115
        // becomes 0.12 and gives 1.27, while rounding 1.265 to even would give 1.26; for 1.25 it
        // is 1.37 against 1.38. For 890.00 at 7.35 the increase of 65.415 becomes 65.42.
        const char* esperado;
    } casos[]
        = {{"100.00", "10", "110.00"}, {"1.15", "10", "1.27"}, {"1.25", "10", "1.37"}, {"890.00", "7.35", "955.42"},
            {"12.50", "7.35", "13.42"}, {"100.00", "-10", "90.00"}, {"0.01", "0.0001", "0.01"}};
    for (const auto& c : casos)
        EXPECT_EQ(TfrmAjusteFatFixo::Reajusta(Decimal::fromString(QString::fromLatin1(c.valor)),
                      Decimal::fromString(QString::fromLatin1(c.percentual))),
            Decimal::fromString(QString::fromLatin1(c.esperado)))
            << c.valor << " + " << c.percentual << "%";

    qv::finance::RegistraDialogosFaturamentoEmpresa();
    // The program's today (the server's) is in February 2027, whatever the machine says.
    qv::sys::FixedClock relogio(QDateTime(QDate(2027, 2, 10), QTime(10, 0)));
    // In force until the end of the test, so the dialog's suggested date and the active flags are
    // worked out from the same day.
    qv::sys::ScopedClock usa(relogio);
    TClientDataSet* fx = emp->cdsEmpFaturamentoFixo;
    abre(1);
    mostra(form->tsFatFixo);
    ASSERT_TRUE(fx->Locate("FATDESCRICAO", "Mensalidade PCMSO"));
    const int antigo = fx->FieldByName("FATCODIGO")->AsInteger();
    QStringList vistos;
    quandoAparecer<TfrmAjusteFatFixo>([&](TfrmAjusteFatFixo* d) {
        EXPECT_EQ(d->edtDataInicial->Date(), QDate(2027, 3, 1)); // the first of next month
        qv::ScopedMessageRecorder caixas;
        d->edtPercentual->setValue(7.35);
        d->edtDataInicial->SetDate(QDate(2024, 12, 1)); // before the item began
        // Refused with the dialog still open: the start is corrected in the same dialog and saved
        // again.
        d->btnGravar->click();
        vistos << caixas.last().text;
        d->edtDataInicial->SetDate(QDate(2027, 1, 1));
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(d, qv::testing::outputDir("registry") + "/clientes_ajuste_faturamento.png"));
        d->btnGravar->click();
        // Still the one box from the refused date, so the second save passed silently.
        EXPECT_EQ(caixas.count(), 1) << caixas.texts().join("|").toStdString();
    });
    form->abasFaturamento->Reajustarfaturamentorecorrente1->trigger();
    EXPECT_EQ(vistos, QStringList({"Data inválida!"}));
    fx->Close();
    fx->Open();
    ASSERT_TRUE(localiza(fx, "FATCODIGO", antigo));
    // The old item ends on the day before the new one starts: a start of 1 January 2027 gives 31
    // December 2026, leaving neither a gap nor a day billed twice.
    EXPECT_EQ(fx->FieldByName("FATDATAFINAL")->AsDateTime().date(), QDate(2026, 12, 31));
    EXPECT_EQ(fx->FieldByName("FATATIVO")->AsInteger(), 0); // ended before the program's today
    EXPECT_EQ(fx->FieldByName("FATVALOR")->AsDecimal(), Decimal::fromString(u"890.00"));
    // Shows that the new item was found; otherwise the checks inside the loop would simply not run
    // and the test would pass.
    bool achou = false;
    for (fx->First(); !fx->Eof(); fx->Next())
        if (fx->FieldByName("FATDESCRICAO")->AsString() == "Mensalidade PCMSO"
            && fx->FieldByName("FATCODIGO")->AsInteger() != antigo) {
            achou = true;
            EXPECT_EQ(fx->FieldByName("FATDATA")->AsDateTime().date(), QDate(2027, 1, 1));
            EXPECT_TRUE(fx->FieldByName("FATDATAFINAL")->IsNull());
            EXPECT_EQ(fx->FieldByName("FATVALOR")->AsDecimal(), Decimal::fromString(u"955.42"));
            // Kind 1: the excess as the item had it (only kind 5 raises it).
            EXPECT_EQ(fx->FieldByName("FATVALORADICIONAL")->AsDecimal(), Decimal::fromString(u"12.50"));
            EXPECT_EQ(fx->FieldByName("GRFCODIGO")->AsInteger(), 1);
            // It began on 1 January, before the fixed today of 10 February, and has no end, so it
            // is active at once while the old one is not.
            EXPECT_EQ(fx->FieldByName("FATATIVO")->AsInteger(), 1);
        }
    EXPECT_TRUE(achou);

    // The group dialog refuses an empty description and keeps the row for the user.
    TClientDataSet* gr = emp->cdsGrupoFaturamento;
    mostra(form->tsGrupoFaturamento);
    vistos.clear();
    quandoAparecer<TfrmGrupoFaturamentoManut>([&](TfrmGrupoFaturamentoManut* d) {
        qv::ScopedMessageRecorder caixas;
        d->btnGravar->click();
        vistos << caixas.last().text;
        EXPECT_TRUE(d->isVisible());
        // Written through the dataset in place of typing; the dialog is working on this same row,
        // so the second "Gravar" finds the description filled.
        gr->FieldByName("GRFDESCRICAO")->SetAsString("Filial Santos");
        d->btnGravar->click();
    });
    abas->btnIncGrupoFaturamento->click();
    EXPECT_EQ(vistos, QStringList({"Grupo de Faturamento inválido"}));
    mostra(form->tsGrupoFaturamento);
    EXPECT_TRUE(gr->Locate("GRFDESCRICAO", "Filial Santos"));
    // The company's two groups and the one just added; the refused attempt left no extra row.
    EXPECT_EQ(gr->RecordCount(), 3);
}

// Works on the dataset alone, without opening the company in the form, so that no check of the
// screen stands between the row and the server.
TEST_F(Faturamento, TheServerRefusesRecurringBillingTheScreenWouldNotOffer)
{
    // A client that skips the registry's checks: recurring billing for a one-off
    // company, or for a company blocked in the system, is refused by the server.
    TClientDataSet* fx = emp->cdsEmpFaturamentoFixo;
    struct {
        int empresa;
        const char* texto;
    } casos[] = {
        {3, "Esse registro só pode ser cadastrado em empresas administradas"},
        {4, "Empresa com faturamento bloqueado!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.empresa);
        // The company is chosen through the parameter, which is set between closing and opening so
        // that the query runs for it.
        fx->Close();
        fx->Params().ParamByName("EMPCODIGO").SetValue(c.empresa);
        fx->Open();
        fx->Append();
        fx->FieldByName("EMPCODIGO")->SetValue(c.empresa);
        fx->FieldByName("FATCODIGO")->SetValue(0);
        fx->FieldByName("FATTIPO")->SetValue(1);
        fx->FieldByName("FATDESCRICAO")->SetAsString("Sem passar pela tela");
        fx->FieldByName("FATDATA")->SetValue(dia(2026, 1, 1));
        fx->FieldByName("FATVALOR")->SetAsDecimal(Decimal::fromString(u"99.99"));
        // Accepted locally: the row enters the change log and is judged only when it is applied.
        fx->Post();
        qv::ScopedMessageRecorder caixas;
        EXPECT_GT(fx->ApplyUpdates(0), 0);
        ASSERT_GE(caixas.count(), 1);
        // Looks for the rule's text within the message, since the error box may add more around
        // it.
        EXPECT_TRUE(caixas.last().text.contains(QString::fromUtf8(c.texto))) << caixas.last().text.toStdString();
        // Clears the refused row, and the dataset is then opened again to show that nothing was
        // stored for the company.
        fx->CancelUpdates();
        fx->Close();
        fx->Open();
        EXPECT_EQ(fx->RecordCount(), 0);
    }
}
