/*
 * Builds the widgets of the search dialogs and of the small edit dialog, and turns buttons, Enter
 * and double clicks into searches or modal results. In the search dialog, Enter in the text
 * (through FormKeyPress()) and in the combo (through eventFilter()) both end in
 * cbxTipoPesquisaKeyPress(), which clicks btnPesquisar; what that click does is up to the
 * descendant. The edit dialog supplies a panel for the fields and one for the buttons, and creates
 * its field list on the first Campos() call.
 */
#include "core/forms/padraopesquisa.h"

#include "core/forms/painelcampos.h"

#include "core/forms/padraocadastro.h"
#include "core/forms/padraomanut.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace qv::ui;

// --- TfrmPadraoPesquisa ------------------------------------------------------------

TfrmPadraoPesquisa::TfrmPadraoPesquisa(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPadraoPesquisa"));
    // No border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    resize(640, 440);
    // Starts with no dataset: the grid has rows to show once a descendant or caller gives this
    // source one.
    dsDados = new qv::data::TDataSource(this);
    dsDados->setObjectName(QStringLiteral("dsDados"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    pnlTop = PainelPadrao(this, "pnlTop");
    auto* lt = new QHBoxLayout(pnlTop);
    lt->setContentsMargins(0, 0, 0, 0);
    lblPesquisa = new QLabel(QStringLiteral("Pesquisa:"), pnlTop);
    edtPesquisa = new TEdit(pnlTop);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    cbxPesquisa = new TComboBox(pnlTop);
    cbxPesquisa->setObjectName(QStringLiteral("cbxPesquisa"));
    cbxPesquisa->SetStyleList(true);
    cbxPesquisa->setMinimumWidth(140);
    btnPesquisar = BotaoPadrao(pnlTop, "btnPesquisar", QStringLiteral("Pesquisar"), 1, {}, false);
    btnPesquisar->setIcon(imgPadrao16(1));
    lt->addWidget(lblPesquisa);
    lt->addWidget(edtPesquisa, 1);
    lt->addWidget(cbxPesquisa);
    lt->addWidget(btnPesquisar);
    lay->addWidget(pnlTop);
    pnlGrade = PainelPadrao(this, "pnlGrade");
    auto* lg = new QVBoxLayout(pnlGrade);
    lg->setContentsMargins(0, 0, 0, 0);
    grdDados = new TDBGrid(pnlGrade);
    grdDados->setObjectName(QStringLiteral("grdDados"));
    grdDados->SetDataSource(dsDados);
    lg->addWidget(grdDados);
    connect(grdDados, &TDBGrid::OnDblClick, this,
        [this] { Protegido([this] { grdDadosDBTableView1DblClick(grdDados); }); });
    lay->addWidget(pnlGrade, 1);
    pnlBottom = PainelPadrao(this, "pnlBottom");
    auto* lb = new QHBoxLayout(pnlBottom);
    lb->setContentsMargins(0, 4, 0, 0);
    btnIncluir = BotaoPadrao(pnlBottom, "btnIncluir", QStringLiteral("Novo"), 0, CorBotaoNovo());
    // Has no click handler here; a descendant that shows it must also connect it.
    btnIncluir->hide();
    btnOK = BotaoPadrao(pnlBottom, "btnOK", QStringLiteral("OK"), 1, CorBotaoGravar());
    btnCancelar = BotaoPadrao(pnlBottom, "btnCancelar", QStringLiteral("Cancelar"), 1);
    lb->addWidget(btnIncluir);
    lb->addStretch(1);
    lb->addWidget(btnOK);
    lb->addWidget(btnCancelar);
    lay->addWidget(pnlBottom);
    // Both buttons set the result directly rather than through a virtual method. A slot that a
    // descendant connects later runs after this one, when the result is already set.
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    cbxPesquisa->installEventFilter(this);
}

TfrmPadraoPesquisa::~TfrmPadraoPesquisa() = default;

void TfrmPadraoPesquisa::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // A descendant that presets the search text must do so after calling this.
    edtPesquisa->clear();
}

void TfrmPadraoPesquisa::cbxTipoPesquisaKeyPress(QObject*, QChar& key)
{
    if (key != QChar(13))
        return;
    // The search runs first, so that wherever it leaves the focus, the text box has it again for
    // the next search.
    btnPesquisar->Click();
    edtPesquisa->setFocus(Qt::OtherFocusReason);
}

void TfrmPadraoPesquisa::cbxPesquisaKeyPress(QObject* sender, QChar& key)
{
    cbxTipoPesquisaKeyPress(sender, key);
}

void TfrmPadraoPesquisa::edtPesquisaKeyPress(QObject* sender, QChar& key)
{
    cbxTipoPesquisaKeyPress(sender, key);
}

void TfrmPadraoPesquisa::grdDadosDBTableView1DblClick(QObject*)
{
    SetModalResult(mrOk);
}

void TfrmPadraoPesquisa::dbgPesquisaDblClick(QObject*)
{
    // Sets no modal result itself, unlike the double click on grdDados.
    Close();
}

bool TfrmPadraoPesquisa::EnterMoveFoco(QWidget* focused) const
{
    // Enter in a memo has to start a new line, so there it must not move the focus.
    return !FocoDentroDe<TDBMemo>(focused);
}

void TfrmPadraoPesquisa::FormKeyPress(QObject* sender, QChar& key)
{
    // Enter in the search text searches (and the focus stays there) instead of
    // moving on.
    if (key == QChar(13) && sender == edtPesquisa) {
        edtPesquisaKeyPress(sender, key);
        key = QChar();
        return;
    }
    TeclaPadrao(sender, key, false);
}

bool TfrmPadraoPesquisa::eventFilter(QObject* o, QEvent* e)
{
    // The combo's key press is bound here; edtPesquisaKeyPress and
    // cbxPesquisaKeyPress are for descendants to bind.
    if (o == cbxPesquisa && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            QChar key(13);
            Protegido([&] { cbxTipoPesquisaKeyPress(o, key); });
            return true;
        }
    }
    return TfrmPadrao::eventFilter(o, e);
}

