/*
 * Takes a child row from its open edit to the server, or undoes it. btnGravarClick() ends the
 * dialog with mrOk only when Grava() returns true; a failed check or a refused apply leaves it
 * open. The other exits meet in Descarta(), which DoClose(), btnCancelarClick() and Executa() may
 * call in turn for one closing, so it tests what is still pending before it cancels. linha_ is the
 * set of the edited row and aplica_ the set whose changes are sent; without an aplica argument
 * they are the same set.
 */
#include "core/forms/padraofilho.h"

#include "core/forms/painelcampos.h"
#include "core/util/mensagens.h"
#include "platform/data/applyguard.h"
#include "platform/data/dataset.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>

using qv::data::DataSetState;
using qv::data::TClientDataSet;

namespace {

bool filhoEditando(const TClientDataSet* ds)
{
    return ds && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
}

} // namespace

void ReabreConjunto(TClientDataSet* conjunto, const QString& chave)
{
    // The key is read before Close(), while there is still a current row. A closed or empty set
    // gives a null value, and the set then stays where Open() leaves it.
    const QVariant valor
        = conjunto->Active() && !conjunto->IsEmpty() ? conjunto->FieldByName(chave)->Value() : QVariant();
    conjunto->Close();
    conjunto->Open();
    if (!valor.isNull())
        conjunto->Locate(chave, valor);
}

void PostaComMestres(TClientDataSet* conjunto)
{
    qv::data::ApplyGuard::postWithMasters(conjunto);
}

TfrmPadraoFilho::TfrmPadraoFilho(QWidget* parent, TClientDataSet* linha, TClientDataSet* aplica, Aviso aviso)
    : TfrmPadraoManut(parent), linha_(linha), aplica_(aplica ? aplica : linha), aviso_(aviso)
{
    dsLinha = new qv::data::TDataSource(linha, this);
    dsLinha->setObjectName(QStringLiteral("dsLinha"));
}

TfrmPadraoFilho::TfrmPadraoFilho(QWidget* parent, qv::data::TDataSource* fonte, TClientDataSet* aplica, Aviso aviso)
    : TfrmPadraoManut(parent),
      dsLinha(fonte),
      linha_(fonte->DataSet()),
      aplica_(aplica ? aplica : fonte->DataSet()),
      aviso_(aviso)
{
}

TfrmPadraoFilho::~TfrmPadraoFilho() = default;

void TfrmPadraoFilho::DoClose()
{
    if (ModalResult() != qv::ui::mrOk)
        Descarta();
    TfrmPadraoManut::DoClose();
}

TPainelCampos& TfrmPadraoFilho::Campos(int colunas)
{
    // Tells Grava() that a field panel is in use; without it, looking up a control for a dialog
    // laid out by hand would create an empty panel.
    temCampos_ = true;
    return TfrmPadraoManut::Campos(dsLinha, colunas);
}

void TfrmPadraoFilho::Exige(std::initializer_list<Exigido> campos)
{
    exigidos_ = campos;
}

bool TfrmPadraoFilho::Confere(std::initializer_list<Regra> regras)
{
    // The conditions were evaluated when the list was built, so a rule cannot count on an earlier
    // one having passed.
    for (const Regra& r : regras)
        if (r.falha)
            return Falha(r.texto, r.foco);
    return true;
}

bool TfrmPadraoFilho::Falha(const QString& texto, QWidget* foco)
{
    return Falha(texto, foco, aviso_);
}

bool TfrmPadraoFilho::Falha(const QString& texto, QWidget* foco, Aviso aviso)
{
    if (aviso == Aviso::Erro)
        MensagemErro(texto, QStringLiteral("Atenção"));
    else
        MsgInformacao(texto);
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
    return false;
}

void TfrmPadraoFilho::SemBotoesTitulo()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
}

void TfrmPadraoFilho::BotaoRodape(QWidget* botao)
{
    botao->setParent(Panel1);
    // The counter keeps the order of the calls: the first button goes to index 0, the second to 1,
    // both ahead of the stretch that starts the row.
    if (auto* linha = qobject_cast<QBoxLayout*>(Panel1->layout()))
        linha->insertWidget(rodape_++, botao);
}

