#pragma once
// TContextoAbas: what the tabs of a big form may ask of the form, so that a tab
// depends on this narrow interface and not on the form's header (only the form
// includes its tabs): the master row's key, whether it is saved and active,
// putting it into edit mode, the owner of the tabs' dialogs, and running a step
// when a tab is shown (the first time, to create and open what the tab needs,
// or every time). TContextoPaginas implements the showing over the form's page
// controls (a tab comes to the front when its page control makes it the active
// page); the form implements the rest.
//
//   class TfrmClienteCadastro : public TfrmPadraoCadastro, public TContextoPaginas { ... };
//   TClienteContatos::TClienteContatos(TContextoAbas* form, qv::ui::TTabSheet* tsContatos)
//   {
//       form->NaPrimeiraVez(tsContatos, [this] { monta(); });
//   }
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

namespace qv::ui {
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TContextoAbas {
public:
    virtual ~TContextoAbas() = default;

    // The master row's key (the company's code); 0 while it is not saved.
    virtual int Codigo() const = 0;
    // Whether the master row is saved; when not, the form tells the user so
    // where it has a text of its own for it (the client registry does).
    virtual bool Gravado() = 0;
    // Whether the master row is active; when not, told as Gravado (an error box
    // when comoErro, else an information box).
    virtual bool Ativo(bool comoErro = false) = 0;
    // The master row into edit mode, unless it is already being edited.
    virtual void Edita() = 0;
    // The form: the owner of the tabs' dialogs.
    virtual QWidget* Dono() = 0;

    // Runs `passo` (guarded) each time `aba` comes to the front.
    virtual void AoMostrar(qv::ui::TTabSheet* aba, std::function<void()> passo) = 0;
    // Runs `passo` (guarded) the first time `aba` comes to the front.
    virtual void NaPrimeiraVez(qv::ui::TTabSheet* aba, std::function<void()> passo) = 0;
    // Runs `passo` (guarded) each time `aba` was in front and another comes.
    virtual void AoDeixar(qv::ui::TTabSheet* aba, std::function<void()> passo) = 0;
};

// The showing steps of TContextoAbas over one or more page controls of a form.
class TContextoPaginas : public TContextoAbas {
public:
    void AoMostrar(qv::ui::TTabSheet* aba, std::function<void()> passo) override;
    void NaPrimeiraVez(qv::ui::TTabSheet* aba, std::function<void()> passo) override;
    void AoDeixar(qv::ui::TTabSheet* aba, std::function<void()> passo) override;

    // Creates the widgets of `abas` (one tab, or a group of tabs one object
    // builds) the first time one of them comes to the front, so that a form of
    // many tabs opens with only the tabs in sight built. `monta` runs before the
    // other steps of that showing; the steps it registers for the tab in front
    // (AoMostrar, NaPrimeiraVez) run once it is done, as they would have for a
    // tab built with the form; and when the form is already on screen the
    // access rules of its buttons are applied to what it created. Call it before
    // registering any other step for these tabs.
    void MontaNaPrimeiraVez(std::initializer_list<qv::ui::TTabSheet*> abas, std::function<void()> monta);

private:
    qv::ui::TTabSheet* montando_ = nullptr; // the tab in front while MontaNaPrimeiraVez builds it
    std::vector<std::function<void()>> pendentes_; // its steps registered meanwhile
};
