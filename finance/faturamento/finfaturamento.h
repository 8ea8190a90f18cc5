#pragma once
// TfrmFinFaturamento ("Faturamento e Emissão de RPS", Financeiro > Operações >
// Faturamento): the núcleo's billings of a period (dmArqFinanceiro->cdsFaturamento),
// narrowed by a company and filtered by whether each has its NFS-e, its finance
// title and its boleto; the marked billings become RPS (TsmFinanceiro.GerarRPS),
// titles (GerarTituloPorFaturamento) or titles with boletos (GerarBoleto) that
// are printed through the boleto chain (GerarCobrancaBancaria). The server
// generates; the screen walks the marked rows, collects the refusals per billing
// and shows them together. A billing without RPS, title and boleto is deleted
// here; the list prints as "RelFaturamento.fr3"; the page "Arquivos" opens the
// billing's stored files.
#include "core/forms/padrao.h"

#include <QString>
#include <QStringList>

class QLabel;

namespace qv::ui {
class TCheckBox;
class TDateEdit;
class TDBGrid;
class TEdit;
class TPageControl;
class TRadioGroup;
class TTabSheet;
class TcxButton;
} // namespace qv::ui

class TfrmFinFaturamento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFinFaturamento(QWidget* parent = nullptr);
    ~TfrmFinFaturamento() override;

    // The choices of the three status groups, in order.
    enum Situacao { Emitidas = 0, NaoEmitidas = 1, Todas = 2 };
    // The list's client filter for the three groups' choices: each chosen status
    // as "(FIELD=1)" or "(FIELD=0)", joined with " AND " ("" for all).
    static QString FiltroSituacao(int notas, int titulos, int boletos);

    qv::ui::TEdit* edtEmpresa = nullptr; // "code - razão social", the code in its tag
    qv::ui::TcxButton* btnPesqEmpresa = nullptr;
    qv::ui::TcxButton* btnLimpaEmpresa = nullptr;
    qv::ui::TDateEdit* edtDataInicial = nullptr;
    qv::ui::TDateEdit* edtDataFinal = nullptr;
    qv::ui::TRadioGroup* rgNotas = nullptr;
    qv::ui::TRadioGroup* rgTitulos = nullptr;
    qv::ui::TRadioGroup* rgBoletos = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TCheckBox* chkSelecionarTodos = nullptr;
    qv::ui::TPageControl* pcFaturamento = nullptr;
    qv::ui::TTabSheet* tsFaturamento = nullptr;
    qv::ui::TTabSheet* tsArquivos = nullptr;
    qv::ui::TDBGrid* grdFaturamento = nullptr;
    qv::ui::TDBGrid* grdArquivos = nullptr;
    qv::ui::TcxButton* btnGerarNFs = nullptr; // "Emitir RPS"
    qv::ui::TcxButton* btnGerarTitulo = nullptr; // "Gerar Título"
    qv::ui::TcxButton* btnGerarBoleto = nullptr; // "Emitir Boleto"
    qv::ui::TcxButton* btnExcluir = nullptr; // "Excluir Faturamento"
    qv::ui::TcxButton* btnImprimir = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void btnPesqEmpresaClick();
    void btnLimpaEmpresaClick();
    void chkSelecionarTodosClick();
    void btnGerarNFsClick();
    void btnGerarTituloClick();
    void btnGerarBoletoClick();
    void btnExcluirClick();
    void btnImprimirClick();
    void grdArquivosDblClick();
    void btnSairClick() { close(); }

    // The folder the stored files are fetched into (the temporary folder).
    static QString PastaArquivos();

private:
    // The end of every generation: unapplied changes dropped, the list searched
    // again (which also clears the marks), on its first row.
    void aposGerar();
};
