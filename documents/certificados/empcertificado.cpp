/*
 * Runs the desktop screens that issue training certificates to a company and its workers. The main
 * form searches companies, lists the certificates of the current one and opens an editor, where a
 * template is chosen, its texts are adjusted and attendees are added through further dialogs. The
 * dialogs pass no records to one another: they work on the current row of data sets shared through
 * the data modules and the certificado helpers. A caller therefore opens a set and puts its row
 * into insert or edit before it builds the dialog, and reads the chosen row from the same set
 * after the dialog closes.
 */
#include "documents/certificados/empcertificado.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/cursor.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "documents/certificados/camposmescla.h"
#include "documents/certificados/certificadoimpressao.h"
#include "documents/certificados/conjuntos.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/profissional/pesquisas.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace ncg = catalogo::ArqCadastroGeral;
namespace ncs = catalogo::ArqConsulta;
namespace nar = catalogo::ArqAnaliseRisco;
using Certificado = ncg::cdsCertificado;
using EmpCertificado = ncg::cdsEmpCertificado;
using Participante = ncg::cdsEmpCerFuncionario;
using Temporario = ncg::cdsTempFuncionario;
using PesqFuncionario = ncs::cdsPesqFuncionario;
using Empresa = nar::cdsEmpresa;
using Profissional = ncg::cdsProfissionalPesq;

// Points to the form built last, since the constructor overwrites it. QPointer turns null by
// itself when that form is destroyed, so test it before use.
QPointer<TfrmEmpCertificado> frmEmpCertificado;

