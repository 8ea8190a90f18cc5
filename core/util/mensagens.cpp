/*
 * Sends message and input boxes through one replaceable sink. The Msg functions, MensagemErro and
 * InputQuery build a request, showMessage and askText pass it on, and messageSink picks g_sink or,
 * while that is null, the Qt sink. A ScopedMessageRecorder puts itself into g_sink for its
 * lifetime and then restores the former value, so nested recorders must end in reverse order.
 * g_sink isn't owned: a sink given to setMessageSink has to outlive its use there.
 */
#include "core/util/mensagens.h"

#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace qv {

namespace {
MessageSink* g_sink = nullptr;

// Made on first use and kept until the program exits.
QtMessageSink& qtSink()
{
    static QtMessageSink sink;
    return sink;
}

// The answer for a box closed without a choice, with Yes never assumed: Yes | No gives No, Ok
// alone gives Ok, Yes alone gives NoButton.
MessageButton fallbackAnswer(const MessageRequest& r)
{
    if (r.buttons & Cancel)
        return Cancel;
    if (r.buttons & No)
        return No;
    if (r.buttons & Ok)
        return Ok;
    return NoButton;
}
} // namespace

MessageButton QtMessageSink::show(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    switch (request.icon) {
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setWindowTitle(request.caption);
    QString text = request.text;
    // The pair goes first; replacing a lone "\r" first would turn each "\r\n" into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Keeps tags in a message literal; the default format may read them as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    struct Item {
        MessageButton id;
        const char* label;
        QMessageBox::ButtonRole role;
    };
    const Item items[] = {{Yes, "Sim", QMessageBox::YesRole}, {No, "Não", QMessageBox::NoRole},
        {Ok, "OK", QMessageBox::AcceptRole}, {Cancel, "Cancelar", QMessageBox::RejectRole}};
    QList<QPair<QAbstractButton*, MessageButton>> made;
    for (const Item& item : items) {
        if (!(request.buttons & item.id))
            continue;
        QPushButton* b = box.addButton(QString::fromUtf8(item.label), item.role);
        made.append({b, item.id});
        // defaultButton has no effect here when it isn't among the request's buttons.
        if (item.id == request.defaultButton)
            box.setDefaultButton(b);
    }
    // A request with no known button still gets an OK, and clicking it answers Ok.
    if (made.isEmpty())
        made.append({box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), Ok});
    const MessageButton escape = fallbackAnswer(request);
    for (const auto& [button, id] : made) {
        if (id == escape)
            box.setEscapeButton(button);
    }
    qv::ui::FitTitle(&box);
    box.exec();
    // With buttons added this way exec's return value doesn't name them, so the clicked one is
    // found by its pointer.
    for (const auto& [button, id] : made) {
        if (box.clickedButton() == button)
            return id;
    }
    return escape;
}

std::optional<QString> MessageSink::input(const InputRequest& request)
{
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(request.caption);
    box.setLabelText(request.prompt);
    box.setTextValue(request.defaultText);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancelar"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

MessageSink& messageSink()
{
    return g_sink ? *g_sink : qtSink();
}
void setMessageSink(MessageSink* sink)
{
    g_sink = sink;
}

ScopedMessageRecorder::ScopedMessageRecorder() : m_previous(g_sink)
{
    g_sink = this;
}
ScopedMessageRecorder::~ScopedMessageRecorder()
{
    g_sink = m_previous;
}

MessageButton ScopedMessageRecorder::show(const MessageRequest& request)
{
    m_shown.append(request);
    // Queued answers go out in order, one per box, whether or not the box has that button;
    // m_default below applies only when the box has it.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (m_default != NoButton && (request.buttons & m_default))
        return m_default;
    if (request.buttons & Yes)
        return Yes;
    if (request.buttons & Ok)
        return Ok;
    for (MessageButton b : {No, Cancel}) {
        if (request.buttons & b)
            return b;
    }
    return NoButton;
}

std::optional<QString> ScopedMessageRecorder::input(const InputRequest& request)
{
    m_inputs.append(request);
    if (!m_inputAnswers.isEmpty())
        return m_inputAnswers.takeFirst();
    return request.defaultText;
}

QStringList ScopedMessageRecorder::texts() const
{
    QStringList out;
    for (const MessageRequest& r : m_shown)
        out << r.text;
    return out;
}

MessageButton showMessage(const MessageRequest& request)
{
    return messageSink().show(request);
}

std::optional<QString> askText(const InputRequest& request)
{
    return messageSink().input(request);
}

} // namespace qv

void MsgInformacao(const QString& texto)
{
    qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Informação"), texto, qv::Ok, qv::Ok});
}

void MsgAlerta(const QString& texto)
{
    qv::showMessage({qv::MessageIcon::Warning, QStringLiteral("Alerta"), texto, qv::Ok, qv::Ok});
}

bool MsgConfirma(const QString& texto)
{
    return MsgConfirma(texto, QStringLiteral("Atenção"));
}

bool MsgConfirma(const QString& texto, const QString& titulo)
{
    // Yes is the default button, so Enter confirms in the Qt box, while closing it answers No;
    // anything but Yes is false.
    return qv::showMessage({qv::MessageIcon::Question, titulo, texto, qv::Yes | qv::No, qv::Yes}) == qv::Yes;
}

bool MsgConfirmaNao(const QString& texto)
{
    return qv::showMessage({qv::MessageIcon::Question, QStringLiteral("Atenção"), texto, qv::Yes | qv::No, qv::No})
        == qv::Yes;
}

void MensagemErro(const QString& texto, const QString& titulo)
{
    qv::showMessage({qv::MessageIcon::Error, titulo, texto, qv::Ok, qv::Ok});
}

bool InputQuery(const QString& titulo, const QString& prompt, QString& valor)
{
    const std::optional<QString> r = qv::askText({titulo, prompt, valor});
    // An empty text confirmed with OK still returns true, because only nullopt means cancelled.
    if (!r)
        return false;
    valor = *r;
    return true;
}
