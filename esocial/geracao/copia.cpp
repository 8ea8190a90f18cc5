/*
 * Copies the program's event model into the component's event objects, one function per event from
 * S-1060 to S-2240. The helpers at the top convert what the two sides hold differently:
 * enumerations by position, flags, dates, and numbers or states kept as text. List rows are added
 * with New() and no list is emptied first, so the target should be a fresh event; copying twice
 * into the same one would double its rows.
 */
#include "esocial/geracao/copia.h"

#include "esocial/componente/s1060.h"
#include "esocial/componente/s2210.h"
#include "esocial/componente/s2220.h"
#include "esocial/componente/s2230.h"
#include "esocial/componente/s2240.h"
#include "esocial/geracao/modelo/s1060.h"
#include "esocial/geracao/modelo/s2210.h"
#include "esocial/geracao/modelo/s2220.h"
#include "esocial/geracao/modelo/s2230.h"
#include "esocial/geracao/modelo/s2240.h"

namespace c = qv::esocial;

namespace qv::esocial::modelo {

namespace {

// The factor codes whose description is written, and those whose tolerance
// limit is.
const QString kFatoresComDescricao
    = QStringLiteral("01.01.999,02.01.999,03.01.999,04.01.999,04.02.999,04.03.999,04.04.999,04.05.999,05.01.999");
// Both lists are searched as plain text, so the model's factor code has to be a whole one, in the
// form used here.
const QString kFatoresComLimite = QStringLiteral("01.01.014,01.01.018,02.01.687,02.01.788");
constexpr int kMaxDescricaoAtividade = 999;

// Carries an enumeration across by its position, with no range check. The model's values and the
// component's enumeration must therefore keep the same order; inserting a value in one of them
// shifts the meaning of those after it.
template <class E> E ordinal(int v)
{
    return static_cast<E>(v);
}

// Only 1 means yes; 0, 2 or -1 all give tpNao. Not interchangeable with ordinal<c::tpSimNao>,
// which takes the number as a position in the enumeration.
c::tpSimNao simSe(int valor)
{
    return valor == 1 ? c::tpSim : c::tpNao;
}

// Drops the time of day; an invalid date-time gives a null date.
QDate data(const QDateTime& dt)
{
    return dt.isValid() ? dt.date() : QDate();
}

// 5 March 2024 gives "2024-03"; an invalid date gives an empty text.
QString anoMes(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM"));
}

// Shared by the events that can rectify an earlier one; S-1060 copies its shorter identification
// itself.
void copiaIdeEvento2(const TEvento& de, c::TIdeEvento2& para)
{
    para.indRetif = ordinal<c::tpIndRetificacao>(de.indRetif);
    para.NrRecibo = de.nrRecibo;
    para.ProcEmi = ordinal<c::TpProcEmi>(de.ProcEmi);
    para.VerProc = de.VerProc;
}

void copiaEmpregador(const TEmpregador& de, c::TIdeEmpregador& para)
{
    para.TpInsc = ordinal<c::tpTpInsc>(de.tpInsc);
    para.NrInsc = de.nrInsc;
}

void copiaVinculo(const TIdeVinculo& de, c::TIdeVinculo& para)
{
    para.cpfTrab = de.cpfTrab;
    para.nisTrab = de.nisTrab;
    para.matricula = de.matricula;
}

} // namespace

c::tpuf EstadoDaSigla(const QString& uf)
{
    const QString sigla = uf.trimmed();
    bool ok = false;
    const c::tpuf estado = c::DeCodigo<c::tpuf>(sigla, ok);
    // " SP " gives that state, while an unknown abbreviation gives ufEX. The test for an empty
    // text makes a blank field give ufEX too, whatever DeCodigo reports for it.
    return ok && !sigla.isEmpty() ? estado : c::ufEX;
}

// For codes the model keeps as text and the component as numbers. " 0305 " gives 305, so leading
// zeros are lost; an empty text, "12a" or a number too large for an int gives 0.
int TextoParaInteiro(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

void CopiaS1060(const TevtTabAmbiente& de, c::TEvtTabAmbiente& para)
{
    para.ModoLancamento = ordinal<c::TModoLancamento>(de.IdeEvento.ModoLancamento);
    para.ideEvento.ProcEmi = ordinal<c::TpProcEmi>(de.IdeEvento.ProcEmi);
    para.ideEvento.VerProc = de.IdeEvento.VerProc;
    copiaEmpregador(de.IdeEmpregador, para.ideEmpregador);
    const TIdeAmbiente& ide = de.InfoAmbiente.ideAmbiente;
    para.infoAmbiente.ideAmbiente.codAmb = ide.codAmb;
    para.infoAmbiente.ideAmbiente.iniValid = anoMes(ide.iniValid);
    // 30 December 1899 is day zero of Delphi's date type, so an end date on or before it means
    // that no end was recorded, and fimValid is then left unset. The start above has no such test.
    if (ide.fimValid.isValid() && ide.fimValid > QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
        para.infoAmbiente.ideAmbiente.fimValid = anoMes(ide.fimValid);
    const TDadosAmbiente& d = de.InfoAmbiente.DadosAmbiente;
    c::TDadosAmbiente& pd = para.infoAmbiente.dadosAmbiente();
    pd.nmAmb = d.nmAmb;
    pd.dscAmb = d.dscAmb;
    pd.localAmb = ordinal<c::tpLocalAmb>(d.localAmb);
    pd.tpInsc = ordinal<c::tpTpInsc>(d.TpInsc);
    pd.nrInsc = d.nrInsc;
    pd.codLotacao = d.codLotacao;
}

void CopiaS2210(const TevtCat& de, c::TEvtCAT& para)
{
    copiaIdeEvento2(de.IdeEvento, para.IdeEvento);
    copiaEmpregador(de.IdeEmpregador, para.IdeEmpregador);
    // The model's accident report identifies the worker by CPF and NIS, so the registration number
    // that copiaVinculo would copy is not set here.
    para.IdeVinculo.cpfTrab = de.IdeTrabalhador.cpfTrab;
    para.IdeVinculo.nisTrab = de.IdeTrabalhador.nisTrab;
    const TCat& cat = de.Cat;
    c::TCat& pc = para.Cat;
    pc.dtAcid = data(cat.dtAcid);
    pc.TpAcid = cat.tpAcid;
    pc.hrAcid = cat.hrAcid;
    pc.hrsTrabAntesAcid = cat.hrsTrabAntesAcid;
    pc.tpCat = ordinal<c::tpTpCat>(cat.tpCat);
    pc.indCatObito = ordinal<c::tpSimNao>(cat.indCatObito);
    pc.dtOBito = data(cat.dtObito);
    pc.indComunPolicia = ordinal<c::tpSimNao>(cat.indComunPolicia);
    pc.iniciatCAT = ordinal<c::tpIniciatCAT>(cat.iniciatCAT);
    // One of several table codes that are text in the model and a number in the component; an
    // empty one arrives as 0.
    pc.codSitGeradora = TextoParaInteiro(cat.codSitGeradora);
    const TLocalAcidente& l = cat.localAcidente;
    c::TLocalAcidente& pl = pc.LocalAcidente;
    pl.tpLocal = ordinal<c::tpTpLocal>(l.tpLocal);
    pl.tpLograd = l.tpLograd;
    pl.codAmb = l.codAmb;
    pl.dscLocal = l.dscLocal;
    pl.dscLograd = l.dscLograd;
    pl.nrLograd = l.nrLograd;
    pl.pais = l.pais;
    pl.codPostal = l.codPostal;
    pl.codMunic = TextoParaInteiro(l.codMunic);
    pl.uf = EstadoDaSigla(l.uf);
    // The rows are added in the model's order, each filled through the reference that New()
    // returns.
    for (const auto& p : cat.parteAtingida) {
        c::TParteAtingidaItem& item = pc.ParteAtingida.New();
        item.codParteAting = TextoParaInteiro(p->codParteAting);
        item.lateralidade = ordinal<c::tpLateralidade>(p->lateralidade);
    }
    for (const auto& a : cat.agenteCausador)
        pc.AgenteCausador.New().codAgntCausador = TextoParaInteiro(a->codAgntCausador);
    const TAtestado& at = cat.Atestado;
    c::TAtestado& pa = pc.Atestado;
    pa.codCNES = at.codCNES;
    pa.dtAtendimento = data(at.dtAtendimento);
    pa.hrAtendimento = at.hrAtendimento;
    pa.indInternacao = ordinal<c::tpSimNao>(at.indInternacao);
    pa.indAfast = ordinal<c::tpSimNao>(at.indAfast);
    pa.dscCompLesao = at.dscCompLesao;
    pa.diagProvavel = at.diagProvavel;
    pa.codCID = at.codCid;
    pa.observacao = at.observacao;
    pa.durTrat = TextoParaInteiro(at.durTrat);
    // Despite its name this field holds a code, so it is converted like the others.
    pa.dscLesao = TextoParaInteiro(at.dscLesao);
    pa.Emitente.nmEmit = at.emitente.nmEmit;
    pa.Emitente.ideOC = ordinal<c::tpIdeOC>(at.emitente.ideOC);
    pa.Emitente.nrOc = at.emitente.nrOC;
    // The issuer's state is assigned directly, here and in S-2230, while the doctors of S-2220 and
    // the professionals of S-2240 go through EstadoDaSigla.
    pa.Emitente.ufOC = at.emitente.ufOC;
    // A reopening or a death report names the receipt of the first report.
    if (cat.tpCat == tcReabertura || cat.tpCat == tcComunicacaoObito)
        pc.CatOrigem.nrRecCatOrig = cat.CatOrigem.nrCatOrig;
}

void CopiaS2220(const TevtMonit& de, c::TevtMonit& para)
{
    copiaIdeEvento2(de.IdeEvento, para.IdeEvento);
    copiaEmpregador(de.IdeEmpregador, para.IdeEmpregador);
    copiaVinculo(de.IdeVinculo, para.IdeVinculo);
    const TExMedOcup& ex = de.ExMedOcup;
    para.exMedOcup.tpExameOcup = ordinal<c::tpTpExameOcup>(ex.tpExameOcu);
    para.exMedOcup.Aso.DtAso = data(ex.aso.dtAso);
    para.exMedOcup.Aso.ResAso = ordinal<c::tpResAso>(ex.aso.resAso);
    // One item for each exam of the ASO; an ASO without exams leaves the list as it was.
    for (const auto& e : ex.aso.exame) {
        c::TExameCollectionItem& item = para.exMedOcup.Aso.Exame.New();
        item.DtExm = data(e->dtExm);
        // A procedure code of "0295" arrives as 295.
        item.ProcRealizado = TextoParaInteiro(e->procRealizado);
        item.obsProc = e->obsProc;
        item.ordExame = ordinal<c::tpOrdExame>(e->ordExame);
        item.indResult = ordinal<c::tpIndResult>(e->indResult);
    }
    const TMedico& m = ex.aso.Medico;
    c::TMedico& pm = para.exMedOcup.Aso.Medico;
    pm.cpfMed = m.cpfMed;
    pm.nisMed = m.nisMed;
    pm.NmMed = m.nmMed;
    pm.nrCRM = m.nrCRM;
    pm.ufCRM = EstadoDaSigla(m.ufCRM);
    c::TRespMonit& pr = para.exMedOcup.RespMonit;
    pr.cpfResp = ex.respMonit.cpfResp;
    pr.nmResp = ex.respMonit.nmResp;
    pr.nrCRM = ex.respMonit.nrCRM;
    pr.ufCRM = EstadoDaSigla(ex.respMonit.ufCRM);
}

void CopiaS2230(const TevtAfastTemp& de, int indice, c::TEvtAfastTemp& para)
{
    // The caller's index becomes the event's Id as decimal text: 3 gives "3". S-2240 does the
    // same, while the other three copies set no Id.
    para.Id = QString::number(indice);
    copiaIdeEvento2(de.ideEvento, para.IdeEvento);
    copiaEmpregador(de.ideEmpregador, para.IdeEmpregador);
    copiaVinculo(de.ideVinculo, para.IdeVinculo);
    const TIniAfastamento& ini = de.infoAfastamento.iniAfastamento;
    c::TiniAfastamento& pi = para.infoAfastamento.iniAfastamento;
    pi.DtIniAfast = data(ini.dtIniAfast);
    // The reason of the leave as its code in the layout's table.
    bool ok = false;
    pi.codMotAfast = c::DeCodigo<c::tpMotivosAfastamento>(ini.codMotAfast.trimmed(), ok);
    pi.infoMesmoMtv = ordinal<c::tpSimNao>(ini.infoMesmoMtv);
    pi.tpAcidTransito = ordinal<c::tpTpAcidTransito>(ini.tpAcidTransito);
    pi.Observacao = ini.observacao;
    // infoAtestado() is called only inside the loop, so a leave without sick notes never touches
    // that part of the component's event.
    for (const auto& a : ini.InfoAtestado) {
        c::TinfoAtestadoItem& item = pi.infoAtestado().New();
        item.codCID = a->codCID;
        item.qtDiasAfast = a->qtdDiasAfast;
        c::TEmitente& em = item.Emitente();
        em.nmEmit = a->emitente.nmEmit;
        em.ideOC = ordinal<c::tpIdeOC>(a->emitente.ideOC);
        em.nrOc = a->emitente.nrOc;
        em.ufOC = a->emitente.ufOC;
    }
    pi.infoCessao.cnpjCess = ini.infoCessao.cnpjCess;
    pi.infoCessao.infOnus = ordinal<c::tpInfOnus>(ini.infoCessao.infOnus);
    pi.infoMandSind.cnpjSind = ini.infoMandSind.cnpjSind;
    pi.infoMandSind.infOnusRemun = ordinal<c::tpOnusRemun>(ini.infoMandSind.infOnusRemun);
    // The end of the leave as recorded (none while it lasts).
    para.infoAfastamento.fimAfastamento.dtTermAfast = data(de.infoAfastamento.fimAfastamento.dtTermAfast);
}

void CopiaS2240(const TevtExpRisco& de, int indice, c::TEvtExpRisco& para)
{
    para.Id = QString::number(indice);
    copiaIdeEvento2(de.ideEvento, para.IdeEvento);
    copiaEmpregador(de.ideEmpregador, para.IdeEmpregador);
    copiaVinculo(de.ideVinculo, para.IdeVinculo);
    const TInfoExpRisco& info = de.infoExpRisco;
    c::TinfoExpRisco& pi = para.infoExpRisco;
    pi.dtIniCondicao = info.dtIniCondicao;
    // The component keeps a list of environments but the model has a single one, so exactly one
    // item is added, even when its code is empty.
    pi.InfoAmb.New().codAmb = info.infoAmb.codAmb;
    // A text of 1200 characters keeps its first 999; a shorter one passes whole.
    pi.infoAtiv.dscAtivDes = info.infoAtiv.dscAtivDes.left(kMaxDescricaoAtividade);
    for (const auto& a : info.infoAtiv.ativPericInsal)
        pi.infoAtiv.ativPericInsal.New().codAtiv = a->codAtiv;
    for (const auto& f : info.fatRisco) {
        c::TFatRiscoCollectionItem& item = pi.fatRisco.New();
        item.codFatRis = f->codFatRis;
        // The test for an empty code is needed because contains() finds an empty text in any
        // string. Factor "01.01.999" takes its description; "01.01.014" does not.
        if (!f->codFatRis.isEmpty() && kFatoresComDescricao.contains(f->codFatRis))
            item.dscFatRisc = f->dscFatRisc;
        bool ok = false;
        // The evaluation type is looked up by its code, not by its position, so the number goes
        // through text first.
        item.tpAval = c::DeCodigo<c::tpTpAval>(QString::number(f->tpAval), ok);
        // Intensity, unit and technique belong to a measured exposure, so for another evaluation
        // type they stay unset. The tolerance limit also needs a listed factor: a quantitative
        // "01.01.014" carries it, a quantitative "01.01.999" does not.
        if (item.tpAval == c::tpaQuantitativo) {
            item.intConc = f->intConc;
            if (!f->codFatRis.isEmpty() && kFatoresComLimite.contains(f->codFatRis))
                item.limTol = f->limTol;
            item.unMed = f->unMed;
            item.tecMedicao = f->tecMedicao;
        }
        item.insalubridade = simSe(f->insalubridade);
        item.periculosidade = simSe(f->periculosidade);
        item.aposentEsp = simSe(f->aposentEsp);
        item.epcEpi.utilizEPC = ordinal<c::tpUtilizEPC>(f->epcEpi.utilizEPC);
        // The efficacy is a 1-for-yes number and goes through simSe, while the use on either side
        // of it is an enumeration copied by position.
        item.epcEpi.eficEpc = simSe(f->epcEpi.eficEpc);
        item.epcEpi.utilizEPI = ordinal<c::tpUtilizEPI>(f->epcEpi.utilizEPI);
        // Equipment rows in the model are passed over unless the use is uEPIUtilizado, and epi()
        // is then not called at all.
        if (f->epcEpi.utilizEPI == uEPIUtilizado)
            for (const auto& e : f->epcEpi.epi) {
                c::TEpiCollectionItem& epi = item.epcEpi.epi().New();
                epi.caEPI = e->caEPI;
                epi.dscEPI = e->dscEPI;
                epi.eficEpi = simSe(e->eficEpi);
                epi.medProtecao = simSe(e->medProtecao);
                epi.condFuncto = simSe(e->condFuncto);
                epi.usoInint = simSe(e->usoInint);
                epi.przValid = simSe(e->przValid);
                epi.periodicTroca = simSe(e->periodicTroca);
                epi.higienizacao = simSe(e->higienizacao);
            }
    }
    for (const auto& r : info.respReg) {
        c::TRespRegCollectionItem& item = pi.respReg.New();
        item.cpfResp = r->cpfResp;
        item.nisResp = r->nisResp;
        item.nmResp = r->nmResp;
        item.nrOC = r->nrOc;
        const QString orgao = r->ideOC.trimmed().toUpper();
        // The council's name is compared trimmed and in upper case: " crea " gives idCREA, and
        // "CRQ" gives idOutros. The normalised name also goes into dscOC, whichever council it is.
        item.ideOC = orgao == QLatin1String("CRM") ? c::idCRM
            : orgao == QLatin1String("CREA")       ? c::idCREA
                                                   : c::idOutros;
        item.dscOC = orgao;
        item.ufOC = EstadoDaSigla(r->ufOC);
    }
}

} // namespace qv::esocial::modelo