namespace qv::documents {
namespace {

// Enter in the search kind searches, as in the registry screens.
class EnterPesquisaCertificado : public QObject {
public:
    // The filter is a child of the combo box it watches, so it is destroyed along with it and the
    // caller keeps no pointer.
    EnterPesquisaCertificado(QWidget* caixa, QAbstractButton* pesquisar) : QObject(caixa), pesquisar_(pesquisar)
    {
        caixa->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
            return false;
        // Returning true after the click swallows the key, so Enter reaches neither the combo box
        // nor a default button of the form. Both the main Enter key and the keypad one count.
        pesquisar_->click();
        return true;
    }

private:
    QAbstractButton* pesquisar_;
};

constexpr int kTelaCertificados = 4001015;
// Shows the wait cursor for the length of a scope. The destructor puts the arrow back on an early
// return or an exception too, and copying is disabled because destroying a copy would restore the
// arrow while the work still runs.
struct AmpulhetaCertificado {
    AmpulhetaCertificado() { CursorTela(Qt::WaitCursor); }
    ~AmpulhetaCertificado() { CursorTela(Qt::ArrowCursor); }
    Q_DISABLE_COPY(AmpulhetaCertificado)
};

// Reads a typed code without failing: " 42 " gives 42, while an empty text, "12a" or a number too
// large for an int gives 0. Callers pass the 0 on as the code to search, so bad input ends as a
// search for code 0 and not as an error.
int codigoCertificado(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The company grid's colours by company type (background, text).
void corEmpresaCertificado(const QVariant& tipo, QColor& fundo, QColor& texto)
{
    // A null or unknown type converts to 0 or falls to the default, which leaves both colours as
    // the grid passed them in.
    switch (tipo.toInt()) {
    case 1:
        fundo = QColor(192, 192, 192);
        texto = Qt::black;
        break;
    case 2:
        fundo = QColor(0, 0, 232);
        texto = Qt::white;
        break;
    case 3:
        fundo = QColor(0, 128, 0);
        texto = Qt::white;
        break;
    case 4:
        fundo = QPalette().color(QPalette::ToolTipBase);
        texto = Qt::black;
        break;
    default:
        break;
    }
}

// The employee search's colours by company type (text black).
void corPesquisaFuncionario(const QVariant& tipo, QColor& fundo, QColor& texto)
{
    static const QColor cores[]
        = {QColor(212, 212, 212), QColor(165, 194, 222), QColor(200, 230, 201), QColor(255, 249, 196)};
    // Types start at 1 and the array at 0, so type 3 takes cores[2], the green (200, 230, 201).
    // The range check protects the array index and leaves the grid's own colours for a null type,
    // which reads as 0.
    const int t = tipo.toInt();
    if (t >= 1 && t <= 4) {
        fundo = cores[t - 1];
        texto = Qt::black;
    }
}

// The certificates of the current company.
void reabreCertificadosEmpresa()
{
    // The set must be closed before its parameter changes and opened again, so that the rows are
    // fetched for the new company. With no company row the parameter is 0 and the set still ends
    // open, which lets the grid and later calls rely on an open set.
    const EmpCertificado cer = certificado::Certificados();
    cer->Close();
    const Empresa emp = certificado::Empresas();
    cer.Params().EMPCODIGO().SetValue(certificado::TemLinha(emp.get()) ? emp.EMPCODIGO()->Value() : QVariant(0));
    cer->Open();
}

// The professional of that code in the núcleo (cdsProfissionalPesq); false when none.
bool achaProfissionalCertificado(int codigo)
{
    // Reopens the same set that the search dialog leaves its choice in, so the row found becomes
    // the current one. That is how copiaResponsavel and copiaSignatario can follow either a typed
    // code or a search without receiving the row as an argument.
    const Profissional p = Profissional::De(dmArqCadastroGeral);
    p->Close();
    p.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    // Tells the server that the search is by code, the parameter filled on the next line; the
    // núcleo narrows it further.
    p.Params().TIPOPARAMETRO().SetAsInteger(ncg::dspProfissional::TIPOPARAMETRO::PROCODIGO);
    p.Params().PROCODIGO().SetAsInteger(codigo);
    p->Open();
    return !p->IsEmpty();
}

// The chosen professional (the current row of cdsProfissionalPesq) as the
// certificate's responsible one, with his type and registration.
void copiaResponsavel()
{
    const Profissional p = Profissional::De(dmArqCadastroGeral);
    const EmpCertificado cer = certificado::Certificados();
    // Fields can be set only while the row is in edit or insert. The test keeps a row already
    // being inserted or edited as it is.
    if (!certificado::EmEdicao(cer.get()))
        cer->Edit();
    cer.PROCODIGO()->SetValue(p.PROCODIGO()->Value());
    cer.PRONOME()->SetValue(p.PRONOME()->Value());
    cer.TPPCODIGO()->SetValue(p.TPPCODIGO()->Value());
    cer.TPPDESCRICAO()->SetValue(p.TPPDESCRICAO()->Value());
    cer.PRRORGAO()->SetValue(p.PRRORGAO()->Value());
    cer.PRRNUMERO()->SetValue(p.PRRNUMERO()->Value());
    cer.PRRESTADO()->SetValue(p.PRRESTADO()->Value());
}

// Copies just the code and the name of the current professional, into the signer's own fields. The
// type and registration fields belong to the responsible professional, so choosing a signer leaves
// them untouched.
void copiaSignatario()
{
    const Profissional p = Profissional::De(dmArqCadastroGeral);
    const EmpCertificado cer = certificado::Certificados();
    if (!certificado::EmEdicao(cer.get()))
        cer->Edit();
    cer.PROCODIGOASS()->SetValue(p.PROCODIGO()->Value());
    cer.PRONOMEASS()->SetValue(p.PRONOME()->Value());
}

// The professional search; true when a row was chosen.
bool pesquisaProfissionalCertificado(QWidget* dono)
{
    TfrmTecnicoPesquisa pesquisa(dono);
    // OK alone is not enough: the dialog can be confirmed over an empty list, and the copy
    // functions would then read a row that isn't there.
    return pesquisa.ShowModal() == qv::ui::mrOk && certificado::TemLinha(Profissional::De(dmArqCadastroGeral).get());
}

// Builds one model page: a row of buttons above a rich text editor bound to one field of the
// certificate. The buttons are returned through editar and inserir for the caller to connect.
// Passing null for inserir makes a page without the insert button, and in that case the caller's
// own variable is left as it was.
qv::ui::TDBRichEdit* paginaModeloCertificado(QWidget* pagina, qv::data::TDataSource* fonte, const char* nome,
    const QString& campo, qv::ui::TcxButton** editar, qv::ui::TcxButton** inserir)
{
    auto* v = new QVBoxLayout(pagina);
    auto* botoes = new QHBoxLayout;
    *editar = TfrmPadrao::BotaoPadrao(
        pagina, (QByteArray("btnEditar_") + nome).constData(), QStringLiteral("Editar Modelo"), 1, CorBotaoEditar());
    botoes->addWidget(*editar);
    if (inserir) {
        *inserir = TfrmPadrao::BotaoPadrao(
            pagina, (QByteArray("btnInserir_") + nome).constData(), QStringLiteral("Inserir Campo"), 1);
        botoes->addWidget(*inserir);
    }
    botoes->addStretch(1);
    v->addLayout(botoes);
    auto* r = new qv::ui::TDBRichEdit(pagina);
    r->setObjectName(QLatin1String(nome));
    r->SetDataSource(fonte);
    r->SetDataField(campo);
    // The stretch of 1 gives the editor all the height the button row doesn't need.
    v->addWidget(r, 1);
    return r;
}

} // namespace
} // namespace qv::documents

using qv::documents::achaProfissionalCertificado;
using qv::documents::AmpulhetaCertificado;
using qv::documents::codigoCertificado;
using qv::documents::copiaResponsavel;
using qv::documents::copiaSignatario;
using qv::documents::corEmpresaCertificado;
using qv::documents::corPesquisaFuncionario;
using qv::documents::EditaModelo;
using qv::documents::InsereCampoMescla;
using qv::documents::kTelaCertificados;
using qv::documents::MenuCamposMescla;
using qv::documents::MenuImpressaoCertificado;
using qv::documents::ModeloCertificado;
using qv::documents::paginaModeloCertificado;
using qv::documents::pesquisaProfissionalCertificado;
using qv::documents::reabreCertificadosEmpresa;
namespace certificado = qv::documents::certificado;

// --- TfrmEmpCertificado ----------------------------------------------------------

TfrmEmpCertificado::TfrmEmpCertificado(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmEmpCertificado"));
    SetCaption(QStringLiteral("Cadastro - Certificados"));
    resize(1000, 640);
    frmEmpCertificado = this;
    // Both sources sit on sets that belong to the data modules, so the grids show whatever other
    // code does to those sets, such as the reopening in btnPesquisarClick.
    dsEmpresa = new qv::data::TDataSource(dmArqAnaliseRisco->cdsEmpresa, this);
    dsEmpCertificado = new qv::data::TDataSource(certificado::Certificados().get(), this);

    auto* v = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* lblTipo = new QLabel(QStringLiteral("Tipo de Pesquisa"), this);
    cbxTipoPesquisa = new qv::ui::TComboBox(this);
    cbxTipoPesquisa->setObjectName(QStringLiteral("cbxTipoPesquisa"));
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("Fantasia")});
    // Starts on Razão Social. The positions of these items are what btnPesquisarClick switches on,
    // so reordering the list means changing that switch as well.
    cbxTipoPesquisa->SetItemIndex(1);
    edtPesquisa = new qv::ui::TEdit(this);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmEmpCertificado::btnPesquisarClick);
    // No pointer is kept because the combo box owns the filter. It needs btnPesquisar to exist
    // already, which is why it comes after the button.
    new qv::documents::EnterPesquisaCertificado(cbxTipoPesquisa, btnPesquisar);
    topo->addWidget(lblTipo);
    topo->addWidget(cbxTipoPesquisa);
    topo->addWidget(edtPesquisa, 1);
    topo->addWidget(btnPesquisar);
    v->addLayout(topo);

    grdEmpresa = new qv::ui::TDBGrid(this);
    grdEmpresa->setObjectName(QStringLiteral("grdEmpresa"));
    grdEmpresa->SetDataSource(dsEmpresa);
    grdEmpresa->AddColumn(Empresa::Campo::EMPCODIGO, QStringLiteral("Código"), 70);
    grdEmpresa->AddColumn(Empresa::Campo::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 420);
    grdEmpresa->AddColumn(Empresa::Campo::EMPFANTASIA, QStringLiteral("Fantasia"), 300);
    grdEmpresa->TitleClickOrders = true;
    // The colour depends on the company type of the row being drawn, read by row number, and not
    // on the current row of the set.
    grdEmpresa->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        corEmpresaCertificado(g->Valor(row, Empresa::Campo::TPEEMPRESA), fundo, texto);
    };
    v->addWidget(grdEmpresa, 1);

    grdCertificado = new qv::ui::TDBGrid(this);
    grdCertificado->setObjectName(QStringLiteral("grdCertificado"));
    grdCertificado->SetDataSource(dsEmpCertificado);
    grdCertificado->AddColumn(EmpCertificado::Campo::CERCODIGO, QStringLiteral("Código"), 70);
    grdCertificado->AddColumn(EmpCertificado::Campo::CERNOME, QStringLiteral("Certificado"), 520);
    grdCertificado->AddColumn(EmpCertificado::Campo::CERDATA, QStringLiteral("Inicio"), 110);
    grdCertificado->AddColumn(EmpCertificado::Campo::CERDATAFIM, QStringLiteral("Fim"), 110);
    grdCertificado->TitleClickOrders = true;
    v->addWidget(grdCertificado, 1);

    auto* rodape = new QHBoxLayout;
    btnNovo = Botao(
        this, "btnNovo", QStringLiteral("Novo"), kTelaCertificados, &TfrmEmpCertificado::btnNovoClick, CorBotaoNovo());
    btnEditar = Botao(this, "btnEditar", QStringLiteral("Editar"), kTelaCertificados,
        &TfrmEmpCertificado::btnEditarClick, CorBotaoEditar());
    btnExcluir = Botao(this, "btnExcluir", QStringLiteral("Excluir"), kTelaCertificados,
        &TfrmEmpCertificado::btnExcluirClick, CorBotaoExcluir());
    btnVisualizar = BotaoPadrao(this, "btnVisualizar", QStringLiteral("Visualizar"), kTelaCertificados);
    auto* menu = new QMenu(btnVisualizar);
    // The print choices are filled in by a shared helper and hang from the button as a drop-down,
    // so Visualizar has no click handler of its own here.
    MenuImpressaoCertificado(menu, this);
    btnVisualizar->SetDropDownMenu(menu);
    btnSair = Botao(this, "btnSair", QStringLiteral("Sair"), 1, &TfrmEmpCertificado::btnSairClick);
    rodape->addWidget(btnNovo);
    rodape->addWidget(btnEditar);
    rodape->addWidget(btnExcluir);
    rodape->addWidget(btnVisualizar);
    rodape->addStretch(1);
    rodape->addWidget(btnSair);
    v->addLayout(rodape);
    setTabOrder(cbxTipoPesquisa, edtPesquisa);
}

