/*
 * Builds the list and maintenance tabs over one client dataset and moves that dataset between
 * browsing and editing as the buttons are pressed. "Novo" and "Editar" put a record into insert or
 * edit state and show the maintenance tab; "Gravar" posts and applies it, and "Cancelar" drops it.
 * Both then return to the list, or set a modal result when the list tab is disabled, which lets
 * the form serve as a dialog for one record. The handlers take the dataset from dsDados at each
 * call, so they cope with none being attached.
 */
#include "core/forms/padraocadastro.h"

#include "core/forms/painelcampos.h"

#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::DataSetState;

QColor CorBotaoNovo()
{
    return QColor(0x39, 0x49, 0xAB);
}
QColor CorBotaoEditar()
{
    return QColor(0x6D, 0x4C, 0x41);
}
QColor CorBotaoExcluir()
{
    return QColor(0xBF, 0x36, 0x0C);
}
QColor CorBotaoGravar()
{
    return QColor(0x2E, 0x7D, 0x32);
}

TfrmPadraoCadastro::TfrmPadraoCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPadraoCadastro"));
    resize(820, 560);
    // Created before the grid and the field panel, which both bind to it. It has no dataset yet:
    // until one is attached, ListDataSet gives null.
    dsDados = new qv::data::TDataSource(this);
    dsDados->setObjectName(QStringLiteral("dsDados"));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    pcDadosGerais = new TPageControl(this);
    pcDadosGerais->setObjectName(QStringLiteral("pcDadosGerais"));
    // The handler is virtual, but a page change made while this constructor runs reaches this
    // class's version, as the descendant does not exist yet.
    pcDadosGerais->OnChanging = [this](TPageControl* pc, bool& allow) { pcDadosGeraisPageChanging(pc, allow); };
    lay->addWidget(pcDadosGerais);

    tsCadastro = new TcxTabSheet(pcDadosGerais, QStringLiteral("Cadastro"));
    tsCadastro->setObjectName(QStringLiteral("tsCadastro"));
    tsManutencao = new TcxTabSheet(pcDadosGerais, QStringLiteral("Manutenção"));
    tsManutencao->setObjectName(QStringLiteral("tsManutencao"));

    // List tab.
    auto* lc = new QVBoxLayout(tsCadastro);
    lc->setContentsMargins(6, 6, 6, 6);
    pnlPesquisa = PainelPadrao(tsCadastro, "pnlPesquisa");
    auto* lp = new QHBoxLayout(pnlPesquisa);
    lp->setContentsMargins(0, 0, 0, 0);
    lblPesquisa = new QLabel(QStringLiteral("Pesquisa:"), pnlPesquisa);
    edtPesquisa = new TEdit(pnlPesquisa);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    cbxTipoPesquisa = new TComboBox(pnlPesquisa);
    cbxTipoPesquisa->setObjectName(QStringLiteral("cbxTipoPesquisa"));
    cbxTipoPesquisa->SetStyleList(true);
    cbxTipoPesquisa->setMinimumWidth(150);
    // Routes the combo's key presses through eventFilter below, which turns Enter into a search.
    cbxTipoPesquisa->installEventFilter(this);
    btnPesquisar = BotaoPadrao(pnlPesquisa, "btnPesquisar", QStringLiteral("Pesquisar"), 1);
    btnPesquisar->SetBold(false);
    btnPesquisar->setIcon(imgPadrao16(1));
    lp->addWidget(lblPesquisa);
    lp->addWidget(edtPesquisa, 1);
    lp->addWidget(cbxTipoPesquisa);
    lp->addWidget(btnPesquisar);
    lc->addWidget(pnlPesquisa);
    pnlGrade = PainelPadrao(tsCadastro, "pnlGrade");
    auto* lg = new QVBoxLayout(pnlGrade);
    lg->setContentsMargins(0, 0, 0, 0);
    cxGridDados = new TDBGrid(pnlGrade);
    cxGridDados->setObjectName(QStringLiteral("cxGridDados"));
    cxGridDados->SetDataSource(dsDados);
    lg->addWidget(cxGridDados);
    connect(cxGridDados, &TDBGrid::OnDblClick, this,
        [this] { Protegido([this] { cxGridDadosDBTableView1DblClick(cxGridDados); }); });
    lc->addWidget(pnlGrade, 1);
    pnlBotoes = PainelPadrao(tsCadastro, "pnlBotoes");
    auto* lb = new QHBoxLayout(pnlBotoes);
    lb->setContentsMargins(0, 4, 0, 0);
    btnExcluir = BotaoPadrao(pnlBotoes, "btnExcluir", QStringLiteral("Excluir"), 0, CorBotaoExcluir());
    btnIncluir = BotaoPadrao(pnlBotoes, "btnIncluir", QStringLiteral("Novo"), 0, CorBotaoNovo());
    btnAlterar = BotaoPadrao(pnlBotoes, "btnAlterar", QStringLiteral("Editar"), 0, CorBotaoEditar());
    btnFechar = BotaoPadrao(pnlBotoes, "btnFechar", QStringLiteral("Sair"), 1);
    lb->addWidget(btnExcluir);
    lb->addWidget(btnIncluir);
    lb->addWidget(btnAlterar);
    lb->addStretch(1);
    lb->addWidget(btnFechar);
    lc->addWidget(pnlBotoes);

    // Maintenance tab.
    auto* lm = new QVBoxLayout(tsManutencao);
    lm->setContentsMargins(6, 6, 6, 6);
    pnlManutencao = PainelPadrao(tsManutencao, "pnlManutencao");
    lm->addWidget(pnlManutencao, 1);
    pnlManutBotoes = PainelPadrao(tsManutencao, "pnlManutBotoes");
    auto* lmb = new QHBoxLayout(pnlManutBotoes);
    lmb->setContentsMargins(0, 4, 0, 0);
    lmb->addStretch(1);
    btnGravar = BotaoPadrao(pnlManutBotoes, "btnGravar", QStringLiteral("Gravar"), 1, CorBotaoGravar());
    btnCancelar = BotaoPadrao(pnlManutBotoes, "btnCancelar", QStringLiteral("Cancelar"), 1);
    lmb->addWidget(btnGravar);
    lmb->addWidget(btnCancelar);
    lm->addWidget(pnlManutBotoes);

    // The handlers are virtual and called through member pointers, so a descendant's override runs
    // without connecting the button again.
    auto bind = [this](TcxButton* b, void (TfrmPadraoCadastro::*h)(QObject*)) {
        connect(b, &QPushButton::clicked, this, [this, b, h] { Protegido([&] { (this->*h)(b); }); });
    };
    bind(btnIncluir, &TfrmPadraoCadastro::btnIncluirClick);
    bind(btnAlterar, &TfrmPadraoCadastro::btnAlterarClick);
    bind(btnExcluir, &TfrmPadraoCadastro::btnExcluirClick);
    bind(btnGravar, &TfrmPadraoCadastro::btnGravarClick);
    bind(btnCancelar, &TfrmPadraoCadastro::btnCancelarClick);
    bind(btnPesquisar, &TfrmPadraoCadastro::btnPesquisarClick);
    bind(btnFechar, &TfrmPadraoCadastro::btnFecharClick);
    pcDadosGerais->SetActivePage(tsCadastro);
}

