/*
 * Edits one sector of a risk analysis, asks which active analysis a new sector belongs to, and
 * searches a company's sectors together with their functions. The search lists come from the sets
 * of dmArqConsulta, while rows are inserted and edited in the sets of dmArqAnaliseRisco. A new
 * sector or function therefore follows a fixed order: load the analysis, insert a row with key 0,
 * run the dialog over that row, then reopen the search list. For a new sector, LocalizaGravado
 * brings the cursor to the saved row, so its key can be read back and found in the list. The
 * companions copied from one sector to another are held by the analysis editor, not by the dialog.
 */
#include "risk/estrutura/analiseriscosetor.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/vcl.h"
#include "risk/analise/acompanhantes.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/estrutura/analiseriscofuncao.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace nar = catalogo::ArqAnaliseRisco;
namespace ncs = catalogo::ArqConsulta;
using qv::data::TClientDataSet;

namespace qv::risk {

// Newest means the highest key, which relies on keys growing with each insert. With two rows named
// "Solda", keys 12 and 40, the cursor ends on 40. The name match is exact, including case and
// spaces.
void LocalizaGravado(TClientDataSet* ds, const QString& chave, const QString& campoNome, const QString& nome)
{
    // A closed set has no row to judge, and it is left closed.
    if (!ds->Active())
        return;
    // New rows are inserted with key 0, so a key above 0 shows that the row already carries its
    // real one. In that case the cursor stays put and the cost of reading again is spared.
    if (!ds->IsEmpty() && ds->FieldByName(chave)->AsInteger() > 0)
        return;
    // The row came back without its key: read again and take the newest of that name.
    ds->Close();
    ds->Open();
    // Zero stands for "none found", as a saved key is above 0. The Locate below is then skipped
    // and the cursor stays where the scan ended, after the last row.
    int melhor = 0;
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName(campoNome)->AsString() == nome)
            melhor = std::max(melhor, ds->FieldByName(chave)->AsInteger());
    if (melhor > 0)
        ds->Locate(chave, melhor);
}

} // namespace qv::risk

namespace {

// The panel finds its controls by field name; the constructor calls this after Monta on the panel
// concerned.
qv::ui::TDBEdit* editSetorAR(TPainelCampos* p, QLatin1String campo)
{
    return p->Controle<qv::ui::TDBEdit>(campo);
}

// The object name lets the group be found or styled by name; the parent passed in owns the group.
QGroupBox* caixaGrupoSetorAR(QWidget* dono, const char* nome, const QString& titulo)
{
    auto* g = new QGroupBox(titulo, dono);
    g->setObjectName(QLatin1String(nome));
    return g;
}

} // namespace

// --- the sector dialog -----------------------------------------------------------------

