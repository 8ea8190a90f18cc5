/*
 * Runs the billing tabs of the client registry: financial data, exams, extra and recurring
 * charges, services, billing control, billing groups and sellers. The constructor builds the
 * controls and then registers hooks, so the data is read when a tab comes to the front. The grids
 * show datasets of dmArqAdmCadEmpresa; a button checks the company, puts the dataset in Append or
 * Edit, and gives the pending row to a dialog, after which leftovers are discarded. The finance
 * record goes another way: it belongs to a module that may be absent, and it is saved when its tab
 * is left.
 */
#include "registry/cliente/faturamento.h"
#include "platform/sys/clock.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/financeiro.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/abaslista.h"
#include "registry/cliente/empmovimentacao.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/profissional/comum.h"

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TField;
using qv::registry::DefineParametro;
using qv::ui::TcxButton;
using qv::ui::TDBGrid;
using namespace qv::registry::cliente;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;
namespace nomesGeral = catalogo::ArqCadastroGeral;
namespace nomesConsulta = catalogo::ArqConsulta;
namespace nfin = catalogo::ArqFinanceiro;

namespace {

// The finance module is recognised by this object name alone, so the text has to match the name
// the module carries.
const QString kFinanceiro = QStringLiteral("dmArqFinanceiro");

// Searches the data modules already created and does not create one. A null result means the
// finance subsystem is not there, and the callers have to cope with that.
TModuloDados* moduloFinanceiro()
{
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == kFinanceiro)
            return m;
    return nullptr;
}

// A tab's buttons in a row above its grid.
QHBoxLayout* barra(QVBoxLayout* lay)
{
    auto* b = new QHBoxLayout;
    b->setContentsMargins(0, 0, 0, 4);
    lay->addLayout(b);
    return b;
}

// A button of a tab's row, calling `clique` guarded.
TcxButton* botao(QWidget* pai, QHBoxLayout* barra, const char* nome, const QString& texto, int tag, int imagem,
    std::function<void()> clique)
{
    TcxButton* b = Botao(pai, nome, texto, tag, std::move(clique), imagem);
    b->setMinimumWidth(90);
    barra->addWidget(b);
    return b;
}

// The "Assinatura" button of a tab's row: the stamp of the list's current row.
template <typename Lista> TcxButton* botaoAssinatura(QWidget* pai, QHBoxLayout* barra, const char* nome, Lista ds)
{
    // The list handle is captured by value because the button outlives the local variable of the
    // method that builds the tab. The row is looked up at the click, so the stamp belongs to the
    // row selected then.
    return botao(
        pai, barra, nome, QStringLiteral("Assinatura"), 1, -1, [ds] { MostraAssinatura(AssinaturaDaLinha(ds)); });
}

// The data source is found by name: the first three letters of the dataset's object name are cut
// off and "ds" is put in front, so cdsEmpExame leads to dsEmpExame. A dataset named without a
// three-letter prefix would ask for the wrong source.
TDBGrid* grade(QWidget* pai, QVBoxLayout* lay, const char* nome, TClientDataSet* ds)
{
    auto* g = new TDBGrid(pai);
    g->setObjectName(QLatin1String(nome));
    g->SetDataSource(dmArqAdmCadEmpresa->DataSource(QStringLiteral("ds") + ds->objectName().mid(3)));
    lay->addWidget(g, 1);
    return g;
}

// The column is added though nobody sees it, so that the cell painters can read its field through
// TDBGrid::Valor and colour a row by it.
void colunaOculta(TDBGrid* g, QLatin1String campo)
{
    qv::ui::TGridColumn c;
    c.FieldName = campo;
    c.Visible = false;
    g->AddColumn(c);
}

} // namespace

// The object is a child of the form's owner and is destroyed with it. The tab sheets come from
// outside through `abas`; this class only fills them.
TAbasFaturamentoCliente::TAbasFaturamentoCliente(TContextoCliente* form, const Abas& abas)
    : QObject(form->Dono()), form_(form), abas_(abas)
{
    setObjectName(QStringLiteral("abasFaturamento"));
    // The controls are built before the hooks below are registered, because the handlers use
    // pointers such as chkIgnorarParametro and gbRPSImpostos without testing them.
    montaDadosFinanceiro();
    montaExames();
    montaAdicionais();
    montaFaturamentoFixo();
    montaServicos();
    montaContFaturamento();
    montaGrupoFaturamento();
    montaVendedores();
    // The finance record is saved on leaving its tab while a company is open.
    form_->AoDeixar(abas_.tsDadosFinanceiro, [this] {
        // GravaFinanceiro does its own test of the edit state, so leaving the tab after just
        // looking at a stored record sends nothing.
        if (form_->EmManutencao())
            GravaFinanceiro();
    });
    // The session's lists the financial data picks from are read once, the
    // company's own record each time the tab comes to the front.
    form_->NaPrimeiraVez(abas_.tsDadosFinanceiro, [this] { abreListasFinanceiro(); });
    form_->AoMostrar(abas_.tsDadosFinanceiro, [this] { tsDadosFinanceiroShow(); });
    form_->AoMostrar(abas_.tsExames, [this] { tsExamesShow(); });
    form_->AoMostrar(abas_.tsAdicionais, [this] { tsFaturamentoShow(); });
    form_->AoMostrar(abas_.tsFatFixo, [this] { tsFaturamentoFixoShow(); });
    form_->AoMostrar(abas_.tsServicos, [this] { tsServicosShow(); });
    form_->AoMostrar(abas_.tsContFaturamento, [this] { tsControleFaturamentoShow(); });
    form_->AoMostrar(abas_.tsGrupoFaturamento, [this] { tsGrupoFaturamentoShow(); });
    form_->AoMostrar(abas_.tsVendedores, [this] { tsVendedorClienteShow(); });
}

bool TAbasFaturamentoCliente::Possui(qv::ui::TTabSheet* tab) const
{
    // The financial data tab is left out although this class adds blocks to it: that sheet may
    // already have a layout with other content, while the seven listed here are filled entirely by
    // this class.
    return tab == abas_.tsExames || tab == abas_.tsAdicionais || tab == abas_.tsFatFixo || tab == abas_.tsServicos
        || tab == abas_.tsContFaturamento || tab == abas_.tsGrupoFaturamento || tab == abas_.tsVendedores;
}

// Expects `ds` with a row already in Append or Edit and shows the dialog registered under `classe`
// over it. The dialog has to save the row itself, since whatever is still pending on return is
// thrown away. `sobreposto` chooses the light box instead of a plain modal window.
int TAbasFaturamentoCliente::mostraDialogo(const QString& classe, TClientDataSet* ds, bool sobreposto)
{
    std::unique_ptr<QDialog> d = qv::core::CriaTela(classe, nullptr);
    if (!d) {
        // The prepared row is dropped before the message appears, so the grid behind the message
        // no longer holds a half-made row.
        TAbaLista::Descarta(ds);
        MsgInformacao(qv::core::RecursoIndisponivel(classe));
        return qv::ui::mrCancel;
    }
    // However the dialog ends, it goes first and leaves no row pending.
    const auto fim = qScopeGuard([&] {
        // Controls of the dialog may be bound to the dataset, so the dialog is destroyed before
        // the row is discarded. As a scope guard this also runs when the modal call throws.
        d.reset();
        TAbaLista::Descarta(ds);
    });
    // The modal result is computed before the guard runs, so the dialog is alive for the whole
    // call. A TForm has its own ShowModal; another QDialog goes through exec.
    if (auto* f = qobject_cast<qv::ui::TForm*>(d.get()))
        return sobreposto ? qv::ui::MostraComLightBox(f) : f->ShowModal();
    return sobreposto ? qv::ui::MostraComLightBox(d.get()) : d->exec();
}

