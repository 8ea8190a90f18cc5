/*
 * Previews receivable or payable titles, with every choice on the form turned into a query
 * parameter. The constructor builds the controls, but the category and account lists are loaded in
 * FormShow, from the finance datasets. The company search leaves its result in three places that
 * must agree: the edit's text, its tag and iOrigemCadastro. Imprimir reads them with the combos'
 * codes, where 0 means no filter, opens the title query and shows the preview if there are rows.
 */
#include "documents/relatorios/reltitulofinanceiro.h"

#include "core/catalog/ArqConsulta.h"
#include "core/session/sessao.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

#include <QHBoxLayout>

namespace nc = catalogo::ArqConsulta;
namespace nf = catalogo::ArqFinanceiro;
using qv::data::TClientDataSet;

namespace {

const QString kFinanceiro = QStringLiteral("dmArqFinanceiro");

// One column per item puts the options side by side in a single row. The first item starts
// selected, which is position 0 of the matching enum in the class: receivable, issue date and all
// statuses.
qv::ui::TRadioGroup* grupo(QWidget* dono, const char* nome, const QString& titulo, const QStringList& itens)
{
    auto* g = new qv::ui::TRadioGroup(titulo, dono);
    g->setObjectName(QLatin1String(nome));
    g->SetItems(itens);
    g->SetColumns(int(itens.size()));
    g->SetItemIndex(0);
    return g;
}

qv::ui::TComboBox* combo(QWidget* dono, const char* nome)
{
    auto* c = new qv::ui::TComboBox(dono);
    c->setObjectName(QLatin1String(nome));
    c->SetStyleList(true);
    return c;
}

// The combo's items from the open list: a blank first item (no filter), then
// one per row, its text from the field and the code as the item's data.
void preenche(qv::ui::TComboBox* c, TClientDataSet* ds, const QString& codigo, const QString& texto)
{
    // The form can be shown more than once, so the old items go first; otherwise each showing
    // would repeat the list.
    c->clear();
    c->addItem(QString(), 0);
    for (ds->First(); !ds->Eof(); ds->Next())
        c->addItem(ds->FieldByName(texto)->AsString(), ds->FieldByName(codigo)->AsInteger());
    c->setCurrentIndex(0);
}

} // namespace

// The rows are added with Linha and Periodo before Monta closes the layout. The two combos stay
// empty here, since their items depend on the session and are read when the form is shown.
TfrmRelTituloFinanceiro::TfrmRelTituloFinanceiro(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelTituloFinanceiro", QStringLiteral("Relatório de Títulos Financeiro"), 1)
{
    rgTipoTitulo = grupo(this, "rgTipoTitulo", QStringLiteral("Tipo de Título"),
        {QStringLiteral("Contas a Receber"), QStringLiteral("Contas a Pagar")});
    Linha(QString(), rgTipoTitulo);
    rgTipoData = grupo(this, "rgTipoData", QStringLiteral("Data"),
        {QStringLiteral("Emissão"), QStringLiteral("Liquidação"), QStringLiteral("Vencimento")});
    Linha(QString(), rgTipoData);
    Periodo(7, 0);
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    btnPesqEmpresa = BotaoPesquisa(this, "btnPesqEmpresa", QStringLiteral("Pesquisar Empresa"));
    LigaBotao(ComoBotao(btnPesqEmpresa), this, &TfrmRelTituloFinanceiro::btnPesqEmpresaClick);
    edtPesqEmpresaRazaoSocial = EditEscolha(this, "edtPesqEmpresaRazaoSocial");
    l->addWidget(btnPesqEmpresa);
    l->addWidget(edtPesqEmpresaRazaoSocial, 1);
    Linha(QStringLiteral("Empresa"), l);
    comboCategoria = combo(this, "comboCategoria");
    Linha(QStringLiteral("Categoria"), comboCategoria);
    comboContaCorrente = combo(this, "comboContaCorrente");
    Linha(QStringLiteral("Conta Corrente"), comboContaCorrente);
    rgStatus = grupo(this, "rgStatus", QStringLiteral("Status"),
        {QStringLiteral("Todos"), QStringLiteral("Em Aberto"), QStringLiteral("Liquidado")});
    Linha(QString(), rgStatus);
    Monta();
    setMinimumWidth(600);
}

// Reloads both lists on each showing, which also puts both combos back on the blank item.
// Categories are read by the session's client and accounts by its núcleo, so the two lists have
// different scopes.
void TfrmRelTituloFinanceiro::FormShow(QObject* sender)
{
    TfrmDlgRelatorio::FormShow(sender);
    const nf::cdsListaCategoria cat(DataSetRelatorio(kFinanceiro, nf::cdsListaCategoria::Nome));
    Abre(cat, [&] { cat.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo); });
    preenche(comboCategoria, cat, nf::cdsListaCategoria::Campo::CATCODIGO, nf::cdsListaCategoria::Campo::CAMINHO);
    const nf::cdsPesqCC cc(DataSetRelatorio(kFinanceiro, nf::cdsPesqCC::Nome));
    Abre(cc, [&] { cc.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo); });
    preenche(comboContaCorrente, cc, nf::cdsPesqCC::Campo::CCOCODIGO, nf::cdsPesqCC::Campo::CCODESCRICAO);
}

