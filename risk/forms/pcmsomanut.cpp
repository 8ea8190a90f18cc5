/*
 * Edits the PCMSO side of a risk analysis in one modal dialog with tabs for sectors and their
 * GHEs, professionals, programmes and recommendations. The constructor builds the tabs in code
 * over datasets owned by shared data modules; the handlers act on the current rows of those
 * datasets, open child dialogs on them and then refresh the lists that show the result. GHE names
 * and details follow the scroll handlers of cdsSetor and cdsGHE, so code that reloads these sets
 * finds the GHE again by name. FormShow notes how the analysis was found, btnGravarClick applies
 * the sectors and then the analysis, and leaving with a result other than mrOk runs
 * DescartaAoSair. An iTipoTela of 2 is view mode, which disables the controls that write.
 */
#include "risk/forms/pcmsomanut.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/padraocadastro.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/profissional/pesquisas.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/datamodules/comum.h"
#include "risk/forms/anacronograma.h"
#include "risk/forms/anaprofissional.h"
#include "risk/forms/comum.h"
#include "risk/forms/pcmsoexames.h"
#include "risk/forms/programa.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::ui::TcxButton;
using qv::ui::TDBGrid;
using qv::ui::TTabSheet;

// Points to the open editor: set at the end of the constructor and cleared by the destructor, but
// only if it still points to the form being destroyed.
TfrmAnaliseRiscoPCMSOManut* frmAnaliseRiscoPCMSOManut = nullptr;

namespace {

// Passed to the exam, professional and programme buttons when they are built; the recommendation
// buttons take the number below, and Gravar, Cancelar and the physician search take 1.
constexpr int kTelaExamesPc = 4001013;
constexpr int kTelaCronogramaPc = 4001009;

// "Exibe no ASO": light yellow with black text; "Exibe o PCMSO": maroon bold text.
const QColor kCorASO(255, 255, 149);
const QColor kCorPCMSO(128, 0, 0);

TdmArqPCMSO* pcmsoPc()
{
    return dmArqPCMSO;
}
TClientDataSet* analisePc()
{
    return dmArqAnaliseRisco->cdsAnaliseRisco;
}

qv::data::TField* campoPc(TClientDataSet* ds, const char* nome)
{
    return ds->FieldByName(QLatin1String(nome));
}

// Reads one value of the current row. Callers lean on the null case: a null GHECODIGO means there
// is no GHE, and toInt() of a null variant gives 0, so a test such as TIPO equal to 1 also fails
// on an empty list.
QVariant atualPc(TClientDataSet* ds, const char* nome)
{
    return qv::risk::ValorLinhaAtual(ds, nome);
}

// The layout attaches itself to the sheet through its constructor, so its pointer is not kept. The
// monta methods fetch it again with a static_cast of layout() to QVBoxLayout, which holds only
// because that type is created here.
TTabSheet* abaPc(qv::ui::TPageControl* pc, const char* nome, const QString& texto)
{
    auto* t = new TTabSheet(pc, texto);
    t->setObjectName(QLatin1String(nome));
    new QVBoxLayout(t);
    return t;
}

// Columns appear in the order of the list given. ordena decides whether a click on a title sorts
// the grid.
TDBGrid* gradePc(QWidget* dono, TDataSource* fonte, const char* nome, const QList<QPair<QString, QString>>& colunas,
    bool ordena = true)
{
    auto* g = new TDBGrid(dono);
    g->setObjectName(QLatin1String(nome));
    g->SetDataSource(fonte);
    for (const auto& [c, t] : colunas)
        g->AddColumn(c, t);
    g->TitleClickOrders = ordena;
    return g;
}

void filtraPc(TClientDataSet* ds, const QString& filtro)
{
    ds->SetFiltered(false);
    ds->SetFilter(filtro);
    ds->SetFiltered(!filtro.isEmpty());
}

// "Todos" / "Segurança" / "Medicina" over a list.
void filtrosPc(QWidget* dono, QBoxLayout* linha, TClientDataSet* ds, const char* prefixo, const QString& seguranca,
    const QString& medicina, QRadioButton*& todos, QRadioButton*& seg, QRadioButton*& med)
{
    const struct {
        const char* sufixo;
        const char* texto;
        QString filtro;
        QRadioButton** botao;
    } opcoes[] = {{"Todos", "Todos", QString(), &todos}, {"Seguranca", "Segurança", seguranca, &seg},
        {"Medicina", "Medicina", medicina, &med}};
    for (const auto& o : opcoes) {
        auto* r = new QRadioButton(QString::fromUtf8(o.texto), dono);
        r->setObjectName(QStringLiteral("rb") + QLatin1String(prefixo) + QLatin1String(o.sufixo));
        // A local copy for the lambda to capture by value, because opcoes is gone by the time a
        // button is toggled.
        const QString filtro = o.filtro;
        // toggled fires for the button that loses the mark as well as for the one that gains it;
        // only the latter sets the filter.
        QObject::connect(r, &QRadioButton::toggled, dono, [ds, filtro](bool marcado) {
            if (marcado)
                TfrmPadrao::Protegido([&] { filtraPc(ds, filtro); });
        });
        linha->addWidget(r);
        *o.botao = r;
    }
    // Done after the connections, so this change of state already applies the Medicina filter and
    // the list starts with it. med refers to the member that the loop has just filled.
    med->setChecked(true);
}

// The risk rows shown in the PCMSO take bold text.
class NegritoPCMSO : public QStyledItemDelegate {
public:
    // The grid is both the parent, which deletes the delegate, and the source of the row values.
    NegritoPCMSO(TDBGrid* g) : QStyledItemDelegate(g), grade_(g) { }

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        // The base call fills the option from the model, font included, so the bold must be set
        // after it.
        QStyledItemDelegate::initStyleOption(o, i);
        if (grade_->Valor(i.row(), QStringLiteral("RISPCMSO")).toInt() == 1)
            o->font.setBold(true);
    }

private:
    TDBGrid* grade_;
};

// The exam kinds of the GHE's exams read "X" when the exam is for that kind.
class MarcasExame : public QStyledItemDelegate {
public:
    MarcasExame(TDBGrid* g) : QStyledItemDelegate(g), grade_(g) { }

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        // The column is recognised by its field name and not by its position, so the marks do not
        // depend on the order of the columns.
        const QString campo = grade_->Column(i.column()).FieldName;
        // Static, so the list is built once and not for each painted cell.
        static const QStringList marcas = {QStringLiteral("ADM"), QStringLiteral("PER"), QStringLiteral("DEM"),
            QStringLiteral("RET"), QStringLiteral("MUD")};
        if (!marcas.contains(campo))
            return;
        // The check box is taken out and a centred "X" or an empty text put in its place.
        // HasDisplay is set again at the end because the base call sets it only when the model
        // supplies a display value.
        o->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        o->text = grade_->Valor(i.row(), campo).toBool() ? QStringLiteral("X") : QString();
        o->displayAlignment = Qt::AlignCenter;
        o->features |= QStyleOptionViewItem::HasDisplay;
    }

private:
    TDBGrid* grade_;
};

QToolButton* setaPc(QWidget* dono, const char* nome, const QString& texto)
{
    auto* b = new QToolButton(dono);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QWidget* legendaPc(
    QWidget* dono, const char* nome, const QString& texto, const QColor& fundo, const QColor& letra, bool negrito)
{
    auto* l = new QLabel(texto, dono);
    l->setObjectName(QLatin1String(nome));
    // Without this a label lets its parent's background show through, and the legend colour set
    // below would not be seen.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, letra);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(negrito);
    l->setFont(f);
    l->setFrameShape(QFrame::Box);
    l->setMargin(3);
    return l;
}

// Skips a closed set and one with changes not yet applied, so pending work stays in the set; in
// that case the list keeps the rows it had.
void refrescaPc(TClientDataSet* ds)
{
    if (ds->Active() && ds->ChangeCount() == 0)
        ds->Refresh();
}

// The coordinating physician's fields in the analysis record. FormShow stores their values in this
// order and DescartaAoSair writes them back by index, so both must go on using this one array. A
// further physician field filled by the search would have to be added here for "Cancelar" to
// restore it.
const char* const kCoordenador[]
    = {"PROCODIGOMEDCOORDENADOR", "PRONOMEMEDCOORDENADOR", "PRRORGAO", "PRRNUMERO", "PRRESTADO"};

} // namespace

