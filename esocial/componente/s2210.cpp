/*
 * Converts the work accident event between its object and its XML. GerarXML hands GerarDocumento a
 * lambda that writes the identification groups and then the cat group; LerXML looks up the same
 * element names through a TLeitorEvento built on XML(). The two methods mirror each other, so a
 * field added to one needs its counterpart in the other. The optional groups carry no presence
 * flag: one key member, a date or a number, decides whether such a group is written.
 */
#include "esocial/componente/s2210.h"

#include "esocial/componente/leitor.h"

namespace qv::esocial {

namespace {

// A date counts as filled in only when it is valid and later than 30 December 1899. A
// default-constructed QDate is invalid and fails the first test; 1899-12-30 itself fails the
// second because the comparison is strict, while 1899-12-31 passes.
bool dataDefinidaCat(const QDate& d)
{
    return d.isValid() && d > QDate(1899, 12, 30);
}

} // namespace

// schema is inherited, so it cannot stand in the initialiser list and is set once the base has
// been built.
TEvtCAT::TEvtCAT(TACBreSocial* AACBreSocial) : TeSocialEvento(AACBreSocial)
{
    schema = schevtCAT;
}

bool TEvtCAT::GerarXML()
{
    // The lambda captures only this and takes its references to Cat inside, so it writes the
    // values held at the moment it runs. The caller gets the return value of GerarDocumento
    // unchanged.
    return GerarDocumento(QStringLiteral("evtCAT"), IdeEmpregador, [this] {
        // The eSocial schemas declare their groups as sequences, so the order of the calls is the
        // order of the elements and must not be rearranged.
        GerarIdeEvento2(IdeEvento);
        GerarIdeEmpregador(IdeEmpregador);
        GerarIdeVinculo(IdeVinculo);

        const TCat& c = Cat;
        // A plain name opens a group and the same name with a leading slash closes it, so a
        // condition around the opening call must also cover the closing one.
        Gerador.wGrupo(QStringLiteral("cat"));
        // The three numbers are the shortest length, the longest length and 1 for a required or 0
        // for an optional field. A date has 10 and 10 because yyyy-mm-dd is ten characters long.
        Gerador.wCampo(tcDat, QStringLiteral("dtAcid"), 10, 10, 1, c.dtAcid);
        Gerador.wCampo(tcStr, QStringLiteral("tpAcid"), 1, 6, 1, c.TpAcid);
        Gerador.wCampo(tcStr, QStringLiteral("hrAcid"), 4, 4, 1, c.hrAcid);
        Gerador.wCampo(tcStr, QStringLiteral("hrsTrabAntesAcid"), 4, 4, 1, c.hrsTrabAntesAcid);
        // CodigoDe supplies the code for the enum value and LerXML goes back through Codigo, so
        // the template argument there has to stay the type of this member.
        Gerador.wCampo(tcStr, QStringLiteral("tpCat"), 1, 1, 1, CodigoDe(c.tpCat));
        Gerador.wCampo(tcStr, QStringLiteral("indCatObito"), 1, 1, 1, CodigoDe(c.indCatObito));
        // The member is spelt dtOBito but the element dtObito. XML names are case-sensitive, so
        // this literal must match the one in LerXML letter for letter.
        Gerador.wCampo(tcDat, QStringLiteral("dtObito"), 10, 10, 0, c.dtOBito);
        Gerador.wCampo(tcStr, QStringLiteral("indComunPolicia"), 1, 1, 1, CodigoDe(c.indComunPolicia));
        Gerador.wCampo(tcInt, QStringLiteral("codSitGeradora"), 1, 9, 0, c.codSitGeradora);
        Gerador.wCampo(tcStr, QStringLiteral("iniciatCAT"), 1, 1, 1, CodigoDe(c.iniciatCAT));
        Gerador.wCampo(tcStr, QStringLiteral("obsCAT"), 1, 255, 0, c.obsCAT);

        const TLocalAcidente& l = c.LocalAcidente;
        // Unlike atestado and catOrigem, this group has no condition: it is written even when
        // LocalAcidente still holds its defaults.
        Gerador.wGrupo(QStringLiteral("localAcidente"));
        Gerador.wCampo(tcStr, QStringLiteral("tpLocal"), 1, 1, 1, CodigoDe(l.tpLocal));
        Gerador.wCampo(tcStr, QStringLiteral("dscLocal"), 1, 80, 0, l.dscLocal);
        Gerador.wCampo(tcStr, QStringLiteral("codAmb"), 1, 30, 0, l.codAmb);
        Gerador.wCampo(tcStr, QStringLiteral("tpLograd"), 1, 4, 0, l.tpLograd);
        Gerador.wCampo(tcStr, QStringLiteral("dscLograd"), 1, 100, 0, l.dscLograd);
        Gerador.wCampo(tcStr, QStringLiteral("nrLograd"), 1, 10, 0, l.nrLograd);
        Gerador.wCampo(tcStr, QStringLiteral("complemento"), 1, 30, 0, l.complemento);
        Gerador.wCampo(tcStr, QStringLiteral("bairro"), 1, 90, 0, l.bairro);
        Gerador.wCampo(tcStr, QStringLiteral("cep"), 1, 8, 0, l.cep);
        Gerador.wCampo(tcInt, QStringLiteral("codMunic"), 7, 7, 0, l.codMunic);
        Gerador.wCampo(tcStr, QStringLiteral("uf"), 2, 2, 0, CodigoDe(l.uf));
        Gerador.wCampo(tcStr, QStringLiteral("pais"), 1, 3, 0, l.pais);
        Gerador.wCampo(tcStr, QStringLiteral("codPostal"), 1, 12, 0, l.codPostal);
        // nrInsc decides on the group because tpInsc starts as tiCNPJ and so cannot show that
        // nothing was entered.
        if (!l.ideLocalAcid.nrInsc.isEmpty()) {
            Gerador.wGrupo(QStringLiteral("ideLocalAcid"));
            Gerador.wCampo(tcStr, QStringLiteral("tpInsc"), 1, 1, 1, CodigoDe(l.ideLocalAcid.tpInsc));
            Gerador.wCampo(tcStr, QStringLiteral("nrInsc"), 1, 15, 1, l.ideLocalAcid.nrInsc);
            Gerador.wGrupo(QStringLiteral("/ideLocalAcid"));
        }
        Gerador.wGrupo(QStringLiteral("/localAcidente"));

        // One group is written per item, in list order; an empty list writes no element.
        for (const TParteAtingidaItem& p : c.ParteAtingida) {
            Gerador.wGrupo(QStringLiteral("parteAtingida"));
            Gerador.wCampo(tcInt, QStringLiteral("codParteAting"), 1, 9, 1, p.codParteAting);
            Gerador.wCampo(tcStr, QStringLiteral("lateralidade"), 1, 1, 1, CodigoDe(p.lateralidade));
            Gerador.wGrupo(QStringLiteral("/parteAtingida"));
        }
        for (const TAgenteCausadorItem& a : c.AgenteCausador) {
            Gerador.wGrupo(QStringLiteral("agenteCausador"));
            Gerador.wCampo(tcInt, QStringLiteral("codAgntCausador"), 1, 9, 1, a.codAgntCausador);
            Gerador.wGrupo(QStringLiteral("/agenteCausador"));
        }

        const TAtestado& at = c.Atestado;
        // The attendance date stands for the whole certificate. With codCID filled in but
        // dtAtendimento left null, no atestado group is written and the codCID does not reach the
        // document.
        if (dataDefinidaCat(at.dtAtendimento)) {
            Gerador.wGrupo(QStringLiteral("atestado"));
            Gerador.wCampo(tcStr, QStringLiteral("codCNES"), 1, 7, 0, at.codCNES);
            Gerador.wCampo(tcDat, QStringLiteral("dtAtendimento"), 10, 10, 1, at.dtAtendimento);
            Gerador.wCampo(tcStr, QStringLiteral("hrAtendimento"), 4, 4, 1, at.hrAtendimento);
            Gerador.wCampo(tcStr, QStringLiteral("indInternacao"), 1, 1, 1, CodigoDe(at.indInternacao));
            Gerador.wCampo(tcInt, QStringLiteral("durTrat"), 1, 4, 1, at.durTrat);
            Gerador.wCampo(tcStr, QStringLiteral("indAfast"), 1, 1, 1, CodigoDe(at.indAfast));
            Gerador.wCampo(tcInt, QStringLiteral("dscLesao"), 1, 9, 0, at.dscLesao);
            Gerador.wCampo(tcStr, QStringLiteral("dscCompLesao"), 1, 200, 0, at.dscCompLesao);
            Gerador.wCampo(tcStr, QStringLiteral("diagProvavel"), 1, 100, 0, at.diagProvavel);
            Gerador.wCampo(tcStr, QStringLiteral("codCID"), 1, 4, 1, at.codCID);
            Gerador.wCampo(tcStr, QStringLiteral("observacao"), 1, 255, 0, at.observacao);
            // The event type tells the shared issuer writer which event it is working for; the
            // leave event calls it with teS2230. The call must come before the closing tag so that
            // the issuer lands inside atestado.
            GerarEmitente(at.Emitente, teS2210);
            Gerador.wGrupo(QStringLiteral("/atestado"));
        }
        // Only a CAT that refers to an earlier one has this receipt number, so an empty string
        // leaves the group out.
        if (!c.CatOrigem.nrRecCatOrig.isEmpty()) {
            Gerador.wGrupo(QStringLiteral("catOrigem"));
            Gerador.wCampo(tcStr, QStringLiteral("nrRecCatOrig"), 1, 40, 1, c.CatOrigem.nrRecCatOrig);
            Gerador.wGrupo(QStringLiteral("/catOrigem"));
        }
        Gerador.wGrupo(QStringLiteral("/cat"));
    });
}

bool TEvtCAT::LerXML()
{
    const TLeitorEvento leitor(XML());
    leitor.LeIdeEvento2(IdeEvento);
    leitor.LeIdeEmpregador(IdeEmpregador);
    leitor.LeIdeVinculo(IdeVinculo);
    // Without a cat group the method stops here: the identification groups have been loaded by
    // then and Cat keeps what it held.
    const auto g = leitor.Grupo(QStringLiteral("cat"));
    if (!g)
        return true;
    TCat& c = Cat;
    c.dtAcid = leitor.Data(g, QStringLiteral("dtAcid"));
    c.TpAcid = leitor.Campo(g, QStringLiteral("tpAcid"));
    c.hrAcid = leitor.Campo(g, QStringLiteral("hrAcid"));
    c.hrsTrabAntesAcid = leitor.Campo(g, QStringLiteral("hrsTrabAntesAcid"));
    c.tpCat = leitor.Codigo<tpTpCat>(g, QStringLiteral("tpCat"));
    c.indCatObito = leitor.Codigo<tpSimNao>(g, QStringLiteral("indCatObito"));
    c.dtOBito = leitor.Data(g, QStringLiteral("dtObito"));
    c.indComunPolicia = leitor.Codigo<tpSimNao>(g, QStringLiteral("indComunPolicia"));
    c.codSitGeradora = int(leitor.Inteiro(g, QStringLiteral("codSitGeradora")));
    c.iniciatCAT = leitor.Codigo<tpIniciatCAT>(g, QStringLiteral("iniciatCAT"));
    c.obsCAT = leitor.Campo(g, QStringLiteral("obsCAT"));
    // The lookup starts from g, not from the document, and the fields below start from l. Passing
    // the right parent matters because names such as tpInsc and nrInsc are not unique to one
    // group.
    if (const auto l = leitor.Grupo(g, QStringLiteral("localAcidente"))) {
        TLocalAcidente& local = c.LocalAcidente;
        local.tpLocal = leitor.Codigo<tpTpLocal>(l, QStringLiteral("tpLocal"));
        local.dscLocal = leitor.Campo(l, QStringLiteral("dscLocal"));
        local.codAmb = leitor.Campo(l, QStringLiteral("codAmb"));
        local.tpLograd = leitor.Campo(l, QStringLiteral("tpLograd"));
        local.dscLograd = leitor.Campo(l, QStringLiteral("dscLograd"));
        local.nrLograd = leitor.Campo(l, QStringLiteral("nrLograd"));
        local.complemento = leitor.Campo(l, QStringLiteral("complemento"));
        local.bairro = leitor.Campo(l, QStringLiteral("bairro"));
        local.cep = leitor.Campo(l, QStringLiteral("cep"));
        local.codMunic = int(leitor.Inteiro(l, QStringLiteral("codMunic")));
        local.uf = leitor.Codigo<tpuf>(l, QStringLiteral("uf"));
        local.pais = leitor.Campo(l, QStringLiteral("pais"));
        local.codPostal = leitor.Campo(l, QStringLiteral("codPostal"));
        if (const auto i = leitor.Grupo(l, QStringLiteral("ideLocalAcid"))) {
            local.ideLocalAcid.tpInsc = leitor.Codigo<tpTpInsc>(i, QStringLiteral("tpInsc"));
            local.ideLocalAcid.nrInsc = leitor.Campo(i, QStringLiteral("nrInsc"));
        }
    }
    // New() appends, so the list is emptied first. Reading a document with two body parts twice
    // leaves two items, not four.
    c.ParteAtingida.Clear();
    for (const auto p : leitor.Grupos(g, QStringLiteral("parteAtingida"))) {
        TParteAtingidaItem& parte = c.ParteAtingida.New();
        parte.codParteAting = int(leitor.Inteiro(p, QStringLiteral("codParteAting")));
        parte.lateralidade = leitor.Codigo<tpLateralidade>(p, QStringLiteral("lateralidade"));
    }
    c.AgenteCausador.Clear();
    for (const auto a : leitor.Grupos(g, QStringLiteral("agenteCausador")))
        c.AgenteCausador.New().codAgntCausador = int(leitor.Inteiro(a, QStringLiteral("codAgntCausador")));
    // An absent certificate leaves Atestado untouched. When it is present, the date read here is
    // also what makes GerarXML write the group again.
    if (const auto a = leitor.Grupo(g, QStringLiteral("atestado"))) {
        TAtestado& at = c.Atestado;
        at.codCNES = leitor.Campo(a, QStringLiteral("codCNES"));
        at.dtAtendimento = leitor.Data(a, QStringLiteral("dtAtendimento"));
        at.hrAtendimento = leitor.Campo(a, QStringLiteral("hrAtendimento"));
        at.indInternacao = leitor.Codigo<tpSimNao>(a, QStringLiteral("indInternacao"));
        at.durTrat = int(leitor.Inteiro(a, QStringLiteral("durTrat")));
        at.indAfast = leitor.Codigo<tpSimNao>(a, QStringLiteral("indAfast"));
        at.dscLesao = int(leitor.Inteiro(a, QStringLiteral("dscLesao")));
        at.dscCompLesao = leitor.Campo(a, QStringLiteral("dscCompLesao"));
        at.diagProvavel = leitor.Campo(a, QStringLiteral("diagProvavel"));
        at.codCID = leitor.Campo(a, QStringLiteral("codCID"));
        at.observacao = leitor.Campo(a, QStringLiteral("observacao"));
        // Emitente is a plain member that exists in any case, so the result of LeEmitente is not
        // needed here; the leave event does depend on it.
        leitor.LeEmitente(a, at.Emitente);
    }
    if (const auto o = leitor.Grupo(g, QStringLiteral("catOrigem")))
        c.CatOrigem.nrRecCatOrig = leitor.Campo(o, QStringLiteral("nrRecCatOrig"));
    return true;
}

} // namespace qv::esocial
