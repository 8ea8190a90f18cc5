/*
 * Turns the ticked rows of the local eSocial datasets into events, writes them as XML files, sends
 * to the government on request and has the server mark the rows as delivered. Gerar runs the
 * stages in order: the Carregar method of each chosen event fills a model collection and a list of
 * row keys, GerarEnviarACBr copies the collections into a component that lives for that one call,
 * and the MarcarEntregue methods pass the key lists to the server. Collections and key lists are
 * members shared by the stages, so marking depends on the loading done before it. Loading failures
 * come back as text in pRetorno, while a certificate that cannot be used leaves as an exception.
 */
#include "esocial/geracao/gerar.h"

#include "core/config/configuracao.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmeSocialClient.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "esocial/catalog/ArqeSocial.h"
#include "esocial/componente/acbresocial.h"
#include "esocial/componente/eventos.h"
#include "esocial/componente/retorno.h"
#include "esocial/componente/webservices.h"
#include "esocial/datamodules/ArqeSocial.h"
#include "esocial/geracao/copia.h"
#include "esocial/geracao/modelo/s1060.h"
#include "esocial/geracao/modelo/s2210.h"
#include "esocial/geracao/modelo/s2220.h"
#include "esocial/geracao/modelo/s2230.h"
#include "esocial/geracao/modelo/s2240.h"
#include "platform/sys/error.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <exception>

namespace m = qv::esocial::modelo;
namespace c = qv::esocial;
namespace ce = catalogo::ArqeSocial;
using qv::data::TClientDataSet;

namespace {

// A certificate file is read up to this size.
constexpr qint64 kMaxBytesCertificado = 1024 * 1024;

// Shared by the S-1060 and S-2210 loaders; the S-2220 loader has its own wording.
const QString kSemRegistros = QStringLiteral("Não existe registro para exportar");

// The filter of the ticked rows, removed again whatever happens.
class Marcados {
public:
    // The filter text is set before filtering is switched on. From then until the guard dies,
    // First, Next, Eof and IsEmpty on this dataset see just the matching rows, which the loaders
    // rely on for both their empty check and their loop.
    Marcados(TClientDataSet* ds, const QString& filtro) : m_ds(ds)
    {
        m_ds->SetFilter(filtro);
        m_ds->SetFiltered(true);
    }
    // Runs on a normal return, an early return and an exception alike, so the user's grid does not
    // stay reduced to the ticked rows. It leaves the dataset with no filter at all; one set before
    // the guard is not restored.
    ~Marcados()
    {
        m_ds->SetFiltered(false);
        m_ds->SetFilter(QString());
    }
    // A copy would have a destructor of its own, and the first of the two to die would drop the
    // filter while the other still counted on it.
    Marcados(const Marcados&) = delete;
    Marcados& operator=(const Marcados&) = delete;

private:
    // Not owned: the dataset must outlive the guard.
    TClientDataSet* m_ds;
};

// Reopens a child dataset with its parameters.
template <class D, class F> void reabre(const D& d, F parametros)
{
    // The parameters take effect when the dataset opens, so one still open for the previous parent
    // row has to be closed first; otherwise it would go on showing that row's children. The
    // callback gets the typed parameters and sets their values between the two calls.
    d->Close();
    parametros(d.Params());
    d->Open();
}

// The characters 1-2 and 4-5 of a time written "hh:mm": its four digits.
QString horaSemSeparador(const QString& hora)
{
    // "14:35" gives "14" + "35" = "1435", and an empty text stays empty. The hour must have two
    // digits, since the positions are fixed: "8:05" would give "8:" + "5".
    return hora.mid(0, 2) + hora.mid(3, 2);
}

// The identification every model event carries.
void identificacao(m::TEvento& ide, int chave)
{
    ide.TpAmb = m::taProducaoRestritaDadosFicticios;
    ide.ProcEmi = m::peAplicEmpregador;
    ide.VerProc = VersaoExecutavel();
    // The code of the source row, such as the sector for S-1060 or the CAT for S-2210. It ties the
    // model event to the record it came from; the other three values are the same for every event.
    ide.Chave1 = chave;
}

// Adds what the four worker events need beyond the common part: the company, and the mark of an
// original event. The receipt number is cleared to match, because an original does not refer to an
// earlier event.
void identificacaoNaoPeriodica(m::TEvento& ide, int chave, int empresa)
{
    identificacao(ide, chave);
    ide.indRetif = m::ireOriginal;
    ide.nrRecibo.clear();
    ide.EmpCodigo = empresa;
}

// The program's own error holds its text as a QString and is returned as it is. Any other
// exception has just the bytes of what(), which are read as UTF-8.
QString mensagemDe(const std::exception& e)
{
    if (const auto* q = dynamic_cast<const qv::sys::Error*>(&e))
        return q->message();
    return QString::fromUtf8(e.what());
}

// Keeps each text once, in order of first appearance: forty rows with the same exam lacking its
// code leave one warning, not forty.
void adicionaMensagem(QStringList& lista, const QString& texto)
{
    if (!lista.contains(texto))
        lista << texto;
}

} // namespace

// The collections start empty and belong to this object. The loaders append to them without
// emptying them, so they hold the events of every load made on the same object.
TGerareSocial::TGerareSocial(QObject* owner)
    : FOwner(owner),
      FS1060(std::make_unique<m::TS1060Collection>()),
      FS2210(std::make_unique<m::TS2210Collection>()),
      FS2220(std::make_unique<m::TS2220Collection>()),
      FS2230(std::make_unique<m::TS2230Collection>()),
      FS2240(std::make_unique<m::TS2240Collection>())
{
}

// Defaulted here rather than in the class because unique_ptr needs the complete collection types
// to delete them, and this is where the model headers are included.
TGerareSocial::~TGerareSocial() = default;