// The tab sheets are created before the monta methods run, because each of these fills the layout
// of its own sheet. The page and GHE signals are connected last, when the widgets their handlers
// touch exist.
TfrmAnaliseRiscoPCMSOManut::TfrmAnaliseRiscoPCMSOManut(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoPCMSOManut"));
    SetCaption(QStringLiteral("Manutenção - PCMSO"));
    SetTag(4001001);
    resize(1120, 720);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    dsAnaliseRisco_ = dmArqAnaliseRisco->dsAnaliseRisco;
    // These two sources are the form's own, over datasets shared through the module, and are
    // deleted with it; dsAnaliseRisco_ above is borrowed from the module.
    dsAnaProfInf_ = new TDataSource(dmArqAnaliseRisco->cdsAnaProfInf, this);
    dsAnaCronograma_ = new TDataSource(dmArqAnaliseRisco->cdsAnaCronograma, this);

    auto* principal = new QVBoxLayout(this);
    pcPCMSO = new qv::ui::TPageControl(this);
    pcPCMSO->setObjectName(QStringLiteral("pcPCMSO"));
    principal->addWidget(pcPCMSO, 1);
    tsSetor = abaPc(pcPCMSO, "tsSetor", QStringLiteral("Setores, GHE's e Funções"));
    tsProfissional = abaPc(pcPCMSO, "tsProfissional", QStringLiteral("Profissionais"));
    tsPrograma = abaPc(pcPCMSO, "tsPrograma", QStringLiteral("Programas"));
    tsRecomendacao = abaPc(pcPCMSO, "tsRecomendacao", QStringLiteral("Recomendações"));
    montaSetor();
    montaProfissionais();
    montaProgramas();
    montaRecomendacoes();

    auto* rodape = new QWidget(this);
    rodape->setObjectName(QStringLiteral("pnlBotoes"));
    auto* linha = new QHBoxLayout(rodape);
    linha->setContentsMargins(0, 4, 0, 0);
    linha->addStretch(1);
    btnCancelar
        = Botao(rodape, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAnaliseRiscoPCMSOManut::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    btnGravar = Botao(rodape, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmAnaliseRiscoPCMSOManut::btnGravarClick,
        CorBotaoGravar());
    btnGravar->setIcon(imgPadrao16(4));
    linha->addWidget(btnCancelar);
    linha->addWidget(btnGravar);
    principal->addWidget(rodape);

    // Professionals and recommendations go back to their Medicina filter each time their tab is
    // opened; the other two tabs need no work here.
    connect(pcPCMSO, &qv::ui::TPageControl::OnChange, this, [this] {
        Protegido([&] {
            if (pcPCMSO->ActivePage() == tsProfissional)
                tsProfissionalShow();
            else if (pcPCMSO->ActivePage() == tsRecomendacao)
                tsRecomendacaoShow();
        });
    });
    // No field means that the row as a whole changed, such as a move to another GHE. The name is
    // then read again, while the tooltip is passed back as it stands, since its text comes through
    // DicaGHE.
    connect(pcmsoPc()->dsGHE, &TDataSource::dataChanged, this, [this](qv::data::TField* f) {
        if (!f)
            mostraDicaGHE(lblGHERisco->toolTip());
    });
    // A static callback, so it outlives the form unless cleared; the destructor sets it to null
    // because the lambda holds this form's pointer. A later editor replaces the callback of an
    // earlier one.
    TdmArqPCMSO::DicaGHE = [this](const QString& funcoes) { mostraDicaGHE(funcoes); };
    frmAnaliseRiscoPCMSOManut = this;
}

TfrmAnaliseRiscoPCMSOManut::~TfrmAnaliseRiscoPCMSOManut()
{
    TdmArqPCMSO::DicaGHE = nullptr;
    // The module may be gone before the form, hence the test. The filters are switched off because
    // the datasets are shared: left on, they would go on hiding rows from whoever uses the sets
    // next.
    if (dmArqAnaliseRisco) {
        dmArqAnaliseRisco->cdsAnaProfInf->SetFiltered(false);
        dmArqAnaliseRisco->cdsAnaCronograma->SetFiltered(false);
    }
    if (frmAnaliseRiscoPCMSOManut == this)
        frmAnaliseRiscoPCMSOManut = nullptr;
}

// Builds the header used on both the risk and the exam tab and hands the new widgets back through
// the reference parameters. Both headers drive the same cdsGHE, so moving in one moves the other
// too. The suffix keeps the object names apart: "Risco" gives lblGHERisco, btnGHEAnteriorRisco and
// btnProximoGHERisco.
QWidget* TfrmAnaliseRiscoPCMSOManut::cabecalhoGHE(
    QWidget* dono, QLabel*& rotulo, QToolButton*& anterior, QToolButton*& proximo, const char* sufixo)
{
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    rotulo = new QLabel(w);
    rotulo->setObjectName(QStringLiteral("lblGHE") + QLatin1String(sufixo));
    QFont f = rotulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    rotulo->setFont(f);
    // The joined name is a temporary that lives until the end of the full expression, long enough
    // for setaPc to use the pointer.
    anterior = setaPc(w, (QByteArray("btnGHEAnterior") + sufixo).constData(), QStringLiteral("◀ GHE Anterior"));
    proximo = setaPc(w, (QByteArray("btnProximoGHE") + sufixo).constData(), QStringLiteral("Proximo GHE ▶"));
    connect(anterior, &QToolButton::clicked, this, [this] { Protegido([&] { btnGHEAnteriorClick(); }); });
    connect(proximo, &QToolButton::clicked, this, [this] { Protegido([&] { btnProximoGHEClick(); }); });
    l->addWidget(anterior);
    l->addWidget(rotulo, 1, Qt::AlignCenter);
    l->addWidget(proximo);
    return w;
}

// Stacks the company, the sector grid and an inner page control with the GHE, risk and exam pages.
// The grids only show the module's data sources; what ties a sector to its GHEs and a GHE to its
// details is not set up here but runs through the datasets' scroll handlers.
void TfrmAnaliseRiscoPCMSOManut::montaSetor()
{
    auto* lay = static_cast<QVBoxLayout*>(tsSetor->layout());
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Empresa"), tsSetor));
    edtRazaoSocial = new qv::ui::TDBEdit(tsSetor);
    edtRazaoSocial->setObjectName(QStringLiteral("edtRazaoSocial"));
    edtRazaoSocial->SetDataSource(dsAnaliseRisco_);
    edtRazaoSocial->SetDataField(QStringLiteral("ANARAZAOSOCIAL"));
    edtRazaoSocial->setReadOnly(true);
    qv::ui::SetTag(edtRazaoSocial, 1);
    linha->addWidget(edtRazaoSocial, 1);
    lay->addLayout(linha);
    grdSetor = gradePc(tsSetor, pcmsoPc()->dsSetor, "grdSetor",
        {{QStringLiteral("SETNOME"), QStringLiteral("Setor")},
            {QStringLiteral("SETDATALEVANTAMENTO"), QStringLiteral("Data Levantamento")}});
    // The cap leaves the remaining height of the tab to pcGHE, which is added with a stretch of 1.
    grdSetor->setMaximumHeight(170);
    lay->addWidget(grdSetor);
    pcGHE = new qv::ui::TPageControl(tsSetor);
    pcGHE->setObjectName(QStringLiteral("pcGHE"));
    lay->addWidget(pcGHE, 1);
    tsGHE = abaPc(pcGHE, "tsGHE", QStringLiteral("GHE's no Setor"));
    tsRiscoExame = abaPc(pcGHE, "tsRiscoExame", QStringLiteral("Riscos X Exames"));
    tsExame = abaPc(pcGHE, "tsExame", QStringLiteral("Exames"));

    // GHE's no Setor.
    auto* lg = static_cast<QVBoxLayout*>(tsGHE->layout());
    auto* corpo = new QHBoxLayout;
    grdGHE = gradePc(tsGHE, pcmsoPc()->dsGHE, "grdGHE",
        {{QStringLiteral("GHENOME"), QStringLiteral("GHE")}, {QStringLiteral("GHEJORNADA"), QStringLiteral("Jornada")},
            {QStringLiteral("GHEREPOUSO"), QStringLiteral("Repouso")},
            {QStringLiteral("GHEEXACLINICOPERIODO18"), QStringLiteral("< 18")},
            {QStringLiteral("GHEEXACLINICOPERIODO18A45"), QStringLiteral("18 a 45")},
            {QStringLiteral("GHEEXACLINICOPERIODO45"), QStringLiteral("> 45")}});
    corpo->addWidget(grdGHE, 3);
    auto* grpFuncao = new QGroupBox(QStringLiteral("Funções do GHE"), tsGHE);
    auto* lf = new QVBoxLayout(grpFuncao);
    grdFuncao
        = gradePc(grpFuncao, pcmsoPc()->dsFuncao, "grdFuncao", {{QStringLiteral("FCONOME"), QStringLiteral("Função")}});
    lf->addWidget(grdFuncao);
    corpo->addWidget(grpFuncao, 2);
    lg->addLayout(corpo, 1);
    // Like the other action buttons of this form, it takes its handler as a member function
    // pointer; view mode later finds it by its TcxButton type.
    btnAlterarPeriodicidade
        = Botao(tsGHE, "btnAlterarPeriodicidade", QStringLiteral("   Alterar periodicidade do exame clínico"),
            kTelaExamesPc, &TfrmAnaliseRiscoPCMSOManut::btnAlterarPeriodicidadeClick);
    auto* lb = new QHBoxLayout;
    lb->addWidget(btnAlterarPeriodicidade);
    lb->addStretch(1);
    lg->addLayout(lb);

    // Riscos X Exames.
    auto* lr = static_cast<QVBoxLayout*>(tsRiscoExame->layout());
    lr->addWidget(cabecalhoGHE(tsRiscoExame, lblGHERisco, btnGHEAnteriorRisco, btnProximoGHERisco, "Risco"));
    grdRisco = gradePc(tsRiscoExame, pcmsoPc()->dsGHERisco, "grdRisco",
        {{QStringLiteral("RISDESCRICAO"), QStringLiteral("Risco")},
            {QStringLiteral("AGTDESCRICAO"), QStringLiteral("Agente")},
            {QStringLiteral("RISFONTEGERADORA"), QStringLiteral("Fonte Geradora")},
            {QStringLiteral("UNIDESCRICAO"), QStringLiteral("Unidade Medida")},
            {QStringLiteral("RISTEMPOEXPOSICAO"), QStringLiteral("Tempo Expo.")},
            {QStringLiteral("RISTIPOAVALIACAO"), QStringLiteral("Tipo Avaliação")},
            {QStringLiteral("RISTIPOEXPOSICAO"), QStringLiteral("Tipo Exposição")}});
    // The order of the tests matters when a risk carries both flags: with RISASO 1 and RISPCMSO 1
    // the first gives light yellow with black letters, then the second turns the letters maroon
    // and leaves the background. A row with neither flag keeps the colours it came with.
    grdRisco->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& letra) {
        if (g->Valor(row, QStringLiteral("RISASO")).toInt() == 1) {
            fundo = kCorASO;
            letra = Qt::black;
        }
        if (g->Valor(row, QStringLiteral("RISPCMSO")).toInt() == 1)
            letra = kCorPCMSO;
    };
    // The colour callback has no font to change, so the bold of the same rows is set by a
    // delegate.
    grdRisco->setItemDelegate(new NegritoPCMSO(grdRisco));
    pmRisco = new QMenu(grdRisco);
    pmRisco->setObjectName(QStringLiteral("pmRisco"));
    actExibirASO = pmRisco->addAction(QStringLiteral("Exibir no ASO"));
    actRetirarASO = pmRisco->addAction(QStringLiteral("Retirar do ASO"));
    actExibirPCMSO = pmRisco->addAction(QStringLiteral("Exibir no PCMSO"));
    actRetirarPCMSO = pmRisco->addAction(QStringLiteral("Retirar do PCMSO"));
    // Ties a menu action to a method of the form; the risk menu and the exam menu both use it. The
    // method pointer is captured by value because the parameter no longer exists when the action
    // fires.
    auto liga = [this](QAction* a, void (TfrmAnaliseRiscoPCMSOManut::*h)()) {
        connect(a, &QAction::triggered, this, [this, h] { Protegido([&] { (this->*h)(); }); });
    };
    liga(actExibirASO, &TfrmAnaliseRiscoPCMSOManut::ExibirASOClick);
    liga(actRetirarASO, &TfrmAnaliseRiscoPCMSOManut::RetirarASOClick);
    liga(actExibirPCMSO, &TfrmAnaliseRiscoPCMSOManut::ExibirPCMSOClick);
    liga(actRetirarPCMSO, &TfrmAnaliseRiscoPCMSOManut::RetirarPCMSOClick);
    // Which actions are visible is worked out as the menu opens, from the risk that is current at
    // that moment.
    connect(pmRisco, &QMenu::aboutToShow, this, [this] { Protegido([&] { pmRiscoPopup(); }); });
    grdRisco->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling item view the requested point is in viewport coordinates. Mapping it from
    // the grid itself would shift the menu by the size of the headers.
    connect(grdRisco, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmRisco->popup(grdRisco->viewport()->mapToGlobal(p)); });
    lr->addWidget(grdRisco, 3);
    // The only grid of this form whose titles do not sort, by the false passed as the last
    // argument.
    grdRisExame = gradePc(tsRiscoExame, pcmsoPc()->dsGHERisExame, "grdRisExame",
        {{QStringLiteral("EXACODIGO"), QStringLiteral("Código")},
            {QStringLiteral("EXANOMECOMERCIAL"), QStringLiteral("Exame")},
            {QStringLiteral("EXAPERIODICIDADE"), QStringLiteral("Periodicidade")}},
        false);
    lr->addWidget(grdRisExame, 2);
    auto* lrb = new QHBoxLayout;
    btnVisualizarExames = Botao(tsRiscoExame, "btnVisualizarExames", QStringLiteral("Visualizar exames detalhadamente"),
        kTelaExamesPc, &TfrmAnaliseRiscoPCMSOManut::btnVisualizarExamesClick);
    lrb->addWidget(btnVisualizarExames);
    lrb->addStretch(1);
    lrb->addWidget(legendaPc(tsRiscoExame, "pnlExibeASO", QStringLiteral("Exibe no ASO"), kCorASO, Qt::black, false));
    lrb->addWidget(
        legendaPc(tsRiscoExame, "pnlExibePCMSO", QStringLiteral("Exibe o PCMSO"), Qt::white, kCorPCMSO, true));
    lr->addLayout(lrb);

    // Exames.
    auto* le = static_cast<QVBoxLayout*>(tsExame->layout());
    le->addWidget(cabecalhoGHE(tsExame, lblGHEExame, btnGHEAnteriorExame, btnProximoGHEExame, "Exame"));
    grdExame = gradePc(tsExame, pcmsoPc()->dsExame, "grdExame",
        {{QStringLiteral("EXACODIGO"), QStringLiteral("Codigo")},
            {QStringLiteral("EXANOMECOMERCIAL"), QStringLiteral("Exame")},
            {QStringLiteral("EXAPERIODICIDADE"), QStringLiteral("Periodicidade")},
            {QStringLiteral("ADM"), QStringLiteral("Adm.")}, {QStringLiteral("PER"), QStringLiteral("Per.")},
            {QStringLiteral("DEM"), QStringLiteral("Dem.")}, {QStringLiteral("RET"), QStringLiteral("Ret.")},
            {QStringLiteral("MUD"), QStringLiteral("Mud.")}, {QStringLiteral("EXAMOTIVO"), QStringLiteral("Motivo")}});
    grdExame->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& letra) {
        // Only an explicit 0 paints the row red. The null test is needed because toInt() of a null
        // variant is also 0, so rows without a value would otherwise show as not authorised.
        const QVariant autorizado = g->Valor(row, QStringLiteral("EMPEXAME"));
        if (!autorizado.isNull() && autorizado.toInt() == 0) {
            fundo = Qt::red;
            letra = Qt::white;
        }
    };
    grdExame->setItemDelegate(new MarcasExame(grdExame));
    pmExame = new QMenu(grdExame);
    pmExame->setObjectName(QStringLiteral("pmExame"));
    actCopiar = pmExame->addAction(QStringLiteral("Copiar"));
    actColar = pmExame->addAction(QStringLiteral("Colar"));
    liga(actCopiar, &TfrmAnaliseRiscoPCMSOManut::CopiarClick);
    liga(actColar, &TfrmAnaliseRiscoPCMSOManut::ColarClick);
    grdExame->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdExame, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmExame->popup(grdExame->viewport()->mapToGlobal(p)); });
    le->addWidget(grdExame, 1);
    auto* leb = new QHBoxLayout;
    auto* vermelho = legendaPc(tsExame, "pnlNaoAutorizado", QStringLiteral("    "), Qt::red, Qt::white, false);
    leb->addWidget(vermelho);
    leb->addWidget(new QLabel(QStringLiteral("Exames não autorizado pela empresa"), tsExame));
    leb->addStretch(1);
    btnIncExame = Botao(
        tsExame, "btnIncExame", QStringLiteral("Novo"), kTelaExamesPc, &TfrmAnaliseRiscoPCMSOManut::btnIncExameClick);
    btnAltExame = Botao(
        tsExame, "btnAltExame", QStringLiteral("Editar"), kTelaExamesPc, &TfrmAnaliseRiscoPCMSOManut::btnAltExameClick);
    btnExcExame = Botao(tsExame, "btnExcExame", QStringLiteral("Excluir"), kTelaExamesPc,
        &TfrmAnaliseRiscoPCMSOManut::btnExcExameClick);
    btnIncExame->setIcon(imgPadrao16(0));
    btnAltExame->setIcon(imgPadrao16(2));
    btnExcExame->setIcon(imgPadrao16(3));
    for (TcxButton* b : {btnIncExame, btnAltExame, btnExcExame})
        leb->addWidget(b);
    le->addLayout(leb);
}

