/*
 * Shows the exams of one scheduling in their order, lets the user move an exam up or down and then
 * queues the employee for the first pending one. The grid and the handlers share the module's
 * cdsOrdemFila and work on its current row, so it must already be open on the scheduling. A move
 * is made by the server and the list is read again. Confirming uses three datasets in turn: the
 * order gives the exam, the day book gives the employee, and the queue receives the row before the
 * scheduling takes status 3.
 */
#include "medicine/atendimento/ateordemfila.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/cores.h"
#include "medicine/atendimento/fila.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace nc = catalogo::ArqClinico;

namespace {

// The order rows' colours: waiting in a queue, attended.
constexpr unsigned corOrdemNaFila = 0x00C4FFFFu;
// As 0x00BBGGRR this is red 244, green 66, blue 66; the constant above is red 255, green 255, blue
// 196, a pale yellow. The legend labels and the grid cells share both, so a change here keeps them
// matching.
constexpr unsigned corOrdemAtendido = 0x004242F4u;

QLabel* legendaOrdem(QWidget* pai, const char* nome, const QString& texto, unsigned fundo, unsigned cor)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignCenter);
    // A QLabel does not fill itself with its palette's Window colour unless told to; without this
    // the legend would have no coloured box.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, qv::medicine::CorWindows(fundo));
    p.setColor(QPalette::WindowText, qv::medicine::CorWindows(cor));
    l->setPalette(p);
    l->setMinimumWidth(110);
    return l;
}

} // namespace

TfrmAteOrdemFila::TfrmAteOrdemFila(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAteOrdemFila"));
    SetCaption(QStringLiteral("Atendimento - Ordem de Fila"));
    resize(940, 380);

    dsOrdemFila = new TDataSource(this);
    dsOrdemFila->setObjectName(QStringLiteral("dsOrdemFila"));
    // The dataset belongs to the module, not to the dialog: moving the cursor here moves it for
    // whoever else reads cdsOrdemFila.
    dsOrdemFila->SetDataSet(dmArqClinico->cdsOrdemFila);

    auto* lay = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    dbgOrdem = new TDBGrid(this);
    dbgOrdem->setObjectName(QStringLiteral("dbgOrdem"));
    dbgOrdem->SetDataSource(dsOrdemFila);
    dbgOrdem->AddColumn(nc::cdsOrdemFila::Campo::ORDNUMERO, QStringLiteral("Ordem"), 50);
    dbgOrdem->AddColumn(nc::cdsOrdemFila::Campo::ATECODIGO, QStringLiteral("Atendimento"), 80);
    dbgOrdem->AddColumn(nc::cdsOrdemFila::Campo::FUNCODIGO, QStringLiteral("Funcionário"), 80);
    dbgOrdem->AddColumn(nc::cdsOrdemFila::Campo::PROCODIGO, QStringLiteral("Cód. Profissional"), 60);
    dbgOrdem->AddColumn(nc::cdsOrdemFila::Campo::PRONOME, QStringLiteral("Profissional"), 180);
    dbgOrdem->AddColumn(nc::cdsOrdemFila::Campo::EXACODIGO, QStringLiteral("Cód. Exame"), 60);
    dbgOrdem->AddColumn(nc::cdsOrdemFila::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 180);
    dbgOrdem->AddColumn(nc::cdsOrdemFila::Campo::FILATENDIDO, QStringLiteral("Atendido"), 60);
    // The flag is read by the number of the row being painted, not from the dataset's current
    // record, which is usually another row.
    dbgOrdem->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        const bool atendido = g->Valor(row, nc::cdsOrdemFila::Campo::FILATENDIDO).toInt() == 1;
        fundo = qv::medicine::CorWindows(atendido ? corOrdemAtendido : corOrdemNaFila);
        texto = qv::medicine::CorWindows(atendido ? qv::medicine::clWhite : qv::medicine::clBlack);
    };
    esquerda->addWidget(dbgOrdem, 1);
    auto* legendas = new QHBoxLayout;
    pnlNaFila = legendaOrdem(this, "pnlNaFila", QStringLiteral("Na Fila"), corOrdemNaFila, qv::medicine::clBlack);
    pnlAtendido
        = legendaOrdem(this, "pnlAtendido", QStringLiteral("Atendido"), corOrdemAtendido, qv::medicine::clWhite);
    legendas->addWidget(pnlNaFila);
    legendas->addWidget(pnlAtendido);
    legendas->addStretch(1);
    esquerda->addLayout(legendas);
    lay->addLayout(esquerda, 1);

    auto* direita = new QVBoxLayout;
    btnSobe = Botao(this, "btnSobe", QStringLiteral("▲"), 1, &TfrmAteOrdemFila::btnSobeClick);
    btnSobe->setToolTip(QStringLiteral("Subir o exame na ordem"));
    btnDesce = Botao(this, "btnDesce", QStringLiteral("▼"), 1, &TfrmAteOrdemFila::btnDesceClick);
    btnDesce->setToolTip(QStringLiteral("Descer o exame na ordem"));
    btnConfirmar = Botao(this, "btnConfirmar", QStringLiteral("Confimar"), 1, &TfrmAteOrdemFila::btnConfirmarClick);
    direita->addWidget(btnSobe);
    direita->addWidget(btnDesce);
    direita->addStretch(1);
    direita->addWidget(btnConfirmar);
    lay->addLayout(direita);
}

