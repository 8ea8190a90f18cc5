/*
 * Maintains an employee's PPP periods and their three kinds of detail rows: postings, risks and
 * responsible persons. The editor form finds the employee, opens cdsPPP for that code and shows
 * everything in grids over the clinical module's datasets. To add or change a row, a handler first
 * puts the dataset in Append or Edit state and then shows the matching dialog, whose controls work
 * on that same row. Detail rows take their key and starting dates from the current period, and
 * their dates are checked against it. Loading from the server and printing also start from the
 * current period.
 */
#include "risk/ppp/cadppp.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/datas.h"
#include "core/util/mensagens.h"
#include "medicine/catalog/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/vcl.h"
#include "registry/funcionario/clinico.h"
#include "registry/pesquisas/funcionarioconsulta.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::registry::Clinico;
using qv::ui::TDBDateEdit;
using qv::ui::TDBEdit;
using qv::ui::TDBRadioGroup;

namespace ncl = catalogo::ArqClinico;
namespace ncs = catalogo::ArqConsulta;

// Goes up by one for each report module btnImprimirClick builds; destroying the module does not
// lower it.
int TfrmCadPPP::ModulosRelatorioCriados = 0;

namespace {

// Wraps the clinical module's cdsPPP in its typed class on each call. The wrappers all refer to
// the one dataset, so the editor, the dialogs and the date check see the same current period.
ncl::cdsPPP pppPpp()
{
    return ncl::cdsPPP(Clinico("cdsPPP"));
}

TDBDateEdit* dataEditPpp(QWidget* pai, TDataSource* fonte, const char* nome, QLatin1String campo)
{
    auto* e = new TDBDateEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QLatin1String(campo));
    return e;
}

// tamanho is the longest text the box accepts; the default 0 leaves the control's own limit in
// place.
TDBEdit* editPpp(QWidget* pai, TDataSource* fonte, const char* nome, QLatin1String campo, int tamanho = 0)
{
    auto* e = new TDBEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QLatin1String(campo));
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    return e;
}

// itens and valores pair up by position: the user sees the item, the field stores the value. In
// the risk dialog "Químico" is the second item and stores "Q", so both lists must keep the same
// order and length.
TDBRadioGroup* grupoPpp(QWidget* pai, TDataSource* fonte, const char* nome, const QString& titulo, QLatin1String campo,
    const QStringList& itens, const QStringList& valores, int colunas)
{
    auto* g = new TDBRadioGroup(titulo, pai);
    g->setObjectName(QLatin1String(nome));
    g->SetItems(itens);
    g->SetValues(valores);
    g->SetColumns(colunas);
    g->SetDataSource(fonte);
    g->SetDataField(QLatin1String(campo));
    return g;
}

// A label above its control, placed in a grid cell.
void rotuladoPpp(QGridLayout* g, const QString& rotulo, QWidget* w, int linha, int coluna, int ocupa = 1)
{
    // Each logical row takes two grid rows, the label on the even one and the control below it:
    // linha 2 uses grid rows 4 and 5. Widgets added to the grid directly must count in grid rows,
    // not in linha.
    auto* l = new QLabel(rotulo, w->parentWidget());
    l->setBuddy(w);
    g->addWidget(l, linha * 2, coluna, 1, ocupa);
    g->addWidget(w, linha * 2 + 1, coluna, 1, ocupa);
}

// The dates of a row: both present and, when `foraDoPeriodo` says why not,
// within the current period's. The failure told, with the focus on the first.
bool datasPpp(TfrmPadraoFilho* d, TDBDateEdit* inicio, TDBDateEdit* fim, const QString& foraDoPeriodo)
{
    // The text is tested before the fields are read, so the comparisons below work on dates the
    // user has filled in.
    if (DataVazia(inicio->Text()) || DataVazia(fim->Text()))
        return d->Falha(QStringLiteral("Data inicial/final não pode ser vazia!"), inicio);
    const ncl::cdsPPP periodo(pppPpp());
    // A control whose field is not resolved gives an invalid QDate instead of a null dereference.
    const QDate de = inicio->Field() ? inicio->Field()->AsDateTime().date() : QDate();
    const QDate ate = fim->Field() ? fim->Field()->AsDateTime().date() : QDate();
    // The PPP dialog passes an empty message because its own row is the period; there is nothing
    // outside it to compare with.
    if (!foraDoPeriodo.isEmpty()) {
        const QDate pDe = periodo.PPPDTINICIAL()->AsDateTime().date();
        const QDate pAte = periodo.PPPDTFINAL()->AsDateTime().date();
        // The limits are inclusive, and a limit the period does not have is not tested. With a
        // period of 01/02/2020 to 31/12/2021, a row starting on 15/01/2020 is refused, while one
        // running exactly from 01/02/2020 to 31/12/2021 passes.
        if ((pDe.isValid() && de < pDe) || (pAte.isValid() && ate > pAte))
            return d->Falha(foraDoPeriodo, inicio);
    }
    return true;
}

} // namespace

// --- the dialogs -------------------------------------------------------------------------