// The grid shows cdsAnaProfInf, which lists professionals from two sources, while additions and
// edits go to cdsAnaProfissional or cdsCadMedPCMSO. For this reason "Novo" opens a menu with one
// entry for each kind, and the handlers refresh the list after their dialogs.
void TfrmAnaliseRiscoPCMSOManut::montaProfissionais()
{
    auto* lay = static_cast<QVBoxLayout*>(tsProfissional->layout());
    auto* linha = new QHBoxLayout;
    btnIncProfissional = BotaoPadrao(tsProfissional, "btnIncProfissional", QStringLiteral("Novo"), kTelaExamesPc);
    btnIncProfissional->setIcon(imgPadrao16(0));
    auto* menu = new QMenu(btnIncProfissional);
    menu->setObjectName(QStringLiteral("pmNovoProfissional"));
    actNovoProfissional = menu->addAction(QStringLiteral("Profissionais"));
    actNovoAvaliador = menu->addAction(QStringLiteral("Cadastrar profissional avaliador do PCMSO"));
    connect(actNovoProfissional, &QAction::triggered, this, [this] { Protegido([&] { NovoProfissionalClick(); }); });
    connect(actNovoAvaliador, &QAction::triggered, this, [this] { Protegido([&] { NovoAvaliadorClick(); }); });
    // The button has no click handler of its own: pressing it opens the menu, and the two actions
    // connected above do the work.
    btnIncProfissional->setMenu(menu);
    btnAltProfissional = Botao(tsProfissional, "btnAltProfissional", QStringLiteral("Editar"), kTelaExamesPc,
        &TfrmAnaliseRiscoPCMSOManut::btnAltProfissionalClick);
    btnAltProfissional->setIcon(imgPadrao16(2));
    btnExcProfissional = Botao(tsProfissional, "btnExcProfissional", QStringLiteral("Excluir"), kTelaExamesPc,
        &TfrmAnaliseRiscoPCMSOManut::btnExcProfissionalClick);
    btnExcProfissional->setIcon(imgPadrao16(3));
    for (TcxButton* b : {btnIncProfissional, btnAltProfissional, btnExcProfissional})
        linha->addWidget(b);
    linha->addSpacing(20);
    // Segurança accepts either of two flags and Medicina a third, so the groups can overlap: a
    // professional with APRPPRA 1 and APRPCMSO 1 appears under both.
    filtrosPc(tsProfissional, linha, dmArqAnaliseRisco->cdsAnaProfInf, "Prof",
        QStringLiteral("(APRPPRA=1) OR (APRLAUDO=1)"), QStringLiteral("APRPCMSO=1"), rbProfTodos, rbProfSeguranca,
        rbProfMedicina);
    linha->addStretch(1);
    lay->addLayout(linha);
    grdProfissional = gradePc(tsProfissional, dsAnaProfInf_, "grdProfissional",
        {{QStringLiteral("PRONOME"), QStringLiteral("Profissional")},
            {QStringLiteral("TPPDESCRICAO"), QStringLiteral("Descrição")},
            {QStringLiteral("PRRNUMERO"), QStringLiteral("Registro")}});
    grdProfissional->Column(0).Width = 320;
    grdProfissional->Column(1).Width = 240;
    grdProfissional->UpdateColumns();
    lay->addWidget(grdProfissional, 1);
    auto* grp = new QGroupBox(QStringLiteral("Médico Coordenador do PCMSO"), tsProfissional);
    grp->setObjectName(QStringLiteral("grpMedCoordenador"));
    auto* lm = new QHBoxLayout(grp);
    edtMedCoordenadorCodigo = new qv::ui::TDBEdit(grp);
    edtMedCoordenadorCodigo->setObjectName(QStringLiteral("edtMedCoordenadorCodigo"));
    edtMedCoordenadorCodigo->SetDataSource(dsAnaliseRisco_);
    edtMedCoordenadorCodigo->SetDataField(QStringLiteral("PROCODIGOMEDCOORDENADOR"));
    edtMedCoordenadorCodigo->setMaximumWidth(90);
    // Enter in this field is caught by eventFilter, which looks up the physician for the typed
    // code.
    edtMedCoordenadorCodigo->installEventFilter(this);
    btnPesqMedCoordenador = BotaoPadrao(grp, "btnPesqMedCoordenador", QString(), 1, {}, false);
    btnPesqMedCoordenador->setIcon(imgPadrao16(1));
    btnPesqMedCoordenador->setToolTip(QStringLiteral("Pesquisar Médico Coordenador"));
    btnPesqMedCoordenador->setMinimumWidth(0);
    btnPesqMedCoordenador->setFixedSize(30, 24);
    LigaBotao(ComoBotao(btnPesqMedCoordenador), this, &TfrmAnaliseRiscoPCMSOManut::btnPesqMedCoordenadorClick);
    edtMedCoordenadorNome = new qv::ui::TDBEdit(grp);
    edtMedCoordenadorNome->setObjectName(QStringLiteral("edtMedCoordenadorNome"));
    edtMedCoordenadorNome->SetDataSource(dsAnaliseRisco_);
    edtMedCoordenadorNome->SetDataField(QStringLiteral("PRONOMEMEDCOORDENADOR"));
    // The name cannot be typed; it is filled by the search button or by the lookup of the code.
    edtMedCoordenadorNome->setReadOnly(true);
    qv::ui::SetTag(edtMedCoordenadorNome, 1);
    lm->addWidget(new QLabel(QStringLiteral("Código"), grp));
    lm->addWidget(edtMedCoordenadorCodigo);
    lm->addWidget(btnPesqMedCoordenador);
    lm->addWidget(edtMedCoordenadorNome, 1);
    lay->addWidget(grp);
}