TfrmAnaliseRiscoSetor::TfrmAnaliseRiscoSetor(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->dsSetor, nullptr, Aviso::Erro)
{
    using C = nar::cdsSetor::Campo;
    setObjectName(QStringLiteral("frmAnaliseRiscoSetor"));
    SetCaption(QStringLiteral("Manutenção - Setor"));
    resize(760, 620);
    ReeditaNaRecusa(true);
    // A Qt widget holds one layout at a time, so one that Panel2 already has is reused. The cast
    // relies on it being a box layout.
    auto* lay = Panel2->layout() ? static_cast<QBoxLayout*>(Panel2->layout()) : new QVBoxLayout(Panel2);

    auto* topo = new QWidget(Panel2);
    auto* pt = new TPainelCampos(topo, dsLinha, 4);
    pt->Campo({C::SETCODIGO, QStringLiteral("Código"), 9})
        .Campo({C::SETNOME, QStringLiteral("Setor"), 60}, 2)
        .Campo({C::SETDATALEVANTAMENTO, QStringLiteral("Data Levantamento"), 10, {}, TipoCampo::Data});
    pt->Monta();
    edtSetCodigo = editSetorAR(pt, nar::cdsSetor::Campo::SETCODIGO);
    // The key is shown but not typed: a new sector starts at 0. Without focus the field is also
    // left out of the tab order.
    edtSetCodigo->setReadOnly(true);
    edtSetCodigo->setFocusPolicy(Qt::NoFocus);
    edtSetNome = editSetorAR(pt, nar::cdsSetor::Campo::SETNOME);
    dteDataLevantamento = pt->Controle<qv::ui::TDBDateEdit>(C::SETDATALEVANTAMENTO);
    lay->addWidget(topo);

    auto* grpAcompanhantes = caixaGrupoSetorAR(Panel2, "grpAcompanhantes", QStringLiteral(" Acompanhantes "));
    auto* la = new QVBoxLayout(grpAcompanhantes);
    // An escort's name, position, document kind and document.
    auto acompanhante = [&](const char* nome, const QString& titulo, const std::array<QLatin1String, 4>& campos) {
        // The four field names are used by position: name, position, document kind, document. A
        // list in another order would put the captions on the wrong fields.
        auto* g = caixaGrupoSetorAR(grpAcompanhantes, nome, titulo);
        auto* p = new TPainelCampos(g, dsLinha, 4);
        p->Campo({campos[0], QStringLiteral("Nome Acompanhante"), 40})
            .Campo({campos[1], QStringLiteral("Cargo Acompanhante"), 30})
            .Campo({campos[2], QStringLiteral("Tipo de Documento"), 10})
            .Campo({campos[3], QStringLiteral("N° Docto."), 20});
        p->Monta();
        la->addWidget(g);
        // The panel is returned rather than the group because the edits are looked up in it
        // afterwards.
        return p;
    };
    TPainelCampos* a1 = acompanhante("grpAcompanhante1", QStringLiteral("1º Acompanhante"),
        {C::SETNOMEACOMPANHANTE, C::SETCARGOACOMPANHANTE, C::SETTIPODOCACOMPANHANTE, C::SETDOCACOMPANHANTE});
    TPainelCampos* a2 = acompanhante("grpAcompanhante2", QStringLiteral("2º Acompanhante"),
        {C::SETNOMEACOMPANHANTE2, C::SETCARGOACOMPANHANTE2, C::SETTIPODOCACOMPANHANTE2, C::SETDOCACOMPANHANTE2});
    edtNomeAcompanhante = editSetorAR(a1, nar::cdsSetor::Campo::SETNOMEACOMPANHANTE);
    edtCargoAcompanhante = editSetorAR(a1, nar::cdsSetor::Campo::SETCARGOACOMPANHANTE);
    edtTipoDocAcompanhante = editSetorAR(a1, nar::cdsSetor::Campo::SETTIPODOCACOMPANHANTE);
    edtDocAcompanhante = editSetorAR(a1, nar::cdsSetor::Campo::SETDOCACOMPANHANTE);
    edtNomeAcompanhante2 = editSetorAR(a2, nar::cdsSetor::Campo::SETNOMEACOMPANHANTE2);
    edtCargoAcompanhante2 = editSetorAR(a2, nar::cdsSetor::Campo::SETCARGOACOMPANHANTE2);
    edtTipoDocAcompanhante2 = editSetorAR(a2, nar::cdsSetor::Campo::SETTIPODOCACOMPANHANTE2);
    edtDocAcompanhante2 = editSetorAR(a2, nar::cdsSetor::Campo::SETDOCACOMPANHANTE2);
    lay->addWidget(grpAcompanhantes);

    auto* grpPCMSO = caixaGrupoSetorAR(Panel2, "grpDetPCMSO", QStringLiteral(" Detalhes do PCMSO "));
    auto* pp = new TPainelCampos(grpPCMSO, dsLinha, 1);
    pp->Campo({C::SETDETPCMSO, QStringLiteral("Detalhes"), 0, {}, TipoCampo::Memo});
    pp->Monta();
    // The height is capped so that the memo does not take the room of the groups around it.
    if (QWidget* m = pp->Controle(C::SETDETPCMSO))
        m->setMaximumHeight(110);
    lay->addWidget(grpPCMSO);

    auto* grpESocial = caixaGrupoSetorAR(Panel2, "grpESocial", QStringLiteral("Informações para eSocial - S1060"));
    auto* le = new QHBoxLayout(grpESocial);
    auto* pe = new QWidget(grpESocial);
    auto* pc = new TPainelCampos(pe, dsLinha, 1);
    pc->Campo({C::SETCODAMBESOCIAL, QStringLiteral("Código do Ambiente"), 30});
    pc->Monta();
    edtCodAmbESocial = editSetorAR(pc, nar::cdsSetor::Campo::SETCODAMBESOCIAL);
    le->addWidget(pe);
    rgAcaoESocial = new qv::ui::TDBRadioGroup(QStringLiteral("Ação a ser realizada no E-Social"), grpESocial);
    rgAcaoESocial->setObjectName(QStringLiteral("rgAcaoESocial"));
    rgAcaoESocial->SetItems({QStringLiteral("Incluir"), QStringLiteral("Alterar"), QStringLiteral("Excluir")});
    // Captions and stored values are paired by position: "Incluir" writes "1", "Alterar" "2" and
    // "Excluir" "3". Change both lists together, or existing rows will show another action.
    rgAcaoESocial->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    rgAcaoESocial->SetColumns(3);
    rgAcaoESocial->SetDataSource(dsLinha);
    rgAcaoESocial->SetDataField(C::TECACAOESOCIAL);
    le->addWidget(rgAcaoESocial, 1);
    lay->addWidget(grpESocial);
    lay->addStretch(1);

    // "Colar" and "Copiar" beside the dialog's own buttons.
    auto* botoes = static_cast<QBoxLayout*>(Panel1->layout());
    btnColar = Botao(Panel1, "btnColar", QStringLiteral("Colar"), 1, &TfrmAnaliseRiscoSetor::btnColarClick);
    btnCopiar = Botao(Panel1, "btnCopiar", QStringLiteral("Copiar"), 1, &TfrmAnaliseRiscoSetor::btnCopiarClick);
    // Index 0 and then 1 give the order Copiar, Colar, followed by the buttons already in the
    // layout.
    botoes->insertWidget(0, btnCopiar);
    botoes->insertWidget(1, btnColar);

    // The survey date goes to the row as soon as it is typed.
    connect(dteDataLevantamento, &qv::ui::TDateEdit::dateChanged, this, [this] {
        // The date is written only while the row is being edited or inserted, so a date change on
        // a row merely being shown does not touch it.
        Protegido([this] {
            if (qv::data::Editando(Linha()))
                dteDataLevantamento->DataLink().UpdateRecord();
        });
    });
}