TfrmEmpCertificado::~TfrmEmpCertificado()
{
    // Unhooks the grids while they and their sources still exist. All of them are children of the
    // form and are destroyed one after another once this body ends, so a grid could otherwise
    // outlive the source it points to.
    grdEmpresa->SetDataSource(nullptr);
    grdCertificado->SetDataSource(nullptr);
}

void TfrmEmpCertificado::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The company set is shared and may hold rows from another screen. Closing it makes the form
    // start with an empty list until the user searches.
    dmArqAnaliseRisco->cdsEmpresa->Close();
}

void TfrmEmpCertificado::FormClose(QObject* sender)
{
    TfrmPadrao::FormClose(sender);
    // These sets live in the data modules and outlast the form, so they are closed here to keep
    // their rows from showing up in the next screen that uses them.
    certificado::Certificados()->Close();
    dmArqAnaliseRisco->cdsEmpresa->Close();
    certificado::Modelos()->Close();
    dmArqAnaliseRisco->DataSet(nar::cdsNucRegistro::Nome)->Close();
}

void TfrmEmpCertificado::btnPesquisarClick()
{
    AmpulhetaCertificado ampulheta;
    // The certificates are closed before the companies change, so the lower grid doesn't show one
    // company's certificates under another's row. They come back at the end, for the row the new
    // search stops on.
    certificado::Certificados()->Close();
    const Empresa emp = certificado::Empresas();
    using K = nar::dspEmpresa::TIPOPARAMETRO;
    emp->Close();
    emp.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    emp.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    // Clears the three search values before one of them is set. The set keeps its parameters
    // between searches, so a name from the last search would otherwise travel along with a new
    // search by code.
    emp.Params().EMPRAZAOSOCIAL().Clear();
    emp.Params().EMPFANTASIA().Clear();
    emp.Params().EMPCODIGO().Clear();
    switch (cbxTipoPesquisa->ItemIndex()) {
    case 0:
        emp.Params().TIPOPARAMETRO().SetAsInteger(K::EMPCODIGO);
        // A text that isn't a number searches for code 0, as codigoCertificado returns it.
        emp.Params().EMPCODIGO().SetAsInteger(codigoCertificado(edtPesquisa->text()));
        break;
    case 2:
        emp.Params().TIPOPARAMETRO().SetAsInteger(K::EMPFANTASIA);
        emp.Params().EMPFANTASIA().SetAsString(edtPesquisa->text());
        break;
    // Takes in Razão Social, which is index 1, and also a combo box with nothing selected.
    default:
        emp.Params().TIPOPARAMETRO().SetAsInteger(K::EMPRAZAOSOCIAL);
        emp.Params().EMPRAZAOSOCIAL().SetAsString(edtPesquisa->text());
        break;
    }
    emp->Open();
    reabreCertificadosEmpresa();
}

bool TfrmEmpCertificado::restrita() const
{
    // Without a company row the answer is false, so callers still have to check that there is one,
    // as btnNovoClick does next.
    const Empresa emp = certificado::Empresas();
    return certificado::TemLinha(emp.get()) && emp.EMPBLOQGERAL()->AsInteger() == 1;
}

void TfrmEmpCertificado::btnNovoClick()
{
    if (restrita()) {
        MensagemErro(QStringLiteral("Empresa com Restrição no cadastro!"), certificado::kAtencao);
        return;
    }
    const Empresa emp = certificado::Empresas();
    if (!certificado::TemLinha(emp.get()))
        return;
    const EmpCertificado cer = certificado::Certificados();
    // A row can be inserted only into an open set, and the certificates stay closed until a search
    // or this call opens them.
    if (!cer->Active())
        reabreCertificadosEmpresa();
    certificado::ReabreModelos();
    // The insert comes before the dialog is built because the dialog's constructor looks at the
    // state of the row to tell a new certificate from a stored one.
    cer->Insert();
    // The company's code, name and CNPJ are copied into the certificate's own fields. In the
    // dialog the code and name are read-only, so this is where they get their values.
    cer.EMPCODIGO()->SetValue(emp.EMPCODIGO()->Value());
    cer.EMPRAZAOSOCIAL()->SetValue(emp.EMPRAZAOSOCIAL()->Value());
    cer.EMPCNPJ()->SetValue(emp.EMPCNPJ()->Value());
    // Drops the attendees of the certificate seen before, so they don't appear under the new one.
    // btnNovoFunClick opens the set again once the certificate has been saved.
    certificado::Participantes()->Close();
    TfrmEmpCertificadoCadastro(this).Executa();
}

void TfrmEmpCertificado::btnEditarClick()
{
    if (restrita()) {
        MsgInformacao(QStringLiteral("Empresa com Restrição no cadastro!"));
        return;
    }
    const EmpCertificado cer = certificado::Certificados();
    if (!certificado::TemLinha(cer.get())) {
        MensagemErro(QStringLiteral("Não existe Certificado para Editar"), certificado::kAtencao);
        return;
    }
    certificado::ReabreModelos();
    // Must run before the dialog is built: its constructor checks for attendees to decide whether
    // the template and start date may still change.
    certificado::ReabreParticipantes();
    cer->Edit();
    TfrmEmpCertificadoCadastro(this).Executa();
    // Sends changes that are still in the set's local log after the dialog closes. A count of 0
    // means there is nothing to send, and the server call is skipped.
    if (cer->ChangeCount() > 0)
        cer->ApplyUpdates(0);
}

void TfrmEmpCertificado::btnExcluirClick()
{
    const EmpCertificado cer = certificado::Certificados();
    if (!certificado::TemLinha(cer.get()))
        return;
    if (!MsgConfirma(QStringLiteral("Confirma a Exclusão do Certificado ?")))
        return;
    // One apply: the server removes the attendees with the certificate, or
    // keeps both when it refuses the certificate.
    cer->Delete();
    // A result above 0 is the number of refused records. Cancelling the updates then brings the
    // deleted row back into the grid, so the list matches what the server still holds.
    if (cer->ApplyUpdates(0) > 0)
        cer->CancelUpdates();
    // The current certificate has changed, or has come back after a refusal, so the attendees are
    // loaded again for it.
    certificado::ReabreParticipantes();
}

void TfrmEmpCertificado::btnSairClick()
{
    Close();
}

// --- TfrmEmpCertificadoCadastro -------------------------------------------------