TfrmCadPPPManut::TfrmCadPPPManut(QWidget* parent) : TfrmPadraoFilho(parent, pppPpp())
{
    setObjectName(QStringLiteral("frmCadPPPManut"));
    SetCaption(QStringLiteral("Manutenção - PPP"));
    resize(360, 150);
    auto* g = new QGridLayout(Panel2);
    edtCodigo = editPpp(Panel2, dsLinha, "edtCodigo", ncl::cdsPPP::Campo::PPPCODIGO);
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtDataInicial = dataEditPpp(Panel2, dsLinha, "edtDataInicial", ncl::cdsPPP::Campo::PPPDTINICIAL);
    edtDataFinal = dataEditPpp(Panel2, dsLinha, "edtDataFinal", ncl::cdsPPP::Campo::PPPDTFINAL);
    rotuladoPpp(g, QStringLiteral("Código"), edtCodigo, 0, 0);
    rotuladoPpp(g, QStringLiteral("Data inicial"), edtDataInicial, 0, 1);
    rotuladoPpp(g, QStringLiteral("Data Final"), edtDataFinal, 0, 2);
    // The labelled controls fill grid rows 0 and 1; the stretch on the empty row 2 keeps them at
    // the top of the panel.
    g->setRowStretch(2, 1);
}

bool TfrmCadPPPManut::Valida()
{
    return datasPpp(this, edtDataInicial, edtDataFinal, QString());
}

// Edits one cdsPPPLotacao row. The numbers passed to editPpp cap what can be typed, such as 10
// characters for the CBO and 2 for the GFIP; the description memo gets no cap here.
TfrmCadPPPLotacaoManut::TfrmCadPPPLotacaoManut(QWidget* parent) : TfrmPadraoFilho(parent, Clinico("cdsPPPLotacao"))
{
    setObjectName(QStringLiteral("frmCadPPPLotacaoManut"));
    SetCaption(QStringLiteral("Lotação e Atribuição"));
    resize(560, 340);
    auto* g = new QGridLayout(Panel2);
    edtDataInicial = dataEditPpp(Panel2, dsLinha, "edtDataInicial", ncl::cdsPPPLotacao::Campo::LOTDTINICIAL);
    edtDataFinal = dataEditPpp(Panel2, dsLinha, "edtDataFinal", ncl::cdsPPPLotacao::Campo::LOTDTFINAL);
    edtSetor = editPpp(Panel2, dsLinha, "edtSetor", ncl::cdsPPPLotacao::Campo::LOTSETOR, 150);
    edtFuncao = editPpp(Panel2, dsLinha, "edtFuncao", ncl::cdsPPPLotacao::Campo::LOTFUNCAO, 150);
    edtCargo = editPpp(Panel2, dsLinha, "edtCargo", ncl::cdsPPPLotacao::Campo::LOTCARGO, 150);
    edtCBO = editPpp(Panel2, dsLinha, "edtCBO", ncl::cdsPPPLotacao::Campo::LOTCBO, 10);
    edtGFIP = editPpp(Panel2, dsLinha, "edtGFIP", ncl::cdsPPPLotacao::Campo::LOTGFIP, 2);
    mmDescFuncao = new qv::ui::TDBMemo(Panel2);
    mmDescFuncao->setObjectName(QStringLiteral("mmDescFuncao"));
    mmDescFuncao->SetDataSource(dsLinha);
    mmDescFuncao->SetDataField(ncl::cdsPPPLotacao::Campo::LOTDESCFUNCAO);
    rotuladoPpp(g, QStringLiteral("Data Inicial"), edtDataInicial, 0, 0);
    rotuladoPpp(g, QStringLiteral("Data Final"), edtDataFinal, 0, 1);
    rotuladoPpp(g, QStringLiteral("CBO"), edtCBO, 0, 2);
    rotuladoPpp(g, QStringLiteral("GFIP"), edtGFIP, 0, 3);
    rotuladoPpp(g, QStringLiteral("Setor"), edtSetor, 1, 0, 4);
    rotuladoPpp(g, QStringLiteral("Função"), edtFuncao, 2, 0, 2);
    rotuladoPpp(g, QStringLiteral("Cargo"), edtCargo, 2, 2, 2);
    rotuladoPpp(g, QStringLiteral("Descrição de Função"), mmDescFuncao, 3, 0, 4);
}

// The dates come first: && stops at a failed date check, so the user gets one complaint at a time.
// Each Confere entry holds the failing condition, its message and the control concerned. Spaces
// alone count as empty because the text is trimmed.
bool TfrmCadPPPLotacaoManut::Valida()
{
    return datasPpp(this, edtDataInicial, edtDataFinal,
               QStringLiteral("Data Inicial/Final da Lotação não pode ser inferior/superior a data preenchida no PPP!"))
        && Confere({{edtSetor->text().trimmed().isEmpty(), QStringLiteral("Nome do Setor Inválido!"), edtSetor},
            {edtFuncao->text().trimmed().isEmpty(), QStringLiteral("Nome do Função Inválida!"), edtFuncao},
            {edtCargo->text().trimmed().isEmpty(), QStringLiteral("Nome do Cargo Inválido!"), edtCargo}});
}