// Defined here because the unique_ptr must see the complete TPainelCampos, which the header only
// declares.
TfrmPadraoCadastro::~TfrmPadraoCadastro() = default;

TPainelCampos& TfrmPadraoCadastro::CamposManutencao(int colunas)
{
    // The column count matters only on the first call: after CamposManutencao(2), a call with 3
    // still returns the panel with 2 columns.
    if (!camposManutencao_)
        camposManutencao_ = std::make_unique<TPainelCampos>(pnlManutencao, dsDados, colunas);
    return *camposManutencao_;
}

qv::data::TClientDataSet* TfrmPadraoCadastro::ListDataSet() const
{
    return dsDados ? dsDados->DataSet() : nullptr;
}

bool TfrmPadraoCadastro::listaHabilitada() const
{
    // Asks about the tab relative to the page control, so disabling the whole form or the page
    // control does not make the list count as disabled.
    return tsCadastro->isEnabledTo(pcDadosGerais);
}

void TfrmPadraoCadastro::FormShow(QObject* sender)
{
    // The base step comes first because it applies the access rules, which can disable tab sheets;
    // the test below must see the result.
    TfrmPadrao::FormShow(sender);
    if (listaHabilitada())
        pcDadosGerais->SetActivePage(tsCadastro);
}

void TfrmPadraoCadastro::btnIncluirClick(QObject*)
{
    qv::data::TClientDataSet* ds = ListDataSet();
    if (!ds)
        return;
    // Inserting needs an open dataset, so a list not yet searched is opened here instead of being
    // refused.
    if (!ds->Active())
        ds->Open();
    ds->Insert();
    pcDadosGerais->SetActivePage(tsManutencao);
}

void TfrmPadraoCadastro::btnAlterarClick(QObject*)
{
    qv::data::TClientDataSet* ds = ListDataSet();
    // The order matters: the dataset must exist and be open before it is asked whether it is
    // empty. All three cases give the same message.
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        MsgInformacao(QStringLiteral("Não existe registro para editar!"));
        return;
    }
    pcDadosGerais->SetActivePage(tsManutencao);
    ds->Edit();
}

void TfrmPadraoCadastro::btnExcluirClick(QObject*)
{
    qv::data::TClientDataSet* ds = ListDataSet();
    if (!ds || !ds->Active() || ds->RecordCount() == 0) {
        MsgInformacao(QStringLiteral("Não existe registro para excluir !"));
        return;
    }
    // Any answer but yes leaves the record and the dataset untouched.
    if (!MsgConfirma(QStringLiteral("Deseja excluir o registro ?")))
        return;
    // Delete removes the record from the local dataset only; ApplyUpdates then sends the change
    // on, with no errors tolerated.
    ds->Delete();
    ds->ApplyUpdates(0);
}

