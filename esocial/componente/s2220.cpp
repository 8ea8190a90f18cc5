/*
 * Converts the health monitoring event between its object and its XML. GerarXML writes the
 * identification groups and then exMedOcup, which nests the certificate with its exams and
 * physician and, after it, the responsible physician. LerXML descends through the same nesting,
 * passing each parent node to the next lookup. Element names and nesting therefore have to change
 * in both methods together.
 */
#include "esocial/componente/s2220.h"

#include "esocial/componente/leitor.h"

namespace qv::esocial {

// The base class owns schema; the value set here ties this class to the evtMonit layout.
TevtMonit::TevtMonit(TACBreSocial* AACBreSocial) : TeSocialEvento(AACBreSocial)
{
    schema = schevtMonit;
}

bool TevtMonit::GerarXML()
{
    // IdeEmpregador is passed to GerarDocumento and also written by the lambda as a group of its
    // own, so it must be filled in before the call.
    return GerarDocumento(QStringLiteral("evtMonit"), IdeEmpregador, [this] {
        GerarIdeEvento2(IdeEvento);
        GerarIdeEmpregador(IdeEmpregador);
        GerarIdeVinculo(IdeVinculo);

        Gerador.wGrupo(QStringLiteral("exMedOcup"));
        Gerador.wCampo(tcStr, QStringLiteral("tpExameOcup"), 1, 1, 1, CodigoDe(exMedOcup.tpExameOcup));

        const TAso& aso = exMedOcup.Aso;
        Gerador.wGrupo(QStringLiteral("aso"));
        Gerador.wCampo(tcDat, QStringLiteral("dtAso"), 10, 10, 1, aso.DtAso);
        Gerador.wCampo(tcStr, QStringLiteral("resAso"), 1, 1, 1, CodigoDe(aso.ResAso));
        // The exams sit inside aso, between its result and the physician. An empty list simply
        // writes none.
        for (const TExameCollectionItem& ex : aso.Exame) {
            Gerador.wGrupo(QStringLiteral("exame"));
            Gerador.wCampo(tcDat, QStringLiteral("dtExm"), 10, 10, 1, ex.DtExm);
            // The member is an int but the field is text, hence the conversion. It adds no leading
            // zeros: 58 goes out as "58", not "0058", which fits the length range of 1 to 4.
            Gerador.wCampo(tcStr, QStringLiteral("procRealizado"), 1, 4, 1, QString::number(ex.ProcRealizado));
            Gerador.wCampo(tcStr, QStringLiteral("obsProc"), 1, 999, 0, ex.obsProc);
            Gerador.wCampo(tcInt, QStringLiteral("ordExame"), 1, 1, 1, CodigoDe(ex.ordExame));
            Gerador.wCampo(tcInt, QStringLiteral("indResult"), 1, 1, 0, CodigoDe(ex.indResult));
            Gerador.wGrupo(QStringLiteral("/exame"));
        }

        const TMedico& med = aso.Medico;
        // The physician group has no condition, so it appears even when TMedico still holds its
        // defaults.
        Gerador.wGrupo(QStringLiteral("medico"));
        Gerador.wCampo(tcStr, QStringLiteral("cpfMed"), 11, 11, 0, med.cpfMed);
        Gerador.wCampo(tcStr, QStringLiteral("nisMed"), 1, 11, 0, med.nisMed);
        Gerador.wCampo(tcStr, QStringLiteral("nmMed"), 1, 70, 1, med.NmMed);
        Gerador.wCampo(tcStr, QStringLiteral("nrCRM"), 1, 8, 1, med.nrCRM);
        Gerador.wCampo(tcStr, QStringLiteral("ufCRM"), 2, 2, 1, CodigoDe(med.ufCRM));
        Gerador.wGrupo(QStringLiteral("/medico"));
        Gerador.wGrupo(QStringLiteral("/aso"));

        const TRespMonit& resp = exMedOcup.RespMonit;
        // aso is already closed here, which makes respMonit its sibling. nrCRM and ufCRM occur in
        // both medico and respMonit and are told apart only by the group around them.
        Gerador.wGrupo(QStringLiteral("respMonit"));
        Gerador.wCampo(tcStr, QStringLiteral("cpfResp"), 11, 11, 0, resp.cpfResp);
        Gerador.wCampo(tcStr, QStringLiteral("nmResp"), 1, 70, 1, resp.nmResp);
        Gerador.wCampo(tcStr, QStringLiteral("nrCRM"), 1, 8, 1, resp.nrCRM);
        Gerador.wCampo(tcStr, QStringLiteral("ufCRM"), 2, 2, 1, CodigoDe(resp.ufCRM));
        Gerador.wGrupo(QStringLiteral("/respMonit"));
        Gerador.wGrupo(QStringLiteral("/exMedOcup"));
    });
}

bool TevtMonit::LerXML()
{
    const TLeitorEvento leitor(XML());
    leitor.LeIdeEvento2(IdeEvento);
    leitor.LeIdeEmpregador(IdeEmpregador);
    leitor.LeIdeVinculo(IdeVinculo);
    const auto g = leitor.Grupo(QStringLiteral("exMedOcup"));
    // A document without exMedOcup still counts as read: the identification is loaded, the
    // examination stays as it was, and the result is true.
    if (!g)
        return true;
    exMedOcup.tpExameOcup = leitor.Codigo<tpTpExameOcup>(g, QStringLiteral("tpExameOcup"));
    if (const auto a = leitor.Grupo(g, QStringLiteral("aso"))) {
        TAso& aso = exMedOcup.Aso;
        aso.DtAso = leitor.Data(a, QStringLiteral("dtAso"));
        aso.ResAso = leitor.Codigo<tpResAso>(a, QStringLiteral("resAso"));
        // Clearing happens only once aso has been found, so a document without it leaves the
        // earlier exams in place. With it, the list ends up holding exactly the exams of this
        // document.
        aso.Exame.Clear();
        for (const auto e : leitor.Grupos(a, QStringLiteral("exame"))) {
            TExameCollectionItem& ex = aso.Exame.New();
            ex.DtExm = leitor.Data(e, QStringLiteral("dtExm"));
            // The code passes through an int, so leading zeros are not kept: "0058" and "58" both
            // end as 58.
            ex.ProcRealizado = int(leitor.Inteiro(e, QStringLiteral("procRealizado")));
            ex.obsProc = leitor.Campo(e, QStringLiteral("obsProc"));
            ex.ordExame = leitor.Codigo<tpOrdExame>(e, QStringLiteral("ordExame"));
            ex.indResult = leitor.Codigo<tpIndResult>(e, QStringLiteral("indResult"));
        }
        // The search starts from a because medico is a child of aso; started from g, it would be
        // looking one level too high.
        if (const auto m = leitor.Grupo(a, QStringLiteral("medico"))) {
            TMedico& med = aso.Medico;
            med.cpfMed = leitor.Campo(m, QStringLiteral("cpfMed"));
            med.nisMed = leitor.Campo(m, QStringLiteral("nisMed"));
            med.NmMed = leitor.Campo(m, QStringLiteral("nmMed"));
            med.nrCRM = leitor.Campo(m, QStringLiteral("nrCRM"));
            med.ufCRM = leitor.Codigo<tpuf>(m, QStringLiteral("ufCRM"));
        }
    }
    // respMonit is looked up from g, as a sibling of aso, so it is read whether or not aso was
    // found.
    if (const auto r = leitor.Grupo(g, QStringLiteral("respMonit"))) {
        TRespMonit& resp = exMedOcup.RespMonit;
        resp.cpfResp = leitor.Campo(r, QStringLiteral("cpfResp"));
        resp.nmResp = leitor.Campo(r, QStringLiteral("nmResp"));
        resp.nrCRM = leitor.Campo(r, QStringLiteral("nrCRM"));
        resp.ufCRM = leitor.Codigo<tpuf>(r, QStringLiteral("ufCRM"));
    }
    return true;
}

} // namespace qv::esocial
