/*
 * Collects search criteria and reopens the shared title dataset with them. FormShow fills the
 * categories and sets the starting choices, the person search stores a code, an origin and a name,
 * and btnPesquisarClick turns it all into parameters. The results are not returned: they are left
 * in cdsLancamentoTitulo of dmArqFinanceiro, replacing the titles that were open there.
 */
#include "finance/titulos/pesquisaavancada.h"

#include "core/catalog/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/pesquisas/empresaprofissionalpesquisa.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScopeGuard>

namespace nf = catalogo::ArqFinanceiro;
using qv::data::TClientDataSet;

TfrmCadFinLancamentoPesquisaAvancada::TfrmCadFinLancamentoPesquisaAvancada(QWidget* parent)
    : TfrmPadraoPesquisaAvancada(parent)
{
    setObjectName(QStringLiteral("frmCadFinLancamentoPesquisaAvancada"));
    SetCaption(QStringLiteral("Pesquisa Avançada"));
    resize(620, 360);
    lcbCategoria = new qv::ui::TComboBox(pnlCriterios);
    lcbCategoria->setObjectName(QStringLiteral("lcbCategoria"));
    // The field is declared as a plain QComboBox, which has no SetStyleList, hence the cast.
    static_cast<qv::ui::TComboBox*>(lcbCategoria)->SetStyleList(true);
    edtEmpresa = new qv::ui::TEdit(pnlCriterios);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtEmpresa->setReadOnly(true);
    btnPesquisarEmpresa = Botao(pnlCriterios, "btnPesquisarEmpresa", QStringLiteral("Pesquisar Empresa"), 1,
        &TfrmCadFinLancamentoPesquisaAvancada::btnPesquisarEmpresaClick);
    rgFiltroData = new qv::ui::TRadioGroup(QStringLiteral(" Filtrar por Data "), pnlCriterios);
    rgFiltroData->setObjectName(QStringLiteral("rgFiltroData"));
    // The order matters: the index is compared with FiltroData and, plus one, sent as TP5. A new
    // date belongs before "Sem Período" here, in the enum and in the query.
    rgFiltroData->SetItems({QStringLiteral("Data da Despesa"), QStringLiteral("Data de Inclusão"),
        QStringLiteral("Data de Vencimento"), QStringLiteral("Data de Liquidação"), QStringLiteral("Sem Período")});
    rgFiltroData->SetColumns(3);
    dteDataInicial = new qv::ui::TDateEdit(pnlCriterios);
    dteDataInicial->setObjectName(QStringLiteral("dteDataInicial"));
    dteDataFinal = new qv::ui::TDateEdit(pnlCriterios);
    dteDataFinal->setObjectName(QStringLiteral("dteDataFinal"));
    rgTipoLancamento = new qv::ui::TRadioGroup(QStringLiteral(" Tipo do Lançamento "), pnlCriterios);
    rgTipoLancamento->setObjectName(QStringLiteral("rgTipoLancamento"));
    rgTipoLancamento->SetItems({QStringLiteral("Pagamento"), QStringLiteral("Recebimento"), QStringLiteral("Todos")});
    rgTipoLancamento->SetColumns(3);

    auto* empresa = new QWidget(pnlCriterios);
    auto* le = new QHBoxLayout(empresa);
    le->setContentsMargins(0, 0, 0, 0);
    le->addWidget(edtEmpresa, 1);
    le->addWidget(btnPesquisarEmpresa);
    auto* campos = new TPainelCampos(pnlCriterios, nullptr, 2);
    campos->Linha(QStringLiteral("Categoria"), lcbCategoria, 2)
        .Linha(QStringLiteral("Empresa"), empresa, 2)
        .Linha(QString(), rgFiltroData, 2)
        .Linha(QStringLiteral("Data Inicial"), dteDataInicial)
        .Linha(QStringLiteral("Data Final"), dteDataFinal)
        .Linha(QString(), rgTipoLancamento, 2);

    // These two buttons come from the base form, so here they are only connected, not created.
    LigaBotao(ComoBotao(btnPesquisar), this, &TfrmCadFinLancamentoPesquisaAvancada::btnPesquisarClick);
    connect(btnFechar, &QAbstractButton::clicked, this, [this] { SetModalResult(qv::ui::mrCancel); });
    connect(rgFiltroData, &qv::ui::TRadioGroup::OnClick, this,
        [this] { TfrmPadrao::Protegido([this] { rgFiltroDataClick(); }); });
}