// Edits one cdsPPPRisco row. The radio groups store single letters, and the starting letters
// novoDetalhe writes must be among the values listed here or no option would match a new row.
TfrmCadPPPRisco::TfrmCadPPPRisco(QWidget* parent) : TfrmPadraoFilho(parent, Clinico("cdsPPPRisco"))
{
    setObjectName(QStringLiteral("frmCadPPPRisco"));
    SetCaption(QStringLiteral("Riscos"));
    resize(600, 360);
    auto* g = new QGridLayout(Panel2);
    edtDataInicial = dataEditPpp(Panel2, dsLinha, "edtDataInicial", ncl::cdsPPPRisco::Campo::RPPDTINICIAL);
    edtDataFinal = dataEditPpp(Panel2, dsLinha, "edtDataFinal", ncl::cdsPPPRisco::Campo::RPPDTFINAL);
    rgTipo = grupoPpp(Panel2, dsLinha, "rgTipo", QStringLiteral(" Tipo de Risco "), ncl::cdsPPPRisco::Campo::RPPTIPO,
        {QStringLiteral("Físico"), QStringLiteral("Químico"), QStringLiteral("Biológico"), QStringLiteral("Ergonômico"),
            QStringLiteral("Acidente")},
        {QStringLiteral("F"), QStringLiteral("Q"), QStringLiteral("B"), QStringLiteral("E"), QStringLiteral("A")}, 5);
    edtAgente = editPpp(Panel2, dsLinha, "edtAgente", ncl::cdsPPPRisco::Campo::RPPRISCO, 60);
    edtValorEncontrado
        = editPpp(Panel2, dsLinha, "edtValorEncontrado", ncl::cdsPPPRisco::Campo::RPPVALORENCONTRADO, 15);
    // The stored letters are not the captions' initials: qualitative is "L", quantitative "T", not
    // quantified "N" and "NA" is "A". A new risk starts with "A", so it opens on "NA".
    rgTipoAvaliacao = grupoPpp(Panel2, dsLinha, "rgTipoAvaliacao", QStringLiteral("Tipo de Avaliação"),
        ncl::cdsPPPRisco::Campo::RPPTIPOAVALIACAO,
        {QStringLiteral("Avaliação Qualitativa"), QStringLiteral("Avaliação Quantitativa"),
            QStringLiteral("Não Quantificado"), QStringLiteral("NA")},
        {QStringLiteral("L"), QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("A")}, 2);
    edtCAEPI = editPpp(Panel2, dsLinha, "edtCAEPI", ncl::cdsPPPRisco::Campo::RPPCAEPI, 30);
    const QStringList simNao{QStringLiteral("Sim"), QStringLiteral("Não")};
    const QStringList sn{QStringLiteral("S"), QStringLiteral("N")};
    rgEPIEficaz = grupoPpp(Panel2, dsLinha, "rgEPIEficaz", QStringLiteral(" EPI Eficaz "),
        ncl::cdsPPPRisco::Campo::RPPEPIEFICAZ, simNao, sn, 2);
    rgEPCEficaz = grupoPpp(Panel2, dsLinha, "rgEPCEficaz", QStringLiteral(" EPC Eficaz "),
        ncl::cdsPPPRisco::Campo::RPPEPCEFICAZ, simNao, sn, 2);
    rotuladoPpp(g, QStringLiteral("Data Inicial"), edtDataInicial, 0, 0);
    rotuladoPpp(g, QStringLiteral("Data Final"), edtDataFinal, 0, 1);
    // The groups carry their own titles and are placed by grid row, between the labelled pairs.
    // The dates use rows 0 and 1, this group row 2, the agent (linha 2) rows 4 and 5, the
    // assessment row 6 and the CA (linha 4) rows 8 and 9. The two groups at row 9 therefore sit
    // beside the CA box. Moving one means recounting the others.
    g->addWidget(rgTipo, 2, 0, 1, 4);
    rotuladoPpp(g, QStringLiteral("Agente"), edtAgente, 2, 0, 3);
    rotuladoPpp(g, QStringLiteral("Valor Encontrado"), edtValorEncontrado, 2, 3);
    g->addWidget(rgTipoAvaliacao, 6, 0, 1, 4);
    rotuladoPpp(g, QStringLiteral("CA do EPI"), edtCAEPI, 4, 0, 2);
    g->addWidget(rgEPIEficaz, 9, 2);
    g->addWidget(rgEPCEficaz, 9, 3);
}

bool TfrmCadPPPRisco::Valida()
{
    return datasPpp(this, edtDataInicial, edtDataFinal,
               QStringLiteral("Data Inicial/Final do Risco não pode ser inferior/superior a data preenchida no PPP!"))
        && Confere({{edtAgente->text().trimmed().isEmpty(), QStringLiteral("Agente de Risco inválido!"), edtAgente}});
}

// Edits one cdsPPPResponsavel row. The type stores "A", "B" or "T"; novoDetalhe starts a new row
// with "T", which shows as "Ambos".
TfrmCadPPPResponsavel::TfrmCadPPPResponsavel(QWidget* parent) : TfrmPadraoFilho(parent, Clinico("cdsPPPResponsavel"))
{
    setObjectName(QStringLiteral("frmCadPPPResponsavel"));
    SetCaption(QStringLiteral("Responsável"));
    resize(520, 250);
    auto* g = new QGridLayout(Panel2);
    edtDataInicial = dataEditPpp(Panel2, dsLinha, "edtDataInicial", ncl::cdsPPPResponsavel::Campo::REPDTINICIAL);
    edtDataFinal = dataEditPpp(Panel2, dsLinha, "edtDataFinal", ncl::cdsPPPResponsavel::Campo::REPDTFINAL);
    rgTipo = grupoPpp(Panel2, dsLinha, "rgTipo", QStringLiteral("Tipo de Responsável"),
        ncl::cdsPPPResponsavel::Campo::REPTIPO,
        {QStringLiteral("Ambiental"), QStringLiteral("Biológico"), QStringLiteral("Ambos")},
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("T")}, 3);
    edtNome = editPpp(Panel2, dsLinha, "edtNome", ncl::cdsPPPResponsavel::Campo::REPNOME, 60);
    edtNIT = editPpp(Panel2, dsLinha, "edtNIT", ncl::cdsPPPResponsavel::Campo::REPNIT, 11);
    edtRegistro = editPpp(Panel2, dsLinha, "edtRegistro", ncl::cdsPPPResponsavel::Campo::REPREGISTRO, 20);
    rotuladoPpp(g, QStringLiteral("Data Inicial"), edtDataInicial, 0, 0);
    rotuladoPpp(g, QStringLiteral("Data Final"), edtDataFinal, 0, 1);
    g->addWidget(rgTipo, 2, 0, 1, 3);
    rotuladoPpp(g, QStringLiteral("Nome"), edtNome, 2, 0, 3);
    rotuladoPpp(g, QStringLiteral("NIT"), edtNIT, 3, 0);
    rotuladoPpp(g, QStringLiteral("Registro"), edtRegistro, 3, 1);
}

