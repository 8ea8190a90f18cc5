#pragma once
// The "Revisões" tab of the quote screen: the documents archived by "Gerar
// Revisão" for the quote, and "Visualizar Arquivo" (the chosen one downloaded
// and opened). Built when first shown.
#include <QObject>

class TContextoOrcamento;

namespace qv::ui {
class TcxButton;
class TDBGrid;
class TTabSheet;
} // namespace qv::ui

class TOrcamentoRevisoes : public QObject {
    Q_OBJECT
public:
    TOrcamentoRevisoes(TContextoOrcamento* form, qv::ui::TTabSheet* tsRevisoes);
    ~TOrcamentoRevisoes() override;

    qv::ui::TDBGrid* grdRevisoes = nullptr;
    qv::ui::TcxButton* btnVisualizarArquivo = nullptr;

    // The quote's revision files read again.
    void Reabre();
    void btnVisualizarArquivoClick();

private:
    TContextoOrcamento* form_;
};
