/*
 * Writes the program's embedded eSocial schemas to a zip and unpacks that zip without replacing
 * files already there. ExtrairEsquemasESocial starts it: an existing zip ends the run, otherwise
 * the replaceable writer makes the file and ExtraiSemSobrescrever unpacks it into the eSocial
 * folder. Exceptions on the way end there and do not reach its caller.
 */
#include "esocial/gerenciar/extracao.h"

#include "platform/io/zip.h"
#include "resources/esocial/esquemas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace qv::esocial {

namespace {

constexpr int kMaxEntradas = 10000;
constexpr qint64 kMaxTotal = qint64(256) << 20;

bool gravaArquivoDoPrograma(const QString& caminho)
{
    try {
        qv::io::ZipWriter zip(caminho, qv::io::ZipWriter::Mode::Create);
        zip.addDirectory(QStringLiteral("Schemas/"));
        for (const QString& nome : qv::resources::esquemasESocial()) {
            QFile origem(QStringLiteral(":/quilvane/esocial/Schemas/") + nome);
            if (!origem.open(QIODevice::ReadOnly))
                throw std::runtime_error("schema");
            zip.addData(QStringLiteral("Schemas/") + nome, origem.readAll());
        }
        zip.close();
        return true;
    } catch (const std::exception&) {
        // Unwinding has already destroyed the writer. A partial zip must not stay, since its mere
        // existence makes later runs skip the work.
        QFile::remove(caminho);
        return false;
    }
}

// Whether `caminho`, below `raiz`, reaches it through no link on the way.
bool semLigacao(const QString& raiz, const QString& caminho)
{
    const QString base = QDir::cleanPath(raiz);
    for (QString p = QFileInfo(caminho).path(); p.size() > base.size(); p = QFileInfo(p).path())
        if (QFileInfo(p).isSymLink())
            return false;
    return !QFileInfo(base).isSymLink();
}

} // namespace

QString ArquivoEsquemasESocial()
{
    return QStringLiteral("SchemasESocial.zip");
}

GravaArquivoEsquemas& GravaEsquemasESocial()
{
    static GravaArquivoEsquemas grava = gravaArquivoDoPrograma;
    return grava;
}

int ExtraiSemSobrescrever(const QString& arquivo, const QString& destino)
{
    const qv::io::ZipReader zip(arquivo);
    if (zip.count() > kMaxEntradas)
        return 0;
    const QDir pasta(destino);
    if (!pasta.mkpath(QStringLiteral(".")))
        return 0;
    const QString raiz = QDir::cleanPath(pasta.absolutePath());
    qint64 total = 0;
    int gravados = 0;
    for (const QString& nome : zip.entryNames()) {
        if (nome.endsWith(QLatin1Char('/')) || !qv::io::ZipReader::isSafeEntryName(nome))
            continue;
        const QString alvo = QDir::cleanPath(raiz + QLatin1Char('/') + nome);
        // QFileInfo::exists follows links and is false for a dangling one, hence the separate link
        // test.
        if (!alvo.startsWith(raiz + QLatin1Char('/')) || QFileInfo::exists(alvo) || QFileInfo(alvo).isSymLink())
            continue;
        const qint64 tamanho = zip.size(nome);
        // An entry that would pass the limit is skipped, not the rest: with 250 MiB read, one of
        // 10 MiB is left out and one of 5 MiB still fits.
        if (tamanho < 0 || total + tamanho > kMaxTotal)
            continue;
        if (!QDir().mkpath(QFileInfo(alvo).path()) || !semLigacao(raiz, alvo))
            continue;
        const QByteArray dados = zip.read(nome, kMaxTotal - total);
        total += dados.size();
        // Created, never opened over a file that appeared meanwhile.
        QFile f(alvo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        const bool inteiro = f.write(dados) == dados.size();
        f.close();
        // A short write removes the file, as a later extraction would otherwise keep the fragment
        // as an existing file.
        if (inteiro)
            ++gravados;
        else
            f.remove();
    }
    return gravados;
}

void ExtrairEsquemasESocial(const QString& pastaPrograma)
{
    try {
        const QString zip = QDir(pastaPrograma).filePath(ArquivoEsquemasESocial());
        if (QFileInfo::exists(zip))
            return;
        if (!GravaEsquemasESocial() || !GravaEsquemasESocial()(zip) || !QFileInfo::exists(zip))
            return;
        ExtraiSemSobrescrever(zip, QDir(pastaPrograma).filePath(QStringLiteral("eSocial")));
    } catch (...) {
        // The component reports missing schemas when it needs them.
    }
}

} // namespace qv::esocial