// Returns true when the company's billing is blocked, and by then the user has been told, so a
// caller just returns. `texto` completes the message with what cannot be done, and `comoErro`
// picks the error box over the information box.
bool TAbasFaturamentoCliente::bloqueada(const QString& texto, bool comoErro)
{
    // Only the value 1 blocks. A null flag, as on a company where it was not filled in, counts as
    // free, and so does 0.
    if (CamposEmpresa().EMPBLOQGERAL()->IsNull() || CamposEmpresa().EMPBLOQGERAL()->AsInteger() != 1)
        return false;
    const QString t = QStringLiteral("Empresa com faturamento bloqueado!\r") + texto;
    if (comoErro)
        MensagemErro(t, QStringLiteral("Atenção"));
    else
        MsgInformacao(t);
    return true;
}

// --- "Dados Financeiro" ---------------------------------------------------------------

TClientDataSet* TAbasFaturamentoCliente::cdsFinCliente() const
{
    // The module is looked up at each call instead of being kept. The result is null both without
    // the module and when the module has no such dataset, and the methods that open or save the
    // record test for it.
    TModuloDados* fin = moduloFinanceiro();
    return fin ? fin->AchaDataSet(QStringLiteral("cdsFinCliente")) : nullptr;
}

// Builds the title defaults, the tax group and the remarks. Two records lie behind them: title
// defaults and remarks are fields of the company, reached through form_->Dados(), while the taxes
// are fields of the finance record in dsFinCliente. GravaFinanceiro saves just the second one.
void TAbasFaturamentoCliente::montaDadosFinanceiro()
{
    QWidget* tab = abas_.tsDadosFinanceiro;
    // A widget holds one layout only, so a vertical layout already on the tab is reused and the
    // new blocks are placed inside it at the end of this method.
    auto* lay = qobject_cast<QVBoxLayout*>(tab->layout());
    if (!lay)
        lay = new QVBoxLayout(tab);
    TModuloDados* fin = moduloFinanceiro();
    // Returns null when the module or the list is missing, which `lookup` turns into a disabled
    // box. The sources are children of this object and live as long as the combos need them.
    auto lista = [this, fin](const char* nome) -> qv::data::TDataSource* {
        TClientDataSet* l = fin ? fin->AchaDataSet(QLatin1String(nome)) : nullptr;
        if (!l)
            return nullptr;
        auto* s = new qv::data::TDataSource(this);
        s->SetDataSet(l);
        return s;
    };
    // Two bindings meet in each box: `fonte`, `chave` and `mostra` describe the list to choose
    // from, while `dados` and `campo` say where the chosen key is stored. Without a list the box
    // stays bound but disabled, so the stored key cannot be changed by hand.
    auto lookup = [](QWidget* pai, const char* nome, qv::data::TDataSource* dados, QLatin1String campo,
                      qv::data::TDataSource* fonte, QLatin1String chave, const QString& mostra) {
        auto* c = new qv::ui::TDBLookupComboBox(pai);
        c->setObjectName(QLatin1String(nome));
        if (fonte) {
            c->SetListSource(fonte);
            c->SetKeyField(chave);
            c->SetListField(mostra);
        } else {
            c->setEnabled(false);
        }
        c->SetDataSource(dados);
        c->SetDataField(campo);
        return c;
    };
    using E = nomesEmpresa::cdsEmpresa::Campo;
    using F = nfin::cdsFinCliente::Campo;
    qv::data::TDataSource* dados = form_->Dados();

    // Defaults of the financial title: fields of the company, over the finance lists.
    auto* gbTitulo = new QGroupBox(QStringLiteral("Geração do Título Financeiro"), tab);
    gbTitulo->setObjectName(QStringLiteral("gbTituloFinanceiro"));
    auto* lt = new QGridLayout(gbTitulo);
    using CC = nfin::cdsListaContaCorrente::Campo;
    using CU = nfin::cdsListaCentroCusto::Campo;
    using CP = nfin::cdsListaCondPagamento::Campo;
    using CT = nfin::cdsListaCategoria::Campo;
    lcbContaCorrente = lookup(gbTitulo, "lcbContaCorrente", dados, E::CCOCODIGO, lista("cdsListaContaCorrente"),
        CC::CCOCODIGO, CC::CCODESCRICAO);
    lcbCentroCusto = lookup(
        gbTitulo, "lcbCentroCusto", dados, E::CCUCODIGO, lista("cdsListaCentroCusto"), CU::CCUCODIGO, CU::CAMINHO);
    lcbCondPagamento = lookup(gbTitulo, "lcbCondPagamento", dados, E::CP_CODIGO, lista("cdsListaCondPagamento"),
        CP::CP_CODIGO, CP::CP_DESCRICAO);
    lcbCategoria
        = lookup(gbTitulo, "lcbCategoria", dados, E::CATCODIGO, lista("cdsListaCategoria"), CT::CATCODIGO, CT::CAMINHO);
    // The array copies the combo pointers, so it has to come after the four lookups above have
    // created them.
    const struct {
        const char* rotulo;
        QWidget* w;
    } titulo[] = {{"Conta Corrente Padrão", lcbContaCorrente}, {"Centro de Custo", lcbCentroCusto},
        {"Condição de Pagamento", lcbCondPagamento}, {"Categoria Padrão", lcbCategoria}};
    int i = 0;
    // Pair i takes grid column i, with the label in row 0 and the box in row 1. "Centro de Custo",
    // at i = 1, therefore sits in cells (0,1) and (1,1).
    for (const auto& t : titulo) {
        lt->addWidget(new QLabel(QString::fromUtf8(t.rotulo), gbTitulo), 0, i);
        lt->addWidget(t.w, 1, i);
        ++i;
    }

    // Taxes of the service invoices: the finance record of the company.
    dsFinCliente = new qv::data::TDataSource(this);
    // The dataset is bound once. tsDadosFinanceiroShow later closes and reopens this same dataset
    // for the current company, so the controls need no new binding.
    dsFinCliente->SetDataSet(cdsFinCliente());
    gbRPSImpostos = new QGroupBox(QStringLiteral("RPS e Impostos"), tab);
    gbRPSImpostos->setObjectName(QStringLiteral("gbRPSImpostos"));
    auto* lr = new QGridLayout(gbRPSImpostos);
    // One entry gives one grid column: label, rate and retention box. The column spans of 5 used
    // further down match the five entries, so a sixth tax needs wider spans as well.
    const struct {
        const char* rotulo;
        QLatin1String taxa;
        const char* marca;
        const char* nome;
        QLatin1String retem;
    } taxas[] = {
        {"INSS", F::FIN_INSS, "chkRetemINSS", "Retem INSS", F::FIN_RETEMINSS},
        {"CSSL", F::FIN_CSSL, "chkRetemCSSL", "Retem CSSL", F::FIN_RETEMCSSL},
        {"COFINS", F::FIN_COFINS, "chkRetemCOFINS", "Retem COFINS", F::FIN_RETEMCOFINS},
        {"PIS", F::FIN_PIS, "chkRetemPIS", "Retem PIS", F::FIN_RETEMPIS},
        {"IRRF", F::FIN_IRRF, "chkRetemIRRF", "Retem IRRF", F::FIN_RETEMIRRF},
    };
    QList<QWidget*> dependentes;
    i = 0;
    for (const auto& t : taxas) {
        auto* taxa = new qv::ui::TDBCalcEdit(gbRPSImpostos);
        taxa->setObjectName(QStringLiteral("edt") + t.taxa);
        taxa->SetDataSource(dsFinCliente);
        taxa->SetDataField(t.taxa);
        auto* marca = new qv::ui::TDBCheckBox(QString::fromUtf8(t.nome), gbRPSImpostos);
        marca->setObjectName(QLatin1String(t.marca));
        marca->SetDataSource(dsFinCliente);
        marca->SetDataField(t.retem);
        // The box stores 1 when ticked and 0 when not, as do the other check boxes of this group.
        marca->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        lr->addWidget(new QLabel(QLatin1String(t.rotulo), gbRPSImpostos), 0, i);
        lr->addWidget(taxa, 1, i);
        lr->addWidget(marca, 2, i);
        // Controls collected here follow the "Ignorar parâmetros gerais" box: they are tagged
        // below and switched on and off together.
        dependentes << taxa << marca;
        ++i;
    }
    auto* retemISS = new qv::ui::TDBCheckBox(QStringLiteral("Retem ISS"), gbRPSImpostos);
    retemISS->setObjectName(QStringLiteral("chkRetemISS"));
    retemISS->SetDataSource(dsFinCliente);
    retemISS->SetDataField(F::FIN_RETISS);
    retemISS->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    chkIgnorarParametro = new qv::ui::TDBCheckBox(QStringLiteral("Ignorar parâmetros gerais"), gbRPSImpostos);
    chkIgnorarParametro->setObjectName(QStringLiteral("chkIgnorarParametro"));
    chkIgnorarParametro->SetDataSource(dsFinCliente);
    chkIgnorarParametro->SetDataField(F::FINIGNORAPARAMETRO);
    chkIgnorarParametro->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    auto* servicos = new qv::data::TDataSource(this);
    servicos->SetDataSet(nomesConsulta::cdsServicoNFSE::De(dmArqConsulta));
    // This list comes from the query module and not from the finance module, so its source exists
    // in both cases. Without finance the box is therefore disabled explicitly further down, along
    // with the other dependents.
    lcbServico = lookup(gbRPSImpostos, "lcbServico", dsFinCliente, F::FINSERVICOPADRAO, servicos,
        nomesConsulta::cdsServicoNFSE::Campo::SERCODIGO, QStringLiteral("SERCODIGO;SERDESCRICAO;SERTRIBUTACAO"));
    auto* descricaoRPS = new qv::ui::TDBEdit(gbRPSImpostos);
    descricaoRPS->setObjectName(QStringLiteral("edtDescricaoRPS"));
    descricaoRPS->SetDataSource(dsFinCliente);
    descricaoRPS->SetDataField(F::FINDESCRICAORPS);
    lr->addWidget(retemISS, 3, 0);
    lr->addWidget(chkIgnorarParametro, 3, 1, 1, 2);
    lr->addWidget(new QLabel(QStringLiteral("Serviço"), gbRPSImpostos), 4, 0);
    lr->addWidget(lcbServico, 5, 0, 1, 5);
    lr->addWidget(new QLabel(QStringLiteral("Descrição do RPS"), gbRPSImpostos), 6, 0);
    lr->addWidget(descricaoRPS, 7, 0, 1, 5);
    dependentes << retemISS << lcbServico << descricaoRPS;
    // The tag is what chkIgnorarParametroPropertiesChange searches for. The box that rules the
    // group is not tagged, because otherwise unticking it would disable it and nobody could tick
    // it again.
    for (QWidget* w : dependentes)
        w->setProperty("qvDependeIgnorar", true);
    lblFinanceiroIndisponivel = new QLabel(gbRPSImpostos);
    lblFinanceiroIndisponivel->setObjectName(QStringLiteral("lblFinanceiroIndisponivel"));
    lblFinanceiroIndisponivel->setWordWrap(true);
    lr->addWidget(lblFinanceiroIndisponivel, 8, 0, 1, 5);
    if (!fin) {
        // The finance subsystem keeps these records; without it the group only says so.
        lblFinanceiroIndisponivel->setText(qv::core::RecursoIndisponivel(QStringLiteral("TdmArqFinanceiro")));
        gbTitulo->setToolTip(lblFinanceiroIndisponivel->text());
        // These controls stay disabled: without the finance dataset
        // chkIgnorarParametroPropertiesChange returns before it enables anything.
        for (QWidget* w : dependentes)
            w->setEnabled(false);
        chkIgnorarParametro->setEnabled(false);
    } else {
        lblFinanceiroIndisponivel->hide();
    }
    // A toggled signal also comes when the dataset loads another value into the box, so the group
    // follows the record as well as the mouse. It does not come when the new value equals the old
    // one, which is why tsDadosFinanceiroShow calls the handler itself.
    connect(chkIgnorarParametro, &QCheckBox::toggled, this,
        [this] { TfrmPadrao::Protegido([this] { chkIgnorarParametroPropertiesChange(); }); });

    // The remarks are a field of the company, so they are left out of the tagged controls and stay
    // usable without the finance module or with the box unticked.
    auto* obs = new QWidget(tab);
    auto* lo = new QVBoxLayout(obs);
    lo->setContentsMargins(0, 0, 0, 0);
    lo->addWidget(new QLabel(QStringLiteral("Observação"), obs));
    auto* mmoObs = new qv::ui::TDBMemo(obs);
    mmoObs->setObjectName(QStringLiteral("mmoObsFinanceira"));
    mmoObs->SetDataSource(dados);
    mmoObs->SetDataField(nomesEmpresa::cdsEmpresa::Campo::EMPOBSFINANCEIRA);
    mmoObs->setMaximumHeight(70);
    lo->addWidget(mmoObs);

    // Before the stretch the blocks' tab ends with.
    int pos = lay->count();
    // With three widgets and a closing stretch the count is 4 and item 3 is the spacer, so pos
    // becomes 3; the blocks take places 3, 4 and 5 and the stretch moves to 6. On a new, empty
    // layout pos stays 0.
    if (pos > 0 && lay->itemAt(pos - 1)->spacerItem())
        --pos;
    lay->insertWidget(pos, gbTitulo);
    lay->insertWidget(pos + 1, gbRPSImpostos);
    lay->insertWidget(pos + 2, obs);
}

