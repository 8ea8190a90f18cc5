/*
 * Keeps the register of pre-clients: a search list and a maintenance page with tabs for general
 * data, addresses and contacts, bound to client datasets of the shared module dmArqComercial. A
 * search or the CNPJ lookup opens the main dataset, entering the maintenance page puts its row in
 * edit, and saving posts it, applies it and then sends the pending contacts. A ChangeCount above 0
 * after ApplyUpdates is how a refusal is recognised. Contacts name the pre-client's code, so a new
 * row must be applied before one is added. With bExterno set the form runs for another screen and
 * ends with a modal result.
 */
#include "finance/comercial/cadclientecrm.h"

#include "core/catalog/ArqConsulta.h"
#include "core/cep/consultacep.h"
#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies/TsmComercialClient.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/nucleosmodal.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/cliente/contatos.h"
#include "registry/cnpj/cliente.h"
#include "registry/pesquisas/cnaepesquisa.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace ncm = catalogo::ArqComercial;
namespace nco = catalogo::ArqConsulta;
using C = ncm::cdsCadCliente::Campo;
using Cc = ncm::cdsCadClienteContato::Campo;
using qv::data::TClientDataSet;
using qv::data::TField;

namespace {

// The fields of one of the three addresses.
struct CamposEndereco {
    QLatin1String cep, tipo, endereco, numero, complemento, bairro, cidade, estado;
};
// The values must follow the member order of CamposEndereco: they are matched by position, and as
// all of them are QLatin1String a swapped pair would still compile and write, say, the city into
// the district.
constexpr CamposEndereco kLocalizacao{C::CEPCEP, C::CEPTIPOENDERECO, C::CEPENDERECO, C::CEPENDERECONUMERO,
    C::CEPCOMPLEMENTO, C::CEPBAIRRO, C::CEPCIDADE, C::CEPESTADO};
constexpr CamposEndereco kCorrespondencia{C::CEPCEPCOR, C::CEPTIPOENDERECOCOR, C::CEPENDERECOCOR,
    C::CEPENDERECONUMEROCOR, C::CEPCOMPLEMENTOCOR, C::CEPBAIRROCOR, C::CEPCIDADECOR, C::CEPESTADORCOR};
constexpr CamposEndereco kCobranca{C::CEPCEPCOB, C::CEPTIPOENDERECOCOB, C::CEPENDERECOCOB, C::CEPENDERECONUMEROCOB,
    C::CEPCOMPLEMENTOCOB, C::CEPBAIRROCOB, C::CEPCIDADECOB, C::CEPESTADOCOB};

// The dataset belongs to the data module, not to the form, so two instances of this form would
// share the same rows, the same current record and the same pending changes.
TClientDataSet* preClientes()
{
    return dmArqComercial->cdsCadCliente;
}

TClientDataSet* contatos()
{
    return dmArqComercial->cdsCadClienteContato;
}

TField* campo(QLatin1String nome)
{
    return preClientes()->FieldByName(nome);
}

// A text of the lookup into a field, cut to the field's width.
void poe(QLatin1String nome, const QString& valor)
{
    TField* f = campo(nome);
    // A width of 0 means there is none to respect and the text goes in whole; with a width of 2,
    // "SPX" would be stored as "SP".
    const int largura = f->Size();
    f->SetValue(largura > 0 ? valor.left(largura) : valor);
}

int codigoAtual()
{
    return preClientes()->FieldByName(C::CEPCODIGO)->AsInteger();
}

} // namespace

TfrmCadClienteCRM::TfrmCadClienteCRM(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmCadClienteCRM"));
    SetCaption(QStringLiteral("Cadastro de Pré-Clientes"));
    resize(1000, 660);
    SetTag(2001001);
    cdsCadCliente = preClientes();
    dsDados->SetDataSet(cdsCadCliente);
    qv::finance::MarcaBotoesCadastro(this, 2001001);
    // The order is part of the search: pesquisa() passes the ItemIndex on as the type that
    // PesquisaPreClientes switches on, so a moved or inserted entry would search another field.
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("Fantasia"),
        QStringLiteral("CNPJ/CPF")});
    cbxTipoPesquisa->SetItemIndex(RazaoSocial);
    cxGridDados->AddColumns({{C::CEPCODIGO, QStringLiteral("Código"), 70}, {C::CEPCNPJ, QStringLiteral("CNPJ"), 130},
        {C::CEPRAZAOSOCIAL, QStringLiteral("Razão Social"), 360}, {C::CEPFANTASIA, QStringLiteral("Fantasia"), 280}});

    // The list's own buttons, after "Editar".
    auto* lb = qobject_cast<QHBoxLayout*>(pnlBotoes->layout());
    btnImprimir = Botao(pnlBotoes, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmCadClienteCRM::btnImprimirClick);
    btnPromover = Botao(
        pnlBotoes, "btnPromover", QStringLiteral("Promover para Cliente"), 1, &TfrmCadClienteCRM::btnPromoverClick);
    // Both layout casts count on the base form arranging its button panels with a QHBoxLayout;
    // another kind of layout would give null here. Each button is placed relative to the one
    // before it, so the order of these two lines matters.
    lb->insertWidget(lb->indexOf(btnAlterar) + 1, btnImprimir);
    lb->insertWidget(lb->indexOf(btnImprimir) + 1, btnPromover);
    auto* lmb = qobject_cast<QHBoxLayout*>(pnlManutBotoes->layout());
    btnAssinatura = Botao(
        pnlManutBotoes, "btnAssinatura", QStringLiteral("Assinatura"), 1, &TfrmCadClienteCRM::btnAssinaturaClick);
    lmb->insertWidget(0, btnAssinatura);

    auto* lm = new QVBoxLayout(pnlManutencao);
    lm->setContentsMargins(0, 0, 0, 0);
    pcCliente = new qv::ui::TPageControl(pnlManutencao);
    pcCliente->setObjectName(QStringLiteral("pcCliente"));
    tsDadosGerais = new qv::ui::TcxTabSheet(pcCliente, QStringLiteral("Dados Gerais"));
    tsDadosGerais->setObjectName(QStringLiteral("tsDadosGerais"));
    tsEndereco = new qv::ui::TcxTabSheet(pcCliente, QStringLiteral("Endereço"));
    tsEndereco->setObjectName(QStringLiteral("tsEndereco"));
    tsContatos = new qv::ui::TcxTabSheet(pcCliente, QStringLiteral("Contatos"));
    tsContatos->setObjectName(QStringLiteral("tsContatos"));
    lm->addWidget(pcCliente);
    montaDadosGerais();
    montaEnderecos();
    montaContatos();
    pcCliente->SetActivePage(tsDadosGerais);

    // Connected after the tabs are built and the first one is chosen, so that building the form
    // does not already run mostraAbaCliente and load contacts.
    connect(pcDadosGerais, &qv::ui::TPageControl::OnChange, this, [this] { Protegido([this] { mostraPagina(); }); });
    connect(pcCliente, &qv::ui::TPageControl::OnChange, this, [this] { Protegido([this] { mostraAbaCliente(); }); });
}

