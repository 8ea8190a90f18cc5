#include "medicine/tabelasesocial/pesquisas.h"

#include "core/session/sessao.h"
#include "medicine/tabelasesocial/moduloesocial.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"

#include <optional>

namespace {

void defineParametroTabela(qv::data::TClientDataSet* ds, const char* nome, const QVariant& valor)
{
    ds->Params().ParamByName(QLatin1String(nome)).SetValue(valor);
}

} // namespace

TfrmTabelaESocialPesquisa::TfrmTabelaESocialPesquisa(
    QWidget* AOwner, const QString& titulo, const TabelaESocial& tabela)
    : TfrmPadraoPesquisa(AOwner), tabela_(tabela)
{
    SetCaption(titulo);
    resize(720, 480);
    dados_ = qv::medicine::ESocial(tabela.dataSet);
    dsDados->SetDataSet(dados_);
    cbxPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    cbxPesquisa->SetItemIndex(1);
    grdDados->AddColumn(QLatin1String(tabela.colunaCodigo), QStringLiteral("Código"), 110);
    grdDados->AddColumn(QLatin1String(tabela.colunaDescricao), QStringLiteral("Descrição"));
    LigaBotao(btnPesquisar, this, &TfrmTabelaESocialPesquisa::btnPesquisarClick);
}

int TfrmTabelaESocialPesquisa::TipoPesquisa() const
{
    return cbxPesquisa->ItemIndex() == 0 ? tabela_.tpCodigo : tabela_.tpDescricao;
}

void TfrmTabelaESocialPesquisa::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    edtPesquisa->setFocus(Qt::OtherFocusReason);
}

void TfrmTabelaESocialPesquisa::btnPesquisarClick()
{
    std::optional<qv::ui::TBusyCursor> espera;
    if (tabela_.ampulheta)
        espera.emplace();
    const QString texto = edtPesquisa->text();
    dados_->Close();
    if (tabela_.cliente)
        defineParametroTabela(dados_, "CLICODIGO", Sessao.CliCodigo);
    // The same text goes to both: the provider applies the one TP selects.
    defineParametroTabela(dados_, tabela_.parametroCodigo, texto);
    defineParametroTabela(dados_, "DESCRICAO", texto);
    defineParametroTabela(dados_, "TP", TipoPesquisa());
    dados_->Open();
}

TfrmNaturezaLesaoPesquisa::TfrmNaturezaLesaoPesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Natureza da Lesão - Tabela 17 eSocial"),
        {"cdsConsTab17", "DNLCODTABELA", "DNLDESCRICAO", 2, 1, "CODIGO", true, false})
{
    setObjectName(QStringLiteral("frmNaturezaLesaoPesquisa"));
}

TfrmMotivoAfastamentoConsulta::TfrmMotivoAfastamentoConsulta(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Consulta Motivo do Afastamento - Tabela 18 eSocial"),
        {"cdsConsTab18", "MOACODTABELA", "MOADESCRICAO", 1, 2, "CODTABELA", false, true})
{
    setObjectName(QStringLiteral("frmMotivoAfastamentoConsulta"));
}

TfrmTipoAcidenteTrabalhoPesquisa::TfrmTipoAcidenteTrabalhoPesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Tipo de Acidente de Trabalho"),
        {"cdsConsTab24", "CATCODTABELA", "CATDESCRICAO", 2, 1, "CODIGO", true, false})
{
    setObjectName(QStringLiteral("frmTipoAcidenteTrabalhoPesquisa"));
}

TfrmSituacaoGeradoraAcidentePesquisa::TfrmSituacaoGeradoraAcidentePesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Situação Geradora do Acidente"),
        {"cdsConsTab16", "SGACODTABELA", "SGADESCRICAO", 2, 1, "CODIGO", true, false})
{
    setObjectName(QStringLiteral("frmSituacaoGeradoraAcidentePesquisa"));
}

TfrmParteAtingidaPesquisa::TfrmParteAtingidaPesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Parte do Corpo Atingida"),
        {"cdsConsTab13", "PCACODTABELA", "PCADESCRICAO", 1, 2, "CODTABELA", true, false})
{
    setObjectName(QStringLiteral("frmParteAtingidaPesquisa"));
}

TfrmAgenteCausadorPesquisa::TfrmAgenteCausadorPesquisa(QWidget* AOwner)
    : TfrmTabelaESocialPesquisa(AOwner, QStringLiteral("Pesquisa - Agente Causador do Acidente"),
        {"cdsConsTab14e15", "CODTABELA", "DESCRICAO", 1, 2, "CODTABELA", true, false})
{
    setObjectName(QStringLiteral("frmAgenteCausadorPesquisa"));
}