// Returns true when every requested stage worked. A false from loading or from marking comes with
// its reason in pRetorno; a false from a refused sending does not, because GerarEnviarACBr has
// already shown the reply to the user. Exceptions from GerarEnviarACBr or from the marking calls
// are not caught here and reach the caller.
bool TGerareSocial::Gerar(const QString& pCaminhoCertificado, const QString& pSenha, const QString& pCNPJTransmissor,
    const QString& pCNPJEmpresa, bool pEnviarGoverno, bool pGerarXML, QString& pRetorno)
{
    // Loading comes first and in full, so a bad row in any chosen event stops the run before a
    // file is written or anything is sent.
    if (!AlimentarComponente(pRetorno))
        return false;
    if (!GerarEnviarACBr(pCaminhoCertificado, pSenha, pGerarXML, pEnviarGoverno, pCNPJEmpresa, pCNPJTransmissor))
        return false;
    // Only what the government accepted is delivered: an export writes files
    // and marks nothing.
    if (!pEnviarGoverno)
        return true;
    // Pairs the choice of an event with the method that marks it and the name shown to the user,
    // so that one loop serves all five. A new event needs its line in the table below, or its rows
    // would not be marked.
    struct Marcacao {
        bool gerar;
        bool (TGerareSocial::*marcar)();
        const char* evento;
    };
    const Marcacao marcacoes[] = {{FGerarEventoS1060, &TGerareSocial::MarcarEntregueS1060, "S-1060"},
        {FGerarEventoS2210, &TGerareSocial::MarcarEntregueS2210, "S-2210"},
        {FGerarEventoS2220, &TGerareSocial::MarcarEntregueS2220, "S-2220"},
        {FGerarEventoS2230, &TGerareSocial::MarcarEntregueS2230, "S-2230"},
        {FGerarEventoS2240, &TGerareSocial::MarcarEntregueS2240, "S-2240"}};
    QStringList recusados;
    // The && keeps the server from being called for events that were not chosen. The loop goes on
    // after a refusal, so one event that fails does not leave the later ones unmarked: if S-2210
    // and S-2240 are refused, the message ends in "S-2210, S-2240.".
    for (const Marcacao& mc : marcacoes)
        if (mc.gerar && !(this->*mc.marcar)())
            recusados << QLatin1String(mc.evento);
    // The result is false although the sending itself went through. The text says so, so that the
    // user can tell rows left unmarked on the server from a sending that was refused.
    if (!recusados.isEmpty()) {
        pRetorno = QStringLiteral("Os eventos foram aceitos pelo governo, mas o servidor não marcou como "
                                  "transmitidos os registros de: ")
            + recusados.join(QStringLiteral(", ")) + QStringLiteral(".");
        return false;
    }
    return true;
}

// Runs the loaders of the chosen events in a fixed order and stops at the first that fails,
// leaving its message in pRetorno. An event that was not chosen is not loaded, so its collection
// gains nothing.
bool TGerareSocial::AlimentarComponente(QString& pRetorno)
{
    try {
        if (FGerarEventoS1060 && !CarregarS1060(pRetorno))
            return false;
        if (FGerarEventoS2210 && !CarregarS2210(pRetorno))
            return false;
        if (FGerarEventoS2220 && !CarregarS2220(pRetorno))
            return false;
        if (FGerarEventoS2230 && !CarregarS2230(pRetorno))
            return false;
        if (FGerarEventoS2240 && !CarregarS2240(pRetorno))
            return false;
    } catch (const std::exception& e) {
        // The loaders turn most of their own errors into text. This catches what is thrown outside
        // their try blocks, for instance while a dataset is fetched or the filter is applied.
        pRetorno = mensagemDe(e);
        return false;
    }
    return true;
}

// Adds one environment event per ticked sector and records the sector codes for the later marking.
// A sector without a description does not stop the loop, so pRetorno can name every such sector in
// one pass; the final false then keeps Gerar from going on.
bool TGerareSocial::CarregarS1060(QString& pRetorno)
{
    // De gives a handle with two faces: the arrow reaches the dataset itself (First, Next,
    // IsEmpty), the dot its named fields. The fields read the current row, so their values change
    // with each Next.
    const auto s = ce::cdsEventoS1060::De(dmArqeSocial);
    // Must come before the empty check, which would otherwise count unticked rows too.
    const Marcados marcados(s, QStringLiteral("SELECIONADO = 'S'"));
    if (s->IsEmpty()) {
        pRetorno = kSemRegistros;
        return false;
    }
    bool resultado = true;
    QStringList chaves;
    try {
        for (s->First(); !s->Eof(); s->Next()) {
            // Tested before Add, so a skipped sector leaves no half-filled event in the
            // collection.
            if (s.dadosAmbiente_dscAmb()->IsNull()) {
                resultado = false;
                pRetorno += s.dadosAmbiente_nmAmb()->AsString() + QStringLiteral(": Caracteristicas não preenchidas");
                continue;
            }
            const int setor = s.SETCODIGO()->AsInteger();
            m::TevtTabAmbiente& e = FS1060->Add().EvtTabAmbiente;
            identificacao(e.IdeEvento, setor);
            e.ID = QString::number(setor);
            const int acao = s.TECACAOESOCIAL()->AsInteger();
            // 2 is an alteration, 3 an exclusion, and any other number, 0 included, an inclusion.
            e.IdeEvento.ModoLancamento = acao == 2 ? m::mlAlteracao : acao == 3 ? m::mlExclusao : m::mlInclusao;
            // Here and in the other loaders the stored number becomes the enum value directly,
            // with no check or translation. The numbers in the database and the order of the
            // model's enum members must therefore stay in step.
            e.IdeEmpregador.tpInsc = m::tpTpInsc(s.ideEmpregador_tpInsc()->AsInteger());
            e.IdeEmpregador.nrInsc = s.ideEmpregador_nrInsc()->AsString();
            m::TIdeAmbiente& ide = e.InfoAmbiente.ideAmbiente;
            ide.codAmb = s.infoAmbiente_codAmb()->AsString();
            // A sector without an integration code goes out under its own code: sector 37 becomes
            // codAmb "37".
            if (ide.codAmb.isEmpty())
                ide.codAmb = QString::number(setor);
            ide.iniValid = s.infoAmbiente_iniValid()->AsDateTime();
            m::TDadosAmbiente& d = e.InfoAmbiente.DadosAmbiente;
            d.nmAmb = s.dadosAmbiente_nmAmb()->AsString();
            d.dscAmb = s.dadosAmbiente_dscAmb()->AsString();
            d.localAmb = m::tpLocalAmb(s.dadosAmbiente_localAmb()->AsInteger());
            d.TpInsc = m::tpInscAmbTab(s.dadosAmbiente_tpInsc()->AsInteger());
            d.nrInsc = s.dadosAmbiente_nrInsc()->AsString();
            d.codLotacao = s.dadosAmbiente_codLotacao()->AsString();
            chaves << QString::number(setor);
        }
    } catch (const std::exception& e) {
        // Replaces the names of skipped sectors gathered so far with the text of the exception,
        // and leaves FRegistrosS1060 as it was.
        pRetorno = mensagemDe(e);
        return false;
    }
    // Sectors 12, 15 and 40 become "12,15,40", the form MarcarEntregueS1060 sends to the server.
    FRegistrosS1060 = chaves.join(QLatin1Char(','));
    return resultado;
}