TfrmCadClienteCRM::~TfrmCadClienteCRM() = default;

// --- the tabs ----------------------------------------------------------------------

void TfrmCadClienteCRM::montaDadosGerais()
{
    auto* corpo = new QWidget(tsDadosGerais);
    auto* lay = new QVBoxLayout(tsDadosGerais);
    lay->addWidget(corpo);
    lay->addStretch(1);
    campos_ = new TPainelCampos(corpo, dsDados, 4);
    TPainelCampos& p = *campos_;

    auto* tipos = new qv::data::TDataSource(nco::cdsTipoTelefone::De(dmArqConsulta).get(), this);
    lcbTipoTelefone = p.Liga<qv::ui::TDBLookupComboBox>("lcbTipoTelefone", C::CEPTIPOTELEFONE.data());
    lcbTipoTelefone->SetListSource(tipos);
    // The key is the description itself, so the pre-client stores the text and not a code. That is
    // why ConsultarCNPJ can write "Comercial" straight into the field.
    lcbTipoTelefone->SetKeyField(nco::cdsTipoTelefone::Campo::TELDESCRICAO);
    lcbTipoTelefone->SetListField(nco::cdsTipoTelefone::Campo::TELDESCRICAO);

    edtCNAE = p.Liga<qv::ui::TDBEdit>("edtCEPCNAECODIGO", C::CEPCNAECODIGO.data());
    btnPesqCNAE = BotaoPadrao(corpo, "btnPesqCNAE", QString(), 1);
    btnPesqCNAE->setIcon(imgPadrao16(1));
    btnPesqCNAE->setToolTip(QStringLiteral("Pesquisa - CNAE"));
    LigaBotao(ComoBotao(btnPesqCNAE), this, &TfrmCadClienteCRM::btnPesqCNAEClick);

    // This combo stores the contact's code and shows the name. Its list is a dataset apart from
    // the contacts grid, so a contact added, renamed or removed appears here only after
    // reabreComboContato.
    auto* contatos = new qv::data::TDataSource(dmArqComercial->cdsComboContato, this);
    lcbContatoPrincipal = p.Liga<qv::ui::TDBLookupComboBox>("lcbContatoPrincipal", C::CECCODIGOPRINCIPAL.data());
    lcbContatoPrincipal->SetListSource(contatos);
    lcbContatoPrincipal->SetKeyField(ncm::cdsComboContato::Campo::CECCODIGO);
    lcbContatoPrincipal->SetListField(ncm::cdsComboContato::Campo::CECNOME);

    // Captions and stored values are paired by position: "Comércio" is kept as "2". Reordering one
    // list without the other would change the meaning of rows already stored.
    rgRamoAtividade = p.Opcoes("rgRamoAtividade", QStringLiteral("Ramo de Atividade "),
        {QStringLiteral("Indústria"), QStringLiteral("Comércio"), QStringLiteral("Serviço")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, C::CEPRAMOATIVIDADE.data());
    // The stored values start at 1 because btnPromoverClick reads 0 or less as "not chosen" and
    // refuses the promotion; a new option must not use 0.
    rgTipoEmpresa = p.Opcoes("rgTipoEmpresa", QStringLiteral("Tipo de Empresa"),
        {QStringLiteral("Administrada"), QStringLiteral("Avulsa"), QStringLiteral("Balcão"),
            QStringLiteral("Terceira")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, C::CEPTPEEMPRESA.data());

    // A row is four columns wide and the trailing number is the span: Razão Social with 2 and
    // Fantasia with 2 fill one row. Quebra starts the next row, also after one left short, such as
    // employees (1) plus main contact (2).
    p.Campo({C::CEPCODIGO, QStringLiteral("Código"), 8})
        .Campo({C::CEPCNPJ, QStringLiteral("CNPJ / CPF"), 20})
        .Campo({C::CEPINSCESTADUAL, QStringLiteral("Insc. Estadual")})
        .Campo({C::CEPINSCMUNICIPAL, QStringLiteral("Insc. Municipal")})
        .Quebra()
        .Campo({C::CEPRAZAOSOCIAL, QStringLiteral("Razão Social")}, 2)
        .Campo({C::CEPFANTASIA, QStringLiteral("Fantasia")}, 2)
        .Quebra()
        .Widget(QStringLiteral("Tipo"), lcbTipoTelefone)
        .Campo({C::CEPDDD, QStringLiteral("DDD"), 3})
        .Campo({C::CEPTELEFONE, QStringLiteral("Telefone"), 10})
        .Campo({C::CEPSITE, QStringLiteral("Site"), 40})
        .Quebra()
        .Campo({C::CEPEMAIL, QStringLiteral("E-Mail"), 40}, 2)
        .Campo({C::CEPREPRESENTANTEJURIDICO, QStringLiteral("Responsável Jurídico"), 30})
        .Campo({C::CEPREPRESENTANTECARGO, QStringLiteral("Cargo Responsável Jurídico"), 30})
        .Quebra()
        .Widget(QStringLiteral("CNAE"), p.Lado({edtCNAE, btnPesqCNAE}, corpo))
        .Campo({C::CNADESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Texto}, 2)
        .Campo({C::CEPGRAURISCO, QStringLiteral("Grau de Risco"), 4})
        .Quebra()
        .Campo({C::CEPNUMFUNCIONARIO, QStringLiteral("Nº de Funcionários"), 8})
        .Widget(QStringLiteral("Nome do Contato"), lcbContatoPrincipal, 2)
        .Quebra()
        .Widget(QString(), rgRamoAtividade, 2)
        .Widget(QString(), rgTipoEmpresa, 2)
        .Quebra()
        .Campo({C::CEPOBSERVACAO, QStringLiteral("Observações"), 0, {}, TipoCampo::Memo}, 4);
    p.Monta();
    edtCNPJ = p.Controle<qv::ui::TDBEdit>(C::CEPCNPJ);
    edtRazaoSocial = p.Controle<qv::ui::TDBEdit>(C::CEPRAZAOSOCIAL);
    edtFantasia = p.Controle<qv::ui::TDBEdit>(C::CEPFANTASIA);
    // The code is the server's; the description comes with the CNAE.
    for (QLatin1String f : {C::CEPCODIGO, C::CNADESCRICAO})
        if (auto* e = p.Controle<qv::ui::TDBEdit>(f)) {
            e->setReadOnly(true);
            // Click focus lets the user put the cursor in the box and copy its text, while the Tab
            // key passes over it.
            e->setFocusPolicy(Qt::ClickFocus);
        }
}

// Builds the three address boxes in one loop from a table; the suffix keeps the object names
// apart, as in gbEnderecoLoc and gbEnderecoCob. The location box looks its CEP up when it is left,
// and the other two get a button that copies the location address instead.
void TfrmCadClienteCRM::montaEnderecos()
{
    auto* lay = new QVBoxLayout(tsEndereco);
    const struct {
        const CamposEndereco* campos;
        const char* titulo;
        const char* sufixo;
    } blocos[] = {{&kLocalizacao, "Endereço de Localização", "Loc"},
        {&kCorrespondencia, "Endereço de Correspondência", "Cor"}, {&kCobranca, "Endereço de Cobrança", "Cob"}};
    auto* tipos = new qv::data::TDataSource(nco::cdsTipoEndereco::De(dmArqConsulta).get(), this);
    for (const auto& b : blocos) {
        // This must stay a reference. The tests below compare its address with those of
        // kLocalizacao and kCobranca; a copy would equal neither, so the location box would lose
        // its CEP lookup and every box would get the correspondence button.
        const CamposEndereco& e = *b.campos;
        const QString sufixo = QLatin1String(b.sufixo);
        auto* g = new QGroupBox(QString::fromUtf8(b.titulo), tsEndereco);
        g->setObjectName(QStringLiteral("gbEndereco") + sufixo);
        auto* lg = new QHBoxLayout(g);
        auto* corpo = new QWidget(g);
        lg->addWidget(corpo, 1);
        auto* p = new TPainelCampos(corpo, dsDados, 8);
        auto* tipo = p->Liga<qv::ui::TDBLookupComboBox>("", e.tipo.data());
        tipo->setObjectName(QStringLiteral("lcbTipoEndereco") + sufixo);
        tipo->SetListSource(tipos);
        tipo->SetKeyField(nco::cdsTipoEndereco::Campo::ENDDESCRICAO);
        tipo->SetListField(nco::cdsTipoEndereco::Campo::ENDDESCRICAO);
        p->Campo({e.cep, QStringLiteral("CEP"), 10})
            .Widget(QStringLiteral("Tipo"), tipo)
            .Campo({e.endereco, QStringLiteral("Endereço")}, 3)
            .Campo({e.numero, QStringLiteral("Número"), 8})
            .Campo({e.complemento, QStringLiteral("Complemento")}, 2)
            .Quebra()
            .Campo({e.bairro, QStringLiteral("Bairro")}, 3)
            .Campo({e.cidade, QStringLiteral("Cidade")}, 3)
            .Campo({e.estado, QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, UnidadesFederacao()});
        p->Monta();
        if (auto* uf = p->Controle<qv::ui::TDBComboBox>(e.estado))
            uf->SetStyleList(true);
        if (&e == &kLocalizacao) {
            edtCEPLoc = p->Controle<qv::ui::TDBEdit>(e.cep);
            connect(edtCEPLoc, &qv::ui::TEdit::OnExit, this, [this] { Protegido([this] { edtCEPLocExit(); }); });
        } else {
            const bool cobranca = &e == &kCobranca;
            qv::ui::TcxButton* copia = cobranca
                ? Botao(g, "btnIncEndCobranca", QString(), 3001001, &TfrmCadClienteCRM::btnIncEndCobrancaClick)
                : Botao(g, "btnIncEnderecoCor", QString(), 3001001, &TfrmCadClienteCRM::btnIncEnderecoCorClick);
            copia->setIcon(imgPadrao16(0));
            copia->setToolTip(QStringLiteral("Copiar Endereço de Localização"));
            lg->addWidget(copia, 0, Qt::AlignTop);
            (cobranca ? btnIncEndCobranca : btnIncEnderecoCor) = copia;
        }
        lay->addWidget(g);
    }
    lay->addStretch(1);
}

void TfrmCadClienteCRM::montaContatos()
{
    // The grid is read-only because contacts are edited through CadastraContato; the button
    // handlers then apply the change and refresh the main contact's list.
    TAbaLista l(tsContatos, dmArqComercial->dsCadClienteContato, "grdContatos", {.somenteLeitura = true});
    grdContatos = l.grade;
    grdContatos->AddColumns({{Cc::CECNOME, QStringLiteral("Nome"), 220}, {Cc::CECCARGO, QStringLiteral("Cargo"), 180},
        {Cc::CECTIPOTELEFONE, QStringLiteral("Tipo Telefone"), 110}, {Cc::CECTELEFONE, QStringLiteral("Telefone"), 100},
        {Cc::CECEMAIL, QStringLiteral("E-mail"), 220}});
    btnIncContato = l.Botao(
        "btnIncContato", QStringLiteral("Novo"), 3001001, this, &TfrmCadClienteCRM::btnIncContatoClick, CorBotaoNovo());
    btnAltContato = l.Botao("btnAltContato", QStringLiteral("Editar"), 3001001, this,
        &TfrmCadClienteCRM::btnAltContatoClick, CorBotaoEditar());
    btnExcContato = l.Botao("btnExcContato", QStringLiteral("Excluir"), 3001001, this,
        &TfrmCadClienteCRM::btnExcContatoClick, CorBotaoExcluir());
}

// --- the list ------------------------------------------------------------------------

void TfrmCadClienteCRM::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    // The two type lists live in the shared query module and may already be open from another
    // screen, so they are opened only when closed.
    for (TClientDataSet* ds :
        {nco::cdsTipoEndereco::De(dmArqConsulta).get(), nco::cdsTipoTelefone::De(dmArqConsulta).get()})
        if (!ds->Active())
            ds->Open();
    // For another screen the list is skipped, and pcDadosGeraisPageChanging then refuses the way
    // back to it.
    if (bExterno)
        pcDadosGerais->SetActivePage(tsManutencao);
}

// Turns a type and a text into the arguments of MontaSQLCadCliente, filling only the one that
// matches and leaving the others at 0 or blank. A type outside the cases searches by company name.
void TfrmCadClienteCRM::PesquisaPreClientes(int tipo, const QString& texto)
{
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    const QString t = texto.trimmed();
    int codigo = 0;
    QString razao, fantasia, cnpj;
    switch (tipo) {
    case Codigo: {
        bool ok = false;
        codigo = t.toInt(&ok);
        // A text that is no whole number, or is too large for an int, counts as code 0, the value
        // the other search types pass as well: "12a" gives 0 and not 12.
        if (!ok)
            codigo = 0;
        break;
    }
    case Fantasia:
        fantasia = t;
        break;
    case CNPJ:
        cnpj = t;
        break;
    default:
        razao = t;
        break;
    }
    dmArqComercial->MontaSQLCadCliente(codigo, Sessao.NucCodigo, razao, fantasia, cnpj);
    dmArqComercial->cdsCadCliente->Open();
}

void TfrmCadClienteCRM::pesquisa()
{
    PesquisaPreClientes(cbxTipoPesquisa->ItemIndex(), edtPesquisa->text());
}

void TfrmCadClienteCRM::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    pesquisa();
}