// Fills the choices of the lookup boxes. The finance lists are passed over when the module or a
// list is missing, while the service list is read in any case.
void TAbasFaturamentoCliente::abreListasFinanceiro()
{
    qv::ui::TBusyCursor espera;
    if (TModuloDados* fin = moduloFinanceiro())
        for (const char* n :
            {"cdsListaContaCorrente", "cdsListaCentroCusto", "cdsListaCondPagamento", "cdsListaCategoria"})
            if (TClientDataSet* l = fin->AchaDataSet(QLatin1String(n))) {
                // The list is closed so that the parameter set next takes effect on the new Open.
                // The parameter's name is taken from cdsListaContaCorrente for all four, so a list
                // added to this loop must have a parameter of the same name.
                l->Close();
                // Every one of these lists is read for the customer.
                l->Params().ParamByName(nfin::cdsListaContaCorrente::Param::CLICODIGO).SetValue(Sessao.CliCodigo);
                l->Open();
            }
    const auto servicos = nomesConsulta::cdsServicoNFSE::De(dmArqConsulta);
    servicos->Close();
    servicos.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    servicos.Params().SERDESCRICAO().SetValue(QString());
    servicos->Open();
}

void TAbasFaturamentoCliente::tsDadosFinanceiroShow()
{
    qv::ui::TBusyCursor espera;
    // Code 0 means the company has not been saved. The finance record is keyed by the company
    // code, so there is nothing yet to attach it to.
    if (CodigoEmpresa() == 0) {
        MensagemErro(QStringLiteral("É necessário gravar o cliente antes de lançar informações financeira"),
            QStringLiteral("Atenção"));
        return;
    }
    const nfin::cdsFinCliente fin(cdsFinCliente());
    // No message is needed here, because the label in the tax group already says that the finance
    // subsystem is unavailable.
    if (!fin)
        return;
    fin->Close();
    fin.Params().EMPCODIGO().SetValue(CodigoEmpresa());
    fin->Open();
    // A company without a finance record gets one in memory, keyed by its own code: company 57
    // gives FIN_CODIGO 57. The row stays in Insert, so GravaFinanceiro posts it on leaving the tab
    // even if the user typed nothing.
    if (fin->IsEmpty()) {
        fin->Append();
        fin.FIN_CODIGO()->SetValue(CodigoEmpresa());
        fin.FIN_NUCLEO()->SetValue(CamposEmpresa().NUCCODIGO()->Value());
    }
    // Going from one company to another whose box has the same state sends no toggled signal, so
    // the group is brought in line here.
    chkIgnorarParametroPropertiesChange();
}