void TfrmAnaliseRiscoSetor::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // The companions are kept by the analysis editor: without it there is
    // nowhere to copy them to, and nothing to paste.
    btnCopiar->setEnabled(qv::risk::AcompanhantesDoEditor() != nullptr);
    // Both buttons are judged once per showing; the click handlers ask for the editor again and do
    // nothing if it is gone.
    btnColar->setEnabled(qv::risk::AcompanhantesDoEditor() != nullptr);
    // The focus is set after the inherited FormShow, so typing starts at the name whatever the
    // base class did with the focus.
    edtSetNome->setFocus(Qt::OtherFocusReason);
}

void TfrmAnaliseRiscoSetor::FormKeyPress(QObject* sender, QChar& key)
{
    // Enter in either companion's position field saves at once. The key is cleared, being passed
    // by reference, and the inherited handler is skipped so that the same Enter is not handled a
    // second time. Other keys and other fields take the inherited path.
    if (key == QChar(13) && (sender == edtCargoAcompanhante || sender == edtCargoAcompanhante2)) {
        key = QChar();
        btnGravarClick(btnGravar);
        return;
    }
    TfrmPadraoFilho::FormKeyPress(sender, key);
}

// The name is the one field checked here. On refusal the focus goes back to it, so the user can
// correct it directly.
bool TfrmAnaliseRiscoSetor::Valida()
{
    if (!Texto(nar::cdsSetor::Campo::SETNOME).isEmpty())
        return true;
    qv::showMessage({qv::MessageIcon::Question, QStringLiteral("Atenção"), QStringLiteral("Nome de Setor inválido!"),
        qv::Ok, qv::Ok});
    edtSetNome->setFocus(Qt::OtherFocusReason);
    return false;
}

// An edited row already has its key, so this concerns new rows alone. The name is read as an
// argument, before LocalizaGravado closes the set and the current row is lost.
void TfrmAnaliseRiscoSetor::DepoisDeAplicar(bool novo)
{
    if (novo)
        qv::risk::LocalizaGravado(Linha(), nar::cdsSetor::Campo::SETCODIGO, nar::cdsSetor::Campo::SETNOME,
            Texto(nar::cdsSetor::Campo::SETNOME));
}