// Decides whether the page may change. Going to the list needs the user's consent to drop an edit;
// going to maintenance needs a row or an edit under way, so a row just inserted by ConsultarCNPJ
// passes even when the search found nothing.
void TfrmCadClienteCRM::pcDadosGeraisPageChanging(QObject*, bool& allowChange)
{
    allowChange = true;
    TClientDataSet* ds = cdsCadCliente;
    if (pcDadosGerais->ChangingTo() == tsCadastro) {
        if (bExterno) {
            allowChange = false;
            return;
        }
        // Saving and cancelling take the dataset out of edit before they switch the page, so this
        // question is not asked for them.
        if (qv::data::Editando(ds)) {
            if (!MsgConfirma(QStringLiteral("Você está editando os dados e se trocar\rde guia irá perder todas as "
                                            "alterações, deseja trocar de guia?"))) {
                allowChange = false;
                return;
            }
            ds->Cancel();
            // Cancel drops only the row being edited. CancelUpdates also drops rows posted but not
            // applied, which would otherwise go to the server with the next ApplyUpdates.
            ds->CancelUpdates();
        }
    } else if (pcDadosGerais->ChangingTo() == tsManutencao) {
        if (!qv::data::Editando(ds) && !qv::data::TemLinhas(ds)) {
            MsgInformacao(QStringLiteral("Não existem registros para serem Editados!"));
            allowChange = false;
        }
    }
}