void TfrmPadraoFilho::EnterGrava(QWidget* controle)
{
    AoEnter(controle, [this] { btnGravarClick(btnGravar); });
}

void TfrmPadraoFilho::AoEnter(QWidget* controle, std::function<void()> fn)
{
    if (!controle)
        return;
    enter_.insert(controle, std::move(fn));
    controle->installEventFilter(this);
}

bool TfrmPadraoFilho::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && enter_.contains(o)) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            NormalizaEdit(o);
            // A copy, so that the function stays valid if it calls AoEnter() and changes the table
            // while it runs.
            const auto fn = enter_.value(o);
            Protegido(fn);
            return true;
        }
    }
    return TfrmPadraoManut::eventFilter(o, e);
}

QString TfrmPadraoFilho::Texto(const QString& campo) const
{
    qv::data::TField* f = linha_->FindField(campo);
    return f ? f->AsString().trimmed() : QString();
}

void TfrmPadraoFilho::DepoisDeAplicar(bool novo)
{
    if (novo && !chaveReabre_.isEmpty())
        ReabreConjunto(aplica_, chaveReabre_);
}

void TfrmPadraoFilho::Descarta()
{
    // The row's edit, and what a refused apply left pending: the set held no
    // other pending change when the dialog opened (the caller saved it first).
    if (filhoEditando(linha_))
        linha_->Cancel();
    // After SemAplicar() the pending changes are the caller's to save, and CancelUpdates() would
    // drop its other unsaved rows too.
    if (!aplicar_)
        return;
    if (filhoEditando(aplica_))
        aplica_->Cancel();
    if (aplica_->Active() && aplica_->ChangeCount() > 0)
        aplica_->CancelUpdates();
}

bool TfrmPadraoFilho::Grava()
{
    if (normaliza_)
        NormalizaEdits();
    // The checks below read the fields, not the controls, so what was typed must reach the row
    // first.
    if (filhoEditando(linha_))
        dsLinha->updateData();
    for (const Exigido& e : exigidos_)
        if (Texto(e.campo).isEmpty())
            return Falha(e.mensagem, e.foco ? e.foco : temCampos_ ? Campos().Controle(e.campo) : nullptr);
    if (!Valida())
        return false;
    if (!AntesDeAplicar())
        return false;
    if (!aplicar_)
        return true;
    // Read before the post, which ends the insert state. A row refused once may no longer be in
    // Insert on the next try but still has the status Inserted, so DepoisDeAplicar() is told that
    // it is new; that status must be read before the apply.
    const bool novo = linha_->State() == DataSetState::Insert;
    PostaComMestres(linha_);
    const bool inserido = novo || (linha_->Active() && linha_->GetUpdateStatus() == qv::data::UpdateStatus::Inserted);
    if (aplica_->ChangeCount() > 0)
        aplica_->ApplyUpdates(0);
    if (aplica_->ChangeCount() > 0) {
        // Refused: the data module told why; the row stays here to be corrected.
        if (reedita_)
            linha_->Edit();
        return false;
    }
    DepoisDeAplicar(inserido);
    return true;
}

void TfrmPadraoFilho::FormShow(QObject* sender)
{
    TfrmPadraoManut::FormShow(sender);
    if (QWidget* f = focusWidget(); f && Panel2->isAncestorOf(f))
        return;
    // The focus chain is a ring, so the walk ends when it comes back to Panel2. isVisibleTo() is
    // asked because the dialog itself may not be on the screen yet.
    for (QWidget* w = Panel2->nextInFocusChain(); w && w != Panel2; w = w->nextInFocusChain())
        if (Panel2->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
}

void TfrmPadraoFilho::btnGravarClick(QObject*)
{
    if (Grava())
        SetModalResult(qv::ui::mrOk);
}

void TfrmPadraoFilho::btnCancelarClick(QObject* sender)
{
    Descarta();
    TfrmPadraoManut::btnCancelarClick(sender);
}

int TfrmPadraoFilho::Executa(bool sobreposto)
{
    const int r = sobreposto ? LightBox() : ShowModal();
    if (r != qv::ui::mrOk)
        Descarta();
    return r;
}

#include "moc_padraofilho.cpp"
