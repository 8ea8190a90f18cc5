/*
 * Runs the workplace and job title tabs of the client registry and the dialogs that edit one row
 * of each. Tabs and dialogs share the data module's datasets: a button checks the company, puts a
 * row in insert or edit and then shows the dialog, which works on that current row. The workplace
 * dialog reads its lookup lists again when shown and enables the lotação code for one kind of
 * environment only. CriarPostoTrabalho runs the same dialog without the tabs and hands back the
 * new code.
 */
#include "registry/cliente/postostrabalho.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/abaslista.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/profissional/comum.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::TField;
using namespace qv::registry::cliente;
namespace nomesConsulta = catalogo::ArqConsulta;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;

namespace {

// Typed view of the shared dataset; separate calls stand for the same current row, which is how
// the tabs and the dialog work on one record.
nomesEmpresa::cdsPostoTrabalho postosTrabalho()
{
    return nomesEmpresa::cdsPostoTrabalho(dmArqAdmCadEmpresa->cdsPostoTrabalho);
}

nomesEmpresa::cdsCargo cargos()
{
    return nomesEmpresa::cdsCargo(dmArqAdmCadEmpresa->cdsCargo);
}

// Builds a lookup box: the field campo of fonte receives the chave value of the line chosen in
// listaFonte, while mostrado is the text the user sees.
qv::ui::TDBLookupComboBox* listaPosto(QWidget* dono, const char* nome, TDataSource* fonte, QLatin1String campo,
    TDataSource* listaFonte, QLatin1String chave, QLatin1String mostrado)
{
    auto* c = new qv::ui::TDBLookupComboBox(dono);
    c->setObjectName(QLatin1String(nome));
    c->SetListSource(listaFonte);
    c->SetKeyField(chave);
    c->SetListField(mostrado);
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    return c;
}

} // namespace

// --- TfrmPostoTrabalhoManut ---------------------------------------------------------------

