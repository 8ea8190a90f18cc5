/*
 * Runs the dialogs that attach exams to a GHE or to one of its risks, paste copied exams into a
 * GHE and edit its clinical exam periods, with the exam lookup they share. Typed codes or a search
 * fill objLista, whose names are shown in the dataset's row; on saving, Valida checks that row and
 * AntesDeAplicar copies its values into one row for each listed exam and sends them. The rows live
 * in the datasets of dmArqPCMSO, which the dialogs share, so values are copied out before a set is
 * cancelled or reopened.
 */
#include "risk/pcmso/pcmsoexames.h"

#include "core/catalog/ArqConsulta.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/abalista.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "risk/catalog/ArqPCMSO.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqPCMSO.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::risk::TExame;
using qv::ui::TDBCheckBox;
using qv::ui::TDBEdit;

namespace npc = catalogo::ArqPCMSO;

namespace {

// The exam lists of a GHE and of its risks name their common fields alike.
using CExa = npc::cdsGHEExame::Campo;
using CRisExa = npc::cdsGHERisExame::Campo;
using CTmp = npc::cdsTempExame::Campo;
using PExa = npc::cdsGHEExame::Param;
using PRisExa = npc::cdsGHERisExame::Param;
using PCon = catalogo::ArqConsulta::cdsExame::Param;
// The order is a contract: the check boxes built in marcasExameEx, the flags array of
// ValoresExameEx and the list of copied fields in the paste dialog all pair with it by index.
const QLatin1String kFlagsEx[]
    = {CExa::EXAADMISSIONAL, CExa::EXAPERIODICO, CExa::EXADEMISSIONAL, CExa::EXARETTRAB, CExa::EXAMUDRISCO};

TClientDataSet* gheExameEx()
{
    return dmArqPCMSO->cdsGHEExame;
}
TClientDataSet* risExameEx()
{
    return dmArqPCMSO->cdsGHERisExame;
}

// Makes an edit bound to one field. A maximo of 0, the default, leaves the length unlimited.
TDBEdit* edicaoEx(QWidget* dono, TDataSource* fonte, QLatin1String campoNome, const char* nome, int maximo = 0)
{
    auto* e = new TDBEdit(dono);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(campoNome);
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

TDBCheckBox* marcaEx(QWidget* dono, TDataSource* fonte, QLatin1String campoNome, const char* nome, const QString& texto)
{
    auto* c = new TDBCheckBox(texto, dono);
    c->setObjectName(QLatin1String(nome));
    // The field stores "1" or "0", so code that fills the flags itself writes these same numbers.
    c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    c->SetDataSource(fonte);
    c->SetDataField(QLatin1String(campoNome));
    return c;
}

// The five kind check boxes of an exam row, in a row.
QWidget* marcasExameEx(QWidget* dono, TDataSource* fonte, const QStringList& textos, TDBCheckBox** saida)
{
    // Expects five texts in the order of kFlagsEx and room for five pointers in saida; the callers
    // then hand these to their named members in the same order.
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const char* nomes[] = {"chkAdm", "chkPer", "chkDem", "chkRet", "chkMud"};
    for (int i = 0; i < 5; ++i) {
        saida[i] = marcaEx(w, fonte, kFlagsEx[i], nomes[i], textos.at(i));
        l->addWidget(saida[i]);
    }
    l->addStretch(1);
    return w;
}

// The code box with its search button beside it.
QWidget* caixaCodigoEx(QWidget* dono, qv::ui::TEdit*& edt, qv::ui::TcxButton*& btn)
{
    // The code box is a plain edit, not bound to EXACODIGO, because it can hold several codes such
    // as "12, 15". The caller still has to install the event filter and connect the button.
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    edt = new qv::ui::TEdit(w);
    edt->setObjectName(QStringLiteral("edtExaCodigo"));
    btn = qv::risk::BotaoPesquisa(w, "btnPesqExame", QStringLiteral("Pesquisar Exames"));
    l->addWidget(edt, 1);
    l->addWidget(btn);
    return w;
}

// Tells whether the event is a press of either Enter key. The type is tested first, since the cast
// is valid only for a key event.
bool ehEnterEx(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

// Discards the row being edited and whatever a refused send left pending.
void descartaEx(TClientDataSet* ds)
{
    if (!ds->Active())
        return;
    // Cancel drops only the row still being edited; rows already posted stay in the change log
    // until CancelUpdates, hence the two steps.
    ds->Cancel();
    if (ds->ChangeCount() > 0)
        ds->CancelUpdates();
}

// The values one "Gravar" writes for every exam of its list.
struct ValoresExameEx {
    // Kept as variants so that an empty field is written back as empty and not as 0 or a blank
    // text.
    QVariant periodicidade, perAdmissional, realiza, motivo;
    QVariant flags[5];
    // Copies the values out of the current row. It has to run before the row is cancelled or the
    // set reopened, because the row is gone after that.
    static ValoresExameEx De(TClientDataSet* ds, bool comRealiza)
    {
        ValoresExameEx v;
        v.periodicidade = ds->FieldByName(CExa::EXAPERIODICIDADE)->Value();
        v.perAdmissional = ds->FieldByName(CExa::EXAPERADMISSIONAL)->Value();
        // The dialog for a risk's exams passes false, and then reason and audience are neither
        // read nor written. De and Escreve must get the same value, or Escreve would put empty
        // values in these two fields.
        if (comRealiza) {
            v.realiza = ds->FieldByName(CExa::EXAREALIZA)->Value();
            v.motivo = ds->FieldByName(CExa::EXAMOTIVO)->Value();
        }
        for (int i = 0; i < 5; ++i)
            v.flags[i] = ds->FieldByName(kFlagsEx[i])->Value();
        return v;
    }
    // Writes the copied values into the current row, which must already be in insert or edit
    // state.
    void Escreve(TClientDataSet* ds, bool comRealiza) const
    {
        ds->FieldByName(CExa::EXAPERIODICIDADE)->SetValue(periodicidade);
        ds->FieldByName(CExa::EXAPERADMISSIONAL)->SetValue(perAdmissional);
        if (comRealiza) {
            ds->FieldByName(CExa::EXAREALIZA)->SetValue(realiza);
            ds->FieldByName(CExa::EXAMOTIVO)->SetValue(motivo);
        }
        for (int i = 0; i < 5; ++i)
            ds->FieldByName(kFlagsEx[i])->SetValue(flags[i]);
    }
};

// The current risk of the editor (keys of its exams).
struct RiscoAtualEx {
    QVariant ghe, risco, agente;
    // A snapshot of the three keys, taken so that the later steps do not depend on reading the
    // risk's set again.
    static RiscoAtualEx De(TClientDataSet* r)
    {
        return {qv::data::ValorAtual(r, npc::cdsGHERisco::Campo::GHECODIGO),
            qv::data::ValorAtual(r, npc::cdsGHERisco::Campo::RISCODIGO),
            qv::data::ValorAtual(r, npc::cdsGHERisco::Campo::AGTCODIGO)};
    }
    // An appended exam row has no keys of its own; these three tie it to the risk that is open in
    // the editor.
    void Escreve(TClientDataSet* ds) const
    {
        ds->FieldByName(CRisExa::GHECODIGO)->SetValue(ghe);
        ds->FieldByName(CRisExa::RISCODIGO)->SetValue(risco);
        ds->FieldByName(CRisExa::AGTCODIGO)->SetValue(agente);
    }
    // Reads all exams of this risk again. Without an exam code among the parameters the set holds
    // the whole list, which is what lets the dialogs use Locate on it.
    void Reabre() const
    {
        qv::data::Reabre(
            risExameEx(), {{PRisExa::GHECODIGO, ghe}, {PRisExa::RISCODIGO, risco}, {PRisExa::AGTCODIGO, agente}});
    }
};

// A widget that is not a line edit counts as empty, so Valida would refuse it.
bool vazioEx(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().trimmed().isEmpty();
    return true;
}

} // namespace

namespace qv::risk {

// Turns a typed list of codes into exams, in the order typed. For "12, abc, 0, 15" the entries
// "abc" and "0" are skipped and 12 and 15 are looked up; a code with no match is left out without
// a message, and a repeated code gives a repeated entry.
QList<TExame> ExamesPorCodigo(const QString& texto)
{
    QList<TExame> lista;
    const auto exames = catalogo::ArqConsulta::cdsExame::De(dmArqConsulta);
    // A typed list holds a few codes; far more than a user types is refused.
    const QStringList itens = texto.split(QLatin1Char(','));
    // Counted before invalid entries are dropped, so 200 commas already make 201 items and are
    // refused. Each valid code costs one reopening of the set, so the limit also bounds the
    // queries.
    if (itens.size() > 200)
        throw qv::sys::Error(QStringLiteral("Informe no máximo 200 códigos de exame."));
    for (const QString& item : itens) {
        bool ok = false;
        const int codigo = item.trimmed().toInt(&ok);
        // A failed conversion leaves codigo at 0; text, zero and negative numbers are all skipped
        // here.
        if (!ok || codigo <= 0)
            continue;
        qv::data::Reabre(exames.get(),
            {{PCon::CLICODIGO, Sessao.CliCodigo}, {PCon::NUCCODIGO, Sessao.NucCodigo}, {PCon::TIPOPARAMETRO, 1},
                {PCon::EXACODIGO, codigo}});
        if (exames->IsEmpty())
            continue;
        // Code, name and type are copied now because the next pass reopens the same set.
        lista << TExame{
            exames.EXACODIGO()->AsInteger(), exames.EXANOMECOMERCIAL()->AsString(), exames.EXAATETIPO()->AsInteger()};
    }
    return lista;
}

// Opens the exam search and adds the chosen exams to the end of the list, so the caller clears it
// first. False leaves the list untouched; true may still come with nothing added.
bool PesquisaExames(QList<TExame>& lista)
{
    qv::contratos::medicina::PesquisarExame p;
    p.SELECAOMULTIPLA = true;
    if (!qv::contratos::Chama(p))
        return false;
    for (const QVariant& v : std::as_const(p.EXAMES)) {
        // The contract's own reading of each chosen exam's map.
        const TExame exame = TExame::DeMapa(v.toMap());
        // An entry without a positive code could not be saved as an exam, so it is left out.
        if (exame.ExaCodigo > 0)
            lista << exame;
    }
    return true;
}

// Gives text such as "12, 15", which ExamesPorCodigo can read back because it trims each item;
// pressing Enter again in the box therefore looks up the same exams.
QString CodigosExames(const QList<TExame>& lista)
{
    QStringList c;
    for (const TExame& e : lista)
        c << QString::number(e.ExaCodigo);
    return c.join(QStringLiteral(", "));
}

// The joined names are only for display in the name box. When saving, each row takes its own name
// from the list.
QString NomesExames(const QList<TExame>& lista)
{
    QStringList c;
    for (const TExame& e : lista)
        c << e.ExaNomeComercial;
    return c.join(QStringLiteral(", "));
}

// The stored values, paired by position with ItensExaRealiza; both lists have 17 entries. The
// order is that of the screen and not numeric: the fifth entry stores "11" for "Somente maiores de
// 35 anos" and the last stores "7" for "Portaria". An entry added to one list needs its partner at
// the same place in the other.
const QStringList& ValoresExaRealiza()
{
    static const QStringList v = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
        QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("8"), QStringLiteral("9"),
        QStringLiteral("10"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("14"),
        QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("7")};
    return v;
}

const QStringList& ItensExaRealiza()
{
    // Only the order and number of these texts matter to the code; a text can be reworded without
    // touching stored rows, since the row keeps the value.
    static const QStringList v = {QStringLiteral("Todos os funcionários - Exame Necessário"),
        QStringLiteral("Todos os funcionários - Promoção de Saúde"), QStringLiteral("Somente Homens"),
        QStringLiteral("Somente Mulheres"), QStringLiteral("Somente maiores de 35 anos"),
        QStringLiteral("Somente Homens maiores de 35 anos"), QStringLiteral("Somente Mulheres maiores de 35 anos"),
        QStringLiteral("Somente maiores de 40 anos"), QStringLiteral("Somente Homens maiores de 40 anos"),
        QStringLiteral("Somente Mulheres maiores de 40 anos"), QStringLiteral("Somente maiores de 45 anos"),
        QStringLiteral("Somente Homens maiores de 45 anos"), QStringLiteral("Somente Mulheres maiores de 45 anos"),
        QStringLiteral("Somente maiores de 50 anos"), QStringLiteral("Somente Homens maiores de 50 anos"),
        QStringLiteral("Somente Mulheres maiores de 50 anos"), QStringLiteral("Portaria")};
    return v;
}

} // namespace qv::risk

// --- TfrmAnaliseRiscoPCMSOGHEExaCadastro ---------------------------------------------------

TfrmAnaliseRiscoPCMSOGHEExaCadastro::TfrmAnaliseRiscoPCMSOGHEExaCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqPCMSO->dsGHEExame, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoPCMSOGHEExaCadastro"));
    SetCaption(QStringLiteral("Cadastro de Exames no GHE"));
    resize(760, 520);
    TDataSource* fonte = dsLinha;
    auto* g = new QGridLayout(Panel2);
    g->addWidget(new QLabel(QStringLiteral("Código"), Panel2), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Nome"), Panel2), 0, 1, 1, 3);
    g->addWidget(caixaCodigoEx(Panel2, edtExaCodigo, btnPesqExame), 1, 0);
    edtExaNome = edicaoEx(Panel2, fonte, npc::cdsGHEExame::Campo::EXANOMECOMERCIAL, "edtExaNome");
    // The name is filled by mostraLista and may join several exams, so the user cannot type in it.
    edtExaNome->setReadOnly(true);
    qv::ui::SetTag(edtExaNome, 1);
    g->addWidget(edtExaNome, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Periodicidade Padrão"), Panel2), 2, 0);
    g->addWidget(new QLabel(QStringLiteral("Periodicidade Admissional"), Panel2), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Motivo"), Panel2), 2, 2, 1, 2);
    edtPeriodicidade = edicaoEx(Panel2, fonte, npc::cdsGHEExame::Campo::EXAPERIODICIDADE, "edtPeriodicidade", 5);
    edtPerAdmissional = edicaoEx(Panel2, fonte, npc::cdsGHEExame::Campo::EXAPERADMISSIONAL, "edtPerAdmissional", 5);
    edtMotivo = edicaoEx(Panel2, fonte, npc::cdsGHEExame::Campo::EXAMOTIVO, "edtMotivo", 250);
    g->addWidget(edtPeriodicidade, 3, 0);
    g->addWidget(edtPerAdmissional, 3, 1);
    g->addWidget(edtMotivo, 3, 2, 1, 2);
    // Filled by marcasExameEx in the order of kFlagsEx and copied to the named members just below.
    TDBCheckBox* m[5];
    g->addWidget(marcasExameEx(Panel2, fonte,
                     {QStringLiteral("Adm"), QStringLiteral("Per"), QStringLiteral("Dem"), QStringLiteral("Ret"),
                         QStringLiteral("Mud. Risco")},
                     m),
        4, 0, 1, 4);
    chkAdm = m[0], chkPer = m[1], chkDem = m[2], chkRet = m[3], chkMud = m[4];
    rgExaRealiza = new qv::ui::TDBRadioGroup(QStringLiteral("Exames necessários para: "), Panel2);
    rgExaRealiza->setObjectName(QStringLiteral("rgExaRealiza"));
    rgExaRealiza->SetColumns(2);
    rgExaRealiza->SetItems(qv::risk::ItensExaRealiza());
    // Items and values go in as a pair, so the row receives the stored value and not the position
    // of the chosen button.
    rgExaRealiza->SetValues(qv::risk::ValoresExaRealiza());
    rgExaRealiza->SetDataSource(fonte);
    rgExaRealiza->SetDataField(npc::cdsGHEExame::Campo::EXAREALIZA);
    g->addWidget(rgExaRealiza, 5, 0, 1, 4);
    g->setColumnStretch(3, 1);
    g->setRowStretch(6, 1);
    // Enter in the code box is caught by eventFilter, which runs the lookup.
    edtExaCodigo->installEventFilter(this);
    SemNormalizar();
    LigaBotao(ComoBotao(btnPesqExame), this, &TfrmAnaliseRiscoPCMSOGHEExaCadastro::btnPesqExameClick);
    // editingFinished comes on Enter or when the box loses the focus; both copy the default period
    // to an empty admission period.
    connect(
        edtPeriodicidade, &QLineEdit::editingFinished, this, [this] { Protegido([&] { edtPeriodicidadeExit(); }); });
}

// Runs the lookup on Enter and still hands the event to the base filter, so the usual handling of
// the key is kept.
bool TfrmAnaliseRiscoPCMSOGHEExaCadastro::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtExaCodigo && ehEnterEx(e))
        Protegido([&] { edtExaCodigoEnter(); });
    return TfrmPadraoFilho::eventFilter(o, e);
}

void TfrmAnaliseRiscoPCMSOGHEExaCadastro::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // Edit state means an exam the GHE already has. Its code is fixed, so the box and the search
    // are disabled, objLista stays empty and AntesDeAplicar leaves the row to the base.
    if (gheExameEx()->State() == qv::data::DataSetState::Edit) {
        // The box is not bound to the field, so the code is copied by hand; Valida would otherwise
        // find it empty and refuse the save.
        edtExaCodigo->setText(npc::cdsGHEExame(gheExameEx()).EXACODIGO()->AsString());
        edtExaCodigo->setEnabled(false);
        btnPesqExame->setEnabled(false);
    }
}

// Shows the result of a lookup. The box is rewritten with the codes that were found, so "12, 999"
// becomes "12" when 999 does not exist, and the names go to the row, where Valida reads them.
void TfrmAnaliseRiscoPCMSOGHEExaCadastro::mostraLista()
{
    edtExaCodigo->setText(qv::risk::CodigosExames(objLista));
    // A field can only be set in edit or insert state. A new row stays in insert state, which
    // AntesDeAplicar relies on to recognise it.
    if (!qv::data::Editando(gheExameEx()))
        gheExameEx()->Edit();
    npc::cdsGHEExame(gheExameEx()).EXANOMECOMERCIAL()->SetAsString(qv::risk::NomesExames(objLista));
}

// Replaces the list with the exams of the typed codes; a blank box changes nothing. Saving uses
// objLista and not the text of the box, so the lookup has to run before a typed code counts.
void TfrmAnaliseRiscoPCMSOGHEExaCadastro::edtExaCodigoEnter()
{
    if (edtExaCodigo->text().trimmed().isEmpty())
        return;
    objLista = qv::risk::ExamesPorCodigo(edtExaCodigo->text());
    mostraLista();
}

void TfrmAnaliseRiscoPCMSOGHEExaCadastro::btnPesqExameClick()
{
    // PesquisaExames adds to the list it receives, so exams from an earlier search have to go
    // first.
    objLista.clear();
    if (qv::risk::PesquisaExames(objLista))
        mostraLista();
}

// Copies the default period to the admission period when that one is empty or 0: with 12 typed, an
// empty value becomes 12 and a value of 6 stays 6.
void TfrmAnaliseRiscoPCMSOGHEExaCadastro::edtPeriodicidadeExit()
{
    if (!qv::data::Editando(gheExameEx()))
        return;
    // Brings the typed text into the field before it is read below.
    edtPeriodicidade->DataLink().UpdateRecord();
    const int padrao = npc::cdsGHEExame(gheExameEx()).EXAPERIODICIDADE()->AsInteger();
    qv::data::TField* adm = npc::cdsGHEExame(gheExameEx()).EXAPERADMISSIONAL();
    if (padrao > 0 && (adm->IsNull() || adm->AsInteger() == 0))
        adm->SetAsInteger(padrao);
}

bool TfrmAnaliseRiscoPCMSOGHEExaCadastro::Valida()
{
    // The boxes tidied as shown; a new exam's values are taken from the row as
    // typed (SemNormalizar: the tidied text reaches the row only with a post).
    NormalizaEdits();
    const npc::cdsGHEExame ds(gheExameEx());
    // Each condition is true when the value is missing. The name is tested along with the code
    // because it is filled only by a lookup that found something: after typing "abc" and Enter
    // both are empty.
    return Confere({{vazioEx(edtExaCodigo) || ds.EXANOMECOMERCIAL()->AsString().trimmed().isEmpty(),
                        QStringLiteral("Exame Inválido!"), edtExaCodigo},
        {ds.EXAPERIODICIDADE()->AsString().trimmed().isEmpty(), QStringLiteral("Periodicidade inválida!"),
            edtPeriodicidade},
        {ds.EXAMOTIVO()->AsString().trimmed().isEmpty(), QStringLiteral("Motivo inválido!"), edtMotivo}});
}

// Saves a new entry as one row for each exam of objLista, all with the same periods, reason,
// audience and flags. With 12 and 15 listed and 12 already in the GHE, 12 is edited and 15
// inserted.
bool TfrmAnaliseRiscoPCMSOGHEExaCadastro::AntesDeAplicar()
{
    const npc::cdsGHEExame ds(gheExameEx());
    // An exam of the GHE edited: the base posts and sends it.
    if (ds->State() != qv::data::DataSetState::Insert)
        return true;
    // Taken before the loop because the first reopening replaces the row that holds what the user
    // typed.
    const ValoresExameEx valores = ValoresExameEx::De(ds, true);
    const QVariant ghe = qv::data::ValorAtual(dmArqPCMSO->cdsGHE, npc::cdsGHE::Campo::GHECODIGO);
    const QString nomes = ds.EXANOMECOMERCIAL()->AsString();
    for (const TExame& exame : std::as_const(objLista)) {
        // Opened for this GHE and this exam only, so an empty set means the GHE does not have the
        // exam yet and a found row is updated instead of duplicated.
        qv::data::Reabre(ds, {{PExa::GHECODIGO, ghe}, {PExa::EXACODIGO, exame.ExaCodigo}});
        if (ds->IsEmpty())
            ds->Insert();
        else
            ds->Edit();
        // Written in both cases: a new row needs its keys, and an edited one gets the values it
        // was found by.
        ds.GHECODIGO()->SetValue(ghe);
        ds.EXACODIGO()->SetAsInteger(exame.ExaCodigo);
        ds.EXANOMECOMERCIAL()->SetAsString(exame.ExaNomeComercial);
        valores.Escreve(ds, true);
        ds->Post();
        // Sent inside the loop, since the next pass reopens the set and the posted row must have
        // reached the server by then. The 0 allows no errors, and a result above 0 means the row
        // was refused.
        if (ds->ApplyUpdates(0) > 0) {
            // Refused (the module showed why): the dialog stays open on a new row
            // with what was typed; the exams sent before stay sent.
            ds->CancelUpdates();
            // Opens the set with keys of -1, so that a fresh row can be inserted without loading
            // the exams of the GHE.
            qv::data::Reabre(ds, {{PExa::GHECODIGO, -1}, {PExa::EXACODIGO, -1}});
            ds->Insert();
            ds.GHECODIGO()->SetValue(ghe);
            // The joined names are put back because Valida tests them. objLista still holds the
            // complete list, so a second attempt goes through all of it again and finds the exams
            // already sent as rows to edit.
            ds.EXANOMECOMERCIAL()->SetAsString(nomes);
            valores.Escreve(ds, true);
            return false;
        }
    }
    return true;
}

void TfrmAnaliseRiscoPCMSOGHEExaCadastro::FormClose(QObject* sender)
{
    // The GHE's exams are read for this dialog only.
    Descarta();
    // Closed after Descarta, so the set holds no row in progress when it closes; the base class
    // finishes its own closing last.
    gheExameEx()->Close();
    TfrmPadraoFilho::FormClose(sender);
}

// --- TfrmAnaliseRiscoExameCadastro ---------------------------------------------------------

QString TfrmAnaliseRiscoExameCadastro::TextoEncontrado(int uniCodigo, const QString& valor, const QString& unidade)
{
    // For a unit code of 1 the value stands alone; for another code the unit follows after a
    // blank, as in "85 dB".
    return uniCodigo == 1 ? valor : valor + QLatin1Char(' ') + unidade;
}

TfrmAnaliseRiscoExameCadastro::TfrmAnaliseRiscoExameCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqPCMSO->dsGHERisExame, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoExameCadastro"));
    SetCaption(QStringLiteral("Cadastro - Exames da Analise de Risco"));
    resize(900, 560);
    TClientDataSet* risco = dmArqPCMSO->cdsGHERisco;
    // Reads from the current risk at the time the dialog is built. The boxes of the heading are
    // plain edits holding this text, so they do not follow a later change of the risk's row.
    auto texto = [risco](QLatin1String n) { return qv::data::ValorAtual(risco, n).toString(); };
    auto* lay = new QVBoxLayout(Panel2);
    auto* cab = new QGridLayout;
    // Puts the label in column c and its box in c + 1. With c given as 0 or 2 the boxes fall in
    // columns 1 and 3, the two that are stretched below.
    auto linha = [&](int r, int c, const QString& rotulo, QLineEdit*& e, const char* nome, const QString& valor) {
        cab->addWidget(new QLabel(rotulo, Panel2), r, c);
        e = new QLineEdit(valor, Panel2);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        cab->addWidget(e, r, c + 1);
    };
    linha(0, 0, QStringLiteral("Risco"), edtRisco, "edtRisco", texto(npc::cdsGHERisco::Campo::RISDESCRICAO));
    linha(0, 2, QStringLiteral("Agente"), edtAgente, "edtAgente", texto(npc::cdsGHERisco::Campo::AGTDESCRICAO));
    linha(1, 0, QStringLiteral("Tipo de Exposição"), edtTipoExposicao, "edtTipoExposicao",
        texto(npc::cdsGHERisco::Campo::RISTIPOEXPOSICAO).trimmed());
    linha(1, 2, QStringLiteral("Tolerância"), edtTolerancia, "edtTolerancia",
        texto(npc::cdsGHERisco::Campo::RISLIMITETOLERANCIA));
    linha(2, 0, QStringLiteral("Encontrado"), edtEncontrado, "edtEncontrado",
        TextoEncontrado(qv::data::ValorAtual(risco, npc::cdsGHERisco::Campo::UNICODIGO).toInt(),
            texto(npc::cdsGHERisco::Campo::RISVALENCONTRADO), texto(npc::cdsGHERisco::Campo::UNIDESCRICAO)));
    cab->setColumnStretch(1, 1);
    cab->setColumnStretch(3, 1);
    lay->addLayout(cab);

