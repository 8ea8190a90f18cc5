/*
 * Shows a list of inconsistencies in a grid whose cells can't be edited, with one button that
 * closes the dialog and one that copies the rows. The constructor wires the grid to a data source
 * that has no dataset yet, so MostraDataSet has to be called before the dialog is shown. This code
 * neither opens nor frees that dataset.
 */
#include "risk/lista/analiseriscovalidacao.h"

#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmAnaliseRiscoValidacao::TfrmAnaliseRiscoValidacao(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoValidacao"));
    SetCaption(QStringLiteral("Validação - Analise de Risco"));
    resize(640, 420);
    auto* lay = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Ocorreram inconsistências no cadastro da Analise de Risco"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    QFont fonte = Label1->font();
    fonte.setBold(true);
    Label1->setFont(fonte);
    lay->addWidget(Label1);

    dsValidacao = new qv::data::TDataSource(nullptr, this);
    dbgValidacao = new qv::ui::TDBGrid(this);
    dbgValidacao->setObjectName(QStringLiteral("dbgValidacao"));
    dbgValidacao->SetDataSource(dsValidacao);
    dbgValidacao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgValidacao->setSelectionBehavior(QAbstractItemView::SelectRows);
    lay->addWidget(dbgValidacao, 1);

    auto* botoes = PainelPadrao(this, "Panel1");
    auto* lb = new QHBoxLayout(botoes);
    lb->setContentsMargins(0, 4, 0, 0);
    btnCopiar = Botao(
        botoes, "btnCopiar", QStringLiteral("Copiar para excel"), 1, &TfrmAnaliseRiscoValidacao::btnCopiarClick);
    lb->addWidget(btnCopiar);
    lb->addStretch(1);
    btnOK = Botao(botoes, "btnOK", QStringLiteral("OK"), 1, &TfrmAnaliseRiscoValidacao::btnOKClick);
    lb->addWidget(btnOK);
    lay->addWidget(botoes);
}

// Binding comes first because the columns are rebuilt from the dataset; clearing them drops what
// an earlier call left, so the dialog can be given another list.
void TfrmAnaliseRiscoValidacao::MostraDataSet(qv::data::TClientDataSet* ds)
{
    dsValidacao->SetDataSet(ds);
    dbgValidacao->ClearColumns();
    dbgValidacao->UpdateColumns();
}

void TfrmAnaliseRiscoValidacao::btnOKClick()
{
    SetModalResult(qv::ui::mrOk);
}

void TfrmAnaliseRiscoValidacao::btnCopiarClick()
{
    // A grid without a model is left alone, since the pointer is dereferenced in the call below.
    if (dbgValidacao->model())
        CopiaGridAreaTransferencia(*dbgValidacao->model(), 0);
}

#include "moc_analiseriscovalidacao.cpp"
