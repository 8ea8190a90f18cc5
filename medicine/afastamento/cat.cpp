/*
 * Guides the user through a work-accident report in four pages: the accident, the place, the body
 * parts hit and the causing agents. ManterCAT opens the employee's record and puts the report in
 * insert or edit before the wizard is built, since the pages bind to that row. Moving on or
 * finishing posts the report and applies the employee's record, which carries it. Parts and agents
 * live in sets of their own, are applied row by row as they are added or removed, and need the
 * report's stored code first. bAlterou records that something was saved, and it is what ManterCAT
 * returns, however the wizard is closed.
 */
#include "medicine/afastamento/cat.h"

#include "core/cep/consultacep.h"
#include "core/util/mensagens.h"
#include "esocial/catalog/ArqeSocial.h"
#include "medicine/afastamento/afastamento.h"
#include "medicine/afastamento/assistente.h"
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
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/funcionario/clinico.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using namespace qv::ui;
namespace clinicoCat = catalogo::ArqClinico;
namespace esocialCat = catalogo::ArqeSocial;

namespace {

// The screen code the buttons of both lists carry.
constexpr int kTelaCatListas = 3001002;

clinicoCat::cdsFunCat relatorioCat()
{
    return qv::registry::Clinico<clinicoCat::cdsFunCat>();
}

clinicoCat::cdsFunCatParteAtingida partesCat()
{
    return qv::registry::Clinico<clinicoCat::cdsFunCatParteAtingida>();
}

clinicoCat::cdsFunCatAgenteCausador agentesCat()
{
    return qv::registry::Clinico<clinicoCat::cdsFunCatAgenteCausador>();
}

// Leaves a row already in insert or edit alone, so a new report stays an insert. Handlers call it
// just before they set fields, because a save through gravaCat posts the row and takes it out of
// edit.
void editaCat()
{
    const auto c = relatorioCat();
    if (!qv::data::Editando(c))
        c->Edit();
}

// `lista` supplies the choices and `chave` the value stored in `campo`. `mostra` may name several
// fields parted by semicolons, as the sick-note list does with date and description. With a null
// `fonte` the box is left unbound and only offers the list.
TDBLookupComboBox* listaCat(QWidget* pai, const char* nome, qv::data::TDataSource* fonte, QLatin1String campo,
    qv::data::TDataSource* lista, QLatin1String chave, const QString& mostra)
{
    auto* c = new TDBLookupComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->SetListSource(lista);
    c->SetKeyField(chave);
    c->SetListField(mostra);
    if (fonte) {
        c->SetDataSource(fonte);
        c->SetDataField(campo);
    }
    return c;
}

} // namespace

