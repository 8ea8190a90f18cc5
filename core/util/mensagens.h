#pragma once
// The message boxes through which every screen talks to the user. They all go
// through one seam, qv::MessageSink: the program shows Qt dialogs with
// Portuguese buttons; tests install a qv::ScopedMessageRecorder that records
// each box (kind, caption, text) and answers it.
#include <QList>
#include <QString>

#include <optional>

namespace qv {

enum class MessageIcon { Information, Warning, Question, Error };

enum MessageButton : int { NoButton = 0, Ok = 1, Yes = 2, No = 4, Cancel = 8 };

struct MessageRequest {
    MessageIcon icon = MessageIcon::Information;
    QString caption;
    QString text; // as the caller gave it ("\r\n" and "\r" are line breaks)
    int buttons = Ok; // MessageButton flags
    MessageButton defaultButton = Ok;
};

// An input box: one line of text asked under a prompt, starting from a default.
struct InputRequest {
    QString caption;
    QString prompt;
    QString defaultText;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the box modally and returns the button chosen; closing a box counts
    // as its Cancel or No button, or as OK when it has only that.
    virtual MessageButton show(const MessageRequest& request) = 0;
    // Shows an input box modally: the text confirmed with OK, nullopt when it
    // was cancelled or closed. The Qt dialog unless a sink answers it.
    virtual std::optional<QString> input(const InputRequest& request);
};

// QMessageBox over the active window, buttons "OK", "Sim", "Não", "Cancelar".
class QtMessageSink final : public MessageSink {
public:
    MessageButton show(const MessageRequest& request) override;
};

MessageSink& messageSink();
void setMessageSink(MessageSink* sink); // nullptr restores the Qt boxes

// Records the boxes shown while it lives and answers them: from the queued
// answers first, then Yes to questions that have it, else OK or the first button.
class ScopedMessageRecorder final : public MessageSink {
public:
    ScopedMessageRecorder();
    ~ScopedMessageRecorder() override;
    ScopedMessageRecorder(const ScopedMessageRecorder&) = delete;
    ScopedMessageRecorder& operator=(const ScopedMessageRecorder&) = delete;

    MessageButton show(const MessageRequest& request) override;
    void answer(MessageButton button) { m_answers.append(button); }
    void setDefaultAnswer(MessageButton button) { m_default = button; }

    // Input boxes: answered from the queued texts first (nullopt: cancelled),
    // then with their default text.
    std::optional<QString> input(const InputRequest& request) override;
    void answerInput(const std::optional<QString>& text) { m_inputAnswers.append(text); }
    const QList<InputRequest>& inputs() const { return m_inputs; }

    const QList<MessageRequest>& shown() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    const MessageRequest& last() const { return m_shown.last(); }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<MessageRequest> m_shown;
    QList<MessageButton> m_answers;
    QList<InputRequest> m_inputs;
    QList<std::optional<QString>> m_inputAnswers;
    MessageButton m_default = NoButton;
    MessageSink* m_previous;
};

// Any box through the seam.
MessageButton showMessage(const MessageRequest& request);
// Any input box through the seam.
std::optional<QString> askText(const InputRequest& request);

} // namespace qv

// Information box captioned "Informação", OK.
void MsgInformacao(const QString& texto);
// Warning box captioned "Alerta", OK.
void MsgAlerta(const QString& texto);
// Yes/No question captioned "Atenção" (or the caption given); true on Yes.
bool MsgConfirma(const QString& texto);
bool MsgConfirma(const QString& texto, const QString& titulo);
// The same question with "Não" as its default button: Enter answers No (a
// question whose Yes throws work away).
bool MsgConfirmaNao(const QString& texto);
// Error box with the caption given, OK.
void MensagemErro(const QString& texto, const QString& titulo);
// Input box with its caption, prompt and starting text: true when confirmed
// with OK, the text typed in `valor`; false (valor untouched) when cancelled.
bool InputQuery(const QString& titulo, const QString& prompt, QString& valor);
