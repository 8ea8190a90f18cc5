#include "risk/cadastros/protecao.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "risk/catalog/TipoPericulosidadePesquisa.h"
#include "risk/comum/comum.h"

#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <exception>

using qv::data::TClientDataSet;
namespace ncg = catalogo::ArqCadastroGeral;
namespace ncs = catalogo::ArqConsulta;
namespace ntp = catalogo::frmTipoPericulosidadePesquisa;

namespace {

constexpr int kTelaEPC = 1001015;
constexpr int kTelaEPI = 1001014;
constexpr int kTelaPericulosidade = 40011016;

// The hourglass while a search reads its rows.
struct AmpulhetaPesquisa {
    AmpulhetaPesquisa() { CursorTela(Qt::WaitCursor); }
    ~AmpulhetaPesquisa() { CursorTela(Qt::ArrowCursor); }
    Q_DISABLE_COPY(AmpulhetaPesquisa)
};

// A text that is no whole number searches the code 0.
int codigoDe(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

void focaCampo(TPainelCampos& campos, const QString& campo)
{
    if (QWidget* w = campos.Controle(campo))
        w->setFocus(Qt::OtherFocusReason);
}

// The EPC of the customer by code or by part of the description.
void abreEPC(TClientDataSet* ds, int tipo, const QString& texto)
{
    const auto epc = ncg::cdsEPC(ds);
    using K = ncg::dspEPC::TIPOPARAMETRO;
    epc->Close();
    epc.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    epc.Params().TIPOPARAMETRO().SetValue(tipo);
    if (tipo == K::EPCCODIGO)
        epc.Params().EPCCODIGO().SetValue(codigoDe(texto));
    else
        epc.Params().EPCDESCRICAO().SetValue(texto);
    epc->Open();
}

// A read-only code box of a list of fields.
void somenteLeitura(TPainelCampos& campos, const QString& campo)
{
    if (auto* e = campos.Controle<qv::ui::TDBEdit>(campo)) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
}

} // namespace

// --- TfrmEpcCadastro --------------------------------------------------------------------

TfrmEpcCadastro::TfrmEpcCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmEpcCadastro"));
    SetCaption(QStringLiteral("Cadastro - Equipamento de Proteção Coletiva"));
    qv::risk::MarcaTela({btnIncluir, btnAlterar, btnExcluir}, kTelaEPC);
    cdsEPC = ncg::cdsEPC::De(dmArqCadastroGeral).get();
    dsDados->SetDataSet(cdsEPC);
    cbxTipoPesquisa->hide();
    cxGridDados->AddColumn(ncg::cdsEPC::Campo::EPCDESCRICAO, QStringLiteral("Descrição"), 560);
    CamposManutencao(1)
        .Campo({ncg::cdsEPC::Campo::EPCCODIGO, QStringLiteral("Código"), 9})
        .Campo({ncg::cdsEPC::Campo::EPCDESCRICAO, QStringLiteral("Descrição"), 60});
    CamposManutencao().Monta();
    somenteLeitura(CamposManutencao(), ncg::cdsEPC::Campo::EPCCODIGO);
}

void TfrmEpcCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    abreEPC(cdsEPC, ncg::dspEPC::TIPOPARAMETRO::EPCDESCRICAO, edtPesquisa->text());
}

void TfrmEpcCadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    const auto epc = ncg::cdsEPC(cdsEPC);
    epc.EPCCODIGO()->SetAsInteger(-1);
    epc.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
}