TfrmFunCatWizard::TfrmFunCatWizard(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFunCatWizard"));
    SetCaption(QStringLiteral("Funcionário - Manutenção e Inclusão de Acidente de Trabalho"));
    resize(720, 520);
    qv::data::TDataSource* fonte = qv::registry::FonteClinico("dsFunCat");
    using C = clinicoCat::cdsFunCat::Campo;
    // The fields are looked up in the set behind the source, so that set must exist by now; a
    // field it lacks is skipped. The mask keeps the colon in the text and uses a space for digits
    // not typed.
    for (QLatin1String campo : {C::CATHORA, C::CATHORASTRABANTES})
        if (auto* f = fonte->DataSet()->FindField(campo))
            f->SetEditMask(QStringLiteral("!90:00;1; "));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pcCat = new TActivePageControl(this);
    pcCat->setObjectName(QStringLiteral("pcCat"));
    pcCat->MensagemSaida = false;
    lay->addWidget(pcCat);
    // The three flags switch on the previous, next and finish buttons. The first page therefore
    // has no way back, and only the last one offers finish, in place of next.
    tsComunicacao = qv::medicine::PaginaAssistente(
        pcCat, "tsComunicacao", QStringLiteral("Comunicação de Acidente de Trabalho"), false, true, false);
    tsLocal = qv::medicine::PaginaAssistente(pcCat, "tsLocal", QStringLiteral("Local do Acidente"), true, true, false);
    tsPartes = qv::medicine::PaginaAssistente(pcCat, "tsPartes", QStringLiteral("Partes Atingidas"), true, true, false);
    tsAgentes
        = qv::medicine::PaginaAssistente(pcCat, "tsAgentes", QStringLiteral("Agente Causador"), true, false, true);

    auto edit = [&](QWidget* pai, const char* nome, QLatin1String campo, bool somenteLeitura = false) {
        return qv::medicine::EditAssistente(pai, nome, fonte, campo, somenteLeitura);
    };
    auto marca = [&](QWidget* pai, const char* nome, const QString& titulo, QLatin1String campo) {
        return qv::medicine::MarcaAssistente(pai, nome, titulo, fonte, campo);
    };
    auto data = [&](QWidget* pai, const char* nome, QLatin1String campo) {
        return qv::medicine::DataAssistente(pai, nome, fonte, campo);
    };
    const auto grade = qv::medicine::GradePaginaAssistente;
    const auto rotulo = qv::medicine::RotuloAssistente;
    // The box takes the spare width and the button keeps its own, so the pair fills one cell of
    // the grid.
    auto comBotao = [](QWidget* caixa, QWidget* botao) {
        auto* h = new QHBoxLayout;
        h->addWidget(caixa, 1);
        h->addWidget(botao);
        return h;
    };
    auto pesquisa = [this](QWidget* pai, const char* nome, void (TfrmFunCatWizard::*handler)()) {
        TcxButton* b = Botao(pai, nome, QStringLiteral("..."), 1, handler, {}, false);
        b->setFixedWidth(32);
        return b;
    };

    // The accident.
    {
        QWidget* p = tsComunicacao;
        auto* g = grade(p);
        deDataAcidente = data(p, "deDataAcidente", C::CATDATA);
        SetHelpKeyword(deDataAcidente, QStringLiteral("<>''"));
        SetHint(deDataAcidente, QStringLiteral("Data do Acidente"));
        edtHora = edit(p, "edtHora", C::CATHORA);
        edtHorasTrabAntes = edit(p, "edtHorasTrabAntes", C::CATHORASTRABANTES);
        cbxTipoCat = listaCat(p, "cbxTipoCat", fonte, C::TPCCODIGO, qv::medicine::FonteESocial("dsConsTpCat"),
            esocialCat::cdsConsTpCat::Campo::TPCCODIGO, esocialCat::cdsConsTpCat::Campo::TPCDESCRICAO);
        // Read-only, as it shows the description of the chosen type. The code that goes with it is
        // written by the search handler along with this text.
        edtTipoAcidente = edit(p, "edtTipoAcidente", C::CATDESCRICAO, true);
        btnPesqTipoAcidente = pesquisa(p, "btnPesqTipoAcidente", &TfrmFunCatWizard::btnPesqTipoAcidenteClick);
        chkObito = marca(p, "chkObito", QStringLiteral("Houve Óbito?"), C::CATOBITO);
        deDataObito = data(p, "deDataObito", C::CATDATAOBITO);
        chkComunPolicia = marca(p, "chkComunPolicia", QStringLiteral("Houve comunição à Polícia?"), C::CATCOMUNPOLICIA);
        edtSituacao = edit(p, "edtSituacao", C::SGADESCRICAO, true);
        btnPesqSituacao = pesquisa(p, "btnPesqSituacao", &TfrmFunCatWizard::btnPesqSituacaoClick);
        cbxIniciativa
            = listaCat(p, "cbxIniciativa", fonte, C::INCCODIGO, qv::medicine::FonteESocial("dsConsIniciatCat"),
                esocialCat::cdsConsIniciatCat::Campo::INCCODIGO, esocialCat::cdsConsIniciatCat::Campo::INCDESCRICAO);
        // The choices are the employee's own sick notes from the clinical module, not one of the
        // eSocial tables, so FormShow does not reopen this list with the others. The report stores
        // only the note's code.
        cbxAtestado = listaCat(p, "cbxAtestado", fonte, C::ATSCODIGO, qv::registry::FonteClinico("dsFunAtestado"),
            clinicoCat::cdsFunAtestado::Campo::ATSCODIGO,
            QStringLiteral("%1;%2").arg(
                clinicoCat::cdsFunAtestado::Campo::ATSDATA, clinicoCat::cdsFunAtestado::Campo::ATSDESCRICAO));
        mmoHistorico = new TDBMemo(p);
        mmoHistorico->setObjectName(QStringLiteral("mmoHistorico"));
        mmoHistorico->SetDataSource(fonte);
        mmoHistorico->SetDataField(C::CATHISTORICO);
        g->addWidget(rotulo(QStringLiteral("Data do Acidente"), deDataAcidente), 0, 0);
        g->addWidget(rotulo(QStringLiteral("Hora do Acidente"), edtHora), 0, 1);
        g->addWidget(rotulo(QStringLiteral("Horas Trabalhandas Antes"), edtHorasTrabAntes), 0, 2);
        g->addWidget(rotulo(QStringLiteral("Tipo de CAT"), cbxTipoCat), 0, 3);
        g->addWidget(deDataAcidente, 1, 0);
        g->addWidget(edtHora, 1, 1);
        g->addWidget(edtHorasTrabAntes, 1, 2);
        g->addWidget(cbxTipoCat, 1, 3);
        g->addWidget(rotulo(QStringLiteral("Tipo do Acidente"), edtTipoAcidente), 2, 0, 1, 4);
        g->addLayout(comBotao(edtTipoAcidente, btnPesqTipoAcidente), 3, 0, 1, 4);
        g->addWidget(chkObito, 4, 0);
        g->addWidget(rotulo(QStringLiteral("Data do Óbito"), deDataObito), 4, 1);
        g->addWidget(chkComunPolicia, 4, 2, 1, 2);
        g->addWidget(deDataObito, 5, 1);
        g->addWidget(rotulo(QStringLiteral("Situação Geradora"), edtSituacao), 6, 0, 1, 4);
        g->addLayout(comBotao(edtSituacao, btnPesqSituacao), 7, 0, 1, 4);
        g->addWidget(rotulo(QStringLiteral("Emitida Por"), cbxIniciativa), 8, 0, 1, 2);
        g->addWidget(rotulo(QStringLiteral("Atestado Médico"), cbxAtestado), 8, 2, 1, 2);
        g->addWidget(cbxIniciativa, 9, 0, 1, 2);
        g->addWidget(cbxAtestado, 9, 2, 1, 2);
        g->addWidget(rotulo(QStringLiteral("Observação"), mmoHistorico), 10, 0, 1, 4);
        g->addWidget(mmoHistorico, 11, 0, 1, 4);
        for (int c = 0; c < 4; ++c)
            g->setColumnStretch(c, 1);
        for (TDBCheckBox* c : {chkObito, chkComunPolicia})
            connect(c, &QCheckBox::toggled, this, [this] { Protegido([this] { chkObitoClick(); }); });
    }
    // The place.
    {
        QWidget* p = tsLocal;
        auto* g = grade(p);
        cbxTipoLocal = listaCat(p, "cbxTipoLocal", fonte, C::TLACODIGO, qv::medicine::FonteESocial("dsConsTpLocalAcid"),
            esocialCat::cdsConsTpLocalAcid::Campo::TLACODIGO, esocialCat::cdsConsTpLocalAcid::Campo::TLADESCRICAO);
        edtLocalDesc = edit(p, "edtLocalDesc", C::CATLOCALDESC);
        edtCEP = edit(p, "edtCEP", C::CATCODPOSTAL);
        btnCEP = Botao(p, "btnCEP", QStringLiteral("CEP"), 1, &TfrmFunCatWizard::btnCEPClick, {}, false);
        cbxTipoLogradouro
            = listaCat(p, "cbxTipoLogradouro", fonte, C::TPLCODIGO, qv::medicine::FonteESocial("dsConsTab20"),
                esocialCat::cdsConsTab20::Campo::TPLCODIGO, esocialCat::cdsConsTab20::Campo::TPLDESCRICAO);
        edtEndereco = edit(p, "edtEndereco", C::CATDESCLOGRAD);
        edtNumero = edit(p, "edtNumero", C::CATNRLOGRAD);
        edtIBGE = edit(p, "edtIBGE", C::CATMUNIBGE);
        edtCidade = edit(p, "edtCidade", C::CATCIDADEACIDENTE);
        edtCNPJLocal = edit(p, "edtCNPJLocal", C::CATCNPJLOCALACID);
        g->addWidget(rotulo(QStringLiteral("Tipo de Local"), cbxTipoLocal), 0, 0, 1, 3);
        g->addWidget(cbxTipoLocal, 1, 0, 1, 3);
        g->addWidget(rotulo(QStringLiteral("Especificação do Local (pátio, rampa de acesso, posto de trabalho, etc.)"),
                         edtLocalDesc),
            2, 0, 1, 3);
        g->addWidget(edtLocalDesc, 3, 0, 1, 3);
        g->addWidget(rotulo(QStringLiteral("CEP"), edtCEP), 4, 0);
        g->addWidget(rotulo(QStringLiteral("Tipo de Logradouro"), cbxTipoLogradouro), 4, 1, 1, 2);
        g->addLayout(comBotao(edtCEP, btnCEP), 5, 0);
        g->addWidget(cbxTipoLogradouro, 5, 1, 1, 2);
        g->addWidget(rotulo(QStringLiteral("Endereço"), edtEndereco), 6, 0, 1, 2);
        g->addWidget(rotulo(QStringLiteral("Número"), edtNumero), 6, 2);
        g->addWidget(edtEndereco, 7, 0, 1, 2);
        g->addWidget(edtNumero, 7, 2);
        g->addWidget(rotulo(QStringLiteral("IBGE Cidade"), edtIBGE), 8, 0);
        g->addWidget(rotulo(QStringLiteral("Cidade"), edtCidade), 8, 1, 1, 2);
        g->addWidget(edtIBGE, 9, 0);
        g->addWidget(edtCidade, 9, 1, 1, 2);
        g->addWidget(rotulo(QStringLiteral("CNPJ do Local"), edtCNPJLocal), 10, 0);
        g->addWidget(edtCNPJLocal, 11, 0);
        g->setRowStretch(12, 1);
        for (int c = 0; c < 3; ++c)
            g->setColumnStretch(c, 1);
    }
    // Body parts.
    {
        QWidget* p = tsPartes;
        auto* g = grade(p);
        // A plain edit, not bound to the report: it shows the part picked in the search until it
        // is added to the list. GravaControlesVinculados looks for bound controls, so a pick that
        // was never added is not saved.
        edtParte = new TEdit(p);
        edtParte->setObjectName(QStringLiteral("edtParte"));
        edtParte->setReadOnly(true);
        btnPesqParte = pesquisa(p, "btnPesqParte", &TfrmFunCatWizard::btnPesqParteClick);
        // Also unbound. FormShow fills it, keeping each side's code as the item's data and its
        // description as the text; both are copied into the part when it is added.
        cbxLateralidade = new TComboBox(p);
        cbxLateralidade->setObjectName(QStringLiteral("cbxLateralidade"));
        cbxLateralidade->SetStyleList(true);
        btnAdicionarParte = Botao(p, "btnAdicionarParte", QStringLiteral("Adicionar"), kTelaCatListas,
            &TfrmFunCatWizard::btnAdicionarParteClick);
        btnRemoverParte = Botao(
            p, "btnRemoverParte", QStringLiteral("Remover"), kTelaCatListas, &TfrmFunCatWizard::btnRemoverParteClick);
        // The source belongs to the wizard and goes with it, while the set it shows belongs to the
        // clinical module and stays.
        dsParteAtingida = new qv::data::TDataSource(partesCat(), this);
        grdPartes = new TDBGrid(p);
        grdPartes->setObjectName(QStringLiteral("grdPartes"));
        grdPartes->SetDataSource(dsParteAtingida);
        grdPartes->AddColumn(
            clinicoCat::cdsFunCatParteAtingida::Campo::PCADESCRICAO, QStringLiteral("Parte Atingida"), 380);
        grdPartes->AddColumn(
            clinicoCat::cdsFunCatParteAtingida::Campo::LATDESCRICAO, QStringLiteral("Lateralidade"), 160);
        g->addWidget(rotulo(QStringLiteral("Parte do Corpo Atingida"), edtParte), 0, 0);
        g->addWidget(rotulo(QStringLiteral("Lateralidade"), cbxLateralidade), 0, 1);
        g->addLayout(comBotao(edtParte, btnPesqParte), 1, 0);
        g->addWidget(cbxLateralidade, 1, 1);
        auto* botoes = new QHBoxLayout;
        botoes->addWidget(btnAdicionarParte);
        botoes->addWidget(btnRemoverParte);
        botoes->addStretch(1);
        g->addLayout(botoes, 2, 0, 1, 2);
        g->addWidget(grdPartes, 3, 0, 1, 2);
        g->setColumnStretch(0, 2);
        g->setColumnStretch(1, 1);
    }
    // Causing agents.
    {
        QWidget* p = tsAgentes;
        auto* g = grade(p);
        // Works like the box for the body part: read-only, unbound, and filled by the search until
        // the agent is added.
        edtAgente = new TEdit(p);
        edtAgente->setObjectName(QStringLiteral("edtAgente"));
        edtAgente->setReadOnly(true);
        btnPesqAgente = pesquisa(p, "btnPesqAgente", &TfrmFunCatWizard::btnPesqAgenteClick);
        btnAdicionarAgente = Botao(p, "btnAdicionarAgente", QStringLiteral("Adicionar"), kTelaCatListas,
            &TfrmFunCatWizard::btnAdicionarAgenteClick);
        btnRemoverAgente = Botao(
            p, "btnRemoverAgente", QStringLiteral("Remover"), kTelaCatListas, &TfrmFunCatWizard::btnRemoverAgenteClick);
        dsAgenteCausador = new qv::data::TDataSource(agentesCat(), this);
        grdAgentes = new TDBGrid(p);
        grdAgentes->setObjectName(QStringLiteral("grdAgentes"));
        grdAgentes->SetDataSource(dsAgenteCausador);
        grdAgentes->AddColumn(clinicoCat::cdsFunCatAgenteCausador::Campo::CODTABELA, QStringLiteral("Código"), 110);
        grdAgentes->AddColumn(clinicoCat::cdsFunCatAgenteCausador::Campo::DESCRICAO, QStringLiteral("Descrição"), 440);
        g->addWidget(rotulo(QStringLiteral("Agente Causador"), edtAgente), 0, 0);
        g->addLayout(comBotao(edtAgente, btnPesqAgente), 1, 0);
        auto* botoes = new QHBoxLayout;
        botoes->addWidget(btnAdicionarAgente);
        botoes->addWidget(btnRemoverAgente);
        botoes->addStretch(1);
        g->addLayout(botoes, 2, 0);
        g->addWidget(grdAgentes, 3, 0);
    }

    // The pages share one handler, which tells them apart by the sender it receives.
    for (TActiveTabSheet* p : {tsComunicacao, tsLocal, tsPartes, tsAgentes})
        p->ClickBotao = [this](QObject* s, TbBotao b) { Protegido([&] { ClickBotao(s, b); }); };
}