TfrmEmpCertificadoCadastro::TfrmEmpCertificadoCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, certificado::Certificados().get(), nullptr, Aviso::Informacao)
{
    using C = EmpCertificado::Campo;
    setObjectName(QStringLiteral("frmEmpCertificadoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Certificado Empresa"));
    resize(920, 640);
    // True when the row was already stored, false for one being inserted. The caller must have put
    // the row into insert or edit by now. btnNovoFunClick sets it to true once it has saved a new
    // certificate.
    salvo_ = Linha()->State() != qv::data::DataSetState::Insert;

    auto* corpo = new QVBoxLayout;
    pcCertificado = new qv::ui::TPageControl(this);
    pcCertificado->setObjectName(QStringLiteral("pcCertificado"));
    tsCertificado = new qv::ui::TTabSheet(pcCertificado, QStringLiteral("Certificado"));
    tsModelo = new qv::ui::TTabSheet(pcCertificado, QStringLiteral("Modelo "));
    tsFuncionario = new qv::ui::TTabSheet(pcCertificado, QStringLiteral("Certificar Funcionário"));
    tsModeloFuncionario = new qv::ui::TTabSheet(pcCertificado, QStringLiteral("Modelo Funcionário"));
    tsConteudo = new qv::ui::TTabSheet(pcCertificado, QStringLiteral("Conteúdo Programático"));
    corpo->addWidget(pcCertificado, 1);
    Campos().Grade()->addLayout(corpo, 0, 0);

    // "Certificado": the template, the company, the dates and times, the professionals.
    auto* vc = new QVBoxLayout(tsCertificado);
    auto* painel = new QWidget(tsCertificado);
    vc->addWidget(painel);
    vc->addStretch(1);
    // The fields are laid out four to a row, and the numbers passed with them below are the
    // columns they take. The first row, for example, is the code with 1 and the certificate name
    // with 3, and Profissão with 2, Órgão and Registro fill another.
    campos_ = new TPainelCampos(painel, dsLinha, 4);
    auto* edtCerCodigo = campos_->Liga<qv::ui::TDBEdit>("edtCERCODIGO", C::CERCODIGO.data(), painel);
    edtCerCodigo->setReadOnly(true);
    btnPesqCertificado = BotaoPadrao(painel, "btnPesqCertificado", QString(), 1);
    btnPesqCertificado->setIcon(imgPadrao16(1));
    LigaBotao(btnPesqCertificado, this, &TfrmEmpCertificadoCadastro::btnPesqCertificadoClick);
    edtCerNome = campos_->Liga<qv::ui::TDBEdit>("edtCERNOME", C::CERNOME.data(), painel);
    // The name comes from the template chosen with the button beside the code. It can't be typed,
    // and the Tab key skips it.
    edtCerNome->setReadOnly(true);
    edtCerNome->setFocusPolicy(Qt::NoFocus);
    edtProCodigo = campos_->Liga<qv::ui::TDBEdit>("edtPROCODIGO", C::PROCODIGO.data(), painel);
    btnPesqProfissional = BotaoPadrao(painel, "btnPesqProfissional", QString(), 1);
    btnPesqProfissional->setIcon(imgPadrao16(1));
    LigaBotao(btnPesqProfissional, this, &TfrmEmpCertificadoCadastro::btnPesqProfissionalClick);
    edtProCodigoAss = campos_->Liga<qv::ui::TDBEdit>("edtPROCODIGOASS", C::PROCODIGOASS.data(), painel);
    btnPesqProfissionalAss = BotaoPadrao(painel, "btnPesqProfissionalAss", QString(), 1);
    btnPesqProfissionalAss->setIcon(imgPadrao16(1));
    LigaBotao(btnPesqProfissionalAss, this, &TfrmEmpCertificadoCadastro::btnPesqProfissionalAssClick);
    campos_->Widget(QStringLiteral("Código"), campos_->Lado({edtCerCodigo, btnPesqCertificado}, painel))
        .Widget(QStringLiteral("Certificado"), edtCerNome, 3)
        .Campo({C::EMPCODIGO, QStringLiteral("Empresa"), 9})
        .Campo({C::EMPRAZAOSOCIAL, QStringLiteral("Razão Social")}, 3)
        .Campo({C::CERDATA, QStringLiteral("Data Inicial")})
        .Campo({C::CERDATAFIM, QStringLiteral("Data Final")})
        .Campo({C::CERHORAS, QStringLiteral("Qtde. de Horas"), 9, QStringLiteral("999999999;0; ")})
        .Campo({C::CERDATAVALIDADE, QStringLiteral("Validade")})
        .Campo({C::CERHORAINICIO, QStringLiteral("Hora Inicial"), 5, QStringLiteral("!90:00;1;_")})
        .Campo({C::CERHORAFINAL, QStringLiteral("Hora Final"), 5, QStringLiteral("!90:00;1;_")})
        .Quebra()
        .Widget(QStringLiteral("Responsável"), campos_->Lado({edtProCodigo, btnPesqProfissional}, painel))
        .Campo({C::PRONOME, QStringLiteral("Nome")}, 3)
        .Campo({C::TPPDESCRICAO, QStringLiteral("Profissão")}, 2)
        .Campo({C::PRRORGAO, QStringLiteral("Órgão")})
        .Campo({C::PRRNUMERO, QStringLiteral("Registro")})
        .Widget(QStringLiteral("Assinatura"), campos_->Lado({edtProCodigoAss, btnPesqProfissionalAss}, painel))
        .Campo({C::PRONOMEASS, QStringLiteral("Nome")}, 3);
    campos_->Monta();
    // These values are filled by code, from the company or from the professional that was found.
    // They are locked and left out of the Tab order so they can't drift from the codes they belong
    // to.
    for (const QLatin1String c :
        {C::EMPCODIGO, C::EMPRAZAOSOCIAL, C::PRONOME, C::TPPDESCRICAO, C::PRRORGAO, C::PRRNUMERO, C::PRONOMEASS})
        if (auto* e = campos_->Controle<qv::ui::TDBEdit>(c)) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
    // A stored certificate with attendees keeps its template and start date:
    // they are the attendees' key.
    if (salvo_ && certificado::TemLinha(certificado::Participantes().get())) {
        btnPesqCertificado->setEnabled(false);
        if (QWidget* d = campos_->Controle(C::CERDATA))
            d->setEnabled(false);
    }
    // The signal can also fire when the box is left without typing, so the handler itself checks
    // for a real change. Protegido wraps the call because the lookup goes to the data sets and may
    // raise an error inside a Qt signal.
    connect(edtProCodigo, &QLineEdit::editingFinished, this, [this] { Protegido([this] { edtProCodigoExit(); }); });
    connect(
        edtProCodigoAss, &QLineEdit::editingFinished, this, [this] { Protegido([this] { edtProCodigoAssExit(); }); });

    // The models.
    qv::ui::TcxButton *editar = nullptr, *inserir = nullptr;
    // editar and inserir are reused for each page, so every page has to be connected with
    // ligaModelo before the next one is built.
    rchCerEmpDados = paginaModeloCertificado(tsModelo, dsLinha, "rchCerEmpDados", C::CEREMPDADOS, &editar, &inserir);
    using Handler = void (TfrmEmpCertificadoCadastro::*)();
    // Connects the buttons of one model page. The editor is captured by value in the menu's
    // callback, since the callback runs long after the constructor's local variables are gone. A
    // page without an insert button stops after its edit button.
    const auto ligaModelo = [this](qv::ui::TcxButton* e, qv::ui::TcxButton* i, qv::ui::TDBRichEdit* rich,
                                Handler editaModelo, ModeloCertificado tipo) {
        LigaBotao(ComoBotao(e), this, editaModelo);
        if (!i)
            return;
        auto* menu = new QMenu(i);
        MenuCamposMescla(menu, tipo, [this, rich](const QString& texto) {
            Protegido([&] {
                // The editor is bound to a field, so the row must be in edit before the merge
                // field goes in; otherwise the change would have no open record to be written to.
                if (!certificado::EmEdicao(Linha()))
                    Linha()->Edit();
                InsereCampoMescla(rich, texto);
            });
        });
        i->SetDropDownMenu(menu);
    };
    ligaModelo(editar, inserir, rchCerEmpDados, &TfrmEmpCertificadoCadastro::btnEditarModeloEmpresaClick,
        ModeloCertificado::Empresa);
    rchCerFunDados
        = paginaModeloCertificado(tsModeloFuncionario, dsLinha, "rchCerFunDados", C::CERFUNDADOS, &editar, &inserir);
    ligaModelo(editar, inserir, rchCerFunDados, &TfrmEmpCertificadoCadastro::btnEditarModeloFuncionarioClick,
        ModeloCertificado::Funcionario);
    // The programme content takes no merge fields, so no insert button is asked for. The variable
    // inserir still holds the button of the page before, which is why the next call passes nullptr
    // and not inserir. The model type given there has no effect, because ligaModelo returns before
    // building a menu.
    rchCerConteudo
        = paginaModeloCertificado(tsConteudo, dsLinha, "rchCerConteudo", C::CERCONTEUDOPROGRAMATICO, &editar, nullptr);
    ligaModelo(editar, nullptr, rchCerConteudo, &TfrmEmpCertificadoCadastro::btnEditarConteudoClick,
        ModeloCertificado::Empresa);

    // The attendees.
    auto* vf = new QVBoxLayout(tsFuncionario);
    grdFuncionario = new qv::ui::TDBGrid(tsFuncionario);
    grdFuncionario->setObjectName(QStringLiteral("grdFuncionario"));
    grdFuncionario->SetDataSource(new qv::data::TDataSource(certificado::Participantes().get(), this));
    grdFuncionario->AddColumn(Participante::Campo::FUNNOME, QStringLiteral("Funcionário"), 560);
    vf->addWidget(grdFuncionario, 1);
    auto* bf = new QHBoxLayout;
    btnNovoFun = Botao(tsFuncionario, "btnNovoFun", QStringLiteral("Novo"), 1,
        &TfrmEmpCertificadoCadastro::btnNovoFunClick, CorBotaoNovo());
    btnEditarFun = Botao(tsFuncionario, "btnEditarFun", QStringLiteral("Editar"), 1,
        &TfrmEmpCertificadoCadastro::btnEditarFunClick, CorBotaoEditar());
    btnExcluirFun = Botao(tsFuncionario, "btnExcluirFun", QStringLiteral("Excluir"), 1,
        &TfrmEmpCertificadoCadastro::btnExcluirFunClick, CorBotaoExcluir());
    bf->addWidget(btnNovoFun);
    bf->addWidget(btnEditarFun);
    bf->addWidget(btnExcluirFun);
    bf->addStretch(1);
    vf->addLayout(bf);

    // Each change of tab first goes through ValidaCertificado, which refuses it through permite.
    // The other tabs therefore open on a certificate that has a template, a start date and a
    // number of hours.
    pcCertificado->OnChanging
        = [this](qv::ui::TPageControl*, bool& permite) { Protegido([&] { permite = ValidaCertificado(); }); };
}

