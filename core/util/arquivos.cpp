/*
 * Gives the program its file, INI, zip, version and desktop helpers, mostly thin layers over the
 * qv::sys and qv::io services. The last login is kept through the general INI pair:
 * ArquivoUltimoLogin names the file, GravaUltimoLogin writes it with GravaINI and LeUltimoLogin
 * reads it with LeINI. Errors take two forms: the zip and size functions raise IoError, while the
 * reading functions answer with marker texts that callers must compare.
 */
#include "core/util/arquivos.h"

#include "platform/io/ini.h"
#include "platform/io/ioerror.h"
#include "platform/io/zip.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/sys/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

QString VariavelAmbiente(const QString& nome)
{
    return qv::sys::environmentVariable(nome);
}

QString PastaTemporaria()
{
    return qv::sys::temporaryFolder() + QDir::separator();
}

QString VersaoExecutavel()
{
    const QStringList parts = QStringLiteral(QUILVANE_VERSION).split(QLatin1Char('.'));
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        v[i] = parts.at(i).toInt();
    return QString::asprintf("%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
}

QString VersaoExecutavel(const QString& arquivo)
{
    const QString self = QCoreApplication::applicationFilePath();
    if (arquivo.isEmpty())
        return VersaoExecutavel();
    const QFileInfo given(arquivo), own(self);
    // Canonical paths make a relative path or a symbolic link to the program match it. The
    // exists() test is needed because canonicalFilePath() is empty for a missing file, and two
    // empty paths would compare equal.
    if (given.exists() && !self.isEmpty() && given.canonicalFilePath() == own.canonicalFilePath())
        return VersaoExecutavel();
    return {}; // no version information is kept in other files
}

QString LeINI(const QString& arquivo, const QString& secao, const QString& chave)
{
    if (!QFileInfo(arquivo).isFile())
        return QStringLiteral("-1");
    const qv::io::IniFile ini(arquivo);
    // A key that really holds "0" cannot be told from a missing one by this result.
    return ini.contains(secao, chave) ? ini.value(secao, chave) : QStringLiteral("0");
}

void GravaINI(const QString& arquivo, const QString& secao, const QString& chave, const QString& valor)
{
    qv::io::IniFile ini(arquivo);
    ini.setValue(secao, chave, valor);
    ini.save();
}

QString ArquivoUltimoLogin()
{
    return PastaTemporaria() + QStringLiteral("Quilvane.INI");
}

void GravaUltimoLogin(const QString& login)
{
    GravaINI(ArquivoUltimoLogin(), QStringLiteral("LOGIN"), QStringLiteral("USUARIO"), login);
}

QString LeUltimoLogin()
{
    const QString file = ArquivoUltimoLogin();
    // Tested before LeINI so that a first run gives "" and not LeINI's "-1", which would look like
    // a login name.
    if (!QFileInfo(file).isFile())
        return {};
    return LeINI(file, QStringLiteral("LOGIN"), QStringLiteral("USUARIO"));
}

void CompactaArquivo(const QString& arquivo, const QString& arquivoZip)
{
    if (!QFileInfo(arquivo).isFile())
        throw qv::io::IoError(QStringLiteral("Arquivo não localizado: \"%1\".").arg(arquivo));
    // Written beside the target and moved over it at the end, so that a failure
    // leaves any earlier archive as it was.
    const QString partial = arquivoZip + QStringLiteral(".parcial");
    // Clears what an interrupted earlier run may have left under this name.
    QFile::remove(partial);
    {
        // The inner block ends the writer's life before the file is renamed; Windows does not
        // normally rename a file that is still open.
        qv::io::ZipWriter zip(partial, qv::io::ZipWriter::Mode::Truncate);
        zip.addFile(QFileInfo(arquivo).fileName(), arquivo);
        zip.close();
    }
    // QFile::rename does not overwrite an existing file, so the old archive has to be removed
    // first.
    if (QFileInfo::exists(arquivoZip) && !QFile::remove(arquivoZip)) {
        QFile::remove(partial);
        throw qv::io::IoError(QStringLiteral("Não foi possível substituir o arquivo \"%1\".").arg(arquivoZip));
    }
    if (!QFile::rename(partial, arquivoZip)) {
        QFile::remove(partial);
        throw qv::io::IoError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivoZip));
    }
}

void DescompactaArquivo(const QString& arquivoZip, const QString& caminhoDestino)
{
    if (!QFileInfo(arquivoZip).isFile())
        throw qv::io::IoError(QStringLiteral("Arquivo não localizado"));
    // Whatever follows the last separator is ignored, so a folder must be passed with its
    // separator: "saida/novo" extracts into "saida/", "saida/novo/" into "novo". Without any
    // separator, cut is -1 and the current folder is used.
    const int cut
        = int(qMax(caminhoDestino.lastIndexOf(QLatin1Char('\\')), caminhoDestino.lastIndexOf(QLatin1Char('/'))));
    QString folder = cut >= 0 ? caminhoDestino.left(cut + 1) : QString();
    if (folder.isEmpty())
        folder = QDir::currentPath();
    // Callers build paths with "\\" as well as "/": both separate folders here.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qv::io::ZipReader(arquivoZip).extractAll(folder);
}

qint64 TamanhoArquivo(const QString& arquivo)
{
    QFile file(arquivo);
    if (!QFileInfo(arquivo).isFile())
        throw qv::io::IoError(QStringLiteral("Arquivo não localizado: \"%1\".").arg(arquivo));
    if (!file.open(QIODevice::ReadOnly))
        throw qv::io::IoError(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2.").arg(arquivo, file.errorString()));
    // Integer division rounds down: 1023 bytes give 0 and 2047 give 1.
    return file.size() / 1024;
}

QString SelecionaPasta(const QString& titulo, QWidget* parent)
{
    QString folder = qv::sys::desktop().pickFolder(titulo, parent).trimmed();
    if (folder.isEmpty())
        return {};
    folder = QDir::toNativeSeparators(folder);
    // A root folder already ends with a separator and must not get a second one.
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

bool ExisteImpressoraPadrao()
{
    return !qv::sys::desktop().defaultPrinterName().trimmed().isEmpty();
}
