#pragma once
// "Visualizar Documentos": the núcleo's risk analyses coloured by their status,
// a legend whose coloured panels filter the list, the status comments of the
// current analysis, and a double click that opens the analysis in the
// risk-analysis editor. The risk module is reached by its component name
// (dmArqAnaliseRisco) and its editor by its class name; the board writes nothing.
#include "core/forms/padrao.h"

#include <QColor>
#include <QLabel>
#include <QList>

#include <functional>

class QScrollArea;
class QVBoxLayout;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

// A coloured panel of the legend; a click runs its step.
class TPainelLegenda : public QLabel {
    Q_OBJECT
public:
    TPainelLegenda(const QString& texto, const QColor& fundo, const QColor& letra, QWidget* parent);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class TfrmVisualizarDocumento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmVisualizarDocumento(QWidget* parent = nullptr);

    // The colours of a row of the list (invalid: the grid's own).
    struct Cores {
        QColor fundo, letra;
    };
    static Cores CoresDaAnalise(int status, int ativa);
    // The legend panels' background by status (1-5), 6 for the active analysis.
    static QColor CorLegenda(int indice);

    qv::ui::TPageControl* pcDocumentos = nullptr;
    qv::ui::TTabSheet *tsAnalises = nullptr, *tsComentario = nullptr;
    qv::ui::TDBGrid* dbgVisualizaDocumentos = nullptr;
    TPainelLegenda *pnlAndamento = nullptr, *pnlLiberado = nullptr, *pnlConferencia = nullptr, *pnlConcluido = nullptr,
                   *pnlArquivado = nullptr, *pnlAnaliseAtiva = nullptr;
    QScrollArea* sbxComentarios = nullptr;
    // The comment panels shown, one per row of the risk module's cdsARStatus.
    QList<QWidget*> Comentarios;

    void FormShow(QObject* sender) override;
    void FiltraStatus(int status);
    void FiltraAtiva();
    void tsComentarioShow();
    void dbgVisualizaDocumentosDblClick();

private:
    void mostraComentarios();
    qv::data::TClientDataSet* lista_;
    qv::data::TDataSource* dsLista_;
    QWidget* comentarios_ = nullptr;
    QVBoxLayout* layComentarios_ = nullptr;
};
