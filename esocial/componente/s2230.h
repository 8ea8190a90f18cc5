#pragma once
// The S-2230 event (temporary leave): the start of an employee's leave with
// its reason, medical certificates and assignments, a rectification of the
// reason and its end. The change of reason (altAfastamento) is kept but not
// written by this layout version. LerXML fills the object back from a
// finished document.
#include "esocial/componente/colecao.h"
#include "esocial/componente/evento.h"

#include <QDate>

#include <optional>

namespace qv::esocial {

enum tpOrigemAltAfast { oaaPorIniciativaDoEmpregador, oaaRevisaoAdministrativa, oaaDeterminacaoJudicial };

class TinfoAtestadoItem {
public:
    QString codCID;
    int qtDiasAfast = 0;
    // Created on first use; the writer writes the issuer only when it exists.
    TEmitente& Emitente();
    const TEmitente& Emitente() const { return const_cast<TinfoAtestadoItem*>(this)->Emitente(); }
    bool EmitenteInst() const { return m_emitente.has_value(); }

private:
    std::optional<TEmitente> m_emitente;
};

struct TinfoCessao {
    QString cnpjCess;
    tpInfOnus infOnus = ocCedente;
};

struct TinfoMandSind {
    QString cnpjSind;
    tpOnusRemun infOnusRemun = orEmpregador;
};

class TiniAfastamento {
public:
    QDate DtIniAfast;
    tpMotivosAfastamento codMotAfast = mtvAcidenteDoencaTrabalho;
    tpSimNao infoMesmoMtv = tpSim;
    tpTpAcidTransito tpAcidTransito = tpatAtropelamento;
    QString Observacao;
    // Created on first use; the writer writes certificates only when it exists.
    TColecaoItens<TinfoAtestadoItem>& infoAtestado();
    const TColecaoItens<TinfoAtestadoItem>& infoAtestado() const
    {
        return const_cast<TiniAfastamento*>(this)->infoAtestado();
    }
    bool infoAtestadoInst() const { return m_infoAtestado.has_value(); }
    TinfoCessao infoCessao;
    TinfoMandSind infoMandSind;

private:
    std::optional<TColecaoItens<TinfoAtestadoItem>> m_infoAtestado;
};

struct TAltEmpr {
    QString codCID;
    int qtdDiasAfast = 0;
    QString nmEmit;
    tpIdeOC ideOC = idCRM;
    QString nrOc, ufOC;
};

struct TaltAfastamento {
    QDate dtAltMot;
    QString codMotAnt, codMotAfast;
    tpSimNao infoMesmoMtv = tpSim, indEfRetroativo = tpSim;
    tpOrigemAltAfast origAlt = oaaPorIniciativaDoEmpregador;
    QString nrProcJud;
    TAltEmpr altEmpr;
};

struct TinfoRetif {
    int origRetif = 0;
    tpTpProc tpProc = tpAdministrativo;
    QString nrProc;
};

struct TfimAfastamento {
    QDate dtTermAfast;
};

struct TinfoAfastamento {
    TiniAfastamento iniAfastamento;
    TaltAfastamento altAfastamento;
    TinfoRetif infoRetif;
    TfimAfastamento fimAfastamento;
};

class TEvtAfastTemp : public TeSocialEvento {
public:
    explicit TEvtAfastTemp(TACBreSocial* AACBreSocial);

    TIdeEvento2 IdeEvento;
    TIdeEmpregador IdeEmpregador;
    TIdeVinculo IdeVinculo;
    TinfoAfastamento infoAfastamento;

    bool GerarXML() override;
    // Fills the object from XML(); always true. Raises qv::xml::XmlError when
    // the document is not well-formed XML.
    bool LerXML();
};

struct TS2230CollectionItem {
    explicit TS2230CollectionItem(TACBreSocial* componente) : EvtAfastTemp(componente) { }
    TTipoEvento TipoEvento = teS2230;
    TEvtAfastTemp EvtAfastTemp;
};

using TS2230Collection = TeSocialCollection<TS2230CollectionItem>;

} // namespace qv::esocial
