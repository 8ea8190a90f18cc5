#pragma once
// The tab "Comentários da Análise" of the risk-analysis editor: the history of
// moves and comments, read again each time the tab is shown, and a new comment
// (Enter in its box or "Comentar") with its notice to the analysis's
// professionals.
#include <QObject>

class QListWidget;
class TContextoAnalise;

namespace qv::ui {
class TcxButton;
class TMemo;
class TTabSheet;
} // namespace qv::ui

class TAnaliseComentarios : public QObject {
public:
    TAnaliseComentarios(TContextoAnalise* form, qv::ui::TTabSheet* tsComentario);

    QListWidget* lstComentarios;
    qv::ui::TMemo* mmIncComentario;
    qv::ui::TcxButton* btnIncComentario;

    void tsComentarioShow();
    void btnIncComentarioClick();

private:
    void mostraComentarios();
    TContextoAnalise* form_;
};