// The lookup tables are opened before anything reads them, and the side box is filled only after
// its table is open. The two detail lists follow, and last the enabled states, which depend on the
// loaded report.
void TfrmFunCatWizard::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    TBusyCursor espera;
    pcCat->SetActivePage(tsComunicacao);
    for (const char* lista :
        {"cdsConsTpCat", "cdsConsIniciatCat", "cdsConsTpLocalAcid", "cdsConsLateralidade", "cdsConsTab20"}) {
        // Closing first makes Open read the table again, so a set left open by another form does
        // not show old rows.
        TClientDataSet* ds = qv::medicine::ESocial(lista);
        ds->Close();
        ds->Open();
    }
    const esocialCat::cdsConsLateralidade lados(qv::medicine::ESocial("cdsConsLateralidade"));
    cbxLateralidade->clear();
    for (lados->First(); !lados->Eof(); lados->Next())
        cbxLateralidade->addItem(lados.LATDESCRICAO()->AsString(), lados.LATCODIGO()->Value());
    // A combo box selects its first item as soon as it gets one. Clearing the selection keeps that
    // side from being stored for a part when the user chose none.
    cbxLateralidade->setCurrentIndex(-1);
    reabreDetalhes();
    // Nothing chosen yet in either list.
    btnAdicionarParte->setEnabled(false);
    btnAdicionarAgente->setEnabled(false);
    // Run by hand so the death date matches the loaded report before the box is clicked.
    chkObitoClick();
}

