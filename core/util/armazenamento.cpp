/*
 * Checks and converts what file storage receives as text: GUIDs, file names, the server's download
 * answer and the paths of documents to open. Refusals come back as false or an empty text, so
 * callers must test the result. The only changeable shared state is a pair of base addresses,
 * which DefineEnderecosArmazenamento replaces as a whole and EnderecosArmazenamentoConfigurados
 * completes from environment variables.
 */
#include "core/util/armazenamento.h"

#include "core/util/mensagens.h"
#include "platform/sys/desktop/desktop.h"

#include <QBuffer>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace {

EnderecosArmazenamento g_enderecos;

// Extensions of the documents the desktop may open: PDF, images, office and text files.
const QSet<QString>& tiposDocumento()
{
    static const QSet<QString> tipos = {
        QStringLiteral("pdf"),
        QStringLiteral("jpg"),
        QStringLiteral("jpeg"),
        QStringLiteral("png"),
        QStringLiteral("gif"),
        QStringLiteral("bmp"),
        QStringLiteral("tif"),
        QStringLiteral("tiff"),
        QStringLiteral("webp"),
        QStringLiteral("doc"),
        QStringLiteral("docx"),
        QStringLiteral("xls"),
        QStringLiteral("xlsx"),
        QStringLiteral("ppt"),
        QStringLiteral("pptx"),
        QStringLiteral("odt"),
        QStringLiteral("ods"),
        QStringLiteral("odp"),
        QStringLiteral("rtf"),
        QStringLiteral("txt"),
        QStringLiteral("csv"),
        QStringLiteral("xml"),
    };
    return tipos;
}

} // namespace

QString NovoGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

bool GuidValido(const QString& guid)
{
    static const QRegularExpression re(
        QStringLiteral("^\\{[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\}$"));
    return re.match(guid).hasMatch();
}

QString NomeArquivoSeguro(const QString& nome)
{
    QString n = nome;
    // With both separator styles made equal, one search finds the last folder: "C:\docs\a?.pdf"
    // becomes "a?.pdf", then "a.pdf" once the reserved characters are removed.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.mid(n.lastIndexOf(QLatin1Char('/')) + 1);
    n.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f:*?\"<>|]")));
    n = n.trimmed();
    // Dropping trailing dots also reduces "." and ".." to nothing, which is returned as an empty
    // text.
    while (n.endsWith(QLatin1Char('.')))
        n.chop(1);
    if (n.isEmpty() || n == QLatin1String(".."))
        return {};
    return n.left(250);
}

bool AbreDocumentoArmazenado(const QString& caminho)
{
    // Only the part after the last dot counts, so "nota.pdf.exe" is judged as "exe" and refused.
    // Lower case lets "PDF" match the list.
    const QString tipo = QFileInfo(caminho).suffix().toLower();
    if (!tiposDocumento().contains(tipo)) {
        MsgAlerta(QStringLiteral("O arquivo \"%1\" não foi aberto: arquivos do tipo %2 não são abertos pelo sistema. "
                                 "Somente documentos (PDF, imagens, arquivos de escritório e de texto) são abertos.")
                      .arg(QFileInfo(caminho).fileName(),
                          tipo.isEmpty() ? QStringLiteral("sem extensão") : QLatin1Char('.') + tipo));
        return false;
    }
    return qv::sys::desktop().openDocument(caminho);
}

EnderecosArmazenamento EnderecosArmazenamentoConfigurados()
{
    // Works on a copy, so a fallback is never stored: the environment is read again on each call
    // while that address is empty. The two addresses fall back independently.
    EnderecosArmazenamento e = g_enderecos;
    if (e.principal.isEmpty())
        e.principal = QUrl(qEnvironmentVariable("QUILVANE_ARMAZENAMENTO_PRINCIPAL").trimmed());
    if (e.empresas.isEmpty())
        e.empresas = QUrl(qEnvironmentVariable("QUILVANE_ARMAZENAMENTO_EMPRESAS").trimmed());
    return e;
}

void DefineEnderecosArmazenamento(const EnderecosArmazenamento& e)
{
    g_enderecos = e;
}

bool JsonParaArquivo(const QJsonValue& json, std::unique_ptr<QBuffer>& stream, QString& nomeArquivo)
{
    const QJsonArray a = json.toArray();
    if (a.size() < 3 || !a[0].isString() || !a[1].isDouble() || !a[2].isString()) {
        nomeArquivo = QStringLiteral("Resposta do servidor inválida para o download do arquivo.");
        return false;
    }
    const double n = a[1].toDouble();
    const QString numeros = a[0].toString();
    // n numbers need at least n digits and n - 1 commas, so a text of 5 characters ("1,2,3") can
    // hold at most 3 bytes. This must come before reserve(), which would otherwise allocate
    // whatever count the answer claims.
    if (n < 0 || n > double(numeros.size() + 1) / 2) {
        nomeArquivo = QStringLiteral("Resposta do servidor inválida: o tamanho do arquivo não confere.");
        return false;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(n));
    qsizetype i = 0;
    const qsizetype fim = numeros.size();
    while (bytes.size() < qsizetype(n)) {
        int v = 0;
        int digitos = 0;
        // Stopping after four digits keeps v from overflowing; a fifth digit then fails the comma
        // test below.
        while (i < fim && numeros[i].isDigit() && digitos < 4) {
            v = v * 10 + numeros[i].digitValue();
            ++i;
            ++digitos;
        }
        if (digitos == 0 || v > 255 || (i < fim && numeros[i] != QLatin1Char(','))) {
            nomeArquivo = QStringLiteral("Resposta do servidor inválida: byte %1 do arquivo.").arg(bytes.size() + 1);
            return false;
        }
        bytes.append(char(v));
        // Steps over the comma. If the text ends too early, the next round finds no digit and
        // reports that byte, counted from 1.
        ++i;
    }
    // The caller's stream is replaced only here, after the last check, so a refused answer leaves
    // it untouched.
    stream = std::make_unique<QBuffer>();
    stream->setData(bytes);
    stream->open(QIODevice::ReadOnly);
    nomeArquivo = a[2].toString();
    return true;
}