void TfrmAnaliseRiscoPCMSOManut::montaProgramas()
{
    auto* lay = static_cast<QVBoxLayout*>(tsPrograma->layout());
    auto* linha = new QHBoxLayout;
    btnIncPrograma = Botao(tsPrograma, "btnIncPrograma", QStringLiteral("Novo"), kTelaExamesPc,
        &TfrmAnaliseRiscoPCMSOManut::btnIncProgramaClick);
    btnAltPrograma = Botao(tsPrograma, "btnAltPrograma", QStringLiteral("Editar"), kTelaExamesPc,
        &TfrmAnaliseRiscoPCMSOManut::btnAltProgramaClick);
    btnExcPrograma = Botao(tsPrograma, "btnExcPrograma", QStringLiteral("Excluir"), kTelaExamesPc,
        &TfrmAnaliseRiscoPCMSOManut::btnExcProgramaClick);
    int img = 0;
    for (TcxButton* b : {btnIncPrograma, btnAltPrograma, btnExcPrograma}) {
        // img runs through 0, 1 and 2 and gives images 0, 2 and 3, because image 1 is the one on
        // the physician search button. montaRecomendacoes picks its icons in the same way.
        b->setIcon(imgPadrao16(img == 0 ? 0 : img + 1));
        ++img;
        linha->addWidget(b);
    }
    linha->addStretch(1);
    lay->addLayout(linha);
    grdPrograma = gradePc(tsPrograma, pcmsoPc()->dsPrograma, "grdPrograma",
        {{QStringLiteral("PROCODIGO"), QStringLiteral("Código")}, {QStringLiteral("PRONOME"), QStringLiteral("Nome")},
            {QStringLiteral("PROMES"), QStringLiteral("Mês")}});
    grdPrograma->Column(1).Width = 460;
    grdPrograma->UpdateColumns();
    lay->addWidget(grdPrograma, 1);
}