// Loads both lists for the current report, with code 0 when there is no report row. It must run
// again whenever a new report gets its code, because the lists keep the code they were opened
// with.
void TfrmFunCatWizard::reabreDetalhes()
{
    const QVariant cat = qv::registry::TemLinha(relatorioCat()) ? relatorioCat().CATCODIGO()->Value() : QVariant(0);
    qv::data::Reabre(partesCat(), {{clinicoCat::cdsFunCatParteAtingida::Param::CATCODIGO, cat}});
    qv::data::Reabre(agentesCat(), {{clinicoCat::cdsFunCatAgenteCausador::Param::CATCODIGO, cat}});
}

// Order matters: the controls are flushed while the row still accepts values, then the row is
// posted, then the employee's record is applied with no error tolerated. bAlterou is set only
// after the apply succeeds. The report is no longer in edit afterwards, so a caller that expects
// more typing must call editaCat.
bool TfrmFunCatWizard::gravaCat()
{
    qv::medicine::GravaControlesVinculados(this);
    const auto c = relatorioCat();
    if (qv::data::Editando(c))
        c->Post();
    if (qv::registry::Clinico("cdsFuncionario")->ApplyUpdates(0) != 0)
        return false;
    bAlterou = true;
    return true;
}

// Gives the code that parts and agents are tied to, or 0 when there is no report or its save is
// refused. A report with code 57 in edit is returned at once, without a save. A new one with code
// 0 is saved first, the lists are reopened, and the code is read again from the row. Callers must
// use it before they append, as it may reopen the very list they add to.
int TfrmFunCatWizard::catGravada()
{
    const auto c = relatorioCat();
    if (!qv::registry::TemLinha(c))
        return 0;
    if (c->State() == qv::data::DataSetState::Insert || c.CATCODIGO()->AsInteger() <= 0) {
        if (!gravaCat())
            return 0;
        reabreDetalhes();
    }
    return c.CATCODIGO()->AsInteger();
}