    auto* corpo = new QHBoxLayout;
    auto* grpExames = new QGroupBox(QStringLiteral("Exames Cadastrados"), Panel2);
    grpExames->setObjectName(QStringLiteral("grpExames"));
    auto* le = new QVBoxLayout(grpExames);
    // The grid, the two period boxes and the check boxes share this data source, so they edit the
    // row selected in the grid directly, without a dialog of their own.
    TDataSource* fonte = dsLinha;
    grdExames = new qv::ui::TDBGrid(grpExames);
    grdExames->setObjectName(QStringLiteral("grdExames"));
    grdExames->SetDataSource(fonte);
    grdExames->AddColumn(npc::cdsGHERisExame::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"));
    le->addWidget(grdExames, 1);
    auto* per = new QGridLayout;
    per->addWidget(new QLabel(QStringLiteral("Periodicidade Padrão"), grpExames), 0, 0);
    per->addWidget(new QLabel(QStringLiteral("Periodicidade Admissional"), grpExames), 0, 1);
    edtPeriodicidade = edicaoEx(grpExames, fonte, npc::cdsGHERisExame::Campo::EXAPERIODICIDADE, "edtPeriodicidade", 5);
    edtPerAdmissional
        = edicaoEx(grpExames, fonte, npc::cdsGHERisExame::Campo::EXAPERADMISSIONAL, "edtPerAdmissional", 5);
    per->addWidget(edtPeriodicidade, 1, 0);
    per->addWidget(edtPerAdmissional, 1, 1);
    le->addLayout(per);
    // Same order as kFlagsEx; the members are assigned from it just after the boxes are made.
    TDBCheckBox* m[5];
    le->addWidget(marcasExameEx(grpExames, fonte,
        {QStringLiteral("Adm"), QStringLiteral("Per"), QStringLiteral("Dem"), QStringLiteral("Ret"),
            QStringLiteral("Mud. Risco")},
        m));
    chkAdm = m[0], chkPer = m[1], chkDem = m[2], chkRet = m[3], chkMud = m[4];
    auto* botoes = new QHBoxLayout;
    btnNovo
        = Botao(grpExames, "btnNovo", QStringLiteral("Novo"), 4001013, &TfrmAnaliseRiscoExameCadastro::btnNovoClick);
    btnExcluir = Botao(
        grpExames, "btnExcluir", QStringLiteral("Excluir"), 4001013, &TfrmAnaliseRiscoExameCadastro::btnExcluirClick);
    botoes->addWidget(btnNovo);
    botoes->addWidget(btnExcluir);
    botoes->addStretch(1);
    le->addLayout(botoes);
    corpo->addWidget(grpExames, 1);

    auto* grpSugestao = new QGroupBox(QStringLiteral("Exames Sugeridos"), Panel2);
    grpSugestao->setObjectName(QStringLiteral("grpSugestao"));
    auto* ls = new QVBoxLayout(grpSugestao);
    // The suggestions have their own data source, which keeps the grid and the reason memo on the
    // same suggestion, independent of the row selected among the registered exams.
    dsSugestao = new TDataSource(dmArqPCMSO->cdsGHERisExaSugestao, this);
    grdSugestao = new qv::ui::TDBGrid(grpSugestao);
    grdSugestao->setObjectName(QStringLiteral("grdSugestao"));
    grdSugestao->SetDataSource(dsSugestao);
    grdSugestao->AddColumn(npc::cdsGHERisExaSugestao::Campo::EXACODIGO, QStringLiteral("Código"), 70);
    grdSugestao->AddColumn(npc::cdsGHERisExaSugestao::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"));
    ls->addWidget(grdSugestao, 1);
    ls->addWidget(new QLabel(QStringLiteral("Motivo da Sugestão"), grpSugestao));
    mmoMotivo = new qv::ui::TDBMemo(grpSugestao);
    mmoMotivo->setObjectName(QStringLiteral("mmoMotivo"));
    mmoMotivo->SetDataSource(dsSugestao);
    mmoMotivo->SetDataField(npc::cdsGHERisExaSugestao::Campo::EXAMOTIVO);
    mmoMotivo->setReadOnly(true);
    mmoMotivo->setMaximumHeight(90);
    ls->addWidget(mmoMotivo);
    corpo->addWidget(grpSugestao, 1);
    lay->addLayout(corpo, 1);

    connect(grdSugestao, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([&] { grdSugestaoDblClick(); }); });
    // Two signals are needed: toggled covers a click on the box, dataChanged covers a move to
    // another exam or a change made by code.
    connect(chkAdm, &QCheckBox::toggled, this, [this] { ajustaAdmissional(); });
    connect(fonte, &TDataSource::dataChanged, this, [this] { ajustaAdmissional(); });
    // Sets the state for the row that is already current, without waiting for the first signal.
    ajustaAdmissional();
}

// The admission period makes sense only for an exam done at admission. The box is just disabled
// when the flag is off; a value already in the row is kept.
void TfrmAnaliseRiscoExameCadastro::ajustaAdmissional()
{
    edtPerAdmissional->setEnabled(chkAdm->isChecked());
}

// Turns the suggestion under the double click into an exam of the risk, after asking for its
// period. The row is only posted here and goes to the server with a later save.
void TfrmAnaliseRiscoExameCadastro::grdSugestaoDblClick()
{
    const npc::cdsGHERisExaSugestao sug(dmArqPCMSO->cdsGHERisExaSugestao);
    if (!sug->Active() || sug->IsEmpty())
        return;
    const npc::cdsGHERisExame ds(risExameEx());
    // Copied before the risk's set is posted and searched, so the code stays the one the user
    // chose.
    const QVariant exame = sug.EXACODIGO()->Value();
    // A row still being edited is posted first, since the search and the append below move away
    // from it.
    if (ds->State() != qv::data::DataSetState::Browse)
        ds->Post();
    // The set holds the exams of this risk, including those added and not sent yet, so a
    // suggestion taken twice is caught as well.
    if (ds->Locate(npc::cdsGHERisExame::Campo::EXACODIGO, exame)) {
        MsgInformacao(QStringLiteral("Exame já cadastrado!"));
        return;
    }
    ds->Append();
    // Gives the new row the keys of the risk open in the editor.
    RiscoAtualEx::De(dmArqPCMSO->cdsGHERisco).Escreve(ds);
    ds.EXACODIGO()->SetValue(exame);
    ds.EXANOMECOMERCIAL()->SetValue(sug.EXANOMECOMERCIAL()->Value());
    // Offered as the starting answer; the user can change it in the question below.
    QString periodicidade = QStringLiteral("12");
    if (!InputQuery(
            QStringLiteral("Informe a periodicidade do Exame:"), QStringLiteral("Periodicidade"), periodicidade)) {
        // The row was appended before the question, so giving up has to remove it.
        descartaEx(ds);
        return;
    }
    bool ok = false;
    const int meses = periodicidade.trimmed().toInt(&ok);
    // The answer is trimmed before it is converted: " 6 " gives 6, while "abc" gives 0.
    ds.EXAPERIODICIDADE()->SetAsInteger(ok ? meses : 0);
    // All five flags are set to 0 so that the check boxes, which know "1" and "0", start clearly
    // off; the user then marks them on the selected row.
    for (const QLatin1String f : kFlagsEx)
        ds->FieldByName(f)->SetAsInteger(0);
    ds->Post();
}

// Opens the entry dialog over a new row of the same set. What was being edited is posted first and
// not sent, and the child dialog sends such pending rows before its own.
void TfrmAnaliseRiscoExameCadastro::btnNovoClick()
{
    TClientDataSet* ds = risExameEx();
    if (ds->State() != qv::data::DataSetState::Browse)
        ds->Post();
    ds->Append();
    // The child dialog finds the keys already in the row and reads the risk again itself when it
    // saves.
    RiscoAtualEx::De(dmArqPCMSO->cdsGHERisco).Escreve(ds);
    TfrmAnaliseRiscoPCMSOExaCadastro dialogo(this);
    dialogo.ShowModal();
}

void TfrmAnaliseRiscoExameCadastro::btnExcluirClick()
{
    // The question and the removal run in TAbaLista over the same set that the grid shows.
    TAbaLista::ExcluiLinha(risExameEx(), {}, QStringLiteral("Confirma a exclusão do Exame?"), risExameEx());
}

// --- TfrmAnaliseRiscoPCMSOExaCadastro ------------------------------------------------------

TfrmAnaliseRiscoPCMSOExaCadastro::TfrmAnaliseRiscoPCMSOExaCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqPCMSO->dsGHERisExame, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoPCMSOExaCadastro"));
    SetCaption(QStringLiteral("Cadastro de Exames - PCMSO"));
    resize(640, 260);
    TDataSource* fonte = dsLinha;
    auto* g = new QGridLayout(Panel2);
    g->addWidget(new QLabel(QStringLiteral("Código"), Panel2), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Nome"), Panel2), 0, 1, 1, 3);
    g->addWidget(caixaCodigoEx(Panel2, edtExaCodigo, btnPesqExame), 1, 0);
    edtExaNome = edicaoEx(Panel2, fonte, npc::cdsGHERisExame::Campo::EXANOMECOMERCIAL, "edtExaNome");
    edtExaNome->setReadOnly(true);
    // Read-only and also disabled, as the name comes only from the lookup.
    edtExaNome->setEnabled(false);
    qv::ui::SetTag(edtExaNome, 1);
    g->addWidget(edtExaNome, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Periodicidade"), Panel2), 2, 0);
    g->addWidget(new QLabel(QStringLiteral("Periodicidade Admissional"), Panel2), 2, 2);
    edtPeriodicidade = edicaoEx(Panel2, fonte, npc::cdsGHERisExame::Campo::EXAPERIODICIDADE, "edtPeriodicidade", 5);
    edtPerAdmissional = edicaoEx(Panel2, fonte, npc::cdsGHERisExame::Campo::EXAPERADMISSIONAL, "edtPerAdmissional", 5);
    g->addWidget(edtPeriodicidade, 3, 0);
    // The unit stands beside each period box, which is why the headings above are in columns 0 and
    // 2.
    g->addWidget(new QLabel(QStringLiteral("meses"), Panel2), 3, 1);
    g->addWidget(edtPerAdmissional, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("meses"), Panel2), 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Realizar quando ?"), Panel2), 4, 0, 1, 4);
    TDBCheckBox* m[5];
    g->addWidget(marcasExameEx(Panel2, fonte,
                     {QStringLiteral("Admissional"), QStringLiteral("Periódico"), QStringLiteral("Demissional"),
                         QStringLiteral("Retorno ao Trabalho"), QStringLiteral("Mudança de Risco")},
                     m),
        5, 0, 1, 4);
    // The longer captions do not change the order, which is still that of kFlagsEx.
    chkAdm = m[0], chkPer = m[1], chkDem = m[2], chkRet = m[3], chkMud = m[4];
    g->setColumnStretch(3, 1);
    g->setRowStretch(6, 1);
    edtExaCodigo->installEventFilter(this);
    SemNormalizar();
    LigaBotao(ComoBotao(btnPesqExame), this, &TfrmAnaliseRiscoPCMSOExaCadastro::btnPesqExameClick);
    // The dialog stays on one row, so the box's own signal and the first call below are enough;
    // the list dialog also listens to its data source.
    connect(chkAdm, &QCheckBox::toggled, this, [this] { ajustaAdmissional(); });
    ajustaAdmissional();
}

void TfrmAnaliseRiscoPCMSOExaCadastro::ajustaAdmissional()
{
    edtPerAdmissional->setEnabled(chkAdm->isChecked());
}

// Same handling of Enter as in the GHE's exam dialog: the lookup runs and the key still reaches
// the base filter.
bool TfrmAnaliseRiscoPCMSOExaCadastro::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtExaCodigo && ehEnterEx(e))
        Protegido([&] { edtExaCodigoEnter(); });
    return TfrmPadraoFilho::eventFilter(o, e);
}