void TfrmEmpCertificadoCadastro::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // Brings the first tab forward whatever page was active, and puts the focus on the template
    // button, since the choice of a template fills the name and the models.
    pcCertificado->SetActivePage(tsCertificado);
    btnPesqCertificado->setFocus(Qt::OtherFocusReason);
}

bool TfrmEmpCertificadoCadastro::ValidaCertificado()
{
    using C = EmpCertificado::Campo;
    // Moves what is still being typed in the focused control into the row. Without it the checks
    // below would read the old values, and a date just entered could be reported as missing.
    dsLinha->updateData();
    const EmpCertificado cer(Linha());
    // Every refusal ends the same way: the first tab is shown before the message, because the
    // control at fault is on it and can take the focus only once it is visible. Returning false
    // from here lets each check be a single statement.
    const auto volta = [this](QWidget* foco, const QString& texto) {
        pcCertificado->SetActivePage(tsCertificado);
        MsgInformacao(texto);
        if (foco)
            foco->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (cer.CERNOME()->AsString().trimmed().isEmpty())
        return volta(btnPesqCertificado, QStringLiteral("Selecione um certificado antes de Trocar de Guia"));
    if (cer.CERDATA()->IsNull())
        return volta(campos_->Controle(C::CERDATA), QStringLiteral("Data Inicial não informada. Verifique!"));
    // Just a blank is refused: hours of 0 are not null and pass. The name check above is stricter
    // about blanks, since a name made of spaces counts as missing.
    if (cer.CERHORAS()->IsNull())
        return volta(campos_->Controle(C::CERHORAS), QStringLiteral("Quantidade de Horas não informada. Verifique!"));
    return true;
}

void TfrmEmpCertificadoCadastro::DepoisDeAplicar(bool novo)
{
    TfrmPadraoFilho::DepoisDeAplicar(novo);
    // The attendees go after the certificate because they carry its code, company and start date
    // as their key. A closed set, as in a new certificate with no attendees yet, has nothing to
    // send.
    const Participante p = certificado::Participantes();
    if (p->Active() && p->ChangeCount() > 0)
        p->ApplyUpdates(0);
}

void TfrmEmpCertificadoCadastro::Descarta()
{
    // The attendees are dropped before the base class discards the certificate they belong to.
    // Cancel abandons a row still being edited, while CancelUpdates undoes rows already posted
    // locally, so both are needed. A closed set has neither.
    const Participante p = certificado::Participantes();
    if (p->Active()) {
        p->Cancel();
        p->CancelUpdates();
    }
    TfrmPadraoFilho::Descarta();
}

void TfrmEmpCertificadoCadastro::btnPesqCertificadoClick()
{
    TfrmEmpCertificadoPesquisa pesquisa(this);
    // This is the same set the dialog lists, so the row chosen there is still the current one
    // after it closes.
    const Certificado m = certificado::Modelos();
    if (pesquisa.ShowModal() != qv::ui::mrOk || !certificado::TemLinha(m.get()))
        return;
    const EmpCertificado cer(Linha());
    if (!certificado::EmEdicao(cer.get()))
        cer->Edit();
    // The texts are copied into the certificate, so editing them later changes this certificate
    // and not the template. Choosing another template overwrites any edits made to the three
    // texts. Note that the template's CERDADOS goes into CEREMPDADOS, while the other fields keep
    // their names.
    cer.CERCODIGO()->SetValue(m.CERCODIGO()->Value());
    cer.CERNOME()->SetValue(m.CERNOME()->Value());
    cer.CEREMPDADOS()->SetValue(m.CERDADOS()->Value());
    cer.CERFUNDADOS()->SetValue(m.CERFUNDADOS()->Value());
    cer.CERCONTEUDOPROGRAMATICO()->SetValue(m.CERCONTEUDOPROGRAMATICO()->Value());
}

void TfrmEmpCertificadoCadastro::btnPesqProfissionalClick()
{
    if (pesquisaProfissionalCertificado(this))
        copiaResponsavel();
}

void TfrmEmpCertificadoCadastro::btnPesqProfissionalAssClick()
{
    if (pesquisaProfissionalCertificado(this))
        copiaSignatario();
}

void TfrmEmpCertificadoCadastro::edtProCodigoExit()
{
    // Looks the professional up only when the user has typed in the box. Just passing through it
    // would otherwise query the server and write the professional's data over the row again.
    if (!certificado::EmEdicao(Linha()) || !edtProCodigo->isModified())
        return;
    dsLinha->updateData();
    if (achaProfissionalCertificado(codigoCertificado(edtProCodigo->text())))
        copiaResponsavel();
}

// The signer looked up as the responsible professional is.
void TfrmEmpCertificadoCadastro::edtProCodigoAssExit()
{
    if (!certificado::EmEdicao(Linha()) || !edtProCodigoAss->isModified())
        return;
    dsLinha->updateData();
    if (achaProfissionalCertificado(codigoCertificado(edtProCodigoAss->text())))
        copiaSignatario();
}

// A model of the row edited in the rich editor: the row goes into edit only
// when the text came back changed.
void TfrmEmpCertificadoCadastro::editaModeloDoCampo(const QString& campo)
{
    // Shared by the three edit buttons, which differ just in the field they name.
    qv::data::TField* f = Linha()->FieldByName(campo);
    // Text typed straight into the page's editor may not be in the field yet. It is written back
    // first, so the model editor opens with it and antes holds the true starting text.
    dsLinha->updateData();
    QString rtf = f->AsString();
    const QString antes = rtf;
    // EditaModelo changes rtf in place. Comparing it with antes keeps a dialog confirmed without
    // changes from marking the certificate as modified.
    if (EditaModelo(rtf) && rtf != antes) {
        if (!certificado::EmEdicao(Linha()))
            Linha()->Edit();
        f->SetAsString(rtf);
    }
}

void TfrmEmpCertificadoCadastro::btnEditarModeloEmpresaClick()
{
    editaModeloDoCampo(EmpCertificado::Campo::CEREMPDADOS);
}

void TfrmEmpCertificadoCadastro::btnEditarModeloFuncionarioClick()
{
    editaModeloDoCampo(EmpCertificado::Campo::CERFUNDADOS);
}

void TfrmEmpCertificadoCadastro::btnEditarConteudoClick()
{
    editaModeloDoCampo(EmpCertificado::Campo::CERCONTEUDOPROGRAMATICO);
}

void TfrmEmpCertificadoCadastro::btnNovoFunClick()
{
    const EmpCertificado cer(Linha());
    // An attendee needs a stored certificate to belong to, so one that is still open for editing
    // is validated, posted and applied first. One that isn't in edit goes straight on to the
    // attendee.
    if (certificado::EmEdicao(cer.get())) {
        if (!ValidaCertificado())
            return;
        cer->Post();
        // Anything above 0 means the server refused the certificate. The row goes back into edit
        // so the user can correct it, and no attendee is added.
        if (cer->ApplyUpdates(0) > 0) {
            cer->Edit();
            return;
        }
        salvo_ = true;
    }
    const Participante p = certificado::Participantes();
    // The set is closed when the certificate is new, because btnNovoClick closed it.
    if (!p->Active())
        certificado::ReabreParticipantes();
    p->Append();
    // These three values tie the attendee to this certificate. They are read after the save, so
    // they are the ones the certificate was stored with.
    p.CERCODIGO()->SetValue(cer.CERCODIGO()->Value());
    p.EMPCODIGO()->SetValue(cer.EMPCODIGO()->Value());
    p.CERDATA()->SetValue(cer.CERDATA()->Value());
    // Code 0 stands for nobody chosen yet, and Valida in the attendee dialog refuses it until the
    // search supplies a real one.
    p.FUNCODIGO()->SetAsInteger(0);
    TfrmFunCertificadoCadastro(this).Executa();
}

void TfrmEmpCertificadoCadastro::btnEditarFunClick()
{
    const Participante p = certificado::Participantes();
    if (!certificado::TemLinha(p.get())) {
        MensagemErro(QStringLiteral("Selecione um Funcionário"), certificado::kAtencao);
        return;
    }
    p->Edit();
    // Reads the row back from the server after a confirmed edit; after a cancelled one there is
    // nothing new to fetch.
    if (TfrmFunCertificadoCadastro(this).Executa() == qv::ui::mrOk)
        p->Refresh();
}

void TfrmEmpCertificadoCadastro::btnExcluirFunClick()
{
    const Participante p = certificado::Participantes();
    if (!certificado::TemLinha(p.get()) || !MsgConfirma(QStringLiteral("Deseja excluir o Funcionário?")))
        return;
    // The deletion goes to the server at once and doesn't wait for the certificate's own save, so
    // closing the editor without saving won't bring the attendee back. If it is refused,
    // CancelUpdates puts the row back in the grid.
    p->Delete();
    if (p->ApplyUpdates(0) > 0)
        p->CancelUpdates();
}

// --- TfrmEmpCertificadoPesquisa ------------------------------------------------

TfrmEmpCertificadoPesquisa::TfrmEmpCertificadoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmEmpCertificadoPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Certificado"));
    resize(640, 440);
    // The templates are listed in full when the dialog appears, so the search panel of the base
    // form has no use here.
    pnlTop->hide();
    dsDados->SetDataSet(certificado::Modelos().get());
    grdDados->AddColumn(Certificado::Campo::CERNOME, QStringLiteral("Certificado"), 580);
}