void TfrmCadClienteCRM::mostraPagina()
{
    if (pcDadosGerais->ActivePage() != tsManutencao)
        return;
    TClientDataSet* ds = cdsCadCliente;
    // Opening the page by its tab puts the current row in edit, as "Editar" does. An insert or
    // edit already under way is left as it is, so the values filled in by the CNPJ lookup survive
    // the page change.
    if (ds->Active() && !qv::data::Editando(ds) && !ds->IsEmpty())
        ds->Edit();
    reabreComboContato();
    pcCliente->SetActivePage(tsDadosGerais);
}

void TfrmCadClienteCRM::mostraAbaCliente()
{
    if (pcCliente->ActivePage() != tsContatos)
        return;
    // The contacts are loaded when their tab is shown, for the row current at that moment, and
    // with code 0 when there is none. Until then the contacts dataset may be closed or hold those
    // of another pre-client, which btnIncContatoClick has to check.
    dmArqComercial->MontaSQLCadClienteContato(qv::data::TemLinhas(cdsCadCliente) ? codigoAtual() : 0);
    contatos()->Open();
}

void TfrmCadClienteCRM::reabreComboContato()
{
    const ncm::cdsComboContato combo(dmArqComercial->cdsComboContato);
    // The parameter takes effect on opening, so the list is closed, given the current code and
    // opened again. Call this after anything that changes the current row or its contacts.
    combo->Close();
    combo.Params().CEPCODIGO().SetAsInteger(qv::data::TemLinhas(cdsCadCliente) ? codigoAtual() : 0);
    combo->Open();
}

