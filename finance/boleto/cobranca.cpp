// TdmArqFinanceiro::GerarCobrancaBancaria: the boletos of stored titles. The
// data module's own step, kept beside the boleto chain it drives.
#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "finance/boleto/funcoes.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "platform/data/decimal.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"

namespace nf = catalogo::ArqFinanceiro;
namespace nm = catalogo::ArqMain;
using qv::data::Decimal;
using qv::data::RoundingMode;

// Turns a monthly percentage into an amount per day: dividing by 3000 takes off the percent (100)
// and a 30-day month at once. The product keeps 8 places so that the rounding to cents comes at
// the division: 250.00 at 2 gives 500 / 3000 = 0.1666..., so 0.17. A very small result rounds to
// 0.00, as 10.00 at 1 does.
Decimal TdmArqFinanceiro::ValorMoraJuros(const Decimal& valor, const Decimal& jurosMensal)
{
    // A zero or negative amount or rate means no interest, returned as 0.00 rather than as an
    // error.
    if (valor.signum() <= 0 || jurosMensal.signum() <= 0)
        return Decimal(0, 2);
    return valor.multiply(jurosMensal, 8, RoundingMode::HalfAwayFromZero)
        .divide(3000, 2, RoundingMode::HalfAwayFromZero);
}

bool TdmArqFinanceiro::GerarCobrancaBancaria(int pLanCodigo, bool pGeraPDF, bool pGeraRemessa,
    const QString& pCaminhoRemessa, bool pGeraImpressao, QString& pRetorno)
{
    // A single title goes through the list form as a list of one, so both entries share the same
    // checks and results.
    return GerarCobrancaBancaria(
        QList<int>{pLanCodigo}, pGeraPDF, pGeraRemessa, pCaminhoRemessa, pGeraImpressao, pRetorno);
}

