/*
 * Runs the register of third parties on one dataset, cdsTerceiro of dmArqAdmCadEmpresa, shared by
 * the grid, the field panel and the logo box. A search, or an insert made before any search, sets
 * the parameters and opens it; the base form's handlers then move the row through insert, edit,
 * cancel and save, and this form adds defaults, checks and logo refreshes around them. Saving
 * first brings the text of the controls into the row, then checks the row and asks the server
 * whether the document is already registered. The company and doctor picks write into that same
 * row, putting it in edit state when it is not there yet.
 */
#include "registry/terceiros/terceirocadastro.h"
#include "core/catalog/ArqConsulta.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"

#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/nucleo/controles.h"
#include "registry/nucleo/pesquisas.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/profissional/comum.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

#include <memory>

using namespace qv::ui;
using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::registry::ComBotao;
using qv::registry::EditDoCampo;
using qv::registry::EmEdicao;
using qv::registry::ListaDoCampo;
using qv::registry::RadiosDoCampo;
namespace consultaTerceiro = catalogo::ArqConsulta;
namespace empresasTerceiro = catalogo::ArqAdmCadEmpresa;

namespace {

// Shared by the form and its insert, change and delete buttons, which have to carry the same
// value.
constexpr int kTagTerceiro = 3001010;

// The name of an error's kind, as the check guard reports it.
QString classeDoErro(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const qv::sys::Error*>(&e)) {
        switch (erro->category()) {
        case qv::sys::ErrorCategory::Transport:
            return QStringLiteral("EErroConexao");
        case qv::sys::ErrorCategory::Server:
            return QStringLiteral("EErroServidor");
        case qv::sys::ErrorCategory::SessionExpired:
            return QStringLiteral("ESessaoExpirada");
        case qv::sys::ErrorCategory::Validation:
            return QStringLiteral("EErroValidacao");
        case qv::sys::ErrorCategory::Abort:
            return QStringLiteral("EAbort");
        case qv::sys::ErrorCategory::General:
            break;
        }
    }
    // Reached by the General category and by exceptions that are not a qv::sys::Error, for which
    // the cast gives null.
    return QStringLiteral("Exception");
}

// A qv::sys::Error carries its text as a QString; the what() bytes of other exceptions are read as
// UTF-8.
QString mensagemDoErro(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const qv::sys::Error*>(&e))
        return erro->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// Returns a reference to one function object kept for the whole program, so assigning to it
// replaces the file dialog for every instance of the form. A replacement must return the file's
// path, or an empty string for "nothing chosen", which btnPesquisarLogoClick ignores.
std::function<QString(QWidget*)>& TfrmTerceiroCadastro::EscolheLogo()
{
    static std::function<QString(QWidget*)> escolhe = [](QWidget* dono) {
        return QFileDialog::getOpenFileName(
            dono, QStringLiteral("Logo"), QString(), QStringLiteral("Arquivos de imagem JPEG (*.jpg *.jpeg)"));
    };
    return escolhe;
}

