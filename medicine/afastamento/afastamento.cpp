/*
 * Adds and edits an employee's absence through a four-page wizard over the clinical module's data
 * sets, and links a sick note to it. ManterAfastamento makes sure the right rows are open, appends
 * or locates the absence, and shows the form. Most controls are bound to the absence row and write
 * to it directly, while the two burden lists are copied in when their page opens and copied out on
 * finishing. Saving posts the absence and then applies the employee's data set, which carries it
 * to the server; links are applied on their own and need an absence that already has a key. What
 * was sent is remembered in bAlterou, which becomes the result for the caller.
 */
#include "medicine/afastamento/afastamento.h"
#include "medicine/afastamento/assistente.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/util/mensagens.h"
#include "esocial/catalog/ArqeSocial.h"
#include "medicine/afastamento/atestado.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/tabelasesocial/moduloesocial.h"
#include "medicine/tabelasesocial/pesquisas.h"
#include "platform/data/applyguard.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/funcionario/clinico.h"
#include "registry/pesquisas/funcionarioconsulta.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using namespace qv::ui;
namespace clinicoAfa = catalogo::ArqClinico;
namespace ncs = catalogo::ArqConsulta;
namespace esocialAfa = catalogo::ArqeSocial;

namespace {

// This and the two functions below ask the clinical module for the data set at each call, so the
// wizard and the free functions share the same current row and edit state.
clinicoAfa::cdsFuncionario funcionarioAfa()
{
    return qv::registry::Clinico<clinicoAfa::cdsFuncionario>();
}

clinicoAfa::cdsFunAfastamento afastamentoAfa()
{
    return qv::registry::Clinico<clinicoAfa::cdsFunAfastamento>();
}

clinicoAfa::cdsFunAfastamentoAtestado vinculosAfa()
{
    return qv::registry::Clinico<clinicoAfa::cdsFunAfastamentoAtestado>();
}

const QStringList& onusCessao()
{
    // The order matters: an entry's position plus one is the code stored in the row, so a new
    // entry can go only at the end.
    static const QStringList l{QStringLiteral("1 - Ônus do Cedente"), QStringLiteral("2 - Ônus do Cessionário"),
        QStringLiteral("3 - Ônus do Cedente e Cessionário")};
    return l;
}

const QStringList& onusRemuneracao()
{
    // Stored by position like the list above, so the numbers in the texts have to match the order
    // of the entries.
    static const QStringList l{QStringLiteral("1 - Apenas do Empregador"), QStringLiteral("2 - Apenas do Sindicato"),
        QStringLiteral("3 - Parte do Empregador, sendo a diferença e/ou complementação salarial") + QLatin1Char(' ')
            + QStringLiteral("paga pelo Sindicato")};
    return l;
}

// A burden code is the position of its entry (1 to 3); 0 is none.
void mostraOnus(TComboBox* cbx, TField* campo)
{
    // A null field counts as 0. Code 2 selects index 1, while 0 or a code beyond the list, such as
    // 4, gives -1 and leaves nothing selected.
    const int v = campo->IsNull() ? 0 : campo->AsInteger();
    cbx->SetItemIndex(v >= 1 && v <= cbx->count() ? v - 1 : -1);
}

int onusEscolhido(const TComboBox* cbx)
{
    // The inverse of mostraOnus: index 2 gives code 3, and no selection (-1) gives 0. A code
    // outside the list is therefore saved back as 0 once it has been shown.
    return cbx->ItemIndex() < 0 ? 0 : cbx->ItemIndex() + 1;
}

} // namespace

bool AbreFuncionarioClinico(int pFunCodigo)
{
    const auto f = funcionarioAfa();
    // The record is queried again only when none is open or another employee's is. If it is
    // already the right one, it stays as it is, with its position and any pending edits.
    if (!qv::registry::TemLinha(f) || f.FUNCODIGO()->AsInteger() != pFunCodigo)
        qv::data::Reabre(f,
            {{clinicoAfa::cdsFuncionario::Param::FEADATA, QDateTime(qv::sys::Clock::today(), QTime(0, 0))},
                {clinicoAfa::cdsFuncionario::Param::FUNCODIGO, pFunCodigo}});
    // No row after the query means that the code matched no employee; the user is told here, so
    // callers only need to stop.
    if (f->IsEmpty()) {
        MensagemErro(QStringLiteral("Funcionário não encontrado!"), QStringLiteral("Atenção"));
        return false;
    }
    return true;
}

