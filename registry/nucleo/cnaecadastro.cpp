/*
 * Two list-and-edit screens over datasets of the shared module dmArqCadastroGeral: one edits a
 * single CNAE row, the other an occupation row together with its profile row. A search closes the
 * dataset, sets its parameters and opens it again, and the handlers add their own steps before or
 * after the base form's handler of the same name. The occupation screen keeps two datasets in
 * step: saving and deleting send the profile first and go on to the occupation only when no
 * profile change is left pending. CriarCNAE runs the CNAE screen modally for one new code.
 */
#include "registry/nucleo/cnaecadastro.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/profissional/comum.h"

#include <QVBoxLayout>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
namespace nomesGeral = catalogo::ArqCadastroGeral;

namespace {

// The wait cursor lasts as long as the object: the destructor brings the arrow back however the
// block is left, by its end, a return or an exception.
struct Ampulheta {
    Ampulheta() { CursorTela(Qt::WaitCursor); }
    ~Ampulheta() { CursorTela(Qt::ArrowCursor); }
};

// A field without a control on the panel gives no widget, and then the focus stays where it is.
void foco(TPainelCampos& p, const QString& campo)
{
    if (QWidget* w = p.Controle(campo))
        w->setFocus(Qt::OtherFocusReason);
}

} // namespace

// --- CNAE ------------------------------------------------------------------------------

TfrmCnaeCadastro::TfrmCnaeCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = nomesGeral::cdsCNAE::Campo;
    setObjectName(QStringLiteral("frmCnaeCadastro"));
    setWindowTitle(QStringLiteral("Cadastro - Classificação Nacional de Atividades Econômicas"));
    for (QWidget* b :
        {static_cast<QWidget*>(btnIncluir), static_cast<QWidget*>(btnAlterar), static_cast<QWidget*>(btnExcluir)})
        qv::ui::SetTag(b, 1001013);
    // The dataset belongs to the module and not to this form, so its rows and parameters are
    // shared with other users of the module.
    cdsCNAE = nomesGeral::cdsCNAE::De(dmArqCadastroGeral);
    dsDados->SetDataSet(cdsCNAE);
    cbxTipoPesquisa->setVisible(false);
    cxGridDados->AddColumn(C::CNACODIGO, QStringLiteral("CNAE"), 110);
    cxGridDados->AddColumn(C::CNADESCRICAO, QStringLiteral("Descrição"), 520);
    cxGridDados->AddColumn(C::CNAGRAURISCO, QStringLiteral("Grau de Risco"), 100);
    CamposManutencao(2)
        .Campo({C::CNACODIGO, QStringLiteral("CNAE"), 12})
        .Campo({C::CNAGRAURISCO, QStringLiteral("Grau de Risco"), 4})
        .Quebra()
        .Campo({C::CNADESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo}, 2);
    CamposManutencao().Monta();
}

// The parameters are set while the dataset is closed and take effect at Open, so a new search
// always refetches. The search text goes on as typed, also when it is empty.
void TfrmCnaeCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    cdsCNAE->Close();
    nomesGeral::cdsCNAE(cdsCNAE).Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    nomesGeral::cdsCNAE(cdsCNAE).Params().CNACODIGO().SetAsString(edtPesquisa->text());
    cdsCNAE->Open();
}

// The base handler has to run first, because it starts the new row that then receives the
// session's customer code.
void TfrmCnaeCadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    nomesGeral::cdsCNAE(cdsCNAE).CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
}