void TfrmPadraoCadastro::btnGravarClick(QObject*)
{
    qv::data::TClientDataSet* ds = ListDataSet();
    // Must run before Post, so that the tidied text is what goes into the record.
    NormalizaEdits();
    if (!ds || !ds->Active())
        return;
    // Post is valid only while a record is being edited or inserted. In another state it is
    // skipped, and changes already pending are still applied below.
    if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
        ds->Post();
    ds->ApplyUpdates(0);
    if (ds->ChangeCount() > 0) {
        // Refused: the record stays in maintenance to be corrected.
        pcDadosGerais->SetActivePage(tsManutencao);
        // Post ended the edit state, so the record is put back into it for the bound controls to
        // take corrections.
        ds->Edit();
        return;
    }
    // With the list available the form stays open on it; otherwise the saved record ends the
    // dialog with mrOk.
    if (listaHabilitada())
        pcDadosGerais->SetActivePage(tsCadastro);
    else
        SetModalResult(mrOk);
}

void TfrmPadraoCadastro::btnCancelarClick(QObject*)
{
    if (qv::data::TClientDataSet* ds = ListDataSet(); ds && ds->Active()) {
        // Cancel drops what is being typed and CancelUpdates the changes already posted. Both are
        // needed after a refused save: the record is in edit again while its earlier post still
        // counts as a pending change.
        ds->Cancel();
        ds->CancelUpdates();
    }
    if (listaHabilitada())
        pcDadosGerais->SetActivePage(tsCadastro);
    else
        SetModalResult(mrCancel);
}

void TfrmPadraoCadastro::btnPesquisarClick(QObject*)
{
    // Only moves the focus to the search text; the query itself belongs to the descendant.
    edtPesquisa->setFocus(Qt::OtherFocusReason);
}

void TfrmPadraoCadastro::btnFecharClick(QObject*)
{
    // Asks before closing; a "No" leaves the form and the record as they were.
    if (ConfirmaSaida())
        Close();
}

void TfrmPadraoCadastro::DescartaAoSair()
{
    // Called by ConfirmaSaida after a yes. It undoes the same things as "Cancelar" but leaves the
    // tab and the modal result alone, since the form is about to close.
    if (qv::data::TClientDataSet* ds = ListDataSet(); ds && ds->Active()) {
        ds->Cancel();
        ds->CancelUpdates();
    }
}

void TfrmPadraoCadastro::cxComboBox1KeyPress(QObject*, QChar& key)
{
    // Goes through the button's click rather than calling the search, so whatever is connected to
    // the button runs.
    if (key == QChar(13))
        btnPesquisar->Click();
}

void TfrmPadraoCadastro::cbxTipoPesquisaKeyPress(QObject* sender, QChar& key)
{
    cxComboBox1KeyPress(sender, key);
}

void TfrmPadraoCadastro::cxGridDadosDBTableView1DblClick(QObject* sender)
{
    qv::data::TClientDataSet* ds = ListDataSet();
    // bAlt comes from the access level read in FormShow, so without the right to alter a double
    // click does nothing. An empty list is also passed over silently here, while "Editar" would
    // show its message.
    if (bAlt && ds && ds->Active() && !ds->IsEmpty())
        btnAlterarClick(sender);
}

void TfrmPadraoCadastro::pcDadosGeraisPageChanging(QObject*, bool& allowChange)
{
    // Page changes are allowed by default; a descendant overrides this to hold the user on a tab.
    allowChange = true;
}

// Consulted by TeclaPadrao on Enter. TcxDBMemo is treated the opposite way in the base form, which
// passes Enter on from it.
bool TfrmPadraoCadastro::EnterMoveFoco(QWidget* focused) const
{
    // Unlike the base form, only the data-bound memos keep Enter.
    return !FocoDentroDe<TDBMemo, qv::ui::TcxDBMemo>(focused);
}

void TfrmPadraoCadastro::FormKeyPress(QObject* sender, QChar& key)
{
    // With false, Esc closes the form without setting mrCancel; the unsaved-work question is still
    // asked.
    TeclaPadrao(sender, key, false);
}

bool TfrmPadraoCadastro::eventFilter(QObject* o, QEvent* e)
{
    if (o == cbxTipoPesquisa && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Qt reports the main Enter key and the keypad one as different codes, so both are tested.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            QChar key(13);
            // Calls cxComboBox1KeyPress directly, so an override of cbxTipoPesquisaKeyPress is not
            // reached from here.
            Protegido([&] { cxComboBox1KeyPress(o, key); });
        }
    }
    // The key press is not consumed by the search: it continues to the base filter, whose answer
    // decides whether the combo gets it.
    return TfrmPadrao::eventFilter(o, e);
}

#include "moc_padraocadastro.cpp"