// Adds one accident event per ticked CAT, reading its single-valued fields from the main row and
// its lists from two child datasets reopened for each CAT. Any exception ends the whole load with
// its message, and the key list is then not replaced.
bool TGerareSocial::CarregarS2210(QString& pRetorno)
{
    const auto s = ce::cdsEventoS2210::De(dmArqeSocial);
    const Marcados marcados(s, QStringLiteral("SELECIONADO='S'"));
    if (s->IsEmpty()) {
        pRetorno = kSemRegistros;
        return false;
    }
    QStringList chaves;
    try {
        // Fetched inside the try, so that a failure here also ends as text in pRetorno.
        const auto partes = ce::cdsEventoS2210ptAting::De(dmArqeSocial);
        const auto agentes = ce::cdsEventoS2210agtCausador::De(dmArqeSocial);
        for (s->First(); !s->Eof(); s->Next()) {
            const int cat = s.CATCODIGO()->AsInteger();
            m::TevtCat& e = FS2210->Add().evtCat;
            identificacaoNaoPeriodica(e.IdeEvento, cat, s.EMPCODIGO()->AsInteger());
            e.ID = QStringLiteral("1");
            e.IdeRegistrador.tpRegistrador = m::tpTipoRegistrador(s.ideRegistrador_tpRegistrador()->AsInteger());
            e.IdeRegistrador.tpInsc = m::tpTpInsc(s.ideRegistrador_tpInsc()->AsInteger());
            e.IdeRegistrador.nrInsc = s.ideRegistrador_nrInsc()->AsString();
            e.IdeEmpregador.tpInsc = m::tpTpInsc(s.ideEmpregador_tpInsc()->AsInteger());
            e.IdeEmpregador.nrInsc = s.ideEmpregador_nrInsc()->AsString();
            e.IdeTrabalhador.cpfTrab = s.ideTrabalhador_cpfTrab()->AsString();
            e.IdeTrabalhador.nisTrab = s.ideTrabalhador_nisTrab()->AsString();
            // Within this loop c is the CAT being filled and hides the namespace alias c declared
            // at the top of the file; component types cannot be reached through the alias here.
            m::TCat& c = e.Cat;
            c.dtAcid = s.cat_dtAcid()->AsDateTime();
            c.tpAcid = s.cat_tpAcid()->AsString();
            c.tpCat = m::tpCat(s.cat_tpCat()->AsInteger());
            c.indCatObito = m::tpSimNao(s.cat_indCatObito()->AsInteger());
            c.dtObito = s.cat_dtObito()->AsDateTime();
            c.indComunPolicia = m::tpSimNao(s.cat_indComunPolicia()->AsInteger());
            c.iniciatCAT = m::tpIniciatCAT(s.cat_iniciatCAT()->AsInteger());
            c.observacao = s.cat_observacao()->AsString();
            c.codSitGeradora = s.cat_codSitGerador()->AsString();
            // Both times are written "hh:mm": their hours and minutes.
            c.hrAcid = horaSemSeparador(s.cat_hrAcid()->AsString());
            c.hrsTrabAntesAcid = horaSemSeparador(s.cat_hrsTrabAntesAcid()->AsString());
            m::TLocalAcidente& l = c.localAcidente;
            // The address of the accident is filled whole, whatever the kind of place; fields that
            // do not apply carry what the row holds.
            l.tpLocal = m::tpLocal(s.localAcid_tpLocal()->AsInteger());
            l.dscLocal = s.localAcid_dscLocal()->AsString();
            l.codAmb = s.localAcid_codAmb()->AsString();
            l.tpLograd = s.localAcid_tpLograd()->AsString();
            l.dscLograd = s.localAcid_dscLograd()->AsString();
            l.nrLograd = s.localAcid_nrLograd()->AsString();
            l.codMunic = s.localAcid_codMunic()->AsString();
            l.uf = s.localAcid_uf()->AsString();
            l.cnpjLocalAcid = s.localAcid_cnpjLocalAcid()->AsString();
            l.pais = s.localAcid_pais()->AsString();
            l.codPostal = s.localAcid_codPostal()->AsString();
            // A CAT may have several injured parts, so the child dataset is reopened for this
            // CAT's code and each of its rows becomes one item. With no rows the list stays empty
            // and no error is raised.
            reabre(partes, [cat](const auto& p) { p.CATCODIGO().SetValue(cat); });
            for (partes->First(); !partes->Eof(); partes->Next()) {
                m::TParteAtingidaItem& p = c.parteAtingida.Add();
                p.codParteAting = partes.parteAtengida_codParteAtingida()->AsString();
                p.lateralidade = m::tpLateralidade(partes.parteAtingida_lateralidade()->AsInteger());
            }
            reabre(agentes, [cat](const auto& p) { p.CATCODIGO().SetValue(cat); });
            for (agentes->First(); !agentes->Eof(); agentes->Next())
                c.agenteCausador.Add().codAgntCausador = agentes.agenteCausador_codAgntCausador()->AsString();
            m::TAtestado& a = c.Atestado;
            a.codCNES = s.atestado_codCNES()->AsString();
            a.dtAtendimento = s.atestado_dtAtendimento()->AsDateTime();
            // Same conversion as the accident times: "13:20" becomes "1320".
            a.hrAtendimento = horaSemSeparador(s.atestado_hrAtendimento()->AsString());
            a.indInternacao = m::tpSimNao(s.atestado_indInternacao()->AsInteger());
            a.durTrat = s.atestado_durTrat()->AsString();
            a.indAfast = m::tpSimNao(s.atestado_indAfast()->AsInteger());
            a.dscLesao = s.atestado_dscLesao()->AsString();
            a.dscCompLesao = s.atestado_dscCompLesao()->AsString();
            a.diagProvavel = s.atestado_diagProvavel()->AsString();
            a.codCid = s.atestado_codCID()->AsString();
            a.observacao = s.atestado_observacao()->AsString();
            a.emitente.nmEmit = s.atestado_emitente_nmEmit()->AsString();
            a.emitente.ideOC = m::tpIdeOC(s.atestado_emitente_ideOC()->AsInteger());
            a.emitente.nrOC = s.atestado_emitente_nrOc()->AsString();
            a.emitente.ufOC = s.atestado_emitente_ufOC()->AsString();
            c.CatOrigem.dtCatOrig = s.catOrigem_dtCatOrig()->AsDateTime();
            c.CatOrigem.nrCatOrig = s.catOrigem_nrCatOrig()->AsString();
            // Added at the end of the pass, once the event has been filled.
            chaves << QString::number(cat);
        }
    } catch (const std::exception& e) {
        pRetorno = mensagemDe(e);
        return false;
    }
    FRegistrosS2210 = chaves.join(QLatin1Char(','));
    return true;
}