// Call this before setting a field from code, since a dataset accepts values only in edit or
// insert. The test keeps an insert under way from being disturbed.
void TfrmCadClienteCRM::edita()
{
    if (!qv::data::Editando(cdsCadCliente))
        cdsCadCliente->Edit();
}

// --- "Novo" ----------------------------------------------------------------------------

void TfrmCadClienteCRM::btnIncluirClick(QObject*)
{
    ConsultarCNPJ();
}

// Starts a new pre-client from the CNPJ lookup: first it offers the rows that already have the
// document, then it inserts a row, fills it from the answer and opens the maintenance page.
// Nothing is stored until the user saves.
void TfrmCadClienteCRM::ConsultarCNPJ()
{
    // Confirmed or cancelled, the lookup gives what it has (blank when cancelled).
    qv::contratos::cadastro::ConsultaCNPJ consulta;
    qv::contratos::Chama(consulta);
    const QString cnpj = SomenteNumeros(consulta.CNPJ);
    const std::unique_ptr<TCliente> c = JsonParaCliente(consulta.JSON);
    TClientDataSet* ds = cdsCadCliente;
    const nco::cdsTipoEndereco tipos(nco::cdsTipoEndereco::De(dmArqConsulta));
    // The list filtered below is the one the address tab's combos show. The guard removes the
    // filter on every way out, the early return included; left on, the combos would offer only the
    // matching types.
    const auto semFiltro = qScopeGuard([t = tipos.get()] {
        t->SetFiltered(false);
        t->SetFilter(QString());
    });
    if (!cnpj.isEmpty()) {
        dmArqComercial->MontaSQLCadCliente(0, Sessao.NucCodigo, QString(), QString(), cnpj);
        ds->Open();
        // Agreeing ends here with the rows found in the list and nothing inserted. Declining goes
        // on and inserts another pre-client with the same document.
        if (ds->RecordCount() > 0
            && MsgConfirma(QStringLiteral("Existe %1 empresa(s) cadastrado com esse CNPJ, deseja visualizar?")
                               .arg(ds->RecordCount())))
            return;
    } else if (ds->Params().FindParam(ncm::cdsCadCliente::Param::NUCCODIGO)
        && !ds->Params().FindParam(ncm::cdsCadCliente::Param::NUCCODIGO)->IsNull()) {
        // Without a document the dataset only has to be open to take the insert. Parameters left
        // by an earlier search are used again; when there are none, pesquisa() below sets them
        // from the search box.
        ds->Close();
        ds->Open();
    } else {
        pesquisa();
    }

    ds->Insert();
    poe(C::NUCCODIGO, QString::number(Sessao.NucCodigo));
    poe(C::CEPRAZAOSOCIAL, c->RazaoSocial);
    poe(C::CEPFANTASIA, c->Fantasia);
    poe(C::CEPCNPJ, cnpj);
    poe(C::CEPTIPOTELEFONE, QStringLiteral("Comercial"));
    // "(11) 3333-4444": the area code between the parentheses, the digits after them.
    poe(C::CEPDDD, c->Telefone.mid(1, 2));
    // The text from position 3 still begins with the closing parenthesis, which SomenteNumeros
    // drops: the sample above gives 11 and 33334444.
    poe(C::CEPTELEFONE, SomenteNumeros(c->Telefone.mid(3)));

    // The address type: the list's first type that begins with the first word.
    if (!tipos->Active())
        tipos->Open();
    QString tipo = TfrmClienteCadastro::TipoEndereco(c->Endereco).trimmed();
    QString tipoLista;
    // No first word gives no type (the list's first type would be stored though
    // nobody chose it); a quote in the word is only compared.
    if (!tipo.isEmpty()) {
        // For the word "Rua" the condition ends in like 'Rua%', which finds "Rua" itself and any
        // description beginning with it. When nothing matches, tipoLista stays empty and so do the
        // three type fields.
        tipos->SetFilter(QStringLiteral("%1 like '%2%'")
                             .arg(nco::cdsTipoEndereco::Campo::ENDDESCRICAO)
                             .arg(tipo.replace(QLatin1Char('\''), QStringLiteral("''"))));
        tipos->SetFiltered(true);
        tipos->First();
        if (!tipos->IsEmpty())
            tipoLista = tipos.ENDDESCRICAO()->AsString();
    }
    // The lookup gives a single address, so all three start out equal; a different correspondence
    // or billing address is then corrected on the "Endereço" tab.
    for (const CamposEndereco* e : {&kLocalizacao, &kCorrespondencia, &kCobranca}) {
        poe(e->tipo, tipoLista);
        poe(e->endereco, TfrmClienteCadastro::Logradouro(c->Endereco));
        poe(e->cep, c->CEP());
        poe(e->bairro, c->Bairro);
        poe(e->cidade, c->Cidade);
        poe(e->numero, c->Numero);
        poe(e->estado, c->UF);
        poe(e->complemento, c->Complemento);
    }
    poe(C::CEPSITE, c->EndEletronico);
    procuraCNAE(TfrmClienteCadastro::CodigoCNAE(c->CNAE1));
    // The row is already in insert here, so pcDadosGeraisPageChanging lets the page open.
    pcDadosGerais->SetActivePage(tsManutencao);
    pcCliente->SetActivePage(tsDadosGerais);
}

