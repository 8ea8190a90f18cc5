/*
 * Lays out a tab page with a grid and a row of buttons, and carries out the edit, delete, apply
 * and reload steps on the dataset behind it. The constructor keeps two placement choices, which
 * NovoBotao reads for each button added later. The dataset steps hold no state and act on the
 * current row. A change counts as taken only when applying gives no error and leaves nothing
 * pending.
 */
#include "core/forms/abalista.h"

#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::data::TClientDataSet;

namespace {

bool listaEditando(const TClientDataSet* ds)
{
    return ds && (ds->State() == qv::data::DataSetState::Edit || ds->State() == qv::data::DataSetState::Insert);
}

} // namespace

TAbaLista::TAbaLista(QWidget* p, qv::data::TDataSource* fonte, const char* nomeGrade, const Disposicao& d) : pagina(p)
{
    auto* lay = new QVBoxLayout(pagina);
    if (d.margem >= 0)
        lay->setContentsMargins(d.margem, d.margem, d.margem, d.margem);
    if (d.rotulo) {
        lblTitulo = new QLabel(pagina);
        lblTitulo->setObjectName(QLatin1String(d.rotulo));
        QFont f = lblTitulo->font();
        f.setBold(true);
        lblTitulo->setFont(f);
        lay->addWidget(lblTitulo);
    }
    grade = new qv::ui::TDBGrid(pagina);
    grade->setObjectName(QLatin1String(nomeGrade));
    grade->SetDataSource(fonte);
    if (d.somenteLeitura)
        grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pnlBotoes = new QWidget(pagina);
    botoes = new QHBoxLayout(pnlBotoes);
    // With a space of 4, a row below the grid gets 4 above and 0 below; a row above the grid gets
    // 4 on both sides.
    botoes->setContentsMargins(0, d.espacoBotoes, 0, d.botoesAcima ? d.espacoBotoes : 0);
    // The stretch takes the free width: buttons added after it sit at the right, those inserted
    // before it at the left.
    botoes->addStretch(1);
    if (d.botoesAcima)
        lay->addWidget(pnlBotoes);
    lay->addWidget(grade, 1);
    if (!d.botoesAcima)
        lay->addWidget(pnlBotoes);
    botoesADireita_ = d.botoesADireita;
    botoesAcima_ = d.botoesAcima;
}

qv::ui::TcxButton* TAbaLista::NovoBotao(const char* nome, const QString& texto, int tag, const QColor& cor, int imagem)
{
    qv::ui::TcxButton* b = TfrmPadrao::BotaoPadrao(pnlBotoes, nome, texto, tag, cor);
    if (imagem >= 0)
        b->setIcon(TfrmPadrao::imgPadrao16(imagem));
    // At the left, the first button goes to index 0 (count 1 with the stretch) and the second to
    // index 1, so the order of the calls is the order on screen.
    if (botoesADireita_)
        botoes->addWidget(b);
    else
        botoes->insertWidget(botoes->count() - 1, b); // before the closing stretch
    if (botoesAcima_)
        QWidget::setTabOrder(b, grade); // Tab goes through the row, then into the grid
    return b;
}

bool TAbaLista::TemLinhas(const TClientDataSet* ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

bool TAbaLista::EditaLinha(TClientDataSet* ds, const QString& semLinhas)
{
    if (!TemLinhas(ds)) {
        MsgInformacao(semLinhas);
        return false;
    }
    ds->Edit();
    return true;
}

bool TAbaLista::ExcluiLinha(
    TClientDataSet* ds, const QString& semLinhas, const QString& pergunta, TClientDataSet* aplica)
{
    if (!TemLinhas(ds)) {
        if (!semLinhas.isEmpty())
            MsgInformacao(semLinhas);
        return false;
    }
    if (!MsgConfirma(pergunta))
        return false;
    // Null must be handled here, because AplicaExclusao would take it to mean ds itself and send
    // the delete at once.
    if (!aplica) {
        ds->Delete();
        return true;
    }
    return AplicaExclusao(ds, aplica);
}

bool TAbaLista::AplicaExclusao(TClientDataSet* ds, TClientDataSet* aplica)
{
    if (!aplica)
        aplica = ds;
    ds->Delete();
    // aplica may be another dataset with an edit still open; that edit is posted so that it goes
    // out with the delete.
    if (listaEditando(aplica))
        aplica->Post();
    if (aplica->ApplyUpdates(0) == 0 && aplica->ChangeCount() == 0)
        return true;
    // This drops every pending change of aplica, not just the delete.
    aplica->CancelUpdates(); // refused (the module showed why): the row stays listed
    return false;
}

bool TAbaLista::Aplica(TClientDataSet* ds)
{
    if (listaEditando(ds))
        ds->Post();
    // Unlike a refused delete, refused changes are kept here, so the user can correct them or
    // Descarta can drop them.
    return ds->ApplyUpdates(0) == 0 && ds->ChangeCount() == 0;
}

void TAbaLista::Descarta(TClientDataSet* ds)
{
    if (!ds || !ds->Active())
        return;
    // The open edit is ended first, since CancelUpdates below deals with changes already posted.
    if (listaEditando(ds))
        ds->Cancel();
    if (ds->ChangeCount() > 0)
        ds->CancelUpdates();
}

void TAbaLista::Reabre(TClientDataSet* ds, const QString& parametro, const QVariant& chave)
{
    // The key is set while the dataset is closed, so that Open reads with the new value.
    ds->Close();
    ds->Params().ParamByName(parametro).SetValue(chave);
    ds->Open();
}