// --- TfrmPadraoPesquisaAvancada ------------------------------------------------------

TfrmPadraoPesquisaAvancada::TfrmPadraoPesquisaAvancada(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPadraoPesquisaAvancada"));
    SetCaption(QStringLiteral("Pesquisa Avançada"));
    resize(480, 300);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    pnlCriterios = PainelPadrao(this, "pnlCriterios");
    lay->addWidget(pnlCriterios, 1);
    pnlBottom = PainelPadrao(this, "pnlBottom");
    auto* lb = new QHBoxLayout(pnlBottom);
    lb->setContentsMargins(0, 4, 0, 0);
    lb->addStretch(1);
    btnPesquisar = BotaoPadrao(pnlBottom, "btnPesquisar", QStringLiteral("Pesquisar"), 1);
    btnPesquisar->setIcon(imgPadrao16(1));
    btnFechar = BotaoPadrao(pnlBottom, "btnFechar", QStringLiteral("Sair"), 1);
    lb->addWidget(btnPesquisar);
    lb->addWidget(btnFechar);
    lay->addWidget(pnlBottom);
    // Layout only: "Pesquisar" and "Sair" do what each descendant binds.
}

// --- TfrmPadraoManut -----------------------------------------------------------------

TfrmPadraoManut::TfrmPadraoManut(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPadraoManut"));
    resize(480, 320);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // Gets no layout here: TPainelCampos can install one, in Monta() or Grade(), or the descendant
    // sets its own.
    Panel2 = PainelPadrao(this, "Panel2");
    Panel2->setAutoFillBackground(true);
    lay->addWidget(Panel2, 1);
    Panel1 = PainelPadrao(this, "Panel1");
    Panel1->setAutoFillBackground(true);
    auto* lb = new QHBoxLayout(Panel1);
    lb->setContentsMargins(8, 6, 8, 8);
    // Pushes the buttons to the right. It must stay first in the row, since
    // TfrmPadraoFilho::BotaoRodape() inserts from index 0 to put its buttons left of it.
    lb->addStretch(1);
    // A pointer to a virtual member calls the override, so a descendant such as TfrmPadraoFilho
    // gets the click without connecting it again.
    btnGravar
        = Botao(Panel1, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmPadraoManut::btnGravarClick, CorBotaoGravar());
    btnCancelar = Botao(Panel1, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmPadraoManut::btnCancelarClick);
    lb->addWidget(btnGravar);
    lb->addWidget(btnCancelar);
    lay->addWidget(Panel1);
}

// Defined here, where TPainelCampos is a complete type, as unique_ptr needs. campos_ is also a
// child object of Panel2, but the member is destroyed before the base class deletes the child
// widgets, so it is deleted once.
TfrmPadraoManut::~TfrmPadraoManut() = default;

TPainelCampos& TfrmPadraoManut::Campos(qv::data::TDataSource* fonte, int colunas)
{
    // The first call fixes the source and the number of columns: Campos(fonte, 3) followed by
    // Campos(fonte, 2) still gives three columns.
    if (!campos_)
        campos_ = std::make_unique<TPainelCampos>(Panel2, fonte, colunas);
    return *campos_;
}

void TfrmPadraoManut::btnGravarClick(QObject*)
{
    NormalizaEdits();
    SetModalResult(mrOk);
}

void TfrmPadraoManut::btnCancelarClick(QObject*)
{
    // The result is set before Close(), so that it is in place when TfrmPadraoFilho::DoClose()
    // reads it.
    SetModalResult(mrCancel);
    Close();
}

void TfrmPadraoManut::DescartaAoSair()
{
    // Calls the virtual click method, so a descendant's own discarding runs on this way out too.
    btnCancelarClick(btnCancelar);
}

#include "moc_padraopesquisa.cpp"
