#pragma once
// The batch of events sent to the reception service (`TLoteEventos`): the
// employer and the transmitter, one item per signed event document, and the
// batch text, checked against the batch schema.
#include "esocial/componente/evento.h"
#include "esocial/componente/leitor.h"

#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace qv::esocial {

// The batch namespace; the batch schema file.
inline constexpr char kNamespaceLoteEnvio[] = "http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1";
inline constexpr char kEsquemaLoteEnvio[] = "EnvioLoteEventos-v1_1_1.xsd";
// The largest file or stream a batch is loaded from.
constexpr qint64 kTamanhoMaximoLote = 16LL * 1024 * 1024;

class TItemLoteEventos {
public:
    const QString& XML() const { return m_xml; }
    // Also hands the text to the item's reader.
    void SetXML(const QString& texto);
    // The file the item came from, when loaded from a file.
    QString NomeArq;
    // "ID" followed by the digits of the 38 characters after the first "Id=" and
    // its quote; empty when the document has no "Id=".
    QString IDEvento() const;
    // The reader of the document, made on first use; raises qv::xml::XmlError
    // when the text is not well-formed XML.
    const TLeitorEvento& Leitor() const;

private:
    QString m_xml;
    mutable std::unique_ptr<TLeitorEvento> m_leitor;
};

class TLoteEventos {
public:
    explicit TLoteEventos(TACBreSocial* AACBreSocial);

    TInscricao IdeEmpregador;
    TInscricao IdeTransmissor;
    // The batch text of the last GerarXML.
    QString XML;

    TItemLoteEventos& New();
    TItemLoteEventos& Add() { return New(); }
    int Count() const { return int(m_itens.size()); }
    TItemLoteEventos& Items(int i) { return *m_itens.at(std::size_t(i)); }
    const TItemLoteEventos& Items(int i) const { return *m_itens.at(std::size_t(i)); }
    void Clear() { m_itens.clear(); }

    // Fills the list again from the component's events and builds the batch
    // text of `grupo`, then checks it against the batch schema: on failure,
    // with ExibirErroSchema, raises "Houve erro na validação do Lote: " and the
    // validator's message; without it the text is kept as it is.
    void GerarXML(int grupo);
    // One item per document ending in "</eSocial>"; true when the list holds any.
    bool LoadFromString(const QString& texto);
    // The file (UTF-8) loaded as LoadFromString, each item remembering the path;
    // raises EACBreSocialException when it cannot be read or is too large.
    bool LoadFromFile(const QString& caminho);
    bool LoadFromStream(QIODevice& fluxo);

private:
    TACBreSocial* m_componente;
    std::vector<std::unique_ptr<TItemLoteEventos>> m_itens;
};

// The digits of a registration number as stored (a CNPJ may carry its mask).
QString DigitosInscricao(const QString& numero);

} // namespace qv::esocial
