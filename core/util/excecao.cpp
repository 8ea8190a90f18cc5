/*
 * Turns a captured exception into a message and passes it to one process-wide handler, or to an
 * error box while none is installed; the exception_ptr is rethrown locally to learn its type.
 */
#include "core/util/excecao.h"

#include "core/util/mensagens.h"
#include "platform/sys/error.h"

namespace qv::core {

namespace {
TratadorExcecao g_tratador;
} // namespace

void DefineTratadorExcecao(TratadorExcecao tratador)
{
    g_tratador = std::move(tratador);
}

bool TemTratadorExcecao()
{
    return bool(g_tratador);
}

QString MensagemDe(std::exception_ptr erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const qv::sys::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

bool EhAbortar(std::exception_ptr erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const qv::sys::Error& e) {
        return e.isAbort();
    } catch (...) {
        return false;
    }
}

void TrataExcecao(std::exception_ptr erro)
{
    // MensagemDe and EhAbortar rethrow erro, which must not be done with a null pointer, so null
    // is turned away first.
    if (!erro || EhAbortar(erro))
        return;
    const QString mensagem = MensagemDe(erro);
    if (g_tratador)
        g_tratador(mensagem);
    else
        MensagemErro(mensagem, QStringLiteral("Atenção"));
}

} // namespace qv::core
