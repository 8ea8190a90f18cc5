/*
 * Builds the risk-analysis datasets from the catalog and hangs on them the rules that keep them
 * consistent: defaults of new rows, calculated texts and totals, the refusal of repeated hazard
 * items, and the chains that reload details when a master row changes. Control runs from company
 * to analyses, from sector to GHE and from GHE to its functions and risks, with some links
 * depending on which screen is open. The hazard check works in two steps that share pXMLGHE: a
 * snapshot before the insert or edit, a comparison before the post. The free functions at the end
 * of the module work on the global instance or on plain values.
 */
#include "risk/datamodules/ArqAnaliseRisco.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/errors.h"
#include "registry/importacao/moduloanalise.h"
#include "risk/catalog/ArqAnaliseRisco.h"

#include <QDateTime>

#include <memory>

using qv::data::TClientDataSet;
using qv::data::TField;

namespace nar = catalogo::ArqAnaliseRisco;

// Null until an instance is assigned; AbreDadosAnaliseRisco uses it without testing, so the module
// must exist before that call.
TdmArqAnaliseRisco* dmArqAnaliseRisco = nullptr;
// Being static, the hook does not belong to one instance: a module created again finds the same
// one set.
std::function<void(const QImage&)> TdmArqAnaliseRisco::MostraFotoGHE;

namespace {

bool telaAbertaAR(const char* classe)
{
    // With no TelaExiste hook installed the answer is false, so handlers that depend on a screen
    // behave as if it were closed.
    return TdmArqConsulta::TelaExiste && TdmArqConsulta::TelaExiste(QLatin1String(classe));
}

// The server's refusal in the box "Exceção do Servidor" with the warning icon;
// the row stays pending.
void excecaoServidor(TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind, qv::data::ReconcileAction&)
{
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Warning;
    r.caption = QStringLiteral("Exceção do Servidor");
    r.text = e.Message();
    qv::showMessage(r);
}

// The refusal text alone, in a plain box.
void mensagemSimples(TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind, qv::data::ReconcileAction&)
{
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Information;
    r.text = e.Message();
    qv::showMessage(r);
}

// Head counts: men, women (and their total where the dataset has it). The
// function lists of a GHE, of the PPRA, of the report and of the sectors' query
// name their counts alike.
void somaFuncionarios(TClientDataSet* ds)
{
    using C = nar::cdsLaudoFuncao::Campo;
    // FieldByName is for counts the dataset must have. Men of 1, 4 and 2 in the three age bands
    // give 7, women of 0, 3 and 1 give 4.
    auto n = [ds](QLatin1String c) { return ds->FieldByName(c)->AsInteger(); };
    const int homens = n(C::FCOQTDHOMEMM18) + n(C::FCOQTDHOMEM18A45) + n(C::FCOQTDHOMEMM45);
    const int mulheres = n(C::FCOQTDMULHERM18) + n(C::FCOQTDMULHER18A45) + n(C::FCOQTDMULHERM45);
    ds->FieldByName(C::FCOQTDHOMEM)->SetAsInteger(homens);
    ds->FieldByName(C::FCOQTDMULHER)->SetAsInteger(mulheres);
    // FindField gives null where the dataset has no total column, which lets one handler serve
    // sets with and without it. With 7 men and 4 women the total is 11.
    if (TField* total = ds->FindField(nar::cdsConsSetGHE::Campo::FCOQTDTOTAL))
        total->SetAsInteger(homens + mulheres);
}

// The sector of the editor, of the PPRA and of the report name their companions alike.
void tiposDocumento(TClientDataSet* ds)
{
    using C = nar::cdsLaudoFuncao::Campo;
    ds->FieldByName(C::SETTIPODOCTODESC)
        ->SetValue(qv::risk::TipoDocumentoAcompanhante(ds->FieldByName(C::SETTIPODOCACOMPANHANTE)->AsString()));
    ds->FieldByName(C::SETTIPODOCTODESC2)
        ->SetValue(qv::risk::TipoDocumentoAcompanhante(ds->FieldByName(C::SETTIPODOCACOMPANHANTE2)->AsString()));
}

void rotulo(TClientDataSet* ds, QLatin1String calculado, QLatin1String campo)
{
    // The suffix is added whatever the text holds: "Piso" becomes "Piso: " and an empty
    // description becomes ": ".
    ds->FieldByName(calculado)->SetValue(ds->FieldByName(campo)->AsString() + QStringLiteral(": "));
}

// The EPI lists of a GHE and of the PPRA name their fields alike.
void descricaoEPI(TClientDataSet* ds)
{
    const nar::cdsGHEEPI epi(ds);
    // The calculated description is cut to its first 160 characters; the stored EPIDESCRICAO is
    // not touched.
    epi.EPIDESC()->SetValue(epi.EPIDESCRICAO()->AsString().left(160));
}

} // namespace