// Shows the codes found and puts the joined names in the row being typed, which Valida then tests.
// Codes without a match disappear from the box.
void TfrmAnaliseRiscoPCMSOExaCadastro::mostraLista()
{
    edtExaCodigo->setText(qv::risk::CodigosExames(objLista));
    if (!qv::data::Editando(risExameEx()))
        risExameEx()->Edit();
    npc::cdsGHERisExame(risExameEx()).EXANOMECOMERCIAL()->SetAsString(qv::risk::NomesExames(objLista));
}

// Looks up the typed codes and replaces the list; a blank box keeps the current one.
void TfrmAnaliseRiscoPCMSOExaCadastro::edtExaCodigoEnter()
{
    if (edtExaCodigo->text().trimmed().isEmpty())
        return;
    objLista = qv::risk::ExamesPorCodigo(edtExaCodigo->text());
    mostraLista();
}

void TfrmAnaliseRiscoPCMSOExaCadastro::btnPesqExameClick()
{
    // Emptied first because the search adds its choices to the end of the list.
    objLista.clear();
    if (qv::risk::PesquisaExames(objLista))
        mostraLista();
}

bool TfrmAnaliseRiscoPCMSOExaCadastro::Valida()
{
    // As in the GHE's exam dialog: the list's values are taken from the row as typed.
    NormalizaEdits();
    const npc::cdsGHERisExame ds(risExameEx());
    // Reason and audience are not checked, because this dialog has no boxes for them; the GHE's
    // dialog asks for the reason too.
    return Confere({{vazioEx(edtExaCodigo) || ds.EXANOMECOMERCIAL()->AsString().trimmed().isEmpty(),
                        QStringLiteral("Exame Inválido!"), edtExaCodigo},
        {ds.EXAPERIODICIDADE()->AsString().trimmed().isEmpty(), QStringLiteral("Periodicidade inválida!"),
            edtPeriodicidade}});
}

