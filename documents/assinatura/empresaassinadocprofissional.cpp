/*
 * Keeps the list of professionals assigned to sign one stored document, identified by ArqCodigo,
 * as a grid with a maintenance panel. The screen owns a data module whose cdsAssinatura dataset
 * feeds the controls through dsDados. RelacionarProfissionalAssinatura sets the file code, opens
 * the dataset through Reabre and runs the screen modally. The button handlers wrap those of
 * TfrmPadraoCadastro, adding the file code and default values on insert, refusing changes to a
 * signed row, and reopening the list after a save.
 */
#include "documents/assinatura/empresaassinadocprofissional.h"

#include "core/contratos/cadastro.h"
#include "core/datamodules/modulodados.h"
#include "core/forms/painelcampos.h"
#include "core/util/mensagens.h"
#include "documents/catalog/ArqAssinaDocProfissional.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

namespace nap = catalogo::frmEmpresaAssinaDocProfissional;

namespace {

// Private data module of this screen. CriaDoCatalogo runs in the constructor, so the dataset can
// be looked up by name as soon as the module exists.
class TdmEmpresaAssinaDocProfissional : public TModuloDados {
public:
    TdmEmpresaAssinaDocProfissional()
        : TModuloDados(
            QStringLiteral("TfrmEmpresaAssinaDocProfissional"), QStringLiteral("frmEmpresaAssinaDocProfissional"))
    {
        CriaDoCatalogo(GanchosModulo::Cadastro());
    }
};

} // namespace

TfrmEmpresaAssinaDocProfissional::TfrmEmpresaAssinaDocProfissional(QWidget* parent)
    : TfrmPadraoCadastro(parent), modulo_(std::make_unique<TdmEmpresaAssinaDocProfissional>())
{
    using C = nap::cdsAssinatura::Campo;
    setObjectName(QStringLiteral("frmEmpresaAssinaDocProfissional"));
    SetCaption(QStringLiteral("Assinatura de Documentos"));
    resize(640, 420);
    // The pointer is borrowed: modulo_ owns the dataset and was already built in the initializer
    // list.
    cdsAssinatura = modulo_->DataSet(nap::cdsAssinatura::Nome);
    dsDados->SetDataSet(cdsAssinatura);
    pnlPesquisa->hide();
    pnlPesquisa->setEnabled(false);
    for (qv::ui::TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, 1);
    cxGridDados->AddColumn(QLatin1String(C::PRONOME), QStringLiteral("Profissional"), 340);
    // The values "1" and "0" match the integers that btnIncluirClick writes and assinado() tests.
    cxGridDados->AddCheckColumn(
        QLatin1String(C::ASSASSINADO), QStringLiteral("Assinado"), QStringLiteral("1"), QStringLiteral("0"));
    cxGridDados->AddColumn(QLatin1String(C::ASSDATAASSINATURA), QStringLiteral("Data Assinatura"), 150);
    TPainelCampos& campos = CamposManutencao(1);
    edtProCodigo = campos.Liga<qv::ui::TDBEdit>("edtPROCODIGO", C::PROCODIGO.data());
    edtProCodigo->setFixedWidth(80);
    // Code and name are read-only because they are filled together by btnPesqProfissionalClick,
    // which keeps the pair consistent.
    edtProCodigo->setReadOnly(true);
    edtProNome = campos.Liga<qv::ui::TDBEdit>("edtPRONOME", C::PRONOME.data());
    edtProNome->setReadOnly(true);
    edtProNome->setMinimumWidth(360);
    btnPesqProfissional = BotaoPadrao(pnlManutencao, "btnPesqProfissional", QString(), 1);
    btnPesqProfissional->setIcon(imgPadrao16(0));
    LigaBotao(ComoBotao(btnPesqProfissional), this, &TfrmEmpresaAssinaDocProfissional::btnPesqProfissionalClick);
    campos.Linha(QStringLiteral("Profissional"), campos.Lado({edtProCodigo, btnPesqProfissional, edtProNome}));
}

