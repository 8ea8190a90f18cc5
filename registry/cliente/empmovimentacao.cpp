/*
 * Builds the movement dialog in code and carries its one row from the memo boxes to the server.
 * The caller has to append that row to cdsMovimentacao before the dialog opens, since the handlers
 * here reopen, post or cancel a row but do not create one. Saving runs in a fixed order: check the
 * texts, copy the memos into the fields, announce, post, apply. Besides the modal result, the
 * outcome is left in ConfirmaExc of frmClienteCadastro.
 */
#include "registry/cliente/empmovimentacao.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "registry/cliente/clientecadastro.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
namespace nomesGeral = catalogo::ArqCadastroGeral;

TfrmEmpMovimentacao* frmEmpMovimentacao = nullptr;

namespace {

// The constructor and both button handlers get the dataset here, so the controls and the saving
// code work on the same row of dmArqCadastroGeral.
nomesGeral::cdsMovimentacao movimentacao()
{
    return nomesGeral::cdsMovimentacao::De(dmArqCadastroGeral);
}

} // namespace

TfrmEmpMovimentacao::TfrmEmpMovimentacao(QWidget* parent) : TfrmPadrao(parent)
{
    using C = nomesGeral::cdsMovimentacao::Campo;
    setObjectName(QStringLiteral("frmEmpMovimentacao"));
    frmEmpMovimentacao = this;
    SetCaption(QStringLiteral("Empresa - Movimentação"));
    resize(560, 380);
    dsMovimentacao = new qv::data::TDataSource(this);
    dsMovimentacao->SetDataSet(movimentacao());
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    auto* corpo = new QWidget(this);
    auto* p = new TPainelCampos(corpo, dsMovimentacao, 4);
    p->Campo({C::EMPCODIGO, QStringLiteral("Código"), 8, {}, TipoCampo::Texto})
        .Campo({C::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 60, {}, TipoCampo::Texto}, 3)
        .Quebra()
        .Campo({C::MOVDESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo}, 4)
        .Quebra()
        .Campo({C::MOVMOTIVO, QStringLiteral("Motivo"), 0, {}, TipoCampo::Memo}, 4);
    p->Monta();
    edtEmpCodigo = p->Controle<qv::ui::TDBEdit>(C::EMPCODIGO);
    edtEmpRazaoSocial = p->Controle<qv::ui::TDBEdit>(C::EMPRAZAOSOCIAL);
    mmoDescricao = p->Controle<qv::ui::TDBMemo>(C::MOVDESCRICAO);
    mmoMotivo = p->Controle<qv::ui::TDBMemo>(C::MOVMOTIVO);
    // Code and name come from the row the caller prepared; read-only boxes keep the movement tied
    // to that company.
    edtEmpCodigo->setReadOnly(true);
    edtEmpRazaoSocial->setReadOnly(true);
    l->addWidget(corpo, 1);
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmEmpMovimentacao::btnGravarClick);
    btnGravar->setIcon(imgPadrao16(4));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmEmpMovimentacao::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    l->addLayout(botoes);
}

TfrmEmpMovimentacao::~TfrmEmpMovimentacao()
{
    // The global is cleared only while it still points to this dialog, so destroying an older
    // instance does not wipe the pointer to a newer one.
    if (frmEmpMovimentacao == this)
        frmEmpMovimentacao = nullptr;
}

void TfrmEmpMovimentacao::btnGravarClick(QObject*)
{
    const auto mov = movimentacao();
    // Each caller returns right after this, so the dialog stays open with its row pending and the
    // focus where the user has to act.
    auto recusa = [](const QString& texto, QWidget* foco) {
        MensagemErro(texto, QStringLiteral("Atenção"));
        if (foco)
            foco->setFocus(Qt::OtherFocusReason);
    };
    // The checks look at trimmed text, so a memo holding just blanks or line breaks is refused
    // like an empty one. The first failure ends the method before anything reaches the server.
    if (edtEmpCodigo->text().trimmed().isEmpty()) {
        recusa(QStringLiteral("Empresa Inválida"), edtEmpRazaoSocial);
        return;
    }
    if (mmoDescricao->toPlainText().trimmed().isEmpty()) {
        recusa(QStringLiteral("Descrição Inválida"), mmoDescricao);
        return;
    }
    if (mmoMotivo->toPlainText().trimmed().isEmpty()) {
        recusa(QStringLiteral("Motivo Inválido"), mmoMotivo);
        return;
    }
    // A freshly appended row is still in Insert and keeps that state; any other state is put into
    // Edit so that the fields can be written.
    if (mov->State() != DataSetState::Edit && mov->State() != DataSetState::Insert)
        mov->Edit();
    // The memo text is pushed into the fields by hand, because the announcement below reads
    // MOVDESCRICAO and MOVMOTIVO from the dataset and not from the boxes.
    mmoDescricao->DataLink().UpdateRecord();
    mmoMotivo->DataLink().UpdateRecord();
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The server's time replaces the date the caller put in the row from Clock::now.
        mov.MOVDATE()->SetValue(proxy.AcertaDataHora());
        proxy.Movimentacao(mov.EMPCODIGO()->AsInteger(), mov.USUCODIGO()->AsInteger(), mov.MOVDESCRICAO()->AsString(),
            mov.MOVMOTIVO()->AsString(), mov.ASSINA()->AsString());
    }
    mov->Post();
    // A refusal was shown by the data module: the movement is not logged, so
    // nothing may be deleted on its strength.
    if (mov->ApplyUpdates(0) > 0 || mov->ChangeCount() > 0) {
        // Post has ended the editing, so the row is reopened for the user to correct and save
        // again. The return skips ConfirmaExc, and the caller deletes nothing.
        mov->Edit();
        return;
    }
    if (frmClienteCadastro)
        frmClienteCadastro->ConfirmaExc = true;
    SetModalResult(qv::ui::mrOk);
    Close();
}

void TfrmEmpMovimentacao::btnCancelarClick(QObject*)
{
    TClientDataSet* mov = movimentacao();
    // Cancel drops the row being typed and CancelUpdates empties the change log, which matters
    // when an earlier save was posted and refused. ConfirmaExc is not touched.
    if (mov->Active()) {
        mov->Cancel();
        mov->CancelUpdates();
    }
    SetModalResult(qv::ui::mrCancel);
    Close();
}

#include "moc_empmovimentacao.cpp"
