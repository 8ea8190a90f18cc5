/*
 * Converts the event on exposure to risk factors at work between its object and its XML. GerarXML
 * writes, under infoExpRisco, the environments, the activity, the risk factors with their
 * protective equipment, the people responsible for the records and optional remarks. LerXML
 * rebuilds the same tree, emptying each list before it refills it. The equipment list in TEpcEpi
 * is created on first access, so both methods check that there is something to handle before they
 * call epi().
 */
#include "esocial/componente/s2240.h"

#include "esocial/componente/leitor.h"

namespace qv::esocial {

// Creates the list on the first call and returns the same one afterwards. The returned reference
// points into this TEpcEpi and must not outlive it.
TColecaoItens<TEpiCollectionItem>& TEpcEpi::epi()
{
    if (!m_epi)
        m_epi.emplace();
    return *m_epi;
}

// Ties the class to the evtExpRisco layout through the inherited schema member, which can be set
// only after the base constructor has run.
TEvtExpRisco::TEvtExpRisco(TACBreSocial* AACBreSocial) : TeSocialEvento(AACBreSocial)
{
    schema = schevtExpRisco;
}

bool TEvtExpRisco::GerarXML()
{
    // The references used below are taken inside the lambda, which captures only this, so the
    // event object has to be alive whenever the lambda runs.
    return GerarDocumento(QStringLiteral("evtExpRisco"), IdeEmpregador, [this] {
        GerarIdeEvento2(IdeEvento);
        GerarIdeEmpregador(IdeEmpregador);
        GerarIdeVinculo(IdeVinculo);

        const TinfoExpRisco& info = infoExpRisco;
        Gerador.wGrupo(QStringLiteral("infoExpRisco"));
        Gerador.wCampo(tcDat, QStringLiteral("dtIniCondicao"), 10, 10, 1, info.dtIniCondicao);
        // Each environment gets a group of its own with a single code, so three items give three
        // infoAmb groups side by side, not one group with three codes.
        for (const TInfoAmbCollectionItem& amb : info.InfoAmb) {
            Gerador.wGrupo(QStringLiteral("infoAmb"));
            Gerador.wCampo(tcStr, QStringLiteral("codAmb"), 1, 30, 1, amb.codAmb);
            Gerador.wGrupo(QStringLiteral("/infoAmb"));
        }

        // There is one activity group per event and it is written without a condition. The codes
        // of ativPericInsal repeat inside it, after the description, so the closing call has to
        // stay below the loop.
        Gerador.wGrupo(QStringLiteral("infoAtiv"));
        Gerador.wCampo(tcStr, QStringLiteral("dscAtivDes"), 1, 999, 1, info.infoAtiv.dscAtivDes);
        for (const TAtivPericInsalCollectionItem& ativ : info.infoAtiv.ativPericInsal) {
            Gerador.wGrupo(QStringLiteral("ativPericInsal"));
            Gerador.wCampo(tcStr, QStringLiteral("codAtiv"), 1, 6, 1, ativ.codAtiv);
            Gerador.wGrupo(QStringLiteral("/ativPericInsal"));
        }
        Gerador.wGrupo(QStringLiteral("/infoAtiv"));

        // A risk factor carries its own equipment block, so everything down to the closing
        // fatRisco repeats per item.
        for (const TFatRiscoCollectionItem& fat : info.fatRisco) {
            Gerador.wGrupo(QStringLiteral("fatRisco"));
            Gerador.wCampo(tcStr, QStringLiteral("codFatRis"), 1, 10, 1, fat.codFatRis);
            // An optional field with a lower limit of 2: it may be missing, but a description of a
            // single character is below the range.
            Gerador.wCampo(tcStr, QStringLiteral("dscFatRisc"), 2, 999, 0, fat.dscFatRisc);
            Gerador.wCampo(tcStr, QStringLiteral("tpAval"), 1, 1, 1, CodigoDe(fat.tpAval));
            Gerador.wCampo(tcDe4, QStringLiteral("intConc"), 1, 10, 0, fat.intConc);
            Gerador.wCampo(tcDe4, QStringLiteral("limTol"), 1, 10, 0, fat.limTol);
            Gerador.wCampo(tcInt, QStringLiteral("unMed"), 1, 2, 0, fat.unMed);
            Gerador.wCampo(tcStr, QStringLiteral("tecMedicao"), 1, 40, 0, fat.tecMedicao);
            Gerador.wCampo(tcStr, QStringLiteral("insalubridade"), 1, 1, 1, CodigoDe(fat.insalubridade));
            Gerador.wCampo(tcStr, QStringLiteral("periculosidade"), 1, 1, 1, CodigoDe(fat.periculosidade));
            Gerador.wCampo(tcStr, QStringLiteral("aposentEsp"), 1, 1, 1, CodigoDe(fat.aposentEsp));

            const TEpcEpi& e = fat.epcEpi;
            // epcEpi is written for each risk factor, even if no equipment is used; the two usage
            // codes in it say so.
            Gerador.wGrupo(QStringLiteral("epcEpi"));
            Gerador.wCampo(tcInt, QStringLiteral("utilizEPC"), 1, 1, 1, CodigoDe(e.utilizEPC));
            // The efficacy of collective protection is written only if such protection is in
            // place. Within that condition the field is required, hence the 1.
            if (e.utilizEPC == uEPCImplementa)
                Gerador.wCampo(tcStr, QStringLiteral("eficEpc"), 1, 1, 1, CodigoDe(e.eficEpc));
            Gerador.wCampo(tcInt, QStringLiteral("utilizEPI"), 1, 1, 1, CodigoDe(e.utilizEPI));
            // The presence test must come first, as epi() would create the list. With no list, or
            // an empty one, utilizEPI is the last element in the block.
            if (e.epiInst())
                for (const TEpiCollectionItem& epi : e.epi()) {
                    Gerador.wGrupo(QStringLiteral("epi"));
                    Gerador.wCampo(tcStr, QStringLiteral("caEPI"), 1, 20, 0, epi.caEPI);
                    Gerador.wCampo(tcStr, QStringLiteral("dscEPI"), 1, 999, 0, epi.dscEPI);
                    // This and the following yes/no answers are required for each piece of
                    // equipment, whereas the two identifying fields above are optional.
                    Gerador.wCampo(tcStr, QStringLiteral("eficEpi"), 1, 1, 1, CodigoDe(epi.eficEpi));
                    Gerador.wCampo(tcStr, QStringLiteral("medProtecao"), 1, 1, 1, CodigoDe(epi.medProtecao));
                    Gerador.wCampo(tcStr, QStringLiteral("condFuncto"), 1, 1, 1, CodigoDe(epi.condFuncto));
                    Gerador.wCampo(tcStr, QStringLiteral("usoInint"), 1, 1, 1, CodigoDe(epi.usoInint));
                    Gerador.wCampo(tcStr, QStringLiteral("przValid"), 1, 1, 1, CodigoDe(epi.przValid));
                    Gerador.wCampo(tcStr, QStringLiteral("periodicTroca"), 1, 1, 1, CodigoDe(epi.periodicTroca));
                    Gerador.wCampo(tcStr, QStringLiteral("higienizacao"), 1, 1, 1, CodigoDe(epi.higienizacao));
                    Gerador.wGrupo(QStringLiteral("/epi"));
                }
            Gerador.wGrupo(QStringLiteral("/epcEpi"));
            Gerador.wGrupo(QStringLiteral("/fatRisco"));
        }

        // These groups follow the risk factors as their siblings and are not tied to a particular
        // one.
        for (const TRespRegCollectionItem& resp : info.respReg) {
            Gerador.wGrupo(QStringLiteral("respReg"));
            Gerador.wCampo(tcStr, QStringLiteral("cpfResp"), 1, 11, 1, resp.cpfResp);
            Gerador.wCampo(tcStr, QStringLiteral("nisResp"), 1, 11, 1, resp.nisResp);
            Gerador.wCampo(tcStr, QStringLiteral("nmResp"), 1, 70, 1, resp.nmResp);
            Gerador.wCampo(tcStr, QStringLiteral("ideOC"), 1, 1, 1, CodigoDe(resp.ideOC));
            // The free-text name of the professional body is needed only when the code is
            // idOutros, since the other codes already name the body. It has to sit between ideOC
            // and nrOC.
            if (resp.ideOC == idOutros)
                Gerador.wCampo(tcStr, QStringLiteral("dscOC"), 1, 20, 1, resp.dscOC);
            Gerador.wCampo(tcStr, QStringLiteral("nrOC"), 1, 14, 1, resp.nrOC);
            Gerador.wCampo(tcStr, QStringLiteral("ufOC"), 2, 2, 0, CodigoDe(resp.ufOC));
            Gerador.wGrupo(QStringLiteral("/respReg"));
        }

        // The group is opened if at least one of the two texts is present, and each text is then
        // tested again. With metErg empty and obsCompl "x", obs contains obsCompl alone; with both
        // empty, there is no obs at all.
        if (!info.obs.metErg.isEmpty() || !info.obs.obsCompl.isEmpty()) {
            Gerador.wGrupo(QStringLiteral("obs"));
            if (!info.obs.metErg.isEmpty())
                Gerador.wCampo(tcStr, QStringLiteral("metErg"), 1, 999, 0, info.obs.metErg);
            if (!info.obs.obsCompl.isEmpty())
                Gerador.wCampo(tcStr, QStringLiteral("obsCompl"), 1, 999, 0, info.obs.obsCompl);
            Gerador.wGrupo(QStringLiteral("/obs"));
        }
        Gerador.wGrupo(QStringLiteral("/infoExpRisco"));
    });
}

bool TEvtExpRisco::LerXML()
{
    const TLeitorEvento leitor(XML());
    leitor.LeIdeEvento2(IdeEvento);
    leitor.LeIdeEmpregador(IdeEmpregador);
    leitor.LeIdeVinculo(IdeVinculo);
    const auto g = leitor.Grupo(QStringLiteral("infoExpRisco"));
    // Returning here leaves infoExpRisco as it was, lists included, because the clearing starts
    // further down.
    if (!g)
        return true;
    TinfoExpRisco& info = infoExpRisco;
    info.dtIniCondicao = leitor.Data(g, QStringLiteral("dtIniCondicao"));
    info.InfoAmb.Clear();
    // New() returns the item it has just added, so its only field can be set in the same
    // statement.
    for (const auto amb : leitor.Grupos(g, QStringLiteral("infoAmb")))
        info.InfoAmb.New().codAmb = leitor.Campo(amb, QStringLiteral("codAmb"));
    // dscAtivDes and the activity codes change only if the group is present, as Clear() stands
    // inside the condition.
    if (const auto ativ = leitor.Grupo(g, QStringLiteral("infoAtiv"))) {
        info.infoAtiv.dscAtivDes = leitor.Campo(ativ, QStringLiteral("dscAtivDes"));
        info.infoAtiv.ativPericInsal.Clear();
        for (const auto a : leitor.Grupos(ativ, QStringLiteral("ativPericInsal")))
            info.infoAtiv.ativPericInsal.New().codAtiv = leitor.Campo(a, QStringLiteral("codAtiv"));
    }
    // This list is emptied even if the document has no fatRisco, so that the object ends up with
    // as many risk factors as the document.
    info.fatRisco.Clear();
    for (const auto f : leitor.Grupos(g, QStringLiteral("fatRisco"))) {
        TFatRiscoCollectionItem& fat = info.fatRisco.New();
        fat.codFatRis = leitor.Campo(f, QStringLiteral("codFatRis"));
        fat.dscFatRisc = leitor.Campo(f, QStringLiteral("dscFatRisc"));
        fat.tpAval = leitor.Codigo<tpTpAval>(f, QStringLiteral("tpAval"));
        // The concentration and the limit may have a fractional part, so they are read through
        // Decimal, while unMed next to them is a whole-number code.
        fat.intConc = leitor.Decimal(f, QStringLiteral("intConc"));
        fat.limTol = leitor.Decimal(f, QStringLiteral("limTol"));
        fat.unMed = int(leitor.Inteiro(f, QStringLiteral("unMed")));
        fat.tecMedicao = leitor.Campo(f, QStringLiteral("tecMedicao"));
        fat.insalubridade = leitor.Codigo<tpSimNao>(f, QStringLiteral("insalubridade"));
        fat.periculosidade = leitor.Codigo<tpSimNao>(f, QStringLiteral("periculosidade"));
        fat.aposentEsp = leitor.Codigo<tpSimNao>(f, QStringLiteral("aposentEsp"));
        // The equipment belongs to this risk factor, so the lookup starts from f. Started from g,
        // it could not tell the blocks of different factors apart.
        if (const auto e = leitor.Grupo(f, QStringLiteral("epcEpi"))) {
            fat.epcEpi.utilizEPC = leitor.Codigo<tpUtilizEPC>(e, QStringLiteral("utilizEPC"));
            fat.epcEpi.eficEpc = leitor.Codigo<tpSimNao>(e, QStringLiteral("eficEpc"));
            fat.epcEpi.utilizEPI = leitor.Codigo<tpUtilizEPI>(e, QStringLiteral("utilizEPI"));
            // Collecting the nodes first keeps a factor without equipment free of a list: epi() is
            // not called, and epiInst() stays false for the new item.
            const QList<_xmlNode*> epis = leitor.Grupos(e, QStringLiteral("epi"));
            if (!epis.isEmpty())
                fat.epcEpi.epi().Clear();
            for (const auto p : epis) {
                TEpiCollectionItem& epi = fat.epcEpi.epi().New();
                epi.caEPI = leitor.Campo(p, QStringLiteral("caEPI"));
                epi.dscEPI = leitor.Campo(p, QStringLiteral("dscEPI"));
                epi.eficEpi = leitor.Codigo<tpSimNao>(p, QStringLiteral("eficEpi"));
                epi.medProtecao = leitor.Codigo<tpSimNao>(p, QStringLiteral("medProtecao"));
                epi.condFuncto = leitor.Codigo<tpSimNao>(p, QStringLiteral("condFuncto"));
                epi.usoInint = leitor.Codigo<tpSimNao>(p, QStringLiteral("usoInint"));
                epi.przValid = leitor.Codigo<tpSimNao>(p, QStringLiteral("przValid"));
                epi.periodicTroca = leitor.Codigo<tpSimNao>(p, QStringLiteral("periodicTroca"));
                epi.higienizacao = leitor.Codigo<tpSimNao>(p, QStringLiteral("higienizacao"));
            }
        }
    }
    // As with the risk factors, old entries are dropped before the loop, so reading again replaces
    // the people and does not add to them.
    info.respReg.Clear();
    for (const auto r : leitor.Grupos(g, QStringLiteral("respReg"))) {
        TRespRegCollectionItem& resp = info.respReg.New();
        resp.cpfResp = leitor.Campo(r, QStringLiteral("cpfResp"));
        resp.nisResp = leitor.Campo(r, QStringLiteral("nisResp"));
        resp.nmResp = leitor.Campo(r, QStringLiteral("nmResp"));
        resp.ideOC = leitor.Codigo<tpIdeOC>(r, QStringLiteral("ideOC"));
        // Read whatever ideOC says, although GerarXML writes it only for idOutros.
        resp.dscOC = leitor.Campo(r, QStringLiteral("dscOC"));
        resp.nrOC = leitor.Campo(r, QStringLiteral("nrOC"));
        resp.ufOC = leitor.Codigo<tpuf>(r, QStringLiteral("ufOC"));
    }
    // The two remarks are replaced together when obs exists; a document without the group leaves
    // both as they were.
    if (const auto o = leitor.Grupo(g, QStringLiteral("obs"))) {
        info.obs.metErg = leitor.Campo(o, QStringLiteral("metErg"));
        info.obs.obsCompl = leitor.Campo(o, QStringLiteral("obsCompl"));
    }
    return true;
}

} // namespace qv::esocial
