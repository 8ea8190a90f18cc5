/*
 * Loads a module carried as a Qt resource and gives out the table of functions its entry point
 * returns. The bytes are read whole, turned into a library of this process, and the table's
 * version and size are checked against the caller's before it is stored. Failures raise an Error
 * with nothing stored, so a later call starts over; after a success, calls return the stored table
 * at once.
 */
#include "platform/sys/modulo.h"

#include "platform/sys/error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace qv::sys {

namespace {

#if defined(Q_OS_UNIX)
QString erroCargaModulo()
{
    const char* e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QStringLiteral("motivo desconhecido");
}

// A write may take fewer bytes than asked: of 10000 bytes, if 4096 go first, the next round starts
// at offset 4096 with 5904 left.
bool gravaTudoModulo(int fd, const QByteArray& bytes)
{
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n <= 0)
            return false;
        feito += n;
    }
    return true;
}

// The module's bytes as a library of this process: from a memory file, or,
// where the system refuses to run one, from a file of a private temporary
// folder removed once loaded.
void* carregaBytesModulo(const char* nome, const QByteArray& bytes, QString& motivo)
{
#if defined(Q_OS_LINUX)
    // The memory file has no path of its own, so the loader reaches it through the descriptor,
    // such as "/proc/self/fd/5". It must stay open until dlopen returns; the mapping then no
    // longer needs it.
    const int fd = memfd_create(nome, MFD_CLOEXEC);
    if (fd >= 0) {
        void* h = nullptr;
        if (gravaTudoModulo(fd, bytes))
            h = dlopen(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            motivo = erroCargaModulo();
        ::close(fd);
        if (h)
            return h;
    }
#endif
    // The folder and its file are deleted when this object goes out of scope, which is after
    // dlopen has mapped the library.
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/quilvane-modulo-XXXXXX"));
    if (!pasta.isValid()) {
        // A reason left by the memory file attempt is kept, as it tells more than the missing
        // folder.
        if (motivo.isEmpty())
            motivo = QStringLiteral("a pasta temporária não pôde ser criada");
        return nullptr;
    }
    QFile f(pasta.filePath(QString::fromLatin1(nome) + QStringLiteral(".so")));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
        motivo = f.errorString();
        return nullptr;
    }
    // Closed before loading, so that the file is complete and no longer open for writing when the
    // loader maps it.
    f.close();
    void* h = dlopen(QFile::encodeName(f.fileName()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        motivo = erroCargaModulo();
    return h;
}
#endif

} // namespace

const CabecalhoModulo* ModuloSobDemanda::tabela(int versao, std::size_t tamanho)
{
    // Held through the whole load, so threads asking together get one copy of the module: the
    // second waits, then finds m_tabela set.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tabela)
        return m_tabela;
    const QString nome = QString::fromLatin1(m_nome);
    QFile f(m_recurso);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("O módulo %1 não está neste programa (%2): a função que o usa não está "
                                   "disponível. Reinstale o programa.")
                        .arg(nome, m_recurso));
    const QByteArray bytes = f.readAll();
#if defined(Q_OS_UNIX)
    QString motivo;
    void* h = carregaBytesModulo(m_nome, bytes, motivo);
    if (!h)
        throw Error(QStringLiteral("O módulo %1 não pôde ser carregado: %2").arg(nome, motivo));
    // Clears any older loader error, so that the text read after a failed dlsym belongs to that
    // lookup.
    dlerror();
    auto* entrada = reinterpret_cast<const CabecalhoModulo* (*)()>(dlsym(h, m_entrada));
    if (!entrada) {
        const QString e = erroCargaModulo();
        dlclose(h);
        throw Error(
            QStringLiteral("O módulo %1 não tem a entrada %2: %3").arg(nome, QString::fromLatin1(m_entrada), e));
    }
    const CabecalhoModulo* t = entrada();
    // Both values must match because the caller reads the table by its own layout: a table of
    // another size would put functions at other offsets.
    if (!t || t->versao != versao || t->tamanho != tamanho) {
        dlclose(h);
        throw Error(QStringLiteral("O módulo %1 é de outra versão do programa (interface %2, esperada %3)")
                        .arg(nome)
                        .arg(t ? t->versao : 0)
                        .arg(versao));
    }
    // The module stays loaded for the rest of the process.
    m_tabela = t;
    return m_tabela;
#else
    Q_UNUSED(bytes);
    Q_UNUSED(versao);
    Q_UNUSED(tamanho);
    throw Error(QStringLiteral("O módulo %1 não pode ser carregado neste sistema").arg(nome));
#endif
}

bool ModuloSobDemanda::carregado() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_tabela != nullptr;
}

} // namespace qv::sys
