/*
 * Three dialogs that edit one row each of the company data module: a billing additional, a
 * recurring billing item and a seller responsible for a client. Each constructor binds controls to
 * the fields, and each Valida stops at the first refusal and puts its message beside the control
 * concerned where there is one. The two billing dialogs share faturamentoFechado, which asks the
 * server whether the day's period is already billed. FormShow loads the lookup lists that depend
 * on the user, company or nucleus. The seller dialog is also reached through a static routine that
 * turns exceptions into a text for its caller.
 */
#include "finance/faturamento/empfaturamentomanut.h"
#include "platform/sys/clock.h"

#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/form.h"
#include "platform/ui/lightbox.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/faturamento.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <exception>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;
namespace nomesComercial = catalogo::ArqComercial;

namespace {

// Whether the company's billing of the day is already closed (the server's "N").
bool faturamentoFechado(const QVariant& empresa, const QVariant& data)
{
    // Without a date there is no period to ask about, so the server is not called and the answer
    // is "not closed". Refusing an empty date is left to the callers.
    if (data.isNull())
        return false;
    // Each check is a remote call, so the answer is current at the moment of saving; a connection
    // error surfaces as an exception in the caller's Valida.
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return proxy.Faturamento(empresa.toInt(), data.toDateTime()) == QLatin1String("N");
}

} // namespace

// --- TfrmEmpFaturamento ------------------------------------------------------------------

TfrmEmpFaturamento::TfrmEmpFaturamento(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsEmpFaturamento, nullptr, Aviso::Erro)
{
    using F = nomesEmpresa::cdsEmpFaturamento::Campo;
    setObjectName(QStringLiteral("frmEmpFaturamento"));
    SetCaption(QStringLiteral("Cadastro - Adicionais de Faturamento"));
    resize(520, 150);
    ReeditaNaRecusa(true);
    ReabreAoInserir(F::FATCODIGO);
    Campos(3)
        .Campo({F::FATDATA, QStringLiteral("Data")})
        .Campo({F::FATQUANTIDADE, QStringLiteral("Quantidade"), 10})
        .Campo({F::FATVALOR, QStringLiteral("Valor"), 14})
        .Quebra()
        .Campo({F::FATDESCRICAO, QStringLiteral("Descrição"), 60}, 3);
    Campos().Monta();
    dteFATDATA = Campos().Controle<qv::ui::TDBDateEdit>(F::FATDATA);
    edtFATDESCRICAO = Campos().Controle<qv::ui::TDBEdit>(F::FATDESCRICAO);
    edtFATQUANTIDADE = Campos().Controle<qv::ui::TDBEdit>(F::FATQUANTIDADE);
    edtFATVALOR = Campos().Controle<qv::ui::TDBEdit>(F::FATVALOR);
    EnterGrava(edtFATDESCRICAO);
}

// The order decides which message the user sees first: an additional with no description in a
// closed period is refused for the period. The server is asked only once a date is present.
bool TfrmEmpFaturamento::Valida()
{
    using F = nomesEmpresa::cdsEmpFaturamento::Campo;
    const nomesEmpresa::cdsEmpFaturamento ds(Linha());
    // The date first, also against the billed periods, before the other fields.
    if (Texto(F::FATDATA).isEmpty())
        return Falha(QStringLiteral("Data Inválida!"), dteFATDATA);
    // The values come from the row itself, so the company is the one the registry put in it and
    // not one chosen here.
    if (faturamentoFechado(ds.EMPCODIGO()->Value(), ds.FATDATA()->Value()))
        return Falha(QStringLiteral("Não é possivel gravar o adicional de faturamento com essa data, período com "
                                    "faturamento já fechado."));
    // These checks are local, and the first one that is true gives the message and the focus.
    return Confere({
        {Texto(F::FATDESCRICAO).isEmpty(), QStringLiteral("Descrição Inválida!"), edtFATDESCRICAO},
        {Texto(F::FATQUANTIDADE).isEmpty(), QStringLiteral("Quantidade Inválida!"), edtFATQUANTIDADE},
        {Texto(F::FATVALOR).isEmpty(), QStringLiteral("Valor Inválido!"), edtFATVALOR},
    });
}

// --- TfrmEmpFaturamentoFixo --------------------------------------------------------------