// The checks run only while a row is being edited; otherwise the click goes straight to the base
// handler. A failed check returns before that handler, so the row stays in edit with the focus on
// the wrong field.
void TfrmCnaeCadastro::btnGravarClick(QObject* sender)
{
    using C = nomesGeral::cdsCNAE::Campo;
    if (qv::registry::EmEdicao(cdsCNAE)) {
        // The order matters: the edits are normalized, then their text is moved into the row, and
        // only then are the fields read. Without this the control being typed in could still hold
        // a value the row lacks. A code of blanks only is trimmed to nothing and refused.
        NormalizaEdits();
        dsDados->updateData();
        if (nomesGeral::cdsCNAE(cdsCNAE).CNACODIGO()->AsString().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Informe um CNAE válido"));
            foco(CamposManutencao(), C::CNACODIGO);
            return;
        }
        if (nomesGeral::cdsCNAE(cdsCNAE).CNADESCRICAO()->AsString().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Informe uma Descrição válida"));
            foco(CamposManutencao(), C::CNADESCRICAO);
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// The output is cleared at once, so the cancelled path needs no more work. The form lives on the
// stack and is gone when the method returns, which is why the code is copied out of the dataset
// before that.
bool TfrmCnaeCadastro::CriarCNAE(QString& pCnae)
{
    pCnae.clear();
    TfrmCnaeCadastro tela(nullptr);
    // This page is disabled so that the run stays on the one new row.
    tela.tsCadastro->setEnabled(false);
    // Shown only by ShowModal: a screen shown before would not be modal.
    tela.btnIncluirClick(tela.btnIncluir);
    QString codigo;
    // A button emits pressed before clicked, so the code is captured while the row still holds
    // what was typed, before the save handler can change the dataset. It is the value returned
    // when no row is left to read after the dialog closes.
    QObject::connect(tela.btnGravar, &QPushButton::pressed, &tela, [&tela, &codigo] {
        codigo = tela.cdsCNAE->Active() ? nomesGeral::cdsCNAE(tela.cdsCNAE).CNACODIGO()->AsString() : QString();
    });
    if (tela.ShowModal() != qv::ui::mrOk)
        return false;
    // A row still present after the save wins over the captured text, since it holds the code as
    // stored in the dataset.
    if (tela.cdsCNAE->Active() && !tela.cdsCNAE->IsEmpty())
        codigo = nomesGeral::cdsCNAE(tela.cdsCNAE).CNACODIGO()->AsString();
    pCnae = codigo;
    return true;
}

// --- Occupations ---------------------------------------------------------------------

TfrmOcupacaoCadastro::TfrmOcupacaoCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = nomesGeral::cdsOcupacao::Campo;
    using P = nomesGeral::cdsPerfilOcupacional::Campo;
    setObjectName(QStringLiteral("frmOcupacaoCadastro"));
    setWindowTitle(QStringLiteral("Cadastro - Ocupações"));
    for (QWidget* b :
        {static_cast<QWidget*>(btnIncluir), static_cast<QWidget*>(btnAlterar), static_cast<QWidget*>(btnExcluir)})
        qv::ui::SetTag(b, 1001024);
    cdsOcupacao = dmArqCadastroGeral->cdsOcupacao;
    cdsPerfilOcupacional = dmArqCadastroGeral->cdsPerfilOcupacional;
    // The module's own data source: its data change reopens the profile.
    dsDados->SetDataSet(nullptr);
    dsDados = dmArqCadastroGeral->dsOcupacao;
    cxGridDados->SetDataSource(dsDados);
    // The profile needs a data source of its own, because dsDados now follows the occupation and a
    // panel is bound to one source. The form is its parent and frees it.
    dsPerfil_ = new qv::data::TDataSource(cdsPerfilOcupacional, this);
    cbxTipoPesquisa->SetItems({QStringLiteral("CBO"), QStringLiteral("Título")});
    cbxTipoPesquisa->SetItemIndex(0);
    cxGridDados->AddColumn(C::OCUCBO, QStringLiteral("CBO"), 110);
    cxGridDados->AddColumn(C::OCUTITULO, QStringLiteral("Título"), 560);
    CamposManutencao(2).Campo({C::OCUCBO, QStringLiteral("CBO"), 12}).Campo({C::OCUTITULO, QStringLiteral("Título")});
    CamposManutencao().Monta();
    auto* extra = new QWidget(pnlManutencao);
    extra->setObjectName(QStringLiteral("pnlPerfil"));
    new QVBoxLayout(extra);
    extra->layout()->setContentsMargins(0, 0, 0, 0);
    if (auto* l = qobject_cast<QBoxLayout*>(pnlManutencao->layout()))
        l->addWidget(extra, 1);
    // The profile memo sits in a second panel below the occupation's fields. It is not part of
    // CamposManutencao, so its source is updated separately in btnGravarClick.
    perfil_ = std::make_unique<TPainelCampos>(extra, dsPerfil_, 1);
    perfil_->Campo({P::POCDESCRICAO, QStringLiteral("Descrição das Atividades"), 0, {}, TipoCampo::Memo});
    perfil_->Monta();
}

// Defined here, where painelcampos.h is included, because destroying the unique_ptr needs the
// complete TPainelCampos.
TfrmOcupacaoCadastro::~TfrmOcupacaoCadastro() = default;

void TfrmOcupacaoCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
}

void TfrmOcupacaoCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    Ampulheta ampulheta;
    const QString t = edtPesquisa->text();
    // The title search is the default, and the CBO search is used only with the first item chosen
    // and some text. For example, "CBO" with a text of two blanks still searches by title.
    int tp = nomesGeral::dspOcupacao::TP::TITULO;
    if (cbxTipoPesquisa->ItemIndex() == 0 && !t.trimmed().isEmpty())
        tp = nomesGeral::dspOcupacao::TP::CBO;
    cdsOcupacao->Close();
    nomesGeral::cdsOcupacao(cdsOcupacao).Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    nomesGeral::cdsOcupacao(cdsOcupacao).Params().TP().SetAsInteger(tp);
    // Both parameters receive the same text; TP tells which of the two searches is meant.
    nomesGeral::cdsOcupacao(cdsOcupacao).Params().CBO().SetAsString(t);
    nomesGeral::cdsOcupacao(cdsOcupacao).Params().TITULO().SetAsString(t);
    cdsOcupacao->Open();
    cdsOcupacao->First();
}