TfrmTerceiroCadastro::TfrmTerceiroCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = empresasTerceiro::cdsTerceiro::Campo;
    using E = consultaTerceiro::cdsTipoEndereco::Campo;
    using T = consultaTerceiro::cdsTipoTelefone::Campo;
    setObjectName(QStringLiteral("frmTerceiroCadastro"));
    setWindowTitle(QStringLiteral("Cadastro - Terceiros"));
    SetTag(kTagTerceiro);
    for (QWidget* b :
        {static_cast<QWidget*>(btnIncluir), static_cast<QWidget*>(btnAlterar), static_cast<QWidget*>(btnExcluir)})
        qv::ui::SetTag(b, kTagTerceiro);
    resize(900, 600);

    // The form only borrows this dataset from the data module, so dmArqAdmCadEmpresa must exist
    // before the form is built and outlive its use.
    cdsTerceiro = dmArqAdmCadEmpresa->cdsTerceiro;
    dsDados->SetDataSet(cdsTerceiro);
    dsTipoTelefone_ = new TDataSource(dmArqConsulta->DataSet(QStringLiteral("cdsTipoTelefone")), this);
    dsTipoEndereco_ = new TDataSource(dmArqConsulta->DataSet(QStringLiteral("cdsTipoEndereco")), this);

    // The list.
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("CNPJ")});
    // The item positions are compared with Codigo, RazaoSocial and CNPJ in btnPesquisarClick, so
    // the items and those constants must keep the same order.
    cbxTipoPesquisa->SetItemIndex(RazaoSocial);
    cxGridDados->AddColumn(C::TERCNPJ, QStringLiteral("CPF/CNPJ"), 130);
    cxGridDados->AddColumn(C::TERNOME, QStringLiteral("Razão Social"), 460);
    cxGridDados->AddColumn(C::TERABREVIACAO, QStringLiteral("Abreviação"), 100);

    // The maintenance tab: the fields on the left, the logo on the right.
    auto* lm = new QHBoxLayout(pnlManutencao);
    lm->setContentsMargins(0, 0, 0, 0);
    auto* pnlCampos = new QWidget(pnlManutencao);
    pnlCampos->setObjectName(QStringLiteral("pnlCampos"));
    auto* lc = new QVBoxLayout(pnlCampos);
    lc->setContentsMargins(0, 0, 0, 0);
    lm->addWidget(pnlCampos, 1);

    // The box shows just the company's name; the link itself is EMPCODIGO, which btnClienteClick
    // writes together with the name. The doctor's box below works the same way with PRONOME and
    // PROCODIGOMEDCOORDENADOR.
    edtCliente = EditDoCampo(pnlCampos, dsDados, C::EMPRAZAOSOCIAL, true);
    btnCliente
        = Botao(pnlCampos, "btnCliente", QStringLiteral("..."), 1, &TfrmTerceiroCadastro::btnClienteClick, {}, false);
    btnCliente->setIcon(imgPadrao16(1));
    btnCliente->setToolTip(QStringLiteral("Pesquisar o cliente"));
    edtMedico = EditDoCampo(pnlCampos, dsDados, C::PRONOME, true);
    btnMedico
        = Botao(pnlCampos, "btnMedico", QStringLiteral("..."), 1, &TfrmTerceiroCadastro::btnMedicoClick, {}, false);
    btnMedico->setIcon(imgPadrao16(1));
    btnMedico->setToolTip(QStringLiteral("Pesquisar o médico coordenador"));
    rgTipoFaturamento = RadiosDoCampo(pnlCampos, dsDados, C::TERTIPOFATURAMENTO, QStringLiteral("Tipo de Faturamento"),
        {QStringLiteral("Administrado"), QStringLiteral("Avulso")});
    rgTipoASO = RadiosDoCampo(pnlCampos, dsDados, C::TERASO, QStringLiteral(" Tipo de ASO "),
        {QStringLiteral("Padrão"), QStringLiteral("Personalizado")});
    lcbTipoEndereco = ListaDoCampo(pnlCampos, dsDados, C::TERTIPOENDERECO, dsTipoEndereco_, E::ENDDESCRICAO);
    lcbTipoTelefone1 = ListaDoCampo(pnlCampos, dsDados, C::TERTIPOTEL1, dsTipoTelefone_, T::TELDESCRICAO);
    lcbTipoTelefone2 = ListaDoCampo(pnlCampos, dsDados, C::TERTIPOTEL2, dsTipoTelefone_, T::TELDESCRICAO);

    // The list of fields lives on its own panel, beside the logo.
    auto campos = std::make_unique<TPainelCampos>(pnlCampos, dsDados, 4);
    // Plain fields are described here and made by the panel, while the pairs of box and button,
    // the radio groups and the lookups were built above and are only placed. TERATIVO is stored as
    // "1" when ticked and "0" when not.
    campos->Campo({C::TERCODIGO, QStringLiteral("Código"), 8})
        .Widget(QStringLiteral("Cliente"), ComBotao(pnlCampos, edtCliente, btnCliente), 2)
        .Campo(
            {C::TERATIVO, QStringLiteral("Ativo"), 0, {}, TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({C::TERNOME, QStringLiteral("Razão Social")}, 2)
        .Campo({C::TERCNPJ, QStringLiteral("CPF/CNPJ"), 16})
        .Campo({C::TERABREVIACAO, QStringLiteral("Abreviação"), 6})
        .Widget(QString(), rgTipoFaturamento, 2)
        .Widget(QString(), rgTipoASO, 2)
        .Widget(QStringLiteral("Tipo de Endereço"), lcbTipoEndereco)
        .Campo({C::TERENDERECO, QStringLiteral("Endereço")}, 2)
        .Campo({C::TERENDERECONUM, QStringLiteral("Número"), 10})
        .Campo({C::TERCOMPLEMENTO, QStringLiteral("Complemento")})
        .Campo({C::TERBAIRRO, QStringLiteral("Bairro")})
        .Campo({C::TERCIDADE, QStringLiteral("Cidade")})
        .Campo({C::TERCEP, QStringLiteral("CEP"), 10})
        .Campo({C::TERTIPODDD1, QStringLiteral("DDD"), 3, QStringLiteral("99;0;_")})
        .Widget(QStringLiteral("Tipo de Telefone"), lcbTipoTelefone1)
        .Campo({C::TERTELEFONE1, QStringLiteral("Telefone"), 10})
        .Quebra()
        .Campo({C::TERTIPODDD2, QStringLiteral("DDD"), 3, QStringLiteral("99;0;_")})
        .Widget(QStringLiteral("Tipo de Telefone"), lcbTipoTelefone2)
        .Campo({C::TERTELEFONE2, QStringLiteral("Telefone"), 10})
        .Quebra()
        .Widget(QStringLiteral("Médico Coordenador"), ComBotao(pnlCampos, edtMedico, btnMedico), 2);
    campos->Monta();
    lc->addStretch(1);
    edtCodigo = campos->Controle<TDBEdit>(C::TERCODIGO);
    edtCodigo->setReadOnly(true);
    edtRazaoSocial = campos->Controle<TDBEdit>(C::TERNOME);
    edtCNPJ = campos->Controle<TDBEdit>(C::TERCNPJ);
    edtAbreviacao = campos->Controle<TDBEdit>(C::TERABREVIACAO);
    chkAtivo = campos->Controle<TDBCheckBox>(C::TERATIVO);
    // The move leaves the local pointer null, so each Controle call has to come before it. The
    // member keeps the panel object alive as long as the form.
    campos_ = std::move(campos);

    const qv::registry::GrupoLogo logo
        = qv::registry::MontaGrupoLogo(BotaoPadrao, pnlManutencao, dsDados, C::TERLOGO, 150, true);
    imgLogo = logo.imagem;
    btnPesquisarLogo = logo.pesquisar;
    btnLimparLogo = logo.limpar;
    lm->addWidget(logo.grupo);
    // The helper returns the image and the two buttons; their clicks are bound to this form's
    // handlers here.
    TfrmPadrao::LigaBotao(btnPesquisarLogo, this, &TfrmTerceiroCadastro::btnPesquisarLogoClick);
    TfrmPadrao::LigaBotao(btnLimparLogo, this, &TfrmTerceiroCadastro::btnLimparLogoClick);
    // Replaces the usual hint set above when the provider search is not available in the program,
    // so this has to come after it.
    if (!qv::registry::PesquisaDisponivel(QStringLiteral("TfrmPrestadorPesquisa")))
        btnMedico->setToolTip(
            qv::registry::TextoPesquisaIndisponivel(QStringLiteral("pesquisa de prestadores de serviço")));
}

// Defined here, where painelcampos.h is included, because destroying campos_ needs the complete
// TPainelCampos.
TfrmTerceiroCadastro::~TfrmTerceiroCadastro() = default;

void TfrmTerceiroCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    // The phone-type and address-type lists of the maintenance tab.
    for (TDataSource* s : {dsTipoTelefone_, dsTipoEndereco_}) {
        // These lists belong to the shared query module; closing before opening makes each show of
        // the form read them again.
        s->DataSet()->Close();
        s->DataSet()->Open();
    }
}

void TfrmTerceiroCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    TBusyCursor espera;
    using Terceiro = empresasTerceiro::cdsTerceiro;
    using Tipo = empresasTerceiro::dspTerceiro::TIPOPARAMETRO;
    const auto p = Terceiro(cdsTerceiro).Params();
    // The parameters are changed while the dataset is closed and take effect with the Open at the
    // end. Each branch sets TIPOPARAMETRO together with the one value it searches by.
    cdsTerceiro->Close();
    p.NUCCODIGO().SetValue(Sessao.NucCodigo);
    p.TERATIVO().SetValue(0);
    const QString texto = edtPesquisa->text();
    switch (cbxTipoPesquisa->ItemIndex()) {
    case Codigo: {
        bool ok = false;
        const int codigo = texto.trimmed().toInt(&ok);
        p.TIPOPARAMETRO().SetValue(Tipo::TERCODIGO);
        // Text that is not a whole number, such as "12a", leaves ok false and searches for code 0,
        // which no third party has, so the list comes back empty instead of raising an error.
        p.TERCODIGO().SetValue(ok ? codigo : 0);
        break;
    }
    case CNPJ: {
        QString digitos;
        // Punctuation is dropped so that a document can be typed either way: "11.222.333/0001-81"
        // is searched as "11222333000181".
        for (QChar ch : texto)
            if (ch.isDigit())
                digitos += ch;
        p.TIPOPARAMETRO().SetValue(Tipo::TERCNPJ);
        p.TERCNPJ().SetValue(digitos);
        break;
    }
    // Also catches an index of -1, when no item is selected, so a search by name is the fallback.
    default:
        p.TIPOPARAMETRO().SetValue(Tipo::TERNOME);
        p.TERNOME().SetValue(texto);
        break;
    }
    cdsTerceiro->Open();
}