// Adds one health monitoring event per ticked row: the clinical exam from the row itself, then the
// other exams from a child dataset. An invalid CPF stops the load, while a missing procedure code
// just leaves a warning in FAvisos and the event goes on.
bool TGerareSocial::CarregarS2220(QString& pRetorno)
{
    const auto s = ce::cdsEventoS2220::De(dmArqeSocial);
    const Marcados marcados(s, QStringLiteral("SELECIONADO='S'"));
    if (s->IsEmpty()) {
        pRetorno = QStringLiteral("Não existe registros para exportar!");
        return false;
    }
    QStringList chaves;
    try {
        const auto exames = ce::cdsEventoS2220exame::De(dmArqeSocial);
        for (s->First(); !s->Eof(); s->Next()) {
            // Checked before Add. The exception is caught at the end of this same method, so the
            // load stops at the first bad CPF and pRetorno names that one worker.
            if (!ValidaCPF(s.ideVinculo_cpfTrab()->AsString()))
                throw qv::sys::Error(QStringLiteral("Funcionário ") + s.ideVinculo_nomeTrab()->AsString()
                    + QStringLiteral(" está com CPF inválido."));
            const int fea = s.FEACODIGO()->AsInteger();
            m::TevtMonit& e = FS2220->Add().evtMonit;
            identificacaoNaoPeriodica(e.IdeEvento, fea, s.EMPCODIGO()->AsInteger());
            e.ID = QStringLiteral("1");
            e.IdeEmpregador.tpInsc = m::tpTpInsc(s.ideEmpregador_tpInsc()->AsInteger());
            e.IdeEmpregador.nrInsc = s.ideEmpregador_nrInsc()->AsString();
            e.IdeVinculo.cpfTrab = s.ideVinculo_cpfTrab()->AsString();
            e.IdeVinculo.nisTrab = RemoveMascara(s.ideVinculo_nisTrab()->AsString());
            e.IdeVinculo.matricula = s.ideVinculo_matricula()->AsString();
            m::TExMedOcup& ex = e.ExMedOcup;
            ex.tpExameOcu = m::tpTpExameOcup(s.exMedOcup_tpExameOcup()->AsInteger());
            ex.aso.dtAso = s.exMedOcup_aso_dtAso()->AsDateTime();
            // 2 means fit; any other number, 0 included, becomes unfit.
            ex.aso.resAso = s.exMedOcup_aso_resAso()->AsInteger() == 2 ? m::raApto : m::raInapto;
            // The clinical exam comes from the main row and is added without condition, so it is
            // the first item of the list and every event has at least one exam.
            m::TExameItem& clinico = ex.aso.exame.Add();
            clinico.dtExm = s.exMedOcup_aso_exame_dtExm()->AsDateTime();
            clinico.procRealizado = s.exMedOcup_aso_exame_procRealizado()->AsString();
            clinico.obsProc = s.exMedOcup_aso_exame_obsProc()->AsString();
            // 1 is a reference exam and any other number a sequential one; the exams of the child
            // dataset below follow the same rule.
            clinico.ordExame = s.exMedOcup_aso_exame_OrdExame()->AsInteger() == 1 ? m::orReferencial : m::oeSequencial;
            clinico.indResult = s.exMedOcup_aso_exame_indResult()->AsInteger() == 2 ? m::irNormal : m::irAlterado;
            // A warning, not an error: the event stays in the collection with an empty procedure
            // code. The text names no worker, so it appears once however many rows lack the code.
            if (clinico.procRealizado.isEmpty())
                adicionaMensagem(FAvisos, QStringLiteral("Exame Clínico não está com o codigo eSocial configurado"));
            // The parameter has a different name from the field, but it takes the same FEACODIGO
            // that keys the main row.
            reabre(exames, [fea](const auto& p) { p.FEACODIGOCLINICO().SetValue(fea); });
            for (exames->First(); !exames->Eof(); exames->Next()) {
                // An exam without a date is left out of the event silently: neither an error nor a
                // warning.
                if (exames.exame_dtExm()->IsNull())
                    continue;
                m::TExameItem& x = ex.aso.exame.Add();
                x.dtExm = exames.exame_dtExm()->AsDateTime();
                x.procRealizado = exames.exame_procRealizado()->AsString();
                x.obsProc = exames.exame_obsProc()->AsString();
                x.ordExame = exames.exame_ordExame()->AsInteger() == 1 ? m::orReferencial : m::oeSequencial;
                // Coded differently from the clinical exam above: here 0 is normal and any other
                // number altered, while there 2 is normal. The two conversions cannot be merged
                // into one helper.
                x.indResult = exames.exame_indResultado()->AsInteger() != 0 ? m::irAlterado : m::irNormal;
                // Names the exam, so each different exam without a code gets its own warning.
                if (x.procRealizado.isEmpty())
                    adicionaMensagem(FAvisos,
                        QStringLiteral("Exame ") + exames.exame_nmExame()->AsString()
                            + QStringLiteral(" não está com o codigo eSocial configurado"));
            }
            m::TMedico& md = ex.aso.Medico;
            md.cpfMed = s.exMedOcup_aso_medico_cpfMed()->AsString();
            md.nisMed = s.exMedOcup_aso_medico_nisMed()->AsString();
            md.nmMed = s.exMedOcup_aso_medico_nmMed()->AsString();
            md.nrCRM = s.exMedOcup_aso_medico_nrCRM()->AsString();
            md.ufCRM = s.exMedOcup_aso_medico_ufCRM()->AsString();
            ex.respMonit.cpfResp = s.exMedOcup_respMonit_cpfResp()->AsString();
            ex.respMonit.nmResp = s.exMedOcup_respMonit_nmResp()->AsString();
            ex.respMonit.nrCRM = s.exMedOcup_respMonit_nrCRM()->AsString();
            ex.respMonit.ufCRM = s.exMedOcup_respMonit_ufCRM()->AsString();
            chaves << QString::number(fea);
        }
    } catch (const std::exception& e) {
        pRetorno = mensagemDe(e);
        return false;
    }
    FRegistrosS2220 = chaves.join(QLatin1Char(','));
    return true;
}