// A row can be added without a search before it: a closed dataset is opened first, because a row
// cannot be appended to a closed one. The profile row is appended last, after the occupation's new
// row exists.
void TfrmOcupacaoCadastro::btnIncluirClick(QObject* sender)
{
    if (!cdsOcupacao->Active()) {
        nomesGeral::cdsOcupacao(cdsOcupacao).Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
        nomesGeral::cdsOcupacao(cdsOcupacao).Params().TP().SetAsInteger(nomesGeral::dspOcupacao::TP::TITULO);
        cdsOcupacao->Open();
    }
    TfrmPadraoCadastro::btnIncluirClick(sender);
    // The occupation's new row reopened the profile set for no CBO.
    if (!cdsPerfilOcupacional->Active())
        cdsPerfilOcupacional->Open();
    cdsPerfilOcupacional->Append();
}

// The profile goes into edit before the occupation, so both rows are open for typing when the base
// handler has finished. With the profile set closed only the occupation is edited.
void TfrmOcupacaoCadastro::btnAlterarClick(QObject* sender)
{
    if (cdsPerfilOcupacional->Active())
        cdsPerfilOcupacional->Edit(); // on an empty profile set: a new profile row
    TfrmPadraoCadastro::btnAlterarClick(sender);
}

void TfrmOcupacaoCadastro::btnCancelarClick(QObject* sender)
{
    if (cdsPerfilOcupacional->Active()) {
        // Cancel drops the row being typed, and CancelUpdates also drops changes already posted
        // but not accepted, such as a profile the server refused in btnGravarClick.
        cdsPerfilOcupacional->Cancel();
        cdsPerfilOcupacional->CancelUpdates();
    }
    TfrmPadraoCadastro::btnCancelarClick(sender);
}

// Both rows are checked before either is sent. The profile goes first; the occupation is saved by
// the base handler only after the profile has been accepted, so a refusal leaves both on screen.
void TfrmOcupacaoCadastro::btnGravarClick(QObject* sender)
{
    using C = nomesGeral::cdsOcupacao::Campo;
    using P = nomesGeral::cdsPerfilOcupacional::Campo;
    NormalizaEdits();
    dsDados->updateData();
    dsPerfil_->updateData();
    // The lambda returns nothing, so "return falha(...)" shows the message, moves the focus and
    // leaves the handler in one statement.
    auto falha = [this](const QString& texto, TPainelCampos& p, const QString& campo) {
        MsgInformacao(texto);
        foco(p, campo);
    };
    if (nomesGeral::cdsOcupacao(cdsOcupacao).OCUCBO()->AsString().trimmed().isEmpty())
        return falha(QStringLiteral("Código CBO inválido. Verifique!"), CamposManutencao(), C::OCUCBO);
    if (nomesGeral::cdsOcupacao(cdsOcupacao).OCUTITULO()->AsString().trimmed().isEmpty())
        return falha(QStringLiteral("Título de Ocupação inválido. Verifique!"), CamposManutencao(), C::OCUTITULO);
    if (!cdsPerfilOcupacional->Active()
        || nomesGeral::cdsPerfilOcupacional(cdsPerfilOcupacional).POCDESCRICAO()->AsString().trimmed().isEmpty())
        return falha(QStringLiteral("Descrição de atividade inválido. Verifique!"), *perfil_, P::POCDESCRICAO);
    // The row must be in edit before its key fields are written, for example when only the
    // occupation was changed.
    if (!qv::registry::EmEdicao(cdsPerfilOcupacional))
        cdsPerfilOcupacional->Edit();
    // The profile takes its customer and CBO code from the occupation at every save, so a CBO
    // changed on screen changes in both rows.
    nomesGeral::cdsPerfilOcupacional(cdsPerfilOcupacional)
        .CLICODIGO()
        ->SetValue(nomesGeral::cdsOcupacao(cdsOcupacao).CLICODIGO()->Value());
    nomesGeral::cdsPerfilOcupacional(cdsPerfilOcupacional)
        .POCCBO()
        ->SetAsString(nomesGeral::cdsOcupacao(cdsOcupacao).OCUCBO()->AsString());
    cdsPerfilOcupacional->Post();
    nomesGeral::cdsPerfilOcupacional(cdsPerfilOcupacional).Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    // Changes still counted after the call are changes that were not accepted; zero means the
    // profile is stored.
    cdsPerfilOcupacional->ApplyUpdates(0);
    if (cdsPerfilOcupacional->ChangeCount() > 0) {
        cdsPerfilOcupacional->Edit();
        return; // refused: both rows stay to be corrected
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// The base handler is not called: the whole deletion is done here, the profile before the
// occupation. If the profile's deletion is not accepted the method stops, and the occupation
// stays.
void TfrmOcupacaoCadastro::btnExcluirClick(QObject*)
{
    if (!cdsOcupacao->Active() || cdsOcupacao->IsEmpty()) {
        MsgInformacao(QStringLiteral("Não existe registro para excluir !"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja excluir o registro ?")))
        return;
    // An occupation without a profile row is deleted alone.
    if (cdsPerfilOcupacional->Active() && !cdsPerfilOcupacional->IsEmpty()) {
        cdsPerfilOcupacional->Delete();
        cdsPerfilOcupacional->ApplyUpdates(0);
        if (cdsPerfilOcupacional->ChangeCount() > 0)
            return;
    }
    cdsOcupacao->Delete();
    cdsOcupacao->ApplyUpdates(0);
}
