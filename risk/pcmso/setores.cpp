/*
 * Builds the sectors' tab of the PCMSO editor and handles what the user does on it: the sectors'
 * grid on top, and below it three pages for the GHE, its risks and its exams. The grids show the
 * datasets of dmArqPCMSO, which all handlers share, so the current row of cdsSetor and then of
 * cdsGHE decides what the pages work on. Dialogs receive just their owner and find their record in
 * those datasets, so a handler opens or positions the set first. Since a reload can lose the
 * current GHE, handlers keep its name beforehand, locate it again and run AfterScroll by hand.
 * FormShow must run before ModoVisualizacao.
 */
#include "risk/pcmso/setores.h"

#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/padrao.h"
#include "core/remote/proxies.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/catalog/ArqPCMSO.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/pcmso/comum.h"
#include "risk/pcmso/contexto.h"
#include "risk/pcmso/pcmsoexames.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::ValorAtual;
using qv::ui::TcxButton;
using qv::ui::TDBGrid;
using qv::ui::TTabSheet;
using namespace qv::risk::pcmso;
namespace np = catalogo::ArqPCMSO;

namespace {

// Passed to BotaoAba for the five buttons made here, so they are all registered under the same
// number.
constexpr int kTelaExames = 4001013;

// "Exibe no ASO": light yellow with black text; "Exibe o PCMSO": maroon bold text.
const QColor kCorASO(255, 255, 149);
// Both colours serve the cell painting of grdRisco and the legends under it, so a change here
// keeps rows and legend in step.
const QColor kCorPCMSO(128, 0, 0);

using CGHE = np::cdsGHE::Campo;
using CRisco = np::cdsGHERisco::Campo;
using CExame = np::cdsExame::Campo;
using CGHEExame = np::cdsGHEExame::Campo;
using PGHEExame = np::cdsGHEExame::Param;
using CTemp = np::cdsTempExame::Campo;
using PSugestao = np::cdsGHERisExaSugestao::Param;

// Reads the global at each call and does not test it, so the data module must exist before the tab
// is built and while its handlers run.
TdmArqPCMSO* pcmso()
{
    return dmArqPCMSO;
}

// The risk rows shown in the PCMSO take bold text.
class NegritoPCMSO : public QStyledItemDelegate {
public:
    // The grid is also the delegate's parent and deletes it, so grade_ stays valid as long as the
    // delegate does.
    NegritoPCMSO(TDBGrid* g) : QStyledItemDelegate(g), grade_(g) { }

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        // The base call comes first because it fills the font from the model; a bold set before it
        // could be overwritten.
        QStyledItemDelegate::initStyleOption(o, i);
        if (grade_->Valor(i.row(), CRisco::RISPCMSO).toInt() == 1)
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
        // The column is recognised by its field name, not its position, so the columns can be
        // reordered without touching this delegate.
        const QString campo = grade_->Column(i.column()).FieldName;
        static const QStringList marcas = {CExame::ADM, CExame::PER, CExame::DEM, CExame::RET, CExame::MUD};
        if (!marcas.contains(campo))
            return;
        // The base class may have asked for a check box; it is taken off so that the letter stands
        // alone. A row with ADM true and PER false reads "X" under "Adm." and nothing under
        // "Per.".
        o->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        o->text = grade_->Valor(i.row(), campo).toBool() ? QStringLiteral("X") : QString();
        o->displayAlignment = Qt::AlignCenter;
        // The base class sets this flag when the model supplies a display value. It is forced here
        // so the text chosen above is drawn whatever the model gave.
        o->features |= QStyleOptionViewItem::HasDisplay;
    }

private:
    TDBGrid* grade_;
};

