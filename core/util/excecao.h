#pragma once
// The route of unexpected errors to the application's exception handler: event
// handlers run their body through Protegido, and what leaves it is handed to
// the handler the main window installs (without one: an error box "Atenção").
//
// Every error of the program derives from qv::sys::Error (platform/sys/error.h)
// and carries a category; an error of the Abort category (EAbortar, the data
// layer's EAbort, a cancelled report) is swallowed here and by the controls'
// event guards, and nothing is shown.
#include "platform/data/errors.h"

#include <QString>
#include <exception>
#include <functional>

namespace qv::core {

// The silent abort (the VCL's EAbort): it ends the operation and shows nothing.
// Raised, for one, when the program was asked to end in the middle of an operation.
using EAbortar = qv::data::EAbort;

using TratadorExcecao = std::function<void(const QString& mensagem)>;
void DefineTratadorExcecao(TratadorExcecao tratador);
bool TemTratadorExcecao();
// Hands an error caught in an event handler to the application's handler
// (nothing for a silent abort).
void TrataExcecao(std::exception_ptr erro);
// True for an error of the Abort category.
bool EhAbortar(std::exception_ptr erro);
QString MensagemDe(std::exception_ptr erro);

// The one guard of event handlers: runs f and hands what leaves it to TrataExcecao.
template <typename F> void Protegido(F&& f)
{
    try {
        f();
    } catch (...) {
        TrataExcecao(std::current_exception());
    }
}

} // namespace qv::core