// Adds one leave event per ticked row, with its medical certificates from a child dataset. There
// is no empty check: with nothing ticked the loop does not run, the key list becomes empty and the
// result is true.
bool TGerareSocial::CarregarS2230(QString& pRetorno)
{
    const auto s = ce::cdsEventoS2230::De(dmArqeSocial);
    const Marcados marcados(s, QStringLiteral("SELECIONADO='S'"));
    QStringList chaves;
    try {
        const auto atestados = ce::cdsEventoS2230atestado::De(dmArqeSocial);
        for (s->First(); !s->Eof(); s->Next()) {
            // The inner try exists to add the worker's name to an error while the cursor still
            // stands on his row. It does not let the loop continue: the new error goes to the
            // outer catch and ends the load.
            try {
                const int afa = s.AFACODIGO()->AsInteger();
                m::TevtAfastTemp& e = FS2230->Add().evtAfastTemp;
                identificacaoNaoPeriodica(e.ideEvento, afa, s.ideEmpregador_EmpCodigo()->AsInteger());
                e.ideEmpregador.tpInsc = m::tpTpInsc(s.ideEmpregador_tpInsc()->AsInteger());
                e.ideEmpregador.nrInsc = s.ideEmpregador_nrInsc()->AsString();
                e.ideVinculo.cpfTrab = s.ideVinculo_cpfTrab()->AsString();
                e.ideVinculo.nisTrab = s.ideVinculo_nisTrab()->AsString();
                e.ideVinculo.matricula = s.ideVinculo_matricula()->AsString();
                e.ideVinculo.codCateg = s.ideVinculo_codCateg()->AsString();
                m::TIniAfastamento& ini = e.infoAfastamento.iniAfastamento;
                ini.dtIniAfast = s.infoAfastamento_dtIniAfast()->AsDateTime();
                ini.codMotAfast = s.infoAfastamento_codMotAfast()->AsString();
                ini.infoMesmoMtv = m::tpSimNao(s.infoAfastamento_infoMesmoMtv()->AsInteger());
                ini.observacao = s.infoAfastamento_observacao()->AsString();
                // This field is text in the dataset, as are several codes below. TextoParaInteiro
                // gives 0 for an empty or non-numeric text, so such a field becomes the enum value
                // 0 instead of raising an error.
                ini.tpAcidTransito
                    = m::tpAcidTransito(m::TextoParaInteiro(s.infoAfastamento_tpAcidTransito()->AsString()));
                // Reopened for this leave alone. Each row becomes one certificate with its own
                // issuer, and a leave without certificates keeps an empty list.
                reabre(atestados, [afa](const auto& p) { p.AFACODIGO().SetValue(afa); });
                for (atestados->First(); !atestados->Eof(); atestados->Next()) {
                    m::TInfoAtestadoItem& a = ini.InfoAtestado.Add();
                    a.codCID = atestados.infoAtestado_codCid()->AsString();
                    a.qtdDiasAfast = atestados.infoAtestado_qtdDiasAfast()->AsInteger();
                    a.emitente.nmEmit = atestados.infoAtestado_nmEmit()->AsString();
                    a.emitente.ideOC = m::tpIdeOC(atestados.infoAtestado_ideOc()->AsInteger());
                    a.emitente.nrOc = atestados.infoAtestado_nrOC()->AsString();
                    a.emitente.ufOC = atestados.infoAtestado_ufOC()->AsString();
                }
                ini.infoCessao.cnpjCess = s.infoCessao_cnpjCess()->AsString();
                ini.infoCessao.infOnus = m::tpInfOnus(m::TextoParaInteiro(s.infoCessao_infOnus()->AsString()));
                ini.infoMandSind.cnpjSind = s.infoMandSind_cnpjSind()->AsString();
                ini.infoMandSind.infOnusRemun
                    = m::tpOnusRemun(m::TextoParaInteiro(s.infoMandSind_infOnusRemun()->AsString()));
                m::TInfoRetif& r = e.infoAfastamento.infoRetif;
                r.origRetif = m::tpOrigRetif(m::TextoParaInteiro(s.infoRetif_origRetif()->AsString()));
                r.tpProc = m::tpProc(m::TextoParaInteiro(s.infoRetif_tpProc()->AsString()));
                r.nrProc = s.infoRetif_nrProc()->AsString();
                e.infoAfastamento.fimAfastamento.dtTermAfast = s.fimAfastamento_dtTermAfast()->AsDateTime();
                chaves << QString::number(afa);
            } catch (const std::exception& e) {
                throw qv::sys::Error(QStringLiteral("Funcionário ") + s.ideVinculo_nomeTrab()->AsString()
                    + QStringLiteral(" - ") + mensagemDe(e) + QStringLiteral("\r\n"));
            }
        }
    } catch (const std::exception& e) {
        pRetorno = mensagemDe(e);
        return false;
    }
    FRegistrosS2230 = chaves.join(QLatin1Char(','));
    return true;
}