void TfrmFunCatWizard::ClickBotao(QObject* sender, TbBotao botao)
{
    auto* pagina = qobject_cast<TActiveTabSheet*>(sender);
    switch (botao) {
    case TbBotao::bProximo:
        // Each page is saved as the user moves on; a refusal (shown by the
        // clinical module) keeps him on it.
        if (pagina != tsAgentes && qv::data::Editando(relatorioCat())) {
            // Read before the save, since afterwards the row may already have its real code and
            // would no longer look new.
            const bool nova = relatorioCat().CATCODIGO()->AsInteger() <= 0;
            if (!gravaCat()) {
                pcCat->SetActivePage(pagina);
                return;
            }
            // The lists were opened for a report without a code; now they must follow the one it
            // was given. A report that was already stored keeps its lists as they are.
            if (nova)
                reabreDetalhes();
            // Back in edit, so the next page's typing goes into the report.
            editaCat();
        }
        break;
    case TbBotao::bFinalzar:
        // A refused save returns before the modal result is set, so the wizard stays open with
        // what was typed.
        if (!gravaCat())
            return;
        SetModalResult(mrOk);
        Close();
        break;
    case TbBotao::bFechar:
        // Drops what was not applied, the report first and then the employee's record that carries
        // it. Pages, parts and agents saved earlier remain, so the result is still mrOk when there
        // was such a save.
        qv::registry::DescartaAlteracoes(relatorioCat());
        qv::registry::DescartaAlteracoes(qv::registry::Clinico("cdsFuncionario"));
        SetModalResult(bAlterou ? mrOk : mrCancel);
        break;
    default:
        break;
    }
}

