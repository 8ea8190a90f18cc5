/*
 * Splits the updater's command line and derives file names and the download address from it.
 * leArgumentos takes the arguments by position and hands the third to leRepositorios, which
 * restores the quotes and has separaTextoVirgulas split the text. The executable name and version
 * come out as given, so nomeExecutavelValido and versaoValida have to be applied separately before
 * they are used. An oversized folder list raises an error instead of being cut.
 */
#include "updater/linhacomando.h"

#include "platform/sys/error.h"

#include <QRegularExpression>

namespace qv::updater {

namespace {
bool branco(QChar c)
{
    // NUL is not a blank, so it stays part of an item.
    return c.unicode() >= 1 && c.unicode() <= ' ';
}
} // namespace

QStringList separaTextoVirgulas(const QString& texto)
{
    QStringList itens;
    const qsizetype n = texto.size();
    qsizetype i = 0;
    while (i < n && branco(texto[i]))
        ++i;
    while (i < n) {
        QString item;
        if (texto[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (texto[i] == QLatin1Char('"')) {
                    if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
        } else {
            const qsizetype inicio = i;
            while (i < n && !branco(texto[i]) && texto[i] != QLatin1Char(','))
                ++i;
            item = texto.mid(inicio, i - inicio);
        }
        // Appended even when empty, so "a,,b" gives three items; text right after a closing quote
        // starts a new item without a comma.
        itens.append(item);
        while (i < n && branco(texto[i]))
            ++i;
        if (i < n && texto[i] == QLatin1Char(',')) {
            // Applies only when the comma is the last character: "a," gives two items, but "a, "
            // gives one.
            if (i + 1 == n)
                itens.append(QString());
            do
                ++i;
            while (i < n && branco(texto[i]));
        }
    }
    return itens;
}

QStringList leRepositorios(const QString& argumento)
{
    if (argumento.size() > kMaxTextoRepositorios)
        throw qv::sys::Error(QStringLiteral("A lista de pastas de repositório é longa demais."));
    QString texto = argumento;
    // Must precede the split: @@/a @@@@b@@@@/@@ becomes "/a ""b""/", which the split reads as the
    // single item /a "b"/.
    texto.replace(QLatin1String("@@"), QLatin1String("\""));
    QStringList pastas;
    for (const QString& item : separaTextoVirgulas(texto)) {
        if (item.trimmed().isEmpty())
            continue;
        // Tested before appending and after the blank check, so dropped items do not count and the
        // 65th folder raises.
        if (pastas.size() == kMaxRepositorios)
            throw qv::sys::Error(
                QStringLiteral("A lista de pastas de repositório tem mais de %1 pastas.").arg(kMaxRepositorios));
        pastas.append(item);
    }
    return pastas;
}

QString trocaExtensao(const QString& nome, const QString& extensao)
{
    qsizetype corte = nome.size();
    // Scanning backwards stops at a folder or drive separator, so a dot in a folder name is never
    // taken for the extension.
    for (qsizetype i = nome.size() - 1; i >= 0; --i) {
        const QChar c = nome[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            break;
        if (c == QLatin1Char('.')) {
            corte = i;
            break;
        }
    }
    return nome.left(corte) + extensao;
}

bool nomeExecutavelValido(const QString& nome)
{
    if (nome.isEmpty() || nome.size() > kMaxNomeExecutavel || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return false;
    for (const QChar c : nome) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < ' ')
            return false;
    }
    return true;
}

bool versaoValida(const QString& versao)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9A-Za-z._-]+$"));
    return !versao.isEmpty() && versao.size() <= kMaxVersao && forma.match(versao).hasMatch();
}

QUrl enderecoDownload(const QUrl& base, const QString& versao)
{
    QUrl raiz = base;
    // resolved() replaces whatever follows the last "/", so without this ".../versoes" would lose
    // its last folder.
    if (!raiz.path().endsWith(QLatin1Char('/')))
        raiz.setPath(raiz.path() + QLatin1Char('/'));
    QString pasta = versao;
    pasta.replace(QLatin1Char('.'), QLatin1Char('_'));
    return raiz.resolved(QUrl(pasta + QLatin1Char('/') + QLatin1String(kArquivoServidor)));
}

Argumentos leArgumentos(const QStringList& argumentos)
{
    Argumentos a;
    a.sExeCliente = argumentos.value(0);
    a.sVersao = argumentos.value(1);
    a.sRepositorio = leRepositorios(argumentos.value(2));
    return a;
}

} // namespace qv::updater