// Only the name is required besides the dates; NIT and registration may stay blank as far as this
// check goes.
bool TfrmCadPPPResponsavel::Valida()
{
    return datasPpp(this, edtDataInicial, edtDataFinal,
               QStringLiteral(
                   "Data Inicial/Final do Responsável não pode ser inferior/superior a data preenchida no PPP!"))
        && Confere({{edtNome->text().trimmed().isEmpty(), QStringLiteral("Nome do Responsável inválido!"), edtNome}});
}

// --- the editor --------------------------------------------------------------------------

namespace {

// Chooses the dialog in mostraDialogo and the starting values in novoDetalhe. Both switches treat
// dlgResponsavel as their default branch, so a new kind needs its own case in each or it would be
// handled as a responsible person.
enum DialogoPpp { dlgPPP, dlgLotacao, dlgRisco, dlgResponsavel };

// Makes one tab page: the buttons in a row, pushed left by the stretch, above the grid. The
// widgets arrive as children of the form, and placing them in this layout makes the page their
// parent, so they show, hide and die with it.
QWidget* comBotoesPpp(QWidget* pai, qv::ui::TDBGrid* grade, std::initializer_list<QWidget*> botoes)
{
    auto* w = new QWidget(pai);
    auto* v = new QVBoxLayout(w);
    auto* h = new QHBoxLayout;
    for (QWidget* b : botoes)
        h->addWidget(b);
    h->addStretch(1);
    v->addLayout(h);
    v->addWidget(grade, 1);
    return w;
}

// Each pair is a field name and its column title. The titles are narrow literals with accents
// ("Código"), hence fromUtf8 rather than a Latin-1 conversion.
qv::ui::TDBGrid* gradePpp(QWidget* pai, const char* nome, TDataSource* fonte,
    std::initializer_list<std::pair<QLatin1String, const char*>> colunas)
{
    auto* g = new qv::ui::TDBGrid(pai);
    g->setObjectName(QLatin1String(nome));
    g->SetDataSource(fonte);
    for (const auto& [campo, titulo] : colunas)
        g->AddColumn(campo, QString::fromUtf8(titulo));
    return g;
}

} // namespace