void TfrmAnaliseRiscoPCMSOManut::montaRecomendacoes()
{
    auto* lay = static_cast<QVBoxLayout*>(tsRecomendacao->layout());
    auto* linha = new QHBoxLayout;
    btnIncCronograma = Botao(tsRecomendacao, "btnIncCronograma", QStringLiteral("Novo"), kTelaCronogramaPc,
        &TfrmAnaliseRiscoPCMSOManut::btnIncCronogramaClick);
    btnAltCronograma = Botao(tsRecomendacao, "btnAltCronograma", QStringLiteral("Editar"), kTelaCronogramaPc,
        &TfrmAnaliseRiscoPCMSOManut::btnAltCronogramaClick);
    btnExcCronograma = Botao(tsRecomendacao, "btnExcCronograma", QStringLiteral("Excluir"), kTelaCronogramaPc,
        &TfrmAnaliseRiscoPCMSOManut::btnExcCronogramaClick);
    int img = 0;
    for (TcxButton* b : {btnIncCronograma, btnAltCronograma, btnExcCronograma}) {
        b->setIcon(imgPadrao16(img == 0 ? 0 : img + 1));
        ++img;
        linha->addWidget(b);
    }
    linha->addSpacing(20);
    // A recommendation with both CROPPRA 1 and CROPCMSO 1 belongs to both filters, which matters
    // when it is deleted: see btnExcCronogramaClick.
    filtrosPc(tsRecomendacao, linha, dmArqAnaliseRisco->cdsAnaCronograma, "Cro", QStringLiteral("(CROPPRA=1)"),
        QStringLiteral("CROPCMSO=1"), rbCroTodos, rbCroSeguranca, rbCroMedicina);
    linha->addStretch(1);
    lay->addLayout(linha);
    grdCronograma = gradePc(tsRecomendacao, dsAnaCronograma_, "grdCronograma",
        {{QStringLiteral("CROPRIORIDADE"), QStringLiteral("Prioridade")},
            {QStringLiteral("CRORECOMENDACAO"), QStringLiteral("Medidas Propostas")}});
    lay->addWidget(grdCronograma, 1);
    // Makes a read-only memo over the same data source as the grid, so it follows the grid's
    // current row. Changes are made in the dialog and not here.
    auto memo = [&](const char* nome, const char* campoNome, const QString& rotulo) {
        lay->addWidget(new QLabel(rotulo, tsRecomendacao));
        auto* m = new qv::ui::TDBMemo(tsRecomendacao);
        m->setObjectName(QLatin1String(nome));
        m->SetDataSource(dsAnaCronograma_);
        m->SetDataField(QLatin1String(campoNome));
        m->setReadOnly(true);
        m->setMaximumHeight(80);
        lay->addWidget(m);
        return m;
    };
    mmoCroRecomendacao = memo("mmoCroRecomendacao", "CRORECOMENDACAO", QStringLiteral("Medidas Propostas"));
    // CROESTRATEGIA is labelled "Motivo" on this screen, the caption that btnAltCronogramaClick
    // also puts on the dialog.
    mmoCroEstrategia = memo("mmoCroEstrategia", "CROESTRATEGIA", QStringLiteral("Motivo"));
}

// Writes both headers at once, so they agree whichever page is open. The name comes from the
// current row and the functions from the caller: DicaGHE brings a new text, the data change signal
// hands back the old one. With no current GHE the null name becomes an empty label.
void TfrmAnaliseRiscoPCMSOManut::mostraDicaGHE(const QString& funcoes)
{
    const QString nome = atualPc(pcmsoPc()->cdsGHE, "GHENOME").toString();
    for (QLabel* l : {lblGHERisco, lblGHEExame}) {
        l->setText(nome);
        l->setToolTip(funcoes);
    }
}

bool TfrmAnaliseRiscoPCMSOManut::eventFilter(QObject* o, QEvent* e)
{
    // Key_Return is the main key and Key_Enter the one on the keypad, so both are tested. The
    // event still goes on to the base class, so the lookup is added to the key's usual effect and
    // does not replace it.
    if (o == edtMedCoordenadorCodigo && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            Protegido([&] { edtMedCoordenadorCodigoEnter(); });
    }
    return TfrmPadrao::eventFilter(o, e);
}

void TfrmAnaliseRiscoPCMSOManut::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The analysis record as the editor found it: "Cancelar" puts it back.
    analiseJaEditada_ = qv::risco::EmEdicao(analisePc());
    // Cleared first, so showing the form again does not append to older values. Without an
    // analysis row the list stays empty, and DescartaAoSair then restores nothing because the
    // sizes differ.
    valoresCoordenador_.clear();
    if (analisePc()->Active() && !analisePc()->IsEmpty())
        for (const char* c : kCoordenador)
            valoresCoordenador_ << campoPc(analisePc(), c)->Value();
    // Copying and pasting follow the state of "Novo", read after the base FormShow so that
    // whatever it did to the button counts.
    actCopiar->setEnabled(btnIncExame->isEnabled());
    actColar->setEnabled(btnIncExame->isEnabled());
    // The GHE's details and the headers' hint for the current GHE.
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    // The handlers are called by hand because showing the form scrolls nothing. The sector's comes
    // first, as it may open the GHE set; that is why cdsGHE is tested again below instead of using
    // the earlier answer.
    if (setor->Active() && !pcmsoPc()->cdsGHE->Active() && setor->AfterScroll)
        setor->AfterScroll(setor);
    if (pcmsoPc()->cdsGHE->Active() && pcmsoPc()->cdsGHE->AfterScroll)
        pcmsoPc()->cdsGHE->AfterScroll(pcmsoPc()->cdsGHE);
    // Has to come after the lines that enable copying and pasting, or pasting would be switched on
    // again in view mode.
    if (iTipoTela == 2)
        aplicaModoVisualizacao();
    // View mode has just disabled each TcxButton, this one included, so it is turned on again to
    // let the user leave.
    btnCancelar->setEnabled(true);
    pcPCMSO->SetActivePage(tsSetor);
    pcGHE->SetActivePage(tsGHE);
}

void TfrmAnaliseRiscoPCMSOManut::aplicaModoVisualizacao()
{
    // The search goes through all levels of child widgets, so buttons inside the tabs are reached.
    // The GHE arrows are QToolButtons and are not matched.
    for (TcxButton* b : findChildren<TcxButton*>())
        b->setEnabled(false);
    // Nothing writes in view mode: the risk's server calls and pasting go too;
    // copying, the GHE arrows and viewing stay.
    for (QAction* a : {actExibirASO, actRetirarASO, actExibirPCMSO, actRetirarPCMSO, actColar})
        a->setEnabled(false);
    // A read-only field still receives key presses, so edtMedCoordenadorCodigoEnter tests the mode
    // again for itself.
    edtMedCoordenadorCodigo->setReadOnly(true);
}

// --- GHE navigation --------------------------------------------------------------------

void TfrmAnaliseRiscoPCMSOManut::btnGHEAnteriorClick()
{
    // Only the cursor moves here. The headers follow through the data change signal connected in
    // the constructor.
    if (pcmsoPc()->cdsGHE->Active())
        pcmsoPc()->cdsGHE->Prior();
}

void TfrmAnaliseRiscoPCMSOManut::btnProximoGHEClick()
{
    if (pcmsoPc()->cdsGHE->Active())
        pcmsoPc()->cdsGHE->Next();
}

void TfrmAnaliseRiscoPCMSOManut::btnAlterarPeriodicidadeClick()
{
    TClientDataSet* ghe = pcmsoPc()->cdsGHE;
    if (!TAbaLista::TemLinhas(ghe)) {
        MensagemErro(QStringLiteral("Não existe GHE para alterar a periodicidade"), QStringLiteral("Atenção"));
        return;
    }
    // The dialog is given no record: it works on the current row of the shared set, so there must
    // be a row and it must be in edit before the dialog opens.
    ghe->Edit();
    TfrmAnaliseRiscoPCMSOGHECadastro(this).ShowModal();
}

// Runs the sector's scroll handler to load its GHEs again, then returns to the GHE of the given
// name. Callers take the name before they refresh, because the reload may leave the cursor on
// another row.
void TfrmAnaliseRiscoPCMSOManut::relocalizaGHE(const QString& nome)
{
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    TClientDataSet* ghe = pcmsoPc()->cdsGHE;
    if (setor->Active() && setor->AfterScroll)
        setor->AfterScroll(setor);
    if (!ghe->Active())
        return;
    ghe->Locate(QStringLiteral("GHENOME"), nome);
    // Called by hand so that the details are loaded even if Locate did not have to move. When the
    // name is not found, they are those of whatever GHE is current.
    if (ghe->AfterScroll)
        ghe->AfterScroll(ghe);
}

// --- exams of the GHE ------------------------------------------------------------------

void TfrmAnaliseRiscoPCMSOManut::btnIncExameClick()
{
    const QVariant ghe = atualPc(pcmsoPc()->cdsGHE, "GHECODIGO");
    if (ghe.isNull()) {
        MensagemErro(QStringLiteral("Não existe GHE para incluir o exame"), QStringLiteral("Atenção"));
        return;
    }
    TClientDataSet* ds = pcmsoPc()->cdsGHEExame;
    // Codes of -1 are meant to match no row: the set is opened for its fields alone, ready for the
    // Insert below.
    qv::risk::ReabreConjunto(ds, {{"GHECODIGO", -1}, {"EXACODIGO", -1}});
    ds->Insert();
    // The dialog receives a row already tied to the GHE, with EXAREALIZA starting at 1.
    campoPc(ds, "GHECODIGO")->SetValue(ghe);
    campoPc(ds, "EXAREALIZA")->SetAsInteger(1);
    TfrmAnaliseRiscoPCMSOGHEExaCadastro(this).ShowModal();
    // The grid shows cdsExame while the dialog works on cdsGHEExame, so a new exam appears only
    // once the list is read again.
    refrescaPc(pcmsoPc()->cdsExame);
}

