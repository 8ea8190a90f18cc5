// The operations of the clinical module that find or create the records of one
// attendance: the clinical exam that becomes the ASO, the acuity and
// audiometric exams, the evaluations, the triage, the ASO's links to its
// complementary exams, the release-queue row, the earlier exams still valid and
// the copy of those the user picked into the current ASO.
// Each works on the module's datasets with the employee already open in
// cdsFuncionario, so that the nested exam sets hold his records.
#include "medicine/datamodules/ArqClinico.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"

#include <QHash>
#include <QScopeGuard>

#include <exception>

using qv::data::DataSetState;
using qv::data::FieldKind;
using qv::data::TClientDataSet;
using qv::data::TField;
namespace nc = catalogo::ArqClinico;
namespace ncg = catalogo::ArqCadastroGeral;

namespace {

// The day fields written here get midnight of the program clock's date, so two runs on the same
// day store equal values whatever the hour.
QDateTime hoje()
{
    return QDateTime(qv::sys::Clock::today(), QTime(0, 0));
}

// Compares calendar days only, so a stored time of day does not prevent a match. An empty field
// matches no day.
bool mesmoDia(const TField* f, const QDate& dia)
{
    return !f->IsNull() && f->AsDateTime().date() == dia;
}

// Whether a code field holds the code given (an empty field holds none).
bool mesmoCodigo(const TField* f, const QVariant& codigo)
{
    // Both sides are compared as 64-bit integers, so the integer type of the variant does not
    // matter. The null checks come first because a null variant converts to 0 and would otherwise
    // match a real code 0.
    return !f->IsNull() && !codigo.isNull() && f->Value().toLongLong() == codigo.toLongLong();
}

// Goes to the first row for which `condicao` holds; false (cursor at the end)
// when none does.
bool procura(TClientDataSet* ds, const std::function<bool()>& condicao)
{
    // On success the cursor stays on the row found, and callers rely on that: they call Edit or
    // read fields right after. The condition takes no argument, so it has to read the current row
    // of this same dataset.
    if (!qv::data::TemLinhas(ds))
        return false;
    for (ds->First(); !ds->Eof(); ds->Next())
        if (condicao())
            return true;
    return false;
}

// The logged user's row of the registry module (his professional's code and
// name): read again when the module holds another user or none.
TClientDataSet* usuarioLogado()
{
    // The row already loaded serves as a cache: the registry is queried again only when its
    // current row is not the session's user. The dataset is closed before its parameters change,
    // so that Open runs with the new ones.
    const ncg::cdsUsuario u(dmArqCadastroGeral->cdsUsuario);
    if (!qv::data::TemLinhas(u) || u.USUCODIGO()->AsInteger() != Sessao.UsuCodigo) {
        u->Close();
        u.Params().TIPOPARAMETRO().SetValue(3);
        u.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
        u.Params().TIPOPARAMETRO2().SetValue(2);
        u.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
        u->Open();
    }
    return u;
}

// One field of the logged user's row, or a null variant when the user has no row. Callers that
// compare the value must test for null first.
QVariant profissionalLogado(QLatin1String campo)
{
    TClientDataSet* u = usuarioLogado();
    return qv::data::TemLinhas(u) ? u->FieldByName(campo)->Value() : QVariant();
}

// Posts a pending edit of a nested record and sends the employee with it.
int aplicaComFuncionario(TClientDataSet* detalhe)
{
    // ApplyUpdates works on posted rows, so a row still in edit or insert has to be posted first.
    detalhe->CheckBrowseMode();
    return detalhe->ApplyUpdates(0);
}

} // namespace

// Writes into the current row of cdsExaClinico, which must already be in edit or insert. The
// remote call returns the physician through its last two arguments; they start as 0 and empty, and
// that is what gets stored if the call leaves them alone.
void TdmArqClinico::coordenadorClinico()
{
    const nc::cdsExaClinico e(cdsExaClinico);
    const nc::cdsFuncionario f(cdsFuncionario);
    int proCodigo = 0;
    QString proNome;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.MedicoCoordenador(
            f.EMPCODIGO()->AsInteger(), Sessao.NucCodigo, f.FUNCODIGO()->AsInteger(), proCodigo, proNome);
    }
    e.FEAMEDICOCOORDENADOR()->SetAsString(proNome);
    e.PROCODIGOMEDCOORDENADOR()->SetAsInteger(proCodigo);
}