int EscolheFuncionario()
{
    TfrmFuncionarioConsulta frm;
    // Cancelling the search gives 0, which callers treat as no employee.
    if (frm.ShowModal() != mrOk)
        return 0;
    // The choice is not returned by the form: it is the current row of the search data set, read
    // after the dialog has closed.
    const ncs::cdsConsFuncionario escolhido(dmArqConsulta->DataSet(ncs::cdsConsFuncionario::Nome));
    if (!qv::registry::TemLinha(escolhido))
        return 0;
    return escolhido.FUNCODIGO()->AsInteger();
}

void NovoAfastamento()
{
    // The identification of the employee whose record the absence belongs to.
    const auto f = funcionarioAfa();
    // The employee's record must be open on a row, since the values below are copied from it. The
    // new row is left in insert state: aplicaFuncionario posts it, and closing the wizard discards
    // it.
    const auto a = afastamentoAfa();
    a->Append();
    // Key 0 marks an absence the server has not numbered yet; btnAdicionarClick tests for it
    // before linking a note.
    a.AFACODIGO()->SetAsInteger(0);
    a.FUNCODIGO()->SetValue(f.FUNCODIGO()->Value());
    a.FUNNOME()->SetValue(f.FUNNOME()->Value());
    a.FUNCPF()->SetValue(f.FUNCPF()->Value());
    a.FUNNIT()->SetValue(f.FUNNIT()->Value());
    a.FUNMATRICULA()->SetValue(f.FUNMATRICULA()->Value());
    a.EMPCNPJ()->SetValue(f.EMPCNPJ()->Value());
    a.EMPRAZAOSOCIAL()->SetValue(f.EMPRAZAOSOCIAL()->Value());
}