// Names and positions come from the text of the edits, while the date and the documents come from
// the fields of the row. Each copy replaces the previous one entirely, blanks included.
void TfrmAnaliseRiscoSetor::btnCopiarClick()
{
    qv::risk::TAcompanhantesCopiados* editor = qv::risk::AcompanhantesDoEditor();
    if (!editor)
        return;
    const auto s = nar::cdsSetor(Linha());
    editor->sRepresentante = edtNomeAcompanhante->text();
    editor->sCargoRepresentante = edtCargoAcompanhante->text();
    editor->sRepresentante2 = edtNomeAcompanhante2->text();
    editor->sCargoRepresentante2 = edtCargoAcompanhante2->text();
    editor->dData = s.SETDATALEVANTAMENTO()->AsDateTime();
    editor->sTipoDoctoRep = s.SETTIPODOCACOMPANHANTE()->AsString();
    editor->sDoctoRep = s.SETDOCACOMPANHANTE()->AsString();
    editor->sTipoDoctoRep2 = s.SETTIPODOCACOMPANHANTE2()->AsString();
    editor->sDoctoRep2 = s.SETDOCACOMPANHANTE2()->AsString();
}

void TfrmAnaliseRiscoSetor::btnColarClick()
{
    qv::risk::TAcompanhantesCopiados* editor = qv::risk::AcompanhantesDoEditor();
    if (!editor)
        return;
    const auto s = nar::cdsSetor(Linha());
    // Fields can be assigned only in edit or insert state, so a row that is just being browsed is
    // put in edit first.
    if (!qv::data::Editando(s))
        s->Edit();
    // All eight companion fields are overwritten: a second companion left blank in the copied
    // sector also blanks the one here.
    s.SETNOMEACOMPANHANTE()->SetValue(editor->sRepresentante);
    s.SETCARGOACOMPANHANTE()->SetValue(editor->sCargoRepresentante);
    s.SETTIPODOCACOMPANHANTE()->SetValue(editor->sTipoDoctoRep);
    s.SETDOCACOMPANHANTE()->SetValue(editor->sDoctoRep);
    s.SETNOMEACOMPANHANTE2()->SetValue(editor->sRepresentante2);
    s.SETCARGOACOMPANHANTE2()->SetValue(editor->sCargoRepresentante2);
    s.SETTIPODOCACOMPANHANTE2()->SetValue(editor->sTipoDoctoRep2);
    s.SETDOCACOMPANHANTE2()->SetValue(editor->sDoctoRep2);
    // The survey date is pasted too. An invalid date stands for "no date" and empties the field
    // instead of keeping the one that was there.
    if (editor->dData.isValid())
        s.SETDATALEVANTAMENTO()->SetAsDateTime(editor->dData);
    else
        s.SETDATALEVANTAMENTO()->Clear();
}

// --- the choice of the active analysis -------------------------------------------------

