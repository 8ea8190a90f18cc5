/*
 * Converts the temporary leave event between its object and its XML. Inside infoAfastamento the
 * start, the rectification and the end of the leave are independent of each other, and GerarXML
 * writes each one only when its key member is set. Certificates and their issuers are created on
 * first access, so code here asks infoAtestadoInst() or EmitenteInst() before reading them. LerXML
 * keeps to the same rule by touching these accessors only when the document has something to
 * store.
 */
#include "esocial/componente/s2230.h"

#include "esocial/componente/leitor.h"

namespace qv::esocial {

namespace {

// Decides whether the start and the end of the leave are written. Null dates and dates up to and
// including 1899-12-30 count as not set.
bool dataDefinidaAfast(const QDate& d)
{
    return d.isValid() && d > QDate(1899, 12, 30);
}

// Only these two reasons, accident or illness related to work or not, let GerarXML write
// infoMesmoMtv and tpAcidTransito.
bool motivoDeAcidente(tpMotivosAfastamento m)
{
    return m == mtvAcidenteDoencaTrabalho || m == mtvAcidenteDoencaNaoTrabalho;
}

} // namespace

// Creates the issuer on the first call and returns the same object afterwards. The const overload
// ends up here too, so even a read makes EmitenteInst() true from then on.
TEmitente& TinfoAtestadoItem::Emitente()
{
    if (!m_emitente)
        m_emitente.emplace();
    return *m_emitente;
}

// Works like Emitente() above: the first call creates an empty list, and infoAtestadoInst()
// reports true from then on even if nothing is added.
TColecaoItens<TinfoAtestadoItem>& TiniAfastamento::infoAtestado()
{
    if (!m_infoAtestado)
        m_infoAtestado.emplace();
    return *m_infoAtestado;
}

TEvtAfastTemp::TEvtAfastTemp(TACBreSocial* AACBreSocial) : TeSocialEvento(AACBreSocial)
{
    schema = schevtAfastTemp;
}

bool TEvtAfastTemp::GerarXML()
{
    return GerarDocumento(QStringLiteral("evtAfastTemp"), IdeEmpregador, [this] {
        GerarIdeEvento2(IdeEvento);
        GerarIdeEmpregador(IdeEmpregador);
        GerarIdeVinculo(IdeVinculo);

        // This group is opened without a condition. An event that only ends a leave has DtIniAfast
        // null and dtTermAfast set, and so contains just fimAfastamento inside it.
        Gerador.wGrupo(QStringLiteral("infoAfastamento"));
        const TiniAfastamento& ini = infoAfastamento.iniAfastamento;
        if (dataDefinidaAfast(ini.DtIniAfast)) {
            Gerador.wGrupo(QStringLiteral("iniAfastamento"));
            Gerador.wCampo(tcDat, QStringLiteral("dtIniAfast"), 10, 10, 1, ini.DtIniAfast);
            Gerador.wCampo(tcStr, QStringLiteral("codMotAfast"), 1, 2, 1, CodigoDe(ini.codMotAfast));
            if (motivoDeAcidente(ini.codMotAfast)) {
                Gerador.wCampo(tcStr, QStringLiteral("infoMesmoMtv"), 1, 1, 0, CodigoDe(ini.infoMesmoMtv));
                // tpatNao is expressed by leaving the element out, and LerXML turns the absence
                // back into tpatNao.
                if (ini.tpAcidTransito != tpatNao)
                    Gerador.wCampo(tcStr, QStringLiteral("tpAcidTransito"), 1, 1, 0, CodigoDe(ini.tpAcidTransito));
            }
            Gerador.wCampo(tcStr, QStringLiteral("observacao"), 1, 255, 0, ini.Observacao);
            // The test has to come before the loop, because calling infoAtestado() would itself
            // create the list. A list that exists but is empty writes nothing.
            if (ini.infoAtestadoInst())
                for (const TinfoAtestadoItem& at : ini.infoAtestado()) {
                    Gerador.wGrupo(QStringLiteral("infoAtestado"));
                    Gerador.wCampo(tcStr, QStringLiteral("codCID"), 1, 4, 0, at.codCID);
                    Gerador.wCampo(tcInt, QStringLiteral("qtdDiasAfast"), 1, 3, 1, at.qtDiasAfast);
                    // The same order applies to the issuer: ask first, since Emitente() would
                    // create an empty one and it would then be written.
                    if (at.EmitenteInst())
                        GerarEmitente(at.Emitente(), teS2230);
                    Gerador.wGrupo(QStringLiteral("/infoAtestado"));
                }
            // The CNPJ is the key of this group. infOnus cannot serve because it starts with a
            // real value, ocCedente; infoMandSind below follows the same pattern with cnpjSind.
            if (!ini.infoCessao.cnpjCess.isEmpty()) {
                Gerador.wGrupo(QStringLiteral("infoCessao"));
                Gerador.wCampo(tcStr, QStringLiteral("cnpjCess"), 14, 14, 1, ini.infoCessao.cnpjCess);
                Gerador.wCampo(tcStr, QStringLiteral("infOnus"), 1, 1, 1, CodigoDe(ini.infoCessao.infOnus));
                Gerador.wGrupo(QStringLiteral("/infoCessao"));
            }
            if (!ini.infoMandSind.cnpjSind.isEmpty()) {
                Gerador.wGrupo(QStringLiteral("infoMandSind"));
                Gerador.wCampo(tcStr, QStringLiteral("cnpjSind"), 14, 14, 1, ini.infoMandSind.cnpjSind);
                Gerador.wCampo(tcStr, QStringLiteral("infOnusRemun"), 1, 1, 1, CodigoDe(ini.infoMandSind.infOnusRemun));
                Gerador.wGrupo(QStringLiteral("/infoMandSind"));
            }
            Gerador.wGrupo(QStringLiteral("/iniAfastamento"));
        }

        const TinfoRetif& retif = infoAfastamento.infoRetif;
        // origRetif starts at 0, which means no rectification; from 1 upwards the group is
        // written.
        if (retif.origRetif > 0) {
            Gerador.wGrupo(QStringLiteral("infoRetif"));
            Gerador.wCampo(tcInt, QStringLiteral("origRetif"), 1, 1, 1, retif.origRetif);
            Gerador.wCampo(tcStr, QStringLiteral("tpProc"), 1, 1, 0, CodigoDe(retif.tpProc));
            Gerador.wCampo(tcStr, QStringLiteral("nrProc"), 1, 20, 0, retif.nrProc);
            Gerador.wGrupo(QStringLiteral("/infoRetif"));
        }

        const TfimAfastamento& fim = infoAfastamento.fimAfastamento;
        if (dataDefinidaAfast(fim.dtTermAfast)) {
            Gerador.wGrupo(QStringLiteral("fimAfastamento"));
            Gerador.wCampo(tcDat, QStringLiteral("dtTermAfast"), 10, 10, 1, fim.dtTermAfast);
            Gerador.wGrupo(QStringLiteral("/fimAfastamento"));
        }
        Gerador.wGrupo(QStringLiteral("/infoAfastamento"));
    });
}

bool TEvtAfastTemp::LerXML()
{
    const TLeitorEvento leitor(XML());
    leitor.LeIdeEvento2(IdeEvento);
    leitor.LeIdeEmpregador(IdeEmpregador);
    leitor.LeIdeVinculo(IdeVinculo);
    const auto g = leitor.Grupo(QStringLiteral("infoAfastamento"));
    if (!g)
        return true;
    if (const auto i = leitor.Grupo(g, QStringLiteral("iniAfastamento"))) {
        TiniAfastamento& ini = infoAfastamento.iniAfastamento;
        ini.DtIniAfast = leitor.Data(i, QStringLiteral("dtIniAfast"));
        ini.codMotAfast = leitor.Codigo<tpMotivosAfastamento>(i, QStringLiteral("codMotAfast"));
        ini.infoMesmoMtv = leitor.Codigo<tpSimNao>(i, QStringLiteral("infoMesmoMtv"));
        // An accident reason without the element is no traffic accident.
        const QString transito = leitor.Campo(i, QStringLiteral("tpAcidTransito"));
        bool ok = false;
        // The empty case is handled before decoding. Without it, an absent element would be passed
        // to DeCodigo as an empty code.
        ini.tpAcidTransito = transito.isEmpty() ? tpatNao : DeCodigo<tpTpAcidTransito>(transito, ok);
        ini.Observacao = leitor.Campo(i, QStringLiteral("observacao"));
        // The nodes are collected first so that infoAtestado() is called only if there is at least
        // one. Otherwise reading a leave without certificates would create the list.
        const QList<_xmlNode*> atestados = leitor.Grupos(i, QStringLiteral("infoAtestado"));
        if (!atestados.isEmpty())
            ini.infoAtestado().Clear();
        for (const auto a : atestados) {
            TinfoAtestadoItem& at = ini.infoAtestado().New();
            at.codCID = leitor.Campo(a, QStringLiteral("codCID"));
            at.qtDiasAfast = int(leitor.Inteiro(a, QStringLiteral("qtdDiasAfast")));
            // The issuer is read into a local object and copied only on success. Passing
            // at.Emitente() directly would create it for each certificate, and GerarXML would then
            // write an issuer the document never had.
            TEmitente emitente;
            if (leitor.LeEmitente(a, emitente))
                at.Emitente() = emitente;
        }
        if (const auto c = leitor.Grupo(i, QStringLiteral("infoCessao"))) {
            ini.infoCessao.cnpjCess = leitor.Campo(c, QStringLiteral("cnpjCess"));
            ini.infoCessao.infOnus = leitor.Codigo<tpInfOnus>(c, QStringLiteral("infOnus"));
        }
        if (const auto m = leitor.Grupo(i, QStringLiteral("infoMandSind"))) {
            ini.infoMandSind.cnpjSind = leitor.Campo(m, QStringLiteral("cnpjSind"));
            ini.infoMandSind.infOnusRemun = leitor.Codigo<tpOnusRemun>(m, QStringLiteral("infOnusRemun"));
        }
    }
    // The rectification and the end are looked up from g, beside iniAfastamento, so both are read
    // even when the start of the leave is absent.
    if (const auto r = leitor.Grupo(g, QStringLiteral("infoRetif"))) {
        TinfoRetif& retif = infoAfastamento.infoRetif;
        retif.origRetif = int(leitor.Inteiro(r, QStringLiteral("origRetif")));
        retif.tpProc = leitor.Codigo<tpTpProc>(r, QStringLiteral("tpProc"));
        retif.nrProc = leitor.Campo(r, QStringLiteral("nrProc"));
    }
    if (const auto f = leitor.Grupo(g, QStringLiteral("fimAfastamento")))
        infoAfastamento.fimAfastamento.dtTermAfast = leitor.Data(f, QStringLiteral("dtTermAfast"));
    return true;
}

} // namespace qv::esocial