void TfrmFunCatWizard::btnPesqTipoAcidenteClick()
{
    TfrmTipoAcidenteTrabalhoPesquisa frm(this);
    if (frm.ShowModal() != mrOk || !qv::registry::TemLinha(frm.DataSet()))
        return;
    const esocialCat::cdsConsTab24 t(frm.DataSet());
    editaCat();
    // The accident table calls its key CATCODIGO, which is also the name of the report's own key.
    // The value belongs in CATTPACID; written to the report's CATCODIGO, it would replace the
    // report's identity.
    relatorioCat().CATTPACID()->SetValue(t.CATCODIGO()->Value());
    relatorioCat().CATDESCRICAO()->SetValue(t.CATDESCRICAO()->Value());
}

void TfrmFunCatWizard::btnPesqSituacaoClick()
{
    TfrmSituacaoGeradoraAcidentePesquisa frm(this);
    if (frm.ShowModal() != mrOk || !qv::registry::TemLinha(frm.DataSet()))
        return;
    const esocialCat::cdsConsTab16 situacao(frm.DataSet());
    // The report goes into edit only after a row was chosen, so a cancelled search leaves its
    // state alone. Code and description come from the same row and are set together.
    editaCat();
    relatorioCat().SGACODIGO()->SetValue(situacao.SGACODIGO()->Value());
    relatorioCat().SGADESCRICAO()->SetValue(situacao.SGADESCRICAO()->Value());
}

// Only enables or disables the date; unticking does not clear a date already in the row.
void TfrmFunCatWizard::chkObitoClick()
{
    deDataObito->setEnabled(chkObito->isChecked());
}

