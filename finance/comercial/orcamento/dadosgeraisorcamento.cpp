/*
 * Builds the first inner tab of the quote screen and handles its clicks. The boxes are bound to
 * the shared datasets of dmArqComercial, so what the user types lands in the quote row or the
 * seller row, and nothing here sends those two to the server. Contacts take another path: the new
 * and edit buttons apply their change at once, whether or not the quote is ever saved. Contacts
 * are read for one pre-client at a time, so they are reopened after the quote's pre-client
 * changes. The form decides when editing is on and calls back into this tab to switch its
 * controls.
 */
#include "finance/comercial/orcamento/dadosgeraisorcamento.h"

#include "core/forms/abalista.h"
#include "core/forms/padraocadastro.h"
#include "core/forms/painelcampos.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/orcamento/contexto.h"
#include "finance/comercial/pesqprecliente.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/cliente/contatos.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace ncm = catalogo::ArqComercial;
using CposOrcDados = ncm::cdsOrcamento::Campo;
using CposContOrc = ncm::cdsCadClienteContato::Campo;
using qv::data::TClientDataSet;

namespace {

// Fetched from the data module at each use, so this tab keeps no dataset pointer of its own.
TClientDataSet* contatosOrcamento()
{
    return dmArqComercial->cdsCadClienteContato;
}

} // namespace

