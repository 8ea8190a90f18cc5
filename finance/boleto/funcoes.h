#pragma once
// The boleto facade: the beneficiary's settings, the log of the titles
// validated, the choice of output, and the generation of a batch (validate
// every title, feed the valid ones to the driver, produce one output: the PDF,
// else the remittance, else the print).
//
// A batch may hold titles of several accounts: each group brings its own
// settings and the driver numbers and prints each title with its group's bank
// and beneficiary; the outputs' and the component's failures reach the caller.
#include "finance/boleto/configuracoes.h"
#include "finance/boleto/titulo.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

namespace qv::finance {

using ListaTitulos = std::vector<std::unique_ptr<TTitulo>>;

// The titles of one account with that account's settings.
struct GrupoBoleto {
    TBoletoConfig Configuracoes;
    ListaTitulos Titulos;
};

class TBoletoFuncoes {
public:
    TBoletoConfig& Configuracoes() { return FConfiguracoes; }
    const TBoletoConfig& Configuracoes() const { return FConfiguracoes; }
    QStringList& Log() { return FLog; }
    bool GeraPDF() const { return FGeraPDF; }
    void SetGeraPDF(bool v) { FGeraPDF = v; }
    bool GeraRemessa() const { return FGeraRemessa; }
    void SetGeraRemessa(bool v) { FGeraRemessa = v; }
    bool GeraImpressao() const { return FGeraImpressao; }
    void SetGeraImpressao(bool v) { FGeraImpressao = v; }
    int NumeroRemessa() const { return FNumeroRemessa; }
    void SetNumeroRemessa(int v) { FNumeroRemessa = v; }
    // Where the PDF goes (empty: "Boletos.pdf" in the temporary folder); after a
    // PDF was written, the file written.
    const QString& ArquivoPDF() const { return FArquivoPDF; }
    void SetArquivoPDF(const QString& v) { FArquivoPDF = v; }
    // The parent of the printer dialog.
    void SetJanela(QWidget* v) { FJanela = v; }

    // One batch with the facade's settings; the titles are freed before it returns.
    bool GerarBoleto(ListaTitulos pTitulos, QString& pRetorno);
    // A batch of several accounts, each group with its settings, in one output.
    bool GerarBoleto(std::vector<GrupoBoleto> pGrupos, QString& pRetorno);
    // The nine checks of a title against the facade's settings (the last failing
    // check's message stands); appends "<document number> || <message>" to Log.
    bool ValidarTitulo(const TTitulo& pTitulo);
    bool ValidarTitulo(const TBoletoConfig& pConfiguracoes, const TTitulo& pTitulo);
    // The records of a return file for the facade's account (its bank by
    // CodBanco); false with the reason in pRetorno, and then no record.
    bool LerRetorno(const QString& pCaminhoArquivo, ListaTitulos& pTitulos, QString& pRetorno);
    // After a remittance: the file written.
    const QString& ArquivoRemessa() const { return FArquivoRemessa; }

private:
    TBoletoConfig FConfiguracoes;
    QStringList FLog;
    bool FGeraPDF = false;
    bool FGeraRemessa = false;
    bool FGeraImpressao = false;
    int FNumeroRemessa = 0;
    QString FArquivoPDF;
    QString FArquivoRemessa;
    QWidget* FJanela = nullptr;
};

} // namespace qv::finance
