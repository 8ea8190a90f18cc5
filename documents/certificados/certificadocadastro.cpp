/*
 * Maintains the certificate templates: a grid lists them, and a maintenance page edits the name
 * and three rich-text models on tabs. Everything works on one shared dataset, cdsCertificado,
 * which FormShow opens for the session's NUCCODIGO and FormClose closes. A new template first goes
 * through the small modal form TfrmCertificadoManut, which edits the row just inserted in that
 * same dataset. The active tab decides which model the edit and insert-field buttons act on, and
 * both put the dataset in edit state before changing it.
 */
#include "documents/certificados/certificadocadastro.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "documents/certificados/camposmescla.h"
#include "documents/certificados/conjuntos.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace ncg = catalogo::ArqCadastroGeral;
using Certificado = ncg::cdsCertificado;

namespace qv::documents {
namespace {

constexpr int kTelaModelosCertificado = 4003004;

// Fills a tab page with one rich edit bound to the given field. The layout and the edit are
// children of the page, which deletes them; the caller receives a borrowed pointer.
qv::ui::TDBRichEdit* modeloDoCertificado(
    QWidget* pagina, qv::data::TDataSource* fonte, const char* nome, const QString& campo)
{
    auto* v = new QVBoxLayout(pagina);
    auto* r = new qv::ui::TDBRichEdit(pagina);
    r->setObjectName(QLatin1String(nome));
    r->SetDataSource(fonte);
    r->SetDataField(campo);
    v->addWidget(r);
    return r;
}

} // namespace
} // namespace qv::documents

using qv::documents::EditaModelo;
using qv::documents::InsereCampoMescla;
using qv::documents::kTelaModelosCertificado;
using qv::documents::MenuCamposMescla;
using qv::documents::ModeloCertificado;
using qv::documents::modeloDoCertificado;
namespace certificado = qv::documents::certificado;

TfrmCertificadoCadastro::TfrmCertificadoCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmCertificadoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Certificado"));
    SetTag(1);
    resize(900, 620);
    // The dataset belongs to dmArqCadastroGeral, not to this form, so its open state is shared
    // with whatever else uses that module.
    cdsCertificado = Certificado::De(dmArqCadastroGeral).get();
    dsDados->SetDataSet(cdsCertificado);
    pnlPesquisa->hide();
    for (qv::ui::TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, kTelaModelosCertificado);
    cxGridDados->AddColumn(Certificado::Campo::CERCODIGO, QStringLiteral("Código"), 80);
    cxGridDados->AddColumn(Certificado::Campo::CERNOME, QStringLiteral("Certificado"), 640);

    auto* lay = new QVBoxLayout(pnlManutencao);
    CamposManutencao(4)
        .Campo({Certificado::Campo::CERCODIGO, QStringLiteral("Código"), 9})
        .Campo({Certificado::Campo::CERNOME, QStringLiteral("Certificado"), 80}, 3);
    CamposManutencao().Monta();
    if (auto* codigo = CamposManutencao().Controle<qv::ui::TDBEdit>(Certificado::Campo::CERCODIGO)) {
        // The code is shown but never typed, and without focus the Tab key skips it.
        codigo->setReadOnly(true);
        codigo->setFocusPolicy(Qt::NoFocus);
    }

    // The three models under the name, with their two buttons.
    auto* area = new QWidget(pnlManutencao);
    auto* va = new QVBoxLayout(area);
    va->setContentsMargins(0, 0, 0, 0);
    auto* botoes = new QHBoxLayout;
    btnEditarModelo = Botao(area, "btnEditarModelo", QStringLiteral("Editar Modelo"), 1,
        &TfrmCertificadoCadastro::btnEditarModeloClick, CorBotaoEditar());
    btnInserirCampo = BotaoPadrao(area, "btnInserirCampo", QStringLiteral("Inserir Campo"), 1);
    // One menu object serves the button for the form's whole life; menuDaPagina only changes its
    // items.
    menuCampos_ = new QMenu(btnInserirCampo);
    btnInserirCampo->SetDropDownMenu(menuCampos_);
    botoes->addWidget(btnEditarModelo);
    botoes->addWidget(btnInserirCampo);
    botoes->addStretch(1);
    va->addLayout(botoes);
    pcModelos = new qv::ui::TPageControl(area);
    pcModelos->setObjectName(QStringLiteral("pcModelos"));
    tsModeloEmpresa = new qv::ui::TTabSheet(pcModelos, QStringLiteral("Modelo da Empresa"));
    tsModeloFuncionario = new qv::ui::TTabSheet(pcModelos, QStringLiteral("Modelo do Funcionário"));
    tsConteudo = new qv::ui::TTabSheet(pcModelos, QStringLiteral("Conteúdo Programático"));
    rchCerDados = modeloDoCertificado(tsModeloEmpresa, dsDados, "rchCerDados", Certificado::Campo::CERDADOS);
    rchCerFunDados
        = modeloDoCertificado(tsModeloFuncionario, dsDados, "rchCerFunDados", Certificado::Campo::CERFUNDADOS);
    rchCerConteudo
        = modeloDoCertificado(tsConteudo, dsDados, "rchCerConteudo", Certificado::Campo::CERCONTEUDOPROGRAMATICO);
    va->addWidget(pcModelos, 1);
    lay->addWidget(area, 1);
    connect(pcModelos, &qv::ui::TPageControl::OnChange, this, [this] { menuDaPagina(); });
    // Entering the maintenance page starts on the company model, whichever tab was left open
    // before.
    connect(pcDadosGerais, &qv::ui::TPageControl::OnChange, this, [this] {
        if (pcDadosGerais->ActivePage() == tsManutencao)
            pcModelos->SetActivePage(tsModeloEmpresa);
    });
    // The handlers above react only to later page changes, so the first page needs this explicit
    // fill.
    menuDaPagina();
}