namespace qv::risk {

QString NomeDocumento(const QString& prefixo, const QDateTime& realizacao)
{
    // Without this test an analysis that has no date yet would get a name built from a meaningless
    // year.
    if (!realizacao.isValid())
        return {};
    // Twelve months on is the following calendar year for each valid date: 10 March 2023 with
    // "LAUDO" gives "LAUDO 2023 / 2024", and 29 February 2024 moves to 28 February 2025, still the
    // next year.
    const QDate d = realizacao.date();
    return prefixo + QLatin1Char(' ') + QString::number(d.year()) + QStringLiteral(" / ")
        + QString::number(d.addMonths(12).year());
}

QString TipoDocumentoAcompanhante(const QString& tipo)
{
    return tipo.isEmpty() ? QString() : tipo + QLatin1Char(':');
}

QString TextoExposicao(const QString& tempo, const QString& tipo, const QString& frequencia)
{
    // The blank between time and kind is added even when both are empty, so the trim has to come
    // before the empty test. With no time or kind and "dia" as frequency, the text goes from "
    // por dia" to "por dia"; with nothing at all, the lone blank is trimmed away and "--" is
    // returned.
    QString t = tempo + QLatin1Char(' ') + tipo;
    if (!frequencia.isEmpty())
        t += QStringLiteral(" por ") + frequencia;
    t = t.trimmed();
    return t.isEmpty() ? QStringLiteral("--") : t;
}

} // namespace qv::risk

