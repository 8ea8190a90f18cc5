#include "platform/xml/esquema.h"

#include "platform/xml/xmlinterno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <libxml/xmlschemas.h>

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

struct EsquemaCarregado {
    xmlSchemaParserCtxtPtr leitor = nullptr;
    xmlSchemaPtr esquema = nullptr;
    xmlSchemaValidCtxtPtr validador = nullptr;
    ~EsquemaCarregado()
    {
        if (validador)
            xmlSchemaFreeValidCtxt(validador);
        if (esquema)
            xmlSchemaFree(esquema);
        if (leitor)
            xmlSchemaFreeParserCtxt(leitor);
    }
};

} // namespace

QString ValidaEsquema(const Documento& doc, const QString& pasta, const QString& arquivo)
{
    IniciaBibliotecas();
    const QString caminho = QDir(pasta).filePath(arquivo);
    if (arquivo.contains(QLatin1Char('/')) || arquivo.contains(QLatin1Char('\\')) || !QFileInfo(caminho).isFile())
        throw XmlError(QStringLiteral("Esquema não encontrado: %1").arg(QDir::toNativeSeparators(caminho)));
    interno::PastaPermitida permitida(pasta);
    EsquemaCarregado e;
    QStringList erros;
    e.leitor = xmlSchemaNewParserCtxt(QFile::encodeName(QFileInfo(caminho).absoluteFilePath()).constData());
    if (!e.leitor)
        throw XmlError(QStringLiteral("Esquema inválido: %1").arg(arquivo));
    xmlSchemaSetParserStructuredErrors(e.leitor, anotaErroEsquema, &erros);
    e.esquema = xmlSchemaParse(e.leitor);
    if (!e.esquema)
        throw XmlError(QStringLiteral("Esquema inválido: %1\n%2").arg(arquivo, erros.join(QLatin1Char('\n'))));
    e.validador = xmlSchemaNewValidCtxt(e.esquema);
    if (!e.validador)
        throw XmlError(QStringLiteral("Esquema inválido: %1").arg(arquivo));
    erros.clear();
    xmlSchemaSetValidStructuredErrors(e.validador, anotaErroEsquema, &erros);
    const int r = xmlSchemaValidateDoc(e.validador, doc.doc());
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
