#pragma once
// The route of unexpected errors to the application's exception handler: event
// handlers run their body through Protegido, and what leaves it is handed to
// the handler the main window installs (without one: an error box "Atenção").
#include <QString>
#include <exception>
#include <functional>

namespace qv::core {

// A silent abort (the VCL's EAbort): it ends the operation and shows nothing.
// Raised when the program was asked to end in the middle of an operation.
class EAbortar : public std::exception {
public:
    const char* what() const noexcept override { return "Operação interrompida"; }
};

using TratadorExcecao = std::function<void(const QString& mensagem)>;
void DefineTratadorExcecao(TratadorExcecao tratador);
bool TemTratadorExcecao();
// Hands an error caught in an event handler to the application's handler.
void TrataExcecao(std::exception_ptr erro);
QString MensagemDe(std::exception_ptr erro);

template <typename F>
void Protegido(F&& f)
{
    try {
        f();
    } catch (...) {
        TrataExcecao(std::current_exception());
    }
}

} // namespace qv::core