TfrmFunAfastamentoWizard::TfrmFunAfastamentoWizard(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFunAfastamentoWizard"));
    SetCaption(QStringLiteral("Funcionário - Inclusão e Manutenção de Afastamentos"));
    resize(680, 460);
    // One data source over the absence serves the bound controls of the identification, absence
    // and complementary pages. The sick note grid has its own, further down.
    qv::data::TDataSource* fonte = qv::registry::FonteClinico("dsFunAfastamento");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pcAtestado = new TActivePageControl(this);
    pcAtestado->setObjectName(QStringLiteral("pcAtestado"));
    pcAtestado->MensagemSaida = false;
    lay->addWidget(pcAtestado);
    // The three flags choose the page's previous, next and finish buttons. The first page has no
    // way back, and only the last one can finish, which is the page ClickBotao checks for.
    tsIdentificacao = qv::medicine::PaginaAssistente(
        pcAtestado, "tsIdentificacao", QStringLiteral("Identificação"), false, true, false);
    tsAfastamento
        = qv::medicine::PaginaAssistente(pcAtestado, "tsAfastamento", QStringLiteral("Afastamento"), true, true, false);
    tsAtestados
        = qv::medicine::PaginaAssistente(pcAtestado, "tsAtestados", QStringLiteral("Atestados"), true, true, false);
    tsComplementar = qv::medicine::PaginaAssistente(
        pcAtestado, "tsComplementar", QStringLiteral("Dados Complementares"), true, false, true);

    using C = clinicoAfa::cdsFunAfastamento::Campo;
    // Binds an edit to the absence row, so the calls below name only the parent, the object name
    // and the field.
    auto edit = [&](QWidget* pai, const char* nome, QLatin1String campo, bool somenteLeitura = false) {
        return qv::medicine::EditAssistente(pai, nome, fonte, campo, somenteLeitura);
    };
    const auto grade = qv::medicine::GradePaginaAssistente;
    const auto rotulo = qv::medicine::RotuloAssistente;

    // Identification.
    {
        auto* g = grade(tsIdentificacao);
        edtFunNome = edit(tsIdentificacao, "edtFunNome", C::FUNNOME, true);
        edtFunCPF = edit(tsIdentificacao, "edtFunCPF", C::FUNCPF, true);
        edtFunMatricula = edit(tsIdentificacao, "edtFunMatricula", C::FUNMATRICULA, true);
        edtFunNIT = edit(tsIdentificacao, "edtFunNIT", C::FUNNIT, true);
        edtEmpCNPJ = edit(tsIdentificacao, "edtEmpCNPJ", C::EMPCNPJ, true);
        edtEmpRazaoSocial = edit(tsIdentificacao, "edtEmpRazaoSocial", C::EMPRAZAOSOCIAL, true);
        // Enabled only where the access rules enable every button (tag 0).
        btnConsFuncionario = Botao(tsIdentificacao, "btnConsFuncionario", QStringLiteral("..."), 0,
            &TfrmFunAfastamentoWizard::btnConsFuncionarioClick, {}, false);
        btnConsFuncionario->setFixedWidth(32);
        btnConsFuncionario->setEnabled(false);
        g->addWidget(rotulo(QStringLiteral("Funcionário"), edtFunNome), 0, 0, 1, 3);
        auto* nome = new QHBoxLayout;
        nome->addWidget(edtFunNome, 1);
        nome->addWidget(btnConsFuncionario);
        g->addLayout(nome, 1, 0, 1, 3);
        g->addWidget(rotulo(QStringLiteral("CPF"), edtFunCPF), 2, 0);
        g->addWidget(rotulo(QStringLiteral("Matricula"), edtFunMatricula), 2, 1);
        g->addWidget(rotulo(QStringLiteral("NIS"), edtFunNIT), 2, 2);
        g->addWidget(edtFunCPF, 3, 0);
        g->addWidget(edtFunMatricula, 3, 1);
        g->addWidget(edtFunNIT, 3, 2);
        g->addWidget(rotulo(QStringLiteral("CNPJ"), edtEmpCNPJ), 4, 0);
        g->addWidget(rotulo(QStringLiteral("Razão Social"), edtEmpRazaoSocial), 4, 1, 1, 2);
        g->addWidget(edtEmpCNPJ, 5, 0);
        g->addWidget(edtEmpRazaoSocial, 5, 1, 1, 2);
        g->setRowStretch(6, 1);
    }
    // Absence.
    {
        auto* g = grade(tsAfastamento);
        deDataIni = new TDBDateEdit(tsAfastamento);
        deDataIni->setObjectName(QStringLiteral("deDataIni"));
        deDataFim = new TDBDateEdit(tsAfastamento);
        deDataFim->setObjectName(QStringLiteral("deDataFim"));
        for (auto [d, campo] : {std::pair{deDataIni, C::AFADATAINI}, std::pair{deDataFim, C::AFADATAFIM}}) {
            d->SetDataSource(fonte);
            d->SetDataField(campo);
        }
        // Read-only because the reason is picked in a search: btnPesqMotivoClick sets the code
        // together with this description, and typing here would let the two differ.
        edtMotivo = edit(tsAfastamento, "edtMotivo", C::MOADESCRICAO, true);
        SetHelpKeyword(edtMotivo, QStringLiteral("<>''"));
        SetHint(edtMotivo, QStringLiteral("Motivo do Afastamento"));
        btnPesqMotivo = Botao(tsAfastamento, "btnPesqMotivo", QStringLiteral("..."), 1,
            &TfrmFunAfastamentoWizard::btnPesqMotivoClick, {}, false);
        btnPesqMotivo->setFixedWidth(32);
        mmoObservacao = new TDBMemo(tsAfastamento);
        mmoObservacao->setObjectName(QStringLiteral("mmoObservacao"));
        mmoObservacao->SetDataSource(fonte);
        mmoObservacao->SetDataField(C::AFADESCRICAO);
        chkMesmoMotivo = new TDBCheckBox(
            QStringLiteral("O afastamento decorre de mesmo motivo de afastamento anterior"), tsAfastamento);
        chkMesmoMotivo->setObjectName(QStringLiteral("chkMesmoMotivo"));
        // The field holds "1" when checked and "0" when not.
        chkMesmoMotivo->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        chkMesmoMotivo->SetDataSource(fonte);
        chkMesmoMotivo->SetDataField(C::AFAMSMMOTIVO);
        cbxTipoAcidente = new TDBLookupComboBox(tsAfastamento);
        cbxTipoAcidente->setObjectName(QStringLiteral("cbxTipoAcidente"));
        // The list comes from the eSocial data set that pcAtestadoChange reopens when this page is
        // shown; the row stores the code while the user sees the description.
        cbxTipoAcidente->SetListSource(qv::medicine::FonteESocial("dsConsTpAcidTrans"));
        cbxTipoAcidente->SetKeyField(esocialAfa::cdsConsTpAcidTrans::Campo::TATCODIGO);
        cbxTipoAcidente->SetListField(esocialAfa::cdsConsTpAcidTrans::Campo::TATDESCRICAO);
        cbxTipoAcidente->SetDataSource(fonte);
        cbxTipoAcidente->SetDataField(C::TATCODIGO);
        g->addWidget(rotulo(QStringLiteral("Data de Início"), deDataIni), 0, 0);
        g->addWidget(rotulo(QStringLiteral("Data de Término"), deDataFim), 0, 1);
        g->addWidget(deDataIni, 1, 0);
        g->addWidget(deDataFim, 1, 1);
        g->addWidget(rotulo(QStringLiteral("Motivo do Afastamento"), edtMotivo), 2, 0, 1, 3);
        auto* motivo = new QHBoxLayout;
        motivo->addWidget(edtMotivo, 1);
        motivo->addWidget(btnPesqMotivo);
        g->addLayout(motivo, 3, 0, 1, 3);
        g->addWidget(rotulo(QStringLiteral("Observação"), mmoObservacao), 4, 0, 1, 3);
        g->addWidget(mmoObservacao, 5, 0, 1, 3);
        g->addWidget(chkMesmoMotivo, 6, 0, 1, 3);
        g->addWidget(rotulo(QStringLiteral("Tipo do Acidente de Transito"), cbxTipoAcidente), 7, 0, 1, 2);
        g->addWidget(cbxTipoAcidente, 8, 0, 1, 2);
        g->setColumnStretch(2, 1);
        g->setRowStretch(9, 1);
    }
    // The linked sick note.
    {
        auto* g = grade(tsAtestados);
        // Created here over the links data set and owned by the wizard, unlike the absence's
        // source, which is obtained from the clinical module.
        dsFunAfastamentoAtestado = new qv::data::TDataSource(vinculosAfa(), this);
        grdAtestado = new TDBGrid(tsAtestados);
        grdAtestado->setObjectName(QStringLiteral("grdAtestado"));
        grdAtestado->SetDataSource(dsFunAfastamentoAtestado);
        grdAtestado->AddColumn(clinicoAfa::cdsFunAfastamentoAtestado::Campo::ATSCID, QStringLiteral("CID"), 80);
        grdAtestado->AddColumn(
            clinicoAfa::cdsFunAfastamentoAtestado::Campo::ATSDESCRICAO, QStringLiteral("Descrição"), 280);
        grdAtestado->AddColumn(clinicoAfa::cdsFunAfastamentoAtestado::Campo::ATSDATA, QStringLiteral("Data"), 90);
        grdAtestado->AddColumn(
            clinicoAfa::cdsFunAfastamentoAtestado::Campo::ATSDIAAFASTDO, QStringLiteral("Dias Afastado"), 90);
        btnAdicionar = Botao(
            tsAtestados, "btnAdicionar", QStringLiteral("Adicionar"), 1, &TfrmFunAfastamentoWizard::btnAdicionarClick);
        btnRemover = Botao(
            tsAtestados, "btnRemover", QStringLiteral("Remover"), 1, &TfrmFunAfastamentoWizard::btnRemoverClick);
        auto* botoes = new QHBoxLayout;
        botoes->addWidget(btnAdicionar);
        botoes->addWidget(btnRemover);
        botoes->addStretch(1);
        g->addLayout(botoes, 0, 0);
        g->addWidget(grdAtestado, 1, 0);
    }
    // Cession and union mandate.
    {
        auto* g = grade(tsComplementar);
        auto* cessao
            = new QGroupBox(QStringLiteral("Afastamento por cessão ou requisição do trabalhador"), tsComplementar);
        auto* sindicato
            = new QGroupBox(QStringLiteral("Afastamento para exercício de mandato sindical"), tsComplementar);
        edtCNPJCessao = edit(cessao, "edtCNPJCessao", C::AFACNPJCESSAO);
        edtCNPJSindicato = edit(sindicato, "edtCNPJSindicato", C::AFACNPJSINDICATO);
        // Neither burden list is bound to a field. pcAtestadoChange selects the entry from the row
        // and ClickBotao writes it back, so a change of selection alone does not touch the
        // absence.
        cbxOnusCessao = new TComboBox(cessao);
        cbxOnusCessao->setObjectName(QStringLiteral("cbxOnusCessao"));
        cbxOnusCessao->SetStyleList(true);
        cbxOnusCessao->SetItems(onusCessao());
        cbxOnusRemuneracao = new TComboBox(sindicato);
        cbxOnusRemuneracao->setObjectName(QStringLiteral("cbxOnusRemuneracao"));
        cbxOnusRemuneracao->SetStyleList(true);
        cbxOnusRemuneracao->SetItems(onusRemuneracao());
        auto* gc = new QGridLayout(cessao);
        gc->addWidget(rotulo(QStringLiteral("CNPJ da cessão/requisição"), edtCNPJCessao), 0, 0);
        gc->addWidget(rotulo(QStringLiteral("Ônus da cessão/requisição"), cbxOnusCessao), 0, 1);
        gc->addWidget(edtCNPJCessao, 1, 0);
        gc->addWidget(cbxOnusCessao, 1, 1);
        gc->setColumnStretch(1, 1);
        auto* gs = new QGridLayout(sindicato);
        gs->addWidget(rotulo(QStringLiteral("CNPJ do Sindicato"), edtCNPJSindicato), 0, 0);
        gs->addWidget(rotulo(QStringLiteral("Ônus da Remuneração"), cbxOnusRemuneracao), 0, 1);
        gs->addWidget(edtCNPJSindicato, 1, 0);
        gs->addWidget(cbxOnusRemuneracao, 1, 1);
        gs->setColumnStretch(1, 1);
        g->addWidget(cessao, 0, 0);
        g->addWidget(sindicato, 1, 0);
        g->setRowStretch(2, 1);
    }

    // The four pages share one handler, which tells them apart by the active page.
    for (TActiveTabSheet* p : {tsIdentificacao, tsAfastamento, tsAtestados, tsComplementar})
        p->ClickBotao = [this](QObject* s, TbBotao b) { Protegido([&] { ClickBotao(s, b); }); };
    connect(pcAtestado, &TPageControl::OnChange, this, [this] { Protegido([this] { pcAtestadoChange(); }); });
}

