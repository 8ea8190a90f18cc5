#pragma once
// "Emissão de Recibo": the performed exams of a period (the query module's
// cdsEmissaoRecibo), a receipt issued for the exams selected of one company
// (the dialog TfrmReciboCadastro), a receipt reprinted by a double click on a
// receipted row, and the list of the receipts issued in the period
// ("Recibos.fr3", page "RelRecibosEmitidos"). The release desk creates the
// screen by its class name with the set already open, selects every row of
// its list and runs btnEmiteReciboClick itself.
#include "core/forms/padrao.h"

#include <QPointer>

class QAction;
class QMenu;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDateEdit;
class TDBGrid;
class TRadioGroup;
} // namespace qv::ui

class TfrmReciboEmissao : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmReciboEmissao(QWidget* parent = nullptr);
    ~TfrmReciboEmissao() override;

    qv::ui::TRadioGroup* rgRecibo = nullptr;
    qv::ui::TDateEdit *edtDataInicial = nullptr, *edtDataFinal = nullptr;
    qv::ui::TcxButton *btnPesquisar = nullptr, *btnEmiteRecibo = nullptr, *btnRelatorio = nullptr;
    QMenu* mnuRelatorio = nullptr;
    QAction *actOrdenaNumero = nullptr, *actOrdenaEmpresa = nullptr;
    qv::ui::TDBGrid* grdRecibo = nullptr;
    qv::data::TDataSource* dsEmissaoRecibo = nullptr;

    // Positions of " Recibo ".
    enum Situacao { NaoEmitidos = 0, Todos = 1 };
    // The background of a receipted row ($00006C10).
    static QColor CorEmitido();

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void actOrdenaNumeroClick();
    void actOrdenaEmpresaClick();
    void grdReciboDblClick();
    // The list of the receipts issued in the period, in the order of the index
    // of cdsImpRecibo (`indice`).
    void ImprimirRecibosEmitidos(const QString& indice);

public slots:
    // "Emitir Recibo" (the release desk calls it by name).
    void btnEmiteReciboClick();

private:
    void emiteRecibo();
};

extern QPointer<TfrmReciboEmissao> frmReciboEmissao;