void TfrmEpcCadastro::btnGravarClick(QObject* sender)
{
    if (qv::data::Editando(cdsEPC)) {
        NormalizaEdits();
        dsDados->updateData();
        if (ncg::cdsEPC(cdsEPC).EPCDESCRICAO()->AsString().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Descrição inválida"));
            focaCampo(CamposManutencao(), ncg::cdsEPC::Campo::EPCDESCRICAO);
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
    // A refusal leaves the posted row pending, back in edit.
    recusado_ = !listaHabilitada() && ModalResult() != qv::ui::mrOk && qv::data::Editando(cdsEPC);
}

void TfrmEpcCadastro::descartaNovo()
{
    const bool inserindo = cdsEPC->Active() && cdsEPC->State() == qv::data::DataSetState::Insert;
    cdsEPC->Cancel();
    if (!inserindo && recusado_)
        cdsEPC->RevertRecord();
    recusado_ = false;
}

void TfrmEpcCadastro::btnCancelarClick(QObject* sender)
{
    if (listaHabilitada()) {
        TfrmPadraoCadastro::btnCancelarClick(sender);
        return;
    }
    descartaNovo();
    SetModalResult(qv::ui::mrCancel);
}

void TfrmEpcCadastro::DescartaAoSair()
{
    if (listaHabilitada())
        TfrmPadraoCadastro::DescartaAoSair();
    else
        descartaNovo();
}

bool TfrmEpcCadastro::CriarEPC(int& pEpcCodigo)
{
    pEpcCodigo = -1;
    TfrmEpcCadastro tela(nullptr);
    if (qv::risk::CriaUmRegistro(tela, tela.cdsEPC, ncg::cdsEPC::Campo::EPCCODIGO, pEpcCodigo))
        return true;
    pEpcCodigo = -1;
    return false;
}

// --- TfrmEPCPesquisa --------------------------------------------------------------------

TfrmEPCPesquisa::TfrmEPCPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmEPCPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - EPC"));
    cdsEPC = ncg::cdsEPC::De(dmArqCadastroGeral).get();
    dsDados->SetDataSet(cdsEPC);
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    cbxPesquisa->SetItemIndex(Descricao);
    grdDados->setColumnWidth(grdDados->AddCheckColumn(ncg::cdsEPC::Campo::SELECIONADO, QStringLiteral(" ")), 30);
    grdDados->AddColumn(ncg::cdsEPC::Campo::EPCDESCRICAO, QStringLiteral("Descrição"), 520);
    qv::ui::SetTag(btnIncluir, kTelaEPC);
    btnIncluir->show();
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmEPCPesquisa::btnPesquisarClick);
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmEPCPesquisa::btnIncluirClick);
}

void TfrmEPCPesquisa::btnPesquisarClick()
{
    AmpulhetaPesquisa ampulheta;
    // The kind's position + 1: 1 by code, 2 by description.
    abreEPC(cdsEPC, cbxPesquisa->ItemIndex() + 1, edtPesquisa->text());
}

void TfrmEPCPesquisa::btnIncluirClick()
{
    int codigo = -1;
    if (!TfrmEpcCadastro::CriarEPC(codigo))
        return;
    abreEPC(cdsEPC, ncg::dspEPC::TIPOPARAMETRO::EPCCODIGO, QString::number(codigo));
}

// --- TfrmEPICadastro --------------------------------------------------------------------

TfrmEPICadastro::TfrmEPICadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = ncg::cdsEPI::Campo;
    setObjectName(QStringLiteral("frmEPICadastro"));
    SetCaption(QStringLiteral("Cadastro - Equipamento de Proteção Individual"));
    qv::risk::MarcaTela({btnIncluir, btnAlterar, btnExcluir}, kTelaEPI);
    cdsEPI = ncg::cdsEPI::De(dmArqCadastroGeral).get();
    dsDados->SetDataSet(cdsEPI);
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Nome")});
    cbxTipoPesquisa->SetItemIndex(1);
    cxGridDados->AddColumn(C::EPICODIGO, QStringLiteral("Código NR"), 90);
    cxGridDados->AddColumn(C::EPITIPO, QStringLiteral("Tipo"), 220);
    cxGridDados->AddColumn(C::EPINOME, QStringLiteral("Nome"), 320);
    CamposManutencao(3)
        .Campo({C::EPICODIGO, QStringLiteral("Código NR"), 5})
        .Campo({C::EPITIPO, QStringLiteral("Tipo"), 40}, 2)
        .Quebra()
        .Campo({C::EPINOME, QStringLiteral("Nome"), 70}, 3)
        .Quebra()
        .Campo({C::EPIDESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo}, 3);
    CamposManutencao().Monta();
}

void TfrmEPICadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    const auto epi = ncg::cdsEPI(cdsEPI);
    const QString texto = edtPesquisa->text();
    epi->Close();
    epi.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    // The kind's position: 0 by code, 1 by name.
    epi.Params().TIPOPARAMETRO().SetValue(cbxTipoPesquisa->ItemIndex());
    epi.Params().EPICODIGO().SetValue(texto);
    epi.Params().EPINOME().SetValue(texto);
    epi->Open();
}

void TfrmEPICadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    const auto epi = ncg::cdsEPI(cdsEPI);
    epi.EPICODIGO()->SetAsString(QString());
    epi.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
}