// Binds one data source to each of the four clinical datasets and builds two tab sets: the periods
// above, their details below. The datasets belong to the clinical module, while the sources have
// the form as parent and go with it.
TfrmCadPPP::TfrmCadPPP(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmCadPPP"));
    SetCaption(QStringLiteral("Cadastro - PPP"));
    resize(900, 640);
    dsPPP = new TDataSource(Clinico("cdsPPP"), this);
    dsLotacao = new TDataSource(Clinico("cdsPPPLotacao"), this);
    dsRisco = new TDataSource(Clinico("cdsPPPRisco"), this);
    dsResponsavel = new TDataSource(Clinico("cdsPPPResponsavel"), this);
    // With AutoEdit off, the grids do not start an edit by themselves; a row enters Edit or Append
    // state through the button handlers, which check first and then show a dialog.
    for (TDataSource* f : {dsPPP, dsLotacao, dsRisco, dsResponsavel})
        f->AutoEdit = false;

    auto* v = new QVBoxLayout(this);
    auto* cab = new QGridLayout;
    // These header boxes are plain edits with no data source. They show what mostraCabecalho last
    // wrote, and temFuncionario relies on that.
    auto somenteLeitura = [this](const char* nome) {
        auto* e = new qv::ui::TEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->SetColor(QColor(0xF0, 0xF0, 0xF0));
        return e;
    };
    edtFuncionario = somenteLeitura("edtFuncionario");
    edtEmpresa = somenteLeitura("edtEmpresa");
    edtRG = somenteLeitura("edtRG");
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmCadPPP::btnPesquisarClick);
    btnPesquisar->setIcon(imgPadrao16(1));
    cab->addWidget(new QLabel(QStringLiteral("Funcionário"), this), 0, 0);
    cab->addWidget(new QLabel(QStringLiteral("Empresa"), this), 0, 1);
    cab->addWidget(new QLabel(QStringLiteral("R.G."), this), 0, 2);
    cab->addWidget(edtFuncionario, 1, 0);
    cab->addWidget(edtEmpresa, 1, 1);
    cab->addWidget(edtRG, 1, 2);
    cab->addWidget(btnPesquisar, 1, 3);
    cab->setColumnStretch(0, 3);
    cab->setColumnStretch(1, 3);
    cab->setColumnStretch(2, 1);
    v->addLayout(cab);

    pcPPP = new QTabWidget(this);
    pcPPP->setObjectName(QStringLiteral("pcPPP"));
    grdPPP = gradePpp(this, "grdPPP", dsPPP,
        {{ncl::cdsPPP::Campo::PPPCODIGO, "Código"}, {ncl::cdsPPP::Campo::PPPDTINICIAL, "Data Inicial"},
            {ncl::cdsPPP::Campo::PPPDTFINAL, "Data Final"}});
    btnNovoPPP = Botao(this, "btnNovoPPP", QStringLiteral("Novo"), 1, &TfrmCadPPP::btnNovoPPPClick);
    btnEditarPPP = Botao(this, "btnEditarPPP", QStringLiteral("Editar"), 1, &TfrmCadPPP::btnEditarPPPClick);
    btnExcluirPPP = Botao(this, "btnExcluirPPP", QStringLiteral("Excluir"), 1, &TfrmCadPPP::btnExcluirPPPClick);
    btnCarregar
        = Botao(this, "btnCarregar", QStringLiteral("Carregar Profissiografia"), 1, &TfrmCadPPP::btnCarregarClick);
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir PPP"), 1, &TfrmCadPPP::btnImprimirClick);
    pcPPP->addTab(comBotoesPpp(this, grdPPP, {btnNovoPPP, btnEditarPPP, btnExcluirPPP, btnCarregar, btnImprimir}),
        QStringLiteral("PPP"));
    v->addWidget(pcPPP, 2);

    pcDetalhes = new QTabWidget(this);
    pcDetalhes->setObjectName(QStringLiteral("pcDetalhes"));
    grdLotacao = gradePpp(this, "grdLotacao", dsLotacao,
        {{ncl::cdsPPPLotacao::Campo::LOTDTINICIAL, "Data Inicial"},
            {ncl::cdsPPPLotacao::Campo::LOTDTFINAL, "Data Final"}, {ncl::cdsPPPLotacao::Campo::LOTSETOR, "Setor"},
            {ncl::cdsPPPLotacao::Campo::LOTFUNCAO, "Função"}, {ncl::cdsPPPLotacao::Campo::LOTCARGO, "Cargo"},
            {ncl::cdsPPPLotacao::Campo::LOTCBO, "CBO"}, {ncl::cdsPPPLotacao::Campo::LOTGFIP, "GFIP"}});
    grdRisco = gradePpp(this, "grdRisco", dsRisco,
        {{ncl::cdsPPPRisco::Campo::RPPDTINICIAL, "Data Inicial"}, {ncl::cdsPPPRisco::Campo::RPPDTFINAL, "Data Final"},
            {ncl::cdsPPPRisco::Campo::RISDESCRICAO, "Tipo"}, {ncl::cdsPPPRisco::Campo::RPPRISCO, "Agente"},
            {ncl::cdsPPPRisco::Campo::RPPVALORENCONTRADO, "Valor Encontrado"},
            {ncl::cdsPPPRisco::Campo::RPPEPIEFICAZ, "EPI Eficaz"},
            {ncl::cdsPPPRisco::Campo::RPPEPCEFICAZ, "EPC Eficaz"}, {ncl::cdsPPPRisco::Campo::RPPCAEPI, "CA do EPI"}});
    grdResponsavel = gradePpp(this, "grdResponsavel", dsResponsavel,
        {{ncl::cdsPPPResponsavel::Campo::REPDTINICIAL, "Data Inicial"},
            {ncl::cdsPPPResponsavel::Campo::REPDTFINAL, "Data Final"}, {ncl::cdsPPPResponsavel::Campo::REPTIPO, "Tipo"},
            {ncl::cdsPPPResponsavel::Campo::REPNOME, "Nome"}, {ncl::cdsPPPResponsavel::Campo::REPNIT, "NIT"},
            {ncl::cdsPPPResponsavel::Campo::REPREGISTRO, "Registro"}});
    btnNovoLotacao = Botao(this, "btnNovoLotacao", QStringLiteral("Novo"), 1, &TfrmCadPPP::btnNovoLotacaoClick);
    btnEditarLotacao = Botao(this, "btnEditarLotacao", QStringLiteral("Editar"), 1, &TfrmCadPPP::btnEditarLotacaoClick);
    btnExcluirLotacao
        = Botao(this, "btnExcluirLotacao", QStringLiteral("Excluir"), 1, &TfrmCadPPP::btnExcluirLotacaoClick);
    btnNovoRisco = Botao(this, "btnNovoRisco", QStringLiteral("Novo"), 1, &TfrmCadPPP::btnNovoRiscoClick);
    btnEditarRisco = Botao(this, "btnEditarRisco", QStringLiteral("Editar"), 1, &TfrmCadPPP::btnEditarRiscoClick);
    btnExcluirRisco = Botao(this, "btnExcluirRisco", QStringLiteral("Excluir"), 1, &TfrmCadPPP::btnExcluirRiscoClick);
    btnNovoResponsavel
        = Botao(this, "btnNovoResponsavel", QStringLiteral("Novo"), 1, &TfrmCadPPP::btnNovoResponsavelClick);
    btnEditarResponsavel
        = Botao(this, "btnEditarResponsavel", QStringLiteral("Editar"), 1, &TfrmCadPPP::btnEditarResponsavelClick);
    btnExcluirResponsavel
        = Botao(this, "btnExcluirResponsavel", QStringLiteral("Excluir"), 1, &TfrmCadPPP::btnExcluirResponsavelClick);
    pcDetalhes->addTab(comBotoesPpp(this, grdLotacao, {btnNovoLotacao, btnEditarLotacao, btnExcluirLotacao}),
        QStringLiteral("Lotação e Atribuição"));
    pcDetalhes->addTab(
        comBotoesPpp(this, grdRisco, {btnNovoRisco, btnEditarRisco, btnExcluirRisco}), QStringLiteral("Riscos"));
    pcDetalhes->addTab(
        comBotoesPpp(this, grdResponsavel, {btnNovoResponsavel, btnEditarResponsavel, btnExcluirResponsavel}),
        QStringLiteral("Responsáveis"));
    v->addWidget(pcDetalhes, 3);
}