TfrmSetPosto::TfrmSetPosto(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmSetPosto"));
    SetCaption(QStringLiteral("Novo Setor - Posto de Trabalho"));
    resize(440, 140);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Selecione o posto de trabalho:"), this));
    lcbPosto = new qv::ui::TDBLookupComboBox(this);
    lcbPosto->setObjectName(QStringLiteral("lcbPosto"));
    lcbPosto->SetListSource(new qv::data::TDataSource(dmArqAnaliseRisco->cdsConsAnaliseAtiva, this));
    lcbPosto->SetKeyField(nar::cdsConsAnaliseAtiva::Campo::ANACODIGO);
    lcbPosto->SetListField(nar::cdsConsAnaliseAtiva::Campo::POSNOME);
    // The list is filled while the dialog is built, so the caller must open cdsConsAnaliseAtiva
    // for the company beforehand, as btnNovoSetorClick does.
    lcbPosto->RefreshList();
    // Nothing is preselected, so the user has to choose the workplace deliberately.
    lcbPosto->setCurrentIndex(-1);
    lay->addWidget(lcbPosto);
    lay->addStretch(1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    btnCancelar = BotaoPadrao(this, "btnCancelar", QStringLiteral("Cancelar"), 1);
    btnOK = Botao(this, "btnOK", QStringLiteral("OK"), 1, &TfrmSetPosto::btnOKClick, QColor(0x00, 0x80, 0x00));
    connect(btnCancelar, &QPushButton::clicked, this, [this] { SetModalResult(qv::ui::mrCancel); });
    h->addWidget(btnCancelar);
    h->addWidget(btnOK);
    lay->addLayout(h);
}

// An empty choice converts to 0, which btnOKClick refuses.
int TfrmSetPosto::AnaCodigo() const
{
    return lcbPosto->KeyValue().toInt();
}

void TfrmSetPosto::btnOKClick()
{
    // The modal result is not set on refusal, so the dialog stays open. A caller that receives
    // mrOk can count on a code above 0.
    if (AnaCodigo() <= 0) {
        MsgInformacao(QStringLiteral("Selecione o posto de trabalho!"));
        lcbPosto->setFocus(Qt::OtherFocusReason);
        return;
    }
    SetModalResult(qv::ui::mrOk);
}

// --- the sector search -----------------------------------------------------------------

TfrmSetorPesquisa::TfrmSetorPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmSetorPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Setor"));
    resize(760, 540);
    pnlTop->hide();
    dsDados->SetDataSet(dmArqConsulta->DataSet(ncs::cdsSetor::Nome));
    grdDados->AddColumn(ncs::cdsSetor::Campo::SETCODIGO, QStringLiteral("Código"), 80);
    grdDados->AddColumn(ncs::cdsSetor::Campo::SETOR, QStringLiteral("Setor"));
    auto* lay = static_cast<QVBoxLayout*>(pnlGrade->layout());
    lay->addWidget(new QLabel(QStringLiteral("Funções do Setor"), pnlGrade));
    grdFuncao = new qv::ui::TDBGrid(pnlGrade);
    grdFuncao->setObjectName(QStringLiteral("grdFuncao"));
    // The data source has the form as its parent and is destroyed with it; the set itself belongs
    // to the data module.
    grdFuncao->SetDataSource(new qv::data::TDataSource(dmArqConsulta->DataSet(ncs::cdsGheFuncao::Nome), this));
    grdFuncao->AddColumn(ncs::cdsGheFuncao::Campo::GHENOME, QStringLiteral("GHE"), 200);
    grdFuncao->AddColumn(ncs::cdsGheFuncao::Campo::FCONOME, QStringLiteral("Função"), 220);
    grdFuncao->AddColumn(ncs::cdsGheFuncao::Campo::CGONOME, QStringLiteral("Cargo"));
    lay->addWidget(grdFuncao);
    connect(grdFuncao, &qv::ui::TDBGrid::OnDblClick, this,
        [this] { Protegido([this] { grdDadosDBTableView1DblClick(grdFuncao); }); });
    btnNovoSetor = Botao(pnlBottom, "btnNovoSetor", QStringLiteral("Novo Setor"), 4001002,
        &TfrmSetorPesquisa::btnNovoSetorClick, CorBotaoNovo());
    btnNovaFuncao = Botao(pnlBottom, "btnNovaFuncao", QStringLiteral("Nova Função"), 4001007,
        &TfrmSetorPesquisa::btnNovaFuncaoClick, CorBotaoNovo());
    auto* lb = static_cast<QBoxLayout*>(pnlBottom->layout());
    lb->insertWidget(0, btnNovoSetor);
    lb->insertWidget(1, btnNovaFuncao);
}

// An empty list has no row to ask, so the company falls back to the parameter of the query. A list
// opened for company 7 without sectors still gives 7, and the first sector can be added.
int TfrmSetorPesquisa::empresa() const
{
    TClientDataSet* s = dmArqConsulta->DataSet(ncs::cdsSetor::Nome);
    if (s->Active() && !s->IsEmpty())
        return s->FieldByName(ncs::cdsSetor::Campo::EMPCODIGO)->AsInteger();
    return s->Params().ParamByName(ncs::cdsSetor::Param::EMPCODIGO).Value.toInt();
}

// Reopening loses the cursor position, hence the Locate on the sector's key. A null sector leaves
// the cursor where opening put it.
void TfrmSetorPesquisa::reabre(int empresa, const QVariant& setor)
{
    TClientDataSet* s = dmArqConsulta->DataSet(ncs::cdsSetor::Nome);
    qv::data::Reabre(s, {{ncs::cdsSetor::Param::EMPCODIGO, empresa}});
    if (!setor.isNull())
        s->Locate(ncs::cdsSetor::Campo::SETCODIGO, setor);
}