// Works in four steps: choose the exam row, fill it, add the triage and acuity readings, and save
// when bGravar is set. Without bGravar the row stays in edit or insert for the caller to finish,
// and a new exam then returns 0, because its key has not been replaced yet.
int TdmArqClinico::GerarExameClinico(int pProCodigo, int pTipoExame, bool bGravar, int pAteCodigo, int pReferencia)
{
    const nc::cdsExaClinico e(cdsExaClinico);
    const nc::cdsFuncionario f(cdsFuncionario);
    const QDate dia = qv::sys::Clock::today();

    // The template of a new exam: the values of the first exam the server sent.
    QHash<QString, QVariant> modelo;
    // Taken before the searches below, which move the cursor, and before Append, which leaves a
    // blank row current. Calculated and lookup fields are skipped. With no earlier exam the
    // template stays empty and the copy below does nothing.
    if (qv::data::TemLinhas(cdsExaClinico)) {
        cdsExaClinico->First();
        for (int i = 0; i < cdsExaClinico->FieldCount(); ++i) {
            const TField* campo = cdsExaClinico->Field(i);
            if (campo->Kind() == FieldKind::Data)
                modelo.insert(campo->FieldName(), campo->Value());
        }
    }

    // The row: an expectant exam, the guide's or the queue's attendance, the
    // exam performed today, else a new one.
    bool novo = false;
    // The two attendances come from different datasets: the first serves the guide, the second the
    // professional's queue. The second also selects the triage further down.
    const QVariant ateAgendamento = qv::data::ValorAtual(cdsAtendimento, nc::cdsAtendimento::Campo::ATECODIGO);
    const QVariant ateFila = qv::data::ValorAtual(cdsAteFuncionario, nc::cdsAteFuncionario::Campo::ATECODIGO);
    const bool naGuia = qv::medicine::TelaAberta(QStringLiteral("TfrmDlgRelGuia"));
    const bool naFila = qv::medicine::TelaAberta(QStringLiteral("TfrmAtendimentoFuncionario"));
    // The order of these branches is the priority. An expectant exam (result 4) wins over the
    // attendance's own exam and over one performed today, so a pending case is continued instead
    // of a second exam being opened beside it.
    if (procura(cdsExaClinico, [&] { return !e.FEARESULTADO()->IsNull() && e.FEARESULTADO()->AsInteger() == 4; })) {
        // The message must be built before the edit: it shows the professional and date of the
        // earlier visit, and the date is overwritten with today just below.
        MsgInformacao(QStringLiteral("O Funcionário está com exame expectante deixado pelo ") + e.PRONOME()->AsString()
            + QStringLiteral(" no dia ") + e.FEADATAREALIZADO()->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
        cdsExaClinico->Edit();
        e.PROCODIGO()->SetAsInteger(pProCodigo);
        e.FEADATA()->SetValue(hoje());
        e.FEADATAREALIZADO()->SetValue(hoje());
    } else if (naGuia && !ateAgendamento.isNull()
        && procura(cdsExaClinico, [&] { return mesmoCodigo(e.ATECODIGO(), ateAgendamento); })) {
        // The guide reopens its exam without touching the dates or the professional; only the
        // coordinating physician is looked up again.
        cdsExaClinico->Edit();
        coordenadorClinico();
    } else if (naFila && !ateFila.isNull()
        && procura(cdsExaClinico, [&] { return mesmoCodigo(e.ATECODIGO(), ateFila); })) {
        // Nothing is filled in here because the queue branch further down does it for whichever
        // existing exam was chosen.
        cdsExaClinico->Edit();
    } else if (procura(cdsExaClinico, [&] { return mesmoDia(e.FEADATAREALIZADO(), dia); })) {
        cdsExaClinico->Edit();
    } else {
        // The new row starts with key 0, and the flag separates it from reopened exams, whose
        // findings must not be overwritten by the template.
        cdsExaClinico->Append();
        e.FEACODIGO()->SetAsInteger(0);
        novo = true;
    }

    if (novo) {
        // The earlier exam's findings; not its keys, access code, stamp (a new
        // record starts its own revisions) or what the server keeps (VALIDACAO).
        using CE = nc::cdsExaClinico::Campo;
        static const QStringList naoCopiados{CE::FEACODIGO, CE::ATESENHACODIGO, CE::ASSINA, CE::VALIDACAO};
        // The copy runs before the fixed assignments below, so those win. For example, an earlier
        // exam with result 4 is copied first and then set to 2. Moving the copy after them would
        // bring back the old dates, attendance and result.
        for (auto it = modelo.constBegin(); it != modelo.constEnd(); ++it) {
            TField* campo = cdsExaClinico->FindField(it.key());
            if (!campo || naoCopiados.contains(it.key(), Qt::CaseInsensitive)
                || !(campo->GetProviderFlags() & qv::data::pfInUpdate))
                continue;
            // Only fields that take part in updates get here; display-only columns of the query
            // are passed over.
            campo->SetValue(it.value());
        }
        e.FEAEXAREFERENCIA()->SetAsInteger(pReferencia);
        e.ATECODIGO()->SetAsInteger(pAteCodigo);
        // Only nulls become 0, so answers copied from the earlier exam survive. With an empty
        // template all twelve start at 0.
        for (TField* campo :
            {e.FEADISPNEIA(), e.FEADORCOLUNAVERT(), e.FEAGASTRALGIA(), e.FEAAFPDM(), e.FEAAFPHAS(), e.FEAAFPAVC(),
                e.FEAAFPIAM(), e.FEAAFMDM(), e.FEAAFMHAS(), e.FEAAFMAVC(), e.FEAAFMIAM(), e.FEATESTEEQUILIBRIO()})
            if (campo->IsNull())
                campo->SetAsInteger(0);
        e.FEAEXAMEANTERIOR()->SetAsInteger(0);
        // The access code is not copied from the earlier exam, so a new one is drawn unless the
        // row already has one. In núcleo 5 it has the form 5-1- followed by six characters.
        if (e.ATESENHACODIGO()->AsString().trimmed().isEmpty())
            e.ATESENHACODIGO()->SetAsString(GerarSenhaCodigo(QStringLiteral("ADMFUNEXAMECLINICO")));
        {
            TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            // Replaces the recommendation copied from the earlier exam with the phrases that apply
            // to the employee now.
            e.FEARECOMENDACAOASO()->SetAsString(LinhaFrasesASO(proxy.CarregarFrasesASO(f.FUNCODIGO()->AsInteger())));
        }
        e.FEAANAMNESE()->SetAsString(QStringLiteral("ABDÔMEN SEM ALTERAÇÕES;\rHERNIAÇÕES AUSENTES;\r"
                                                    "O PACIENTE NÃO APRESENTA QUEIXAS;"));
        e.FEAREVISADO()->SetAsInteger(bGravar ? 1 : 0);
        // Without these resets the template would carry the specialist and prescription entries of
        // the earlier exam into the new one.
        e.FEAENCESPECIALISTA()->SetAsInteger(0);
        e.FEAESPECIALISTA()->SetAsString(QString());
        e.FEAHD()->SetAsString(QString());
        e.FEARECEITAMEDDESC()->SetAsString(QString());
        e.FEARECEITAMED()->SetAsInteger(0);
        e.FUNCODIGO()->SetValue(f.FUNCODIGO()->Value());
        e.FEATIPOEXAME()->SetAsInteger(pTipoExame);
        // The type code comes from the caller but its description from the current row of the
        // queue, so that row should belong to the same attendance.
        e.FEATPEXDESC()->SetValue(qv::data::ValorAtual(cdsAteFuncionario, nc::cdsAteFuncionario::Campo::FEATPEXDESC));
        e.PROCODIGO()->SetAsInteger(pProCodigo);
        e.PRONOME()->SetValue(profissionalLogado(ncg::cdsUsuario::Campo::PRONOME));
        e.FEADATA()->SetValue(hoje());
        e.FEADATAREALIZADO()->SetValue(hoje());
        e.FEARESULTADO()->SetAsInteger(2);
        coordenadorClinico();
    } else if (naFila) {
        // Any reopened exam is brought up to date while the queue screen is open. Here the exam
        // type comes from the queue row; pTipoExame counts for new exams only.
        e.FUNCODIGO()->SetValue(f.FUNCODIGO()->Value());
        e.FEATIPOEXAME()->SetValue(qv::data::ValorAtual(cdsAteFuncionario, nc::cdsAteFuncionario::Campo::ATETIPOEXAME));
        e.FEATPEXDESC()->SetValue(qv::data::ValorAtual(cdsAteFuncionario, nc::cdsAteFuncionario::Campo::FEATPEXDESC));
        e.PROCODIGO()->SetAsInteger(pProCodigo);
        e.PRONOME()->SetValue(profissionalLogado(ncg::cdsUsuario::Campo::PRONOME));
        e.FEADATA()->SetValue(hoje());
        e.FEADATAREALIZADO()->SetValue(hoje());
    }

    // The attendance's triage.
    qv::data::Reabre(cdsTriagem, {{nc::cdsTriagem::Param::ATECODIGO, ateFila}});
    if (qv::data::TemLinhas(cdsTriagem)) {
        const nc::cdsTriagem t(cdsTriagem);
        // Once a triage row exists its values replace those in the exam, blank ones included.
        // Without one, the six fields keep what they had.
        e.FEAPA1()->SetValue(t.TRIPA1()->Value());
        e.FEAPA2()->SetValue(t.TRIPA2()->Value());
        e.FEAPULSO()->SetValue(t.TRIPULSO()->Value());
        e.FEAALTURA()->SetValue(t.TRIALTURA()->Value());
        e.FEAPESO()->SetValue(t.TRIPESO()->Value());
        e.FEATEMPERATURA()->SetValue(t.TRITEMPERATURA()->Value());
    }

    // The visual acuity measured on the day of the acuity exam.
    const nc::cdsExaComplementar c(cdsExaComplementar);
    // Only the first complementary exam of type 1 is considered, and its date then picks the
    // measurement in the acuity set.
    if (procura(cdsExaComplementar, [&] { return c.EXAATETIPO()->AsInteger() == 1 && !c.EXAATETIPO()->IsNull(); })) {
        const QDate realizado = c.FEADTREALIZADO()->IsNull() ? QDate() : c.FEADTREALIZADO()->AsDateTime().date();
        const nc::cdsExaAcuVisual a(cdsExaAcuVisual);
        // The text puts each eye's value over its limit: 20 and 20 for the left, 20 and 25 for the
        // right give "OE 20/20 OD 20/25". With no date or no measurement on that day the field is
        // left as it was.
        if (realizado.isValid() && procura(cdsExaAcuVisual, [&] { return mesmoDia(a.FEADATA(), realizado); }))
            e.FEAACUIDADEVISUAL()->SetAsString(QStringLiteral("OE ") + a.FEAPOSOPTOOE()->AsString() + QLatin1Char('/')
                + a.FEAPOSOPTOOELIM()->AsString() + QStringLiteral(" OD ") + a.FEAPOSOPTOOD()->AsString()
                + QLatin1Char('/') + a.FEAPOSOPTOODLIM()->AsString());
    }

    // Only exceptions from saving and from reading the key turn into -1. Those thrown earlier, for
    // instance by the access code draw or a remote call, reach the caller.
    try {
        if (bGravar)
            aplicaComFuncionario(cdsExaClinico);
        return e.FEACODIGO()->AsInteger();
    } catch (const std::exception&) {
        MsgInformacao(QStringLiteral("Ocorreu um erro ao realizar a geração do Exame Clínico. Verifique!"));
        return -1;
    }
}

// Keeps one acuity exam per day for the employee: a second call on the same day reopens the first
// row. Only the save flag and the exam type are used; the unnamed arguments have no effect.
void TdmArqClinico::GerarExameAcuidade(bool bGravar, int, int, int, int pTipoExame)
{
    const nc::cdsExaAcuVisual a(cdsExaAcuVisual);
    const QDate dia = qv::sys::Clock::today();
    if (procura(cdsExaAcuVisual, [&] { return mesmoDia(a.FEADATA(), dia); })) {
        cdsExaAcuVisual->Edit();
    } else {
        cdsExaAcuVisual->Insert();
        a.FEACODIGO()->SetAsInteger(0);
    }
    a.FEADATA()->SetValue(hoje());
    // Both limits are set to 20 on a reopened row as well, not just on a new one.
    a.FEAPOSOPTOOELIM()->SetAsInteger(20);
    a.FEAPOSOPTOODLIM()->SetAsInteger(20);
    a.FEATIPOEXAME()->SetAsInteger(pTipoExame);
    if (bGravar)
        aplicaComFuncionario(cdsExaAcuVisual);
}

void TdmArqClinico::GerarExameAudiometrico(bool bGravar, int pProCodigo, int, int, int)
{
    const nc::cdsExaAudiometrico a(cdsExaAudiometrico);
    const QDate dia = qv::sys::Clock::today();
    // Today's exam is searched by the logged user's professional, while the row is stored with
    // pProCodigo. A later call finds it again only if the two are the same. A user without a
    // professional always gets a new row.
    const QVariant profissional = profissionalLogado(ncg::cdsUsuario::Campo::PROCODIGO);
    if (!profissional.isNull() && procura(cdsExaAudiometrico, [&] {
            return !a.PROCODIGO()->IsNull() && a.PROCODIGO()->AsInteger() == profissional.toInt()
                && mesmoDia(a.FEADATA(), dia);
        })) {
        cdsExaAudiometrico->Edit();
    } else {
        cdsExaAudiometrico->Append();
        a.FEACODIGO()->SetAsInteger(0);
    }
    a.PROCODIGO()->SetAsInteger(pProCodigo);
    a.FEADATA()->SetValue(hoje());
    if (bGravar)
        aplicaComFuncionario(cdsExaAudiometrico);
}

// Places cdsExaComplementar on the exam to be evaluated; both evaluation methods then read its key
// and professional from the current row. The sign of pFeaCodigo selects how the exam is found.
bool TdmArqClinico::complementarDaAvaliacao(int pProCodigo, int pExaCodigo, int pFeaCodigo, const QDateTime& pData)
{
    const nc::cdsExaComplementar c(cdsExaComplementar);
    // A negative code means the caller has already positioned the dataset: the current row is
    // taken as it is.
    if (pFeaCodigo < 0)
        return qv::data::TemLinhas(cdsExaComplementar);
    if (pFeaCodigo > 0)
        return procura(cdsExaComplementar, [&] { return c.FEACODIGO()->AsInteger() == pFeaCodigo; });
    // With code 0 the exam is identified by exam type, professional and day performed. The time in
    // pData is ignored, and an exam not yet performed cannot match.
    return procura(cdsExaComplementar, [&] {
        return c.EXACODIGO()->AsInteger() == pExaCodigo && c.PROCODIGO()->AsInteger() == pProCodigo
            && !c.FEADTREALIZADO()->IsNull() && c.FEADTREALIZADO()->AsDateTime().date() == pData.date();
    });
}

// Finds or creates the clinical evaluation of one complementary exam and saves it at once. The
// value returned is the key of the complementary exam, not of the evaluation; 0 means no exam was
// found and nothing was written.
int TdmArqClinico::GerarAvaliacaoClinica(
    int pProCodigo, int pExaCodigo, int pAteCodigo, int pFeaCodigo, const QDateTime& pData)
{
    if (!complementarDaAvaliacao(pProCodigo, pExaCodigo, pFeaCodigo, pData))
        return 0;
    const nc::cdsExaComplementar c(cdsExaComplementar);
    const int codigo = c.FEACODIGO()->AsInteger();
    const QVariant proComplementar = c.PROCODIGO()->Value();
    const QVariant funcionario = qv::data::ValorAtual(cdsFuncionario, nc::cdsFuncionario::Campo::FUNCODIGO);
    qv::data::Reabre(cdsAvaliacaoClinica,
        {{nc::cdsAvaliacaoClinica::Param::FEACODIGOCOMP, codigo},
            {nc::cdsAvaliacaoClinica::Param::FUNCODIGO, funcionario}});
    const nc::cdsAvaliacaoClinica a(cdsAvaliacaoClinica);
    // An existing evaluation keeps its professional and date, so repeating the call only refreshes
    // the triage values. Key, employee, professional, exam and date are set on a new row alone.
    if (qv::data::TemLinhas(cdsAvaliacaoClinica)) {
        cdsAvaliacaoClinica->Edit();
    } else {
        cdsAvaliacaoClinica->Insert();
        a.AVACODIGO()->SetAsInteger(0);
        a.FUNCODIGO()->SetValue(funcionario);
        a.PROCODIGO()->SetValue(proComplementar);
        a.FEACODIGOCOMP()->SetAsInteger(codigo);
        a.AVADATA()->SetValue(pData);
    }
    // The attendance is optional: with 0 or less the triage is not read and the measurements stay
    // as they are.
    if (pAteCodigo > 0) {
        qv::data::Reabre(cdsTriagem, {{nc::cdsTriagem::Param::ATECODIGO, pAteCodigo}});
        if (qv::data::TemLinhas(cdsTriagem)) {
            const nc::cdsTriagem t(cdsTriagem);
            a.AVAPA1()->SetValue(t.TRIPA1()->Value());
            a.AVAPA2()->SetValue(t.TRIPA2()->Value());
            a.AVAALTURA()->SetValue(t.TRIALTURA()->Value());
            a.AVAPESO()->SetValue(t.TRIPESO()->Value());
        }
    }
    cdsAvaliacaoClinica->CheckBrowseMode();
    cdsAvaliacaoClinica->ApplyUpdates(0);
    return codigo;
}

// Unlike the clinical evaluation, an existing psychological one is returned untouched, and the
// attendance argument is not used. The result is again the complementary exam's key, or 0 when
// there is none.
int TdmArqClinico::GerarAvaliacaoPsicologica(
    int pProCodigo, int pExaCodigo, int, int pFeaCodigo, const QDateTime& pData)
{
    if (!complementarDaAvaliacao(pProCodigo, pExaCodigo, pFeaCodigo, pData))
        return 0;
    const nc::cdsExaComplementar c(cdsExaComplementar);
    const int codigo = c.FEACODIGO()->AsInteger();
    const QVariant funcionario = qv::data::ValorAtual(cdsFuncionario, nc::cdsFuncionario::Campo::FUNCODIGO);
    qv::data::Reabre(cdsAvaliacaoPsicologica,
        {{nc::cdsAvaliacaoPsicologica::Param::FUNCODIGO, funcionario},
            {nc::cdsAvaliacaoPsicologica::Param::FEACODIGOCOMP, codigo}});
    if (qv::data::TemLinhas(cdsAvaliacaoPsicologica))
        return codigo;
    const nc::cdsAvaliacaoPsicologica p(cdsAvaliacaoPsicologica);
    cdsAvaliacaoPsicologica->Insert();
    p.PSICODIGO()->SetAsInteger(0);
    p.FUNCODIGO()->SetValue(funcionario);
    p.PROCODIGO()->SetValue(c.PROCODIGO()->Value());
    p.FEACODIGOCOMP()->SetAsInteger(codigo);
    p.PSIDATA()->SetValue(pData);
    p.EXACODIGO()->SetValue(c.EXACODIGO()->Value());
    // The four flags start at 0 instead of null.
    for (TField* flag : {p.PSIFLFILHO(), p.PSIFLMEDICAMENTO(), p.PSIFLDEPENDENCIA(), p.PSIFLPROBPISCOLOGICO()})
        flag->SetAsInteger(0);
    cdsAvaliacaoPsicologica->Post();
    cdsAvaliacaoPsicologica->ApplyUpdates(0);
    return codigo;
}

// Links a clinical exam to a complementary one, once per pair, so it can be called repeatedly with
// the same two positive codes. The search uses the employee open in cdsFuncionario but the row
// stores pFunCodigo, so both must be the same person.
void TdmArqClinico::GerarFunAso(int pCodigoClinico, int pCodigoCompl, int pFunCodigo)
{
    const QVariant funcionario = qv::data::ValorAtual(cdsFuncionario, nc::cdsFuncionario::Campo::FUNCODIGO);
    // The clinical exam parameter is left null and the pair is looked for row by row below.
    qv::data::Reabre(
        cdsFunAso, {{nc::cdsFunAso::Param::FUNCODIGO, funcionario}, {nc::cdsFunAso::Param::FEACODIGOCLINICO, {}}});
    const nc::cdsFunAso a(cdsFunAso);
    // A null field equals no code, not even 0, so a link with one side empty is not taken for a
    // full one.
    auto igual = [](const TField* campo, int codigo) { return !campo->IsNull() && campo->AsInteger() == codigo; };
    if (procura(cdsFunAso,
            [&] { return igual(a.FEACODIGOCLINICO(), pCodigoClinico) && igual(a.FEACODIGOCOMPL(), pCodigoCompl); }))
        return;
    cdsFunAso->Append();
    a.FUNCODIGO()->SetAsInteger(pFunCodigo);
    // A code of 0 or less leaves its side of the link null instead of storing a key that points to
    // no exam.
    if (pCodigoCompl > 0)
        a.FEACODIGOCOMPL()->SetAsInteger(pCodigoCompl);
    if (pCodigoClinico > 0)
        a.FEACODIGOCLINICO()->SetAsInteger(pCodigoClinico);
    cdsFunAso->Post();
    cdsFunAso->ApplyUpdates(0);
}

// Prepares the triage of the queue's current attendance and leaves it in edit or insert: nothing
// is posted or sent here, so the caller must complete the measurements and save.
void TdmArqClinico::GerarTriagem()
{
    const QVariant ateFila = qv::data::ValorAtual(cdsAteFuncionario, nc::cdsAteFuncionario::Campo::ATECODIGO);
    const QVariant funFila = qv::data::ValorAtual(cdsAteFuncionario, nc::cdsAteFuncionario::Campo::FUNCODIGO);
    qv::data::Reabre(cdsTriagem, {{nc::cdsTriagem::Param::ATECODIGO, ateFila}});
    const nc::cdsTriagem t(cdsTriagem);
    if (qv::data::TemLinhas(cdsTriagem))
        cdsTriagem->Edit();
    else
        cdsTriagem->Insert();
    t.ATECODIGO()->SetValue(ateFila);
    t.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    t.FUNCODIGO()->SetValue(funFila);
}

bool TdmArqClinico::GerarFilaLiberacao(int pAtendimento, int pFunCodigo, const QString& pFunNome, QString& pRetorno)
{
    // A row the server refuses on apply is a failure too: the queue's own box
    // shows the reason, and the caller learns it.
    QString recusa;
    // The handler installed below captures these locals by reference, so it must not outlive this
    // call. The guard puts the previous handler back on every way out, exceptions included, while
    // the locals still exist.
    auto caixa = cdsFilaAtendimento->OnReconcileError;
    cdsFilaAtendimento->OnReconcileError = [&](TClientDataSet* ds, qv::data::EReconcileError& erro,
                                               qv::data::UpdateKind tipo, qv::data::ReconcileAction& acao) {
        // Keeps the first reason only; later refusals in the same apply would otherwise replace
        // it.
        if (recusa.isEmpty())
            recusa = erro.Message();
        if (caixa)
            caixa(ds, erro, tipo, acao);
    };
    const auto restaura = qScopeGuard([&] { cdsFilaAtendimento->OnReconcileError = caixa; });
    try {
        {
            // The server processes the attendance before the queue row is added. If this call
            // throws, no row is inserted.
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            proxy.AtendimentoValidacao(pAtendimento, pFunCodigo, Sessao.NucCodigo);
        }
        cdsFilaAtendimento->Close();
        cdsFilaAtendimento->Open();
        const nc::cdsFilaAtendimento q(cdsFilaAtendimento);
        cdsFilaAtendimento->Insert();
        q.ATECODIGO()->SetAsInteger(pAtendimento);
        q.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
        q.PATCODIGO()->SetAsInteger(Sessao.PatCodigo);
        q.PROCODIGO()->SetAsInteger(Sessao.NucCodigo);
        q.EXACODIGO()->SetAsInteger(-2);
        q.FUNCODIGO()->SetAsInteger(pFunCodigo);
        q.FUNNOME()->SetAsString(pFunNome);
        {
            // The queue time is requested from the server, not read from this machine's clock.
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            q.FILDATAHORA()->SetValue(proxy.AcertaDataHora());
        }
        q.FILATENDIDO()->SetAsInteger(0);
        q.ASSINA()->SetAsString(GeraAssinatura(QString()));
        cdsFilaAtendimento->Post();
        // A nonzero result means the server refused the row. It is then removed from the pending
        // changes; left there, it would be sent again with the next apply. The fixed text covers a
        // refusal for which the handler received no reason.
        if (cdsFilaAtendimento->ApplyUpdates(0) != 0) {
            cdsFilaAtendimento->CancelUpdates();
            pRetorno = recusa.isEmpty() ? QStringLiteral("O servidor recusou a fila de liberação.") : recusa;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // The exception may have come at any step, even while the dataset was closed. Cancel drops
        // a row still being typed in, and CancelUpdates drops one already posted but not accepted.
        if (cdsFilaAtendimento->Active()) {
            cdsFilaAtendimento->Cancel();
            cdsFilaAtendimento->CancelUpdates();
        }
        // The program's own errors carry their text as a QString; for other exceptions the bytes
        // of what() are read as UTF-8.
        const auto* erro = dynamic_cast<const qv::sys::Error*>(&e);
        pRetorno = erro ? erro->message() : QString::fromUtf8(e.what());
        return false;
    }
}

bool TdmArqClinico::ExamesDisponiveis(int tpBusca, int pChave, const QDateTime& pDataBase)
{
    // The filter is cleared before reopening because the result depends on IsEmpty: a filter still
    // in force could hide every row and report that no exam is available.
    cdsExamesDisponiveis->SetFiltered(false);
    cdsExamesDisponiveis->SetFilter(QString());
    qv::data::Reabre(cdsExamesDisponiveis,
        {{nc::cdsExamesDisponiveis::Param::DATABASE, pDataBase},
            {nc::cdsExamesDisponiveis::Param::FUNCODIGO,
                qv::data::ValorAtual(cdsFuncionario, nc::cdsFuncionario::Campo::FUNCODIGO)},
            {nc::cdsExamesDisponiveis::Param::CLICODIGO, Sessao.CliCodigo},
            {nc::cdsExamesDisponiveis::Param::TP, tpBusca}, {nc::cdsExamesDisponiveis::Param::CHAVE, pChave}});
    return !cdsExamesDisponiveis->IsEmpty();
}

int TdmArqClinico::CopiaExamesRecuperados(TClientDataSet* destino)
{
    // This set lives in memory and has to be created before it can be emptied on first use.
    if (!cdsRecExameComplementar->Active())
        cdsRecExameComplementar->CreateDataSet();
    cdsRecExameComplementar->EmptyDataSet();
    // A list passed by the caller is not emptied: its rows stay, and those for a recovered exam
    // are updated in place.
    if (!destino)
        destino = cdsRecExameComplementar;
    TClientDataSet* disponiveis = cdsExamesDisponiveis;
    disponiveis->SetFilter(QStringLiteral("SELECIONADO = 'S'"));
    disponiveis->SetFiltered(true);
    disponiveis->DisableControls();
    // Runs on exceptions too. Without it the screen would stay frozen by DisableControls and the
    // list would go on showing the ticked rows only.
    const auto fim = qScopeGuard([disponiveis] {
        disponiveis->SetFiltered(false);
        disponiveis->SetFilter(QString());
        disponiveis->EnableControls();
    });
    const nc::cdsExamesDisponiveis d(disponiveis);
    int copiados = 0;
    for (disponiveis->First(); !disponiveis->Eof(); disponiveis->Next()) {
        // The destination keeps one row per exam code. If the ticked rows have codes 10, 10 and
        // 12, it ends up with two rows, the second 10 replacing the first, while the method
        // returns 3.
        if (destino->Locate(nc::cdsRecExameComplementar::Campo::EXACODIGO, d.EXACODIGO()->Value()))
            destino->Edit();
        else
            destino->Append();
        // The caller's list has the recovered exams' shape.
        const nc::cdsRecExameComplementar r(destino);
        r.EXACODIGO()->SetValue(d.EXACODIGO()->Value());
        r.EXAME()->SetValue(d.EXANOMECOMERCIAL()->Value());
        r.PRONOME()->SetAsString(QStringLiteral("Recuperado"));
        r.RECUPERADO()->SetAsString(QStringLiteral("S"));
        // Points to the earlier exam's own record, which is how the current ASO reuses it.
        r.FEACODIGO()->SetValue(d.FEACODIGO()->Value());
        destino->Post();
        ++copiados;
    }
    return copiados;
}