void TfrmCadClienteCRM::procuraCNAE(const QString& codigo)
{
    // The lookup writes the code with its punctuation ("25.39-0-01"); the
    // register keeps the digits.
    const QString digitos = SomenteNumeros(codigo);
    if (digitos.isEmpty())
        return;
    const nco::cdsCNAE cnae(nco::cdsCNAE::De(dmArqConsulta));
    cnae->Close();
    cnae.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    cnae.Params().CNACODIGO().SetAsString(digitos);
    cnae->Open();
    // The rows returned are compared by digits, so that 2539001 finds "25.39-0-01" however the
    // list punctuates it. The code is then stored as the list writes it; without an equal code the
    // pre-client's fields stay untouched.
    for (cnae->First(); !cnae->Eof(); cnae->Next()) {
        if (SomenteNumeros(cnae.CNACODIGO()->AsString()) != digitos)
            continue;
        edita();
        campo(C::CEPCNAECODIGO)->SetValue(cnae.CNACODIGO()->Value());
        campo(C::CNADESCRICAO)->SetValue(cnae.CNADESCRICAO()->Value());
        // A CNAE without a risk grade keeps the grade already in the field instead of writing 0
        // over it.
        if (!cnae.CNAGRAURISCO()->IsNull())
            campo(C::CEPGRAURISCO)->SetAsInteger(cnae.CNAGRAURISCO()->AsInteger());
        return;
    }
}

void TfrmCadClienteCRM::btnAlterarClick(QObject*)
{
    if (!qv::data::TemLinhas(cdsCadCliente)) {
        MsgInformacao(QStringLiteral("Não existem registros para serem Editados!"));
        return;
    }
    cdsCadCliente->Edit();
    pcDadosGerais->SetActivePage(tsManutencao);
}

// --- "Gravar", "Cancelar", "Excluir" ---------------------------------------------------

bool TfrmCadClienteCRM::DocumentoValido(const QString& documento)
{
    // The number of digits picks the check: 14 for a CNPJ, 11 for a CPF. Any other length is
    // refused, an empty text too, so a caller that allows no document must test for that first, as
    // btnGravarClick does.
    const QString d = SomenteNumeros(documento);
    if (d.size() == 14)
        return ValidaCNPJ(d);
    if (d.size() == 11)
        return ValidaCPF(d);
    return false;
}

void TfrmCadClienteCRM::ultimoPasso(qv::ui::TTabSheet* aba, QWidget* foco, const QString& texto)
{
    MsgInformacao(texto);
    // The tab comes to the front before the focus moves, because the field may lie on a page not
    // showing. A null foco is passed when no single field is at fault.
    pcCliente->SetActivePage(aba);
    qv::finance::Foca(foco);
}

void TfrmCadClienteCRM::btnGravarClick(QObject*)
{
    TClientDataSet* ds = cdsCadCliente;
    if (!ds->Active())
        return;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    NormalizaEdits();
    if (edtFantasia->text().trimmed().isEmpty() && edtRazaoSocial->text().trimmed().isEmpty()) {
        ultimoPasso(tsDadosGerais, nullptr, QStringLiteral("É necessário informar o Nome Fantasia ou Razão Social!"));
        return;
    }
    // A document typed is kept as digits and must be a valid CNPJ or CPF.
    const QString documento = SomenteNumeros(campo(C::CEPCNPJ)->AsString());
    // A blank document is accepted. The test for blank uses the typed text and not the digits, so
    // "abc", which has no digits, is refused instead of passing as empty.
    if (!campo(C::CEPCNPJ)->AsString().trimmed().isEmpty() && !DocumentoValido(documento)) {
        ultimoPasso(tsDadosGerais, edtCNPJ, QStringLiteral("CNPJ / CPF inválido!"));
        return;
    }
    edita();
    // The field is written only when the digits differ from what it holds: "12.345.678/0001-95"
    // becomes "12345678000195", while a text already in digits is left alone.
    if (documento != campo(C::CEPCNPJ)->AsString())
        campo(C::CEPCNPJ)->SetValue(documento);
    // This is the name IncluirPreClienteExterno hands back. It is blank when only the trade name
    // was given, which the check above allows.
    sRzSocial = edtRazaoSocial->text().trimmed();
    ds->Post();
    // The 0 means that no error is tolerated. What the server did not take stays among the pending
    // changes, so ChangeCount is read next to learn the outcome.
    ds->ApplyUpdates(0);
    if (ds->ChangeCount() > 0) {
        // Refused (the data module said why): the pre-client stays to be corrected.
        ds->Edit();
        return;
    }
    // The contacts go last, once the pre-client they name is stored; after a refusal the return
    // above leaves them pending.
    aplicaContatos();
    if (bExterno) {
        SetModalResult(qv::ui::mrOk);
        return;
    }
    pcDadosGerais->SetActivePage(tsCadastro);
}

void TfrmCadClienteCRM::btnCancelarClick(QObject*)
{
    TClientDataSet* ds = cdsCadCliente;
    if (ds->Active()) {
        // Only the pre-client's pending changes are undone. Contacts that their own handlers have
        // already applied stay stored, and so does a pre-client that btnIncContatoClick saved to
        // obtain its code.
        ds->Cancel();
        ds->CancelUpdates();
    }
    if (bExterno) {
        SetModalResult(qv::ui::mrCancel);
        return;
    }
    pcDadosGerais->SetActivePage(tsCadastro);
}

void TfrmCadClienteCRM::btnExcluirClick(QObject*)
{
    TClientDataSet* ds = cdsCadCliente;
    if (!qv::data::TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Não existem registros para serem Excluídos!"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja excluir o registro?")))
        return;
    QString retorno;
    bool ok = false;
    {
        TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The server method deletes the record without going through the dataset, so the row stays
        // in the list until the dataset is closed and opened again below.
        ok = proxy.ExcluirPreCliente(codigoAtual(), campo(C::NUCCODIGO)->AsInteger(), retorno);
    }
    if (!ok) {
        MensagemErro(QStringLiteral("Problemas para excluir o Pré-Cliente: ") + retorno, QStringLiteral("Atenção"));
        return;
    }
    ds->Close();
    ds->Open();
}