void TAbasFaturamentoCliente::chkIgnorarParametroPropertiesChange()
{
    // Returning early keeps the disabled state that montaDadosFinanceiro set for a program without
    // the finance module.
    if (!cdsFinCliente())
        return;
    const bool ligado = chkIgnorarParametro->isChecked();
    // The search goes through all descendants of the group. A widget without the tag yields an
    // invalid variant, which reads as false, so labels and the ruling box are passed over. Ticked
    // means the company uses its own rates, hence they become editable.
    for (QWidget* w : gbRPSImpostos->findChildren<QWidget*>())
        if (w->property("qvDependeIgnorar").toBool())
            w->setEnabled(ligado);
}

void TAbasFaturamentoCliente::GravaFinanceiro()
{
    TClientDataSet* fin = cdsFinCliente();
    // Covers the three cases with nothing to save: no finance module, a dataset not opened yet,
    // and a record that was only looked at.
    if (!fin || !fin->Active() || !Editando(fin))
        return;
    // Post only puts the row in the local change log; ApplyUpdates sends it to the server, and 0
    // means no error is tolerated.
    fin->Post();
    fin->ApplyUpdates(0);
}

// --- "Exames" --------------------------------------------------------------------------

void TAbasFaturamentoCliente::montaExames()
{
    using C = nomesEmpresa::cdsEmpExame::Campo;
    QWidget* tab = abas_.tsExames;
    auto* lay = new QVBoxLayout(tab);
    const nomesEmpresa::cdsEmpExame ds(dmArqAdmCadEmpresa->cdsEmpExame);
    QHBoxLayout* b = barra(lay);
    btnIncExame = botao(tab, b, "btnIncExame", QStringLiteral("Novo"), 3001002, 0, [this] { btnIncExameClick(); });
    btnAltExame = botao(tab, b, "btnAltExame", QStringLiteral("Editar"), 3001002, 2, [this] { btnAltExameClick(); });
    btnExcExame = botao(tab, b, "btnExcExame", QStringLiteral("Excluir"), 3001002, 3, [this] { btnExcExameClick(); });
    btnLerAssinaEmpExames = botaoAssinatura(tab, b, "btnLerAssinaEmpExames", ds);
    b->addStretch(1);
    grdEmpExame = grade(tab, lay, "grdEmpExame", ds);
    grdEmpExame->AddColumn(C::EXACODIGO, QString(), 70);
    grdEmpExame->AddColumn(C::EXACBHPM, QString(), 100);
    grdEmpExame->AddColumn(C::EXANOMECOMERCIAL, QString(), 320);
    grdEmpExame->AddColumn(C::EXADESCONTO, QStringLiteral("Desconto"), 90);
    grdEmpExame->AddColumn(C::EXAVALORCLIENTE, QString(), 110);
    grdEmpExame->AddColumn(C::EXAVALOR, QString(), 110);
    colunaOculta(grdEmpExame, C::EXAAUTORIZA);
    // A row is red with white text only when EXAAUTORIZA holds 0. A null keeps the normal colours,
    // and the explicit null test is needed because a null variant would also convert to 0.
    grdEmpExame->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        const QVariant a = g->Valor(row, C::EXAAUTORIZA);
        if (!a.isNull() && a.toInt() == 0) {
            fundo = QColor(244, 66, 66);
            texto = Qt::white;
        }
    };
}

void TAbasFaturamentoCliente::tsExamesShow()
{
    AbreDaEmpresa(dmArqAdmCadEmpresa->cdsEmpExame);
}

void TAbasFaturamentoCliente::btnIncExameClick()
{
    // The checks run from left to right and stop at the first that fails. Exams pass just "M" to
    // ValidaServico, while extra and recurring charges also pass "S" and "A".
    if (!form_->EmpresaGravada() || !form_->ValidaServico({QStringLiteral("M")}) || !form_->EmpresaAtiva())
        return;
    if (!empresa()->Active())
        return;
    const nomesEmpresa::cdsEmpExame ds(dmArqAdmCadEmpresa->cdsEmpExame);
    // The list may still be closed at this point, and a row can be appended only to an open
    // dataset.
    if (!ds->Active())
        AbreDaEmpresa(ds);
    ds->Append();
    // The company code is written before the dialog opens, so the row it receives already belongs
    // to the company on screen.
    ds.EMPCODIGO()->SetValue(CodigoEmpresa());
    mostraDialogo(qv::contratos::financeiro::TelaEmpExameManut, ds, true);
}

void TAbasFaturamentoCliente::btnAltExameClick()
{
    if (!form_->EmpresaAtiva())
        return;
    const nomesEmpresa::cdsEmpExame ds(dmArqAdmCadEmpresa->cdsEmpExame);
    // Both datasets are tested before Edit, so an empty list or a closed company leaves no dataset
    // in an editing state.
    if (!empresa()->Active() || !TemLinhas(ds))
        return;
    ds->Edit();
    mostraDialogo(qv::contratos::financeiro::TelaEmpExameManut, ds, true);
}

void TAbasFaturamentoCliente::btnExcExameClick()
{
    if (!form_->EmpresaAtiva())
        return;
    const nomesEmpresa::cdsEmpExame ds(dmArqAdmCadEmpresa->cdsEmpExame);
    // The question is asked only when the list has rows, and answering no leaves the dataset as it
    // was.
    if (TemLinhas(ds) && MsgConfirma(QStringLiteral("Confirma a Exclusão do Registro?")))
        TAbaLista::AplicaExclusao(ds);
}

// --- "Adicionais de Faturamento" ---------------------------------------------------------

void TAbasFaturamentoCliente::montaAdicionais()
{
    using C = nomesEmpresa::cdsEmpFaturamento::Campo;
    QWidget* tab = abas_.tsAdicionais;
    auto* lay = new QVBoxLayout(tab);
    const nomesEmpresa::cdsEmpFaturamento ds(dmArqAdmCadEmpresa->cdsEmpFaturamento);
    QHBoxLayout* b = barra(lay);
    btnInFatFix = botao(tab, b, "btnInFatFix", QStringLiteral("Novo"), 3001007, 0, [this] { btnInFatFixClick(); });
    btnAltFatT = botao(tab, b, "btnAltFatT", QStringLiteral("Editar"), 3001007, 2, [this] { btnAltFatTClick(); });
    btnExcFaturamento = botao(
        tab, b, "btnExcFaturamento", QStringLiteral("Excluir"), 3001007, 3, [this] { btnExcFaturamentoClick(); });
    btnLerAssinaAdicionalFatura = botaoAssinatura(tab, b, "btnLerAssinaAdicionalFatura", ds);
    b->addStretch(1);
    grdEmpFaturamento = grade(tab, lay, "grdEmpFaturamento", ds);
    grdEmpFaturamento->AddColumn(C::FATDATA, QString(), 110);
    grdEmpFaturamento->AddColumn(C::FATDESCRICAO, QString(), 420);
    grdEmpFaturamento->AddColumn(C::FATQUANTIDADE, QString(), 100);
    grdEmpFaturamento->AddColumn(C::FATVALOR, QString(), 130);
}