// Turns the typed row into one row for each exam of the list, for the risk open in the editor.
// Unlike in the GHE's dialog, the set holds all exams of the risk, so the rows are posted one by
// one and sent together at the end.
bool TfrmAnaliseRiscoPCMSOExaCadastro::AntesDeAplicar()
{
    const npc::cdsGHERisExame ds(risExameEx());
    // Values, names and keys are copied while the typed row still exists; the Cancel below removes
    // it.
    const ValoresExameEx valores = ValoresExameEx::De(ds, false);
    const QString nomes = ds.EXANOMECOMERCIAL()->AsString();
    const RiscoAtualEx risco = RiscoAtualEx::De(dmArqPCMSO->cdsGHERisco);
    // The appended row goes; what the parent dialog added and did not send yet
    // (suggestions, periodicities) is sent before the risk's exams are read again.
    ds->Cancel();
    // Puts the dialog back as the user left it after a refusal: unsent changes are dropped, the
    // risk's exams are read from the server and a new row gets the keys, names and typed values.
    // objLista is not touched, so saving again repeats the same exams.
    auto reabreNaRecusa = [&] {
        ds->CancelUpdates();
        risco.Reabre();
        ds->Append();
        risco.Escreve(ds);
        ds.EXANOMECOMERCIAL()->SetAsString(nomes);
        valores.Escreve(ds, false);
    };
    // Sent only when something is pending. A refusal stops here, before any exam of this dialog is
    // written.
    if (ds->ChangeCount() > 0 && ds->ApplyUpdates(0) > 0) {
        reabreNaRecusa();
        return false;
    }
    // The search in the loop below then works on what the server holds, including the rows just
    // sent.
    risco.Reabre();
    for (const TExame& exame : std::as_const(objLista)) {
        // An exam the risk already has is updated, another one is appended. Rows posted earlier in
        // this loop are found too, so a code listed twice ends as a single row.
        if (ds->Locate(npc::cdsGHERisExame::Campo::EXACODIGO, exame.ExaCodigo))
            ds->Edit();
        else
            ds->Append();
        // For a found row this repeats the keys it already has; for an appended one it is what
        // ties it to the risk.
        risco.Escreve(ds);
        ds.EXACODIGO()->SetAsInteger(exame.ExaCodigo);
        ds.EXANOMECOMERCIAL()->SetAsString(exame.ExaNomeComercial);
        valores.Escreve(ds, false);
        ds->Post();
    }
    // One call sends all posted rows. With 0 errors allowed, a result above 0 makes the dialog
    // stay open through the false below.
    if (ds->ApplyUpdates(0) > 0) {
        reabreNaRecusa();
        return false;
    }
    return true;
}