QToolButton* seta(QWidget* dono, const char* nome, const QString& texto)
{
    auto* b = new QToolButton(dono);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QWidget* legenda(
    QWidget* dono, const char* nome, const QString& texto, const QColor& fundo, const QColor& letra, bool negrito)
{
    auto* l = new QLabel(texto, dono);
    l->setObjectName(QLatin1String(nome));
    // A label leaves its background unpainted by default, and the Window colour set below would
    // not show without this.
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

// The GHE's own exam of the current row of the GHE's exams, read into cdsGHEExame.
void abreExameDoGHE(TClientDataSet* exames)
{
    // Both codes come from the current row of the set passed in, so it must be on the wanted exam.
    // The result may be empty, for which callers test IsEmpty() before using the record.
    qv::data::Reabre(pcmso()->cdsGHEExame,
        {{PGHEExame::GHECODIGO, ValorAtual(exames, CExame::GHECODIGO)},
            {PGHEExame::EXACODIGO, ValorAtual(exames, CExame::EXACODIGO)}});
}

} // namespace

// Ownership is split: this object is a child of the form, while the widgets it makes live under
// tsSetor. form_ is kept to give the dialogs their owner.
TPCMSOSetores::TPCMSOSetores(TContextoPCMSO* form, TTabSheet* tsSetor) : QObject(form->Dono()), form_(form)
{
    // This cast and the similar ones below are unchecked; they rely on Aba having given each page
    // a vertical layout.
    auto* lay = static_cast<QVBoxLayout*>(tsSetor->layout());
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Empresa"), tsSetor));
    edtRazaoSocial = qv::risk::CampoMostrado(tsSetor, "edtRazaoSocial", dmArqAnaliseRisco->dsAnaliseRisco,
        catalogo::ArqAnaliseRisco::cdsAnaliseRisco::Campo::ANARAZAOSOCIAL);
    linha->addWidget(edtRazaoSocial, 1);
    lay->addLayout(linha);
    using CSetor = np::cdsSetor::Campo;
    grdSetor = Grade(tsSetor, pcmso()->dsSetor, "grdSetor",
        {{CSetor::SETNOME, QStringLiteral("Setor")},
            {CSetor::SETDATALEVANTAMENTO, QStringLiteral("Data Levantamento")}});
    // Capped so that the pages below, added with stretch 1, take the remaining height.
    grdSetor->setMaximumHeight(170);
    lay->addWidget(grdSetor);
    pcGHE = new qv::ui::TPageControl(tsSetor);
    pcGHE->setObjectName(QStringLiteral("pcGHE"));
    lay->addWidget(pcGHE, 1);
    tsGHE = Aba(pcGHE, "tsGHE", QStringLiteral("GHE's no Setor"));
    tsRiscoExame = Aba(pcGHE, "tsRiscoExame", QStringLiteral("Riscos X Exames"));
    tsExame = Aba(pcGHE, "tsExame", QStringLiteral("Exames"));

    // GHE's no Setor.
    auto* lg = static_cast<QVBoxLayout*>(tsGHE->layout());
    auto* corpo = new QHBoxLayout;
    grdGHE = Grade(tsGHE, pcmso()->dsGHE, "grdGHE",
        {{CGHE::GHENOME, QStringLiteral("GHE")}, {CGHE::GHEJORNADA, QStringLiteral("Jornada")},
            {CGHE::GHEREPOUSO, QStringLiteral("Repouso")}, {CGHE::GHEEXACLINICOPERIODO18, QStringLiteral("< 18")},
            {CGHE::GHEEXACLINICOPERIODO18A45, QStringLiteral("18 a 45")},
            {CGHE::GHEEXACLINICOPERIODO45, QStringLiteral("> 45")}});
    corpo->addWidget(grdGHE, 3);
    auto* grpFuncao = new QGroupBox(QStringLiteral("Funções do GHE"), tsGHE);
    auto* lf = new QVBoxLayout(grpFuncao);
    grdFuncao
        = Grade(grpFuncao, pcmso()->dsFuncao, "grdFuncao", {{np::cdsFuncao::Campo::FCONOME, QStringLiteral("Função")}});
    lf->addWidget(grdFuncao);
    corpo->addWidget(grpFuncao, 2);
    lg->addLayout(corpo, 1);
    btnAlterarPeriodicidade
        = BotaoAba(tsGHE, "btnAlterarPeriodicidade", QStringLiteral("   Alterar periodicidade do exame clínico"),
            kTelaExames, this, &TPCMSOSetores::btnAlterarPeriodicidadeClick);
    auto* lb = new QHBoxLayout;
    lb->addWidget(btnAlterarPeriodicidade);
    lb->addStretch(1);
    lg->addLayout(lb);

    // Riscos X Exames.
    auto* lr = static_cast<QVBoxLayout*>(tsRiscoExame->layout());
    // The three members are passed by reference and filled by the call, so they are null until
    // this point; the headers' refresh needs the labels of both pages.
    lr->addWidget(cabecalhoGHE(tsRiscoExame, lblGHERisco, btnGHEAnteriorRisco, btnProximoGHERisco, "Risco"));
    grdRisco = Grade(tsRiscoExame, pcmso()->dsGHERisco, "grdRisco",
        {{CRisco::RISDESCRICAO, QStringLiteral("Risco")}, {CRisco::AGTDESCRICAO, QStringLiteral("Agente")},
            {CRisco::RISFONTEGERADORA, QStringLiteral("Fonte Geradora")},
            {CRisco::UNIDESCRICAO, QStringLiteral("Unidade Medida")},
            {CRisco::RISTEMPOEXPOSICAO, QStringLiteral("Tempo Expo.")},
            {CRisco::RISTIPOAVALIACAO, QStringLiteral("Tipo Avaliação")},
            {CRisco::RISTIPOEXPOSICAO, QStringLiteral("Tipo Exposição")}});
    // The two flags combine. A risk with RISASO 1 and RISPCMSO 1 gets the yellow background from
    // the first test, and its black text is then replaced by maroon in the second, so their order
    // matters. The callback offers colours but no font, which is why bold is left to the delegate.
    grdRisco->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& letra) {
        if (g->Valor(row, CRisco::RISASO).toInt() == 1) {
            fundo = kCorASO;
            letra = Qt::black;
        }
        if (g->Valor(row, CRisco::RISPCMSO).toInt() == 1)
            letra = kCorPCMSO;
    };
    grdRisco->setItemDelegate(new NegritoPCMSO(grdRisco));
    pmRisco = new QMenu(grdRisco);
    pmRisco->setObjectName(QStringLiteral("pmRisco"));
    actExibirASO = pmRisco->addAction(QStringLiteral("Exibir no ASO"));
    actRetirarASO = pmRisco->addAction(QStringLiteral("Retirar do ASO"));
    actExibirPCMSO = pmRisco->addAction(QStringLiteral("Exibir no PCMSO"));
    actRetirarPCMSO = pmRisco->addAction(QStringLiteral("Retirar do PCMSO"));
    TfrmPadrao::LigaAcao(actExibirASO, this, &TPCMSOSetores::ExibirASOClick);
    TfrmPadrao::LigaAcao(actRetirarASO, this, &TPCMSOSetores::RetirarASOClick);
    TfrmPadrao::LigaAcao(actExibirPCMSO, this, &TPCMSOSetores::ExibirPCMSOClick);
    TfrmPadrao::LigaAcao(actRetirarPCMSO, this, &TPCMSOSetores::RetirarPCMSOClick);
    // The entries are chosen each time the menu is about to open, from the risk that is current at
    // that moment.
    connect(pmRisco, &QMenu::aboutToShow, this, [this] { TfrmPadrao::Protegido([&] { pmRiscoPopup(); }); });
    grdRisco->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this point in viewport coordinates, so it is mapped from the viewport;
    // mapping from the grid would shift the menu by the size of the headers.
    connect(grdRisco, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmRisco->popup(grdRisco->viewport()->mapToGlobal(p)); });
    lr->addWidget(grdRisco, 3);
    using CRisExame = np::cdsGHERisExame::Campo;
    grdRisExame = Grade(tsRiscoExame, pcmso()->dsGHERisExame, "grdRisExame",
        {{CRisExame::EXACODIGO, QStringLiteral("Código")}, {CRisExame::EXANOMECOMERCIAL, QStringLiteral("Exame")},
            {CRisExame::EXAPERIODICIDADE, QStringLiteral("Periodicidade")}},
        false);
    lr->addWidget(grdRisExame, 2);
    auto* lrb = new QHBoxLayout;
    btnVisualizarExames
        = BotaoAba(tsRiscoExame, "btnVisualizarExames", QStringLiteral("Visualizar exames detalhadamente"), kTelaExames,
            this, &TPCMSOSetores::btnVisualizarExamesClick);
    lrb->addWidget(btnVisualizarExames);
    lrb->addStretch(1);
    lrb->addWidget(legenda(tsRiscoExame, "pnlExibeASO", QStringLiteral("Exibe no ASO"), kCorASO, Qt::black, false));
    lrb->addWidget(legenda(tsRiscoExame, "pnlExibePCMSO", QStringLiteral("Exibe o PCMSO"), Qt::white, kCorPCMSO, true));
    lr->addLayout(lrb);

    // Exames.
    auto* le = static_cast<QVBoxLayout*>(tsExame->layout());
    le->addWidget(cabecalhoGHE(tsExame, lblGHEExame, btnGHEAnteriorExame, btnProximoGHEExame, "Exame"));
    grdExame = Grade(tsExame, pcmso()->dsExame, "grdExame",
        {{CExame::EXACODIGO, QStringLiteral("Codigo")}, {CExame::EXANOMECOMERCIAL, QStringLiteral("Exame")},
            {CExame::EXAPERIODICIDADE, QStringLiteral("Periodicidade")}, {CExame::ADM, QStringLiteral("Adm.")},
            {CExame::PER, QStringLiteral("Per.")}, {CExame::DEM, QStringLiteral("Dem.")},
            {CExame::RET, QStringLiteral("Ret.")}, {CExame::MUD, QStringLiteral("Mud.")},
            {CExame::EXAMOTIVO, QStringLiteral("Motivo")}});
    // A null EMPEXAME keeps the normal colours and 0 turns the row red. The null test is needed
    // because toInt() on a null value also gives 0.
    grdExame->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& letra) {
        const QVariant autorizado = g->Valor(row, CExame::EMPEXAME);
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
    TfrmPadrao::LigaAcao(actCopiar, this, &TPCMSOSetores::CopiarClick);
    TfrmPadrao::LigaAcao(actColar, this, &TPCMSOSetores::ColarClick);
    grdExame->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdExame, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmExame->popup(grdExame->viewport()->mapToGlobal(p)); });
    le->addWidget(grdExame, 1);
    auto* leb = new QHBoxLayout;
    // The blank text makes this a plain colour swatch; its meaning is in the label beside it.
    auto* vermelho = legenda(tsExame, "pnlNaoAutorizado", QStringLiteral("    "), Qt::red, Qt::white, false);
    leb->addWidget(vermelho);
    leb->addWidget(new QLabel(QStringLiteral("Exames não autorizado pela empresa"), tsExame));
    leb->addStretch(1);
    btnIncExame
        = BotaoAba(tsExame, "btnIncExame", QStringLiteral("Novo"), kTelaExames, this, &TPCMSOSetores::btnIncExameClick);
    btnAltExame = BotaoAba(
        tsExame, "btnAltExame", QStringLiteral("Editar"), kTelaExames, this, &TPCMSOSetores::btnAltExameClick);
    btnExcExame = BotaoAba(
        tsExame, "btnExcExame", QStringLiteral("Excluir"), kTelaExames, this, &TPCMSOSetores::btnExcExameClick);
    btnIncExame->setIcon(TfrmPadrao::imgPadrao16(0));
    btnAltExame->setIcon(TfrmPadrao::imgPadrao16(2));
    btnExcExame->setIcon(TfrmPadrao::imgPadrao16(3));
    for (TcxButton* b : {btnIncExame, btnAltExame, btnExcExame})
        leb->addWidget(b);
    le->addLayout(leb);

    // Reacts when the signal carries no field and ignores changes to a single field. The tooltip
    // is handed back unchanged because this signal brings no function list: the name is renewed
    // here, the functions through DicaGHE.
    connect(pcmso()->dsGHE, &TDataSource::dataChanged, this, [this](qv::data::TField* f) {
        if (!f)
            mostraDicaGHE(lblGHERisco->toolTip());
    });
    // The hook is static and holds one callback, so the tab built last receives the functions. It
    // captures this object and must be cleared before the object goes.
    TdmArqPCMSO::DicaGHE = [this](const QString& funcoes) { mostraDicaGHE(funcoes); };
}