void TAbasFaturamentoCliente::tsFaturamentoShow()
{
    AbreDaEmpresa(dmArqAdmCadEmpresa->cdsEmpFaturamento);
}

namespace {

// Whether the server takes changes dated on `data` for the company ("N": the
// period is already billed).
bool periodoAberto(const QVariant& data)
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // Any answer other than "N" counts as open. The server is asked at each click instead of
    // trusting the loaded list, since the period may have been billed after the list was read.
    return proxy.Faturamento(CodigoEmpresa(), data.toDateTime()) != QLatin1String("N");
}

} // namespace

void TAbasFaturamentoCliente::btnInFatFixClick()
{
    if (!form_->EmpresaGravada()
        || !form_->ValidaServico({QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("A")}))
        return;
    // The block is tested before the row is appended, so a refusal has nothing to undo.
    if (bloqueada(QStringLiteral("Não é possível cadastrar adicionais de faturamento"), false)
        || !form_->EmpresaAtiva())
        return;
    const nomesEmpresa::cdsEmpFaturamento ds(dmArqAdmCadEmpresa->cdsEmpFaturamento);
    if (!ds->Active())
        AbreDaEmpresa(ds);
    ds->Append();
    ds.EMPCODIGO()->SetValue(CodigoEmpresa());
    ds.FATCODIGO()->SetValue(0);
    mostraDialogo(qv::contratos::financeiro::TelaEmpFaturamento, ds, true);
}

void TAbasFaturamentoCliente::btnAltFatTClick()
{
    if (!form_->EmpresaAtiva())
        return;
    if (bloqueada(QStringLiteral("Não é possível editar adicionais de faturamento"), false))
        return;
    const nomesEmpresa::cdsEmpFaturamento ds(dmArqAdmCadEmpresa->cdsEmpFaturamento);
    if (!TemLinhas(ds))
        return;
    // This check comes last because it needs the date of the current row and a call to the server.
    // Edit follows only when it passes, so a refused change leaves the row untouched.
    if (!periodoAberto(ds.FATDATA()->Value())) {
        MsgInformacao(QStringLiteral(
            "Não é possivel alterar o registro adicional de faturamento, período com faturamento já fechado."));
        return;
    }
    ds->Edit();
    mostraDialogo(qv::contratos::financeiro::TelaEmpFaturamento, ds, true);
}

void TAbasFaturamentoCliente::btnExcFaturamentoClick()
{
    if (!form_->EmpresaAtiva(true))
        return;
    const nomesEmpresa::cdsEmpFaturamento ds(dmArqAdmCadEmpresa->cdsEmpFaturamento);
    if (!TemLinhas(ds))
        return;
    // The period is checked before the confirmation, so the user is not asked about a deletion
    // that will then be refused.
    if (!periodoAberto(ds.FATDATA()->Value())) {
        MensagemErro(
            QStringLiteral(
                "Não é possivel excluir o registro adicional de faturamento, período com faturamento já fechado."),
            QStringLiteral("Atenção"));
        return;
    }
    if (MsgConfirma(QStringLiteral("Confirma a exclusão do Adicional do Faturamento?")))
        TAbaLista::AplicaExclusao(ds);
}

// --- "Faturamento Recorrente" -------------------------------------------------------------

int TAbasFaturamentoCliente::FaturamentoAtivo(const QVariant& dataFinal, const QDate& hoje)
{
    // A charge without a final date runs on with no end and counts as active.
    if (dataFinal.isNull() || !dataFinal.isValid())
        return 1;
    const QDate fim = dataFinal.toDateTime().date();
    // The final date itself is already inactive: with a final date of 10 March the result is 1 on
    // 9 March and 0 from 10 March on. The condition covers both tests, so a date that cannot be
    // read also gives 1.
    return fim.isValid() && hoje >= fim ? 0 : 1;
}

void TAbasFaturamentoCliente::montaFaturamentoFixo()
{
    using C = nomesEmpresa::cdsEmpFaturamentoFixo::Campo;
    QWidget* tab = abas_.tsFatFixo;
    auto* lay = new QVBoxLayout(tab);
    const nomesEmpresa::cdsEmpFaturamentoFixo ds(dmArqAdmCadEmpresa->cdsEmpFaturamentoFixo);
    QHBoxLayout* b = barra(lay);
    btnIncFatFixo
        = botao(tab, b, "btnIncFatFixo", QStringLiteral("Novo"), 3001008, 0, [this] { btnIncFatFixoClick(); });
    btnAltFatFixo
        = botao(tab, b, "btnAltFatFixo", QStringLiteral("Editar"), 3001008, 2, [this] { btnAltFatFixoClick(); });
    btnExcFatFixo
        = botao(tab, b, "btnExcFatFixo", QStringLiteral("Excluir"), 3001008, 3, [this] { btnExcFatFixoClick(); });
    // A click on the button shows the signature of the current row, while the price adjustment is
    // an entry of its drop-down menu.
    btnOpcoes = botao(
        tab, b, "btnOpcoes", QStringLiteral("Opções"), 1, -1, [ds] { MostraAssinatura(AssinaturaDaLinha(ds)); });
    auto* menu = new QMenu(btnOpcoes);
    Reajustarfaturamentorecorrente1 = menu->addAction(QStringLiteral("Reajustar faturamento recorrente"));
    Reajustarfaturamentorecorrente1->setObjectName(QStringLiteral("Reajustarfaturamentorecorrente1"));
    btnOpcoes->SetDropDownMenu(menu);
    b->addStretch(1);
    grdEmpFaturamentoFixo = grade(tab, lay, "grdEmpFaturamentoFixo", ds);
    grdEmpFaturamentoFixo->AddColumn(C::FATDESCRICAO, QString(), 300);
    grdEmpFaturamentoFixo->AddColumn(C::EMPRAZAOSOCIALINTEGRACAO, QString(), 260);
    grdEmpFaturamentoFixo->AddColumn(C::FATDATA, QString(), 120);
    grdEmpFaturamentoFixo->AddColumn(C::FATDATAFINAL, QStringLiteral("Final Cobrança"), 120);
    grdEmpFaturamentoFixo->AddColumn(C::FATVALOR, QString(), 130);
    colunaOculta(grdEmpFaturamentoFixo, C::FATATIVO);
    // Active items, with FATATIVO above 0, are painted green; null and 0 keep the normal colours.
    // The legend below uses the same RGB values, so the two have to be changed together.
    grdEmpFaturamentoFixo->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        const QVariant a = g->Valor(row, C::FATATIVO);
        if (!a.isNull() && a.toInt() > 0) {
            fundo = QColor(200, 230, 201);
            texto = Qt::black;
        }
    };
    auto* legenda = new QWidget(tab);
    auto* ll = new QHBoxLayout(legenda);
    ll->setContentsMargins(0, 4, 0, 0);
    auto* cor = new QLabel(legenda);
    cor->setFixedSize(14, 14);
    // A label does not paint its background by itself, so without this the palette colour set
    // below would not show.
    cor->setAutoFillBackground(true);
    QPalette p = cor->palette();
    p.setColor(QPalette::Window, QColor(200, 230, 201));
    cor->setPalette(p);
    cor->setFrameShape(QFrame::Box);
    ll->addWidget(cor);
    ll->addWidget(new QLabel(QStringLiteral("Faturamento recorrente ativo"), legenda));
    ll->addStretch(1);
    lay->addWidget(legenda);
    TfrmPadrao::LigaAcao(
        Reajustarfaturamentorecorrente1, this, &TAbasFaturamentoCliente::Reajustarfaturamentorecorrente1Click);
}