TfrmEmpresaAssinaDocProfissional::~TfrmEmpresaAssinaDocProfissional()
{
    // The members, modulo_ included, are destroyed before the base class that holds dsDados, so
    // the data source must let go of the dataset first.
    dsDados->SetDataSet(nullptr);
}

void TfrmEmpresaAssinaDocProfissional::RelacionarProfissionalAssinatura(int pArqCodigo)
{
    TfrmEmpresaAssinaDocProfissional tela(nullptr);
    // The code must be set before Reabre, which passes it as the query parameter; left at 0, the
    // list would be opened for file 0.
    tela.ArqCodigo = pArqCodigo;
    tela.Reabre();
    tela.exec();
}

void TfrmEmpresaAssinaDocProfissional::Reabre()
{
    const nap::cdsAssinatura ass(cdsAssinatura);
    // The parameter is read when the dataset opens, so a change of file needs the close, set, open
    // sequence.
    ass->Close();
    ass.Params().ARQCODIGO().SetAsInteger(ArqCodigo);
    ass->Open();
}

bool TfrmEmpresaAssinaDocProfissional::assinado() const
{
    const nap::cdsAssinatura ass(cdsAssinatura);
    // A closed or empty dataset counts as not signed, so the field is read only when there is a
    // current row.
    return ass->Active() && !ass->IsEmpty() && ass.ASSASSINADO()->AsInteger() == 1;
}

void TfrmEmpresaAssinaDocProfissional::btnIncluirClick(QObject* sender)
{
    // The base handler goes first because the fields below belong to the row it starts. The row is
    // tied to the file, begins unsigned (0) and takes today's date at midnight.
    TfrmPadraoCadastro::btnIncluirClick(sender);
    const nap::cdsAssinatura ass(cdsAssinatura);
    ass.ARQCODIGO()->SetAsInteger(ArqCodigo);
    ass.ASSASSINADO()->SetAsInteger(0);
    ass.ASSDATAINCLUSAO()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
}

void TfrmEmpresaAssinaDocProfissional::btnAlterarClick(QObject* sender)
{
    if (assinado()) {
        MensagemErro(QStringLiteral("O arquivo já está assinado. Não é possível editá-lo!"), QStringLiteral("Atenção"));
        return;
    }
    TfrmPadraoCadastro::btnAlterarClick(sender);
}

void TfrmEmpresaAssinaDocProfissional::btnExcluirClick(QObject* sender)
{
    if (assinado()) {
        MensagemErro(
            QStringLiteral("O arquivo já está assinado. Não é possível excluí-lo!"), QStringLiteral("Atenção"));
        return;
    }
    TfrmPadraoCadastro::btnExcluirClick(sender);
}

// Pending changes are the sign of the outcome: with a ChangeCount above 0 the list is not
// reopened, since closing it would drop what the user typed.
void TfrmEmpresaAssinaDocProfissional::btnGravarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnGravarClick(sender);
    // Saved: read again, so that what the server filled in shows.
    if (cdsAssinatura->Active() && cdsAssinatura->ChangeCount() == 0) {
        cdsAssinatura->ApplyUpdates(0);
        Reabre();
    }
}

void TfrmEmpresaAssinaDocProfissional::btnPesqProfissionalClick()
{
    qv::contratos::cadastro::PesquisaProfissionais pesquisa;
    pesquisa.SELECAO = false;
    // A cancelled search or one without a code leaves the row untouched.
    if (!qv::contratos::Chama(pesquisa) || pesquisa.PROCODIGO.isNull())
        return;
    const nap::cdsAssinatura ass(cdsAssinatura);
    // A row already being inserted or edited keeps its state; otherwise Edit must come before the
    // fields can be written.
    if (ass->State() != qv::data::DataSetState::Edit && ass->State() != qv::data::DataSetState::Insert)
        ass->Edit();
    ass.PROCODIGO()->SetAsInteger(pesquisa.PROCODIGO.toInt());
    ass.PRONOME()->SetAsString(pesquisa.PRONOME.toString());
}
