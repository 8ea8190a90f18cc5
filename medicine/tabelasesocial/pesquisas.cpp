/*
 * Searches one eSocial code table at a time and lists the matches in a grid. The base picker holds
 * the whole behaviour; the derived ones only pass a TabelaESocial description and set their object
 * name. The dataset belongs to the eSocial data module, so that module must exist before a picker
 * is constructed, and pickers over the same table share rows and parameters. A search closes the
 * dataset, sets its parameters and opens it again.
 */
#include "medicine/tabelasesocial/pesquisas.h"

#include "core/session/sessao.h"
#include "esocial/catalog/ArqeSocial.h"
#include "medicine/tabelasesocial/moduloesocial.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"

#include <optional>

namespace ne = catalogo::ArqeSocial;

namespace {

void defineParametroTabela(qv::data::TClientDataSet* ds, QLatin1String nome, const QVariant& valor)
{
    ds->Params().ParamByName(nome).SetValue(valor);
}

} // namespace

TfrmTabelaESocialPesquisa::TfrmTabelaESocialPesquisa(
    QWidget* AOwner, const QString& titulo, const TabelaESocial& tabela)
    : TfrmPadraoPesquisa(AOwner), tabela_(tabela)
{
    SetCaption(titulo);
    resize(720, 480);
    // ESocial throws when the module was not created, so the failure appears at construction and
    // not at the first search.
    dados_ = qv::medicine::ESocial(tabela.dataSet.data());
    dsDados->SetDataSet(dados_);
    // TipoPesquisa depends on this item order: index 0 is the code search.
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    cbxPesquisa->SetItemIndex(1);
    grdDados->AddColumn(tabela.colunaCodigo, QStringLiteral("Código"), 110);
    grdDados->AddColumn(tabela.colunaDescricao, QStringLiteral("Descrição"));
    LigaBotao(btnPesquisar, this, &TfrmTabelaESocialPesquisa::btnPesquisarClick);
}

int TfrmTabelaESocialPesquisa::TipoPesquisa() const
{
    // The numbers differ per table: for a code search Table 17 sends 2 and Table 18 sends 1. Any
    // index other than 0, including no selection, counts as a description search.
    return cbxPesquisa->ItemIndex() == 0 ? tabela_.tpCodigo : tabela_.tpDescricao;
}

void TfrmTabelaESocialPesquisa::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    edtPesquisa->setFocus(Qt::OtherFocusReason);
}

void TfrmTabelaESocialPesquisa::btnPesquisarClick()
{
    // The optional lets the cursor object be created conditionally and still live until the method
    // ends, even when Open throws.
    std::optional<qv::ui::TBusyCursor> espera;
    if (tabela_.ampulheta)
        espera.emplace();
    const QString texto = edtPesquisa->text();
    // The dataset is closed first so that Open runs the query with the new parameter values
    // instead of keeping the old rows.
    dados_->Close();
    if (tabela_.cliente)
        defineParametroTabela(dados_, QLatin1String("CLICODIGO"), Sessao.CliCodigo);
    // The same text goes to both: the provider applies the one TP selects.
    defineParametroTabela(dados_, tabela_.parametroCodigo, texto);
    defineParametroTabela(dados_, QLatin1String("DESCRICAO"), texto);
    defineParametroTabela(dados_, QLatin1String("TP"), TipoPesquisa());
    dados_->Open();
}

// After the columns come the TP for code (2) and for description (1), the parameter taking the
// code, then customer code sent and no busy cursor.
TfrmNaturezaLesaoPesquisa::TfrmNaturezaLesaoPesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Natureza da Lesão - Tabela 17 eSocial"),
        {ne::cdsConsTab17::Nome, ne::cdsConsTab17::Campo::DNLCODTABELA, ne::cdsConsTab17::Campo::DNLDESCRICAO, 2, 1,
            ne::cdsConsTab17::Param::CODIGO, true, false})
{
    setObjectName(QStringLiteral("frmNaturezaLesaoPesquisa"));
}

// The TP numbers are the reverse of Table 17's, the customer code is not sent and the busy cursor
// is shown.
TfrmMotivoAfastamentoConsulta::TfrmMotivoAfastamentoConsulta(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Consulta Motivo do Afastamento - Tabela 18 eSocial"),
        {ne::cdsConsTab18::Nome, ne::cdsConsTab18::Campo::MOACODTABELA, ne::cdsConsTab18::Campo::MOADESCRICAO, 1, 2,
            ne::cdsConsTab18::Param::CODTABELA, false, true})
{
    setObjectName(QStringLiteral("frmMotivoAfastamentoConsulta"));
}

TfrmTipoAcidenteTrabalhoPesquisa::TfrmTipoAcidenteTrabalhoPesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Tipo de Acidente de Trabalho"),
        {ne::cdsConsTab24::Nome, ne::cdsConsTab24::Campo::CATCODTABELA, ne::cdsConsTab24::Campo::CATDESCRICAO, 2, 1,
            ne::cdsConsTab24::Param::CODIGO, true, false})
{
    setObjectName(QStringLiteral("frmTipoAcidenteTrabalhoPesquisa"));
}

TfrmSituacaoGeradoraAcidentePesquisa::TfrmSituacaoGeradoraAcidentePesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Situação Geradora do Acidente"),
        {ne::cdsConsTab16::Nome, ne::cdsConsTab16::Campo::SGACODTABELA, ne::cdsConsTab16::Campo::SGADESCRICAO, 2, 1,
            ne::cdsConsTab16::Param::CODIGO, true, false})
{
    setObjectName(QStringLiteral("frmSituacaoGeradoraAcidentePesquisa"));
}

TfrmParteAtingidaPesquisa::TfrmParteAtingidaPesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Parte do Corpo Atingida"),
        {ne::cdsConsTab13::Nome, ne::cdsConsTab13::Campo::PCACODTABELA, ne::cdsConsTab13::Campo::PCADESCRICAO, 1, 2,
            ne::cdsConsTab13::Param::CODTABELA, true, false})
{
    setObjectName(QStringLiteral("frmParteAtingidaPesquisa"));
}

TfrmAgenteCausadorPesquisa::TfrmAgenteCausadorPesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Agente Causador do Acidente"),
        {ne::cdsConsTab14e15::Nome, ne::cdsConsTab14e15::Campo::CODTABELA, ne::cdsConsTab14e15::Campo::DESCRICAO, 1, 2,
            ne::cdsConsTab14e15::Param::CODTABELA, true, false})
{
    setObjectName(QStringLiteral("frmAgenteCausadorPesquisa"));
}