void TfrmEPICadastro::btnGravarClick(QObject* sender)
{
    using C = ncg::cdsEPI::Campo;
    if (qv::data::Editando(cdsEPI)) {
        NormalizaEdits();
        dsDados->updateData();
        const struct {
            QLatin1String campo;
            const char* mensagem;
        } exigidos[] = {{C::EPICODIGO, "Código NR Inválido"}, {C::EPITIPO, "Tipo do EPI Inválido"},
            {C::EPINOME, "Nome do EPI Inválido"}};
        for (const auto& e : exigidos) {
            if (cdsEPI->FieldByName(e.campo)->AsString().trimmed().isEmpty()) {
                MsgInformacao(QString::fromUtf8(e.mensagem));
                focaCampo(CamposManutencao(), e.campo);
                return;
            }
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// --- TfrmEPIPesquisa --------------------------------------------------------------------

TfrmEPIPesquisa::TfrmEPIPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = ncs::cdsPesqEPI::Campo;
    setObjectName(QStringLiteral("frmEPIPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - EPI"));
    resize(720, 480);
    cdsPesqEPI = ncs::cdsPesqEPI::De(dmArqConsulta).get();
    dsDados->SetDataSet(cdsPesqEPI);
    cbxPesquisa->SetItems({QStringLiteral("Código da NR"), QStringLiteral("Nome")});
    cbxPesquisa->SetItemIndex(CodigoNR);
    grdDados->AddColumn(C::EPICODIGO, QStringLiteral("Código NR"), 90);
    grdDados->AddColumn(C::EPINOME, QStringLiteral("Nome"), 320);
    grdDados->AddColumn(C::ENCNOMECOMERCIAL, QStringLiteral("Nome Comercial"), 260);
    auto* rotulo = new QLabel(QStringLiteral("Descrição"), pnlGrade);
    mmoDescricao = new qv::ui::TDBMemo(pnlGrade);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    mmoDescricao->SetDataSource(dsDados);
    mmoDescricao->SetDataField(C::EPIDESCRICAO);
    mmoDescricao->setReadOnly(true);
    mmoDescricao->setMaximumHeight(90);
    auto* lay = qobject_cast<QVBoxLayout*>(pnlGrade->layout());
    lay->addWidget(rotulo);
    lay->addWidget(mmoDescricao);
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmEPIPesquisa::btnPesquisarClick);
}

void TfrmEPIPesquisa::btnPesquisarClick()
{
    const auto epi = ncs::cdsPesqEPI(cdsPesqEPI);
    using K = ncs::dspPesqEPI::TIPOPARAMETRO;
    epi->Close();
    epi.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    if (cbxPesquisa->ItemIndex() == CodigoNR) {
        epi.Params().TIPOPARAMETRO().SetValue(K::EPICODIGO);
        epi.Params().EPICODIGO().SetValue(edtPesquisa->text());
    } else {
        epi.Params().TIPOPARAMETRO().SetValue(K::EPINOME);
        epi.Params().EPINOME().SetValue(edtPesquisa->text());
    }
    epi->Open();
}

// --- TfrmPericulosidadeCadastro ---------------------------------------------------------

TfrmPericulosidadeCadastro::TfrmPericulosidadeCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = ncg::cdsTipoPericulosidade::Campo;
    setObjectName(QStringLiteral("frmPericulosidadeCadastro"));
    SetCaption(QStringLiteral("Cadastro - Tipo de Periculosidade"));
    qv::risk::MarcaTela({btnIncluir, btnAlterar, btnExcluir}, kTelaPericulosidade);
    cdsTipoPericulosidade = ncg::cdsTipoPericulosidade::De(dmArqCadastroGeral).get();
    dsDados->SetDataSet(cdsTipoPericulosidade);
    pnlPesquisa->hide();
    pnlPesquisa->setEnabled(false);
    cxGridDados->AddColumn(C::TPPERDESCRICAO, QStringLiteral("Descrição"), 560);
    CamposManutencao(1)
        .Campo({C::TPPERCODIGO, QStringLiteral("Código"), 9})
        .Campo({C::TPPERDESCRICAO, QStringLiteral("Descrição"), 80});
    CamposManutencao().Monta();
    if (QWidget* codigo = CamposManutencao().Controle(C::TPPERCODIGO))
        codigo->setEnabled(false);
}