// Parented to the form's widget, not to the tab sheet, so Qt deletes this object together with the
// form.
TOrcamentoDadosGerais::TOrcamentoDadosGerais(TContextoOrcamento* form, qv::ui::TTabSheet* tsDadosGerais)
    : QObject(form->Dono()), form_(form)
{
    TdmArqComercial* com = dmArqComercial;
    auto* lay = new QVBoxLayout(tsDadosGerais);
    auto* corpo = new QWidget(tsDadosGerais);
    lay->addWidget(corpo);
    campos_ = new TPainelCampos(corpo, com->dsOrcamento, 6);
    TPainelCampos& p = *campos_;

    edtNumero = p.Liga<qv::ui::TDBEdit>("edtCDONUMERO", CposOrcDados::CDONUMERO.data());
    edtRevisao = p.Liga<qv::ui::TDBEdit>("edtCDOREVISAO", CposOrcDados::CDOREVISAO.data());
    edtCliente = p.Liga<qv::ui::TDBEdit>("edtCEPCODIGO", CposOrcDados::CEPCODIGO.data());
    btnPesqCliente = TfrmPadrao::BotaoPadrao(corpo, "btnPesqCliente", QString(), 1);
    btnPesqCliente->setIcon(TfrmPadrao::imgPadrao16(1));
    btnPesqCliente->setToolTip(QStringLiteral("Pesquisa de Pré-Cliente"));
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnPesqCliente), this, &TOrcamentoDadosGerais::btnPesqClienteClick);
    for (qv::ui::TDBEdit* e : {edtNumero, edtRevisao, edtCliente})
        e->setMaximumWidth(90);

    // The seller: the seller row's choice among the núcleo's sellers.
    lcbVendedor = new qv::ui::TDBLookupComboBox(corpo);
    lcbVendedor->setObjectName(QStringLiteral("lcbVendedor"));
    // Two sources meet here: the names listed come from dsPesqVendedor, and the USUCODIGO of the
    // one picked is written to USUVENDCODIGO in dsVendOrcamento. The seller is therefore not part
    // of the quote row that the panel edits.
    lcbVendedor->SetDataSource(com->dsVendOrcamento);
    lcbVendedor->SetDataField(ncm::cdsVendOrcamento::Campo::USUVENDCODIGO);
    lcbVendedor->SetListSource(com->dsPesqVendedor);
    lcbVendedor->SetKeyField(ncm::cdsPesqVendedor::Campo::USUCODIGO);
    lcbVendedor->SetListField(ncm::cdsPesqVendedor::Campo::USUNOME);

    // Captions and stored values pair up by position: "Balcão", third in the first list, stores
    // "3" in CDOTPEEMPRESA. A new option has to go at the same place in both lists.
    rgTipoEmpresa = p.Opcoes("rgTipoEmpresa", QStringLiteral("Tipo de Empresa"),
        {QStringLiteral("Administrada"), QStringLiteral("Avulsa"), QStringLiteral("Balcão"),
            QStringLiteral("Terceira")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
        CposOrcDados::CDOTPEEMPRESA.data());

    p.Widget(QStringLiteral("Nº Orçamento/Rev"), p.Lado({edtNumero, edtRevisao}, corpo))
        .Campo({CposOrcDados::CDODESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Texto}, 5)
        .Quebra()
        .Widget(QStringLiteral("Cliente"), p.Lado({edtCliente, btnPesqCliente}, corpo))
        .Campo({CposOrcDados::CEPRAZAOSOCIAL, QStringLiteral("Razão Social"), 0, {}, TipoCampo::Texto}, 3)
        .Widget(QStringLiteral("Vendedor"), lcbVendedor, 2)
        .Quebra()
        .Campo({CposOrcDados::CDOANO, QStringLiteral("Ano"), 4})
        .Campo({CposOrcDados::CDODATAINCLUSAO, QStringLiteral("Data de Inclusão"), 0, {}, TipoCampo::Texto})
        .Campo({CposOrcDados::CDOPCFECHAMENTO, QStringLiteral("% Fechamento"), 6})
        .Campo({CposOrcDados::Status, QStringLiteral("Status"), 0, {}, TipoCampo::Texto}, 1)
        .Campo({CposOrcDados::COMVALIDADE, QStringLiteral("Validade"), 8})
        .Campo(
            {CposOrcDados::CDODTINICIOCONTRATO, QStringLiteral("Data do Início do Contrato"), 0, {}, TipoCampo::Data})
        .Quebra()
        .Campo({CposOrcDados::CDOOBSERVACAO, QStringLiteral("Observações"), 0, {}, TipoCampo::Memo}, 3)
        .Campo({CposOrcDados::COMDETALHEPAGAMENTO, QStringLiteral("Detalhe da Forma de Pagamento"), 0, {},
                   TipoCampo::Memo},
            3)
        .Quebra()
        .Widget(QString(), rgTipoEmpresa, 4);
    // The boxes declared through Campo are fetched by field name only after this call. Code
    // further down allows for a null result from Controle.
    p.Monta();
    edtDescricao = p.Controle<qv::ui::TDBEdit>(CposOrcDados::CDODESCRICAO);
    edtRazaoSocial = p.Controle<qv::ui::TDBEdit>(CposOrcDados::CEPRAZAOSOCIAL);
    edtStatus = p.Controle<qv::ui::TDBEdit>(CposOrcDados::Status);
    edtValidade = p.Controle<qv::ui::TDBEdit>(CposOrcDados::COMVALIDADE);
    mmoObservacao = p.Controle<qv::ui::TDBMemo>(CposOrcDados::CDOOBSERVACAO);
    mmoDetalhePagamento = p.Controle<qv::ui::TDBMemo>(CposOrcDados::COMDETALHEPAGAMENTO);
    dteInicioContrato = p.Controle<qv::ui::TDBDateEdit>(CposOrcDados::CDODTINICIOCONTRATO);
    for (QWidget* m : {static_cast<QWidget*>(mmoObservacao), static_cast<QWidget*>(mmoDetalhePagamento)})
        if (m) {
            m->setMinimumHeight(70);
            m->setMaximumHeight(120);
        }
    // The server's numbers, the pre-client's name and what the quote's history decides.
    QList<qv::ui::TDBEdit*> leitura{edtNumero, edtRevisao, edtCliente};
    for (QLatin1String f : {CposOrcDados::CEPRAZAOSOCIAL, CposOrcDados::CDOANO, CposOrcDados::CDODATAINCLUSAO,
             CposOrcDados::CDOPCFECHAMENTO, CposOrcDados::Status})
        leitura << p.Controle<qv::ui::TDBEdit>(f);
    for (qv::ui::TDBEdit* e : leitura)
        if (e) {
            qv::ui::SetTag(e, 1); // shown as the server wrote it
            e->setReadOnly(true);
            // Click focus keeps these boxes out of the Tab order while their text can still be
            // selected and copied with the mouse.
            e->setFocusPolicy(Qt::ClickFocus);
        }

    // "Contatos do Cliente": the pre-client's contacts.
    auto* gb = new QGroupBox(QStringLiteral("Contatos do Cliente"), tsDadosGerais);
    gb->setObjectName(QStringLiteral("gbContatos"));
    // Stretch 1 against the default 0 of the panel above gives the spare height of the tab to the
    // contacts.
    lay->addWidget(gb, 1);
    TAbaLista l(gb, com->dsCadClienteContato, "grdContatos", {.somenteLeitura = true});
    grdContatos = l.grade;
    grdContatos->AddColumns({{CposContOrc::CECNOME, QStringLiteral("Nome"), 200},
        {CposContOrc::CECCARGO, QStringLiteral("Cargo"), 150},
        {CposContOrc::CECDEPARTAMENTO, QStringLiteral("Departamento"), 130},
        {CposContOrc::CECTIPOTELEFONE, QStringLiteral("Tipo Telefone"), 105},
        {CposContOrc::CECDDD, QStringLiteral("DDD"), 45}, {CposContOrc::CECTELEFONE, QStringLiteral("Telefone"), 100},
        {CposContOrc::CECEMAIL, QStringLiteral("Email"), 220}});
    btnIncContato = l.Botao("btnIncContato", QStringLiteral("Novo"), 3001001, this,
        &TOrcamentoDadosGerais::btnIncContatoClick, CorBotaoNovo());
    btnAltContato = l.Botao("btnAltContato", QStringLiteral("Editar"), 3001001, this,
        &TOrcamentoDadosGerais::btnAltContatoClick, CorBotaoEditar());
    btnExcContato = l.Botao("btnExcContato", QStringLiteral("Excluir"), 3001001, this,
        &TOrcamentoDadosGerais::btnExcContatoClick, CorBotaoExcluir());

    // Registered last, so the pointers that liga reads are already set whenever the form runs the
    // callback.
    form_->AoLiberar(tsDadosGerais, [this](bool liberada) { liga(liberada); });
}