void TfrmFunAfastamentoWizard::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The wizard opens on the identification page, whichever page was active before.
    pcAtestado->SetActivePage(tsIdentificacao);
}

void TfrmFunAfastamentoWizard::pcAtestadoChange()
{
    TTabSheet* p = pcAtestado->ActivePage();
    if (p == tsAfastamento) {
        // Closed and opened again each time the page is entered, so that the lookup shows the
        // accident types as they are now.
        TClientDataSet* tipos = qv::medicine::ESocial(esocialAfa::cdsConsTpAcidTrans::Nome.data());
        tipos->Close();
        tipos->Open();
    } else if (p == tsComplementar) {
        const auto a = afastamentoAfa();
        // Must happen before the user can finish from this page: ClickBotao stores whatever the
        // lists show, and without this step it would overwrite saved burden codes with 0. Coming
        // back to the page selects the stored codes again, dropping choices not yet saved.
        mostraOnus(cbxOnusCessao, a.AFAONUSCESSAO());
        mostraOnus(cbxOnusRemuneracao, a.AFAONUSREMUNERACAO());
    }
}

bool TfrmFunAfastamentoWizard::aplicaFuncionario()
{
    // Comes before the Post, as anything the controls wrote afterwards would miss the row being
    // sent.
    qv::medicine::GravaControlesVinculados(this);
    const auto a = afastamentoAfa();
    // Posting is valid only while the row is being edited or inserted; a row already posted goes
    // straight to the apply.
    if (qv::data::Editando(a))
        a->Post();
    // The absence is sent through the employee's data set, not by an apply of its own. With 0
    // errors allowed, any refused record makes the result non-zero and the save counts as failed.
    if (funcionarioAfa()->ApplyUpdates(0) != 0)
        return false;
    // Set only after the server accepted the data, since callers use it to learn whether anything
    // changed.
    bAlterou = true;
    return true;
}

