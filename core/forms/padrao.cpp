#include "core/forms/padrao.h"

#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/lightbox.h"

#include <QApplication>
#include <QPainter>
#include <QTextEdit>

using namespace qv::ui;

void InstalaGanchosTelas()
{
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
        case DialogKind::Information: m.icon = qv::MessageIcon::Information; break;
        case DialogKind::Warning: m.icon = qv::MessageIcon::Warning; break;
        case DialogKind::Error: m.icon = qv::MessageIcon::Error; break;
        case DialogKind::Question: m.icon = qv::MessageIcon::Question; break;
        }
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
    if (const auto n = NivelAcesso(ScreenCode(Tag()))) {
        bInc = Concede(*n, TPermissao::Inclui);
        bAlt = Concede(*n, TPermissao::Altera);
        bOpe = Concede(*n, TPermissao::Opera);
    }
    AplicaAcessoComponentes(this);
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
    Protegido([&] { FormKeyPress(focused, key); });
}

bool TfrmPadrao::EnterMoveFoco(QWidget* focused) const
{
    for (QWidget* w = focused; w && w != this; w = w->parentWidget())
        if (qobject_cast<QTextEdit*>(w) || qobject_cast<TMemo*>(w))
            return false;
    return true;
}

void TfrmPadrao::FormKeyPress(QObject* sender, QChar& key)
{
    auto* focused = qobject_cast<QWidget*>(sender);
    if (key == QChar(13)) {
        if (!focused || !EnterMoveFoco(focused))
            return;
        NormalizaEdit(focused);
        SelectNext();
    } else if (key == QChar(27)) {
        SetModalResult(mrCancel);
        Close();
    }
}

void TfrmPadrao::NormalizaEdit(QObject* control)
{
    auto* e = qobject_cast<TDBEdit*>(control);
    if (e && qv::ui::Tag(e) == 0)
        e->Normaliza();
}

void TfrmPadrao::NormalizaEdits()
{
    ForEachComponent(this, [](QObject* o) { NormalizaEdit(o); });
}

void TfrmPadrao::IndexDBGrid(qv::data::TClientDataSet* cds, const QString& fieldName)
{
    if (!cds || fieldName.isEmpty())
        return;
    if (cds->IndexFieldNames() != fieldName) {
        cds->SetIndexFieldNames(fieldName);
        return;
    }
    const QString name = (fieldName + QStringLiteral("_INV")).toUpper();
    bool exists = false;
    for (const auto& def : cds->IndexDefs())
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            exists = true;
    if (!exists)
        cds->AddIndex(name, fieldName, qv::data::ixDescending);
    cds->SetIndexName(name);
}

int TfrmPadrao::LightBox()
{
    return MostraComLightBox(this);
}

QIcon TfrmPadrao::imgPadrao16(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 1) {   // search: a magnifier
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
    }
    return QIcon(pm);
}

void TfrmPadrao::Protegido(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const qv::data::EAbort&) {
    } catch (const qv::data::EDatabaseError& e) {
        ReportError(e.Message());
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    }
}

#include "moc_padrao.cpp"
