#pragma once
// The S-1060 event (work environment table): one event includes, changes or
// removes one environment of the employer. LerXML fills the object back from a
// finished document.
#include "esocial/componente/evento.h"

#include <memory>

namespace qv::esocial {

struct TIdeAmbiente {
    QString codAmb, iniValid, fimValid;
};

struct TDadosAmbiente {
    QString nmAmb, dscAmb;
    tpLocalAmb localAmb = laEstabProprioEmpregador;
    tpTpInsc tpInsc = tiCNPJ;
    QString nrInsc, codLotacao;
};

class TInfoAmbiente {
public:
    TIdeAmbiente ideAmbiente;
    // Created on first use.
    TDadosAmbiente& dadosAmbiente();
    TIdePeriodo& novaValidade();
    bool dadosAmbienteInst() const { return bool(m_dados); }
    bool novaValidadeInst() const { return bool(m_novaValidade); }

private:
    std::unique_ptr<TDadosAmbiente> m_dados;
    std::unique_ptr<TIdePeriodo> m_novaValidade;
};

class TEvtTabAmbiente : public TeSocialEvento {
public:
    explicit TEvtTabAmbiente(TACBreSocial* AACBreSocial);

    TModoLancamento ModoLancamento = mlInclusao;
    TIdeEvento ideEvento;
    TIdeEmpregador ideEmpregador;
    TInfoAmbiente infoAmbiente;

    bool GerarXML() override;
    // Fills the object from XML(); always true. Raises qv::xml::XmlError when
    // the document is not well-formed XML.
    bool LerXML();
};

struct TS1060CollectionItem {
    explicit TS1060CollectionItem(TACBreSocial* componente) : EvtTabAmbiente(componente) { }
    TTipoEvento TipoEvento = teS1060;
    TEvtTabAmbiente EvtTabAmbiente;
};

using TS1060Collection = TeSocialCollection<TS1060CollectionItem>;

} // namespace qv::esocial
