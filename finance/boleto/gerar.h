#pragma once
// The boleto driver: the only code that touches the boleto component. It
// carries the bank logos out of the program (the resource "LogosBancos",
// written to "LogosBancos.zip" in the temporary folder and unpacked there each
// time a driver is created), configures the component from the settings,
// feeds it the titles and produces one output. Each step returns false with
// its reason in MensagemErro().
#include "finance/boleto/componente.h"
#include "finance/boleto/configuracoes.h"
#include "finance/boleto/titulo.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace qv::finance {

class TGerarACBr {
public:
    TGerarACBr();
    ~TGerarACBr();
    TGerarACBr(const TGerarACBr&) = delete;
    TGerarACBr& operator=(const TGerarACBr&) = delete;

    TBoletoConfig& Configuracoes() { return *FConfiguracoes; }
    // Replaces the settings by the caller's (the driver owns them from now on).
    void SetConfiguracoes(std::unique_ptr<TBoletoConfig> v);
    boleto::Componente& Componente() { return FComponente; }
    // Where GerarPDF writes (empty: "Boletos.pdf" in the temporary folder).
    const QString& ArquivoPDF() const { return FArquivoPDF; }
    void SetArquivoPDF(const QString& v) { FArquivoPDF = v; }
    // The parent of the printer dialog.
    void SetJanela(QWidget* v) { FJanela = v; }
    const QString& MensagemErro() const { return FMensagemErro; }

    bool ConfigurarComponente(QString& pRetorno);
    bool AlimentaComponente(const TTitulo& pTitulo, bool pLimparLista);
    bool GerarPDF();
    bool GerarHTML();
    // The remittance of the titles fed, in the bank's CNAB layout, written to
    // DirArqRemessa under NomeArqRemessa (empty: the layout's name for the
    // number and the day); never over an existing file.
    bool GerarRemessa();
    bool Imprimir();
    // The records of a return file of the configured bank, appended to
    // pArrTitulo; false with the reason (the line and the field) when the file
    // cannot be read, and then nothing is appended.
    bool LerRetorno(const QString& pNomeArqRetorno, std::vector<std::unique_ptr<TTitulo>>& pArrTitulo);
    // The sequence number the remittance carries.
    void SetNumeroRemessa(int v) { FNumeroRemessa = v; }
    // The remittance written by GerarRemessa.
    const QString& ArquivoRemessa() const { return FArquivoRemessa; }

    // The folder the bank logos are unpacked into ("<temporary>/LogosBancos/").
    static QString PastaLogos();
    // The title as the component takes it: values in its four-decimal currency.
    static boleto::TituloBoleto ParaComponente(const TTitulo& t);

private:
    bool falha(const QString& motivo);

    std::unique_ptr<TBoletoConfig> FConfiguracoes;
    boleto::Componente FComponente;
    QString FArquivoPDF;
    QWidget* FJanela = nullptr;
    QString FMensagemErro;
    int FNumeroRemessa = 0;
    QString FArquivoRemessa;
};

} // namespace qv::finance