void TfrmFunAfastamentoWizard::ClickBotao(QObject*, TbBotao botao)
{
    if (botao == TbBotao::bFechar) {
        // The absence is discarded before the employee's record, through which it would be sent.
        qv::registry::DescartaAlteracoes(afastamentoAfa());
        qv::registry::DescartaAlteracoes(funcionarioAfa());
        // Closing drops only what is still pending. If the absence was already saved to link a
        // sick note, the result is still mrOk.
        SetModalResult(bAlterou ? mrOk : mrCancel);
        return;
    }
    // Buttons other than close and finish need nothing from this handler.
    if (botao == TbBotao::bFinalzar && pcAtestado->ActivePage() == tsComplementar) {
        const auto a = afastamentoAfa();
        // The row can be out of edit state here, for instance when an existing absence was opened
        // and nothing typed, and the fields accept values only while it is edited.
        if (!qv::data::Editando(a))
            a->Edit();
        a.AFAONUSCESSAO()->SetAsInteger(onusEscolhido(cbxOnusCessao));
        a.AFAONUSREMUNERACAO()->SetAsInteger(onusEscolhido(cbxOnusRemuneracao));
        // A refusal (shown by the clinical module) keeps the wizard open.
        if (!aplicaFuncionario())
            return;
        // Reached only after a successful save, so mrOk here means the absence is on the server.
        SetModalResult(mrOk);
        Close();
    }
}