TPCMSOSetores::~TPCMSOSetores()
{
    // Without this the data module would keep a callback into a deleted object. The editor deletes
    // this tab explicitly, ahead of its widgets, for the same reason.
    TdmArqPCMSO::DicaGHE = nullptr;
}

// Makes the header shared by the risks' and exams' pages and returns it for the caller to place.
// The suffix keeps object names distinct: "Risco" gives lblGHERisco, btnGHEAnteriorRisco and
// btnProximoGHERisco. Both pairs of arrows are wired to the same two handlers, so they move the
// same GHE.
QWidget* TPCMSOSetores::cabecalhoGHE(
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
    // The joined name is a temporary that lives until the end of this statement, which is enough
    // because seta copies it into the object name.
    anterior = seta(w, (QByteArray("btnGHEAnterior") + sufixo).constData(), QStringLiteral("◀ GHE Anterior"));
    proximo = seta(w, (QByteArray("btnProximoGHE") + sufixo).constData(), QStringLiteral("Proximo GHE ▶"));
    TfrmPadrao::LigaBotao(anterior, this, &TPCMSOSetores::btnGHEAnteriorClick);
    TfrmPadrao::LigaBotao(proximo, this, &TPCMSOSetores::btnProximoGHEClick);
    l->addWidget(anterior);
    l->addWidget(rotulo, 1, Qt::AlignCenter);
    l->addWidget(proximo);
    return w;
}

