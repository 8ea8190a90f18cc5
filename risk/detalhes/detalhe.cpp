/*
 * Runs the common life of a dialog over one row, linha_, and the master it is saved with, pai_.
 * Controls write through dsLinha; saving normalises the edits, flushes them to the row, then asks
 * Valida and Aplica, and closes with mrOk if both accept. A close without mrOk goes through
 * Descarta. Both datasets are kept as plain pointers and must outlive the dialog.
 */
#include "risk/detalhes/detalhe.h"

#include "core/forms/padraofilho.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

using qv::data::TClientDataSet;

bool EmEdicaoDetalhe(const TClientDataSet* ds)
{
    return ds && ds->Active()
        && (ds->State() == qv::data::DataSetState::Edit || ds->State() == qv::data::DataSetState::Insert);
}

TfrmDetalheAnalise::TfrmDetalheAnalise(QWidget* parent, TClientDataSet* linha, TClientDataSet* pai)
    : TfrmPadraoManut(parent), linha_(linha), pai_(pai)
{
    dsLinha = new qv::data::TDataSource(linha, this);
}

void TfrmDetalheAnalise::SemBotoesTitulo()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
}

QGridLayout* TfrmDetalheAnalise::Grade()
{
    if (!grade_) {
        grade_ = new QGridLayout(Panel2);
        grade_->setContentsMargins(10, 10, 10, 6);
    }
    return grade_;
}

void TfrmDetalheAnalise::Adiciona(const QString& rotulo, QWidget* w, int colunas)
{
    QGridLayout* g = Grade();
    if (!rotulo.isEmpty())
        g->addWidget(new QLabel(rotulo, Panel2), linhaGrade_++, 0, 1, colunas);
    g->addWidget(w, linhaGrade_++, 0, 1, colunas);
}

void TfrmDetalheAnalise::EnterGrava(QWidget* controle)
{
    AoEnter(controle, [this] { btnGravarClick(btnGravar); });
}

void TfrmDetalheAnalise::AoEnter(QWidget* controle, std::function<void()> fn)
{
    if (!controle)
        return;
    // A second action for the same control replaces the first.
    enter_.insert(controle, std::move(fn));
    controle->installEventFilter(this);
}

bool TfrmDetalheAnalise::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && enter_.contains(o)) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            NormalizaEdit(o);
            // The action is copied before it runs, so it stays alive even if it registers another
            // one through AoEnter.
            const auto fn = enter_.value(o);
            Protegido(fn);
            // The key stops here; passed on, the same Enter could also press the dialog's default
            // button.
            return true;
        }
    }
    return TfrmPadraoManut::eventFilter(o, e);
}

bool TfrmDetalheAnalise::Informa(const QString& texto, QWidget* foco)
{
    MsgInformacao(texto);
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmDetalheAnalise::Erro(const QString& texto, QWidget* foco)
{
    MensagemErro(texto, QStringLiteral("Atenção"));
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmDetalheAnalise::Aplica()
{
    // Posting comes first because ApplyUpdates sends posted changes. pai_ is posted directly only
    // when linha_ has nothing in edit.
    if (EmEdicaoDetalhe(linha_))
        PostaComMestres(linha_);
    else if (EmEdicaoDetalhe(pai_))
        pai_->Post();
    return pai_->ApplyUpdates(0) == 0;
}

void TfrmDetalheAnalise::btnGravarClick(QObject*)
{
    NormalizaEdits();
    dsLinha->updateData();
    if (!Valida())
        return;
    if (!Aplica())
        return; // refused: the reason was shown, the row stays pending for another try
    SetModalResult(qv::ui::mrOk);
}

void TfrmDetalheAnalise::Descarta()
{
    if (linha_->Active())
        linha_->Cancel();
    if (pai_->Active()) {
        // Cancel drops the row still in edit; CancelUpdates then drops changes already posted but
        // not applied, such as those a refused save left behind.
        pai_->Cancel();
        pai_->CancelUpdates();
    }
}

void TfrmDetalheAnalise::btnCancelarClick(QObject* sender)
{
    Descarta();
    // Keeps FormClose from discarding a second time; FormClose resets it, so the next showing
    // starts afresh.
    descartado_ = true;
    TfrmPadraoManut::btnCancelarClick(sender);
}

void TfrmDetalheAnalise::FormClose(QObject* sender)
{
    // Esc and the close button discard as "Cancelar" does.
    if (ModalResult() != qv::ui::mrOk && !descartado_)
        Descarta();
    descartado_ = false;
    TfrmPadraoManut::FormClose(sender);
}

#include "moc_detalhe.cpp"
