#pragma once
// The commercial data module: the client datasets of the CRM, one process-wide
// instance (dmArqComercial) created under "Criando Modulo Comercial" and kept
// across logoffs. Pre-clients and their contacts, the sales-action types, quotes
// with their sellers, action history, service and exam lines, instalments with
// their per-núcleo descriptions and revision files, the sellers' agenda, the
// sellers and the session user's limits, the customer's exams, the núcleo's
// service groups and services, the quote document's sets and the
// actions-per-seller report. Its datasets come from the catalog
// (finance/catalog/ArqComercial.json); those of tag 0 get the database-wait
// cursor, the ASSINA stamp and "Exceção do Servidor", cdsPesqVendedor (tag 1)
// only its own before-open.
//
// No query comes from the client: each Monta* below keeps the name and the
// arguments of the screens' calls and only sets the parameters of one of the
// provider's named queries (a closed dataset; the caller opens it). Typed texts
// reach the server as parameters and are only compared there.
//
// Money is exact: line values, instalments and totals are bcd of two decimals.
// A line's total is quantity x unit value less the discount percentage, rounded
// to the cent half away from zero (TotalLinha); the grids, the quote document
// and both sums below add those rounded totals.
#include "core/datamodules/modulodados.h"
#include "platform/data/decimal.h"

#include <QDateTime>

namespace qv::catalog {
class Catalog;
}
namespace qv::report {
class Report;
}
class TListaNucleo;
class TdmArqRelatorioFast;