void TfrmCadPPP::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    pcDetalhes->setCurrentIndex(0);
    btnPesquisar->setFocus(Qt::OtherFocusReason);
}

// Reopens the period list for one employee. Closing first lets the new parameters take effect on
// Open. It runs after a search, after a new PPP is confirmed and after the server has loaded the
// details.
void TfrmCadPPP::ReabrePPP(int funCodigo)
{
    TClientDataSet* ds = pppPpp();
    ds->Close();
    // TP1 1: the employee's periods; TP2 2: every code (each repeated as declared).
    using P = ncl::cdsPPP::Param;
    qv::data::TParams& p = ds->Params();
    // Goes through the parameters by index because a name can occur more than once, and each
    // occurrence needs the value. Names are upper-cased before comparing, so the case they were
    // declared in does not matter.
    for (int i = 0; i < p.Count(); ++i) {
        const QString n = p[i].Name.toUpper();
        if (n == P::TP1)
            p[i].SetValue(1);
        else if (n == P::TP2)
            p[i].SetValue(2);
        else if (n == P::FUNCODIGO)
            p[i].SetValue(funCodigo);
        else if (n == P::PPPCODIGO)
            p[i].SetValue(0);
    }
    ds->Open();
}

// Lets the user pick an employee and makes that employee current in the clinical module. A
// cancelled search, or one without a row, returns before anything is reopened, so the employee and
// periods on screen stay.
void TfrmCadPPP::btnPesquisarClick()
{
    int mr = qv::ui::mrCancel;
    {
        // The search form lives only in this block. Its choice is read afterwards from
        // dmArqConsulta, so only the modal result has to survive it.
        TfrmFuncionarioConsulta pesquisa(this);
        mr = pesquisa.ShowModal();
    }
    const auto cons = ncs::cdsConsFuncionario::De(dmArqConsulta);
    if (mr != qv::ui::mrOk || !cons->Active() || cons->IsEmpty())
        return;
    const int fun = cons.FUNCODIGO()->AsInteger();
    // The employee row must be loaded before mostraCabecalho, which reads the header from it.
    // FEADATA gets today at midnight, since QDateTime turns an invalid QTime into 00:00 when the
    // date is valid.
    qv::data::Reabre(Clinico("cdsFuncionario"),
        {{ncl::cdsFuncionario::Param::FUNCODIGO, fun},
            {ncl::cdsFuncionario::Param::FEADATA, QDateTime(qv::sys::Clock::today(), QTime())}});
    ReabrePPP(fun);
    mostraCabecalho();
}

// Fills the header from the clinical module's employee, or blanks it when there is no row. The
// blank name then makes temFuncionario answer false.
void TfrmCadPPP::mostraCabecalho()
{
    const ncl::cdsFuncionario f(Clinico("cdsFuncionario"));
    const bool tem = qv::registry::TemLinha(f);
    edtFuncionario->setText(tem ? f.FUNNOME()->AsString() : QString());
    edtEmpresa->setText(tem ? f.EMPRAZAOSOCIAL()->AsString() : QString());
    edtRG->setText(tem ? f.FUNRG()->AsString() : QString());
}

// A row alone is not enough. cdsFuncionario belongs to the clinical module and may already hold an
// employee when this form opens, but the name box stays empty until a search here fills it. This
// keeps a PPP from being added for someone the user does not see in the header.
bool TfrmCadPPP::temFuncionario() const
{
    return qv::registry::TemLinha(Clinico("cdsFuncionario")) && !edtFuncionario->text().isEmpty();
}

// Creates the dialog for tipo, runs it and destroys it on return. The caller must already have put
// the matching dataset in Append or Edit state, because the dialog edits the current row and does
// not choose one.
int TfrmCadPPP::mostraDialogo(int tipo)
{
    std::unique_ptr<TfrmPadraoFilho> dlg;
    switch (tipo) {
    case dlgPPP:
        dlg = std::make_unique<TfrmCadPPPManut>(this);
        break;
    case dlgLotacao:
        dlg = std::make_unique<TfrmCadPPPLotacaoManut>(this);
        break;
    case dlgRisco:
        dlg = std::make_unique<TfrmCadPPPRisco>(this);
        break;
    default:
        dlg = std::make_unique<TfrmCadPPPResponsavel>(this);
        break;
    }
    // A dialog closed any other way leaves nothing half-edited behind.
    return dlg->Executa();
}

// Starts a new period for the employee in the header. The check comes before Append, so a refusal
// leaves the dataset untouched.
void TfrmCadPPP::btnNovoPPPClick()
{
    if (!temFuncionario()) {
        MensagemErro(
            QStringLiteral("Não existe funcionário selecionado para inserir um PPP!"), QStringLiteral("Atenção"));
        return;
    }
    const ncl::cdsPPP ds(pppPpp());
    const int fun = ncl::cdsFuncionario(Clinico("cdsFuncionario")).FUNCODIGO()->AsInteger();
    ds->Append();
    ds.FUNCODIGO()->SetValue(fun);
    // The new row goes in with code 0 and marked as not loaded; "N" is what later lets
    // btnCarregarClick accept it.
    ds.PPPCODIGO()->SetValue(0);
    ds.PPPFLCARREGADO()->SetValue(QStringLiteral("N"));
    // After OK the list is read again, so the grid shows the stored periods instead of the local
    // row with code 0.
    if (mostraDialogo(dlgPPP) == qv::ui::mrOk)
        ReabrePPP(fun);
}

