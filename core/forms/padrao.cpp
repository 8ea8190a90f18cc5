/*
 * Gives the screens their common behaviour: access rights on show, open and close reports, Enter
 * and Esc handling, and the question asked before unsaved work is lost. Show, close, key and
 * double-click steps run through Protegido, and the key path goes from FormKeyPressPreview to the
 * virtual FormKeyPress and on to TeclaPadrao. Esc and a close by the user both pass through
 * ConfirmaSaida, which relies on TemAlteracoes and DescartaAoSair, so a descendant can change what
 * counts as unsaved and how it is undone. The static helpers build the standard buttons and
 * panels.
 */
#include "core/forms/padrao.h"

#include "core/util/excecao.h"
#include "core/util/icones.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/lightbox.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTextEdit>

using namespace qv::ui;

void InstalaGanchosTelas()
{
    // Shared by the whole process: the first form built installs the hooks and later calls return
    // at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    SetNameCaser([](const QString& t) { return NomeProprio(t); });
    SetDialogHandler([](const DialogRequest& r) {
        qv::MessageRequest m;
        m.caption = r.caption;
        m.text = r.text;
        switch (r.kind) {
        case DialogKind::Information:
            m.icon = qv::MessageIcon::Information;
            break;
        case DialogKind::Warning:
            m.icon = qv::MessageIcon::Warning;
            break;
        case DialogKind::Error:
            m.icon = qv::MessageIcon::Error;
            break;
        case DialogKind::Question:
            m.icon = qv::MessageIcon::Question;
            break;
        }
        // Only a question has a meaningful answer: an answer other than Yes gives false, while the
        // other kinds show their box and give true.
        if (r.kind == DialogKind::Question) {
            m.buttons = qv::Yes | qv::No;
            m.defaultButton = r.defaultNo ? qv::No : qv::Yes;
            return qv::showMessage(m) == qv::Yes;
        }
        qv::showMessage(m);
        return true;
    });
}