TfrmPostoTrabalhoManut::TfrmPostoTrabalhoManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsPostoTrabalho)
{
    using C = nomesEmpresa::cdsPostoTrabalho::Campo;
    using E = nomesConsulta::cdsTipoEndereco::Campo;
    using G = nomesEmpresa::cdsGrupoFaturamento::Campo;
    setObjectName(QStringLiteral("frmPostoTrabalhoManut"));
    SetCaption(QStringLiteral("Manutenção - Posto de Trabalho"));
    resize(760, 560);
    TDataSource* fonte = dmArqAdmCadEmpresa->dsPostoTrabalho;
    // This data source belongs to the dialog and goes with it; the one for the billing groups is
    // borrowed from the data module and must not be deleted here.
    dsTipoEndereco_ = new TDataSource(nomesConsulta::cdsTipoEndereco::De(dmArqConsulta), this);
    dsGrupo_ = dmArqAdmCadEmpresa->dsGrupoFaturamento;

    // Key and shown field are the same, so the post stores the description itself. The billing
    // group below stores GRFCODIGO and shows GRFDESCRICAO.
    cbxPosEndTipo
        = listaPosto(Panel2, "cbxPosEndTipo", fonte, C::POSENDTIPO, dsTipoEndereco_, E::ENDDESCRICAO, E::ENDDESCRICAO);
    cbxGrupoFaturamento
        = listaPosto(Panel2, "cbxGrupoFaturamento", fonte, C::GRFCODIGO, dsGrupo_, G::GRFCODIGO, G::GRFDESCRICAO);
    // The second list holds the stored values and runs parallel to the labels. The values are not
    // positions: CAEPF is the second button but stores 3, and CEI is the fourth but stores 5. A
    // new entry needs the same place in both lists.
    rgTipoInscricao = Radios(Panel2, "rgTipoInscricao", QStringLiteral("Tipo de Inscrição"), fonte, C::POSTPINSCRICAO,
        {QStringLiteral("CNPJ"), QStringLiteral("CAEPF"), QStringLiteral("CNO"), QStringLiteral("CEI")},
        {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}, 4);

    // eSocial S-1060: where the environment is.
    auto* grupo = new QGroupBox(QStringLiteral("Informações para eSocial - S1060"), Panel2);
    grupo->setObjectName(QStringLiteral("gbESocial"));
    auto* lg = new QVBoxLayout(grupo);
    // The value 2, for an establishment of third parties, is the one
    // rgLocalAmbientePropertiesChange tests, so it must stay paired with that label.
    rgLocalAmbiente = Radios(grupo, "rgLocalAmbiente", QStringLiteral("Local do Ambiente"), fonte, C::POSLOCALAMBIENTE,
        {QStringLiteral("Estabelecimento do próprio empregador"), QStringLiteral("Estabelecimento de terceiros"),
            QStringLiteral("Prestação de serviços em instalações de terceiros não consideradas como "
                           "lotações dos tipos 03 a 09 da Tabela 10")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 1);
    lg->addWidget(rgLocalAmbiente);
    lg->addWidget(new QLabel(QStringLiteral("Codigo Lotação Tributária"), grupo));
    edtPosCodLotacao = new qv::ui::TDBEdit(grupo);
    edtPosCodLotacao->setObjectName(QStringLiteral("edtPosCodLotacao"));
    edtPosCodLotacao->SetDataSource(fonte);
    edtPosCodLotacao->SetDataField(C::POSCODLOTACAO);
    lg->addWidget(edtPosCodLotacao);
    for (const QString& nota :
        {QStringLiteral("Se informado, deve ser um código existente em S-1020 - Tabela de Lotações"),
            QStringLiteral("Preenchimento obrigatório e exclusivo se Estabelecimento de terceiros")}) {
        auto* l = new QLabel(nota, grupo);
        l->setWordWrap(true);
        QFont f = l->font();
        f.setItalic(true);
        l->setFont(f);
        lg->addWidget(l);
    }

    // The widths add up to rows of four: CEP 1, Tipo 1 and Endereço 2 fill one, Número 1,
    // Complemento 1 and Bairro 2 the next. Another width or a new field shifts what follows, up to
    // Quebra().
    Campos(4)
        .Campo({C::POSNOME, QStringLiteral("Posto de Trabalho"), 0, {}, TipoCampo::Texto}, 4)
        .Campo({C::POSCEP, QStringLiteral("CEP"), 10})
        .Widget(QStringLiteral("Tipo"), cbxPosEndTipo)
        .Campo({C::POSENDERECO, QStringLiteral("Endereço")}, 2)
        .Campo({C::POSENDNUMERO, QStringLiteral("Número")})
        .Campo({C::POSCOMPLEMENTO, QStringLiteral("Complemento")})
        .Campo({C::POSBAIRRO, QStringLiteral("Bairro")}, 2)
        .Campo({C::POSCIDADE, QStringLiteral("Cidade")}, 2)
        .Campo({C::POSESTADO, QStringLiteral("Estado"), 0, {}, TipoCampo::Lista, qv::registry::UnidadesFederacao()})
        .Campo({C::POSCNPJ, QStringLiteral("Nº. Documento"), 18})
        .Quebra()
        .Widget(QString(), rgTipoInscricao, 4)
        .Widget(QString(), grupo, 4)
        .Widget(QStringLiteral("Grupo de Faturamento"), cbxGrupoFaturamento, 2);
    Campos().Monta();
    if (Panel2->layout())
        Panel2->layout()->setContentsMargins(10, 10, 10, 4);
    edtPosNome = Campos().Controle<qv::ui::TDBEdit>(C::POSNOME);
    edtPosCNPJ = Campos().Controle<qv::ui::TDBEdit>(C::POSCNPJ);
    cbxPosEstado = Campos().Controle<qv::ui::TDBComboBox>(C::POSESTADO);
    Exige({{C::POSNOME, QStringLiteral("Nome do Posto de Trabalho Inválido!"), edtPosNome}});
    if (cbxPosEstado)
        cbxPosEstado->SetStyleList(true);

    // The lotação code follows the environment's place, whoever changes it.
    connect(fonte, &TDataSource::dataChanged, this, [this](TField* f) {
        // A null field is taken as a change of the whole record, so the box is set again then too;
        // changes to other named fields are ignored.
        if (!f || f->FieldName().compare(C::POSLOCALAMBIENTE, Qt::CaseInsensitive) == 0)
            rgLocalAmbientePropertiesChange(rgLocalAmbiente);
    });
}

TfrmPostoTrabalhoManut::~TfrmPostoTrabalhoManut() = default;

// Does the work that depends on the current row, which the constructor cannot do:
// CriarPostoTrabalho builds the dialog first and only then opens the posts and appends the row.
void TfrmPostoTrabalhoManut::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    qv::ui::TBusyCursor espera;
    TClientDataSet* tipos = dsTipoEndereco_->DataSet();
    tipos->Close();
    tipos->Open();
    // The billing groups of the post's own company: the dialog also creates
    // posts for a company other than the registry's.
    TClientDataSet* grupos = dsGrupo_->DataSet();
    grupos->Close();
    // Set between Close() and Open() so that the groups are read with this company. With no open
    // posts, the registry's current company is used.
    nomesEmpresa::cdsGrupoFaturamento(grupos).Params().EMPCODIGO().SetValue(
        postosTrabalho()->Active() ? postosTrabalho().EMPCODIGO()->AsInteger() : CodigoEmpresa());
    grupos->Open();
    // Gives the lotação box its first state for this row; the dataChanged link acts only when
    // something changes later.
    rgLocalAmbientePropertiesChange(rgLocalAmbiente);
    if (edtPosNome)
        edtPosNome->setFocus(Qt::OtherFocusReason);
}