// --- "Imprimir", "Promover para Cliente", "Assinatura" -----------------------------

void TfrmCadClienteCRM::ImprimirFichaPreCliente(int pCepCodigo)
{
    TfrmDlgRelatorio::Visualiza(
        {QStringLiteral("DadosPreCliente.fr3"), {{QStringLiteral("Usuario"), Sessao.UsuNome}}, {}},
        [pCepCodigo](TdmArqRelatorioFast*) {
            qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
            // The pre-client is loaded into a dataset of its own, so the list and its current row
            // stay as they are. The contacts do use the tab's dataset, which mostraAbaCliente
            // loads again when the tab is next shown.
            dmArqComercial->MontaSQLCadCliente(
                pCepCodigo, Sessao.NucCodigo, QString(), QString(), QString(), dmArqComercial->cdsCadClienteRel);
            dmArqComercial->cdsCadClienteRel->Open();
            dmArqComercial->MontaSQLCadClienteContato(pCepCodigo);
            contatos()->Open();
            return true;
        });
}

void TfrmCadClienteCRM::btnImprimirClick()
{
    // A row not yet stored has no code, and the report loads its data by code, so such a row
    // cannot be printed.
    if (!qv::data::TemLinhas(cdsCadCliente) || codigoAtual() <= 0) {
        MsgInformacao(QStringLiteral("Não existem dados para imprimir a ficha do Pré-Cliente!"));
        return;
    }
    ImprimirFichaPreCliente(codigoAtual());
}

void TfrmCadClienteCRM::btnPromoverClick()
{
    TClientDataSet* ds = cdsCadCliente;
    if (!qv::data::TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Não existem clientes para serem promovidos!"));
        return;
    }
    if (campo(C::CEPTPEEMPRESA)->AsInteger() <= 0) {
        MsgInformacao(QStringLiteral("Cliente não tem o Tipo de Empresa definido!"));
        return;
    }
    // A client company needs its document: a pre-client without a valid one stays one.
    const QString documento = SomenteNumeros(campo(C::CEPCNPJ)->AsString());
    if (!DocumentoValido(documento)) {
        MsgInformacao(QStringLiteral("Cliente não tem CNPJ / CPF válido!"));
        return;
    }
    QString nucleos;
    if (!TfrmNucleosModal::EscolherNucleosModal(nucleos, this))
        return;
    // Kept because reopening the dataset after the promotion loses the current row; Locate uses it
    // to return there.
    const int codigo = codigoAtual();
    QString retorno;
    bool ok = false;
    {
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.PromoverPreCliente(nucleos, documento, QString::number(codigo),
            QString::number(campo(C::NUCCODIGO)->AsInteger()), false, retorno);
    }
    if (!ok) {
        MensagemErro(retorno, QStringLiteral("Atenção"));
        return;
    }
    MsgInformacao(QStringLiteral("Cliente Promovido com Sucesso!"));
    // The pre-client now names its company.
    ds->Close();
    ds->Open();
    ds->Locate(C::CEPCODIGO, codigo);
}

void TfrmCadClienteCRM::btnAssinaturaClick()
{
    MostraAssinatura(campo(C::ASSINA)->AsString());
}

// --- fields ---------------------------------------------------------------------------

void TfrmCadClienteCRM::btnPesqCNAEClick()
{
    edita();
    int resultado = qv::ui::mrCancel;
    {
        // The search's variable names it only while it is shown.
        std::unique_ptr<TfrmCNAEPesquisa> pesquisa(new TfrmCNAEPesquisa(nullptr));
        frmCNAEPesquisa = pesquisa.get();
        // Declared after the form's pointer, so it runs first when the block ends: frmCNAEPesquisa
        // is null before the form it names is destroyed, also when LightBox throws.
        const auto esquece = qScopeGuard([] { frmCNAEPesquisa = nullptr; });
        resultado = pesquisa->LightBox();
    }
    // The search form hands back only a modal result. The chosen CNAE is the current row of the
    // shared dataset, which is still there once the form is gone.
    const auto c = nco::cdsCNAE::De(dmArqConsulta);
    if (resultado == qv::ui::mrOk && c->Active() && !c->IsEmpty()) {
        campo(C::CEPCNAECODIGO)->SetValue(c.CNACODIGO()->Value());
        campo(C::CNADESCRICAO)->SetValue(c.CNADESCRICAO()->Value());
        if (!c.CNAGRAURISCO()->IsNull())
            campo(C::CEPGRAURISCO)->SetAsInteger(c.CNAGRAURISCO()->AsInteger());
    }
}

void TfrmCadClienteCRM::edtCEPLocExit()
{
    const QString cep = SomenteNumeros(edtCEPLoc->text()).trimmed();
    // Only a complete CEP is looked up: "01310-100" is sent as 01310100, while a cleared or
    // half-typed box makes no server call.
    if (cep.size() != 8)
        return;
    QString retorno;
    bool ok = false;
    {
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.ConsultarCEP(cep, retorno);
    }
    // A failed lookup changes nothing and says nothing.
    if (!ok)
        return;
    const std::unique_ptr<TCEPRetorno> r = TCEPRetorno::FromJSON(retorno);
    edita();
    // The CEP goes back as bare digits. Type, number and complement are not written, so what the
    // user entered there stays.
    poe(kLocalizacao.cep, cep);
    poe(C::CEPENDERECO, r->Logradouro());
    poe(C::CEPBAIRRO, r->Bairro());
    poe(C::CEPCIDADE, r->Localidade());
    poe(C::CEPESTADO, r->UF());
}

