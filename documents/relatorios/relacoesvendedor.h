#pragma once
// "Ações por vendedor": the sales actions realised in a period, of one seller or
// all (the commercial module's cdsRelatorioAcoes, a named query of the server).
#include "documents/relatorios/dlgrelatorio.h"

#include <QDateTime>

namespace qv::ui {
class TComboBox;
} // namespace qv::ui

class TfrmRelAcoesVendedor : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelAcoesVendedor(QWidget* parent = nullptr);
    qv::ui::TComboBox* cbxVendedor = nullptr; // item data: the seller's user code (0: all)
    void FormShow(QObject* sender) override;
    void Imprimir() override;
    // The end of the final day: the date plus one day less one second.
    static QDateTime FimDoDia(const QDate& d);
};
