#pragma once
// The base of every eSocial event document: its identifier, the document text,
// the writer, the shared groups and their writers, the signature, the schema
// check, the intake of a finished document and the saving to a file; and the
// owning lists of events.
#include "esocial/componente/acbresocial.h"
#include "esocial/componente/gerador.h"
#include "esocial/componente/tabelas.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace qv::esocial {

// The layout's namespace base: the event namespace is this followed by
// "/schema/evt/" + element + "/v" + version.
inline constexpr char kNamespaceBaseESocial[] = "http://www.esocial.gov.br";

class TeSocial {
public:
    virtual ~TeSocial() = default;
    QString Id;
    // The five-digit sequence of the identifier; 0 draws one.
    int Sequencial = 0;
};

struct TIdeEvento {
    TpProcEmi ProcEmi = peAplicEmpregador;
    QString VerProc;
};
struct TIdeEvento2 : TIdeEvento {
    tpIndRetificacao indRetif = ireOriginal;
    QString NrRecibo;
};
struct TInscricao {
    tpTpInsc TpInsc = tiCNPJ;
    QString NrInsc;
};
struct TIdeEmpregador : TInscricao {
    bool OrgaoPublico = false;
};
struct TIdeVinculo {
    QString cpfTrab, nisTrab, matricula;
    int codCateg = 0;
};
struct TIdePeriodo {
    QString IniValid, FimValid; // "YYYY-MM"
};
struct TEmitente {
    QString nmEmit;
    tpIdeOC ideOC = idCRM;
    QString nrOc;
    QString ufOC; // written as stored
};

// The random draw of identifier sequences (0 to 99998); tests fix it.
using SorteioSequencia = std::function<int()>;
void DefineSorteioSequencia(SorteioSequencia sorteio);
// Forgets the identifiers given so far in this run (tests).
void EsqueceIdentificadoresEmitidos();

class TeSocialEvento : public TeSocial {
public:
    // Raises EACBreSocialException when there is no component.
    explicit TeSocialEvento(TACBreSocial* AACBreSocial);
    ~TeSocialEvento() override;

    QString XMLAssinado;
    QString XMLOriginal;
    QString ErroValidacao, ErroValidacaoCompleto;
    TVersaoeSocial VersaoDF = ve02_05_00;
    TGeradorXml Gerador;
    TeSocialSchema schema = schErro;

    const QString& XML() const { return m_xml; }
    // The intake of a finished document: one not yet signed is recognised,
    // signed and checked against its schema.
    void SetXML(const QString& texto);

    virtual bool GerarXML() = 0;
    QString GerarChaveEsocial(const QDateTime& emissao, const QString& CNPJF, int sequencial);
    // The signed document without its XML declaration; also sets XMLOriginal and XMLAssinado.
    QString Assinar(const QString& XMLEvento, const QString& NomeEvento);
    void Validar(TeSocialSchema Schema);
    void SaveToFile(const QString& CaminhoArquivo) const;

    TACBreSocial* ACBreSocial() const { return m_componente; }

protected:
    // The document skeleton around the event's own groups.
    bool GerarDocumento(const QString& elemento, const TIdeEmpregador& empregador, const std::function<void()>& grupos);
    void GerarIdeEvento(const TIdeEvento& ide);
    void GerarIdeEvento2(const TIdeEvento2& ide);
    void GerarIdeEmpregador(const TIdeEmpregador& ide);
    void GerarIdeVinculo(const TIdeVinculo& ide);
    void GerarIdePeriodo(const TIdePeriodo& periodo, const QString& grupo);
    void GerarModoAbertura(TModoLancamento modo);
    void GerarModoFechamento(TModoLancamento modo);
    // `tipo` chooses the registration number element: "nrOC" for S-2210, "nrOc" for S-2230.
    void GerarEmitente(const TEmitente& emitente, TTipoEvento tipo);

    void AtribuiXML(const QString& texto) { m_xml = texto; }

private:
    // The containers hand documents read as they are (no intake) to their events.
    friend class TEventos;

    TACBreSocial* m_componente;
    QString m_xml;
};

// An owning list of events that remembers the component. New (and Add) makes
// an item, appends and returns it; Items replaces one; Clear frees them.
template <class Item> class TeSocialCollection {
public:
    explicit TeSocialCollection(TACBreSocial* componente) : m_componente(componente) { }
    Item& New()
    {
        m_itens.push_back(std::make_unique<Item>(m_componente));
        return *m_itens.back();
    }
    Item& Add() { return New(); }
    int Count() const { return int(m_itens.size()); }
    Item& Items(int i) { return *m_itens.at(std::size_t(i)); }
    const Item& Items(int i) const { return *m_itens.at(std::size_t(i)); }
    void SetItems(int i, std::unique_ptr<Item> item) { m_itens.at(std::size_t(i)) = std::move(item); }
    void Clear() { m_itens.clear(); }
    TACBreSocial* ACBreSocial() const { return m_componente; }

private:
    TACBreSocial* m_componente;
    std::vector<std::unique_ptr<Item>> m_itens;
};

} // namespace qv::esocial