class TdmArqComercial : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqComercial(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);
    ~TdmArqComercial() override;

    // Pre-clients and their contacts.
    qv::data::TClientDataSet *cdsCadCliente, *cdsCadClienteRel, *cdsCadClienteContato, *cdsComboContato;
    qv::data::TClientDataSet *cdsCadAcoes, *cdsOrcamento, *cdsVendOrcamento, *cdsAcoesOrcamento;
    // Lines, instalments and files of a quote revision.
    qv::data::TClientDataSet *cdsOrcamentoServico, *cdsOrcamentoExame, *cdsParcelaOrcamentoServico,
        *cdsDescricaoParcelaOrcamento, *cdsMontaGridDescricaoParcela, *cdsArquivoRevisao;
    qv::data::TClientDataSet *cdsAcoesAgendadas, *cdsPesqVendedor, *cdsConsultaUsuario, *cdsExames;
    qv::data::TClientDataSet *cdsGrupoServico, *cdsServico;
    // The quote document and the report.
    qv::data::TClientDataSet *cdsServicosOrcamentoRelatorio, *cdsExamesOrcamentoRelatorio,
        *cdsParcelaOrcamentoRelatorio, *cdsRelatorioAcoes, *cdsTotaisOrcamento;
    qv::data::TClientDataSet *cdsPesqPreCliente, *cdsPesqEmpresa;
    // Snapshots taken before a line is added or edited (duplicate checks).
    qv::data::TClientDataSet *cdsClone, *cdsCloneContato, *cdsCloneParcelaServico;

    qv::data::TDataSource *dsCadCliente, *dsCadClienteRel, *dsCadClienteContato, *dsComboContato, *dsCadAcoes,
        *dsOrcamento, *dsVendOrcamento, *dsAcoesOrcamento, *dsOrcamentoServico, *dsOrcamentoExame,
        *dsParcelaOrcamentoServico, *dsDescricaoParcelaOrcamento, *dsMontaGridDescricaoParcela, *dsArquivoRevisao,
        *dsAcoesAgendadas, *dsPesqVendedor, *dsConsultaUsuario, *dsExames, *dsGrupoServico, *dsServico,
        *dsRelatorioAcoes, *dsTotaisOrcamento;

    // The queries. Each closes its dataset and sets its parameters.
    // Pre-clients of the núcleo; with a code above 0 or a text: that code, the
    // razão social and the trade name containing the texts, the CNPJ equal to
    // its text. destino: cdsCadCliente (null) or cdsCadClienteRel.
    void MontaSQLCadCliente(int pCodigo, int pNucCodigo, const QString& pRazaoSocial, const QString& pFantasia,
        const QString& pCNPJ, qv::data::TClientDataSet* destino = nullptr);
    void MontaSQLCadClienteContato(int pCodigoCliente);
    // Every action type; with a code above 0 or a description: that code and
    // the descriptions beginning with the text.
    void MontaSQLCadAcoes(int pCodigo, const QString& pDescricao);
    // The núcleo's quotes, newest first; with a number above 0 or a text: that
    // number, the pre-client's texts as above and, when above 0, the year (two
    // digits) and the revision.
    void MontaSQLOrcamento(int pNumero, int pNucCodigo, int pAno, int pRevisao, const QString& pRazaoSocial,
        const QString& pFantasia, const QString& pCNPJ);
    void MontaSQLVendOrcamento(int pNumero, int pNucCodigo, int pAno);
    void MontaSQLOrcamentoHistorico(int pCodigoOrcamento, int pNucCodigo, int pAno);
    void MontaSQLOrcamentoServico(int pCodigoOrcamento, int pAno, int pRevisao, int pNucCodigo);
    void MontaSQLOrcamentoExame(int pCodigoOrcamento, int pAno, int pRevisao, int pNucCodigo);
    void MontaSQLParcelaOrcamentoServico(int pCodigoOrcamento, int pAno, int pRevisao, int pNucCodigo);
    void MontaSQLDescricaoParcela(int pCodigoParcela);
    // Pending actions of the núcleo's open quotes scheduled up to pDataMaxima
    // (not set: up to the server's current time), of one seller when pUsuCodigo >= 1.
    void MontaSQLAcoesAgendadas(const QDateTime& pDataMaxima, int pUsuCodigo, int pNucCodigo);
    // Actions realised in the period, of one seller when pVendedor >= 1.
    void MontaSQLRelatorioAcoes(const QDateTime& pDataIncial, const QDateTime& pDataFinal, int pVendedor);

    // The total of a service or exam line: quantity x value less the discount
    // (percent), rounded to the cent.
    static qv::data::Decimal TotalLinha(int quantidade, const qv::data::Decimal& valor, double desconto);
    // "Mensal per Capta", "Mensal", "Única" for 1, 2, 3; other values "".
    static QString TipoFaturamento(int tipo);
    // "Finalizado com Sucesso", "Finalizado sem Sucesso" or "Em Aberto".
    static QString StatusOrcamento(const QDateTime& finalizacao, int pcFechamento);

    // Sums the loaded service lines by billing kind (1 per capita, 2 monthly,
    // 3 one-off). On a failure: false, the amounts untouched and the reason in pRetorno.
    bool CalcularTotalMensais(int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo,
        qv::data::Decimal& pValorPerCapta, qv::data::Decimal& pValorMensal, qv::data::Decimal& pValorUnica,
        QString& pRetorno);
    // Reloads the revision's service lines and instalments: the one-off total
    // less every instalment (negative when the instalments pass it).
    bool CalcularValorRestanteServicos(int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo,
        qv::data::Decimal& pValorRestante, QString& pRetorno);

    // --- the quote document (finance/datamodules/ArqComercialDocumento.cpp) ---
    // The template of the quote document.
    static const QString kModeloOrcamento; // "OrcamentoNovo.fr3"
    // "Orcamento_57_21_0": the base of the document's PDF (.pdf) and archive (.zip).
    static QString NomeArquivoOrcamento(int pNumero, int pAno, int pRevisao);
    // Opens the document's sets for the current row of cdsOrcamento (lines,
    // instalments, the núcleo record, the pre-client) and builds the totals.
    // On a failure: false and the reason in pRetorno.
    bool AbrirDataSetsImpressao(QString& pRetorno);
    // Empties cdsTotaisOrcamento: at most one row per charging and service kind.
    void CriaTotaisOrcamento();
    // The amount in words of the totals (rounded to the cent first): "Um real",
    // "cem reais", "Um Mil, Um reais", "um centavo", "zero".
    static QString valorPorExtenso(const qv::data::Decimal& vlr);
    // The document's variables: Usuario, Revisao ("" for revision 0, otherwise
    // "Revisão: " and the number) and Assinatura.
    static void VariaveisOrcamento(qv::report::Report& pRelatorio, int pRevisao);
    // Loads the template into the report module's frxReport, opens the sets and
    // writes the PDF pPasta / pArquivo (no questions). False with the reason.
    bool ExportaPdfOrcamento(
        TdmArqRelatorioFast& pModulo, const QString& pPasta, const QString& pArquivo, QString& pRetorno);
    // Renders the quote (number, núcleo, revision and year; cdsOrcamento is
    // reopened on it when it is not its current row) and files it in every
    // company of its pre-client in the núcleos pNucleos ("1,3"): one upload of
    // the zipped PDF per company, under its own GUID, and one document row.
    // False with the reason when the document or the companies cannot be read;
    // true otherwise, pRetorno then naming the companies whose upload failed
    // (empty when every company got its copy). Temporary files go in pCaminhoTemp.
    bool AnexaOrcamentoEmpresas(int pNumeroOrcamento, int pNucCodigo, int pRevisao, int pAno,
        const QString& pCaminhoTemp, const QString& pNucleos, QString& pRetorno);
    // One TNucleo per núcleo of pNucleos in which a company with the
    // pre-client's CNPJ is registered (NucCodigo the núcleo, CliCodigo the
    // company). False with the reason on a failure.
    bool RetornaEmpresasPorNucleo(
        int pCepCodigo, const QString& pNucleos, TListaNucleo& pListaNucleos, QString& pRetorno);
    // Attaches the quote's seller (pVendedor when above 0, otherwise the quote's
    // own seller row) to every company of the quote's pre-client in the núcleos
    // pNucleos ("1,3"): one VENDEDORCLIENTE row per company (commission 0), none
    // where that seller is attached already. False with the reason.
    bool IncluiVendedorCliente(int pNumeroOrcamento, int pNucCodigo, int pRevisao, int pAno, int pVendedor,
        const QString& pNucleos, QString& pRetorno);

    // A snapshot of a dataset's rows (cdsCloneContato of cdsCadClienteContato).
    static void CopiaDados(qv::data::TClientDataSet* origem, qv::data::TClientDataSet* copia);
    // The two-digit text of a year ("25" for 25 or 2025).
    static QString AnoOrcamento(int ano);
};

extern TdmArqComercial* dmArqComercial;