// Writes both headers together, so they agree whichever page is in front. The name is read from
// the current row of cdsGHE, while the functions are the caller's, so cdsGHE must already be on
// the GHE they belong to.
void TPCMSOSetores::mostraDicaGHE(const QString& funcoes)
{
    const QString nome = ValorAtual(pcmso()->cdsGHE, CGHE::GHENOME).toString();
    for (QLabel* l : {lblGHERisco, lblGHEExame}) {
        l->setText(nome);
        l->setToolTip(funcoes);
    }
}

void TPCMSOSetores::FormShow()
{
    // Copy and paste have no button of their own and follow the state of "Novo". This has to be
    // read before view mode disables the buttons; read afterwards, copying would be lost in view
    // mode too.
    actCopiar->setEnabled(btnIncExame->isEnabled());
    actColar->setEnabled(btnIncExame->isEnabled());
    TClientDataSet* setor = pcmso()->cdsSetor;
    // With the sectors open but the GHE set still closed, no scroll is coming to load it, so the
    // sector's handler is run by hand. The GHE set is tested again below because this call may
    // have opened it.
    if (setor->Active() && !pcmso()->cdsGHE->Active() && setor->AfterScroll)
        setor->AfterScroll(setor);
    if (pcmso()->cdsGHE->Active() && pcmso()->cdsGHE->AfterScroll)
        pcmso()->cdsGHE->AfterScroll(pcmso()->cdsGHE);
}