TfrmEmpCertificadoPesquisa::~TfrmEmpCertificadoPesquisa()
{
    // The template set is shared and is read by the caller after the dialog closes, so the
    // dialog's source lets go of it without closing it.
    dsDados->SetDataSet(nullptr);
}

void TfrmEmpCertificadoPesquisa::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    AmpulhetaCertificado ampulheta;
    // The list is loaded when the dialog is shown, not when it is built, so it is fresh each time
    // and the wait cursor covers the load.
    certificado::ReabreModelos();
}

// --- TfrmFunCertificadoCadastro -------------------------------------------------

TfrmFunCertificadoCadastro::TfrmFunCertificadoCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, certificado::Participantes().get(), nullptr, Aviso::Informacao)
{
    using C = Participante::Campo;
    setObjectName(QStringLiteral("frmFunCertificadoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Certificado Funcionário"));
    resize(620, 200);
    // Read from the current row of the shared certificate set, the one the attendee is being added
    // to. The two boxes are plain text filled once, not bound to a field, and are disabled, so
    // they serve to show the certificate.
    const EmpCertificado cer = certificado::Certificados();
    auto* edtCertificado = new qv::ui::TEdit(Panel2);
    edtCertificado->setObjectName(QStringLiteral("edtCertificado"));
    edtCertificado->setText(cer.CERCODIGO()->AsString());
    edtCertificado->setEnabled(false);
    auto* edtNomeCertificado = new qv::ui::TEdit(Panel2);
    edtNomeCertificado->setObjectName(QStringLiteral("edtNomeCertificado"));
    edtNomeCertificado->setText(cer.CERNOME()->AsString());
    edtNomeCertificado->setEnabled(false);
    auto* edtFunCodigo = Campos().Liga<qv::ui::TDBEdit>("edtFUNCODIGO", C::FUNCODIGO.data());
    // The worker can be set just through the search button. Code, origin, name, RG and CPF are
    // thus taken together from one record.
    edtFunCodigo->setReadOnly(true);
    btnPesqFuncionario = BotaoPadrao(Panel2, "btnPesqFuncionario", QString(), 1);
    btnPesqFuncionario->setIcon(imgPadrao16(1));
    LigaBotao(btnPesqFuncionario, this, &TfrmFunCertificadoCadastro::btnPesqFuncionarioClick);
    auto* edtFunNome = Campos().Liga<qv::ui::TDBEdit>("edtFUNNOME", C::FUNNOME.data());
    edtFunNome->setReadOnly(true);
    Campos()
        .Linha(QStringLiteral("Certificado"), Campos().Lado({edtCertificado, edtNomeCertificado}))
        .Linha(QStringLiteral("Funcionário"), Campos().Lado({edtFunCodigo, btnPesqFuncionario, edtFunNome}));
}