TfrmCertificadoCadastro::~TfrmCertificadoCadastro()
{
    // The dataset outlives the form, so the data source is detached before the base class is torn
    // down.
    dsDados->SetDataSet(nullptr);
}

// Rebuilds the insert-field menu for the active tab and enables its button to match. It has to run
// after each tab change, otherwise the menu would offer the fields of the other model.
void TfrmCertificadoCadastro::menuDaPagina()
{
    // The target edit is chosen when the item is clicked. With the employee tab active,
    // "[<FUNNOME>]" goes into rchCerFunDados. If editaSeNecessario throws, InsereCampoMescla is
    // not reached, so neither the clipboard nor the model changes.
    const auto insere = [this](const QString& campo) {
        Protegido([&] {
            editaSeNecessario();
            InsereCampoMescla(pcModelos->ActivePage() == tsModeloFuncionario ? rchCerFunDados : rchCerDados, campo);
        });
    };
    if (pcModelos->ActivePage() == tsModeloFuncionario)
        MenuCamposMescla(menuCampos_, ModeloCertificado::Funcionario, insere);
    else if (pcModelos->ActivePage() == tsModeloEmpresa)
        MenuCamposMescla(menuCampos_, ModeloCertificado::Empresa, insere);
    else
        menuCampos_->clear();
    // The programme content tab has no merge fields: its menu is empty and the button is disabled.
    btnInserirCampo->setEnabled(pcModelos->ActivePage() != tsConteudo);
}

void TfrmCertificadoCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    menuDaPagina();
    const Certificado cer(cdsCertificado);
    // Closed first because the dataset is shared and may still be open; NUCCODIGO has to be set
    // before Open for the list to be the session's own.
    cer->Close();
    cer.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    cer->Open();
}

void TfrmCertificadoCadastro::FormClose(QObject* sender)
{
    TfrmPadraoCadastro::FormClose(sender);
    cdsCertificado->Close();
}

// Precondition for inserting a field: there must be a current row, in edit state. Without a row it
// aborts by exception, so the caller's next step does not run.
void TfrmCertificadoCadastro::editaSeNecessario()
{
    if (!cdsCertificado->Active() || cdsCertificado->IsEmpty())
        throw qv::data::EAbort();
    // Edit is called only when needed, so a change already under way simply continues.
    if (!certificado::EmEdicao(cdsCertificado))
        cdsCertificado->Edit();
}