TfrmEmpFaturamentoFixo::TfrmEmpFaturamentoFixo(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsEmpFaturamentoFixo, nullptr, Aviso::Informacao)
{
    using F = nomesEmpresa::cdsEmpFaturamentoFixo::Campo;
    setObjectName(QStringLiteral("frmEmpFaturamentoFixo"));
    SetCaption(QStringLiteral("Manutenção - Faturamento Recorrente"));
    resize(640, 340);
    ReeditaNaRecusa(true);
    ReabreAoInserir(F::FATCODIGO);
    // The stored keys "1" to "5" follow the order of the captions. rgFATTIPOClick takes the item
    // index plus one as the kind, so an option inserted in the middle would shift the rules there
    // and in Valida.
    rgFATTIPO = Campos(3).Opcoes("rgFATTIPO", QStringLiteral(" Tipo de Valor "),
        {QStringLiteral("Funcionário"), QStringLiteral("Fixo"), QStringLiteral("Mão-de-obra"),
            QStringLiteral("Funcionários outra Empresa"), QStringLiteral("Funcionários com Valor Mínimo")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
        F::FATTIPO.data());
    rgFATTIPO->SetColumns(3);
    connect(rgFATTIPO, &qv::ui::TRadioGroup::OnClick, this, [this] { Protegido([this] { rgFATTIPOClick(); }); });
    lcbEmpresaIntegracao
        = Campos().Liga<qv::ui::TDBLookupComboBox>("lcbEmpresaIntegracao", F::EMPCODIGOINTEGRACAO.data());
    // The box stores the chosen company's EMPCODIGO in EMPCODIGOINTEGRACAO and shows its
    // EMPRAZAOSOCIAL; Valida copies that shown text into the row.
    lcbEmpresaIntegracao->SetListSource(dmArqAdmCadEmpresa->dsNucleoEmpresa);
    lcbEmpresaIntegracao->SetKeyField(nomesEmpresa::cdsNucleoEmpresa::Campo::EMPCODIGO);
    lcbEmpresaIntegracao->SetListField(nomesEmpresa::cdsNucleoEmpresa::Campo::EMPRAZAOSOCIAL);
    // Same pattern for the group: GRFCODIGO is stored and the description shown, from the list
    // FormShow opens for the row's company.
    lcbGrupoFaturamento = Campos().Liga<qv::ui::TDBLookupComboBox>("lcbGrupoFaturamento", F::GRFCODIGO.data());
    lcbGrupoFaturamento->SetListSource(dmArqAdmCadEmpresa->dsGrupoFaturamento);
    lcbGrupoFaturamento->SetKeyField(nomesEmpresa::cdsGrupoFaturamento::Campo::GRFCODIGO);
    lcbGrupoFaturamento->SetListField(nomesEmpresa::cdsGrupoFaturamento::Campo::GRFDESCRICAO);
    Campos()
        .Campo({F::FATCODIGO, QStringLiteral("Código"), 8})
        .Campo({F::FATDESCRICAO, QStringLiteral("Descrição"), 60}, 2)
        .Quebra()
        .Widget(QString(), rgFATTIPO, 3)
        .Quebra()
        .Campo({F::FATVALOR, QStringLiteral("Valor"), 14})
        .Campo({F::FATDATA, QStringLiteral("Iniciar Cobrança em")})
        .Campo({F::FATDATAFINAL, QStringLiteral("Finalizar cobrança em")})
        .Quebra()
        .Widget(QStringLiteral("Empresa Integradora"), lcbEmpresaIntegracao, 3)
        .Quebra()
        .Campo({F::FATQTDFUNCIONARIO, QStringLiteral("Até x Funcionários"), 8})
        .Campo({F::FATVALORADICIONAL, QStringLiteral("Excedente"), 14})
        .Quebra()
        .Widget(QStringLiteral("Grupo de Faturamento"), lcbGrupoFaturamento, 3);
    Campos().Monta();
    edtFATCODIGO = Campos().Controle<qv::ui::TDBEdit>(F::FATCODIGO);
    // The code is shown for reference and cannot be typed or focused.
    edtFATCODIGO->setReadOnly(true);
    edtFATCODIGO->setFocusPolicy(Qt::NoFocus);
    edtFATDESCRICAO = Campos().Controle<qv::ui::TDBEdit>(F::FATDESCRICAO);
    edtFATVALOR = Campos().Controle<qv::ui::TDBEdit>(F::FATVALOR);
    dteFATDATA = Campos().Controle<qv::ui::TDBDateEdit>(F::FATDATA);
    dteFATDATAFINAL = Campos().Controle<qv::ui::TDBDateEdit>(F::FATDATAFINAL);
    edtFATQTDFUNCIONARIO = Campos().Controle<qv::ui::TDBEdit>(F::FATQTDFUNCIONARIO);
    edtFATVALORADICIONAL = Campos().Controle<qv::ui::TDBEdit>(F::FATVALORADICIONAL);
}

// Both lists are closed and opened again on each show, since the row, and with it the company, may
// differ from the last time. The companies depend on the session's user, the groups on the company
// of the row.
void TfrmEmpFaturamentoFixo::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    qv::ui::TBusyCursor espera;
    const nomesEmpresa::cdsEmpFaturamentoFixo fx(Linha());
    const nomesEmpresa::cdsNucleoEmpresa empresas(dmArqAdmCadEmpresa->cdsNucleoEmpresa);
    empresas->Close();
    empresas.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    empresas->Open();
    const nomesEmpresa::cdsGrupoFaturamento grupos(dmArqAdmCadEmpresa->cdsGrupoFaturamento);
    grupos->Close();
    grupos.Params().EMPCODIGO().SetValue(fx.EMPCODIGO()->AsInteger());
    grupos->Open();
    // The boxes are refilled only after both queries are open; before that they would show the
    // previous lists.
    lcbEmpresaIntegracao->RefreshList();
    lcbGrupoFaturamento->RefreshList();
    // Called directly so the boxes match the kind the row already has, even if the user never
    // clicks the option.
    rgFATTIPOClick();
}