TOrcamentoDadosGerais::~TOrcamentoDadosGerais() = default;

// Switches only what the user may edit. The boxes made read-only in the constructor are left out
// on purpose of the list, because they stay read-only even while the quote is being edited.
void TOrcamentoDadosGerais::liga(bool liberada)
{
    for (QWidget* w : std::initializer_list<QWidget*>{lcbVendedor, edtDescricao, edtValidade, btnPesqCliente,
             mmoObservacao, mmoDetalhePagamento, dteInicioContrato, rgTipoEmpresa})
        if (w)
            form_->Liga(w, liberada);
}

// Colours the status by its exact text: green for success, red for failure, orange for anything
// else, an empty status included. The colour is fixed at the time of the call, so this has to run
// again after the status changes.
void TOrcamentoDadosGerais::PintaStatus()
{
    if (!edtStatus)
        return;
    const QString status = qv::data::ValorAtual(dmArqComercial->cdsOrcamento, CposOrcDados::Status).toString();
    QColor cor(0xFF, 0x88, 0x11);
    if (status == QLatin1String("Finalizado com Sucesso"))
        cor = QColor(0x02, 0xB7, 0x1E);
    else if (status == QLatin1String("Finalizado sem Sucesso"))
        cor = QColor(Qt::red);
    edtStatus->setStyleSheet(QStringLiteral("QLineEdit { color: %1; font-weight: bold; }").arg(cor.name()));
}