// Cancels only the row being typed. The parent dialog keeps its own posted and unsent exams in
// this same set, and CancelUpdates would throw those away when the user just closes this dialog.
void TfrmAnaliseRiscoPCMSOExaCadastro::Descarta()
{
    risExameEx()->Cancel();
}

// --- TfrmAnaliseRiscoPCMSOTempExame --------------------------------------------------------

TfrmAnaliseRiscoPCMSOTempExame::TfrmAnaliseRiscoPCMSOTempExame(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqPCMSO->cdsGHEExame, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoPCMSOTempExame"));
    SetCaption(QStringLiteral("Exames Copiados"));
    resize(520, 360);
    // The base class's save button does the pasting here, through AntesDeAplicar.
    btnGravar->setText(QStringLiteral("Colar"));
    auto* lay = new QVBoxLayout(Panel2);
    dsTempExame = new TDataSource(dmArqPCMSO->cdsTempExame, this);
    grdTempExame = new qv::ui::TDBGrid(Panel2);
    grdTempExame->setObjectName(QStringLiteral("grdTempExame"));
    grdTempExame->SetDataSource(dsTempExame);
    grdTempExame->AddColumn(npc::cdsTempExame::Campo::EXACODIGO, QStringLiteral("Código"), 70);
    grdTempExame->AddColumn(npc::cdsTempExame::Campo::EXANOMECOMERCIAL, QStringLiteral("Nome"));
    // Several exams can be marked at once; AntesDeAplicar pastes the selected rows only.
    grdTempExame->SetMultiSelect(true);
    lay->addWidget(grdTempExame);
}