// The row number is kept, the server renumbers, and the list is reopened to get the new numbers.
// The cursor then goes to the old position and one step further in the direction of the move: an
// exam on row 3 sent up with tipo 1 is found on row 2. This relies on the rows being sorted by
// ORDNUMERO.
void TfrmAteOrdemFila::move(int tipo)
{
    TClientDataSet* ordem = dmArqClinico->cdsOrdemFila;
    if (!ordem->Active() || ordem->IsEmpty())
        return;
    const nc::cdsOrdemFila o(ordem);
    const int linha = ordem->RecNo();
    {
        // The server is given the exam's present order number, so both fields must be read before
        // the list is closed.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.AteOrdemFila(o.ATECODIGO()->AsInteger(), o.ORDNUMERO()->AsInteger(), tipo);
    }
    ordem->Close();
    ordem->Open();
    // RecNo counts from 1; the test covers a list that comes back empty or shorter than before.
    if (linha >= 1 && linha <= ordem->RecordCount())
        ordem->SetRecNo(linha);
    // The exam moved with its row.
    if (tipo == 1)
        ordem->Prior();
    else
        ordem->Next();
}

void TfrmAteOrdemFila::btnSobeClick()
{
    move(1);
}

void TfrmAteOrdemFila::btnDesceClick()
{
    move(2);
}

// Early returns leave the dialog open. The end is reached either with the employee already queued,
// when nothing is written, or after both saves went through.
void TfrmAteOrdemFila::btnConfirmarClick()
{
    TClientDataSet* ordem = dmArqClinico->cdsOrdemFila;
    if (!ordem->Active() || ordem->IsEmpty())
        return;
    // Sorting by FILATENDIDO first puts a row with 0 ahead of one with 1, then the lower order
    // number wins: with exam 1 attended and 2 and 3 pending, the sequence is 2, 3, 1 and First
    // lands on 2.
    ordem->SetIndexFieldNames(
        QStringLiteral("%1;%2").arg(nc::cdsOrdemFila::Campo::FILATENDIDO, nc::cdsOrdemFila::Campo::ORDNUMERO));
    // Runs on each way out, refusals included, so the grid returns to the plain order that move
    // steps through.
    const auto restaura = qScopeGuard([ordem] {
        if (ordem->Active())
            ordem->SetIndexFieldNames(nc::cdsOrdemFila::Campo::ORDNUMERO);
    });
    ordem->First();
    const nc::cdsOrdemFila o(ordem);
    // A 1 on the first row of this sorting means that no row with 0 is left.
    if (o.FILATENDIDO()->AsInteger() == 1) {
        qv::showMessage({qv::MessageIcon::Error, QStringLiteral("Atenção"),
            QStringLiteral("Não existe mais atendimento para o Funcionário realizar"), qv::Ok, qv::Ok});
        return;
    }
    // The scheduling of the order: the day book's current row.
    const nc::cdsAtendimento a(dmArqClinico->cdsAtendimento);
    TClientDataSet* agendamentos = dmArqClinico->cdsAtendimento;
    const int ateCodigo = o.ATECODIGO()->AsInteger();
    // Locate runs only when the current row is another scheduling; it moves the day book's cursor,
    // on which the reads through `a` and the later Edit depend.
    if (!agendamentos->Active()
        || (a.ATECODIGO()->AsInteger() != ateCodigo
            && !agendamentos->Locate(nc::cdsAtendimento::Campo::ATECODIGO, ateCodigo))) {
        MensagemErro(QStringLiteral("Agendamento %1 não encontrado.").arg(ateCodigo), QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* fila = dmArqClinico->cdsFilaAtendimento;
    if (!fila->Active())
        fila->Open();
    const int funCodigo = a.FUNCODIGO()->AsInteger();
    const int exaCodigo = o.EXACODIGO()->AsInteger();
    const int proCodigo = o.PROCODIGO()->AsInteger();
    const nc::cdsFilaAtendimento q(fila);
    bool naFila = false;
    // The three codes must match together: the same employee waiting for another exam, or for
    // another professional, does not count as queued.
    for (fila->First(); !fila->Eof(); fila->Next())
        if (q.FUNCODIGO()->AsInteger() == funCodigo && q.EXACODIGO()->AsInteger() == exaCodigo
            && q.PROCODIGO()->AsInteger() == proCodigo) {
            naFila = true;
            break;
        }
    if (!naFila) {
        fila->Append();
        qv::medicine::PreencheFila(fila, ateCodigo, proCodigo, exaCodigo, funCodigo, a.FUNNOME()->AsString());
        fila->Post();
        // A refusal is shown by the queue's own box; the dialog stays open.
        if (fila->ApplyUpdates(0) != 0) {
            fila->CancelUpdates();
            return;
        }
        // The status follows the queue row, so a scheduling is not marked 3 for an employee the
        // queue refused. A refusal here drops the local change, so that it is not sent again with
        // a later save.
        agendamentos->Edit();
        a.ATESTATUS()->SetAsInteger(3);
        agendamentos->Post();
        if (agendamentos->ApplyUpdates(0) != 0) {
            agendamentos->CancelUpdates();
            return;
        }
    }
    SetModalResult(mrOk);
    Close();
}