void TAbasFaturamentoCliente::tsFaturamentoFixoShow()
{
    const nomesEmpresa::cdsEmpFaturamentoFixo ds(dmArqAdmCadEmpresa->cdsEmpFaturamentoFixo);
    AbreDaEmpresa(ds);
    // Each item's active flag follows its final date; every item is written again.
    const QDate hoje = qv::sys::Clock::today();
    // The loop moves the cursor through the whole list, and the grid would follow each step. The
    // guard switches the controls on again even when an exception leaves the loop.
    ds->DisableControls();
    const auto reativa = qScopeGuard([ds] { ds->EnableControls(); });
    {
        ds->First();
        while (!ds->Eof()) {
            ds->Edit();
            // The flag depends on the day as well as on the data, so it can go out of date without
            // anybody editing the item. One value of `hoje` serves all rows, which keeps the list
            // consistent around midnight.
            ds.FATATIVO()->SetValue(FaturamentoAtivo(ds.FATDATAFINAL()->Value(), hoje));
            ds->Post();
            // A refusal is shown by the company module; that item keeps its stored value and the loop goes on.
            if (ds->ApplyUpdates(0) > 0 || ds->ChangeCount() > 0) {
                // CancelUpdates can move the cursor. The row number is restored so that Next goes
                // on from the refused item and does not repeat or skip others.
                const int linha = ds->RecNo();
                ds->CancelUpdates();
                ds->SetRecNo(linha);
            }
            ds->Next();
        }
        // Brings the cursor back from the end, so the grid shows the list from its first item.
        ds->First();
    }
}

void TAbasFaturamentoCliente::btnIncFatFixoClick()
{
    if (!form_->EmpresaGravada()
        || !form_->ValidaServico({QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("A")}))
        return;
    if (bloqueada(QStringLiteral("Não é possível cadastrar faturamento fixo"), false) || !form_->EmpresaAtiva())
        return;
    // A missing type is read as 0 and passes. Types 2 and 3 are refused at once, type 4 depends on
    // its third party, and the remaining types go straight to the new row.
    const int tipo = CamposEmpresa().TPEEMPRESA()->IsNull() ? 0 : CamposEmpresa().TPEEMPRESA()->AsInteger();
    if (tipo == 2 || tipo == 3) {
        MsgInformacao(QStringLiteral("Esse registro só pode ser cadastrado em empresas administradas ou em terceiras "
                                     "com faturamento de administradas"));
        return;
    }
    if (tipo == 4) {
        const QString recusa = QStringLiteral(
            "Esse registro só pode ser cadastrado em empresas terceiras com faturamento de administradas");
        // A company of type 4 has to name its third party, as the billing kind tested below is
        // read from that record.
        if (CamposEmpresa().TERCODIGO()->IsNull()) {
            MsgInformacao(recusa);
            return;
        }
        const nomesEmpresa::cdsTerceiro ter(dmArqAdmCadEmpresa->cdsTerceiro);
        ter->Close();
        ter.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
        // TIPOPARAMETRO tells the provider to search by TERCODIGO, the parameter set on the next
        // line.
        ter.Params().TIPOPARAMETRO().SetValue(nomesEmpresa::dspTerceiro::TIPOPARAMETRO::TERCODIGO);
        ter.Params().TERCODIGO().SetValue(CamposEmpresa().TERCODIGO()->AsInteger());
        ter->Open();
        // A third party found with TERTIPOFATURAMENTO 1 is refused, and one found with 0 goes on
        // to the new row.
        if (!ter->IsEmpty() && ter.TERTIPOFATURAMENTO()->AsInteger() != 0) {
            MsgInformacao(recusa);
            return;
        }
    }
    const nomesEmpresa::cdsEmpFaturamentoFixo ds(dmArqAdmCadEmpresa->cdsEmpFaturamentoFixo);
    if (!ds->Active())
        AbreDaEmpresa(ds);
    // Company, code and kind are filled in before the dialog opens. FATTIPO is fixed at 1 here,
    // whereas the adjustment further down copies it from the detail row.
    ds->Append();
    ds.EMPCODIGO()->SetValue(CodigoEmpresa());
    ds.FATCODIGO()->SetValue(0);
    ds.FATTIPO()->SetValue(1);
    mostraDialogo(qv::contratos::financeiro::TelaEmpFaturamentoFixo, ds, true);
}

void TAbasFaturamentoCliente::btnAltFatFixoClick()
{
    if (!form_->EmpresaAtiva())
        return;
    if (bloqueada(QStringLiteral("Não é possível cadastrar faturamento fixo"), false))
        return;
    const nomesEmpresa::cdsEmpFaturamentoFixo ds(dmArqAdmCadEmpresa->cdsEmpFaturamentoFixo);
    if (!TemLinhas(ds))
        return;
    ds->Edit();
    mostraDialogo(qv::contratos::financeiro::TelaEmpFaturamentoFixo, ds, true);
}

void TAbasFaturamentoCliente::btnExcFatFixoClick()
{
    if (!form_->EmpresaAtiva(true))
        return;
    // The block is reported in an error box on deletion; adding and editing report it in an
    // information box.
    if (bloqueada(QStringLiteral("Não é possível cadastrar faturamento fixo"), true))
        return;
    const nomesEmpresa::cdsEmpFaturamentoFixo ds(dmArqAdmCadEmpresa->cdsEmpFaturamentoFixo);
    if (TemLinhas(ds) && MsgConfirma(QStringLiteral("Confirma a exclusão do Faturamento?")))
        TAbaLista::AplicaExclusao(ds);
}

void TAbasFaturamentoCliente::Reajustarfaturamentorecorrente1Click()
{
    const nomesEmpresa::cdsEmpFaturamentoFixo ds(dmArqAdmCadEmpresa->cdsEmpFaturamentoFixo);
    // The adjustment starts from the selected item, so an empty list has nothing to offer. The
    // user is told, because the menu entry can be chosen at any time.
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Não há faturamento recorrente para reajustar"));
        return;
    }
    const nomesEmpresa::cdsEmpFatFixoDet det(dmArqAdmCadEmpresa->cdsEmpFatFixoDet);
    det->Close();
    // The keys are read from the selected item before the Append below. After it the current row
    // of `ds` is the new one, and the code of the chosen item could no longer be read there.
    det.Params().EMPCODIGO().SetValue(ds.EMPCODIGO()->AsInteger());
    det.Params().FATCODIGO().SetValue(ds.FATCODIGO()->AsInteger());
    det->Open();
    if (det->IsEmpty())
        return;
    ds->Append();
    // The new row takes company and kind from the detail record, since `ds` now stands on the row
    // being filled. Its code starts at 0 instead of the code of the adjusted item.
    ds.EMPCODIGO()->SetValue(det.EMPCODIGO()->Value());
    ds.FATCODIGO()->SetValue(0);
    ds.FATTIPO()->SetValue(det.FATTIPO()->Value());
    mostraDialogo(qv::contratos::financeiro::TelaAjusteFatFixo, ds, false);
    // The detail record stays open while the dialog runs and is dropped once it has closed.
    TAbaLista::Descarta(det);
}