// Inserts the selected copied exams into the current GHE, each posted and sent by itself so that
// one refusal does not hold back the rest. With no selection or no GHE it writes nothing and still
// returns true.
bool TfrmAnaliseRiscoPCMSOTempExame::AntesDeAplicar()
{
    const npc::cdsGHEExame ds(gheExameEx());
    const QVariant ghe = qv::data::ValorAtual(dmArqPCMSO->cdsGHE, npc::cdsGHE::Campo::GHECODIGO);
    const QList<int> linhas = grdTempExame->SelectedRows();
    if (!linhas.isEmpty() && !ghe.isNull()) {
        // Keys of -1 open the set for inserting without first reading the exams of the GHE.
        qv::data::Reabre(ds, {{PExa::GHECODIGO, -1}, {PExa::EXACODIGO, -1}});
        // Runs on leaving the block, also when an exception passes through, so the set is not left
        // open or with a half-filled row.
        const auto fecha = qScopeGuard([ds] {
            descartaEx(ds);
            ds->Close();
        });
        // Reads a value by grid row and field name, so each marked row is copied without first
        // becoming the current one here.
        auto valor = [&](int linha, QLatin1String n) { return grdTempExame->Valor(linha, n); };
        for (const int linha : linhas) {
            ds->Insert();
            ds.GHECODIGO()->SetValue(ghe);
            ds.EXACODIGO()->SetValue(valor(linha, npc::cdsTempExame::Campo::EXACODIGO));
            ds.EXANOMECOMERCIAL()->SetValue(valor(linha, npc::cdsTempExame::Campo::EXANOMECOMERCIAL));
            ds.EXAPERIODICIDADE()->SetValue(valor(linha, npc::cdsTempExame::Campo::EXAPERIODICIDADE));
            ds.EXAPERADMISSIONAL()->SetValue(valor(linha, npc::cdsTempExame::Campo::EXAPERADMISSIONAL));
            ds.EXAMOTIVO()->SetValue(valor(linha, npc::cdsTempExame::Campo::EXAMOTIVO));
            // The copy names this field EXANECESSARIO while the GHE's exam calls it EXAREALIZA.
            ds.EXAREALIZA()->SetValue(valor(linha, npc::cdsTempExame::Campo::EXANECESSARIO));
            // The flags also have other names in the copy. They must stay in the order of
            // kFlagsEx, admission, periodic, dismissal, return and change of risk, because the
            // loop pairs them by index.
            const QLatin1String copia[] = {CTmp::EXAADM, CTmp::EXAPER, CTmp::EXADEM, CTmp::EXARET, CTmp::EXAMUD};
            for (int i = 0; i < 5; ++i)
                ds->FieldByName(kFlagsEx[i])->SetValue(valor(linha, copia[i]));
            ds->Post();
            // A refusal (an exam the GHE already has) was shown; the others go on.
            if (ds->ApplyUpdates(0) > 0)
                ds->CancelUpdates();
        }
    }
    return true;
}

