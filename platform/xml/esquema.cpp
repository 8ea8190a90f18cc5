#include "platform/xml/esquema.h"

#include "platform/xml/xmlinterno.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStringList>

#include <libxml/xmlschemas.h>

#include <memory>
#include <mutex>

namespace qv::xml {

namespace {

void anotaErroEsquema(void* lista, xmlErrorPtr erro)
{
    if (!erro || erro->level < XML_ERR_ERROR)
        return;
    auto* linhas = static_cast<QStringList*>(lista);
    if (linhas->size() < 50)
        *linhas << QStringLiteral("linha %1: %2").arg(erro->line).arg(QString::fromUtf8(erro->message).trimmed());
}

struct EsquemaCompilado {
    xmlSchemaPtr esquema = nullptr;
    // One validation of a compiled schema at a time.
    std::mutex uso;
    ~EsquemaCompilado()
    {
        if (esquema)
            xmlSchemaFree(esquema);
    }
};

struct Validador {
    xmlSchemaValidCtxtPtr ctx = nullptr;
    ~Validador()
    {
        if (ctx)
            xmlSchemaFreeValidCtxt(ctx);
    }
};

// The schema files of the folder when a schema was compiled: every .xsd there
// with its size and time. A file added later can only matter through a file
// that names it, which then changes.
struct RetratoDaPasta {
    struct Arquivo {
        QString caminho;
        qint64 tamanho = -1;
        qint64 quando = 0;
        bool operator==(const Arquivo&) const = default;
    };
    QList<Arquivo> arquivos;

    static Arquivo estado(const QString& caminho)
    {
        const QFileInfo f(caminho);
        return f.exists() ? Arquivo{caminho, f.size(), f.lastModified().toMSecsSinceEpoch()} : Arquivo{caminho};
    }
    static RetratoDaPasta tira(const QString& pasta)
    {
        RetratoDaPasta r;
        const QDir dir(pasta);
        for (const QString& nome :
            dir.entryList({QStringLiteral("*.xsd"), QStringLiteral("*.XSD")}, QDir::Files, QDir::Name))
            r.arquivos << estado(dir.filePath(nome));
        return r;
    }
    // True while every file is as it was.
    bool vale() const
    {
        for (const Arquivo& a : arquivos)
            if (!(estado(a.caminho) == a))
                return false;
        return true;
    }
};

// Compiled schemas, by file, kept while no schema file of their folder
// changes (name, size or time of every .xsd there), so a run of documents
// checked against one schema reads it once.
struct CacheEsquemas {
    struct Entrada {
        RetratoDaPasta pasta;
        std::shared_ptr<EsquemaCompilado> compilado;
    };
    std::mutex mutex;
    QHash<QString, Entrada> porArquivo;
};

CacheEsquemas& cacheEsquemas()
{
    static CacheEsquemas cache;
    return cache;
}

constexpr int kEsquemasGuardados = 32;

std::shared_ptr<EsquemaCompilado> compilaEsquema(const QString& pasta, const QString& caminho, const QString& arquivo)
{
    const QString chave = QFileInfo(caminho).absoluteFilePath();
    CacheEsquemas& cache = cacheEsquemas();
    {
        std::unique_lock<std::mutex> trava(cache.mutex);
        const auto achado = cache.porArquivo.constFind(chave);
        if (achado != cache.porArquivo.constEnd()) {
            const CacheEsquemas::Entrada entrada = *achado;
            trava.unlock();
            if (entrada.pasta.vale())
                return entrada.compilado;
        }
    }
    const RetratoDaPasta retrato = RetratoDaPasta::tira(pasta);
    interno::PastaPermitida permitida(pasta);
    QStringList erros;
    xmlSchemaParserCtxtPtr leitor = xmlSchemaNewParserCtxt(QFile::encodeName(chave).constData());
    if (!leitor)
        throw XmlError(QStringLiteral("Esquema inválido: %1").arg(arquivo));
    xmlSchemaSetParserStructuredErrors(leitor, anotaErroEsquema, &erros);
    auto compilado = std::make_shared<EsquemaCompilado>();
    compilado->esquema = xmlSchemaParse(leitor);
    xmlSchemaFreeParserCtxt(leitor);
    if (!compilado->esquema)
        throw XmlError(QStringLiteral("Esquema inválido: %1\n%2").arg(arquivo, erros.join(QLatin1Char('\n'))));
    std::lock_guard<std::mutex> trava(cache.mutex);
    if (cache.porArquivo.size() >= kEsquemasGuardados)
        cache.porArquivo.clear();
    cache.porArquivo.insert(chave, {retrato, compilado});
    return compilado;
}

} // namespace

QString ValidaEsquema(const Documento& doc, const QString& pasta, const QString& arquivo)
{
    IniciaBibliotecas();
    const QString caminho = QDir(pasta).filePath(arquivo);
    if (arquivo.contains(QLatin1Char('/')) || arquivo.contains(QLatin1Char('\\')) || !QFileInfo(caminho).isFile())
        throw XmlError(QStringLiteral("Esquema não encontrado: %1").arg(QDir::toNativeSeparators(caminho)));
    const std::shared_ptr<EsquemaCompilado> compilado = compilaEsquema(pasta, caminho, arquivo);
    std::lock_guard<std::mutex> emUso(compilado->uso);
    // Nothing may be loaded on the document's behalf while it is checked.
    interno::PastaPermitida nenhuma{QString()};
    Validador v;
    v.ctx = xmlSchemaNewValidCtxt(compilado->esquema);
    if (!v.ctx)
        throw XmlError(QStringLiteral("Esquema inválido: %1").arg(arquivo));
    QStringList erros;
    xmlSchemaSetValidStructuredErrors(v.ctx, anotaErroEsquema, &erros);
    const int r = xmlSchemaValidateDoc(v.ctx, doc.doc());
    if (r == 0)
        return {};
    if (erros.isEmpty())
        erros << QStringLiteral("o documento não segue o esquema %1").arg(arquivo);
    return erros.join(QLatin1Char('\n'));
}

QString ValidaEsquema(const QByteArray& xml, const QString& pasta, const QString& arquivo)
{
    return ValidaEsquema(Documento::Le(xml), pasta, arquivo);
}

} // namespace qv::xml