// --- "Serviços" and "Controle de Faturamento" ------------------------------------------------

void TAbasFaturamentoCliente::montaServicos()
{
    using C = nomesEmpresa::cdsEmpServicos::Campo;
    QWidget* tab = abas_.tsServicos;
    auto* lay = new QVBoxLayout(tab);
    grdEmpServicos = grade(tab, lay, "grdEmpServicos", dmArqAdmCadEmpresa->cdsEmpServicos);
    grdEmpServicos->AddColumn(C::SERDESCRICAO, QStringLiteral("Descrição do Serviço"), 300);
    grdEmpServicos->AddColumn(C::SERVALOR, QStringLiteral("Valor"), 110);
    grdEmpServicos->AddColumn(C::SERDESCONTO, QStringLiteral("Desconto"), 90);
    grdEmpServicos->AddColumn(C::SERDTFATURAMENTO, QStringLiteral("Data de Faturamento"), 140);
    grdEmpServicos->AddColumn(C::SERCODINTEGRACAO, QString(), 120);
    grdEmpServicos->AddColumn(C::SERNOMECOMERCIAL, QStringLiteral("Nome do Serviço"), 300);
    // The services are for viewing only: the tab has no buttons, and without edit triggers a click
    // or key does not open an editor in a cell.
    grdEmpServicos->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TAbasFaturamentoCliente::tsServicosShow()
{
    AbreDaEmpresa(dmArqAdmCadEmpresa->cdsEmpServicos);
}

void TAbasFaturamentoCliente::montaContFaturamento()
{
    using C = nomesEmpresa::cdsEmpContFaturamento::Campo;
    QWidget* tab = abas_.tsContFaturamento;
    auto* lay = new QVBoxLayout(tab);
    const nomesEmpresa::cdsEmpContFaturamento ds(dmArqAdmCadEmpresa->cdsEmpContFaturamento);
    // Billing periods can only be deleted from this tab. The deletion has its own path, through
    // the movement dialog, so there are no buttons to add or edit.
    QHBoxLayout* b = barra(lay);
    btnExcContFaturamento = botao(tab, b, "btnExcContFaturamento", QStringLiteral("Excluir"), 3001013, 3,
        [this] { btnExcContFaturamentoClick(); });
    btnLerAssinaContFaturamento = botaoAssinatura(tab, b, "btnLerAssinaContFaturamento", ds);
    b->addStretch(1);
    grdEmpContFaturamento = grade(tab, lay, "grdEmpContFaturamento", ds);
    grdEmpContFaturamento->AddColumn(C::FATDATAINICIAL, QString(), 130);
    grdEmpContFaturamento->AddColumn(C::FATDATAFINAL, QString(), 130);
    grdEmpContFaturamento->AddColumn(C::FATVALOR, QString(), 140);
}

void TAbasFaturamentoCliente::tsControleFaturamentoShow()
{
    AbreDaEmpresa(dmArqAdmCadEmpresa->cdsEmpContFaturamento);
}

void TAbasFaturamentoCliente::btnExcContFaturamentoClick()
{
    if (!form_->ValidaServico({QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("A")})
        || !form_->EmpresaAtiva())
        return;
    const nomesEmpresa::cdsEmpContFaturamento ds(dmArqAdmCadEmpresa->cdsEmpContFaturamento);
    // The movement is prepared only after the user has confirmed, so a no leaves neither a
    // movement row nor a changed list.
    if (!TemLinhas(ds) || !MsgConfirma(QStringLiteral("Confirma a exclusão do registro?")))
        return;
    // The flag is lowered before each attempt. Otherwise the approval of an earlier deletion would
    // still stand and this one would pass even after the dialog is cancelled.
    form_->ConfirmaExc = false;
    const auto mov = nomesGeral::cdsMovimentacao::De(dmArqCadastroGeral);
    mov->Close();
    mov.Params().EMPCODIGO().SetValue(CodigoEmpresa());
    mov.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    mov->Open();
    // The row has to be pending before the dialog is built, because TfrmEmpMovimentacao works on
    // the current row of this dataset and does not append one.
    mov->Append();
    mov.MOVCODIGO()->SetValue(0);
    mov.EMPCODIGO()->SetValue(CodigoEmpresa());
    mov.EMPRAZAOSOCIAL()->SetValue(CamposEmpresa().EMPRAZAOSOCIAL()->AsString());
    mov.USUCODIGO()->SetValue(Sessao.UsuCodigo);
    mov.MOVTITULO()->SetValue(QStringLiteral("Exclusão no Controle de Faturamento"));
    // The description is suggested with the user's name. MOVMOTIVO is not filled in, and since the
    // dialog refuses an empty reason, the user has to type one.
    mov.MOVDESCRICAO()->SetValue(QStringLiteral("Exclusão no Controle de Faturamento pelo usuário ") + Sessao.UsuNome);
    // A provisional date, replaced by the server's when the dialog saves.
    mov.MOVDATE()->SetValue(qv::sys::Clock::now());
    {
        // However the dialog ends, no movement row stays pending.
        const auto descarta = qScopeGuard([mov] { TAbaLista::Descarta(mov); });
        // The dialog is declared after the guard and is therefore destroyed before the guard
        // discards the row, so no control is still bound to it by then.
        TfrmEmpMovimentacao dialogo(nullptr);
        dialogo.LightBox();
    }
    // The period is deleted only after the movement has been accepted by the server. Closing the
    // dialog in another way leaves the flag false and the list unchanged.
    if (form_->ConfirmaExc)
        TAbaLista::AplicaExclusao(ds);
}

// --- "Grupo de Faturamento" ---------------------------------------------------------------

void TAbasFaturamentoCliente::montaGrupoFaturamento()
{
    using C = nomesEmpresa::cdsGrupoFaturamento::Campo;
    QWidget* tab = abas_.tsGrupoFaturamento;
    auto* lay = new QVBoxLayout(tab);
    const nomesEmpresa::cdsGrupoFaturamento ds(dmArqAdmCadEmpresa->cdsGrupoFaturamento);
    QHBoxLayout* b = barra(lay);
    btnIncGrupoFaturamento = botao(tab, b, "btnIncGrupoFaturamento", QStringLiteral("Novo"), 3001021, 0,
        [this] { btnIncGrupoFaturamentoClick(); });
    btnAltGrupoFaturamento = botao(tab, b, "btnAltGrupoFaturamento", QStringLiteral("Editar"), 3001021, 2,
        [this] { btnAltGrupoFaturamentoClick(); });
    btnExcGrupoFaturamento = botao(tab, b, "btnExcGrupoFaturamento", QStringLiteral("Excluir"), 3001021, 3,
        [this] { btnExcGrupoFaturamentoClick(); });
    cxButton1 = botaoAssinatura(tab, b, "cxButton1", ds);
    b->addStretch(1);
    grdGrupoFaturamento = grade(tab, lay, "grdGrupoFaturamento", ds);
    grdGrupoFaturamento->AddColumn(C::GRFDESCRICAO, QStringLiteral("Descrição"), 500);
}

void TAbasFaturamentoCliente::tsGrupoFaturamentoShow()
{
    AbreDaEmpresa(dmArqAdmCadEmpresa->cdsGrupoFaturamento);
}

void TAbasFaturamentoCliente::btnIncGrupoFaturamentoClick()
{
    // A group needs just a saved company; neither the service type nor the billing block is
    // tested, unlike for the charges.
    if (!form_->EmpresaGravada())
        return;
    const nomesEmpresa::cdsGrupoFaturamento ds(dmArqAdmCadEmpresa->cdsGrupoFaturamento);
    if (!ds->Active())
        AbreDaEmpresa(ds);
    ds->Append();
    // The new group is tied to the company before the dialog opens, which here is a plain modal
    // window without the light box.
    ds.EMPCODIGO()->SetValue(CodigoEmpresa());
    mostraDialogo(qv::contratos::financeiro::TelaGrupoFaturamentoManut, ds, false);
}

void TAbasFaturamentoCliente::btnAltGrupoFaturamentoClick()
{
    const nomesEmpresa::cdsGrupoFaturamento ds(dmArqAdmCadEmpresa->cdsGrupoFaturamento);
    // Edit and delete tell the user when the list is empty, where the exam and charge tabs simply
    // do nothing.
    if (!TemLinhas(ds)) {
        MensagemErro(QStringLiteral("Não existe registro para editar!"), QStringLiteral("Atenção"));
        return;
    }
    ds->Edit();
    mostraDialogo(qv::contratos::financeiro::TelaGrupoFaturamentoManut, ds, false);
}

void TAbasFaturamentoCliente::btnExcGrupoFaturamentoClick()
{
    const nomesEmpresa::cdsGrupoFaturamento ds(dmArqAdmCadEmpresa->cdsGrupoFaturamento);
    if (!TemLinhas(ds)) {
        MensagemErro(QStringLiteral("Não existe registro para excluir!"), QStringLiteral("Atenção"));
        return;
    }
    if (MsgConfirma(QStringLiteral("Deseha excluir o registro?")))
        TAbaLista::AplicaExclusao(ds);
}

// --- "Vendedores responsáveis" -------------------------------------------------------------

void TAbasFaturamentoCliente::montaVendedores()
{
    using C = nomesEmpresa::cdsVendedorCliente::Campo;
    QWidget* tab = abas_.tsVendedores;
    auto* lay = new QVBoxLayout(tab);
    const nomesEmpresa::cdsVendedorCliente ds(dmArqAdmCadEmpresa->cdsVendedorCliente);
    QHBoxLayout* b = barra(lay);
    btnIncVendedor
        = botao(tab, b, "btnIncVendedor", QStringLiteral("Novo"), 3001022, 0, [this] { btnIncVendedorClick(); });
    btnAltVendedor
        = botao(tab, b, "btnAltVendedor", QStringLiteral("Editar"), 3001022, 2, [this] { btnAltVendedorClick(); });
    btnExcVendedor
        = botao(tab, b, "btnExcVendedor", QStringLiteral("Excluir"), 3001022, 3, [this] { btnExcVendedorClick(); });
    btnAssinaturaVendedor = botaoAssinatura(tab, b, "btnAssinaturaVendedor", ds);
    b->addStretch(1);
    grdVendedorCliente = grade(tab, lay, "grdVendedorCliente", ds);
    grdVendedorCliente->AddColumn(C::USUNOME, QStringLiteral("Vendedor"), 380);
    grdVendedorCliente->AddColumn(C::PCCOMISSAO, QStringLiteral("% de comissão"), 120);
}

void TAbasFaturamentoCliente::tsVendedorClienteShow()
{
    // This list needs the company and its nucleus, so both parameters are set here, as text,
    // instead of going through AbreDaEmpresa. The method also serves as the reload after the
    // seller dialog.
    const nomesEmpresa::cdsVendedorCliente ds(dmArqAdmCadEmpresa->cdsVendedorCliente);
    ds->Close();
    ds.Params().EMPCODIGO().SetValue(QString::number(CodigoEmpresa()));
    ds.Params().NUCCODIGO().SetValue(QString::number(CamposEmpresa().NUCCODIGO()->AsInteger()));
    ds->Open();
}

namespace {

// The seller dialog of the commercial subsystem over the prepared row: true when
// it applied the row or was cancelled, false with the error in retorno.
// Not in the program yet: the user is told and the row is dropped.
bool modalVendedor(TClientDataSet* ds, QString& retorno, bool& disponivel)
{
    using qv::contratos::financeiro::ModalVendedorCliente;
    // Both "told that it is unavailable" and "dialog done" return true, and `disponivel` tells
    // them apart. In the first case the caller neither shows an error nor reads the list again.
    disponivel = qv::contratos::Disponivel<ModalVendedorCliente>();
    if (!disponivel) {
        TAbaLista::Descarta(ds);
        MsgInformacao(qv::core::RecursoIndisponivel(ModalVendedorCliente::Rotina()));
        return true;
    }
    // The contract carries the company and nucleus codes in and the error text out; the prepared
    // row itself is not passed along.
    ModalVendedorCliente vendedor;
    vendedor.pEmpCodigo = CodigoEmpresa();
    vendedor.pNucCodigo = CamposEmpresa().NUCCODIGO()->AsInteger();
    // A failure, thrown or told, leaves no row pending.
    auto descarta = qScopeGuard([ds] { TAbaLista::Descarta(ds); });
    const bool ok = qv::contratos::Chama(vendedor);
    retorno = vendedor.pRetorno;
    if (ok)
        descarta.dismiss();
    return ok;
}

// The seller dialog over the prepared row; afterwards the list is read again
// when the dialog exists, or the error is shown after the text `erro`.
void dialogoVendedor(TClientDataSet* ds, const QString& erro, const std::function<void()>& relista)
{
    QString retorno;
    bool disponivel = true;
    if (modalVendedor(ds, retorno, disponivel)) {
        // Reading the list again closes and reopens the dataset, so the grid shows what the server
        // holds, after a cancel as well. When the dialog does not exist, the row is already gone
        // and the list is unchanged.
        if (disponivel)
            relista();
        return;
    }
    MensagemErro(erro + retorno, QStringLiteral("Atenção"));
}

} // namespace

void TAbasFaturamentoCliente::btnIncVendedorClick()
{
    if (!form_->EmpresaGravada())
        return;
    const nomesEmpresa::cdsVendedorCliente ds(dmArqAdmCadEmpresa->cdsVendedorCliente);
    // The tab's own show method opens the list, since it sets both parameters the query needs.
    if (!ds->Active())
        tsVendedorClienteShow();
    // The copy is made before Append, while the dataset has no pending row. Unlike in the other
    // tabs no key is written to the new row here; the company and nucleus codes go to the dialog
    // through the contract.
    dmArqAdmCadEmpresa->CopiaParaClone(ds);
    ds->Append();
    dialogoVendedor(ds, QStringLiteral("Houve um erro ao incluir o vendedor: "), [this] { tsVendedorClienteShow(); });
}

void TAbasFaturamentoCliente::btnAltVendedorClick()
{
    const nomesEmpresa::cdsVendedorCliente ds(dmArqAdmCadEmpresa->cdsVendedorCliente);
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Não existe registro para editar!"));
        return;
    }
    // As when adding, the copy comes first and the row goes into Edit afterwards.
    dmArqAdmCadEmpresa->CopiaParaClone(ds);
    ds->Edit();
    dialogoVendedor(ds, QStringLiteral("Houve um erro ao editar o vendedor: "), [this] { tsVendedorClienteShow(); });
}

void TAbasFaturamentoCliente::btnExcVendedorClick()
{
    const nomesEmpresa::cdsVendedorCliente ds(dmArqAdmCadEmpresa->cdsVendedorCliente);
    if (!TemLinhas(ds)) {
        MsgInformacao(QStringLiteral("Não existem registros para exclusão!"));
        return;
    }
    // Deleting does not go through the seller dialog, so it works even when the commercial
    // subsystem is unavailable.
    if (MsgConfirma(QStringLiteral("Confirma a exclusão do vendedor?")))
        TAbaLista::AplicaExclusao(ds);
}

#include "moc_faturamento.cpp"
