#pragma once
// "Financeiro - Processar Arquivo de Retorno": the bank's return file of one
// account read into a table of the screen, one row per record, each matched to
// its title by the seu número and the nosso número together (FaturaExiste,
// which also gives the account, category, cost centre and the title's
// packet, one call per record); "Confirmar" logs
// every found row and settles those the bank reports as liquidated, with the
// amount paid and the credit date the bank reports. A record already posted
// (same title, occurrence and credit date, told by the title's log) and a
// title already settled are not posted again.
#include "core/forms/padrao.h"

#include <QLatin1String>

#include <memory>

class QComboBox;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
class TEdit;
class TcxButton;
} // namespace qv::ui

// The columns of the screen's table.
namespace CamposRetorno {
inline constexpr QLatin1String PKReferencia{"PKReferencia"};
inline constexpr QLatin1String SacadoNome{"SacadoNome"};
inline constexpr QLatin1String SacadoCPFCNPJ{"SacadoCPFCNPJ"};
inline constexpr QLatin1String NossoNumero{"NossoNumero"};
inline constexpr QLatin1String Aceite{"Aceite"};
inline constexpr QLatin1String DataDocumento{"DataDocumento"};
inline constexpr QLatin1String Vencimento{"Vencimento"};
inline constexpr QLatin1String DataAbatimento{"DataAbatimento"};
inline constexpr QLatin1String LocalPagamento{"LocalPagamento"};
inline constexpr QLatin1String ValorDocumento{"ValorDocumento"};
inline constexpr QLatin1String ValorAbatimento{"ValorAbatimento"};
inline constexpr QLatin1String Carteira{"Carteira"};
inline constexpr QLatin1String DataProcessamento{"DataProcessamento"};
inline constexpr QLatin1String Instrucao1{"Instrucao1"};
inline constexpr QLatin1String Instrucao2{"Instrucao2"};
inline constexpr QLatin1String EspecieDoc{"EspecieDoc"};
inline constexpr QLatin1String NumeroDocumento{"NumeroDocumento"};
inline constexpr QLatin1String SeuNumero{"SeuNumero"};
inline constexpr QLatin1String LanCodigo{"LanCodigo"};
inline constexpr QLatin1String CcoCodigo{"CcoCodigo"};
inline constexpr QLatin1String CcuCodigo{"CcuCodigo"};
inline constexpr QLatin1String CatCodigo{"CatCodigo"};
inline constexpr QLatin1String StatusTitulo{"StatusTitulo"};
inline constexpr QLatin1String RetornoBanco{"RetornoBanco"};
inline constexpr QLatin1String Baixar{"Baixar"};
// The bank's figures of a liquidation: the amount paid, the credit date, the
// occurrence code and whether it pays part of the title only.
inline constexpr QLatin1String ValorPago{"ValorPago"};
inline constexpr QLatin1String DataCredito{"DataCredito"};
inline constexpr QLatin1String CodigoOcorrencia{"CodigoOcorrencia"};
inline constexpr QLatin1String Parcial{"Parcial"};
} // namespace CamposRetorno

class TfrmFinArquivoRetorno : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFinArquivoRetorno(QWidget* parent = nullptr);
    ~TfrmFinArquivoRetorno() override;

    QComboBox* lcbContaCorrente = nullptr;
    qv::ui::TEdit* edtCaminhoArquivo = nullptr; // read-only
    qv::ui::TcxButton* btnArquivo = nullptr;
    QComboBox* lcbTipoMovimento = nullptr;
    qv::ui::TcxButton* btnProcessar = nullptr;
    qv::ui::TDBGrid* grdRetorno = nullptr;
    qv::ui::TcxButton* btnConfirmar = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void btnArquivoClick();
    void btnProcessarClick();
    void btnConfirmarClick();
    void btnSairClick() { close(); }

    // The file into the table: false (and the box with the reader's reason)
    // when it cannot be read.
    bool LerArquivoRetorno();
    qv::data::TClientDataSet* Tabela() const { return tabela_.get(); }

    // The background of a row that will not be processed ($00BCCCFF).
    static QColor CorNaoProcessado();

private:
    void criaTabela();
    std::unique_ptr<qv::data::TClientDataSet> tabela_;
    qv::data::TDataSource* dsTabela_ = nullptr;
};
