/*
 * Shows the status history of one analysis as a list of text entries and adds new comments to it.
 * The history is queried again by the analysis's code and the list rebuilt each time the tab is
 * shown, so moves recorded since then appear too. A new comment is stored through the datamodule
 * first; only when that succeeds is the list reread, the box emptied and the notice sent.
 */
#include "risk/analise/comentarios.h"

#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"
#include "risk/analise/aviso.h"
#include "risk/analise/listas.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::ui::TTabSheet;

namespace nar = catalogo::ArqAnaliseRisco;

TAnaliseComentarios::TAnaliseComentarios(TContextoAnalise* form, TTabSheet* tsComentario)
    : QObject(form->Dono()), form_(form)
{
    auto* lay = new QVBoxLayout(tsComentario);
    lstComentarios = new QListWidget(tsComentario);
    lstComentarios->setObjectName(QStringLiteral("lstComentarios"));
    lstComentarios->setWordWrap(true);
    lstComentarios->setSelectionMode(QAbstractItemView::NoSelection);
    lstComentarios->setAlternatingRowColors(true);
    lstComentarios->setSpacing(4);
    lay->addWidget(lstComentarios, 1);
    lay->addWidget(new QLabel(QStringLiteral("Novo Comentário"), tsComentario));
    auto* h = new QHBoxLayout;
    mmIncComentario = new qv::ui::TMemo(tsComentario);
    mmIncComentario->setObjectName(QStringLiteral("mmIncComentario"));
    mmIncComentario->setMaximumHeight(80);
    h->addWidget(mmIncComentario, 1);
    btnIncComentario = qv::risk::analise::Botao(tsComentario, "btnIncComentario", QStringLiteral("Comentar"), 1, this,
        &TAnaliseComentarios::btnIncComentarioClick, QColor(0x00, 0x80, 0x00));
    h->addWidget(btnIncComentario, 0, Qt::AlignBottom);
    lay->addLayout(h);
    form->AoMostrar(tsComentario, [this] { tsComentarioShow(); });
}

// The query takes the code from the analysis's current row. The list is emptied before the loop,
// so repeated calls rebuild it instead of adding to it, and an empty history leaves it blank.
void TAnaliseComentarios::mostraComentarios()
{
    TClientDataSet* h = dmArqAnaliseRisco->cdsARStatus;
    qv::data::Reabre(
        h, {{nar::cdsARStatus::Param::ANACODIGO, nar::cdsAnaliseRisco(form_->Analise()).ANACODIGO()->AsInteger()}});
    lstComentarios->clear();
    for (h->First(); !h->Eof(); h->Next()) {
        const QString quando = h->FieldByName(nar::cdsARStatus::Campo::STADATAHORA)
                                   ->AsDateTime()
                                   .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        auto* item = new QListWidgetItem(QStringLiteral("Usuário: ")
            + h->FieldByName(nar::cdsARStatus::Campo::USUNOME)->AsString() + QStringLiteral("    Data/Hora: ") + quando
            + QStringLiteral("    (") + h->FieldByName(nar::cdsARStatus::Campo::STAACAO)->AsString()
            + QStringLiteral(")\nComentários\n") + h->FieldByName(nar::cdsARStatus::Campo::STACOMENTARIO)->AsString());
        lstComentarios->addItem(item);
    }
    if (!h->IsEmpty())
        h->First();
}

void TAnaliseComentarios::tsComentarioShow()
{
    mostraComentarios();
}

void TAnaliseComentarios::btnIncComentarioClick()
{
    // Tested here as well as on the button, since Enter in the box can lead here without a click.
    if (!btnIncComentario->isEnabled() || mmIncComentario->isReadOnly())
        return;
    // Only the blank test uses a trimmed copy; the text is stored and sent as typed. The local
    // keeps it for the notice, which goes out after the box is cleared.
    const QString texto = mmIncComentario->toPlainText();
    if (texto.trimmed().isEmpty())
        return;
    // A false result leaves the box untouched, so the typed comment is still there for another
    // try.
    if (!dmArqAnaliseRisco->ARStatus(
            nar::cdsAnaliseRisco(form_->Analise()).ANACODIGO()->AsInteger(), QStringLiteral("Comentário"), texto))
        return;
    mostraComentarios();
    mmIncComentario->clear();
    mmIncComentario->setFocus();
    qv::risk::EnviaEmailAnalise(QStringLiteral("Comentário"), texto, true);
}