// The editor disables the buttons itself, but menu actions are not buttons and are handled here.
// pmRiscoPopup changes visibility and not the enabled state, so the entries stay disabled when the
// menu opens. It may be called again when another tab is built later, with the same result.
void TPCMSOSetores::ModoVisualizacao()
{
    // Copying, the GHE arrows and viewing stay.
    for (QAction* a : {actExibirASO, actRetirarASO, actExibirPCMSO, actRetirarPCMSO, actColar})
        a->setEnabled(false);
}

// --- GHE navigation --------------------------------------------------------------------

void TPCMSOSetores::btnGHEAnteriorClick()
{
    // Moves the cursor shared by the GHE grid and both page headers, so no page keeps a position
    // of its own.
    if (pcmso()->cdsGHE->Active())
        pcmso()->cdsGHE->Prior();
}

void TPCMSOSetores::btnProximoGHEClick()
{
    if (pcmso()->cdsGHE->Active())
        pcmso()->cdsGHE->Next();
}

void TPCMSOSetores::btnAlterarPeriodicidadeClick()
{
    TClientDataSet* ghe = pcmso()->cdsGHE;
    if (!qv::data::TemLinhas(ghe)) {
        MensagemErro(QStringLiteral("Não existe GHE para alterar a periodicidade"), QStringLiteral("Atenção"));
        return;
    }
    // The dialog is not told which GHE to change, so the current row is put into edit before it
    // opens.
    ghe->Edit();
    TfrmAnaliseRiscoPCMSOGHECadastro(form_->Dono()).ShowModal();
}