TfrmPadrao::TfrmPadrao(QWidget* parent) : TForm(parent)
{
    // Done in the base constructor, so the hooks are in place before a descendant's constructor
    // body builds its controls.
    InstalaGanchosTelas();
    setObjectName(QStringLiteral("frmPadrao"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(8);
    setFont(f);
    KeyPreview = true;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

TfrmPadrao::~TfrmPadrao() = default;

void TfrmPadrao::DoShow()
{
    Protegido([this] { FormShow(this); });
}

void TfrmPadrao::DoClose()
{
    Protegido([this] { FormClose(this); });
}

void TfrmPadrao::FormShow(QObject*)
{
    // Without an access level for this screen code the three flags keep their current values,
    // false unless something else set them.
    if (const auto n = NivelAcesso(ScreenCode(Tag()))) {
        bInc = Concede(*n, TPermissao::Inclui);
        bAlt = Concede(*n, TPermissao::Altera);
        bOpe = Concede(*n, TPermissao::Opera);
    }
    AplicaAcessoComponentes(this);
    // The report is skipped when no hook is set.
    if (const auto& abre = AcessoTelas().AbreTela)
        abre(SessaoUsuLogin(), Modulo(), Caption());
}

void TfrmPadrao::FormClose(QObject*)
{
    if (const auto& fecha = AcessoTelas().FechaTela)
        fecha(SessaoUsuLogin(), Modulo(), Caption());
}

void TfrmPadrao::FormKeyPressPreview(QWidget* focused, QChar& key)
{
    // FormKeyPress is virtual, so a descendant's override also runs inside the guard.
    Protegido([&] { FormKeyPress(focused, key); });
}

bool TfrmPadrao::EnterMoveFoco(QWidget* focused) const
{
    // Enter stays in the platform's rich edit and in the memo interposers (plain,
    // data-bound and the component pack's) and their descendants; the data-bound
    // rich edit and the component pack's other editors (its data-bound memo among
    // them) pass it on.
    for (QWidget* w = focused; w && w != this; w = w->parentWidget()) {
        // Tested before the memo types below, so a control that matches both tests passes Enter
        // on. The walk climbs through the parents because the focus may be on an inner widget of
        // the editor.
        if (qobject_cast<qv::ui::TcxDBMemo*>(w) || qobject_cast<qv::ui::TDBRichEdit*>(w))
            return true;
        if (qobject_cast<qv::ui::TRichEdit*>(w) || qobject_cast<TMemo*>(w))
            return false;
    }
    return true;
}

void TfrmPadrao::FormKeyPress(QObject* sender, QChar& key)
{
    TeclaPadrao(sender, key, true);
}

void TfrmPadrao::TeclaPadrao(QObject* sender, QChar& key, bool escCancela)
{
    // A null sender, or one that is not a widget, makes Enter do nothing, but Esc still works.
    auto* focused = qobject_cast<QWidget*>(sender);
    if (key == QChar(13)) {
        if (!focused || !EnterMoveFoco(focused))
            return;
        // The edit is tidied while it is still the current control, before the focus moves on.
        NormalizaEdit(focused);
        SelectNext();
    } else if (key == QChar(27)) {
        if (!ConfirmaSaida())
            return;
        // Set before Close so that the form already carries its result when it closes; with
        // escCancela false the result is left as it was.
        if (escCancela)
            SetModalResult(mrCancel);
        Close();
    }
}

bool TfrmPadrao::TemAlteracoes() const
{
    // Both must hold: a dataset changed by code alone, with nothing edited by the user, raises no
    // question.
    return UserEditedWindow(this) && HasPendingEdits(this);
}

bool TfrmPadrao::ConfirmaSaida()
{
    if (!TemAlteracoes())
        return true;
    if (!MsgConfirmaNao(QStringLiteral("Existem alterações que não foram gravadas. Deseja sair e descartá-las?")))
        return false;
    // The data is undone first and the edit marks are cleared after it, so controls refreshed by
    // the undo do not leave the form marked as edited.
    DescartaAoSair();
    ClearUserEdits(this);
    return true;
}

bool TfrmPadrao::CanCloseByUser()
{
    // Starts as false so that a failure inside the question or the discard keeps the form open.
    bool sai = false;
    Protegido([&] { sai = ConfirmaSaida(); });
    return sai;
}

TcxButton* TfrmPadrao::BotaoPadrao(
    QWidget* parent, const char* name, const QString& caption, int tag, const QColor& cor, bool bold)
{
    auto* b = new TcxButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    qv::ui::SetTag(b, tag);
    b->SetBold(bold);
    if (caption.isEmpty()) {
        // A picture alone (the search beside a code): a small square button,
        // which says what it does when the mouse rests on it.
        b->setFixedWidth(30);
        // Only the first 7 characters count, so a captionless "btnPesqCliente" gets the picture
        // and the hint too.
        if (qstrncmp(name, "btnPesq", 7) == 0) {
            b->setIcon(imgPadrao16(1));
            b->setToolTip(QStringLiteral("Pesquisar"));
        }
    } else {
        b->setMinimumWidth(90);
    }
    // The standard buttons carry the picture of what they do.
    static const struct {
        const char* botao;
        int imagem;
    } kImagens[] = {{"btnIncluir", 0}, {"btnPesquisar", 1}, {"btnAlterar", 2}, {"btnExcluir", 3}, {"btnGravar", 4},
        {"btnCancelar", 5}, {"btnFechar", 6}, {"btnOK", 7}};
    // Here the whole name must match: "btnGravar" finds image 4, "document-save", while an
    // unlisted name keeps the icon it has.
    for (const auto& k : kImagens)
        if (qstrcmp(name, k.botao) == 0)
            b->setIcon(imgPadrao16(k.imagem));
    QPalette p = b->palette();
    p.setColor(QPalette::Button, Qt::white);
    if (cor.isValid()) {
        // Disabled buttons keep the greyed caption.
        p.setColor(QPalette::Active, QPalette::ButtonText, cor);
        p.setColor(QPalette::Inactive, QPalette::ButtonText, cor);
    }
    b->setPalette(p);
    return b;
}

QAbstractButton* TfrmPadrao::ComoBotao(TcxButton* b)
{
    // The conversion needs the full TcxButton type, which the header only declares; the Botao
    // template there goes through this function.
    return b;
}

QWidget* TfrmPadrao::PainelPadrao(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void TfrmPadrao::NormalizaEdit(QObject* control)
{
    // The component pack's data-bound edit tidies itself on Enter.
    auto* e = qobject_cast<TDBEdit*>(control);
    // The cast gives null for other controls, which are then left alone.
    if (e && !qobject_cast<qv::ui::TcxDBTextEdit*>(control) && qv::ui::Tag(e) == 0)
        e->Normaliza();
}

void TfrmPadrao::NormalizaEdits()
{
    ForEachComponent(this, [](QObject* o) { NormalizaEdit(o); });
}

void TfrmPadrao::IndexDBGrid(qv::data::TClientDataSet* cds, const QString& fieldName)
{
    TDBGrid::IndexDBGrid(cds, fieldName);
}

int TfrmPadrao::LightBox()
{
    return MostraComLightBox(this);
}

QIcon TfrmPadrao::imgPadrao16(int index)
{
    static const char* const kImagens[] = {"document-new", "edit-find", "document-edit", "edit-delete", "document-save",
        "dialog-cancel", "window-close", "dialog-ok"};
    // Valid indexes are 0 to 7; -1 or 8 gives an empty icon. The order must stay in step with the
    // numbers used in BotaoPadrao.
    if (index < 0 || index >= int(std::size(kImagens)))
        return QIcon();
    return IconeTema(QString::fromLatin1(kImagens[index]));
}

void TfrmPadrao::Protegido(const std::function<void()>& handler)
{
    qv::core::Protegido(handler);
}

namespace {
// The double clicks of one widget, taken for its handler.
class DuploCliquePadrao : public QObject {
public:
    // Being a child of the watched widget, the filter is deleted with it and needs no other owner.
    DuploCliquePadrao(QWidget* alvo, std::function<void()> f) : QObject(alvo), f_(std::move(f))
    {
        alvo->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonDblClick)
            return false;
        TfrmPadrao::Protegido(f_);
        // Consumes the event, so the widget's own double-click handling does not run.
        return true;
    }

private:
    std::function<void()> f_;
};
} // namespace

void TfrmPadrao::AoDuploClique(QWidget* alvo, std::function<void()> handler)
{
    // Qt runs the newest filter first and this one consumes the event, so a second call for the
    // same widget takes over from the first.
    new DuploCliquePadrao(alvo, std::move(handler));
}

#include "moc_padrao.cpp"