TdmArqAnaliseRisco::TdmArqAnaliseRisco(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqAnaliseRisco"), QStringLiteral("dmArqAnaliseRisco"), owner, catalogo)
{
    // The datasets have to exist before the lookups below, which fetch them by name, and before a
    // handler can be attached to them. A dataset added to the module needs its catalog entry, its
    // member and its lookup here.
    CriaDoCatalogo(GanchosModulo::AnaliseRisco());
    auto ds = [this](const char* n) { return DataSet(QLatin1String(n)); };
    cdsEmpresa = ds("cdsEmpresa");
    cdsAnaliseRisco = ds("cdsAnaliseRisco");
    cdsSetor = ds("cdsSetor");
    cdsSetCondConforto = ds("cdsSetCondConforto");
    cdsSetCaracteristica = ds("cdsSetCaracteristica");
    cdsSetEPC = ds("cdsSetEPC");
    cdsSetCronograma = ds("cdsSetCronograma");
    cdsSetFoto = ds("cdsSetFoto");
    cdsGHE = ds("cdsGHE");
    cdsGHEEPI = ds("cdsGHEEPI");
    cdsGHECronograma = ds("cdsGHECronograma");
    cdsGHECaracteristica = ds("cdsGHECaracteristica");
    cdsGHEFoto = ds("cdsGHEFoto");
    cdsGHEPericulosidade = ds("cdsGHEPericulosidade");
    cdsGHEFuncao = ds("cdsGHEFuncao");
    cdsGHERiscos = ds("cdsGHERiscos");
    cdsGHEAgtRiscos = ds("cdsGHEAgtRiscos");
    cdsAnaEquipamento = ds("cdsAnaEquipamento");
    cdsConsEquipamento = ds("cdsConsEquipamento");
    cdsAnaCronograma = ds("cdsAnaCronograma");
    cdsAnaProfissional = ds("cdsAnaProfissional");
    cdsAnaProfInf = ds("cdsAnaProfInf");
    cdsARStatus = ds("cdsARStatus");
    cdsConsAnaliseAtiva = ds("cdsConsAnaliseAtiva");
    cdsImportaFCO = ds("cdsImportaFCO");
    cdsValidaAR = ds("cdsValidaAR");
    cdsCadMedPCMSO = ds("cdsCadMedPCMSO");
    cdsLaudoFuncao = ds("cdsLaudoFuncao");
    cdsPPRASetor = ds("cdsPPRASetor");
    cdsPPRAGHE = ds("cdsPPRAGHE");
    cdsConsSetGHE = ds("cdsConsSetGHE");
    dsEmpresa = CriaDataSource(QStringLiteral("dsEmpresa"), cdsEmpresa);
    dsAnaliseRisco = CriaDataSource(QStringLiteral("dsAnaliseRisco"), cdsAnaliseRisco);
    dsSetor = CriaDataSource(QStringLiteral("dsSetor"), cdsSetor);
    dsGHE = CriaDataSource(QStringLiteral("dsGHE"), cdsGHE);
    dsGHEFuncao = CriaDataSource(QStringLiteral("dsGHEFuncao"), cdsGHEFuncao);
    // The employee and work-post imports write through this module.
    qv::registry::importacao::DefineModuloAnaliseRisco(this);

    // Refusals of the editing sets: the server's text under "Exceção do Servidor";
    // the professionals' in a plain box.
    for (TClientDataSet* d : {cdsEmpresa, cdsAnaliseRisco, cdsSetor, cdsSetEPC, cdsSetCaracteristica,
             cdsSetCondConforto, cdsGHE, cdsGHEFuncao, cdsGHECronograma, cdsGHEEPI})
        d->OnReconcileError = &excecaoServidor;
    cdsAnaProfissional->OnReconcileError = &mensagemSimples;

    // Defaults of new rows.
    cdsAnaliseRisco->AfterInsert = [this](TClientDataSet* d) {
        // The company comes from the current row of cdsEmpresa. When there is none, EMPCODIGO is
        // left unset rather than overwritten with a null.
        const QVariant empresa = qv::data::ValorAtual(cdsEmpresa, nar::cdsEmpresa::Campo::EMPCODIGO);
        if (!empresa.isNull())
            nar::cdsAnaliseRisco(d).EMPCODIGO()->SetValue(empresa);
        nar::cdsAnaliseRisco(d).POSENDERECO()->SetValue(0);
        // A new analysis is being written: the status its workflow starts from
        // (the status list's legend and moves know no other first state).
        nar::cdsAnaliseRisco(d).ANASTATUS()->SetValue(1);
    };
    // EMPCODIGO is copied only if the current analysis is the one these sectors were opened for:
    // with cdsAnaliseRisco on 12 and the ANACODIGO parameter at 15 the field is left alone, since
    // the company could be another one. The null test is needed as well, because two missing codes
    // could compare as equal.
    cdsSetor->AfterInsert = [this](TClientDataSet* d) {
        nar::cdsSetor(d).TECACAOESOCIAL()->SetValue(2);
        // The sector's company is its analysis's (the queries by company read it).
        if (qv::data::ValorAtual(cdsAnaliseRisco, nar::cdsAnaliseRisco::Campo::ANACODIGO)
                == d->Params().ParamByName(nar::cdsSetor::Param::ANACODIGO).Value
            && !qv::data::ValorAtual(cdsAnaliseRisco, nar::cdsAnaliseRisco::Campo::ANACODIGO).isNull())
            nar::cdsSetor(d).EMPCODIGO()->SetValue(
                qv::data::ValorAtual(cdsAnaliseRisco, nar::cdsAnaliseRisco::Campo::EMPCODIGO));
    };
    cdsGHE->AfterInsert = [](TClientDataSet* d) { nar::cdsGHE(d).GHEUTILIZAEPC()->SetValue(1); };
    cdsGHEFuncao->AfterInsert = [this](TClientDataSet* d) {
        // The function takes its sector from the current GHE, provided that GHE is the one the
        // list was opened for. If cdsGHE has moved to another row, or the GHE has no code yet,
        // SETCODIGO stays unset.
        const QVariant ghe = d->Params().ParamByName(nar::cdsGHEFuncao::Param::GHECODIGO).Value;
        if (!ghe.isNull() && qv::data::ValorAtual(cdsGHE, nar::cdsGHE::Campo::GHECODIGO) == ghe)
            nar::cdsGHEFuncao(d).SETCODIGO()->SetValue(qv::data::ValorAtual(cdsGHE, nar::cdsGHE::Campo::SETCODIGO));
    };
    // A professional is linked to the company's data as saved.
    cdsAnaProfissional->BeforeInsert = [this](TClientDataSet*) {
        // Pending company edits are sent before the new professional row exists, and the refresh
        // then reads back what the server stored. With no pending change neither call is made.
        if (cdsEmpresa->Active() && cdsEmpresa->ChangeCount() > 0) {
            cdsEmpresa->ApplyUpdates(0);
            cdsEmpresa->Refresh();
        }
    };

    // Scroll chains.
    cdsEmpresa->AfterScroll = [this](TClientDataSet* d) {
        // The code is read once from the row just reached and passed to both reloads, so
        // certificates and analyses follow the same company. Each reload waits for its own screen
        // to be open, which spares server reads while the company list is browsed elsewhere.
        const QVariant empresa = qv::data::ValorAtual(d, nar::cdsEmpresa::Campo::EMPCODIGO);
        if (telaAbertaAR("TfrmEmpCertificado") && dmArqCadastroGeral)
            qv::data::Reabre(catalogo::ArqCadastroGeral::cdsEmpCertificado::De(dmArqCadastroGeral),
                {{catalogo::ArqCadastroGeral::cdsEmpCertificado::Param::EMPCODIGO, empresa}});
        if (telaAbertaAR("TfrmAnaliseRiscoCadastro"))
            qv::data::Reabre(cdsAnaliseRisco,
                {{nar::cdsAnaliseRisco::Param::EMPCODIGO, empresa}, {nar::cdsAnaliseRisco::Param::TP1, 3},
                    {nar::cdsAnaliseRisco::Param::POSNOME, QString()}});
    };
    dsSetor->OnDataChange = [this](qv::data::TDataSource*, TField* campo) {
        // A non-null field means one value changed inside the row; the GHE list needs reloading
        // only when the row itself changes. While TfrmAnaliseRiscoManut is open this link is off,
        // so the editor has to load the GHE of its sector itself.
        if (campo || telaAbertaAR("TfrmAnaliseRiscoManut") || !cdsSetor->Active())
            return;
        // A sector being inserted or edited must not have its GHE list reopened under it; the
        // reload waits for a data change that arrives in browse state.
        if (cdsSetor->State() != qv::data::DataSetState::Browse)
            return;
        qv::data::Reabre(
            cdsGHE, {{nar::cdsGHE::Param::SETCODIGO, qv::data::ValorAtual(cdsSetor, nar::cdsSetor::Campo::SETCODIGO)}});
    };
    cdsGHE->AfterScroll = [this](TClientDataSet*) { recarregaDetalhesGHE(); };
    // A new GHE gets its code from the server when it is applied: its lists
    // that are read by that code follow it, or a risk saved on it would be
    // looked for under the code it had before.
    cdsGHE->AfterApplyUpdates = [this](TClientDataSet*) {
        // The parameter the risks were last read with is compared to the code the GHE has now. If
        // the list was read while the GHE had no code and the server then gives 57, the two differ
        // and the details are read again; an apply that leaves the code unchanged costs no reload.
        const QVariant ghe = qv::data::ValorAtual(cdsGHE, nar::cdsGHE::Campo::GHECODIGO);
        if (!cdsGHERiscos->Active()
            || cdsGHERiscos->Params().ParamByName(nar::cdsGHERiscos::Param::GHECODIGO).Value != ghe)
            recarregaDetalhesGHE();
    };
    cdsGHEFoto->AfterScroll = [](TClientDataSet* d) {
        if (!telaAbertaAR("TfrmAnaliseRiscoManut") || !MostraFotoGHE)
            return;
        // A null image is what clears the picture. It is passed for an empty set and for an empty
        // FOTO, and data that cannot be decoded ends up as one too.
        const QByteArray foto = d->IsEmpty() ? QByteArray() : nar::cdsGHEFoto(d).FOTO()->AsBytes();
        MostraFotoGHE(foto.isEmpty() ? QImage() : QImage::fromData(foto, "JPEG"));
    };

    // One hazard item of a type per GHE.
    cdsGHEPericulosidade->BeforeInsert = [this](TClientDataSet* d) { pXMLGHE = d->XMLData(); };
    // The edited item is taken out of a detached copy, so the real rows are untouched. With types
    // 1, 2 and 3 and the edit on 2, the snapshot holds 1 and 3: posting it again as 2 passes,
    // changing it to 3 is refused. An insert keeps the full list as its snapshot, since the new
    // row is not in it yet.
    cdsGHEPericulosidade->BeforeEdit = [this](TClientDataSet* d) {
        // The nested rows are those of the current GHE (a new one has no GHE code
        // before it is applied): the type alone tells the items apart.
        TClientDataSet copia;
        copia.SetXMLData(d->XMLData());
        if (copia.Locate(nar::cdsGHEPericulosidade::Campo::TPPERCODIGO,
                qv::data::ValorAtual(d, nar::cdsGHEPericulosidade::Campo::TPPERCODIGO)))
            copia.Delete();
        pXMLGHE = copia.XMLData();
    };
    // Runs against the snapshot left by whichever of the two handlers above fired last, so both
    // must stay attached for this check to mean anything.
    cdsGHEPericulosidade->BeforePost = [this](TClientDataSet* d) { verificaPericulosidade(d); };

    // Calculated fields.
    cdsAnaliseRisco->OnCalcFields = [](TClientDataSet* d) {
        const nar::cdsAnaliseRisco a(d);
        // Both names derive from this one date, so changing ANADATAREALIZACAO renames PPRA and
        // Laudo together; an invalid date leaves the two empty.
        const QDateTime realizacao = a.ANADATAREALIZACAO()->AsDateTime();
        a.DESCNOMEPPRA()->SetValue(qv::risk::NomeDocumento(QStringLiteral("PPRA"), realizacao));
        a.DESCNOMELAUDO()->SetValue(qv::risk::NomeDocumento(QStringLiteral("LAUDO"), realizacao));
    };
    for (TClientDataSet* d : {cdsSetor, cdsPPRASetor})
        d->OnCalcFields = &tiposDocumento;
    // A dataset holds a single OnCalcFields handler, and the report's function rows carry
    // companion kinds as well as head counts, so one lambda calls both helpers.
    cdsLaudoFuncao->OnCalcFields = [](TClientDataSet* d) {
        tiposDocumento(d);
        somaFuncionarios(d);
    };
    for (const char* n : {"cdsSetCaracteristica", "cdsPPRASetCarac"})
        DataSet(QLatin1String(n))->OnCalcFields = [](TClientDataSet* d) {
            using C = nar::cdsSetCaracteristica::Campo;
            // The field constants of the editor's set serve the PPRA set too: both must keep these
            // two column names, or the lookup by name fails in one of them.
            rotulo(d, C::CARDESCRICAOCALC, C::CARDESCRICAO);
        };
    for (const char* n : {"cdsSetCondConforto", "cdsPPRAMedConforto"})
        DataSet(QLatin1String(n))->OnCalcFields = [](TClientDataSet* d) {
            using C = nar::cdsSetCondConforto::Campo;
            rotulo(d, C::CONDESCRICAOCALC, C::CONDESCRICAO);
        };
    for (const char* n : {"cdsGHEEPI", "cdsPPRAGHEEPI"})
        DataSet(QLatin1String(n))->OnCalcFields = &descricaoEPI;
    // These sets share the count columns; the total is filled where the set has that column.
    for (const char* n : {"cdsGHEFuncao", "cdsPPRAGHEFuncao", "cdsConsSetGHE"})
        DataSet(QLatin1String(n))->OnCalcFields = &somaFuncionarios;
    cdsGHERiscos->OnCalcFields = [](TClientDataSet* d) {
        const nar::cdsGHERiscos r(d);
        r.CALC_FREQEXP()->SetValue(qv::risk::TextoExposicao(
            r.RISTEMPOEXPOSICAO()->AsString(), r.RISTEMPOEXPTIPO()->AsString(), r.RISFREQEXP()->AsString()));
    };
}

TdmArqAnaliseRisco::~TdmArqAnaliseRisco()
{
    // The registration is cleared only while it still points to this instance. If a newer module
    // registered itself before this one was destroyed, clearing it blindly would cut the imports
    // off from the live module.
    if (qv::registry::importacao::ModuloAnaliseRiscoDefinido() == this)
        qv::registry::importacao::DefineModuloAnaliseRisco(nullptr);
}

void TdmArqAnaliseRisco::recarregaDetalhesGHE()
{
    // Code that walks cdsGHE with its controls disabled would otherwise trigger two server reads
    // per row. The detail lists keep their contents meanwhile, so they may belong to an earlier
    // GHE until the next reload.
    if (cdsGHE->ControlsDisabled())
        return;
    const QVariant ghe = qv::data::ValorAtual(cdsGHE, nar::cdsGHE::Campo::GHECODIGO);
    // Reopening the functions while one is being typed would throw that row away, so that list is
    // skipped in edit or insert state. The risks have no such exception and are reread regardless.
    const auto estado = cdsGHEFuncao->State();
    if (estado != qv::data::DataSetState::Edit && estado != qv::data::DataSetState::Insert)
        qv::data::Reabre(cdsGHEFuncao, {{nar::cdsGHEFuncao::Param::GHECODIGO, ghe}});
    qv::data::Reabre(cdsGHERiscos, {{nar::cdsGHERiscos::Param::GHECODIGO, ghe}});
}

void TdmArqAnaliseRisco::verificaPericulosidade(TClientDataSet* ds)
{
    TClientDataSet outros;
    outros.SetXMLData(pXMLGHE);
    // The type about to be posted is searched among the other items of the GHE; no match means the
    // post goes ahead.
    if (!outros.Locate(
            nar::cdsGHEPericulosidade::Campo::TPPERCODIGO, nar::cdsGHEPericulosidade(ds).TPPERCODIGO()->Value()))
        return;
    // The type is part of the item's key: a second item of it is refused here,
    // the row staying in edit for another type.
    MsgInformacao(QStringLiteral("Tipo de Periculosidade já informado. Verifique!"));
    // The user has already been told why; the exception is what stops the post, so a plain return
    // here would let the duplicate through.
    throw qv::data::EAbort();
}

bool TdmArqAnaliseRisco::ARStatus(int AnaCodigo, const QString& StaAcao, const QString& StaComentario)
{
    // Reopening for an analysis code that matches nothing leaves the set open and empty, so the
    // apply below sends the new row alone and the earlier history is not loaded.
    qv::data::Reabre(cdsARStatus, {{nar::cdsARStatus::Param::ANACODIGO, -1}});
    QDateTime agora;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The time is fetched before Append, so a failed call leaves no half-filled row in the
        // dataset.
        agora = proxy.AcertaDataHora();
    }
    cdsARStatus->Append();
    const nar::cdsARStatus status(cdsARStatus);
    status.STACONTROLE()->SetValue(0);
    status.ANACODIGO()->SetValue(AnaCodigo);
    status.USUCODIGO()->SetValue(Sessao.UsuCodigo);
    status.STAACAO()->SetValue(StaAcao);
    status.STACOMENTARIO()->SetValue(StaComentario);
    status.STADATAHORA()->SetAsDateTime(agora);
    cdsARStatus->Post();
    // ApplyUpdates returns the number of rows refused, and one row was sent: 0 means it was
    // stored.
    return cdsARStatus->ApplyUpdates(0) == 0;
}