// Brings the user back to a GHE after the sectors were refreshed. The sector's handler runs first
// to load its GHE set, then the name is located and the GHE's handler loads the details. The name
// must have been read before the refresh.
void TPCMSOSetores::relocalizaGHE(const QString& nome)
{
    TClientDataSet* setor = pcmso()->cdsSetor;
    TClientDataSet* ghe = pcmso()->cdsGHE;
    if (setor->Active() && setor->AfterScroll)
        setor->AfterScroll(setor);
    if (!ghe->Active())
        return;
    // The result is not tested: if the name is no longer there, the handler below runs for
    // whatever row is current.
    ghe->Locate(CGHE::GHENOME, nome);
    if (ghe->AfterScroll)
        ghe->AfterScroll(ghe);
}

// --- exams of the GHE ------------------------------------------------------------------

void TPCMSOSetores::btnIncExameClick()
{
    const QVariant ghe = ValorAtual(pcmso()->cdsGHE, CGHE::GHECODIGO);
    if (ghe.isNull()) {
        MensagemErro(QStringLiteral("Não existe GHE para incluir o exame"), QStringLiteral("Atenção"));
        return;
    }
    const np::cdsGHEExame ds(pcmso()->cdsGHEExame);
    // Codes of -1 stand for no exam, so the set is opened to receive a new record and not to show
    // a stored one.
    qv::data::Reabre(ds, {{PGHEExame::GHECODIGO, -1}, {PGHEExame::EXACODIGO, -1}});
    ds->Insert();
    // The GHE is filled in here because the dialog gets no code for it.
    ds.GHECODIGO()->SetValue(ghe);
    ds.EXAREALIZA()->SetAsInteger(1);
    TfrmAnaliseRiscoPCMSOGHEExaCadastro(form_->Dono()).ShowModal();
    // Runs whatever the dialog returned. The grid reads cdsExame while the new record went through
    // cdsGHEExame, so it would not appear without a refresh.
    Refresca(pcmso()->cdsExame);
}

void TPCMSOSetores::btnAltExameClick()
{
    TClientDataSet* exames = pcmso()->cdsExame;
    TClientDataSet* ds = pcmso()->cdsGHEExame;
    // TIPO 1 marks an exam that belongs to the GHE itself; other rows come from a risk and are
    // refused with the message at the end.
    if (ValorAtual(exames, CExame::TIPO).toInt() == 1) {
        abreExameDoGHE(exames);
        // The row in the grid may no longer have a record behind it. In that case the set is
        // closed and the same refusal is shown.
        if (!ds->IsEmpty()) {
            ds->Edit();
            TfrmAnaliseRiscoPCMSOGHEExaCadastro(form_->Dono()).ShowModal();
            Refresca(exames);
            return;
        }
        ds->Close();
    }
    MensagemErro(QStringLiteral("Não é possível alterar o exame, esse exame só pode ser alterado no risco onde ele "
                                "foi cadastrado!"),
        QStringLiteral("Atenção"));
}

void TPCMSOSetores::btnExcExameClick()
{
    TClientDataSet* exames = pcmso()->cdsExame;
    if (ValorAtual(exames, CExame::TIPO).toInt() != 1) {
        MensagemErro(QStringLiteral("Não é possível excluir o exame selecionado!"), QStringLiteral("Atenção"));
        return;
    }
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Error;
    r.caption = QStringLiteral("Atenção");
    r.text = QStringLiteral("Confirma e Exclusão do Exame?");
    r.buttons = qv::Yes | qv::No;
    // "No" is the default, so pressing Enter by habit does not delete the exam.
    r.defaultButton = qv::No;
    if (qv::showMessage(r) != qv::Yes)
        return;
    TClientDataSet* ds = pcmso()->cdsGHEExame;
    // Read after the confirmation, so the deletion works on the record as it is now and a "No"
    // costs no query.
    abreExameDoGHE(exames);
    if (!ds->IsEmpty())
        TAbaLista::AplicaExclusao(ds);
    ds->Close();
    // Also runs when no record was found, so a row that no longer exists can leave the grid.
    Refresca(exames);
}