void TfrmCadPPP::btnEditarPPPClick()
{
    if (!temFuncionario()) {
        MensagemErro(
            QStringLiteral("Não existe funcionário selecionado para inserir um PPP!"), QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* ds = pppPpp();
    if (!qv::registry::TemLinha(ds)) {
        MensagemErro(QStringLiteral("Não existe registro para editar!"), QStringLiteral("Atenção"));
        return;
    }
    // Edit must come before the dialog, which works on the current row. The key does not change
    // here, so the list is not reopened as it is after an insertion.
    ds->Edit();
    mostraDialogo(dlgPPP);
}

void TfrmCadPPP::btnExcluirPPPClick()
{
    TClientDataSet* ds = pppPpp();
    if (!qv::registry::TemLinha(ds)) {
        MensagemErro(QStringLiteral("Não existe registro para excluir!"), QStringLiteral("Atenção"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja excluir o PPP?")))
        return;
    // Delete acts on the client dataset; ApplyUpdates then sends the removal on. excluiDetalhe
    // uses the same pair of calls for the detail rows.
    ds->Delete();
    ds->ApplyUpdates(0);
}

// Adds a detail row under the current period and opens its dialog. ds and tipo must belong
// together, because the switch wraps ds in the typed class tipo stands for. Without a period there
// is no key to attach the row to, so semPPP is shown and nothing is appended.
void TfrmCadPPP::novoDetalhe(TClientDataSet* ds, const QString& semPPP, int tipo)
{
    const ncl::cdsPPP periodo(pppPpp());
    if (!qv::registry::TemLinha(periodo)) {
        MensagemErro(semPPP, QStringLiteral("Atenção"));
        return;
    }
    // The key and both dates are taken as variants, so an empty date is passed on as empty instead
    // of becoming some default date.
    const QVariant codigo = periodo.PPPCODIGO()->Value();
    const QVariant de = periodo.PPPDTINICIAL()->Value();
    const QVariant ate = periodo.PPPDTFINAL()->Value();
    ds->Append();
    // The three details of a PPP name its key alike.
    ds->FieldByName(ncl::cdsPPPLotacao::Campo::PPPCODIGO)->SetValue(codigo);
    // The row starts with the dates of the whole period. For a PPP of 01/01/2020 to 31/12/2020 the
    // dialog opens with those two dates, which datasPpp accepts unchanged since its limits are
    // inclusive. The letters written below are stored values of the dialogs' radio groups, not
    // captions.
    switch (tipo) {
    case dlgLotacao:
        ncl::cdsPPPLotacao(ds).LOTCODIGO()->SetValue(0);
        ncl::cdsPPPLotacao(ds).LOTDTINICIAL()->SetValue(de);
        ncl::cdsPPPLotacao(ds).LOTDTFINAL()->SetValue(ate);
        break;
    case dlgRisco:
        ncl::cdsPPPRisco(ds).RPPDTINICIAL()->SetValue(de);
        ncl::cdsPPPRisco(ds).RPPDTFINAL()->SetValue(ate);
        ncl::cdsPPPRisco(ds).RPPTIPO()->SetValue(QStringLiteral("F"));
        ncl::cdsPPPRisco(ds).RPPTIPOAVALIACAO()->SetValue(QStringLiteral("A"));
        ncl::cdsPPPRisco(ds).RPPEPIEFICAZ()->SetValue(QStringLiteral("S"));
        ncl::cdsPPPRisco(ds).RPPEPCEFICAZ()->SetValue(QStringLiteral("S"));
        break;
    default:
        ncl::cdsPPPResponsavel(ds).REPDTINICIAL()->SetValue(de);
        ncl::cdsPPPResponsavel(ds).REPDTFINAL()->SetValue(ate);
        ncl::cdsPPPResponsavel(ds).REPTIPO()->SetValue(QStringLiteral("T"));
        break;
    }
    mostraDialogo(tipo);
}

// Edits the current detail row, or shows semLinha when there is none. The row check comes first
// because Edit needs a current row, and ds must be the dataset that the dialog for tipo opens on.
void TfrmCadPPP::editaDetalhe(TClientDataSet* ds, const QString& semLinha, int tipo)
{
    if (!qv::registry::TemLinha(ds)) {
        MensagemErro(semLinha, QStringLiteral("Atenção"));
        return;
    }
    ds->Edit();
    mostraDialogo(tipo);
}

// Checks for a row before asking, so the user is not asked to confirm a deletion that has nothing
// to act on.
void TfrmCadPPP::excluiDetalhe(TClientDataSet* ds, const QString& pergunta)
{
    if (!qv::registry::TemLinha(ds)) {
        MensagemErro(QStringLiteral("Não existe registro para excluir!"), QStringLiteral("Atenção"));
        return;
    }
    if (!MsgConfirma(pergunta))
        return;
    ds->Delete();
    ds->ApplyUpdates(0);
}

// The nine detail handlers differ only in dataset, message and dialog kind; the work is in
// novoDetalhe, editaDetalhe and excluiDetalhe. A handler's dataset and dlg value must name the
// same kind of detail.
void TfrmCadPPP::btnNovoLotacaoClick()
{
    novoDetalhe(Clinico("cdsPPPLotacao"), QStringLiteral("Não existe um PPP para inserir uma Lotação!"), dlgLotacao);
}
void TfrmCadPPP::btnEditarLotacaoClick()
{
    editaDetalhe(Clinico("cdsPPPLotacao"), QStringLiteral("Não existe Lotação para editar!"), dlgLotacao);
}
void TfrmCadPPP::btnExcluirLotacaoClick()
{
    excluiDetalhe(Clinico("cdsPPPLotacao"), QStringLiteral("Deseja excluir a Lotação?"));
}
void TfrmCadPPP::btnNovoRiscoClick()
{
    novoDetalhe(Clinico("cdsPPPRisco"), QStringLiteral("Não existe um PPP para inserir um Risco!"), dlgRisco);
}
void TfrmCadPPP::btnEditarRiscoClick()
{
    editaDetalhe(Clinico("cdsPPPRisco"), QStringLiteral("Não existe Risco para editar!"), dlgRisco);
}
void TfrmCadPPP::btnExcluirRiscoClick()
{
    excluiDetalhe(Clinico("cdsPPPRisco"), QStringLiteral("Deseja excluir o Risco?"));
}
void TfrmCadPPP::btnNovoResponsavelClick()
{
    novoDetalhe(
        Clinico("cdsPPPResponsavel"), QStringLiteral("Não existe um PPP para inserir um Responsável!"), dlgResponsavel);
}
void TfrmCadPPP::btnEditarResponsavelClick()
{
    editaDetalhe(Clinico("cdsPPPResponsavel"), QStringLiteral("Não existe Responsável para editar!"), dlgResponsavel);
}
void TfrmCadPPP::btnExcluirResponsavelClick()
{
    excluiDetalhe(Clinico("cdsPPPResponsavel"), QStringLiteral("Deseja excluir o Responsável?"));
}

// Asks the server to fill the current PPP from the employee's data. It goes on only with a period
// row, one not yet marked "S" as loaded, and the user's consent, in that order.
void TfrmCadPPP::btnCarregarClick()
{
    const ncl::cdsPPP ds(pppPpp());
    if (!qv::registry::TemLinha(ds)) {
        MensagemErro(QStringLiteral("Não existe registro para carregar!"), QStringLiteral("Atenção"));
        return;
    }
    if (ds.PPPFLCARREGADO()->AsString() == QLatin1String("S")) {
        MensagemErro(QStringLiteral("Profissiografia já carregada. Não será possível carregar novamente !"),
            QStringLiteral("Atenção"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja realmente carregar a profissiografia do funcionário automaticamente ?")))
        return;
    // Kept in a local because ReabrePPP closes cdsPPP, the dataset this code is read from.
    const int fun = ds.FUNCODIGO()->AsInteger();
    QString retorno;
    bool ok = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // The proxy lives only for this call. The wait cursor is an application-wide override that
        // must be popped once for each push, so the catch restores it before passing the exception
        // on; otherwise the cursor would stay busy after a failed call.
        TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        try {
            ok = proxy.CarregarProfissiografia(Sessao.NucCodigo, fun, ds.PPPCODIGO()->AsInteger(), 0,
                ds.PPPDTINICIAL()->AsDateTime(), ds.PPPDTFINAL()->AsDateTime(), retorno);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
    }
    QApplication::restoreOverrideCursor();
    // A refusal by the server comes back as false with its explanation in retorno. The periods are
    // not reopened then, so the grid keeps its current row.
    if (!ok) {
        MsgInformacao(retorno);
        return;
    }
    MsgInformacao(QStringLiteral("Profissiografia carregada com sucesso !"));
    ReabrePPP(fun);
}

// Prints the current PPP. The report's datasets are opened first, then a report module is built
// for this one run and the layout is loaded and executed.
void TfrmCadPPP::btnImprimirClick()
{
    const ncl::cdsPPP ds(pppPpp());
    if (!qv::registry::TemLinha(ds)) {
        MsgInformacao(QStringLiteral("Selecione um PPP abaixo para realizar a Impressão e tente novamente. !"));
        return;
    }
    const QVariant codigo = ds.PPPCODIGO()->Value();
    // All three queries take the same PPP code, so the report body and both lists of responsible
    // persons describe one period.
    qv::data::Reabre(Clinico("cdsImpPPP"), {{ncl::cdsImpPPP::Param::PPPCODIGO, codigo}});
    qv::data::Reabre(Clinico("cdsPPPRespAmb"), {{ncl::cdsPPPRespAmb::Param::PPPCODIGO, codigo}});
    qv::data::Reabre(Clinico("cdsPPPRespBio"), {{ncl::cdsPPPRespBio::Param::PPPCODIGO, codigo}});
    auto modulo = std::make_unique<TdmArqRelatorioFast>(this);
    ++ModulosRelatorioCriados;
    // The global points at this module while the report is prepared and run, so code that goes
    // through dmArqRelatorioFast finds it. The local unique_ptr remains the owner.
    dmArqRelatorioFast = modulo.get();
    // Covers every exit from here on: the early return, normal completion and an exception. The
    // module is destroyed before the global is cleared, and clearing it keeps the pointer from
    // outliving the module.
    const auto limpa = qScopeGuard([&] {
        modulo.reset();
        dmArqRelatorioFast = nullptr;
    });
    const QString caminho = CarregaRelatorio(QStringLiteral("PPP.fr3"), Sessao.NucCodigo);
    // An empty path means there is no layout file to load, so the method ends without running a
    // report and the guard still cleans up.
    if (caminho.isEmpty())
        return;
    modulo->frxReport->loadFromFile(caminho);
    modulo->ExecutaRelatorio(QStringLiteral("V"));
}
