#pragma once
// "Exportar Pessoas": the núcleo's client companies of a period exported to the
// external accounting system as partners (found by their code, updated when
// there, inserted otherwise) with their location and billing addresses. The
// supplier tabs have no export in this version.
#include "core/forms/padrao.h"

#include <memory>

class QProgressBar;

namespace pellatra {
class TdmExportacao;
}
namespace qv::ui {
class TcxButton;
class TDateEdit;
class TMemo;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmExportaPessoas : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmExportaPessoas(QWidget* parent = nullptr);
    ~TfrmExportaPessoas() override;

    qv::ui::TPageControl* pgcPessoas = nullptr;
    qv::ui::TTabSheet *tsClientes = nullptr, *tsFornecedoresClinica = nullptr, *tsFornecedoresCorvalis = nullptr;
    qv::ui::TDateEdit *edtDataInicial = nullptr, *edtDataFinal = nullptr;
    qv::ui::TcxButton* btnExportarClientes = nullptr;
    QProgressBar* pbClientes = nullptr;
    qv::ui::TMemo* mmoLogClientes = nullptr;

    void FormShow(QObject* sender) override;
    void btnExportarClientesClick();

    // The external system's street type of a company's street type word.
    static int TipoLogradouro(const QString& tipo);
    // The CEP as the external system keeps it: read as a number (0 when not
    // one) in the mask "00000-000".
    static QString CepFormatado(const QString& cep);

private:
    std::unique_ptr<pellatra::TdmExportacao> modulo_;
    // One company: its partner written and its two addresses.
    void exportaCliente();
    void exportaEndereco(int parceiro, int tipo, const char* sufixo);
};