// A combo without a current item has index -1 and gives 0, the same code as the blank item that
// preenche adds, so callers need only test for a code above 0.
int TfrmRelTituloFinanceiro::Codigo(const qv::ui::TComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// Opens the search and takes over the row it chose. ds stays null when the search is cancelled,
// and that clears any earlier choice rather than keeping it.
void TfrmRelTituloFinanceiro::btnPesqEmpresaClick()
{
    TClientDataSet* ds = nullptr;
    if (MostraPesquisa(QStringLiteral("TfrmEmpresaProfissionalPesquisa"), this))
        ds = LinhaConsulta(nc::cdsEmpresaProfissional::Nome);
    if (!ds) {
        // Cancelled (or nothing chosen): no person.
        qv::ui::SetTag(edtPesqEmpresaRazaoSocial, 0);
        edtPesqEmpresaRazaoSocial->clear();
        iOrigemCadastro = -1;
        return;
    }
    const nc::cdsEmpresaProfissional p(ds);
    // The code goes in the tag because the edit shows only the name; Imprimir reads the tag, never
    // the text.
    qv::ui::SetTag(edtPesqEmpresaRazaoSocial, p.EMPCODIGO()->AsInteger());
    edtPesqEmpresaRazaoSocial->setText(p.EMPRAZAOSOCIAL()->AsString());
    iOrigemCadastro = p.TPEEMPRESA()->AsInteger() != 0 ? 2 : 1;
}

void TfrmRelTituloFinanceiro::Imprimir()
{
    namespace D = nf::dspRelTitulo;
    const nf::cdsRelTitulo ds(DataSetRelatorio(kFinanceiro, nf::cdsRelTitulo::Nome));
    const int pessoa = qv::ui::Tag(edtPesqEmpresaRazaoSocial);
    const int categoria = Codigo(comboCategoria), conta = Codigo(comboContaCorrente);
    Abre(ds, [&] {
        const auto p = ds.Params();
        p.NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        // Anything but the "Contas a Pagar" position asks for receivables.
        p.TP().SetAsInteger(rgTipoTitulo->ItemIndex() == ContasPagar ? D::TP::PAGAR : D::TP::RECEBER);
        switch (rgTipoData->ItemIndex()) {
        case Liquidacao:
            p.TPDATA().SetAsInteger(D::TPDATA::LIQUIDACAO);
            break;
        case Vencimento:
            p.TPDATA().SetAsInteger(D::TPDATA::VENCIMENTO);
            break;
        // "Emissão", the first option, has no case of its own and arrives here.
        default:
            p.TPDATA().SetAsInteger(D::TPDATA::DESPESA);
            break;
        }
        p.DATAINICIAL().SetAsDateTime(QDateTime(edtDataInicial->Date(), QTime(0, 0)));
        p.DATAFINAL().SetAsDateTime(QDateTime(edtDataFinal->Date(), QTime(0, 0)));
        switch (rgStatus->ItemIndex()) {
        case EmAberto:
            p.SITUACAO().SetAsInteger(D::SITUACAO::ABERTOS);
            break;
        case Liquidado:
            p.SITUACAO().SetAsInteger(D::SITUACAO::LIQUIDADOS);
            break;
        default:
            p.SITUACAO().SetAsInteger(D::SITUACAO::TODOS);
            break;
        }
        // Each optional filter travels as a pair, a switch and a code. Account 12 sends TPCONTA 1
        // and CCOCODIGO 12; the blank item sends 0 and 0, which leaves the account open. Category
        // and person follow the same pattern.
        p.TPCONTA().SetAsInteger(conta > 0 ? 1 : 0);
        p.CCOCODIGO().SetAsInteger(conta);
        p.TPCATEGORIA().SetAsInteger(categoria > 0 ? 1 : 0);
        p.CATCODIGO().SetAsInteger(categoria);
        p.TPPESSOA().SetAsInteger(pessoa > 0 ? D::TPPESSOA::PESSOA : 0);
        p.EMPCODIGO().SetAsInteger(pessoa);
        // The person's code goes with its origin, 2 or 1 as set by the search; without a person
        // the origin sent is -1.
        p.LANORIGEM().SetAsInteger(pessoa > 0 ? iOrigemCadastro : -1);
    });
    if (Vazio(ds, QStringLiteral("Não existe dados para exibir!"), Aviso::ErroAtencao))
        return;
    // The template names it in capitals; variable names are matched ignoring case.
    Visualiza({QStringLiteral("RelTituloFin.fr3"),
        {{QStringLiteral("Titulo"), rgTipoTitulo->SelectedCaption()},
            {QStringLiteral("Periodo"), PeriodoTexto(QStringLiteral(" à "))}},
        {}});
}