void TfrmFunCatWizard::btnCEPClick()
{
    // The code may still be only in the edit box, so this page's controls are written to the row
    // before the field is read.
    qv::medicine::GravaControlesVinculados(tsLocal);
    const QString cep = relatorioCat().CATCODPOSTAL()->AsString().trimmed();
    if (cep.isEmpty()) {
        MensagemErro(QStringLiteral("CEP inválido!"), QStringLiteral("Atenção"));
        return;
    }
    QString mensagem;
    const std::unique_ptr<TCEPRetorno> r = ConsultaCEP(cep, mensagem);
    // No object means the query itself failed, and `mensagem` then holds the text to show. This
    // must be tested before Erro(), which needs an object.
    if (!r) {
        MensagemErro(mensagem, QStringLiteral("Atenção"));
        return;
    }
    // A code the service does not know comes back as an empty address marked
    // as an error: the typed address is kept.
    if (r->Erro()) {
        MensagemErro(QStringLiteral("CEP não encontrado!"), QStringLiteral("Atenção"));
        return;
    }
    editaCat();
    const auto c = relatorioCat();
    // Each value is cut to a fixed length: a street name of 95 characters keeps its first 80.
    // Street type and number are not filled from the answer and stay as typed.
    c.CATDESCLOGRAD()->SetValue(r->Logradouro().left(80));
    c.CATMUNIBGE()->SetValue(r->IBGE().left(7));
    c.CATCIDADEACIDENTE()->SetValue(r->Localidade().left(60));
}

// Cancelling disables the add button but leaves the earlier text in the box. Only the description
// is kept here; the add handler takes the codes from the table's current row.
void TfrmFunCatWizard::btnPesqParteClick()
{
    TfrmParteAtingidaPesquisa frm(this);
    const bool escolheu = frm.ShowModal() == mrOk && qv::registry::TemLinha(frm.DataSet());
    btnAdicionarParte->setEnabled(escolheu);
    if (escolheu)
        edtParte->setText(esocialCat::cdsConsTab13(frm.DataSet()).PCADESCRICAO()->AsString());
}

// The text in the box only shows that a part was chosen; the values come from the current row of
// cdsConsTab13. The report's code is obtained before the list is touched, as a new report has to
// be saved first and its lists reopened.
void TfrmFunCatWizard::btnAdicionarParteClick()
{
    if (edtParte->text().trimmed().isEmpty())
        return;
    const esocialCat::cdsConsTab13 parte(qv::medicine::ESocial("cdsConsTab13"));
    if (!qv::registry::TemLinha(parte))
        return;
    const int cat = catGravada();
    if (cat <= 0)
        return;
    const auto partes = partesCat();
    // A part is listed once.
    if (partes->Locate(clinicoCat::cdsFunCatParteAtingida::Campo::PCACODIGO, parte.PCACODIGO()->Value()))
        return;
    // With no side selected the item data is empty, the conversion fails and `numero` stays false,
    // so the part gets side 0 and a blank description. With a side of code 2 selected, 2 and its
    // text are stored.
    bool numero = false;
    const int lado = cbxLateralidade->currentData().toInt(&numero);
    // A refused part is dropped, not left to a later save.
    qv::data::ApplyGuard gravacao(partes);
    partes->Append();
    partes.CPACODIGO()->SetAsInteger(-1);
    partes.CATCODIGO()->SetAsInteger(cat);
    partes.PCACODIGO()->SetValue(parte.PCACODIGO()->Value());
    partes.PCACODTABELA()->SetValue(parte.PCACODTABELA()->Value());
    partes.PCADESCRICAO()->SetValue(parte.PCADESCRICAO()->Value());
    partes.LATCODIGO()->SetAsInteger(numero ? lado : 0);
    partes.LATDESCRICAO()->SetAsString(cbxLateralidade->currentText());
    if (!gravacao.apply())
        return;
    bAlterou = true;
    // The emptied box makes the first test stop another click until a part is searched for again.
    edtParte->clear();
}

// Removes the row current in the grid and applies it at once, so leaving the wizard with the close
// button does not bring the part back.
void TfrmFunCatWizard::btnRemoverParteClick()
{
    const auto partes = partesCat();
    if (!qv::registry::TemLinha(partes))
        return;
    // A refused removal puts the part back.
    qv::data::ApplyGuard gravacao(partes);
    partes->Delete();
    if (gravacao.apply())
        bAlterou = true;
}