void TfrmSetorPesquisa::btnNovoSetorClick()
{
    TClientDataSet* setores = dmArqConsulta->DataSet(ncs::cdsSetor::Nome);
    // The company and the current sector are read before anything is reopened; the sector is also
    // the place to return to if the edit is cancelled.
    const int emp = empresa();
    const QVariant atual = qv::data::ValorAtual(setores, ncs::cdsSetor::Campo::SETCODIGO);
    qv::data::Reabre(dmArqAnaliseRisco->cdsConsAnaliseAtiva, {{nar::cdsConsAnaliseAtiva::Param::EMPCODIGO, emp}});
    if (!atual.isNull())
        AbreDadosAnaliseRisco(qv::data::ValorAtual(setores, ncs::cdsSetor::Campo::ANACODIGO).toInt());
    int analise = 0;
    {
        auto posto = std::make_unique<TfrmSetPosto>(nullptr);
        // Cancelling here leaves before any row is inserted, so there is nothing to undo and the
        // list is not reopened.
        if (posto->ShowModal() != qv::ui::mrOk)
            return;
        analise = posto->AnaCodigo();
    }
    // The sector goes into the chosen analysis (that analysis's sets loaded).
    AbreDadosAnaliseRisco(analise);
    const auto s = nar::cdsSetor(dmArqAnaliseRisco->cdsSetor);
    s->Insert();
    // Key 0 marks the row as not yet saved; it is the value LocalizaGravado tests for after the
    // row is applied.
    s.SETCODIGO()->SetAsInteger(0);
    s.ANACODIGO()->SetAsInteger(analise);
    s.EMPCODIGO()->SetAsInteger(emp);
    // Starting from the old sector covers cancelling: the list then returns to it. After mrOk the
    // key is read from the row that DepoisDeAplicar made current.
    QVariant novo = atual;
    {
        auto dlg = std::make_unique<TfrmAnaliseRiscoSetor>(nullptr);
        if (dlg->Executa() == qv::ui::mrOk)
            novo = qv::data::ValorAtual(s, nar::cdsSetor::Campo::SETCODIGO);
    }
    reabre(emp, novo);
}

void TfrmSetorPesquisa::btnNovaFuncaoClick()
{
    TClientDataSet* setores = dmArqConsulta->DataSet(ncs::cdsSetor::Nome);
    const int emp = empresa();
    const QVariant setor = qv::data::ValorAtual(setores, ncs::cdsSetor::Campo::SETCODIGO);
    // The guard reopens the list on every way out, including the early return and an exception. It
    // holds the sector by reference, so that variable must stay declared before it. The dialog is
    // declared later and is thus destroyed before the list is reopened.
    const auto refresca = qScopeGuard([this, emp, &setor] { reabre(emp, setor); });
    if (setor.isNull()) {
        MensagemErro(QStringLiteral("Não existe setor cadastrado. Para cadastrar uma função, é necessário cadastrar "
                                    "um setor na tela de Analise de Risco no menu Técnico."),
            QStringLiteral("Atenção"));
        return;
    }
    AbreDadosAnaliseRisco(qv::data::ValorAtual(setores, ncs::cdsSetor::Campo::ANACODIGO).toInt());
    // The GHE set is narrowed to this sector first, because the new function takes its GHE from
    // the current row of that set further down.
    qv::data::Reabre(dmArqAnaliseRisco->cdsGHE, {{nar::cdsGHE::Param::SETCODIGO, setor}});
    auto dlg = std::make_unique<TfrmAnaliseRiscoFuncao>(nullptr);
    // Both codes are set before the dialog runs; left at 0, it would take them from the current
    // GHE and analysis.
    dlg->iSetCodigo = setor.toInt();
    dlg->iEmpCodigo = emp;
    const auto f = nar::cdsGHEFuncao(dmArqAnaliseRisco->cdsGHEFuncao);
    f->Insert();
    f.FCOCODIGO()->SetAsInteger(0);
    // The six headcounts by sex and age band start at 0, so a group the user does not fill in
    // counts as nobody rather than as null.
    for (qv::data::TField* c : {f.FCOQTDHOMEMM18(), f.FCOQTDHOMEM18A45(), f.FCOQTDHOMEMM45(), f.FCOQTDMULHERM18(),
             f.FCOQTDMULHER18A45(), f.FCOQTDMULHERM45()})
        c->SetAsInteger(0);
    f.GHECODIGO()->SetValue(qv::data::ValorAtual(dmArqAnaliseRisco->cdsGHE, nar::cdsGHE::Campo::GHECODIGO));
    f.SETCODIGO()->SetValue(setor);
    dlg->Executa(true);
}

#include "moc_analiseriscosetor.cpp"