void TPCMSOSetores::CopiarClick()
{
    // cdsTempExame serves as the clipboard: the current exam is put there, and the paste dialog is
    // opened separately by ColarClick. Nothing is sent to the server from here.
    TClientDataSet* exames = pcmso()->cdsExame;
    if (!qv::data::TemLinhas(exames)) {
        MsgInformacao(QStringLiteral("Não existe exame para copiar!"));
        return;
    }
    // For whom the exam is needed: the GHE's own exam says; a risk's exam is for all.
    QVariant realiza = 0;
    if (ValorAtual(exames, CExame::TIPO).toInt() == 1) {
        const np::cdsGHEExame ds(pcmso()->cdsGHEExame);
        abreExameDoGHE(exames);
        if (!ds->IsEmpty())
            realiza = ds.EXAREALIZA()->Value();
        // The set was opened just to read one value and is also used by the add, edit and delete
        // handlers, so it is not left open.
        ds->Close();
    }
    const np::cdsTempExame temp(pcmso()->cdsTempExame);
    // An exam already copied is updated in place, so copying the same code twice leaves one row
    // with the latest values.
    if (temp->Locate(CTemp::EXACODIGO, ValorAtual(exames, CExame::EXACODIGO)))
        temp->Edit();
    else
        temp->Append();
    // The pairs are needed because several names differ between the two sets: EXAADM is filled
    // from EXAADMISSIONAL, for instance, and EXAMUD from EXAMUDRISCO.
    const struct {
        QLatin1String destino;
        QLatin1String origem;
    } copia[] = {{CTemp::EXACODIGO, CExame::EXACODIGO}, {CTemp::EXANOMECOMERCIAL, CExame::EXANOMECOMERCIAL},
        {CTemp::EXAPERIODICIDADE, CExame::EXAPERIODICIDADE}, {CTemp::EXAPERADMISSIONAL, CExame::EXAPERADMISSIONAL},
        {CTemp::EXAADM, CExame::EXAADMISSIONAL}, {CTemp::EXAPER, CExame::EXAPERIODICO},
        {CTemp::EXADEM, CExame::EXADEMISSIONAL}, {CTemp::EXARET, CExame::EXARETTRAB},
        {CTemp::EXAMUD, CExame::EXAMUDRISCO}};
    for (const auto& c : copia)
        temp->FieldByName(c.destino)->SetValue(ValorAtual(exames, c.origem));
    qv::data::TField* motivo = temp.EXAMOTIVO();
    // The reason is cut to the width of its destination. When the field reports a size of 0 the
    // limit is 20, so a 35-character reason keeps its first 20 characters.
    const int largura = motivo->Size() > 0 ? motivo->Size() : 20;
    motivo->SetAsString(ValorAtual(exames, CExame::EXAMOTIVO).toString().left(largura));
    temp.EXANECESSARIO()->SetValue(realiza);
    temp->Post();
}

void TPCMSOSetores::ColarClick()
{
    // Checks the target before opening the dialog, which receives neither the GHE nor the copied
    // exams as arguments.
    if (ValorAtual(pcmso()->cdsGHE, CGHE::GHECODIGO).isNull()) {
        MensagemErro(QStringLiteral("Não existe GHE para incluir o exame"), QStringLiteral("Atenção"));
        return;
    }
    TfrmAnaliseRiscoPCMSOTempExame(form_->Dono()).ShowModal();
}

// --- exams of a risk and its visibility ------------------------------------------------

