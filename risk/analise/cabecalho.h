#pragma once
// The header of the risk-analysis editor, above its lists on the tab "Análise
// de Risco": the company's address and contact as the analysis keeps them, the
// dates, the degree of risk and CNAE (by code or from its search) and the work
// post (from its search). Built with the editor: its save rules focus these
// boxes.
#include <QObject>

class QChar;
class QWidget;
class TContextoAnalise;

namespace qv::data {
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBDateEdit;
class TDBEdit;
} // namespace qv::ui

class TAnaliseCabecalho : public QObject {
public:
    // Lays the header out at the top of `pagina` (whose layout the editor made).
    TAnaliseCabecalho(TContextoAnalise* form, QWidget* pagina);

    qv::ui::TDBEdit *edtRazaoSocial, *edtCNAE, *edtPosCodigo, *edtPosNome;
    qv::ui::TDBDateEdit *dteRealizacao, *dteEmissao, *dteValidade;
    QWidget* cbxEstado;
    qv::ui::TcxButton *btnPesqCNAE, *btnPesqPosto;

    // Enter in the CNAE box: the code looked up and its description taken.
    void edtCNAEKeyPress();
    void btnPesqCNAEClick();
    void btnPesqPostoClick();
    // Leaving "Realização" with "Emissão" empty copies the date.
    void dteRealizacaoExit();

private:
    TContextoAnalise* form_;
};
