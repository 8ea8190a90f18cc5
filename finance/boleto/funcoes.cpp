/*
 * Checks groups of titles and passes them to a driver that makes the PDF, remittance or printout,
 * and reads return files through the same kind of driver. Each run creates its own driver and
 * gives it a copy of the settings, configured before titles are fed in. Errors come back as a
 * false result with a message.
 */
#include "finance/boleto/funcoes.h"

#include "finance/boleto/gerar.h"
#include "platform/sys/error.h"

#include <QJsonDocument>

namespace qv::finance {

namespace {

// An independent copy of the settings, through their JSON form.
std::unique_ptr<TBoletoConfig> copia(const TBoletoConfig& c)
{
    // Only the properties in the header's two lists survive the trip; the caller owns the result.
    const QByteArray json = QJsonDocument(c.ToJSON()).toJson(QJsonDocument::Compact);
    return std::make_unique<TBoletoConfig>(TBoletoConfig::FromJSON(QJsonDocument::fromJson(json).object()));
}

} // namespace

// Checks against this object's own settings, while GerarBoleto passes those of the group in hand.
bool TBoletoFuncoes::ValidarTitulo(const TTitulo& pTitulo)
{
    return ValidarTitulo(FConfiguracoes, pTitulo);
}

bool TBoletoFuncoes::ValidarTitulo(const TBoletoConfig& c, const TTitulo& t)
{
    struct Verificacao {
        QString valor;
        const char* mensagem;
    };
    const Verificacao verificacoes[] = {
        {c.Agencia(), "CEDENTE || Agência não pode estar vazio"},
        {c.Conta(), "CEDENTE || Conta corrente não pode estar vazio"},
        {c.CodigoCedente(), "CEDENTE || Código não pode estar vazio"},
        {c.CNPJCPF(), "CEDENTE || CNPJ não pode estar vazio"},
        {c.Nome(), "CEDENTE || Nome não pode estar vazio"},
        {t.NumeroDocumento(), "TITULO || Número do documento não pode estar vazio"},
        {t.NossoNumero(), "TITULO || Nosso número não pode estar vazio"},
        {t.Sacado().NomeSacado(), "TITULO || Nome do sacado não pode estar vazio"},
        {t.Sacado().CNPJCPF(), "TITULO || CNPJ do sacado não pode estar vazio"},
    };
    QString mensagem;
    // The loop does not stop at the first blank field, so the last one found gives the message:
    // with both agency and payer name blank, the payer name is reported.
    for (const Verificacao& v : verificacoes)
        if (v.valor.trimmed().isEmpty())
            mensagem = QString::fromUtf8(v.mensagem);
    // Valid titles are logged too, with nothing after the bars. The log is not cleared here, so it
    // grows with each check.
    FLog.append(t.NumeroDocumento() + QStringLiteral(" || ") + mensagem);
    return mensagem.isEmpty();
}

// Wraps the titles in one group under this object's settings, so both forms follow the same path.
bool TBoletoFuncoes::GerarBoleto(ListaTitulos pTitulos, QString& pRetorno)
{
    std::vector<GrupoBoleto> grupos(1);
    grupos.front().Configuracoes = FConfiguracoes;
    grupos.front().Titulos = std::move(pTitulos);
    return GerarBoleto(std::move(grupos), pRetorno);
}

bool TBoletoFuncoes::GerarBoleto(std::vector<GrupoBoleto> pGrupos, QString& pRetorno)
{
    // The titles go with pGrupos whatever happens.
    try {
        bool vazio = true;
        // Empty means that no group holds a title; one filled group is enough to go on.
        for (const GrupoBoleto& g : pGrupos)
            vazio = vazio && g.Titulos.empty();
        if (vazio) {
            pRetorno = QStringLiteral("Não existe boleto para ser gerado");
            return false;
        }
        TGerarACBr driver;
        driver.SetArquivoPDF(FArquivoPDF);
        driver.SetJanela(FJanela);
        bool primeiro = true;
        for (const GrupoBoleto& g : pGrupos) {
            // Skipped before configuring, so settings of a group without titles cannot fail the
            // batch.
            if (g.Titulos.empty())
                continue;
            driver.SetConfiguracoes(copia(g.Configuracoes));
            QString erro;
            if (!driver.ConfigurarComponente(erro)) {
                pRetorno = erro;
                return false;
            }
            for (const auto& t : g.Titulos) {
                // A single invalid title stops the whole batch before any output; the message
                // includes the accumulated log.
                if (!ValidarTitulo(driver.Configuracoes(), *t)) {
                    pRetorno = QStringLiteral("Não foi possível gerar o boleto.\n") + FLog.join(QLatin1Char('\n'));
                    return false;
                }
                // The flag is true for the first title of the whole batch, not of each group, so a
                // change of account does not raise it again.
                if (!driver.AlimentaComponente(*t, primeiro)) {
                    pRetorno = QStringLiteral("Não foi possível gerar o boleto.\n") + driver.MensagemErro();
                    return false;
                }
                primeiro = false;
            }
        }
        bool ok = true;
        // The first flag set decides the one output made. With none set, the call still succeeds
        // once the titles have been checked and fed to the driver.
        if (FGeraPDF) {
            ok = driver.GerarPDF();
            if (ok)
                FArquivoPDF = driver.ArquivoPDF();
        } else if (FGeraRemessa) {
            driver.SetNumeroRemessa(FNumeroRemessa);
            ok = driver.GerarRemessa();
            if (ok)
                FArquivoRemessa = driver.ArquivoRemessa();
        } else if (FGeraImpressao) {
            ok = driver.Imprimir();
        }
        pRetorno = ok ? QString() : driver.MensagemErro();
        return ok;
    } catch (const qv::sys::Error& e) {
        pRetorno = e.message();
    } catch (const std::exception& e) {
        pRetorno = QString::fromUtf8(e.what());
    }
    return false;
}

bool TBoletoFuncoes::LerRetorno(const QString& pCaminhoArquivo, ListaTitulos& pTitulos, QString& pRetorno)
{
    try {
        TGerarACBr driver;
        driver.SetConfiguracoes(copia(FConfiguracoes));
        if (!driver.ConfigurarComponente(pRetorno))
            return false;
        // Titles are read into a separate list first, so a failed read leaves the caller's list
        // untouched. On success they are appended after what it already holds.
        ListaTitulos lidos;
        if (!driver.LerRetorno(pCaminhoArquivo, lidos)) {
            pRetorno = driver.MensagemErro();
            return false;
        }
        for (auto& t : lidos)
            pTitulos.push_back(std::move(t));
        pRetorno.clear();
        return true;
    } catch (const qv::sys::Error& e) {
        pRetorno = e.message();
    } catch (const std::exception& e) {
        pRetorno = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace qv::finance