void TfrmCadClienteCRM::copiaLocalizacao(bool cobranca)
{
    // The box being typed into stores its text first.
    if (QWidget* w = QApplication::focusWidget(); w && isAncestorOf(w))
        if (QWidget* proximo = w->nextInFocusChain())
            proximo->setFocus(Qt::TabFocusReason);
    edita();
    const CamposEndereco& para = cobranca ? kCobranca : kCorrespondencia;
    const std::pair<QLatin1String, QLatin1String> pares[]
        = {{kLocalizacao.cep, para.cep}, {kLocalizacao.tipo, para.tipo}, {kLocalizacao.endereco, para.endereco},
            {kLocalizacao.numero, para.numero}, {kLocalizacao.complemento, para.complemento},
            {kLocalizacao.bairro, para.bairro}, {kLocalizacao.cidade, para.cidade}, {kLocalizacao.estado, para.estado}};
    // All eight fields are written, also where the location's is blank, so that no part of the
    // former address is left mixed with the new one.
    for (const auto& [de, copia] : pares)
        campo(copia)->SetValue(campo(de)->Value());
}

void TfrmCadClienteCRM::btnIncEnderecoCorClick()
{
    copiaLocalizacao(false);
}

void TfrmCadClienteCRM::btnIncEndCobrancaClick()
{
    copiaLocalizacao(true);
}

// --- "Contatos" -----------------------------------------------------------------------

void TfrmCadClienteCRM::aplicaContatos()
{
    TClientDataSet* c = contatos();
    if (!c->Active())
        return;
    // A contact still being edited is not yet among the pending changes, so it is posted before
    // they are counted.
    if (qv::data::Editando(c))
        c->Post();
    if (c->ChangeCount() > 0)
        c->ApplyUpdates(0);
}

void TfrmCadClienteCRM::btnIncContatoClick()
{
    TClientDataSet* ds = cdsCadCliente;
    if (!ds->Active())
        return;
    // The pre-client saved first: a new one gets its code before a contact names it.
    NormalizaEdits();
    if (qv::data::Editando(ds))
        ds->Post();
    if (ds->ChangeCount() > 0) {
        ds->ApplyUpdates(0);
        if (ds->ChangeCount() > 0) {
            ds->Edit();
            return;
        }
    }
    // The user is still on the maintenance page, so the row returns to edit after being posted and
    // applied.
    ds->Edit();
    const int codigo = codigoAtual();
    if (codigo <= 0)
        return;
    TClientDataSet* c = contatos();
    // Pending contacts are sent before the dataset may be opened for another code.
    aplicaContatos();
    // The contacts are loaded again when closed or when they belong to another code. That happens
    // with a new pre-client: its tab was opened with code 0, and the save above has just given it
    // a real one.
    if (!c->Active() || ncm::cdsCadClienteContato(c).Params().CEPCODIGO().AsInteger() != codigo) {
        dmArqComercial->MontaSQLCadClienteContato(codigo);
        c->Open();
    }
    TdmArqComercial::CopiaDados(c, dmArqComercial->cdsCloneContato);
    c->Append();
    c->FieldByName(Cc::CEPCODIGO)->SetAsInteger(codigo);
    CadastraContato(true);
    aplicaContatos();
    reabreComboContato();
}

void TfrmCadClienteCRM::btnAltContatoClick()
{
    TClientDataSet* c = contatos();
    if (!qv::data::TemLinhas(c)) {
        MsgInformacao(QStringLiteral("Sem registro para Editar!"));
        return;
    }
    TdmArqComercial::CopiaDados(c, dmArqComercial->cdsCloneContato);
    c->Edit();
    CadastraContato(true);
    aplicaContatos();
    reabreComboContato();
}

void TfrmCadClienteCRM::btnExcContatoClick()
{
    TClientDataSet* c = contatos();
    if (!qv::data::TemLinhas(c)) {
        MsgInformacao(QStringLiteral("Não existem contatos para excluir!"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a Exclusão do Contato?")))
        return;
    // Read before Delete, after which the current row is another contact; it is compared with the
    // main contact below.
    const QVariant excluido = c->FieldByName(Cc::CECCODIGO)->Value();
    c->Delete();
    c->ApplyUpdates(0);
    if (c->ChangeCount() > 0) {
        // Refused (the data module said why): the contact is listed again.
        c->CancelUpdates();
        return;
    }
    // The main contact gone: the pre-client names none.
    TField* principal = campo(C::CECCODIGOPRINCIPAL);
    if (!principal->IsNull() && principal->Value() == excluido) {
        // This changes only the row being edited: the cleared main contact reaches the server when
        // the pre-client is next saved, whereas the contact itself is already deleted.
        edita();
        principal->Clear();
    }
    reabreComboContato();
}

// Runs the form modally for another screen and returns true with the company name once saved; on
// cancel it returns false and leaves pRzSocial as it was. If the user chose to view existing
// pre-clients with that CNPJ, the form opens on the current one of those rows instead of a new
// one.
bool TfrmCadClienteCRM::IncluirPreClienteExterno(QString& pRzSocial, QWidget* parent)
{
    TfrmCadClienteCRM f(parent);
    f.cbxTipoPesquisa->SetItemIndex(Codigo);
    // Must be set before ShowModal, since FormShow, the page change, "Gravar" and "Cancelar" all
    // decide by it.
    f.bExterno = true;
    // With the type Código, a search run by ConsultarCNPJ then passes code 0 and blank texts.
    f.edtPesquisa->setText(QStringLiteral("0"));
    f.ConsultarCNPJ();
    if (f.ShowModal() != qv::ui::mrOk)
        return false;
    pRzSocial = f.sRzSocial;
    return true;
}

#include "moc_cadclientecrm.cpp"
