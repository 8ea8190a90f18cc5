/*
 * Opens a shared library at the first request for one of its functions and hands back raw
 * addresses, which the header's template casts to the function's type. The handle is kept under a
 * mutex and never closed here, so addresses that callers store stay good. Apart from that, a scan
 * of the process's memory map tells whether a library is loaded, whoever loaded it.
 */
#include "platform/sys/biblioteca.h"

#include "platform/sys/error.h"

#include <QFile>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace qv::sys {

namespace {

// Reading dlerror also clears it, so call this once per failure and before any other loader call.
QString ultimoErroCarga()
{
#if defined(Q_OS_UNIX)
    const char* e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QString();
#elif defined(Q_OS_WIN)
    return QStringLiteral("erro %1").arg(GetLastError());
#else
    return QString();
#endif
}

} // namespace

void* BibliotecaSobDemanda::funcao(const char* nome)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_handle) {
#if defined(Q_OS_UNIX)
        // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails
        // as an Error below rather than in the middle of a later call.
        m_handle = dlopen(m_arquivo, RTLD_NOW | RTLD_LOCAL);
#elif defined(Q_OS_WIN)
        m_handle = reinterpret_cast<void*>(LoadLibraryA(m_arquivo));
#endif
        if (!m_handle)
            throw Error(QStringLiteral("A biblioteca %1 não pôde ser carregada: %2")
                            .arg(QString::fromLatin1(m_arquivo), ultimoErroCarga()));
    }
#if defined(Q_OS_UNIX)
    dlerror();
    void* f = dlsym(m_handle, nome);
#elif defined(Q_OS_WIN)
    void* f = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), nome));
#else
    void* f = nullptr;
#endif
    if (!f)
        throw Error(QStringLiteral("A função %1 não foi encontrada na biblioteca %2: %3")
                        .arg(QString::fromLatin1(nome), QString::fromLatin1(m_arquivo), ultimoErroCarga()));
    return f;
}

bool BibliotecaSobDemanda::aberta() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_handle != nullptr;
}

bool BibliotecaMapeada(const char* prefixo)
{
#if defined(Q_OS_LINUX)
    QFile f(QStringLiteral("/proc/self/maps"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray p(prefixo);
    for (const QByteArray& linha : f.readAll().split('\n')) {
        // The file name is what follows the last slash: a line ending in "/usr/lib/libcurl.so.4"
        // gives "libcurl.so.4", which the prefix "libcurl.so" matches. Lines without a path are
        // skipped.
        const int barra = linha.lastIndexOf('/');
        if (barra >= 0 && linha.mid(barra + 1).startsWith(p))
            return true;
    }
    return false;
#else
    Q_UNUSED(prefixo);
    return false;
#endif
}

} // namespace qv::sys