// Adds one risk exposure event per ticked worker, joining four child datasets: risks, protections,
// hazard activities and responsible professionals. Unlike the other loaders it goes on to the next
// worker after an error, so the user gets the problems of all the workers together. With any error
// the result is false and FRegistrosS2240 is not replaced.
bool TGerareSocial::CarregarS2240(QString& pRetorno)
{
    const auto s = ce::cdsEventoS2240::De(dmArqeSocial);
    const auto riscos = ce::cdsEventoS2240fatRisco::De(dmArqeSocial);
    const auto protecoes = ce::cdsEventoS2240epcEpi::De(dmArqeSocial);
    const auto pericInsal = ce::cdsEventoS2240PericInsal::De(dmArqeSocial);
    const auto responsaveis = ce::cdsEventoS2240respReg::De(dmArqeSocial);
    const Marcados marcados(s, QStringLiteral("SELECIONADO='S'"));
    QStringList erros;
    QJsonArray registros;
    for (s->First(); !s->Eof(); s->Next()) {
        // Read outside the try because both codes are needed again after the catch, where the
        // row's JSON object is built.
        const int funcionario = s.FUNCODIGO()->AsInteger();
        const int ghe = s.GHECODIGO()->AsInteger();
        // An error ends this worker only. His event may stay half-filled in FS2240, which does no
        // harm to the output because the method then returns false and Gerar stops.
        try {
            m::TevtExpRisco& e = FS2240->Add().evtExpRisco;
            identificacaoNaoPeriodica(e.ideEvento, funcionario, s.EMPCODIGO()->AsInteger());
            e.ID = QString::number(funcionario);
            e.ideEmpregador.tpInsc = m::tpTpInsc(s.ideEmpregador_tpInsc()->AsInteger());
            e.ideEmpregador.nrInsc = s.ideEmpregador_nrInsc()->AsString();
            const QString nome = s.FUNNOME()->AsString(), funcao = s.FCONOME()->AsString();
            const QString setor = s.SETNOME()->AsString();
            const QString cpf = s.ideVinculo_cpfTrab()->AsString();
            // The checks throw one after the other, so a worker with several problems is reported
            // with the first of them; the next shows up on a new attempt.
            if (cpf.isEmpty())
                throw qv::sys::Error(QStringLiteral("CPF do Trabalhador ") + nome + QStringLiteral(" não cadastrado"));
            e.ideVinculo.cpfTrab = cpf;
            // The layout asks the worker's NIS (and takes his registration);
            // left empty, every exposure failed its schema.
            e.ideVinculo.nisTrab = RemoveMascara(s.ideVinculo_nisTrab()->AsString());
            e.ideVinculo.matricula = s.ideVinculo_matricula()->AsString();
            // Risks belong to the GHE, not to the worker: two workers with the same GHECODIGO get
            // the same list. It is opened here for the empty check and walked further down without
            // being reopened.
            reabre(riscos, [ghe](const auto& p) { p.GHECODIGO().SetValue(ghe); });
            if (riscos->IsEmpty())
                throw qv::sys::Error(QStringLiteral("Funcionário ") + nome + QStringLiteral(", função ") + funcao
                    + QStringLiteral(" não está com risco preenchido."));
            const QString codAmb = s.infoAmb_codAmb()->AsString();
            const QString atividade = s.infoAtiv_dscAtiveDes()->AsString();
            if (codAmb.isEmpty())
                throw qv::sys::Error(QStringLiteral("Setor ") + setor
                    + QStringLiteral(" não está com o código de integração do eSocial configurado."));
            if (atividade.isEmpty())
                throw qv::sys::Error(QStringLiteral("Função ") + funcao + QStringLiteral(" do setor ") + setor
                    + QStringLiteral(" não está com a descrição das atividades cadastrada."));
            m::TInfoExpRisco& info = e.infoExpRisco;
            info.dtIniCondicao = s.infoExpRisco_dtIniCondicao()->AsDateTime().date();
            info.infoAmb.codAmb = codAmb;
            info.infoAtiv.dscAtivDes = atividade;
            // Also read by GHE. At least one row is required, so an event that gets past this
            // check has one or more activity codes.
            reabre(pericInsal, [ghe](const auto& p) { p.GHECODIGO().SetValue(ghe); });
            if (pericInsal->IsEmpty())
                throw qv::sys::Error(QStringLiteral("Funcionário ") + nome + QStringLiteral(", função ") + funcao
                    + QStringLiteral(" não está com a informações de Periculosidade/Insalubridade preenchida."));
            for (pericInsal->First(); !pericInsal->Eof(); pericInsal->Next())
                info.infoAtiv.ativPericInsal.Add().codAtiv = pericInsal.TPPCODESOCIAL()->AsString();
            for (riscos->First(); !riscos->Eof(); riscos->Next()) {
                m::TFatRiscoItem& f = info.fatRisco.Add();
                f.codFatRis = riscos.fatRisco_codFatRis()->AsString();
                f.dscFatRisc = riscos.fatRisco_dscFatRisc()->AsString();
                f.intConc = riscos.fatRisco_intConc()->AsFloat();
                f.limTol = riscos.fatRisco_limTol()->AsFloat();
                f.unMed = riscos.fatRisco_unMed()->AsInteger();
                f.tecMedicao = riscos.fatRisco_tecMedicao()->AsString();
                f.insalubridade = riscos.fatRisco_insalubridade()->AsInteger();
                f.periculosidade = riscos.fatRisco_periculosidade()->AsInteger();
                f.aposentEsp = riscos.fatRisco_aposentEsp()->AsInteger();
                // The two codes are swapped between dataset and model: a stored 2 becomes 1, and
                // any other number becomes 2.
                f.tpAval = riscos.fatRisco_tpAval()->AsInteger() == 2 ? 1 : 2;
                const int risco = riscos.RISCODIGO()->AsInteger(), agente = riscos.AGTCODIGO()->AsInteger();
                // The protections depend on the GHE, the risk, the agent and the client of the
                // session together, so the dataset is reopened for each risk and not once per
                // worker.
                reabre(protecoes, [&](const auto& p) {
                    p.GHECODIGO().SetValue(ghe);
                    p.RISCODIGO().SetValue(risco);
                    p.AGTCODIGO().SetValue(agente);
                    p.CLICODIGO().SetValue(Sessao.CliCodigo);
                });
                protecoes->First();
                // The stored number is one above the enum value: 1 becomes 0 and 2 becomes 1. The
                // collective protection is read from the first row alone, before the loop below
                // moves the cursor.
                f.epcEpi.utilizEPC = m::tpUtilizEPC(protecoes.fatRisco_epcEpi_utilizEPC()->AsInteger() - 1);
                f.epcEpi.eficEpc = protecoes.fatRisco_epcEpi_eficEPC()->AsInteger();
                // The first row decides for the whole risk. With an empty EPI description the
                // equipment is marked as not used and the list stays empty; otherwise every row,
                // this first one included, becomes an item.
                if (protecoes.fatRisco_epcEpi_dscEPI()->AsString().isEmpty()) {
                    f.epcEpi.utilizEPI = m::uEPINaoUtilizado;
                } else {
                    f.epcEpi.utilizEPI = m::uEPIUtilizado;
                    for (; !protecoes->Eof(); protecoes->Next()) {
                        m::TEpiItem& epi = f.epcEpi.epi.Add();
                        epi.caEPI = protecoes.fatRisco_epcEpi_caEPI()->AsString();
                        epi.dscEPI = protecoes.fatRisco_epcEpi_dscEPI()->AsString();
                        epi.medProtecao = protecoes.fatRisco_epcEpi_medProtecao()->AsInteger();
                        epi.condFuncto = protecoes.fatRisco_epcEpi_condFuncto()->AsInteger();
                        epi.usoInint = protecoes.fatRisco_epcEpi_usoInint()->AsInteger();
                        epi.przValid = protecoes.fatRisco_epcEpi_przValid()->AsInteger();
                        epi.periodicTroca = protecoes.fatRisco_epcEpi_periodicTroca()->AsInteger();
                        epi.higienizacao = protecoes.fatRisco_epcEpi_higienizacao()->AsInteger();
                        // The EPI's own efficacy, not the EPC's.
                        epi.eficEpi = protecoes.fatRisco_epcEpi_eficEpi()->AsInteger();
                    }
                }
            }
            // The professionals belong to the risk analysis of the row, found by ANACODIGO, and at
            // least one is required.
            reabre(responsaveis, [&](const auto& p) { p.ANACODIGO().SetValue(s.ANACODIGO()->AsInteger()); });
            if (responsaveis->IsEmpty())
                throw qv::sys::Error(
                    QStringLiteral("Não existe profissionais configurado para a análise de risco ativa da empresa ")
                    + s.ideEmpregador_RazaoSocial()->AsString());
            for (responsaveis->First(); !responsaveis->Eof(); responsaveis->Next()) {
                const QString nm = responsaveis.respReg_nmResp()->AsString();
                // Organ, number and state of the registration are all required; one empty field is
                // enough to reject the worker's event.
                if (responsaveis.respReg_ideOC()->AsString().isEmpty()
                    || responsaveis.respReg_nrOC()->AsString().isEmpty()
                    || responsaveis.respReg_ufOC()->AsString().isEmpty())
                    throw qv::sys::Error(QStringLiteral("Informações de registros(CRM/CREA) do profissional ") + nm
                        + QStringLiteral(" inválido"));
                // Both checks come before Add, so an incomplete professional does not enter the
                // list.
                if (responsaveis.respReg_cpfResp()->AsString().isEmpty()
                    || responsaveis.respReg_nisResp()->AsString().isEmpty())
                    throw qv::sys::Error(
                        QStringLiteral("CPF e/ou NIS do profissional ") + nm + QStringLiteral(" inválido"));
                m::TRespRegItem& r = info.respReg.Add();
                r.cpfResp = responsaveis.respReg_cpfResp()->AsString();
                r.nisResp = responsaveis.respReg_nisResp()->AsString();
                r.nmResp = nm;
                r.ideOC = responsaveis.respReg_ideOC()->AsString();
                r.nrOc = responsaveis.respReg_nrOC()->AsString();
                r.ufOC = responsaveis.respReg_ufOC()->AsString();
            }
        } catch (const std::exception& e) {
            // Only the text is kept; control then falls through to the JSON below and on to the
            // next row.
            erros << mensagemDe(e);
        }
        // The row by its codes and start date, as values.
        QJsonObject linha;
        linha.insert(QStringLiteral("empCodigo"), s.EMPCODIGO()->AsInteger());
        linha.insert(QStringLiteral("anaCodigo"), s.ANACODIGO()->AsInteger());
        linha.insert(QStringLiteral("funCodigo"), funcionario);
        linha.insert(QStringLiteral("cgoCodigo"), s.CGOCODIGO()->AsInteger());
        linha.insert(QStringLiteral("setCodigo"), s.SETCODIGO()->AsInteger());
        linha.insert(QStringLiteral("gheCodigo"), ghe);
        linha.insert(QStringLiteral("fcoCodigo"), s.FCOCODIGO()->AsInteger());
        // Written in a fixed form that does not depend on the machine's locale: 5 March 2024
        // becomes "2024-03-05".
        linha.insert(QStringLiteral("funDtInicio"),
            s.infoExpRisco_dtIniCondicao()->AsDateTime().date().toString(QStringLiteral("yyyy-MM-dd")));
        // Rows that failed are added too, but the array is handed over just when there was no
        // error at all, so it then matches the events one to one.
        registros.append(linha);
    }
    if (!erros.isEmpty()) {
        // Starts from an empty text, then puts each worker's error on a line of its own.
        pRetorno.clear();
        for (const QString& t : erros)
            pRetorno += t + QStringLiteral("\r\n");
        return false;
    }
    // A JSON array instead of the comma-separated codes of the other events, because a row here is
    // identified by several codes and a date.
    FRegistrosS2240 = registros;
    return true;
}