bool TdmArqAnaliseRisco::PermitirExcluirRegistroAR(
    int pFcoCodigo, int pGHECodigo, int pSetCodigo, int pAnaCodigo, QString& pRetorno)
{
    TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return proxy.PermitirExcluirRegistroAR(pFcoCodigo, pGHECodigo, pSetCodigo, pAnaCodigo, pRetorno);
}

void AbreDadosAnaliseRisco(int pAnaCodigo)
{
    // The GHE sets are not opened here, as they follow the current sector through the handler on
    // dsSetor.
    TdmArqAnaliseRisco* m = dmArqAnaliseRisco;
    qv::data::Reabre(m->cdsSetor, {{nar::cdsSetor::Param::ANACODIGO, pAnaCodigo}});
    qv::data::Reabre(m->cdsAnaEquipamento, {{nar::cdsAnaEquipamento::Param::ANACODIGO, pAnaCodigo}});
    qv::data::Reabre(m->cdsConsEquipamento, {{nar::cdsConsEquipamento::Param::ANACODIGO, pAnaCodigo}});
    qv::data::Reabre(m->cdsAnaCronograma, {{nar::cdsAnaCronograma::Param::ANACODIGO, pAnaCodigo}});
    qv::data::Reabre(m->cdsAnaProfissional, {{nar::cdsAnaProfissional::Param::ANACODIGO, pAnaCodigo}});
}