bool TdmArqFinanceiro::GerarCobrancaBancaria(const QList<int>& pLanCodigo, bool pGeraPDF, bool pGeraRemessa,
    const QString& pCaminhoRemessa, bool pGeraImpressao, QString& pRetorno)
{
    using qv::finance::GrupoBoleto;
    using qv::finance::TBoletoConfig;
    using qv::finance::TTitulo;
    try {
        // The beneficiary is the user's núcleo: its row among the user's núcleos,
        // else what the login kept of it.
        QString nomeNucleo = Sessao.NucRazaoSocial, cnpjNucleo = Sessao.NucCNPJ;
        // The session's values stay in use when the dataset is absent or closed, which is why it
        // is tested before the lookup.
        if (dmArqMain && dmArqMain->cdsUsuNucleo && dmArqMain->cdsUsuNucleo->Active()) {
            // Two field names joined by ";" ask for both values in one lookup, in the order they
            // are read below.
            const QVariant linha = dmArqMain->cdsUsuNucleo->Lookup(nm::cdsUsuNucleo::Campo::NUCCODIGO, Sessao.NucCodigo,
                QStringLiteral("%1;%2").arg(nm::cdsUsuNucleo::Campo::NUCRAZAOSOCIAL, nm::cdsUsuNucleo::Campo::NUCCNPJ));
            const QVariantList valores = linha.toList();
            // A result that is not a pair, or one with a blank name, is ignored. Name and CNPJ are
            // replaced together, so the two come from the same source.
            if (valores.size() == 2 && !valores.at(0).toString().trimmed().isEmpty()) {
                nomeNucleo = valores.at(0).toString();
                cnpjNucleo = valores.at(1).toString();
            }
        }
        qv::finance::TBoletoFuncoes funcoes;
        std::vector<GrupoBoleto> grupos;
        int contaAnterior = -1;
        const nf::cdsBoleto b(cdsBoleto);
        // Titles are handled in the caller's order. A failure on one of them returns before any
        // output starts, and the titles already built are released with the groups.
        for (int codigo : pLanCodigo) {
            // The query is run again for each title: the dataset is closed, given its new
            // parameter and reopened, so the fields read below belong to this title.
            b->Close();
            b.Params().LANCODIGO().SetAsInteger(codigo);
            b->Open();
            if (b->IsEmpty()) {
                pRetorno = QStringLiteral("Título %1 não encontrado.").arg(codigo);
                return false;
            }
            // A title must already have its bank number; this method does not assign one.
            if (b.LANNUMEROBOLETO()->AsInteger() == 0) {
                pRetorno = QStringLiteral("Fatura ") + b.LANNUMERO()->AsString()
                    + QStringLiteral(" sem nosso número gerado.");
                return false;
            }
            // The account's settings; a new group whenever the account changes.
            const int conta = b.CCOCODIGO()->AsInteger();
            // Tested before a group can be opened, so a remittance batch holds exactly one group.
            // PDF and printing accept several accounts.
            if (pGeraRemessa && !grupos.empty() && conta != contaAnterior) {
                pRetorno = QStringLiteral("Uma remessa é de uma só conta: o título %1 é de outra conta.")
                               .arg(b.LANNUMERO()->AsString());
                return false;
            }
            // The first title fixes the remittance's account and its number, one above the number
            // read from the account: 41 gives 42. The new number is kept in the data module and is
            // not stored in the account here.
            if (pGeraRemessa && grupos.empty()) {
                ContaRemessaBoletos = conta;
                NumeroRemessaBoletos = b.CCONUMREMESSA()->AsInteger() + 1;
            }
            // Only neighbouring titles share a group: accounts A, A, B, A make three groups, of
            // two, one and one title. This keeps the boletos in the order requested.
            if (grupos.empty() || conta != contaAnterior) {
                TBoletoConfig c;
                bool numerico = false;
                // The bank code is stored as text, so "001" becomes 1; text that is not a number
                // becomes 0.
                const int banco = b.BANCODFEBRABAN()->AsString().trimmed().toInt(&numerico);
                c.SetCodBanco(numerico ? banco : 0);
                c.SetAgencia(b.CCOAGENCIA()->AsString());
                c.SetAgenciaDigito(b.CCODIGAGENCIA()->AsString());
                c.SetCodigoCedente(b.CCOCODBENEFECIARIO()->AsString());
                c.SetConta(b.CCONUMERO()->AsString());
                c.SetContaDigito(b.CCODIGCONTA()->AsString());
                c.SetCNPJCPF(cnpjNucleo);
                c.SetNome(nomeNucleo);
                c.SetDirArqRemessa(pCaminhoRemessa);
                grupos.push_back(GrupoBoleto{std::move(c), {}});
                contaAnterior = conta;
            }
            auto t = std::make_unique<TTitulo>();
            const QDate vencimento = b.LANDATAVENCIMENTO()->AsDateTime().date();
            const QDate emissao = b.LANDATADESPESA()->AsDateTime().date();
            t->SetLocalPagamento(b.CCOOBSERVACAO()->AsString());
            t->SetVencimento(vencimento);
            t->SetDataDocumento(emissao);
            t->SetNumeroDocumento(b.LANNUMERO()->AsString());
            t->SetEspecieDoc(QStringLiteral("DM"));
            t->SetAceite(0);
            t->SetDataProcessamento(qv::sys::Clock::now());
            t->SetNossoNumero(QString::number(b.LANNUMEROBOLETO()->AsInteger()));
            t->SetCarteira(b.CCOCARTEIRA()->AsString());
            t->SetValorDocumento(b.LANVALOR()->AsDecimal());
            qv::finance::TSacado& s = t->Sacado();
            s.SetNomeSacado(b.SACADONOME()->AsString());
            s.SetCNPJCPF(b.SACADOCNPJ()->AsString());
            s.SetLogradouro(b.SACADOLOGRADOURO()->AsString());
            s.SetNumero(b.SACADONUMERO()->AsString());
            s.SetBairro(b.SACADOBAIRRO()->AsString());
            s.SetCidade(b.SACADOCIDADE()->AsString());
            s.SetUF(b.SACADOESTADO()->AsString());
            s.SetCEP(b.SACADOCEP()->AsString());
            // No abatement is granted from here: the amount is zero although a date is filled in.
            t->SetValorAbatimento(Decimal(0, 2));
            t->SetDataAbatimento(emissao);
            t->SetInstrucao1(b.CCOINSTRUCAO1()->AsString());
            t->SetInstrucao2(b.CCOINSTRUCAO2()->AsString());
            // This carries the internal code of the entry, while the document number set above is
            // its visible number.
            t->SetSeuNumero(QString::number(b.LANCODIGO()->AsInteger()));
            t->SetValorMoraJuros(ValorMoraJuros(b.LANVALOR()->AsDecimal(), b.CCOPERJUROS()->AsDecimal()));
            // Interest is dated two days after the due date, so a title due on the 10th carries
            // the 12th. Without a valid due date this date stays null too.
            t->SetDataMoraJuros(vencimento.isValid() ? vencimento.addDays(2) : QDate());
            grupos.back().Titulos.push_back(std::move(t));
        }
        // GerarBoleto works from the settings inside each group; this copy only gives the object's
        // own settings the last group's values. An empty list skips it and is then refused by
        // GerarBoleto.
        if (!grupos.empty())
            funcoes.Configuracoes() = grupos.back().Configuracoes;
        funcoes.Configuracoes().SetDirArqRemessa(pCaminhoRemessa);
        // GerarBoleto produces one output per call: the PDF wins over the remittance, and the
        // remittance over printing.
        funcoes.SetGeraPDF(pGeraPDF);
        funcoes.SetGeraRemessa(pGeraRemessa);
        funcoes.SetGeraImpressao(pGeraImpressao);
        funcoes.SetArquivoPDF(ArquivoPDFBoletos);
        if (pGeraRemessa) {
            funcoes.SetNumeroRemessa(NumeroRemessaBoletos);
            // Cleared before the run so that a failed generation does not leave the previous
            // file's name behind.
            ArquivoRemessaBoletos.clear();
        }
        if (!funcoes.GerarBoleto(std::move(grupos), pRetorno))
            return false;
        if (pGeraRemessa)
            ArquivoRemessaBoletos = funcoes.ArquivoRemessa();
        // On success the return text is the PDF's path, or empty for the other outputs; on failure
        // it is the error message. Callers need the boolean to tell which one they hold.
        pRetorno = pGeraPDF ? funcoes.ArquivoPDF() : QString();
        return true;
    } catch (const qv::sys::Error& e) {
        // Exceptions end here as a message and a false result, so callers have one way to learn of
        // a failure.
        pRetorno = e.message();
    } catch (const std::exception& e) {
        pRetorno = QString::fromUtf8(e.what());
    }
    return false;
}