// Sets up a fresh component, loads the certificate, then copies the model collections group by
// group, sending and writing files as asked. It returns false when the reply to the sending is
// neither 201 nor 202. A certificate that is missing or too large throws instead, even for a plain
// export.
bool TGerareSocial::GerarEnviarACBr(const QString& pCaminhoCertificado, const QString& pSenha, bool pGerarXML,
    bool pEnviarGoverno, const QString& pCNPJEmpresa, const QString& pCNPJTransmissor)
{
    bool resultado = true;
    const QString pasta = QDir(qv::core::PastaExecutavel()).filePath(QStringLiteral("eSocial"));
    // Creates the missing parent folders as well and does nothing when the folder is already
    // there.
    QDir().mkpath(pasta);
    c::TACBreSocial acbr;
    QStringList retorno;

    c::TConfiguracoeseSocial& cfg = acbr.Configuracoes;
    cfg.Geral.IdEmpregador = pCNPJEmpresa;
    cfg.Geral.IdTransmissor = pCNPJTransmissor;
    cfg.Arquivos.PathSalvar = pasta;
    cfg.Arquivos.Salvar = true;
    // filePath gives the folder without a closing slash, so one is added: ".../eSocial/Schemas/".
    cfg.Arquivos.PathSchemas = QDir(pasta).filePath(QStringLiteral("Schemas")) + QLatin1Char('/');
    cfg.Geral.SSLCryptLib = c::cryOpenSSL;
    cfg.Geral.SSLHttpLib = c::httpOpenSSL;
    cfg.Geral.SSLXmlSignLib = c::xsLibXml2;
    cfg.Geral.VersaoDF = c::ve02_05_00;
    QFile certificado(pCaminhoCertificado);
    // The empty path is tested first, so open is not tried on it.
    if (pCaminhoCertificado.isEmpty() || !certificado.open(QIODevice::ReadOnly))
        throw c::EACBreSocialException(QStringLiteral("Certificado digital não encontrado: ") + pCaminhoCertificado);
    // The size is checked before readAll, so a wrong file picked by the user is not loaded whole
    // into memory. The limit is 1,048,576 bytes, and a file of exactly that size still passes.
    if (certificado.size() > kMaxBytesCertificado)
        throw c::EACBreSocialException(QStringLiteral("Certificado digital inválido: ") + pCaminhoCertificado);
    acbr.SSL.CarregarCertificado(certificado.readAll(), pSenha.toUtf8());

    // Generates, signs and checks every event the component holds, then writes
    // their files.
    const auto gravaArquivos = [&acbr] {
        // Works on everything the component holds at that moment, and the groups are not removed
        // after being written. With S-1060 and S-2220 loaded, the call made for S-2220 therefore
        // generates and saves the S-1060 events again.
        acbr.Eventos().GerarXMLs();
        acbr.Eventos().SaveToFiles();
    };

    c::TS1060Collection& s1060 = acbr.Eventos().Tabelas.S1060;
    s1060.Clear();
    for (const auto& item : *FS1060)
        m::CopiaS1060(item->EvtTabAmbiente, s1060.New().EvtTabAmbiente);

    if (pEnviarGoverno) {
        // The XML has to exist before the sending, whether or not the caller also asked for files.
        acbr.Eventos().GerarXMLs();
        acbr.Enviar(1);
        const c::TRetEnvioLote& r = acbr.WebServices().EnvioLote.RetEnvioLote();
        const int codigo = r.Status.cdResposta;
        // 201 and 202 count as accepted; with any other code the occurrences of the reply are
        // listed for the user.
        if (codigo != 201 && codigo != 202) {
            // Occurrences are numbered from 0 and take five lines each, so two of them give ten
            // lines headed "Ocorrencia 0" and "Ocorrencia 1".
            for (int i = 0; i < r.Status.Ocorrencias.size(); ++i) {
                const c::TOcorrenciaRetorno& o = r.Status.Ocorrencias.at(i);
                retorno << QStringLiteral(" Ocorrencia ") + QString::number(i)
                        << QStringLiteral("   Código.....: ") + QString::number(o.Codigo)
                        << QStringLiteral("   Descrição..: ") + o.Descricao
                        << QStringLiteral("   Tipo.......: ") + QString::number(o.Tipo)
                        << QStringLiteral("   Localização: ") + o.Localizacao;
            }
            // Lowers the result without leaving the method: the remaining groups are still copied
            // and any files asked for are still written. Gerar then sees the false and marks
            // nothing.
            resultado = false;
        } else {
            // The reply of an accepted sending, including the protocol number. It is shown to the
            // user here and not stored by this method.
            retorno << QStringLiteral("ideEmpregador")
                    << QStringLiteral(" - TpInsc: ") + c::CodigoDe(r.IdeEmpregador.TpInsc)
                    << QStringLiteral(" - NrInsc: ") + r.IdeEmpregador.NrInsc << QStringLiteral("ideTransmissor")
                    << QStringLiteral(" - TpInsc: ") + c::CodigoDe(r.IdeTransmissor.TpInsc)
                    << QStringLiteral(" - NrInsc: ") + r.IdeTransmissor.NrInsc << QStringLiteral("dadosRecepcaoLote")
                    << QStringLiteral(" - dhRecepcao..............: ")
                    + r.DadosRecLote.dhRecepcao.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                    << QStringLiteral(" - versaoAplicativoRecepcao: ") + r.DadosRecLote.versaoAplicRecepcao
                    << QStringLiteral(" - protocoloEnvio..........: ") + r.DadosRecLote.Protocolo;
        }
        QString texto;
        for (const QString& linha : retorno)
            texto += linha + QStringLiteral("\r\n");
        // Shown for accepted and refused sendings alike. This is the user's source for the reply,
        // since the method has no text parameter to return it in.
        MsgInformacao(texto);
    }
    // The count keeps an event that was not loaded from starting another round of generating and
    // saving.
    if (pGerarXML && s1060.Count() > 0)
        gravaArquivos();

    c::TS2210Collection& s2210 = acbr.Eventos().NaoPeriodicos.S2210;
    for (const auto& item : *FS2210)
        m::CopiaS2210(item->evtCat, s2210.New().EvtCAT);
    if (pGerarXML && s2210.Count() > 0)
        gravaArquivos();

    c::TS2220Collection& s2220 = acbr.Eventos().NaoPeriodicos.S2220;
    s2220.Clear();
    for (const auto& item : *FS2220)
        m::CopiaS2220(item->evtMonit, s2220.New().evtMonit);
    if (pGerarXML && s2220.Count() > 0)
        gravaArquivos();

    c::TS2230Collection& s2230 = acbr.Eventos().NaoPeriodicos.S2230;
    s2230.Clear();
    for (const auto& item : *FS2230)
        m::CopiaS2230(item->evtAfastTemp, item->Index, s2230.New().EvtAfastTemp);
    if (pGerarXML && s2230.Count() > 0)
        gravaArquivos();

    c::TS2240Collection& s2240 = acbr.Eventos().NaoPeriodicos.S2240;
    s2240.Clear();
    for (const auto& item : *FS2240)
        m::CopiaS2240(item->evtExpRisco, item->Index, s2240.New().EvtExpRisco);
    if (pGerarXML && s2240.Count() > 0)
        gravaArquivos();
    return resultado;
}