// Kind 4 needs a company to integrate and kind 5 an employee limit and an excess value; the other
// kinds use none of the three. With nothing chosen the index is -1, tipo is 0 and all three stay
// disabled. The boxes are only disabled, not emptied.
void TfrmEmpFaturamentoFixo::rgFATTIPOClick()
{
    const int tipo = rgFATTIPO->ItemIndex() + 1;
    lcbEmpresaIntegracao->setEnabled(tipo == 4);
    edtFATQTDFUNCIONARIO->setEnabled(tipo == 5);
    edtFATVALORADICIONAL->setEnabled(tipo == 5);
}

// Also completes the row: it sets the active flag and the integrating company's name before the
// last check. A refusal after that point leaves those two written, and the next attempt computes
// them again.
bool TfrmEmpFaturamentoFixo::Valida()
{
    using F = nomesEmpresa::cdsEmpFaturamentoFixo::Campo;
    const nomesEmpresa::cdsEmpFaturamentoFixo fx(Linha());
    if (!Confere({
            {Texto(F::FATDESCRICAO).isEmpty(), QStringLiteral("Descrição Inválida!"), edtFATDESCRICAO},
            {Texto(F::FATVALOR).isEmpty(), QStringLiteral("Valor Inválido!"), edtFATVALOR},
            {fx.FATDATA()->IsNull(), QStringLiteral("Data de Inicio inválida!"), dteFATDATA},
        }))
        return false;
    // The flag is derived from the end date and today's date on each save, so it is not something
    // the user edits here.
    fx.FATATIVO()->SetValue(
        TAbasFaturamentoCliente::FaturamentoAtivo(fx.FATDATAFINAL()->Value(), qv::sys::Clock::today()));
    if (fx.FATTIPO()->AsInteger() == 4) {
        if (fx.EMPCODIGOINTEGRACAO()->IsNull())
            return Falha(QStringLiteral("Para esse tipo de faturamento, é necessário selecionar uma empresa para "
                                        "integrar os funcionários!"),
                lcbEmpresaIntegracao);
        // The name is stored next to the code, so the text taken must be the one of the company
        // selected now.
        fx.EMPRAZAOSOCIALINTEGRACAO()->SetValue(lcbEmpresaIntegracao->Text());
    } else {
        // A row changed from kind 4 to another must not keep the name of the former company.
        fx.EMPRAZAOSOCIALINTEGRACAO()->SetValue(QVariant());
    }
    // Left for last so the server is asked only when the local checks have passed. The start date
    // is known not to be null here.
    if (faturamentoFechado(fx.EMPCODIGO()->Value(), fx.FATDATA()->Value()))
        return Falha(
            QStringLiteral("Não é possivel gravar o faturamento com essa data, período com faturamento já fechado."));
    return true;
}

// --- TfrmVendedorClienteModal ------------------------------------------------------------