void TfrmAnaliseRiscoPCMSOManut::btnAltExameClick()
{
    TClientDataSet* exames = pcmsoPc()->cdsExame;
    TClientDataSet* ds = pcmsoPc()->cdsGHEExame;
    // Only rows with TIPO 1 are looked up in cdsGHEExame and edited here. Another kind, an empty
    // list and a row that cannot be found in that set all end at the message below.
    if (atualPc(exames, "TIPO").toInt() == 1) {
        // The list row is not edited itself: its two codes open the matching record in
        // cdsGHEExame, which the dialog then works on.
        qv::risk::ReabreConjunto(
            ds, {{"GHECODIGO", atualPc(exames, "GHECODIGO")}, {"EXACODIGO", atualPc(exames, "EXACODIGO")}});
        if (!ds->IsEmpty()) {
            ds->Edit();
            TfrmAnaliseRiscoPCMSOGHEExaCadastro(this).ShowModal();
            refrescaPc(exames);
            return;
        }
        ds->Close();
    }
    MensagemErro(QStringLiteral("Não é possível alterar o exame, esse exame só pode ser alterado no risco onde ele "
                                "foi cadastrado!"),
        QStringLiteral("Atenção"));
}

void TfrmAnaliseRiscoPCMSOManut::btnExcExameClick()
{
    TClientDataSet* exames = pcmsoPc()->cdsExame;
    // An empty list gives 0 here and so gets the same message as an exam that came from a risk.
    if (atualPc(exames, "TIPO").toInt() != 1) {
        MensagemErro(QStringLiteral("Não é possível excluir o exame selecionado!"), QStringLiteral("Atenção"));
        return;
    }
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Error;
    r.caption = QStringLiteral("Atenção");
    r.text = QStringLiteral("Confirma e Exclusão do Exame?");
    r.buttons = qv::Yes | qv::No;
    // No is preselected, so a hasty Enter deletes nothing.
    r.defaultButton = qv::No;
    if (qv::showMessage(r) != qv::Yes)
        return;
    TClientDataSet* ds = pcmsoPc()->cdsGHEExame;
    qv::risk::ReabreConjunto(
        ds, {{"GHECODIGO", atualPc(exames, "GHECODIGO")}, {"EXACODIGO", atualPc(exames, "EXACODIGO")}});
    // The record may have gone since the list was read; there is then nothing to delete, and the
    // refresh below brings the list up to date.
    if (!ds->IsEmpty())
        TAbaLista::AplicaExclusao(ds);
    ds->Close();
    refrescaPc(exames);
}

// Puts the current exam into cdsTempExame, a holding set that keeps the exams copied earlier.
// Neither the GHE nor its exams are changed.
void TfrmAnaliseRiscoPCMSOManut::CopiarClick()
{
    TClientDataSet* exames = pcmsoPc()->cdsExame;
    if (!TAbaLista::TemLinhas(exames)) {
        MsgInformacao(QStringLiteral("Não existe exame para copiar!"));
        return;
    }
    // For whom the exam is needed: the GHE's own exam says; a risk's exam is for all.
    QVariant realiza = 0;
    if (atualPc(exames, "TIPO").toInt() == 1) {
        TClientDataSet* ds = pcmsoPc()->cdsGHEExame;
        qv::risk::ReabreConjunto(
            ds, {{"GHECODIGO", atualPc(exames, "GHECODIGO")}, {"EXACODIGO", atualPc(exames, "EXACODIGO")}});
        // If the GHE's own record is not found, realiza stays 0, the same value a risk's exam
        // gets.
        if (!ds->IsEmpty())
            realiza = campoPc(ds, "EXAREALIZA")->Value();
        ds->Close();
    }
    TClientDataSet* temp = pcmsoPc()->cdsTempExame;
    // The exam code is the key of the holding set, so copying the same exam twice updates its row
    // and adds no second one.
    if (temp->Locate(QStringLiteral("EXACODIGO"), atualPc(exames, "EXACODIGO")))
        temp->Edit();
    else
        temp->Append();
    // Some fields have shorter names in the holding set: EXAADMISSIONAL goes to EXAADM, for
    // instance, and EXARETTRAB to EXARET. EXAMOTIVO is not in the table because it has to be cut
    // to length first.
    const struct {
        const char* destino;
        const char* origem;
    } copia[] = {{"EXACODIGO", "EXACODIGO"}, {"EXANOMECOMERCIAL", "EXANOMECOMERCIAL"},
        {"EXAPERIODICIDADE", "EXAPERIODICIDADE"}, {"EXAPERADMISSIONAL", "EXAPERADMISSIONAL"},
        {"EXAADM", "EXAADMISSIONAL"}, {"EXAPER", "EXAPERIODICO"}, {"EXADEM", "EXADEMISSIONAL"},
        {"EXARET", "EXARETTRAB"}, {"EXAMUD", "EXAMUDRISCO"}};
    for (const auto& c : copia)
        campoPc(temp, c.destino)->SetValue(atualPc(exames, c.origem));
    qv::data::TField* motivo = campoPc(temp, "EXAMOTIVO");
    // The reason is cut to the size of the target field, or to 20 characters when the field gives
    // no size. With a size of 50, a reason of 80 characters keeps its first 50; a null reason
    // becomes an empty text.
    const int largura = motivo->Size() > 0 ? motivo->Size() : 20;
    motivo->SetAsString(atualPc(exames, "EXAMOTIVO").toString().left(largura));
    campoPc(temp, "EXANECESSARIO")->SetValue(realiza);
    temp->Post();
}

void TfrmAnaliseRiscoPCMSOManut::ColarClick()
{
    // The target GHE is checked before the dialog opens, since a pasted exam needs one to belong
    // to.
    if (atualPc(pcmsoPc()->cdsGHE, "GHECODIGO").isNull()) {
        MensagemErro(QStringLiteral("Não existe GHE para incluir o exame"), QStringLiteral("Atenção"));
        return;
    }
    TfrmAnaliseRiscoPCMSOTempExame(this).ShowModal();
}

// --- exams of a risk and its visibility ------------------------------------------------

void TfrmAnaliseRiscoPCMSOManut::btnVisualizarExamesClick()
{
    TClientDataSet* risco = pcmsoPc()->cdsGHERisco;
    if (!TAbaLista::TemLinhas(risco))
        return;
    // A risk is either shown in the PCMSO or has exams. This test guards one direction;
    // pmRiscoPopup guards the other by hiding the PCMSO actions while the risk has exams.
    if (atualPc(risco, "RISPCMSO").toInt() == 1) {
        MsgInformacao(QStringLiteral("Esse Risco está marcado para já exibir no PCMSO, não é possivel incluir exame!"));
        return;
    }
    // All four codes of the risk row are needed to select the suggestions that belong to this
    // risk.
    qv::risk::ReabreConjunto(pcmsoPc()->cdsGHERisExaSugestao,
        {{"GHECODIGO", atualPc(risco, "GHECODIGO")}, {"RISCODIGO", atualPc(risco, "RISCODIGO")},
            {"AGTCODIGO", atualPc(risco, "AGTCODIGO")}, {"UNICODIGO", atualPc(risco, "UNICODIGO")}});
    // The name is kept because the GHE set may be read again or moved while the dialog is open.
    // Afterwards the row is located by it, and the scroll handler is called by hand so that the
    // risks and exams are loaded anew.
    const QString nome = atualPc(pcmsoPc()->cdsGHE, "GHENOME").toString();
    TfrmAnaliseRiscoExameCadastro(this).ShowModal();
    TClientDataSet* ghe = pcmsoPc()->cdsGHE;
    ghe->Locate(QStringLiteral("GHENOME"), nome);
    if (ghe->AfterScroll)
        ghe->AfterScroll(ghe);
}

// Shows at most one action of each pair, the one that would change the present state. A risk with
// RISASO 1, RISPCMSO 0 and no exams gets "Retirar do ASO" and "Exibir no PCMSO"; the same risk
// with exams gets only the first. Without a risk row all four are hidden.
void TfrmAnaliseRiscoPCMSOManut::pmRiscoPopup()
{
    TClientDataSet* risco = pcmsoPc()->cdsGHERisco;
    const bool tem = TAbaLista::TemLinhas(risco);
    const bool aso = atualPc(risco, "RISASO").toInt() != 0;
    const bool noPCMSO = atualPc(risco, "RISPCMSO").toInt() != 0;
    const bool comExames = TAbaLista::TemLinhas(pcmsoPc()->cdsGHERisExame);
    actRetirarASO->setVisible(tem && aso);
    actExibirASO->setVisible(tem && !aso);
    actRetirarPCMSO->setVisible(tem && !comExames && noPCMSO);
    actExibirPCMSO->setVisible(tem && !comExames && !noPCMSO);
}