void TfrmTerceiroCadastro::btnIncluirClick(QObject* sender)
{
    if (!cdsTerceiro->Active()) {
        // An empty list to insert into: no third party has code 0.
        empresasTerceiro::cdsTerceiro(cdsTerceiro).Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
        empresasTerceiro::cdsTerceiro(cdsTerceiro).Params().TIPOPARAMETRO().SetValue(1);
        empresasTerceiro::cdsTerceiro(cdsTerceiro).Params().TERCODIGO().SetValue(0);
        empresasTerceiro::cdsTerceiro(cdsTerceiro).Params().TERATIVO().SetValue(0);
        cdsTerceiro->Open();
    }
    TfrmPadraoCadastro::btnIncluirClick(sender);
    // The base handler has to create the row first, or these values would have no new row to go
    // to. Code 0 marks the third party as not yet stored, and it is also what the duplicate check
    // sends to the server for a new row.
    empresasTerceiro::cdsTerceiro(cdsTerceiro).TERCODIGO()->SetAsInteger(0);
    empresasTerceiro::cdsTerceiro(cdsTerceiro).NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    // Without this the box would still show the logo of the row that was current before the
    // insert.
    MostraLogo();
    edtRazaoSocial->setFocus(Qt::OtherFocusReason);
}

void TfrmTerceiroCadastro::btnAlterarClick(QObject* sender)
{
    MostraLogo();
    TfrmPadraoCadastro::btnAlterarClick(sender);
}

void TfrmTerceiroCadastro::btnCancelarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnCancelarClick(sender);
    // Follows the base handler so that the picture is drawn from the restored row; a logo loaded
    // during the cancelled edit would otherwise stay on screen.
    MostraLogo();
}

