#pragma once
// TfrmPadrao: the form nearly every screen descends from. Each time it is shown
// it applies the access rules to its buttons and tab sheets and tells the server
// the screen was opened; when it closes it tells the server it was closed. Enter
// moves to the next control (tidying a bound edit with tag 0 first), Esc cancels
// and closes. Descendants extend the handlers by calling them explicitly.

#include "core/forms/acesso.h"
#include "platform/ui/form.h"

#include <QAbstractButton>
#include <QAction>
#include <QColor>

#include <functional>
#include <type_traits>

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TcxButton;
}

class TfrmPadrao : public qv::ui::TForm {
    Q_OBJECT
public:
    explicit TfrmPadrao(QWidget* parent = nullptr);
    ~TfrmPadrao() override;

    bool bInc = false;
    bool bAlt = false;
    bool bOpe = false;

    // The show step (also called directly by descendants' own show handlers).
    virtual void FormShow(QObject* sender);
    // The close report.
    virtual void FormClose(QObject* sender);
    // Keys, seen before the focused control (key preview).
    virtual void FormKeyPress(QObject* sender, QChar& key);
    // Title-click ordering of a grid's dataset by a field: ascending, then
    // descending through the index FIELD_INV, then ascending again.
    static void IndexDBGrid(qv::data::TClientDataSet* dataSet, const QString& fieldName);
    // Shows this form modally over the dimmed overlay; its modal result.
    int LightBox();

    // The small pictures of the descendants' buttons: 0 new, 1 search, 2 edit,
    // 3 delete, 4 save, 5 cancel, 6 close, 7 OK.
    static QIcon imgPadrao16(int index);

    // The event guard of the screens: qv::core::Protegido (core/util/excecao.h),
    // so a failure reaches the application's handler and a silent abort shows nothing.
    static void Protegido(const std::function<void()>& handler);
    // Runs `handler` through Protegido on each double click of `alvo` (a
    // label's or a box's), instead of the widget's own; it ends with `alvo`.
    static void AoDuploClique(QWidget* alvo, std::function<void()> handler);

    // Tidies a bound edit with tag 0 (no effect on other controls).
    static void NormalizaEdit(QObject* control);
    // Tidies every bound edit with tag 0 the form owns, in creation order.
    void NormalizaEdits();

    // Whether closing now would lose what the user typed: a bound control of
    // the form was changed since it was shown and its data is not saved.
    virtual bool TemAlteracoes() const;
    // Leaving without saving (Esc, the close box, "Sair"): with unsaved work,
    // asks first; Yes discards it (DescartaAoSair) and gives true, No keeps
    // the form as it is and gives false. Without unsaved work, true.
    bool ConfirmaSaida();
    // What leaving after that question undoes (the registry and edit forms
    // cancel their record); nothing by default.
    virtual void DescartaAoSair() { }
    bool CanCloseByUser() override;

    // The module name told to the server.
    static QString Modulo() { return QStringLiteral("Quilvane"); }

protected:
    void DoShow() override;
    void DoClose() override;
    void FormKeyPressPreview(QWidget* focused, QChar& key) override;
    // Whether Enter in this control moves the focus (the base form keeps it in
    // memos and rich-text edits).
    virtual bool EnterMoveFoco(QWidget* focused) const;

    // The keys every form handles: Enter moves to the next control (when
    // EnterMoveFoco allows, tidying a bound edit with tag 0 first), Esc closes the
    // form, setting the modal result to mrCancel first when escCancela.
    void TeclaPadrao(QObject* sender, QChar& key, bool escCancela);
    // Whether focused is, or sits inside, a widget of one of the types Ts below this form.
    template <class... Ts> bool FocoDentroDe(QWidget* focused) const
    {
        for (QWidget* w = focused; w && w != this; w = w->parentWidget())
            if ((qobject_cast<Ts*>(w) || ...))
                return true;
        return false;
    }

    // A standard button (BotaoPadrao) whose click runs `handler` of this form
    // through Protegido, with the button as the sender when the handler takes one:
    //   btnGravar = Botao(Panel1, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmX::btnGravarClick);
    template <class T, class H>
    qv::ui::TcxButton* Botao(QWidget* parent, const char* name, const QString& caption, int tag, H T::*handler,
        const QColor& cor = {}, bool bold = true)
    {
        qv::ui::TcxButton* b = BotaoPadrao(parent, name, caption, tag, cor, bold);
        LigaBotao(ComoBotao(b), static_cast<T*>(this), handler);
        return b;
    }
    // A plain named panel.
    static QWidget* PainelPadrao(QWidget* parent, const char* name);

public:
    // A button of the standard forms: bold caption (unless told otherwise), white
    // face, the caption in cor while enabled.
    static qv::ui::TcxButton* BotaoPadrao(
        QWidget* parent, const char* name, const QString& caption, int tag, const QColor& cor = {}, bool bold = true);
    static QAbstractButton* ComoBotao(qv::ui::TcxButton* b);
    // Runs `handler` of `dono` through Protegido on each click of `botao`
    // (the button is the sender when the handler takes one); the connection
    // ends with `dono`. For forms and the tab objects of a form alike.
    template <class T, class H> static void LigaBotao(QAbstractButton* botao, T* dono, H T::*handler)
    {
        QObject::connect(
            botao, &QAbstractButton::clicked, dono, [botao, dono, handler] { Dispara(botao, dono, handler); });
    }
    // The same for a menu's or a toolbar's action: each trigger of `acao`.
    template <class T, class H> static void LigaAcao(QAction* acao, T* dono, H T::*handler)
    {
        QObject::connect(acao, &QAction::triggered, dono, [acao, dono, handler] { Dispara(acao, dono, handler); });
    }
    // Any other signal of `emissor` (a calendar's click, a grid's): `handler`
    // of `dono` through Protegido each time it is emitted, its arguments left.
    template <class E, class S, class T, class H> static void LigaSinal(E* emissor, S sinal, T* dono, H T::*handler)
    {
        QObject::connect(emissor, sinal, dono, [emissor, dono, handler] { Dispara(emissor, dono, handler); });
    }
    // A step that is no handler of `dono` (a handler given arguments of its
    // own, a step of a helper's): `passo` through Protegido on each click or
    // trigger; the connection ends with `dono`.
    template <class F, std::enable_if_t<std::is_invocable_v<F&>, int> = 0>
    static void LigaBotao(QAbstractButton* botao, QObject* dono, F passo)
    {
        QObject::connect(botao, &QAbstractButton::clicked, dono, [passo = std::move(passo)] { DisparaPasso(passo); });
    }
    template <class F, std::enable_if_t<std::is_invocable_v<F&>, int> = 0>
    static void LigaAcao(QAction* acao, QObject* dono, F passo)
    {
        QObject::connect(acao, &QAction::triggered, dono, [passo = std::move(passo)] { DisparaPasso(passo); });
    }

private:
    template <class F> static void DisparaPasso(const F& passo)
    {
        Protegido([&] { passo(); });
    }
    // `handler` of `dono` through Protegido, with `origem` as the sender when it takes one.
    template <class T, class H> static void Dispara(QObject* origem, T* dono, H T::*handler)
    {
        Protegido([&] {
            if constexpr (std::is_invocable_v<H T::*, T*, QObject*>)
                (dono->*handler)(origem);
            else
                (dono->*handler)();
        });
    }
};

// Installs what the platform's controls take from the core: the message boxes
// and NomeProprio. Safe to call more than once; TfrmPadrao calls it.
void InstalaGanchosTelas();