// Enables the lotação code only while POSLOCALAMBIENTE is 2; a closed dataset counts as any other
// value. Example: with 2 stored and a code just typed, choosing 1 first emits updateData(), so
// that the bound box hands over its text, and then disables the box.
void TfrmPostoTrabalhoManut::rgLocalAmbientePropertiesChange(QObject*)
{
    const auto ds = postosTrabalho();
    const bool terceiros = ds->Active() && ds.POSLOCALAMBIENTE()->AsInteger() == 2;
    // A code typed before the place changed is kept, not lost with the focus.
    if (!terceiros && edtPosCodLotacao->isEnabled() && Editando(ds))
        emit dmArqAdmCadEmpresa->dsPostoTrabalho->updateData();
    // Comes last because the test above needs the old enabled state. Once the box is disabled,
    // going from 1 to 3 does not emit updateData() again.
    edtPosCodLotacao->setEnabled(terceiros);
}

// Creates a post for the given company, which need not be the registry's. Returns true with the
// row's code in pPostCodigo when the dialog ends with mrOk, otherwise false with -1. It reopens
// the shared dataset for pEmpCodigo and does not go back to the company it was open on before.
bool TfrmPostoTrabalhoManut::CriarPostoTrabalho(int pEmpCodigo, int& pPostCodigo)
{
    TfrmPostoTrabalhoManut frm;
    const auto ds = postosTrabalho();
    ds->Close();
    ds.Params().EMPCODIGO().SetValue(pEmpCodigo);
    ds->Open();
    ds->Append();
    // FormShow reads the company from this field to choose the billing groups, so it must be set
    // before ShowModal().
    ds.EMPCODIGO()->SetAsInteger(pEmpCodigo);
    ds.POSCODIGO()->SetAsInteger(0);
    const bool ok = frm.ShowModal() == qv::ui::mrOk;
    pPostCodigo = ok ? ds.POSCODIGO()->AsInteger() : -1;
    return ok;
}

// --- TfrmEmpCargoManut ----------------------------------------------------------------

TfrmEmpCargoManut::TfrmEmpCargoManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsCargo, nullptr, Aviso::Informacao)
{
    using C = nomesEmpresa::cdsCargo::Campo;
    setObjectName(QStringLiteral("frmEmpCargoManut"));
    SetCaption(QStringLiteral("Manutenção - Cargo"));
    resize(460, 140);
    Campos(1).Campo({C::CGONOME, QStringLiteral("Cargo")});
    Campos().Monta();
    if (Panel2->layout())
        Panel2->layout()->setContentsMargins(10, 10, 10, 4);
    // Looked up after Monta() so that the Exige rule can tie its message to the box.
    edtCgoNome = Campos().Controle<qv::ui::TDBEdit>(C::CGONOME);
    Exige({{C::CGONOME, QStringLiteral("Cargo Inválido"), edtCgoNome}});
}

// --- the tabs -----------------------------------------------------------------------------