// Shows a risk in, or removes it from, the ASO or the PCMSO. The change goes straight to the
// server and not through a dataset, so "Gravar" has nothing to apply for it and "Cancelar" does
// not take it back. aso picks the document; acao is 1 to show and 0 to remove.
void TfrmAnaliseRiscoPCMSOManut::visibilidadeRisco(bool aso, int acao)
{
    TClientDataSet* risco = pcmsoPc()->cdsGHERisco;
    if (!TAbaLista::TemLinhas(risco))
        return;
    const int ghe = atualPc(risco, "GHECODIGO").toInt();
    const int ris = atualPc(risco, "RISCODIGO").toInt();
    const int agt = atualPc(risco, "AGTCODIGO").toInt();
    if (aso) {
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // Serves both directions in spite of its name, as acao decides. Unlike the PCMSO call, it
        // also takes the risk's RISFONTEGERADORA.
        proxy.RemoverRiscoAso(ghe, ris, agt, acao, atualPc(risco, "RISFONTEGERADORA").toString());
    } else {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.RiscoPCMSO(ghe, ris, agt, acao);
    }
    // Read before the refresh, which may move the cursor. If the sectors have pending changes,
    // refrescaPc skips them, but relocalizaGHE still runs the sector's scroll handler and so
    // reloads what hangs on it.
    const QString nome = atualPc(pcmsoPc()->cdsGHE, "GHENOME").toString();
    refrescaPc(pcmsoPc()->cdsSetor);
    relocalizaGHE(nome);
}

void TfrmAnaliseRiscoPCMSOManut::ExibirASOClick()
{
    visibilidadeRisco(true, 1);
}
void TfrmAnaliseRiscoPCMSOManut::RetirarASOClick()
{
    visibilidadeRisco(true, 0);
}
void TfrmAnaliseRiscoPCMSOManut::ExibirPCMSOClick()
{
    visibilidadeRisco(false, 1);
}
void TfrmAnaliseRiscoPCMSOManut::RetirarPCMSOClick()
{
    visibilidadeRisco(false, 0);
}

// --- professionals ---------------------------------------------------------------------

void TfrmAnaliseRiscoPCMSOManut::tsProfissionalShow()
{
    // Opens the tab on Medicina whatever was chosen before. Checking a button that is already
    // checked emits no signal, so the filter is applied directly in that case; otherwise the
    // toggle applies it.
    if (rbProfMedicina->isChecked())
        filtraPc(dmArqAnaliseRisco->cdsAnaProfInf, QStringLiteral("APRPCMSO=1"));
    else
        rbProfMedicina->setChecked(true);
}

void TfrmAnaliseRiscoPCMSOManut::NovoProfissionalClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaProfissional;
    ds->Append();
    campoPc(ds, "ANACODIGO")->SetValue(atualPc(analisePc(), "ANACODIGO"));
    // The new link belongs to the PCMSO alone. The dialog's check boxes for the other two uses are
    // hidden below, so these starting values are not offered for change.
    campoPc(ds, "APRPPRA")->SetAsInteger(0);
    campoPc(ds, "APRLAUDO")->SetAsInteger(0);
    campoPc(ds, "APRPCMSO")->SetAsInteger(1);
    TfrmAnaProfissional dialogo(this);
    dialogo.chkLaudo->hide();
    dialogo.chkPPRA->hide();
    dialogo.btnOpcoes->show();
    dialogo.PCMSO = true;
    dialogo.ShowModal();
    // The new link was made in cdsAnaProfissional, while the grid reads cdsAnaProfInf.
    refrescaPc(dmArqAnaliseRisco->cdsAnaProfInf);
}

void TfrmAnaliseRiscoPCMSOManut::NovoAvaliadorClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsCadMedPCMSO;
    const QVariant codigo = atualPc(analisePc(), "ANACODIGO");
    // Opened for this analysis before the Append; the same code is then written to the new row, so
    // the row belongs to the set it is added to.
    qv::risk::ReabreConjunto(ds, {{"ANACODIGO", codigo}});
    ds->Append();
    campoPc(ds, "PROCODIGO")->SetAsInteger(0);
    campoPc(ds, "ANACODIGO")->SetValue(codigo);
    TfrmCadMedPCMSO(this).ShowModal();
    refrescaPc(dmArqAnaliseRisco->cdsAnaProfInf);
}

// ORIGEM tells where a row of the list comes from: "P" is a link in cdsAnaProfissional, "A" an
// evaluator in cdsCadMedPCMSO. The row is found there by PROCODIGO, put in edit and opened in the
// dialog for its kind. Another origin, a closed set or a row that is not found all end in the same
// message.
void TfrmAnaliseRiscoPCMSOManut::btnAltProfissionalClick()
{
    TClientDataSet* inf = dmArqAnaliseRisco->cdsAnaProfInf;
    // Trimmed so that spaces around the letter do not spoil the comparisons below.
    const QString origem = atualPc(inf, "ORIGEM").toString().trimmed();
    const QVariant codigo = atualPc(inf, "PROCODIGO");
    auto naoEdita
        = [] { MensagemErro(QStringLiteral("Não é possível editar o Profissional"), QStringLiteral("Atenção")); };
    if (!TAbaLista::TemLinhas(inf))
        return naoEdita();
    if (origem == QLatin1String("P")) {
        TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaProfissional;
        // Locate also moves the cursor to the professional, and the Edit that follows acts on that
        // row.
        if (!ds->Active() || !ds->Locate(QStringLiteral("PROCODIGO"), codigo))
            return naoEdita();
        ds->Edit();
        campoPc(ds, "APRPCMSO")->SetAsInteger(1);
        TfrmAnaProfissional dialogo(this);
        dialogo.chkLaudo->hide();
        dialogo.chkPPRA->hide();
        dialogo.ShowModal();
    } else if (origem == QLatin1String("A")) {
        TClientDataSet* ds = dmArqAnaliseRisco->cdsCadMedPCMSO;
        if (!ds->Active() || !ds->Locate(QStringLiteral("PROCODIGO"), codigo))
            return naoEdita();
        ds->Edit();
        campoPc(ds, "ANACODIGO")->SetValue(atualPc(analisePc(), "ANACODIGO"));
        TfrmCadMedPCMSO dialogo(this);
        // These two boxes are filled by hand from the list row, which carries the registration
        // number and the name.
        dialogo.edtDocumento->setText(atualPc(inf, "PRRNUMERO").toString());
        dialogo.edtNome->setText(atualPc(inf, "PRONOME").toString());
        dialogo.ShowModal();
    } else {
        return naoEdita();
    }
    refrescaPc(inf);
}

void TfrmAnaliseRiscoPCMSOManut::btnExcProfissionalClick()
{
    TClientDataSet* inf = dmArqAnaliseRisco->cdsAnaProfInf;
    if (!TAbaLista::TemLinhas(inf) || atualPc(inf, "APRPCMSO").toInt() != 1) {
        MensagemErro(QStringLiteral("Não foi possível excluir o profissional"), QStringLiteral("Atenção!"));
        return;
    }
    const QString origem = atualPc(inf, "ORIGEM").toString().trimmed();
    const int codigo = atualPc(inf, "PROCODIGO").toInt();
    QString retorno;
    bool ok = false;
    {
        // The inner block ends the proxy's life before the message and the refreshes. retorno is
        // declared outside because the message needs it afterwards.
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // An evaluator is deleted by its own code alone. For the other origin the analysis code
        // goes along, as the same professional may be linked to several analyses.
        if (origem == QLatin1String("A"))
            ok = proxy.excluirProfPCMSO(codigo, retorno);
        else
            ok = proxy.excluirAnaProfPCMSO(codigo, atualPc(analisePc(), "ANACODIGO").toInt(), retorno);
    }
    // A refusal does not return early: the sets are read again in that case too, so the list shows
    // what the server holds.
    if (!ok)
        MensagemErro(retorno, QStringLiteral("Atenção"));
    // The links and the evaluators are read again with the list, so no later
    // change works on a row the server removed.
    refrescaPc(dmArqAnaliseRisco->cdsAnaProfissional);
    refrescaPc(dmArqAnaliseRisco->cdsCadMedPCMSO);
    refrescaPc(inf);
}

void TfrmAnaliseRiscoPCMSOManut::btnPesqMedCoordenadorClick()
{
    int codigo = 0;
    QString nome;
    if (!PesquisaPrestador(codigo, nome))
        return;
    // The registration fields come from the search's own dataset, so this relies on its cursor
    // still being on the professional just chosen.
    const auto pro = catalogo::ArqConsulta::cdsProfissional::De(dmArqConsulta);
    // The analysis enters edit only after a choice was made, so a search that is given up leaves
    // it untouched.
    if (!qv::risco::EmEdicao(analisePc()))
        analisePc()->Edit();
    campoPc(analisePc(), "PROCODIGOMEDCOORDENADOR")->SetAsInteger(codigo);
    campoPc(analisePc(), "PRONOMEMEDCOORDENADOR")->SetAsString(nome);
    // The registration is written together with the code and name, so the fields listed in
    // kCoordenador all describe one physician.
    campoPc(analisePc(), "PRRORGAO")->SetValue(pro.PRRORGAO()->Value());
    campoPc(analisePc(), "PRRNUMERO")->SetValue(pro.PRRNUMERO()->Value());
    campoPc(analisePc(), "PRRESTADO")->SetValue(pro.PRRESTADO()->Value());
}