// Outside edit state the base handler runs without any checks. In edit state the checks go from
// the cheap local ones to the server call, and the first that fails shows its message, moves the
// focus to the control concerned and leaves the row unsaved and still being edited.
void TfrmTerceiroCadastro::btnGravarClick(QObject* sender)
{
    if (!EmEdicao(cdsTerceiro)) {
        TfrmPadraoCadastro::btnGravarClick(sender);
        return;
    }
    NormalizaEdits();
    // The checks below read the fields, not the controls, so text still sitting in the focused
    // control must reach the row first.
    dsDados->updateData();
    // Returns void, which lets each check report and leave the handler in the single statement
    // "return falha(...)".
    auto falha = [](const QString& texto, QWidget* foco) {
        MsgInformacao(texto);
        if (foco)
            foco->setFocus(Qt::OtherFocusReason);
    };
    try {
        const empresasTerceiro::cdsTerceiro campo(cdsTerceiro);
        if (campo.TERNOME()->AsString().trimmed().isEmpty())
            return falha(QStringLiteral("Não é possivel gravar sem Razão Social!"), edtRazaoSocial);
        // A radio group without a choice can leave the field null or blank, and both are refused.
        if (campo.TERTIPOFATURAMENTO()->IsNull() || campo.TERTIPOFATURAMENTO()->AsString().trimmed().isEmpty())
            return falha(QStringLiteral("Não é possivel gravar sem Tipo de Faturamento!"), rgTipoFaturamento);
        // The trimmed text is used both for the validity check and for the server's duplicate
        // check, so both judge the same value.
        const QString documento = campo.TERCNPJ()->AsString().trimmed();
        if (!ValidaDocumento(documento))
            return falha(QStringLiteral("Não foi possível gravar. CPF/CNPJ Inválido!"), edtCNPJ);
        bool existe = false;
        {
            // The inner block ends the proxy's life before a message box can hold the handler
            // open.
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            // The row's own code goes along with the document, so that a stored third party can be
            // told apart from another one holding the same CPF/CNPJ.
            existe = proxy.ExisteTerceiroCadastrado(campo.TERCODIGO()->AsInteger(), Sessao.NucCodigo, documento);
        }
        if (existe)
            return falha(QStringLiteral("CPF/CNPJ já cadastrado. Não é possível incluir o registro!"), edtCNPJ);
    } catch (const std::exception& e) {
        // An abort is thrown on with its original type and stops the save. Other errors are shown
        // and the handler continues: a transport error with the text "timeout" reads "EErroConexao
        // erro gerado, com mensagem timeout".
        if (const auto* erro = dynamic_cast<const qv::sys::Error*>(&e); erro && erro->isAbort())
            throw;
        // The checks could not run to the end (the server call failed): the
        // save is tried all the same, and the server refuses a duplicate on its own.
        MensagemErro(classeDoErro(e) + QStringLiteral(" erro gerado, com mensagem ") + mensagemDoErro(e),
            QStringLiteral("Atenção"));
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
    MostraLogo();
}

void TfrmTerceiroCadastro::btnClienteClick()
{
    dsDados->updateData(); // what is typed stays in the row the pick changes
    const auto empresas = consultaTerceiro::cdsEmpresa::De(dmArqConsulta);
    // Counter and third parties' companies are not offered.
    empresas->SetFilter(QStringLiteral("TPEEMPRESA <> 4 AND TPEEMPRESA <> 3"));
    empresas->SetFiltered(true);
    // The company dataset is shared with other screens, so the filter has to go on every way out,
    // including a cancelled search and an exception. The destructor runs when the handler ends,
    // after the copy below has read the chosen company.
    struct Limpa {
        TClientDataSet* ds;
        ~Limpa()
        {
            ds->SetFiltered(false);
            ds->SetFilter(QString());
        }
    } limpa{empresas};
    int codigo = 0;
    QString razao;
    if (!PesquisaEmpresa(codigo, razao))
        return;
    // Edit comes after the search has returned a company, so a cancelled search does not change
    // the state of the row.
    if (!EmEdicao(cdsTerceiro))
        cdsTerceiro->Edit();
    const empresasTerceiro::cdsTerceiro ter(cdsTerceiro);
    // The search hands back only the code and the name. The other data is read from the current
    // row of the company dataset, which therefore must still be the chosen company when the copy
    // runs.
    const consultaTerceiro::cdsEmpresa emp(empresas);
    ter.EMPCODIGO()->SetAsInteger(codigo);
    ter.EMPRAZAOSOCIAL()->SetAsString(razao);
    if (MsgConfirma(
            QStringLiteral("Deseja copiar os \"Dados Cadastrais\" relacionados ao cliente para o Terceiro ?"))) {
        // Each pair is destination, then source. A yes overwrites what these fields of the third
        // party already hold, the name and the document included; the second telephone is not part
        // of the copy.
        const std::pair<qv::data::TField*, qv::data::TField*> copias[] = {
            {ter.TERNOME(), emp.EMPRAZAOSOCIAL()},
            {ter.TERCNPJ(), emp.EMPCNPJ()},
            {ter.TERTIPOENDERECO(), emp.EMPENDTIPOLOC()},
            {ter.TERENDERECO(), emp.EMPENDLOC()},
            {ter.TERENDERECONUM(), emp.EMPENDNUMEROLOC()},
            {ter.TERCOMPLEMENTO(), emp.EMPENDCOMPLOC()},
            {ter.TERBAIRRO(), emp.EMPENDBAIRROLOC()},
            {ter.TERCIDADE(), emp.EMPENDCIDADELOC()},
            {ter.TERCEP(), emp.EMPENDCEPLOC()},
            {ter.TERTIPOTEL1(), emp.EMPTIPOFONE()},
            {ter.TERTIPODDD1(), emp.EMPDDD()},
            {ter.TERTELEFONE1(), emp.EMPTELEFONE()},
        };
        for (const auto& [destino, origem] : copias) {
            // A null source empties its destination, so no old value is left mixed with the new
            // company's data. Text is cut to the destination's size: with a size of 6, "ABCDEFGH"
            // is stored as "ABCDEF", while a size of 0 means no limit and copies it whole.
            if (origem->IsNull())
                destino->Clear();
            else
                destino->SetAsString(
                    destino->Size() > 0 ? origem->AsString().left(destino->Size()) : origem->AsString());
        }
    }
    focusNextChild();
}

void TfrmTerceiroCadastro::btnMedicoClick()
{
    dsDados->updateData();
    // Edit comes before the search here, so the row remains in edit state even when no doctor is
    // chosen or the choice is turned down.
    if (!EmEdicao(cdsTerceiro))
        cdsTerceiro->Edit();
    qv::registry::Escolha e;
    if (!qv::registry::PesquisaPrestador(e, this))
        return;
    // The choice can still be refused at this point, and then neither the code nor the name is
    // written.
    if (!qv::registry::AceitaMedicoCoordenador(e))
        return;
    empresasTerceiro::cdsTerceiro(cdsTerceiro).PROCODIGOMEDCOORDENADOR()->SetAsInteger(e.codigo);
    empresasTerceiro::cdsTerceiro(cdsTerceiro).PRONOME()->SetAsString(e.nome);
}

// Draws the logo from TERLOGO of the current row. It does not follow the dataset by itself, so the
// insert, change, cancel and save handlers call it.
void TfrmTerceiroCadastro::MostraLogo()
{
    using C = empresasTerceiro::cdsTerceiro::Campo;
    qv::registry::MostraLogoDoCampo(imgLogo, cdsTerceiro, C::TERLOGO);
}

// Kept apart from the file choice, so a logo can be loaded from a known path without a dialog; the
// result is that of the shared helper.
bool TfrmTerceiroCadastro::CarregaLogo(const QString& arquivo)
{
    using C = empresasTerceiro::cdsTerceiro::Campo;
    return qv::registry::CarregaLogoNoCampo(imgLogo, cdsTerceiro, C::TERLOGO, arquivo);
}

void TfrmTerceiroCadastro::btnPesquisarLogoClick()
{
    const QString arquivo = EscolheLogo()(this);
    if (!arquivo.isEmpty())
        CarregaLogo(arquivo);
}

void TfrmTerceiroCadastro::btnLimparLogoClick()
{
    using C = empresasTerceiro::cdsTerceiro::Campo;
    // The helper is given both the image and the field, so that the picture on screen and the row
    // are cleared together.
    qv::registry::LimpaLogoDoCampo(imgLogo, cdsTerceiro, C::TERLOGO);
}

#include "moc_terceirocadastro.cpp"