bool TfrmFunCertificadoCadastro::Valida()
{
    const Participante p(Linha());
    // Found by the object name given in the constructor; renaming the control there would leave
    // this pointer null and the messages without a control to focus.
    auto* codigo = findChild<QWidget*>(QStringLiteral("edtFUNCODIGO"));
    return Confere({
        {p.FUNNOME()->AsString().trimmed().isEmpty(), QStringLiteral("Nome do Funcionário inválido. Verifique !"),
            codigo},
        {p.FUNCODIGO()->AsInteger() == 0, QStringLiteral("Funcionário Inválido. Verifique !"), codigo},
    });
}

void TfrmFunCertificadoCadastro::btnPesqFuncionarioClick()
{
    TfrmFuncionarioConsultaTemp pesquisa(this);
    // The set is taken before the dialog runs but read after it, when its current row is the
    // worker who was chosen.
    const PesqFuncionario f = PesqFuncionario::De(dmArqConsulta);
    if (pesquisa.ShowModal() != qv::ui::mrOk || !certificado::TemLinha(f.get()))
        return;
    const Participante p(Linha());
    if (!certificado::EmEdicao(p.get()))
        p->Edit();
    p.FUNCODIGO()->SetValue(f.FUNCODIGO()->Value());
    // The origin travels with the code because workers come from more than one place: the search
    // form compares this field with kTemporario to tell which ones it may edit.
    p.FUNORIGEM()->SetValue(f.FUNORIGEM()->Value());
    p.FUNNOME()->SetValue(f.FUNNOME()->Value());
    p.FUNRG()->SetValue(f.FUNRG()->Value());
    p.FUNCPF()->SetValue(f.FUNCPF()->Value());
}

// --- TfrmFuncionarioConsultaTemp -------------------------------------------------

TfrmFuncionarioConsultaTemp::TfrmFuncionarioConsultaTemp(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = PesqFuncionario::Campo;
    setObjectName(QStringLiteral("frmFuncionarioConsultaTemp"));
    SetCaption(QStringLiteral("Consulta de Funcionários"));
    resize(900, 520);
    dsDados->SetDataSet(PesqFuncionario::De(dmArqConsulta).get());
    // The order matters: btnPesquisarClick turns the position into the search kind by adding 1, so
    // an item added or moved here must match the numbers of TIPOPARAMETRO.
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Razão Social"),
        QStringLiteral("RG"), QStringLiteral("CNPJ da Empresa"), QStringLiteral("CPF")});
    cbxPesquisa->SetItemIndex(1);
    grdDados->AddColumn(C::FUNNOME, QStringLiteral("Funcionário"), 300);
    grdDados->AddColumn(C::FUNRG, QStringLiteral("RG"), 110);
    grdDados->AddColumn(C::FUNCPF, QStringLiteral("CPF"), 120);
    grdDados->AddColumn(C::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 300);
    grdDados->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        corPesquisaFuncionario(g->Valor(row, C::TPEEMPRESA), fundo, texto);
    };
    qv::ui::SetTag(btnIncluir, 1);
    btnIncluir->show();
    btnEditar = BotaoPadrao(pnlBottom, "btnEditar", QStringLiteral("Editar"), 1, CorBotaoEditar());
    // Puts Editar right after Incluir in the bottom bar. This needs a box layout there; with
    // another kind of layout the button is created but not placed.
    if (auto* l = qobject_cast<QBoxLayout*>(pnlBottom->layout()))
        l->insertWidget(l->indexOf(btnIncluir) + 1, btnEditar);
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmFuncionarioConsultaTemp::btnPesquisarClick);
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmFuncionarioConsultaTemp::btnIncluirClick);
    TfrmPadrao::LigaBotao(btnEditar, this, &TfrmFuncionarioConsultaTemp::btnEditarClick);
}

TfrmFuncionarioConsultaTemp::~TfrmFuncionarioConsultaTemp()
{
    dsDados->SetDataSet(nullptr);
}

void TfrmFuncionarioConsultaTemp::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    const PesqFuncionario f = PesqFuncionario::De(dmArqConsulta);
    // The set may still be open from an earlier search, and its rows may have changed since. If it
    // is closed, the list stays empty until the user searches.
    if (f->Active())
        f->Refresh();
}