TClientePostos::TClientePostos(TContextoCliente* form, qv::ui::TTabSheet* tsPostoTrabalho, qv::ui::TTabSheet* tsCargo)
    : QObject(form->Dono()), form_(form)
{
    using P = nomesEmpresa::cdsPostoTrabalho::Campo;
    setObjectName(QStringLiteral("abaPostos"));
    // Builds the four buttons of a list tab and returns them in the fixed order new, edit, delete,
    // signature, which the code below unpacks as 0 to 3. The signature button takes tag 1 instead
    // of the tab's own.
    auto botoes
        = [](const TAbaLista& aba, const char* inc, const char* alt, const char* exc, const char* assina, int tag) {
              QList<qv::ui::TcxButton*> b{TfrmPadrao::BotaoPadrao(aba.pnlBotoes, inc, QStringLiteral("Novo"), tag),
                  TfrmPadrao::BotaoPadrao(aba.pnlBotoes, alt, QStringLiteral("Editar"), tag),
                  TfrmPadrao::BotaoPadrao(aba.pnlBotoes, exc, QStringLiteral("Excluir"), tag),
                  TfrmPadrao::BotaoPadrao(aba.pnlBotoes, assina, QStringLiteral("Assinatura"), 1)};
              // The icon numbers skip 1: new gets 0, edit 2 and delete 3. The signature button is
              // given none here.
              for (int i = 0; i < 3; ++i)
                  b[i]->setIcon(TfrmPadrao::imgPadrao16(i == 0 ? 0 : i + 1));
              // Created last but placed first: the signature button goes ahead of what the layout
              // already holds, the other three after it.
              aba.botoes->insertWidget(0, b[3]);
              for (int i = 0; i < 3; ++i)
                  aba.botoes->addWidget(b[i]);
              return b;
          };

    TAbaLista p = MontaAbaLista(tsPostoTrabalho, "grdPostoTrabalho", dmArqAdmCadEmpresa->dsPostoTrabalho);
    grdPostoTrabalho = p.grade;
    grdPostoTrabalho->AddColumn(P::POSCODIGO, QStringLiteral("Código"), 80);
    grdPostoTrabalho->AddColumn(P::POSNOME, QStringLiteral("Posto de Trabalho"), 600);
    auto bp = botoes(
        p, "btnIncPostoTrabalho", "btnAltPostoTrabalho", "btnExcPostoTrabalho", "btnLerAssinaPostoTrabalho", 3001005);
    btnIncPostoTrabalho = bp[0];
    btnAltPostoTrabalho = bp[1];
    btnExcPostoTrabalho = bp[2];
    btnLerAssinaPostoTrabalho = bp[3];
    TfrmPadrao::LigaBotao(btnIncPostoTrabalho, this, &TClientePostos::btnIncPostoTrabalhoClick);
    TfrmPadrao::LigaBotao(btnAltPostoTrabalho, this, &TClientePostos::btnAltPostoTrabalhoClick);
    TfrmPadrao::LigaBotao(btnExcPostoTrabalho, this, &TClientePostos::btnExcPostoTrabalhoClick);
    // The dataset is read at click time, so the signature shown is that of the row selected then;
    // an empty list shows nothing.
    TfrmPadrao::LigaBotao(btnLerAssinaPostoTrabalho, this, [] {
        if (TemLinhas(postosTrabalho()))
            MostraAssinatura(postosTrabalho().ASSINA()->AsString());
    });
    AoMostrar(form, tsPostoTrabalho, &p, [this] { tsPostoTrabalhoShow(); });

    TAbaLista c = MontaAbaLista(tsCargo, "grdCargo", dmArqAdmCadEmpresa->dsCargo);
    grdCargo = c.grade;
    grdCargo->AddColumn(nomesEmpresa::cdsCargo::Campo::CGOCODIGO, QStringLiteral("Código"), 80);
    grdCargo->AddColumn(nomesEmpresa::cdsCargo::Campo::CGONOME, QStringLiteral("Cargo"), 500);
    auto bc = botoes(c, "btnIncCargo", "btnAltCargo", "btnExcCargo", "btnLerAssinaCargos", 3001003);
    btnIncCargo = bc[0];
    btnAltCargo = bc[1];
    btnExcCargo = bc[2];
    btnLerAssinaCargos = bc[3];
    TfrmPadrao::LigaBotao(btnIncCargo, this, &TClientePostos::btnIncCargoClick);
    TfrmPadrao::LigaBotao(btnAltCargo, this, &TClientePostos::btnAltCargoClick);
    TfrmPadrao::LigaBotao(btnExcCargo, this, &TClientePostos::btnExcCargoClick);
    TfrmPadrao::LigaBotao(btnLerAssinaCargos, this, [] {
        if (TemLinhas(cargos()))
            MostraAssinatura(cargos().ASSINA()->AsString());
    });
    AoMostrar(form, tsCargo, &c, [this] { tsCargoShow(); });
}