// The row is inserted before the modal form opens, because the form edits that row of the same
// dataset. Any result other than mrOk goes through the base cancel, so an abandoned insert does
// not stay behind.
void TfrmCertificadoCadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    Certificado(cdsCertificado).CERCODIGO()->SetAsInteger(0);
    TfrmCertificadoManut manut(this, cdsCertificado);
    if (manut.Executa(true) != qv::ui::mrOk)
        TfrmPadraoCadastro::btnCancelarClick(sender);
}

void TfrmCertificadoCadastro::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    if (!cdsCertificado->Active() || cdsCertificado->IsEmpty())
        MensagemErro(QStringLiteral("Selecione um cliente"), QStringLiteral("Atenção"));
}

// Replaces the base handler instead of extending it: the checks, the question and the sending of
// the deletion are all done here.
void TfrmCertificadoCadastro::btnExcluirClick(QObject*)
{
    if (!cdsCertificado->Active() || cdsCertificado->RecordCount() == 0) {
        MsgInformacao(QStringLiteral("Não existe registro para excluir !"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a exclusão do certificado ?"), QStringLiteral("Atenção")))
        return;
    cdsCertificado->Delete();
    // A template that certificates were made from stays (the server said why).
    if (cdsCertificado->ApplyUpdates(0) > 0)
        cdsCertificado->CancelUpdates();
}

void TfrmCertificadoCadastro::btnGravarClick(QObject* sender)
{
    if (certificado::EmEdicao(cdsCertificado)) {
        // Pushes what is still only in the controls into the fields; without it the check below
        // would read the old name.
        dsDados->updateData();
        // A name made only of spaces is refused too. Returning here skips the base save, so the
        // row stays in edit with the focus on the name.
        if (Certificado(cdsCertificado).CERNOME()->AsString().trimmed().isEmpty()) {
            MensagemErro(QStringLiteral("Digite um certificado válido"), QStringLiteral("Atenção"));
            if (QWidget* w = CamposManutencao().Controle(Certificado::Campo::CERNOME))
                w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// Opens the active tab's model in the full editor and writes the result back to its field. The
// change remains in the dataset until the user saves.
void TfrmCertificadoCadastro::btnEditarModeloClick()
{
    if (!cdsCertificado->Active() || cdsCertificado->IsEmpty())
        return;
    const Certificado cer(cdsCertificado);
    qv::data::TField* campo = pcModelos->ActivePage() == tsModeloFuncionario ? cer.CERFUNDADOS()
        : pcModelos->ActivePage() == tsConteudo                              ? cer.CERCONTEUDOPROGRAMATICO()
                                                                             : cer.CERDADOS();
    // Text typed in the tab but not yet in the field would otherwise be missing from the editor
    // and be overwritten by its result.
    dsDados->updateData();
    QString rtf = campo->AsString();
    const QString antes = rtf;
    // A cancelled or unchanged edit stops here, before Edit, so merely looking at a model does not
    // leave the row in edit state.
    if (!EditaModelo(rtf) || rtf == antes)
        return;
    if (!certificado::EmEdicao(cdsCertificado))
        cdsCertificado->Edit();
    campo->SetAsString(rtf);
}

// --- TfrmCertificadoManut ----------------------------------------------------------

TfrmCertificadoManut::TfrmCertificadoManut(QWidget* parent, qv::data::TClientDataSet* certificado)
    : TfrmPadraoFilho(parent, certificado, nullptr, Aviso::Erro)
{
    setObjectName(QStringLiteral("frmCertificadoManut"));
    SetCaption(QStringLiteral("Cadastro - Certificado"));
    resize(560, 140);
    Campos(1).Campo({Certificado::Campo::CERNOME, QStringLiteral("Certificado"), 80});
    Campos().Monta();
    // The same rule and message as in btnGravarClick, applied here to the name typed for a new
    // template.
    Exige({{Certificado::Campo::CERNOME, QStringLiteral("Digite um certificado válido")}});
    ReabreAoInserir(Certificado::Campo::CERCODIGO);
    EnterGrava(Campos().Controle(Certificado::Campo::CERNOME));
}

// Stamps the row with the session's NUCCODIGO, the value FormShow filters by, so that a new
// template appears in the list when it is reopened. It returns true in every case and so refuses
// nothing.
bool TfrmCertificadoManut::AntesDeAplicar()
{
    Certificado(Linha()).NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    return true;
}

#include "moc_certificadocadastro.cpp"
