#pragma once
// TfrmEmissaoRPSManut ("Manutenção - Recibo Provisório de Serviço RPS"): the
// editor of one RPS without its NFS-e, over the current row of
// dmArqFinanceiro->cdsEmissaoRPS, which its caller (the NFS-e issuing screen)
// opened and put into edit: the taker, the service with its municipal tax code,
// the city of service with its ISS rate, series and number, dates, the nature
// of the operation, values, rates and withholding choices, the service text.
// It computes the taxes (finance/rps/imposto.h) with the month's accumulation
// shown beside them, and "Gravar" checks, computes again and applies the RPS.
#include "core/forms/padraofilho.h"

#include "finance/rps/imposto.h"

class TPainelCampos;
class QGroupBox;
namespace qv::ui {
class TcxButton;
class TComboBox;
class TDBEdit;
class TDBMemo;
} // namespace qv::ui

class TfrmEmissaoRPSManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmissaoRPSManut(QWidget* parent = nullptr);

    // The six natures of the operation, in the list's order (stored as 0 to 5).
    static const QStringList& NaturezasOperacao();

    // A taker into the RPS: the company's name and address copied from the
    // company module, the núcleo's series read again, the taxes computed.
    void CarregaTomadorRPS(int pEmpCodigo);
    // The month of `data` for the taker into cdsNotaAcumulado, without this RPS.
    void CalculaAcumulado(int pEmpCodigo, const QDate& data);
    // The taxes of the RPS; what the computation ended with.
    qv::finance::rps::ResultadoImposto CalculaImposto();

    void btnPesquisarClienteClick();
    void btnPesqCidadeServicoClick();
    void btnPesqServicoClick();
    void btnSelSerieClick();
    void btnCalcularClick();
    void btnAddDescClick();

    qv::ui::TcxButton *btnPesquisarCliente = nullptr, *btnPesqCidadeServico = nullptr, *btnPesqServico = nullptr,
                      *btnSelSerie = nullptr, *btnCalcular = nullptr, *btnAddDesc = nullptr;
    qv::ui::TComboBox* cbNaturezaOperacao = nullptr;
    qv::ui::TDBEdit* edtRPSVALORSERVICO = nullptr;
    qv::ui::TDBMemo* mmRPSDESCRICAO = nullptr;
    QGroupBox *gbTomador = nullptr, *gbNota = nullptr, *gbValores = nullptr, *gbImposto = nullptr,
              *gbAcumulado = nullptr, *gbServico = nullptr;

protected:
    bool Valida() override;
    bool AntesDeAplicar() override;
    void FormShow(QObject* sender) override;

private:
    // A field the server fills (a looked-up name) written into the row.
    static void Exibe(qv::data::TField* campo, const QVariant& valor);
    void mostraNatureza();
};