// Takes the pre-client from the form, so a new code must already be in the quote row when this is
// called.
void TOrcamentoDadosGerais::ReabreContatos()
{
    dmArqComercial->MontaSQLCadClienteContato(form_->CepCodigo());
    contatosOrcamento()->Open();
}

void TOrcamentoDadosGerais::btnPesqClienteClick()
{
    int codigo = 0;
    QString razao;
    // A cancelled search leaves here, before Edita, so the quote is not put into edit for nothing.
    if (!TfrmPesqPreCliente::PesqCliente(codigo, razao, form_->Dono()))
        return;
    const ncm::cdsOrcamento o(dmArqComercial->cdsOrcamento);
    form_->Edita();
    o.CEPCODIGO()->SetAsInteger(codigo);
    o.CEPRAZAOSOCIAL()->SetAsString(razao);
    // Must follow the write of CEPCODIGO above; earlier, it would list the contacts of the
    // previous pre-client.
    ReabreContatos();
}

// --- "Contatos do Cliente" ------------------------------------------------------------

void TOrcamentoDadosGerais::aplicaContatos()
{
    TClientDataSet* c = contatosOrcamento();
    if (!c->Active())
        return;
    // A row still in edit is posted first, since ChangeCount only counts posted changes. Callers
    // that want an unfinished row dropped must cancel it before calling this.
    if (qv::data::Editando(c))
        c->Post();
    // With nothing changed the server is not called. The 0 means that no error is tolerated.
    if (c->ChangeCount() > 0)
        c->ApplyUpdates(0);
}

void TOrcamentoDadosGerais::btnIncContatoClick()
{
    const int cliente = form_->CepCodigo();
    if (cliente <= 0) {
        MsgInformacao(QStringLiteral("É necessário informar um Cliente para o Orçamento!"));
        return;
    }
    TClientDataSet* c = contatosOrcamento();
    // Pending contact changes are stored before the list may be reopened for another pre-client,
    // which would otherwise lose them.
    aplicaContatos();
    // The list may be closed or still belong to an earlier pre-client: opened for 12 while the
    // quote now has 15, it is read again for 15.
    if (!c->Active() || ncm::cdsCadClienteContato(c).Params().CEPCODIGO().AsInteger() != cliente)
        ReabreContatos();
    // Runs before Append, so the copy is made without the blank new row.
    TdmArqComercial::CopiaDados(c, dmArqComercial->cdsCloneContato);
    c->Append();
    // Ties the new row to the quote's pre-client before the editor opens.
    ncm::cdsCadClienteContato(c).CEPCODIGO()->SetAsInteger(cliente);
    CadastraContato(true);
    // The editor posted the row or discarded it.
    if (qv::data::Editando(c))
        c->Cancel();
    // Sends the row the editor posted; after a cancel there is no new change to send.
    aplicaContatos();
}

void TOrcamentoDadosGerais::btnAltContatoClick()
{
    TClientDataSet* c = contatosOrcamento();
    if (!TAbaLista::EditaLinha(c, QStringLiteral("Sem registro para Editar!")))
        return;
    TdmArqComercial::CopiaDados(c, dmArqComercial->cdsCloneContato);
    CadastraContato(true);
    // Without this cancel, aplicaContatos would post the abandoned edit and store it.
    if (qv::data::Editando(c))
        c->Cancel();
    aplicaContatos();
}

// The list helper receives the texts for both the empty list and the confirmation, so there is no
// check here, and aplicaContatos is not called from this method.
void TOrcamentoDadosGerais::btnExcContatoClick()
{
    TAbaLista::ExcluiLinha(contatosOrcamento(), QStringLiteral("Não existem contatos para excluir!"),
        QStringLiteral("Confirma a Exclusão do Contato?"), contatosOrcamento());
}

#include "moc_dadosgeraisorcamento.cpp"