void TfrmFunAfastamentoWizard::btnConsFuncionarioClick()
{
    const int funcionario = EscolheFuncionario();
    if (funcionario <= 0)
        return;
    // The absence begun for the previous employee goes first, then that employee's own changes;
    // otherwise they would still be pending when the record is opened for another one.
    qv::registry::DescartaAlteracoes(afastamentoAfa());
    qv::registry::DescartaAlteracoes(funcionarioAfa());
    // Reopened even if the same employee was chosen, unlike in AbreFuncionarioClinico, because the
    // discarded absence has to be started afresh.
    qv::data::Reabre(funcionarioAfa(),
        {{clinicoAfa::cdsFuncionario::Param::FEADATA, QDateTime(qv::sys::Clock::today(), QTime(0, 0))},
            {clinicoAfa::cdsFuncionario::Param::FUNCODIGO, funcionario}});
    // Without an employee row there is no identification to copy, so no absence is appended.
    if (qv::registry::TemLinha(funcionarioAfa()))
        NovoAfastamento();
}

void TfrmFunAfastamentoWizard::btnPesqMotivoClick()
{
    TfrmMotivoAfastamentoConsulta frm(this);
    // Leaves the absence untouched when the search is cancelled or closes without a current row.
    if (frm.ShowModal() != mrOk || !qv::registry::TemLinha(frm.DataSet()))
        return;
    const auto a = afastamentoAfa();
    if (!qv::data::Editando(a))
        a->Edit();
    // Read while the search form still exists, as the data set is reached through it.
    const esocialAfa::cdsConsTab18 motivo(frm.DataSet());
    // Code and description are set together: the code identifies the reason, and the description
    // is what the read-only edit shows.
    a.MOACODIGO()->SetValue(motivo.MOACODIGO()->Value());
    a.MOADESCRICAO()->SetValue(motivo.MOADESCRICAO()->Value());
}