namespace {

// Opens a proxy on the main data module's connection for a single call and destroys it on the way
// out, also when the call throws. The bool is the server's own answer, passed on unchanged, so
// dmArqMain must exist by the time an event is marked.
template <class F> bool comProxy(F chamada)
{
    TsmeSocialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return chamada(proxy);
}

} // namespace

// Sends the sector codes that CarregarS1060 joined. Like the four methods below, it reads a member
// filled by the loader and must run after it.
bool TGerareSocial::MarcarEntregueS1060()
{
    return comProxy([this](TsmeSocialClient& p) { return p.Marcar1060Entregue(FRegistrosS1060); });
}

// The keys sent are CAT codes.
bool TGerareSocial::MarcarEntregueS2210()
{
    return comProxy([this](TsmeSocialClient& p) { return p.Marcar2210Entregue(FRegistrosS2210); });
}

// The keys sent are the FEACODIGO values of the rows, not the codes of the exams inside them.
bool TGerareSocial::MarcarEntregueS2220()
{
    return comProxy([this](TsmeSocialClient& p) { return p.Marcar2220Entregue(FRegistrosS2220); });
}

// The keys sent are AFACODIGO values, one for each leave loaded.
bool TGerareSocial::MarcarEntregueS2230()
{
    return comProxy([this](TsmeSocialClient& p) { return p.Marcar2230Entregue(FRegistrosS2230); });
}

// Sends the JSON array built by CarregarS2240, one object per row, where the other four send a
// text of joined codes.
bool TGerareSocial::MarcarEntregueS2240()
{
    return comProxy([this](TsmeSocialClient& p) { return p.Marcar2240Entregue(FRegistrosS2240); });
}