// Returns the copied list to its first row and reads the exam list again so that it can show the
// pasted exams; a closed list is left closed.
void TfrmAnaliseRiscoPCMSOTempExame::DepoisDeAplicar(bool)
{
    dmArqPCMSO->cdsTempExame->First();
    if (dmArqPCMSO->cdsExame->Active())
        dmArqPCMSO->cdsExame->Refresh();
}

// --- TfrmAnaliseRiscoPCMSOGHECadastro ------------------------------------------------------

TfrmAnaliseRiscoPCMSOGHECadastro::TfrmAnaliseRiscoPCMSOGHECadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqPCMSO->dsGHE, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoPCMSOGHECadastro"));
    SetCaption(QStringLiteral("Manutenção - Periodicidade"));
    resize(560, 260);
    TDataSource* fonte = dsLinha;
    auto* g = new QGridLayout(Panel2);
    auto* nome = edicaoEx(Panel2, fonte, npc::cdsGHE::Campo::GHENOME, "edtGHENOME");
    auto* jornada = edicaoEx(Panel2, fonte, npc::cdsGHE::Campo::GHEJORNADA, "edtGHEJORNADA");
    auto* repouso = edicaoEx(Panel2, fonte, npc::cdsGHE::Campo::GHEREPOUSO, "edtGHEREPOUSO");
    // Name, working hours and rest are shown to identify the GHE and cannot be changed; only the
    // clinical exam settings below can.
    for (TDBEdit* e : {nome, jornada, repouso}) {
        e->setReadOnly(true);
        qv::ui::SetTag(e, 1);
    }
    g->addWidget(new QLabel(QStringLiteral("GHE"), Panel2), 0, 0, 1, 3);
    g->addWidget(nome, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Jornada"), Panel2), 2, 0);
    g->addWidget(new QLabel(QStringLiteral("Repouso"), Panel2), 2, 1);
    g->addWidget(jornada, 3, 0);
    g->addWidget(repouso, 3, 1);
    auto* grp = new QGroupBox(QStringLiteral("Periodicidade do exame Clínico em meses"), Panel2);
    grp->setObjectName(QStringLiteral("grpPeriodicidade"));
    auto* gp = new QGridLayout(grp);
    // One entry for each age band, with its field and caption. The loop builds the boxes from it,
    // so a further band needs only an entry here.
    const struct {
        QLatin1String campo;
        const char* rotulo;
    } faixas[] = {{npc::cdsGHE::Campo::GHEEXACLINICOPERIODO18, "< 18"},
        {npc::cdsGHE::Campo::GHEEXACLINICOPERIODO18A45, "18 a 45"},
        {npc::cdsGHE::Campo::GHEEXACLINICOPERIODO45, "> 45"}};
    int c = 0;
    for (const auto& f : faixas) {
        gp->addWidget(new QLabel(QString::fromUtf8(f.rotulo), grp), 0, c);
        // The object name is "edt" plus the field's name, for instance
        // edtGHEEXACLINICOPERIODO18A45. The joined text is a temporary that lasts until the call
        // ends, which is enough because setObjectName keeps its own string.
        gp->addWidget(edicaoEx(grp, fonte, f.campo, (QByteArray("edt") + f.campo.data()).constData(), 5), 1, c);
        ++c;
    }
    g->addWidget(grp, 4, 0, 1, 3);
    // Stored as "1" or "0" like the exam flags, since marcaEx sets those values.
    g->addWidget(marcaEx(Panel2, fonte, npc::cdsGHE::Campo::GHEEXIBEEXACLINICOASO, "chkGHEEXIBEEXACLINICOASO",
                     QStringLiteral("Exibir Clínico no ASO")),
        5, 0, 1, 3);
    g->setRowStretch(6, 1);
}

#include "moc_pcmsoexames.cpp"