void TfrmAnaliseRiscoPCMSOManut::edtMedCoordenadorCodigoEnter()
{
    if (iTipoTela == 2)
        return; // view mode: nothing is written
    // Moves the typed text from the control into the field. Without it the next line would read
    // the previous code, because Enter alone does not take the focus away.
    edtMedCoordenadorCodigo->DataLink().UpdateRecord();
    const QString texto = campoPc(analisePc(), "PROCODIGOMEDCOORDENADOR")->AsString().trimmed();
    if (texto.isEmpty())
        return;
    const auto pesq = catalogo::ArqCadastroGeral::cdsProfissionalPesq::De(dmArqCadastroGeral);
    // The lookup takes the code as a number together with the NucCodigo of the session.
    qv::risk::ReabreConjunto(
        pesq.get(), {{"NUCCODIGO", Sessao.NucCodigo}, {"TIPOPARAMETRO", 1}, {"PROCODIGO", texto.toInt()}});
    if (pesq->IsEmpty())
        return;
    if (!qv::risco::EmEdicao(analisePc()))
        analisePc()->Edit();
    campoPc(analisePc(), "PRONOMEMEDCOORDENADOR")->SetValue(pesq.PRONOME()->Value());
    // The registration printed with the physician's name follows it.
    campoPc(analisePc(), "PRRORGAO")->SetValue(pesq.PRRORGAO()->Value());
    campoPc(analisePc(), "PRRNUMERO")->SetValue(pesq.PRRNUMERO()->Value());
    campoPc(analisePc(), "PRRESTADO")->SetValue(pesq.PRRESTADO()->Value());
}

void TfrmAnaliseRiscoPCMSOManut::editaAnalise()
{
    if (!qv::risco::EmEdicao(analisePc()))
        analisePc()->Edit();
}

// --- programmes and recommendations ----------------------------------------------------

void TfrmAnaliseRiscoPCMSOManut::btnIncProgramaClick()
{
    TClientDataSet* ds = pcmsoPc()->cdsPrograma;
    ds->Append();
    // The new programme is tied to the analysis here, before the dialog opens on the row.
    campoPc(ds, "ANACODIGO")->SetValue(atualPc(analisePc(), "ANACODIGO"));
    TfrmAnaliseRiscoProgramaCadastro(this).ShowModal();
}

void TfrmAnaliseRiscoPCMSOManut::btnAltProgramaClick()
{
    TClientDataSet* ds = pcmsoPc()->cdsPrograma;
    if (!TAbaLista::TemLinhas(ds))
        return;
    ds->Edit();
    TfrmAnaliseRiscoProgramaCadastro(this).ShowModal();
}

void TfrmAnaliseRiscoPCMSOManut::btnExcProgramaClick()
{
    TClientDataSet* ds = pcmsoPc()->cdsPrograma;
    if (TAbaLista::TemLinhas(ds))
        TAbaLista::ExcluiLinha(ds, {}, QStringLiteral("Confirma a exclusão do registro?"), ds);
}

void TfrmAnaliseRiscoPCMSOManut::tsRecomendacaoShow()
{
    // Works like tsProfissionalShow: the filter is set directly when the button is already
    // checked, because no toggle would fire.
    if (rbCroMedicina->isChecked())
        filtraPc(dmArqAnaliseRisco->cdsAnaCronograma, QStringLiteral("CROPCMSO=1"));
    else
        rbCroMedicina->setChecked(true);
}

void TfrmAnaliseRiscoPCMSOManut::btnIncCronogramaClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaCronograma;
    ds->Append();
    campoPc(ds, "CROCODIGO")->SetAsInteger(0);
    // A recommendation created here belongs to the PCMSO only; it starts without the mark of the
    // safety programme.
    campoPc(ds, "CROPPRA")->SetAsInteger(0);
    campoPc(ds, "CROPCMSO")->SetAsInteger(1);
    campoPc(ds, "ANACODIGO")->SetValue(atualPc(analisePc(), "ANACODIGO"));
    TfrmAnaliseRiscoAnaCronograma(this).ShowModal();
}

void TfrmAnaliseRiscoPCMSOManut::btnAltCronogramaClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaCronograma;
    if (!TAbaLista::TemLinhas(ds))
        return;
    ds->Edit();
    // Editing from here also brings an item of the safety programme into the PCMSO. CROPPRA is
    // left alone, so the item then belongs to both.
    campoPc(ds, "CROPCMSO")->SetAsInteger(1);
    TfrmAnaliseRiscoAnaCronograma dialogo(this);
    dialogo.lblEstrategia->setText(QStringLiteral("Motivo"));
    dialogo.ShowModal();
}

void TfrmAnaliseRiscoPCMSOManut::btnExcCronogramaClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaCronograma;
    if (!TAbaLista::TemLinhas(ds) || !MsgConfirma(QStringLiteral("Confirma a Exclusão do Cronograma?")))
        return;
    // An item of the safety programme too only leaves the PCMSO.
    if (campoPc(ds, "CROPPRA")->AsInteger() != 0) {
        // With CROPPRA 1 and CROPCMSO 1 the row stays and only CROPCMSO becomes 0, so it drops out
        // of the Medicina filter but remains under Segurança.
        ds->Edit();
        campoPc(ds, "CROPCMSO")->SetAsInteger(0);
        // A refused change is dropped, so it does not wait in the set to be sent along with a
        // later save.
        if (!TAbaLista::Aplica(ds))
            TAbaLista::Descarta(ds);
        return;
    }
    // Reached only when CROPPRA is 0, so no other programme uses the item and the row itself can
    // go.
    TAbaLista::AplicaExclusao(ds);
}

// --- saving and leaving ----------------------------------------------------------------

void TfrmAnaliseRiscoPCMSOManut::btnGravarClick()
{
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    // ApplyUpdates(0) tolerates no error and returns how many there were. A refusal here keeps the
    // dialog open and stops before the analysis is posted or sent.
    if (setor->Active() && setor->ChangeCount() > 0 && setor->ApplyUpdates(0) > 0)
        return; // refused: the module showed why
    if (qv::risco::EmEdicao(analisePc())) {
        // Picks up a code typed without Enter or a change of focus; it must come before Post,
        // which ends the edit.
        edtMedCoordenadorCodigo->DataLink().UpdateRecord();
        analisePc()->Post();
        if (analisePc()->ApplyUpdates(0) > 0) {
            // Post has ended the edit state, so the record is put back in edit for the correction
            // and for DescartaAoSair, which acts on the analysis only while it is in edit.
            analisePc()->Edit();
            return; // refused: the module showed why; the physician stays to be corrected
        }
    }
    SetModalResult(qv::ui::mrOk);
}

// Undoes what the editor holds unsaved. It can run twice on one exit, from btnCancelarClick and
// then from FormClose; the second run finds the edits already cancelled or writes the same old
// values again.
void TfrmAnaliseRiscoPCMSOManut::DescartaAoSair()
{
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    if (setor->Active()) {
        // Cancel drops the row still being edited, CancelUpdates the changes already posted but
        // not applied. Both are needed to empty the set of pending work.
        setor->Cancel();
        if (setor->ChangeCount() > 0)
            setor->CancelUpdates();
    }
    // The coordinating physician chosen here goes with the editor: no other
    // screen's later save sends it.
    TClientDataSet* ana = analisePc();
    if (!ana->Active() || ana->IsEmpty())
        return;
    // If the analysis was not in edit when the form opened, the whole edit was started here and
    // can be cancelled. If it was, the record also carries changes made before this form, so only
    // the physician's fields are put back and the rest of the edit goes on.
    if (!analiseJaEditada_) {
        if (qv::risco::EmEdicao(ana))
            ana->Cancel();
    } else if (qv::risco::EmEdicao(ana) && valoresCoordenador_.size() == int(std::size(kCoordenador))) {
        // Index i means the same field in both lists, as FormShow filled the values in the order
        // of kCoordenador; the size test above makes sure that none is missing.
        for (int i = 0; i < valoresCoordenador_.size(); ++i)
            campoPc(ana, kCoordenador[i])->SetValue(valoresCoordenador_.at(i));
    }
}

void TfrmAnaliseRiscoPCMSOManut::btnCancelarClick()
{
    DescartaAoSair();
    SetModalResult(qv::ui::mrCancel);
}

void TfrmAnaliseRiscoPCMSOManut::FormClose(QObject* sender)
{
    // Closing the window by its frame does not pass through btnCancelarClick, so the discard is
    // done here for any result other than mrOk.
    if (ModalResult() != qv::ui::mrOk)
        DescartaAoSair();
    TfrmPadrao::FormClose(sender);
}

#include "moc_pcmsomanut.cpp"