void TfrmCadFinLancamentoPesquisaAvancada::FormShow(QObject* sender)
{
    TfrmPadraoPesquisaAvancada::FormShow(sender);
    TClientDataSet* categorias = dmArqFinanceiro->cdsListaCategoria;
    if (!categorias->Active())
        qv::data::Reabre(categorias, {{nf::cdsListaCategoria::Param::CLICODIGO, Sessao.CliCodigo}});
    // Emptied first, so that showing the form again does not double the list. The blank first
    // item, with no code, means no category.
    lcbCategoria->clear();
    lcbCategoria->addItem(QString(), QVariant());
    // The category dataset is shared, so its position is noted and put back by the guard, even if
    // the loop throws. The row is restored before EnableControls, so bound controls do not follow
    // the walk; with no current record there is nothing to restore.
    const int atual = categorias->RecNo();
    categorias->DisableControls();
    {
        const auto volta = qScopeGuard([&] {
            if (atual > 0)
                categorias->SetRecNo(atual);
            categorias->EnableControls();
        });
        const nf::cdsListaCategoria c(categorias);
        for (categorias->First(); !categorias->Eof(); categorias->Next())
            lcbCategoria->addItem(c.CAMINHO()->AsString(), c.CATCODIGO()->Value());
    }
    rgFiltroData->SetItemIndex(SemPeriodo);
    rgTipoLancamento->SetItemIndex(2);
    // Called directly so the date boxes match "Sem Período" from the start, without relying on
    // SetItemIndex to raise the click.
    rgFiltroDataClick();
}

void TfrmCadFinLancamentoPesquisaAvancada::rgFiltroDataClick()
{
    // No choice at all (index -1) disables the dates just as "Sem Período" does.
    const bool periodo = rgFiltroData->ItemIndex() >= 0 && rgFiltroData->ItemIndex() < SemPeriodo;
    dteDataInicial->setEnabled(periodo);
    dteDataFinal->setEnabled(periodo);
}

void TfrmCadFinLancamentoPesquisaAvancada::btnPesquisarEmpresaClick()
{
    TfrmEmpresaProfissionalPesquisa f(this);
    if (f.ShowModal() != qv::ui::mrOk)
        return;
    const catalogo::ArqConsulta::cdsEmpresaProfissional p(f.cdsEmpresaProfissional);
    // An "OK" without rows keeps the person picked before.
    if (!qv::data::TemLinhas(p))
        return;
    // Code, origin and name are taken together while f and its dataset still exist. The name is
    // more than display: btnPesquisarClick filters by person only when it is filled.
    iEmpCodigo = p.EMPCODIGO()->AsInteger();
    iOrigem = TfrmEmpresaProfissionalPesquisa::Origem(p.TPEEMPRESA()->AsInteger());
    edtEmpresa->setText(p.EMPRAZAOSOCIAL()->AsString());
}

void TfrmCadFinLancamentoPesquisaAvancada::btnPesquisarClick()
{
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    // Sets the result on every way out, an exception from Open included, which is why the caller
    // cannot take mrOk as proof that the titles were opened.
    const auto fecha = qScopeGuard([this] { SetModalResult(qv::ui::mrOk); });
    const nf::cdsLancamentoTitulo t(dmArqFinanceiro->cdsLancamentoTitulo);
    // Closed before the parameters change, so that Open runs the query anew with them.
    t->Close();
    auto p = t.Params();
    p.NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    p.TP1().SetAsInteger(2);
    p.LANCODIGO().SetAsInteger(0);
    p.TP3().SetAsInteger(2);
    p.LANNUMERO().SetAsString(QString());
    p.TP2().SetAsInteger(2);
    const bool pessoa = !edtEmpresa->text().trimmed().isEmpty();
    // The optional criteria follow one pattern: the switch is 1 when the criterion was filled and
    // 2 when not, and its value is sent either way. Criteria this dialog does not offer, such as
    // the title's number, are fixed at 2 with an empty value or 0.
    p.TP4().SetAsInteger(pessoa ? 1 : 2);
    p.EMPCODIGO().SetAsInteger(iEmpCodigo);
    p.LANORIGEM().SetAsInteger(iOrigem);
    // The index plus one: "Data de Vencimento" is 2 and goes as 3, "Sem Período" is 4 and goes as
    // 5.
    p.TP5().SetAsInteger(rgFiltroData->ItemIndex() + 1);
    const QDate inicio = dteDataInicial->Date(), fim = dteDataFinal->Date();
    // A blank date still needs a value for its parameter, so 1 January 1900 stands in for it.
    p.DATAINICIAL().SetAsDateTime(QDateTime(inicio.isValid() ? inicio : QDate(1900, 1, 1), QTime(0, 0)));
    p.DATAFINAL().SetAsDateTime(QDateTime(fim.isValid() ? fim : QDate(1900, 1, 1), QTime(0, 0)));
    const bool categoria = !lcbCategoria->currentText().trimmed().isEmpty();
    p.TP6().SetAsInteger(categoria ? 1 : 2);
    // The blank item carries no data, so toInt gives 0, sent along with TP6 at 2.
    p.CATCODIGO().SetAsInteger(lcbCategoria->currentData().toInt());
    p.TP7().SetAsInteger(2);
    p.LANNUMEROBOLETO().SetAsInteger(0);
    // Payables go as 1, receivables as 2 and all as 3, following the order of the radio items.
    p.TP8().SetAsInteger(rgTipoLancamento->ItemIndex() + 1);
    p.TP9().SetAsInteger(2);
    p.CCCOCODIGO().SetAsInteger(0);
    t->Open();
}

#include "moc_pesquisaavancada.cpp"