void TfrmPericulosidadeCadastro::reabre()
{
    const auto tipo = ncg::cdsTipoPericulosidade(cdsTipoPericulosidade);
    tipo->Close();
    tipo.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    tipo->Open();
}

void TfrmPericulosidadeCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    reabre();
}

void TfrmPericulosidadeCadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    ncg::cdsTipoPericulosidade(cdsTipoPericulosidade).CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
}

void TfrmPericulosidadeCadastro::btnGravarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnGravarClick(sender);
    // A refused save stays in the maintenance tab with its changes.
    if (cdsTipoPericulosidade->Active() && cdsTipoPericulosidade->ChangeCount() == 0
        && !qv::data::Editando(cdsTipoPericulosidade))
        reabre();
}

// --- TfrmTipoPericulosidadePesquisa -----------------------------------------------------

namespace {

// The search's own dataset, from its catalog entry.
class TdmTipoPericulosidadePesquisa : public TModuloDados {
public:
    TdmTipoPericulosidadePesquisa()
        : TModuloDados(
            QStringLiteral("TfrmTipoPericulosidadePesquisa"), QStringLiteral("frmTipoPericulosidadePesquisa"))
    {
        CriaDoCatalogo(GanchosModulo::Consulta());
    }
};

} // namespace

TfrmTipoPericulosidadePesquisa::TfrmTipoPericulosidadePesquisa(QWidget* parent)
    : TfrmPadraoPesquisa(parent), modulo_(std::make_unique<TdmTipoPericulosidadePesquisa>())
{
    using C = ntp::cdsTipoPericulosidade::Campo;
    setObjectName(QStringLiteral("frmTipoPericulosidadePesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Tipo de Periculosidade/Insalubridade"));
    resize(760, 500);
    cdsTipoPericulosidade = modulo_->DataSet(ntp::cdsTipoPericulosidade::Nome);
    dsDados->SetDataSet(cdsTipoPericulosidade);
    cbxPesquisa->hide();
    qv::ui::TGridColumn categoria;
    categoria.FieldName = C::CATDESCRICAO;
    categoria.Caption = QStringLiteral("Categoria");
    categoria.Visible = false;
    const int grupo = grdDados->AddColumn(categoria);
    grdDados->AddColumn(C::TPPCODESOCIAL, QStringLiteral("eSocial"), 70);
    grdDados->AddColumn(C::TPPERDESCRICAO, QStringLiteral("Descrição"), 620);
    grdDados->SetGroupColumn(grupo);
    // Two lines a row: the description wraps, read only.
    grdDados->setWordWrap(true);
    grdDados->verticalHeader()->setDefaultSectionSize(2 * grdDados->fontMetrics().lineSpacing() + 8);
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmTipoPericulosidadePesquisa::btnPesquisarClick);
}

TfrmTipoPericulosidadePesquisa::~TfrmTipoPericulosidadePesquisa()
{
    dsDados->SetDataSet(nullptr);
}

void TfrmTipoPericulosidadePesquisa::btnPesquisarClick()
{
    AmpulhetaPesquisa ampulheta;
    const auto tipo = ntp::cdsTipoPericulosidade(cdsTipoPericulosidade);
    tipo->Close();
    tipo.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    tipo.Params().TPPDESCRICAO().SetValue(edtPesquisa->text());
    tipo->Open();
}

bool PesquisarTipoPericulosidade(int& CatCodigo, QString& CatDescricao, int& TpperCodigo, QString& TpperDescricao,
    QString& TppCodESocial, QString& Erro)
{
    return qv::risk::RotinaSemFalha(Erro, [&] {
        TfrmTipoPericulosidadePesquisa pesquisa(nullptr);
        if (pesquisa.ShowModal() == qv::ui::mrOk && pesquisa.cdsTipoPericulosidade->Active()
            && !pesquisa.cdsTipoPericulosidade->IsEmpty()) {
            const auto tipo = ntp::cdsTipoPericulosidade(pesquisa.cdsTipoPericulosidade);
            CatCodigo = tipo.CATCODIGO()->AsInteger();
            CatDescricao = tipo.CATDESCRICAO()->AsString();
            TpperCodigo = tipo.TPPERCODIGO()->AsInteger();
            TpperDescricao = tipo.TPPERDESCRICAO()->AsString();
            TppCodESocial = tipo.TPPCODESOCIAL()->AsString();
        }
    });
}

#include "moc_protecao.cpp"