void TPCMSOSetores::btnVisualizarExamesClick()
{
    TClientDataSet* risco = pcmso()->cdsGHERisco;
    if (!qv::data::TemLinhas(risco))
        return;
    // Showing a risk in the PCMSO and linking exams to it exclude each other. This is one half of
    // the rule; pmRiscoPopup holds the other by hiding the PCMSO entries for a risk that has
    // exams.
    if (ValorAtual(risco, CRisco::RISPCMSO).toInt() == 1) {
        MsgInformacao(QStringLiteral("Esse Risco está marcado para já exibir no PCMSO, não é possivel incluir exame!"));
        return;
    }
    // The suggestions are opened for the risk's four codes before the dialog is shown, because the
    // dialog is not told which risk it serves.
    qv::data::Reabre(pcmso()->cdsGHERisExaSugestao,
        {{PSugestao::GHECODIGO, ValorAtual(risco, CRisco::GHECODIGO)},
            {PSugestao::RISCODIGO, ValorAtual(risco, CRisco::RISCODIGO)},
            {PSugestao::AGTCODIGO, ValorAtual(risco, CRisco::AGTCODIGO)},
            {PSugestao::UNICODIGO, ValorAtual(risco, CRisco::UNICODIGO)}});
    // Kept before the dialog, which may leave cdsGHE on another row; afterwards the GHE is located
    // again and its handler reloads the details.
    const QString nome = ValorAtual(pcmso()->cdsGHE, CGHE::GHENOME).toString();
    TfrmAnaliseRiscoExameCadastro(form_->Dono()).ShowModal();
    TClientDataSet* ghe = pcmso()->cdsGHE;
    ghe->Locate(CGHE::GHENOME, nome);
    if (ghe->AfterScroll)
        ghe->AfterScroll(ghe);
}

void TPCMSOSetores::pmRiscoPopup()
{
    TClientDataSet* risco = pcmso()->cdsGHERisco;
    // Without a risk row all four entries are hidden. With one, a single ASO entry shows, and a
    // PCMSO entry joins it if the risk has no exams. RISASO 1, RISPCMSO 0 and no exams give
    // "Retirar do ASO" and "Exibir no PCMSO".
    const bool tem = qv::data::TemLinhas(risco);
    const bool aso = ValorAtual(risco, CRisco::RISASO).toInt() != 0;
    const bool noPCMSO = ValorAtual(risco, CRisco::RISPCMSO).toInt() != 0;
    const bool comExames = qv::data::TemLinhas(pcmso()->cdsGHERisExame);
    actRetirarASO->setVisible(tem && aso);
    actExibirASO->setVisible(tem && !aso);
    actRetirarPCMSO->setVisible(tem && !comExames && noPCMSO);
    actExibirPCMSO->setVisible(tem && !comExames && !noPCMSO);
}

// Changes where the current risk is shown: aso picks the ASO or the PCMSO, and acao is 1 to show
// and 0 to remove. The server is called at once, without waiting for "Gravar", and the sets are
// then reloaded to show the outcome.
void TPCMSOSetores::visibilidadeRisco(bool aso, int acao)
{
    const np::cdsGHERisco risco(pcmso()->cdsGHERisco);
    if (!qv::data::TemLinhas(risco))
        return;
    const int ghe = risco.GHECODIGO()->AsInteger();
    const int ris = risco.RISCODIGO()->AsInteger();
    const int agt = risco.AGTCODIGO()->AsInteger();
    if (aso) {
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // Despite its name this call serves both directions, as acao decides. Unlike the PCMSO
        // call, it also sends the generating source of the risk.
        proxy.RemoverRiscoAso(ghe, ris, agt, acao, risco.RISFONTEGERADORA()->AsString());
    } else {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.RiscoPCMSO(ghe, ris, agt, acao);
    }
    // Read before the refresh, after which the current GHE may be a different one.
    const QString nome = ValorAtual(pcmso()->cdsGHE, CGHE::GHENOME).toString();
    Refresca(pcmso()->cdsSetor);
    relocalizaGHE(nome);
}

void TPCMSOSetores::ExibirASOClick()
{
    visibilidadeRisco(true, 1);
}
void TPCMSOSetores::RetirarASOClick()
{
    visibilidadeRisco(true, 0);
}
void TPCMSOSetores::ExibirPCMSOClick()
{
    // The menu offers this and its counterpart below just for a risk without exams, so neither
    // repeats that test.
    visibilidadeRisco(false, 1);
}
void TPCMSOSetores::RetirarPCMSOClick()
{
    visibilidadeRisco(false, 0);
}