void TClientePostos::tsPostoTrabalhoShow()
{
    AbreDaEmpresa(postosTrabalho());
}

void TClientePostos::btnIncPostoTrabalhoClick(QObject*)
{
    // The checks stop at the first that fails, so ValidaServico is not reached when EmpresaGravada
    // refuses.
    if (!form_->EmpresaGravada()
        || !form_->ValidaServico({QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("A")})
        || !form_->EmpresaAtiva(true))
        return;
    const auto ds = postosTrabalho();
    if (!ds->Active())
        AbreDaEmpresa(ds);
    // Company and code 0 are set here because the dialog has no control for either and takes the
    // row as it finds it.
    ds->Insert();
    ds.EMPCODIGO()->SetAsInteger(CodigoEmpresa());
    ds.POSCODIGO()->SetAsInteger(0);
    TfrmPostoTrabalhoManut frm(form_->Dono());
    frm.ShowModal();
}

void TClientePostos::btnAltPostoTrabalhoClick(QObject*)
{
    if (!form_->EmpresaAtiva(true))
        return;
    const auto ds = postosTrabalho();
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Sem registro para Editar"));
        return;
    }
    ds->Edit();
    TfrmPostoTrabalhoManut frm(form_->Dono());
    frm.ShowModal();
}

void TClientePostos::btnExcPostoTrabalhoClick(QObject*)
{
    if (!form_->EmpresaAtiva(true))
        return;
    const auto ds = postosTrabalho();
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Sem registro para Excluir"));
        return;
    }
    // Asked only once there is a row to delete; a refusal leaves the dataset untouched.
    if (!MsgConfirma(
            QStringLiteral("Ao Excluir um Posto de Trabalho, poderá ocorrer problemas na visualização das Analise de "
                           "Riscos no Modulo Técnico, Confirma a Exclusão?")))
        return;
    TAbaLista::AplicaExclusao(ds);
}

void TClientePostos::tsCargoShow()
{
    AbreDaEmpresa(cargos());
}

void TClientePostos::btnIncCargoClick(QObject*)
{
    if (!form_->EmpresaGravada()
        || !form_->ValidaServico({QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("A")})
        || !form_->EmpresaAtiva())
        return;
    const auto ds = cargos();
    if (!ds->Active())
        AbreDaEmpresa(ds);
    // The row is started and given its company before the dialog is built, as for a new post; the
    // dialog itself offers only the name.
    ds->Insert();
    ds.CGOCODIGO()->SetAsInteger(0);
    ds.EMPCODIGO()->SetAsInteger(CodigoEmpresa());
    TfrmEmpCargoManut frm(nullptr);
    frm.LightBox();
}

void TClientePostos::btnAltCargoClick(QObject*)
{
    if (!form_->EmpresaAtiva(true))
        return;
    const auto ds = cargos();
    // An empty list has no title to edit (editing it would start a new one
    // without its company).
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Sem registro para Editar"));
        return;
    }
    ds->Edit();
    TfrmEmpCargoManut frm(nullptr);
    frm.LightBox();
}

void TClientePostos::btnExcCargoClick(QObject*)
{
    if (!form_->EmpresaAtiva(true))
        return;
    const auto ds = cargos();
    // An empty list ends here without a message, and the first test keeps the question from being
    // asked when there is nothing to delete.
    if (!TemLinhas(ds) || !MsgConfirma(QStringLiteral("Confirma a Exclusão do Cargo?")))
        return;
    TAbaLista::AplicaExclusao(ds);
}

#include "moc_postostrabalho.cpp"
