#pragma once
// What the risk dialogs of an analysis and of a GHE template share about the
// risk type: an absent risk's agent as the server gives it, and the check that
// a type was chosen before an agent is searched or typed.
namespace qv::ui {
class TEdit;
class TRadioGroup;
} // namespace qv::ui

namespace qv::risk {

// The server's absence agent written into the dialog's agent code, eSocial code
// and description, "--" as its source; the refusal shown (fields kept) when the
// server finds none.
void PreencheRiscoAusente(
    qv::ui::TEdit* agente, qv::ui::TEdit* codESocial, qv::ui::TEdit* descricao, qv::ui::TEdit* fonte);

// True when a type is chosen; otherwise the user is asked for one and the first
// type takes the focus.
bool TipoDeRiscoEscolhido(qv::ui::TRadioGroup* tipos);

} // namespace qv::risk
