#include "server/smtp-standin/eml.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace qv::standin {

namespace {

QByteArray quotedPrintableDecode(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == '\n') { // soft line break
            i += 1;
            continue;
        }
        if (i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 2;
            continue;
        }
        bool ok = false;
        const int v = in.mid(i + 1, 2).toInt(&ok, 16);
        if (ok && i + 2 < in.size()) {
            out += char(v);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// "=?UTF-8?B?...?=" and "=?UTF-8?Q?...?=" words; the blank between two words is dropped.
QString decodeWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    const QString text = QString::fromUtf8(value);
    QString out;
    qsizetype last = 0;
    bool previousWasWord = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(last, m.capturedStart() - last);
        if (!(previousWasWord && between.trimmed().isEmpty()))
            out += between;
        const QByteArray payload = m.captured(3).toLatin1();
        QByteArray bytes;
        if (m.captured(2).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
            bytes = QByteArray::fromBase64(payload);
        else
            bytes = quotedPrintableDecode(QByteArray(payload).replace('_', ' '));
        out += m.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ? QString::fromUtf8(bytes)
                                                                                       : QString::fromLatin1(bytes);
        last = m.capturedEnd();
        previousWasWord = true;
    }
    out += text.mid(last);
    return out;
}

struct Parte {
    QMap<QByteArray, QByteArray> cabecalhos; // raw, unfolded
    QByteArray corpo;
};

Parte separa(const QByteArray& dados)
{
    Parte p;
    qsizetype fim = dados.indexOf("\r\n\r\n");
    qsizetype corpo = fim + 4;
    if (fim < 0) {
        fim = dados.size();
        corpo = dados.size();
    }
    QByteArray nome;
    for (const QByteArray& linha : dados.left(fim).split('\n')) {
        const QByteArray l = linha.endsWith('\r') ? linha.chopped(1) : linha;
        if (l.isEmpty())
            continue;
        if ((l[0] == ' ' || l[0] == '\t') && !nome.isEmpty()) {
            p.cabecalhos[nome] += ' ' + l.trimmed();
            continue;
        }
        const qsizetype dois = l.indexOf(':');
        if (dois <= 0)
            continue;
        nome = l.left(dois).trimmed().toLower();
        p.cabecalhos[nome] = l.mid(dois + 1).trimmed();
    }
    p.corpo = dados.mid(corpo);
    return p;
}

QByteArray parametro(const QByteArray& valor, const QByteArray& nome)
{
    const QRegularExpression re(
        QStringLiteral("(?:^|;)\\s*%1=\"?([^\";]*)\"?").arg(QRegularExpression::escape(QString::fromLatin1(nome))),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(valor));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

QByteArray decodifica(const Parte& p)
{
    const QByteArray cte = p.cabecalhos.value("content-transfer-encoding").trimmed().toLower();
    if (cte == "base64")
        return QByteArray::fromBase64(QByteArray(p.corpo).replace("\r\n", "").replace('\n', ""));
    if (cte == "quoted-printable")
        return quotedPrintableDecode(p.corpo);
    return p.corpo;
}

QString textoDe(const Parte& p)
{
    QString t = QString::fromUtf8(decodifica(p));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t;
}

} // namespace

QStringList Eml::enderecos(const char* nome) const
{
    static const QRegularExpression endereco(QStringLiteral("[^\\s<>,\"]+@[^\\s<>,\"]+"));
    QStringList out;
    auto it = endereco.globalMatch(cabecalho(nome));
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

Eml lerEml(const QByteArray& mensagem)
{
    Eml e;
    const Parte topo = separa(mensagem);
    for (auto it = topo.cabecalhos.cbegin(); it != topo.cabecalhos.cend(); ++it)
        e.cabecalhos.insert(it.key(), decodeWords(it.value()));
    const QByteArray tipo = topo.cabecalhos.value("content-type");
    if (!tipo.toLower().startsWith("multipart/")) {
        e.texto = textoDe(topo);
        return e;
    }
    const QByteArray fronteira = "--" + parametro(tipo, "boundary");
    if (fronteira.size() <= 2)
        return e;
    const QList<QByteArray> pedacos = topo.corpo.split('\n');
    // Split the body at the boundary lines.
    QList<QByteArray> partes;
    QByteArray atual;
    bool dentro = false;
    for (const QByteArray& linha : pedacos) {
        const QByteArray l = linha.endsWith('\r') ? linha.chopped(1) : linha;
        if (l == fronteira || l == fronteira + "--") {
            if (dentro)
                partes << atual;
            atual.clear();
            dentro = l == fronteira;
            continue;
        }
        if (dentro)
            atual += linha + '\n';
    }
    for (const QByteArray& bruto : partes) {
        const Parte p = separa(QByteArray(bruto).replace("\r\n", "\n").replace("\n", "\r\n"));
        const QByteArray ct = p.cabecalhos.value("content-type");
        const QByteArray disp = p.cabecalhos.value("content-disposition");
        if (disp.toLower().startsWith("attachment")) {
            EmlAnexo a;
            const QByteArray estendido = parametro(disp, "filename*"); // RFC 2231: UTF-8''percent-encoded
            a.nome = estendido.toUpper().startsWith("UTF-8''")
                ? QString::fromUtf8(QByteArray::fromPercentEncoding(estendido.mid(7)))
                : decodeWords(parametro(disp, "filename"));
            a.tipo = ct.left(ct.indexOf(';')).trimmed().toLower();
            a.dados = decodifica(p);
            e.anexos << a;
        } else if (ct.toLower().startsWith("text/") && e.texto.isEmpty()) {
            e.texto = textoDe(p);
        }
    }
    return e;
}

QList<Eml> lerPastaEml(const QString& pasta)
{
    QList<Eml> out;
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        Eml e = lerEml(f.readAll());
        e.arquivo = f.fileName();
        out << e;
    }
    return out;
}

} // namespace qv::standin