// Runs one search by the given kind. Both the search button and btnIncluirClick use it, the latter
// to bring up the worker just added.
void TfrmFuncionarioConsultaTemp::pesquisa(int tipo, const QString& texto)
{
    AmpulhetaCertificado ampulheta;
    using K = ncs::dspPesqFuncionario::TIPOPARAMETRO;
    const PesqFuncionario f = PesqFuncionario::De(dmArqConsulta);
    f->Close();
    auto p = f.Params();
    p.NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    p.TIPOPARAMETRO().SetAsInteger(tipo);
    // All six values are cleared so that the one set below is the only filter besides the núcleo.
    // A name left from an earlier search would otherwise narrow a search by RG.
    for (qv::data::TParam* x :
        {&p.FUNCODIGO(), &p.FUNNOME(), &p.EMPRAZAOSOCIAL(), &p.FUNRG(), &p.EMPCNPJ(), &p.FUNCPF()})
        x->Clear();
    switch (tipo) {
    case K::FUNCODIGO:
        p.FUNCODIGO().SetAsInteger(codigoCertificado(texto));
        break;
    case K::FUNNOME:
        p.FUNNOME().SetAsString(texto);
        break;
    case K::EMPRAZAOSOCIAL:
        p.EMPRAZAOSOCIAL().SetAsString(texto);
        break;
    case K::FUNRG:
        p.FUNRG().SetAsString(texto);
        break;
    case K::EMPCNPJ:
        // The punctuation is removed, so a CNPJ typed as 12.345.678/0001-90 searches for
        // 12345678000190. The CPF below is treated likewise, whereas the RG is searched just as
        // typed.
        p.EMPCNPJ().SetAsString(SomenteNumeros(texto));
        break;
    default:
        p.FUNCPF().SetAsString(SomenteNumeros(texto));
        break;
    }
    f->Open();
}

void TfrmFuncionarioConsultaTemp::btnPesquisarClick()
{
    // An empty box does nothing and leaves the present list in place, which avoids a search
    // without a filter.
    if (edtPesquisa->text().trimmed().isEmpty())
        return;
    // The kinds in their order are the search kinds 1 to 6.
    pesquisa(cbxPesquisa->ItemIndex() + 1, edtPesquisa->text());
}

void TfrmFuncionarioConsultaTemp::btnIncluirClick()
{
    const Temporario t = Temporario::De(dmArqCadastroGeral);
    t->Close();
    // Asks for code 0 so that the set opens without loading an existing worker, ready for the new
    // row appended next.
    t.Params().FUNCODIGO().SetAsInteger(0);
    t->Open();
    t->Append();
    t.FUNCODIGO()->SetAsInteger(0);
    const Empresa emp = certificado::Empresas();
    // The company defaults to the current one in the main form's list, or stays null when there is
    // none.
    t.EMPCODIGO()->SetValue(certificado::TemLinha(emp.get()) ? emp.EMPCODIGO()->Value() : QVariant());
    TfrmCadTempFuncionario cadastro(this);
    // Makes Valida run the duplicate check in every case; there is no earlier CPF to compare a new
    // worker with.
    cadastro.Novo = true;
    if (cadastro.Executa() != qv::ui::mrOk)
        return;
    // The code is read after the save, so it is whatever the row holds by then and not the 0 set
    // above. Searching for it leaves the new worker as the result, ready to be chosen.
    pesquisa(ncs::dspPesqFuncionario::TIPOPARAMETRO::FUNCODIGO, t.FUNCODIGO()->AsString());
}

void TfrmFuncionarioConsultaTemp::btnEditarClick()
{
    const PesqFuncionario f = PesqFuncionario::De(dmArqConsulta);
    if (!certificado::TemLinha(f.get())) {
        MensagemErro(QStringLiteral("Não existe funcionário para editar!"), certificado::kAtencao);
        return;
    }
    // Just temporary workers are edited here. The others belong to another module, and the message
    // sends the user there.
    if (f.FUNORIGEM()->AsString() != certificado::kTemporario) {
        MensagemErro(QStringLiteral("Para editar esse funcionário é necessário ir no módulo Clínico/Funcionários."),
            certificado::kAtencao);
        return;
    }
    const Temporario t = Temporario::De(dmArqCadastroGeral);
    t->Close();
    t.Params().FUNCODIGO().SetValue(f.FUNCODIGO()->Value());
    t->Open();
    // The search list may be out of date, and the worker may be gone by the time the row is
    // fetched for editing.
    if (t->IsEmpty())
        return;
    t->Edit();
    TfrmCadTempFuncionario cadastro(this);
    // Taken from the search row before the dialog opens, so Valida can tell whether the user has
    // changed the CPF.
    cadastro.CPFAnterior = f.FUNCPF()->AsString();
    cadastro.Executa();
    // Refreshes whether the dialog was confirmed or cancelled, so the list shows what is stored.
    f->Refresh();
}

// --- TfrmCadTempFuncionario ------------------------------------------------------

TfrmCadTempFuncionario::TfrmCadTempFuncionario(QWidget* parent)
    : TfrmPadraoFilho(parent, Temporario::De(dmArqCadastroGeral).get(), nullptr, Aviso::Informacao)
{
    using C = Temporario::Campo;
    setObjectName(QStringLiteral("frmCadTempFuncionario"));
    SetCaption(QStringLiteral("Cadastro de Funcionários"));
    resize(560, 200);
    Campos(2)
        .Campo({C::FUNCODIGO, QStringLiteral("Código"), 9})
        .Quebra()
        .Campo({C::FUNNOME, QStringLiteral("Nome"), 60}, 2)
        .Campo({C::FUNRG, QStringLiteral("RG"), 15})
        .Campo({C::FUNCPF, QStringLiteral("CPF"), 14, QStringLiteral("999.999.999-99;0; ")});
    Campos().Monta();
    // The code is shown but can't be typed or reached with Tab; for a new worker it starts at 0.
    if (auto* codigo = Campos().Controle<qv::ui::TDBEdit>(C::FUNCODIGO)) {
        codigo->setReadOnly(true);
        codigo->setFocusPolicy(Qt::NoFocus);
    }
}

bool TfrmCadTempFuncionario::Valida()
{
    using C = Temporario::Campo;
    const Temporario t(Linha());
    QWidget* nome = Campos().Controle(C::FUNNOME);
    QWidget* cpf = Campos().Controle(C::FUNCPF);
    // The CPF is reduced to its digits once, and the same form serves the check digits, the
    // comparison with the earlier CPF and the server call, so punctuation can't make equal numbers
    // look different.
    const QString digitos = SomenteNumeros(t.FUNCPF()->AsString());
    if (!Confere({
            {t.FUNNOME()->AsString().trimmed().isEmpty(), QStringLiteral("Nome Inválido. Verifique!"), nome},
            {digitos.isEmpty() || !ValidaCPF(digitos), QStringLiteral("CPF Inválido. Verifique!"), cpf},
        }))
        return false;
    // An edit that keeps the CPF skips the duplicate check, which could otherwise match the very
    // row being edited. For example, 123.456.789-09 and 12345678909 count as the same number.
    if (!Novo && digitos == SomenteNumeros(CPFAnterior))
        return true;
    const Empresa emp = certificado::Empresas();
    // The company of the main list comes first, and the worker's own is used when the list has no
    // current row.
    const int empresa = certificado::TemLinha(emp.get()) ? emp.EMPCODIGO()->AsInteger() : t.EMPCODIGO()->AsInteger();
    // The server is asked last, after the local checks have passed, so a blank name or a bad CPF
    // costs no remote call. The question pairs the company with the CPF, so the same person may be
    // registered under another company.
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    if (proxy.ExisteFuncionarioTemp(empresa, digitos))
        return Falha(QStringLiteral("Funcionário já cadastrado nessa empresa. Verifique!"), nome);
    return true;
}

#include "moc_empcertificado.cpp"
