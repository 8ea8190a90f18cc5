#pragma once
// The billing and sales tabs of the client registry: the financial data (the
// company's default accounts and the finance record with the taxes of its
// service invoices), exam prices, billing additionals, recurring billing, the
// contracted services, the billing-control periods, billing groups and the
// sellers responsible for the company. Each tab reloads its list for the current
// company when shown; "Novo", "Editar" and "Excluir" make the checks of the
// registry and prepare the row that the billing subsystem's dialog edits. The
// dialogs and the finance data module are found by name: until that subsystem
// is in the program the user is told the feature is not available and nothing
// stays pending.
#include <QObject>
#include <QString>

class TContextoCliente;
class QLabel;
class QGroupBox;
class QAction;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
class TDBCheckBox;
class TDBLookupComboBox;
class TDBMemo;
class TTabSheet;
} // namespace qv::ui

class TAbasFaturamentoCliente : public QObject {
    Q_OBJECT
public:
    // The registry's sheets these tabs fill.
    struct Abas {
        qv::ui::TTabSheet *tsDadosFinanceiro, *tsExames, *tsAdicionais, *tsFatFixo, *tsServicos, *tsContFaturamento,
            *tsGrupoFaturamento, *tsVendedores;
    };
    TAbasFaturamentoCliente(TContextoCliente* form, const Abas& abas);

    // "Dados Financeiro".
    qv::ui::TDBLookupComboBox *lcbContaCorrente = nullptr, *lcbCentroCusto = nullptr, *lcbCondPagamento = nullptr,
                              *lcbCategoria = nullptr, *lcbServico = nullptr;
    qv::ui::TDBCheckBox* chkIgnorarParametro = nullptr;
    QGroupBox* gbRPSImpostos = nullptr;
    QLabel* lblFinanceiroIndisponivel = nullptr;
    qv::data::TDataSource* dsFinCliente = nullptr;
    // The finance module's record of the company (nullptr while that module is not in the program).
    qv::data::TClientDataSet* cdsFinCliente() const;

    // "Exames".
    qv::ui::TDBGrid* grdEmpExame = nullptr;
    qv::ui::TcxButton *btnIncExame = nullptr, *btnAltExame = nullptr, *btnExcExame = nullptr,
                      *btnLerAssinaEmpExames = nullptr;
    // "Adicionais de Faturamento".
    qv::ui::TDBGrid* grdEmpFaturamento = nullptr;
    qv::ui::TcxButton *btnInFatFix = nullptr, *btnAltFatT = nullptr, *btnExcFaturamento = nullptr,
                      *btnLerAssinaAdicionalFatura = nullptr;
    // "Faturamento Recorrente".
    qv::ui::TDBGrid* grdEmpFaturamentoFixo = nullptr;
    qv::ui::TcxButton *btnIncFatFixo = nullptr, *btnAltFatFixo = nullptr, *btnExcFatFixo = nullptr,
                      *btnOpcoes = nullptr;
    QAction* Reajustarfaturamentorecorrente1 = nullptr;
    // "Serviços".
    qv::ui::TDBGrid* grdEmpServicos = nullptr;
    // "Controle de Faturamento".
    qv::ui::TDBGrid* grdEmpContFaturamento = nullptr;
    qv::ui::TcxButton *btnExcContFaturamento = nullptr, *btnLerAssinaContFaturamento = nullptr;
    // "Grupo de Faturamento".
    qv::ui::TDBGrid* grdGrupoFaturamento = nullptr;
    qv::ui::TcxButton *btnIncGrupoFaturamento = nullptr, *btnAltGrupoFaturamento = nullptr,
                      *btnExcGrupoFaturamento = nullptr, *cxButton1 = nullptr;
    // "Vendedores responsáveis".
    qv::ui::TDBGrid* grdVendedorCliente = nullptr;
    qv::ui::TcxButton *btnIncVendedor = nullptr, *btnAltVendedor = nullptr, *btnExcVendedor = nullptr,
                      *btnAssinaturaVendedor = nullptr;

    // Whether a tab sheet is one of these (its content is built here).
    bool Possui(qv::ui::TTabSheet* tab) const;

    // The session's lists of the financial data (its first showing).
    void abreListasFinanceiro();
    void tsDadosFinanceiroShow();
    void chkIgnorarParametroPropertiesChange();
    // Leaving "Dados Financeiro", and the registry's "Gravar" after the company:
    // the finance record, when it is being edited or inserted, posted and applied.
    void GravaFinanceiro();

    void tsExamesShow();
    void btnIncExameClick();
    void btnAltExameClick();
    void btnExcExameClick();

    void tsFaturamentoShow();
    void btnInFatFixClick();
    void btnAltFatTClick();
    void btnExcFaturamentoClick();

    void tsFaturamentoFixoShow();
    void btnIncFatFixoClick();
    void btnAltFatFixoClick();
    void btnExcFatFixoClick();
    void Reajustarfaturamentorecorrente1Click();

    void tsServicosShow();
    void tsControleFaturamentoShow();
    void btnExcContFaturamentoClick();

    void tsGrupoFaturamentoShow();
    void btnIncGrupoFaturamentoClick();
    void btnAltGrupoFaturamentoClick();
    void btnExcGrupoFaturamentoClick();

    void tsVendedorClienteShow();
    void btnIncVendedorClick();
    void btnAltVendedorClick();
    void btnExcVendedorClick();

    // The active flag of a recurring item on a day: 0 once the day reaches its
    // final date, 1 otherwise (also without a final date).
    static int FaturamentoAtivo(const QVariant& dataFinal, const QDate& hoje);

private:
    void montaDadosFinanceiro();
    void montaExames();
    void montaAdicionais();
    void montaFaturamentoFixo();
    void montaServicos();
    void montaContFaturamento();
    void montaGrupoFaturamento();
    void montaVendedores();
    // Shows a dialog of the billing subsystem over the row prepared in ds; the
    // row is dropped when the dialog is not in the program or left it pending.
    int mostraDialogo(const QString& classe, qv::data::TClientDataSet* ds, bool sobreposto);
    // Whether the company is blocked in the system, telling the user with texto.
    bool bloqueada(const QString& texto, bool comoErro);

    TContextoCliente* form_;
    Abas abas_;
};