TfrmVendedorClienteModal::TfrmVendedorClienteModal(QWidget* parent, int empresa, int nucleo)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsVendedorCliente, nullptr, Aviso::Erro),
      empresa_(empresa),
      nucleo_(nucleo)
{
    using V = nomesEmpresa::cdsVendedorCliente::Campo;
    setObjectName(QStringLiteral("frmVendedorClienteModal"));
    SetCaption(QStringLiteral("Vendedores responsável - Cadastro"));
    resize(460, 170);
    ReeditaNaRecusa(true);
    lcbVendedor = Campos(2).Liga<qv::ui::TDBLookupComboBox>("lcbVendedor", V::USUVENDCODIGO.data());
    // The sellers come from the commercial data module, while the row edited belongs to the
    // company one: USUCODIGO of the list goes into USUVENDCODIGO of the row.
    lcbVendedor->SetListSource(dmArqComercial->dsPesqVendedor);
    lcbVendedor->SetKeyField(nomesComercial::cdsPesqVendedor::Campo::USUCODIGO);
    lcbVendedor->SetListField(nomesComercial::cdsPesqVendedor::Campo::USUNOME);
    calAEVCOMISSAO = Campos().Liga<qv::ui::TDBCalcEdit>("calAEVCOMISSAO", V::AEVCOMISSAO.data());
    calAEVCOMISSAO->setDecimals(2);
    // A percentage with two places; the box cannot hold less than 0 or more than 100.
    calAEVCOMISSAO->setRange(0, 100);
    Campos().Linha(QStringLiteral("Vendedor"), lcbVendedor).Linha(QStringLiteral("% de Comissão"), calAEVCOMISSAO);
    EnterGrava(calAEVCOMISSAO);
}

// The list of the nucleus is loaded before the base class shows the row, so the seller of an
// existing row already has an entry to be displayed.
void TfrmVendedorClienteModal::FormShow(QObject* sender)
{
    const nomesComercial::cdsPesqVendedor vendedores(dmArqComercial->cdsPesqVendedor);
    vendedores->Close();
    vendedores.Params().NUCCODIGO().SetValue(nucleo_);
    vendedores->Open();
    lcbVendedor->RefreshList();
    TfrmPadraoFilho::FormShow(sender);
}

bool TfrmVendedorClienteModal::Valida()
{
    using V = nomesEmpresa::cdsVendedorCliente::Campo;
    const nomesEmpresa::cdsVendedorCliente vd(Linha());
    if (vd.USUVENDCODIGO()->IsNull())
        return Falha(QStringLiteral("Vendedor Inválido!"), lcbVendedor);
    // Only a new row is compared with the existing sellers. An edited row is itself among them and
    // would be refused as its own duplicate.
    if (Linha()->State() != DataSetState::Insert)
        return true;
    // The company's sellers as the registry copied them before the new row.
    TClientDataSet* clone = dmArqAdmCadEmpresa->cdsClone;
    const int escolhido = vd.USUVENDCODIGO()->AsInteger();
    // With the copy closed or without the seller field the comparison is skipped and the row goes
    // on. With sellers 12 and 30 in the copy, choosing 30 is refused at the second row. The scan
    // moves the copy's cursor, not that of the row being edited.
    if (clone->Active() && clone->FindField(V::USUVENDCODIGO))
        for (clone->First(); !clone->Eof(); clone->Next())
            if (clone->FieldByName(V::USUVENDCODIGO)->AsInteger() == escolhido)
                return Falha(QStringLiteral("Já existe um contato com o nome informado!"), lcbVendedor);
    return true;
}

bool TfrmVendedorClienteModal::AntesDeAplicar()
{
    const nomesEmpresa::cdsVendedorCliente vd(Linha());
    // Company and nucleus are filled in for a new row alone; an edited one keeps the keys it was
    // stored under.
    if (Linha()->State() == DataSetState::Insert) {
        vd.EMPCODIGO()->SetValue(empresa_);
        vd.NUCCODIGO()->SetValue(nucleo_);
    }
    return true;
}

// The result tells whether the dialog ran without an exception, not whether a seller was saved:
// cancelling also returns true, without the success message. On false pRetorno carries the error
// text; otherwise it is left unchanged.
bool TfrmVendedorClienteModal::ModalVendedorCliente(int pEmpCodigo, int pNucCodigo, QString& pRetorno)
{
    try {
        // Built inside the try, so a failure while the dialog is being constructed is reported the
        // same way as one while it runs. It lives on the stack and is gone before the handlers
        // execute.
        TfrmVendedorClienteModal dialogo(nullptr, pEmpCodigo, pNucCodigo);
        if (dialogo.Executa() == qv::ui::mrOk)
            MsgInformacao(QStringLiteral("O vendedor foi gravado com sucesso!"));
        return true;
    } catch (const qv::sys::Error& e) {
        // Caught ahead of std::exception so that the platform error's own message is used, with no
        // conversion from UTF-8 bytes.
        pRetorno = e.message();
    } catch (const std::exception& e) {
        pRetorno = QString::fromUtf8(e.what());
    }
    return false;
}

#include "moc_empfaturamentomanut.cpp"
