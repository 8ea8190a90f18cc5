#pragma once
// The finance data module: the client datasets of the finance domain, one
// process-wide instance (dmArqFinanceiro) created under "Criando Modulo de
// Cadastro" and created again after each logoff. Billings with their items and
// stored files, RPS and notes with the month's accumulation, ISS cities, the
// client company's finance record, titles payable and receivable with their
// attachments, movements, cost-centre split and log, the settlement, remittance
// and boleto rows, the finance registers (categories, cost centres, accounts,
// payment conditions, movement types) with their lists, the banks, the núcleos
// and the report sets. Its datasets come from the catalog
// (finance/catalog/ArqFinanceiro.json); the unhooked ones (cdsFinCliente,
// cdsLcto, cdsFinRemessa) get neither the stamp nor the refusal box, the others
// the database-wait cursor, the ASSINA stamp and "Exceção do Servidor".
//
// Money is exact from the screen to the server: every amount is a bcd field of
// two decimals, every rate one of four.
#include "core/datamodules/modulodados.h"
#include "platform/data/decimal.h"

namespace qv::catalog {
class Catalog;
}

class TdmArqFinanceiro : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqFinanceiro(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);
    ~TdmArqFinanceiro() override;

    // Billings (TP 1 one billing, TP1 1 a period, TP2 1 a company) and their items.
    qv::data::TClientDataSet *cdsFaturamento, *cdsFaturamentoItem;
    // RPS and notes.
    qv::data::TClientDataSet *cdsEmissaoRPS, *cdsEmissaoNota, *cdsNotaAcumulado, *cdsRelRPSNota;
    qv::data::TClientDataSet *cdsCidade, *cdsFinCliente, *cdsLcto;
    // The registers and their lists.
    qv::data::TClientDataSet *cdsCategoria, *cdsCentroCusto, *cdsContaCorrente, *cdsListaBanco, *cdsCondPagamento,
        *cdsTipoMovimento;
    qv::data::TClientDataSet *cdsListaCategoria, *cdsListaCentroCusto, *cdsListaContaCorrente, *cdsListaCondPagamento,
        *cdsListaTipoMov, *cdsConsNucleo;
    // Titles and what hangs on them.
    qv::data::TClientDataSet *cdsLancamentoTitulo, *cdsLancamentoComp, *cdsLancamentoMov, *cdsLancamentoCentroCusto,
        *cdsTituloLog;
    qv::data::TClientDataSet *cdsFinBaixaLancamento, *cdsFinRemessa, *cdsBoleto, *cdsPesqCC, *cdsRelTitulo;

    qv::data::TDataSource *dsFaturamento, *dsFaturamentoItem, *dsEmissaoRPS, *dsEmissaoNota, *dsNotaAcumulado,
        *dsCidade, *dsFinCliente, *dsCategoria, *dsCentroCusto, *dsContaCorrente, *dsListaBanco, *dsCondPagamento,
        *dsTipoMovimento, *dsListaCategoria, *dsListaCentroCusto, *dsListaContaCorrente, *dsListaCondPagamento,
        *dsListaTipoMov, *dsConsNucleo, *dsLancamentoTitulo, *dsLancamentoComp, *dsLancamentoMov,
        *dsLancamentoCentroCusto, *dsTituloLog, *dsFinBaixaLancamento, *dsFinRemessa, *dsPesqCC;

    // The text of a movement type's action (1 "Inclusão" ... 7 "Acrescimo"; other values "").
    static QString DescricaoAcaoMovimento(int acao);

    // --- Boletos (finance/boleto): the boletos of stored titles.
    // Reads each title (cdsBoleto) with its account and payer, and produces one
    // output of all of them: the PDF (pGeraPDF; pRetorno then holds the file
    // written), else the remittance, else the print. Each title is printed
    // with its own account's bank and beneficiary. False with the reason in
    // pRetorno: a title not found or without its nosso número, a title the
    // checks or the bank's rules refuse, an output that failed.
    bool GerarCobrancaBancaria(const QList<int>& pLanCodigo, bool pGeraPDF, bool pGeraRemessa,
        const QString& pCaminhoRemessa, bool pGeraImpressao, QString& pRetorno);
    bool GerarCobrancaBancaria(int pLanCodigo, bool pGeraPDF, bool pGeraRemessa, const QString& pCaminhoRemessa,
        bool pGeraImpressao, QString& pRetorno);
    // Where the PDF of GerarCobrancaBancaria goes (empty: "Boletos.pdf" in the temporary folder).
    QString ArquivoPDFBoletos;
    // After a remittance of GerarCobrancaBancaria: its account, the sequence it
    // carries (the account's CCONUMREMESSA + 1, for the server to advance) and the file.
    int ContaRemessaBoletos = 0;
    int NumeroRemessaBoletos = 0;
    QString ArquivoRemessaBoletos;
    // The late-payment interest per day of a title: the account's "Juros" is a
    // monthly percentage of the face value, spread over 30 days and rounded to the cent.
    static qv::data::Decimal ValorMoraJuros(const qv::data::Decimal& valor, const qv::data::Decimal& jurosMensal);
    // --- end of boletos

private:
    void cdsFaturamentoAfterScroll(qv::data::TClientDataSet* ds);
    void cdsLancamentoTituloAfterScroll(qv::data::TClientDataSet* ds);
};

extern TdmArqFinanceiro* dmArqFinanceiro;