void TfrmFunAfastamentoWizard::btnAdicionarClick()
{
    // Links a sick note in three steps: make sure the absence has a server key, let the user pick
    // a note of the same employee, then write the link and apply it at once. Leaving at any step
    // before the last keeps the existing link.
    const auto a = afastamentoAfa();
    if (!qv::registry::TemLinha(a))
        return;
    // A link needs the absence on the server: a new one is saved first, and
    // without that nothing is linked.
    if (a->State() == qv::data::DataSetState::Insert || a.AFACODIGO()->AsInteger() <= 0) {
        // Declining stops here with the absence still unsaved and in edit, so nothing typed is
        // lost.
        if (!MsgConfirma(
                QStringLiteral("Para relacioar um Atestado, é necessário gravar o afastamento. Confirma a gravação?")))
            return;
        if (!aplicaFuncionario())
            return;
        // The apply alone is not enough: the link stores this key, so it must have come back from
        // the server as a positive number.
        if (a.AFACODIGO()->AsInteger() <= 0) {
            MensagemErro(QStringLiteral("O afastamento não foi gravado; nenhum atestado foi relacionado."),
                QStringLiteral("Atenção"));
            return;
        }
        // Loads the links under the new key before the test for an existing link below, which
        // would otherwise look at rows fetched for another key.
        qv::data::Reabre(
            vinculosAfa(), {{clinicoAfa::cdsFunAfastamentoAtestado::Param::AFACODIGO, a.AFACODIGO()->Value()}});
        // Back in edit, so the next page's typing goes into the absence.
        a->Edit();
    }
    const clinicoAfa::cdsFunAfastamentoAtestado vinculo(vinculosAfa());
    // Kept in a variable because it decides twice: whether to warn now, and later whether to edit
    // the row or append one. An absence with a link has it overwritten rather than gaining a
    // second.
    const bool substitui = qv::registry::TemLinha(vinculo);
    if (substitui)
        MsgInformacao(QStringLiteral(
            "Já existe um atestado relacionado, o atestado atual será substituido pelo o novo que for selecionado."));
    // The absence's own employee is preferred; the open record is used when that field is null.
    const int funcionario
        = a.FUNCODIGO()->IsNull() ? funcionarioAfa().FUNCODIGO()->AsInteger() : a.FUNCODIGO()->AsInteger();
    if (PesquisaAtestado(funcionario) != mrOk)
        return;
    // As in EscolheFuncionario, the chosen note is the current row of the search data set after
    // the dialog closes.
    const ncs::cdsPesqFunAtestado nota(dmArqConsulta->DataSet(ncs::cdsPesqFunAtestado::Nome));
    if (!qv::registry::TemLinha(nota))
        return;
    // A refused link is dropped, not left to a later save.
    qv::data::ApplyGuard gravacao(vinculo);
    // Editing keeps the link's own key, so the server sees an update; a new link starts with key
    // 0.
    if (substitui) {
        vinculo->Edit();
    } else {
        vinculo->Append();
        // The server keys the new link.
        vinculo.FAACODIGO()->SetAsInteger(0);
    }
    // The first two values make the link, absence to note; the rest are copies of the note's data
    // for the grid.
    vinculo.AFACODIGO()->SetValue(a.AFACODIGO()->Value());
    vinculo.ATSCODIGO()->SetValue(nota.ATSCODIGO()->Value());
    vinculo.ATSCID()->SetValue(nota.ATSCID()->Value());
    vinculo.ATSDESCRICAO()->SetValue(nota.ATSDESCRICAO()->Value());
    vinculo.ATSDATA()->SetValue(nota.ATSDATA()->Value());
    if (!gravacao.apply())
        return;
    bAlterou = true;
    // Read again after the save, so that the grid shows the server's row, including the key of a
    // new link and the days away, which are not copied above.
    qv::data::Reabre(vinculo, {{clinicoAfa::cdsFunAfastamentoAtestado::Param::AFACODIGO, a.AFACODIGO()->Value()}});
}

void TfrmFunAfastamentoWizard::btnRemoverClick()
{
    // Removes the current link without asking, and sends the removal at once instead of waiting
    // for the wizard to finish.
    TClientDataSet* vinculo = vinculosAfa();
    if (!qv::registry::TemLinha(vinculo))
        return;
    // A refused removal puts the link back.
    qv::data::ApplyGuard gravacao(vinculo);
    vinculo->Delete();
    // A removal counts as a change only once the server has accepted it, so a later close reports
    // mrOk.
    if (gravacao.apply())
        bAlterou = true;
}

bool ManterAfastamento(int pFunCodigo, bool pIncluir, const QVariant& pAfaCodigo)
{
    if (pIncluir) {
        // From the main window no employee is given: he is asked for first.
        if (pFunCodigo <= 0)
            pFunCodigo = EscolheFuncionario();
        // Stops before the form is built when the search was cancelled or the employee does not
        // exist.
        if (pFunCodigo <= 0 || !AbreFuncionarioClinico(pFunCodigo))
            return false;
    }
    TfrmFunAfastamentoWizard frm;
    if (pIncluir) {
        NovoAfastamento();
    } else {
        // For an existing absence the employee code is not used: the caller must already have the
        // record open in the clinical module.
        const auto a = afastamentoAfa();
        // Moves only when a code is given and the current row is a different one. An empty variant
        // converts to 0, which leaves the current absence selected.
        if (pAfaCodigo.toInt() > 0 && qv::registry::TemLinha(a) && a.AFACODIGO()->AsInteger() != pAfaCodigo.toInt())
            a->Locate(clinicoAfa::cdsFunAfastamento::Campo::AFACODIGO, pAfaCodigo);
    }
    frm.ShowModal();
    // The flag is returned rather than the modal result, so a link saved along the way is reported
    // however the form was closed.
    return frm.bAlterou;
}