// Follows the search for parts: a choice enables the add button and shows the description, and a
// cancelled search disables the button.
void TfrmFunCatWizard::btnPesqAgenteClick()
{
    TfrmAgenteCausadorPesquisa frm(this);
    const bool escolheu = frm.ShowModal() == mrOk && qv::registry::TemLinha(frm.DataSet());
    btnAdicionarAgente->setEnabled(escolheu);
    if (escolheu)
        edtAgente->setText(esocialCat::cdsConsTab14e15(frm.DataSet()).DESCRICAO()->AsString());
}

// Takes the agent from the current row of cdsConsTab14e15, after making sure the report has a
// code.
void TfrmFunCatWizard::btnAdicionarAgenteClick()
{
    if (edtAgente->text().trimmed().isEmpty())
        return;
    const esocialCat::cdsConsTab14e15 agente(qv::medicine::ESocial("cdsConsTab14e15"));
    if (!qv::registry::TemLinha(agente))
        return;
    const int cat = catGravada();
    if (cat <= 0)
        return;
    const auto agentes = agentesCat();
    // A refused agent is dropped, not left to a later save.
    qv::data::ApplyGuard gravacao(agentes);
    agentes->Append();
    agentes.CACCODIGO()->SetAsInteger(-1);
    agentes.CATCODIGO()->SetAsInteger(cat);
    // CODIGO and TABELA of the lookup go to ACACODIGO and ACATABELA of the report's list. The
    // table has to be stored with the code, because this lookup names a table for each of its
    // rows.
    agentes.ACACODIGO()->SetValue(agente.CODIGO()->Value());
    agentes.CODTABELA()->SetValue(agente.CODTABELA()->Value());
    agentes.DESCRICAO()->SetValue(agente.DESCRICAO()->Value());
    agentes.ACATABELA()->SetValue(agente.TABELA()->Value());
    if (!gravacao.apply())
        return;
    bAlterou = true;
    edtAgente->clear();
    btnAdicionarAgente->setEnabled(false);
}

// Like the removal of a part, this is applied immediately and does not wait for the report to be
// saved.
void TfrmFunCatWizard::btnRemoverAgenteClick()
{
    const auto agentes = agentesCat();
    if (!qv::registry::TemLinha(agentes))
        return;
    // A refused removal puts the agent back.
    qv::data::ApplyGuard gravacao(agentes);
    agentes->Delete();
    if (gravacao.apply())
        bAlterou = true;
}

// `pCatCodigo` is used only when an existing report is opened. True means something was saved,
// even if the user then left with the close button; false covers no employee chosen, a record that
// did not open, a report not found, and a visit without a save.
bool ManterCAT(int pFunCodigo, bool pIncluir, const QVariant& pCatCodigo)
{
    if (pIncluir && pFunCodigo <= 0) {
        // From the main window no employee is given: he is asked for first.
        pFunCodigo = EscolheFuncionario();
        if (pFunCodigo <= 0)
            return false;
    }
    if (!pIncluir) {
        // His record afresh, the report in edit.
        qv::data::Reabre(qv::registry::Clinico<clinicoCat::cdsFuncionario>(),
            {{clinicoCat::cdsFuncionario::Param::FEADATA, QDateTime(qv::sys::Clock::today(), QTime(0, 0))},
                {clinicoCat::cdsFuncionario::Param::FUNCODIGO, pFunCodigo}});
    }
    // Must come before the report is touched, since the append or the search below works on the
    // sets of the employee opened here.
    if (!AbreFuncionarioClinico(pFunCodigo))
        return false;
    const auto c = relatorioCat();
    if (pIncluir) {
        // A new report of the employee (the module's insert step fills his
        // identification).
        c->Append();
        // Code 0 marks the report as not stored yet. ClickBotao and catGravada test for zero or
        // less to know that a save gives it a code and that the lists must then be reopened.
        c.CATCODIGO()->SetAsInteger(0);
    } else {
        if (!c->Locate(clinicoCat::cdsFunCat::Campo::CATCODIGO, pCatCodigo)) {
            MensagemErro(QStringLiteral("CAT não encontrada!"), QStringLiteral("Atenção"));
            return false;
        }
        // Put in edit before the wizard exists, because the next button saves a page only while
        // the report is being edited.
        c->Edit();
    }
    TfrmFunCatWizard frm;
    // The modal result is not used: a report saved on the first page counts as changed whichever
    // button ends the wizard.
    frm.ShowModal();
    return frm.bAlterou;
}
