#include "risk/pcmso/pcmsomanut.h"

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
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/datamodules/comum.h"
#include "risk/forms/anacronograma.h"
#include "risk/forms/anaprofissional.h"
#include "risk/forms/comum.h"
#include "risk/forms/pcmsoexames.h"
#include "risk/forms/programa.h"
#include "risk/pcmso/abas.h"
#include "risk/pcmso/comum.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::ui::TcxButton;
using qv::ui::TDBGrid;
using qv::ui::TTabSheet;

TfrmAnaliseRiscoPCMSOManut* frmAnaliseRiscoPCMSOManut = nullptr;

namespace {

constexpr int kTelaExamesPc = 4001013;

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

QVariant atualPc(TClientDataSet* ds, const char* nome)
{
    return qv::risk::ValorLinhaAtual(ds, nome);
}

// A sheet, with its layout unless its tab makes one.
TTabSheet* abaPc(qv::ui::TPageControl* pc, const char* nome, const QString& texto, bool comLayout = true)
{
    auto* t = new TTabSheet(pc, texto);
    t->setObjectName(QLatin1String(nome));
    if (comLayout)
        new QVBoxLayout(t);
    return t;
}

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

// The risk rows shown in the PCMSO take bold text.
class NegritoPCMSO : public QStyledItemDelegate {
public:
    NegritoPCMSO(TDBGrid* g) : QStyledItemDelegate(g), grade_(g) { }

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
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
        const QString campo = grade_->Column(i.column()).FieldName;
        static const QStringList marcas = {QStringLiteral("ADM"), QStringLiteral("PER"), QStringLiteral("DEM"),
            QStringLiteral("RET"), QStringLiteral("MUD")};
        if (!marcas.contains(campo))
            return;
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

void refrescaPc(TClientDataSet* ds)
{
    if (ds->Active() && ds->ChangeCount() == 0)
        ds->Refresh();
}

const char* const kCoordenador[]
    = {"PROCODIGOMEDCOORDENADOR", "PRONOMEMEDCOORDENADOR", "PRRORGAO", "PRRNUMERO", "PRRESTADO"};

} // namespace

TfrmAnaliseRiscoPCMSOManut::TfrmAnaliseRiscoPCMSOManut(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoPCMSOManut"));
    SetCaption(QStringLiteral("Manutenção - PCMSO"));
    SetTag(4001001);
    resize(1120, 720);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    dsAnaliseRisco_ = dmArqAnaliseRisco->dsAnaliseRisco;

    auto* principal = new QVBoxLayout(this);
    pcPCMSO = new qv::ui::TPageControl(this);
    pcPCMSO->setObjectName(QStringLiteral("pcPCMSO"));
    principal->addWidget(pcPCMSO, 1);
    tsSetor = abaPc(pcPCMSO, "tsSetor", QStringLiteral("Setores, GHE's e Funções"));
    tsProfissional = abaPc(pcPCMSO, "tsProfissional", QStringLiteral("Profissionais"), false);
    tsPrograma = abaPc(pcPCMSO, "tsPrograma", QStringLiteral("Programas"), false);
    tsRecomendacao = abaPc(pcPCMSO, "tsRecomendacao", QStringLiteral("Recomendações"), false);
    montaSetor();
    montaAba(tsProfissional, [this] { abaProfissionais = new TPCMSOProfissionais(this, tsProfissional); });
    montaAba(tsPrograma, [this] { abaProgramas = new TPCMSOProgramas(this, tsPrograma); });
    montaAba(tsRecomendacao, [this] { abaRecomendacoes = new TPCMSORecomendacoes(this, tsRecomendacao); });
    // The professionals and the schedule are shown first for "Medicina".
    qv::risco::pcmso::Filtra(dmArqAnaliseRisco->cdsAnaProfInf, QLatin1String(qv::risco::pcmso::kProfMedicina));
    qv::risco::pcmso::Filtra(dmArqAnaliseRisco->cdsAnaCronograma, QLatin1String(qv::risco::pcmso::kCroMedicina));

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

    connect(pcmsoPc()->dsGHE, &TDataSource::dataChanged, this, [this](qv::data::TField* f) {
        if (!f)
            mostraDicaGHE(lblGHERisco->toolTip());
    });
    TdmArqPCMSO::DicaGHE = [this](const QString& funcoes) { mostraDicaGHE(funcoes); };
    frmAnaliseRiscoPCMSOManut = this;
}

TfrmAnaliseRiscoPCMSOManut::~TfrmAnaliseRiscoPCMSOManut()
{
    TdmArqPCMSO::DicaGHE = nullptr;
    if (dmArqAnaliseRisco) {
        dmArqAnaliseRisco->cdsAnaProfInf->SetFiltered(false);
        dmArqAnaliseRisco->cdsAnaCronograma->SetFiltered(false);
    }
    if (frmAnaliseRiscoPCMSOManut == this)
        frmAnaliseRiscoPCMSOManut = nullptr;
}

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
    anterior = setaPc(w, (QByteArray("btnGHEAnterior") + sufixo).constData(), QStringLiteral("◀ GHE Anterior"));
    proximo = setaPc(w, (QByteArray("btnProximoGHE") + sufixo).constData(), QStringLiteral("Proximo GHE ▶"));
    connect(anterior, &QToolButton::clicked, this, [this] { Protegido([&] { btnGHEAnteriorClick(); }); });
    connect(proximo, &QToolButton::clicked, this, [this] { Protegido([&] { btnProximoGHEClick(); }); });
    l->addWidget(anterior);
    l->addWidget(rotulo, 1, Qt::AlignCenter);
    l->addWidget(proximo);
    return w;
}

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
    grdRisco->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& letra) {
        if (g->Valor(row, QStringLiteral("RISASO")).toInt() == 1) {
            fundo = kCorASO;
            letra = Qt::black;
        }
        if (g->Valor(row, QStringLiteral("RISPCMSO")).toInt() == 1)
            letra = kCorPCMSO;
    };
    grdRisco->setItemDelegate(new NegritoPCMSO(grdRisco));
    pmRisco = new QMenu(grdRisco);
    pmRisco->setObjectName(QStringLiteral("pmRisco"));
    actExibirASO = pmRisco->addAction(QStringLiteral("Exibir no ASO"));
    actRetirarASO = pmRisco->addAction(QStringLiteral("Retirar do ASO"));
    actExibirPCMSO = pmRisco->addAction(QStringLiteral("Exibir no PCMSO"));
    actRetirarPCMSO = pmRisco->addAction(QStringLiteral("Retirar do PCMSO"));
    auto liga = [this](QAction* a, void (TfrmAnaliseRiscoPCMSOManut::*h)()) {
        connect(a, &QAction::triggered, this, [this, h] { Protegido([&] { (this->*h)(); }); });
    };
    liga(actExibirASO, &TfrmAnaliseRiscoPCMSOManut::ExibirASOClick);
    liga(actRetirarASO, &TfrmAnaliseRiscoPCMSOManut::RetirarASOClick);
    liga(actExibirPCMSO, &TfrmAnaliseRiscoPCMSOManut::ExibirPCMSOClick);
    liga(actRetirarPCMSO, &TfrmAnaliseRiscoPCMSOManut::RetirarPCMSOClick);
    connect(pmRisco, &QMenu::aboutToShow, this, [this] { Protegido([&] { pmRiscoPopup(); }); });
    grdRisco->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdRisco, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmRisco->popup(grdRisco->viewport()->mapToGlobal(p)); });
    lr->addWidget(grdRisco, 3);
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

void TfrmAnaliseRiscoPCMSOManut::montaAba(TTabSheet* aba, std::function<void()> monta)
{
    MontaNaPrimeiraVez({aba}, [this, aba, monta] {
        monta();
        // The bottom row back after what the tab made, in the Tab order, as it
        // is after the tabs built with the form.
        QWidget* anterior = previousInFocusChain();
        for (QWidget* b : {btnCancelar, btnGravar}) {
            if (anterior != b)
                QWidget::setTabOrder(anterior, b);
            anterior = b;
        }
        // After the steps the tab registered and the access rules of what it made.
        if (Visualizacao())
            NaPrimeiraVez(aba, [this, aba] { aplicaModoVisualizacao(aba); });
    });
}

int TfrmAnaliseRiscoPCMSOManut::Codigo() const
{
    return catalogo::ArqAnaliseRisco::cdsAnaliseRisco(analisePc()).ANACODIGO()->AsInteger();
}

TClientDataSet* TfrmAnaliseRiscoPCMSOManut::Analise() const
{
    return analisePc();
}

void TfrmAnaliseRiscoPCMSOManut::mostraDicaGHE(const QString& funcoes)
{
    const QString nome = atualPc(pcmsoPc()->cdsGHE, "GHENOME").toString();
    for (QLabel* l : {lblGHERisco, lblGHEExame}) {
        l->setText(nome);
        l->setToolTip(funcoes);
    }
}

void TfrmAnaliseRiscoPCMSOManut::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The analysis record as the editor found it: "Cancelar" puts it back.
    analiseJaEditada_ = qv::risco::EmEdicao(analisePc());
    valoresCoordenador_.clear();
    if (analisePc()->Active() && !analisePc()->IsEmpty())
        for (const char* c : kCoordenador)
            valoresCoordenador_ << campoPc(analisePc(), c)->Value();
    actCopiar->setEnabled(btnIncExame->isEnabled());
    actColar->setEnabled(btnIncExame->isEnabled());
    // The GHE's details and the headers' hint for the current GHE.
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    if (setor->Active() && !pcmsoPc()->cdsGHE->Active() && setor->AfterScroll)
        setor->AfterScroll(setor);
    if (pcmsoPc()->cdsGHE->Active() && pcmsoPc()->cdsGHE->AfterScroll)
        pcmsoPc()->cdsGHE->AfterScroll(pcmsoPc()->cdsGHE);
    if (iTipoTela == 2)
        aplicaModoVisualizacao(this);
    btnCancelar->setEnabled(true);
    pcPCMSO->SetActivePage(tsSetor);
    pcGHE->SetActivePage(tsGHE);
}

void TfrmAnaliseRiscoPCMSOManut::aplicaModoVisualizacao(QWidget* raiz)
{
    for (TcxButton* b : raiz->findChildren<TcxButton*>())
        b->setEnabled(false);
    // Nothing writes in view mode: the risk's server calls and pasting go too;
    // copying, the GHE arrows and viewing stay.
    for (QAction* a : {actExibirASO, actRetirarASO, actExibirPCMSO, actRetirarPCMSO, actColar})
        a->setEnabled(false);
    if (abaProfissionais)
        abaProfissionais->edtMedCoordenadorCodigo->setReadOnly(true);
}

// --- GHE navigation --------------------------------------------------------------------

void TfrmAnaliseRiscoPCMSOManut::btnGHEAnteriorClick()
{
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
    ghe->Edit();
    TfrmAnaliseRiscoPCMSOGHECadastro(this).ShowModal();
}

void TfrmAnaliseRiscoPCMSOManut::relocalizaGHE(const QString& nome)
{
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    TClientDataSet* ghe = pcmsoPc()->cdsGHE;
    if (setor->Active() && setor->AfterScroll)
        setor->AfterScroll(setor);
    if (!ghe->Active())
        return;
    ghe->Locate(QStringLiteral("GHENOME"), nome);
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
    qv::risk::ReabreConjunto(ds, {{"GHECODIGO", -1}, {"EXACODIGO", -1}});
    ds->Insert();
    campoPc(ds, "GHECODIGO")->SetValue(ghe);
    campoPc(ds, "EXAREALIZA")->SetAsInteger(1);
    TfrmAnaliseRiscoPCMSOGHEExaCadastro(this).ShowModal();
    refrescaPc(pcmsoPc()->cdsExame);
}

void TfrmAnaliseRiscoPCMSOManut::btnAltExameClick()
{
    TClientDataSet* exames = pcmsoPc()->cdsExame;
    TClientDataSet* ds = pcmsoPc()->cdsGHEExame;
    if (atualPc(exames, "TIPO").toInt() == 1) {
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
    if (atualPc(exames, "TIPO").toInt() != 1) {
        MensagemErro(QStringLiteral("Não é possível excluir o exame selecionado!"), QStringLiteral("Atenção"));
        return;
    }
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Error;
    r.caption = QStringLiteral("Atenção");
    r.text = QStringLiteral("Confirma e Exclusão do Exame?");
    r.buttons = qv::Yes | qv::No;
    r.defaultButton = qv::No;
    if (qv::showMessage(r) != qv::Yes)
        return;
    TClientDataSet* ds = pcmsoPc()->cdsGHEExame;
    qv::risk::ReabreConjunto(
        ds, {{"GHECODIGO", atualPc(exames, "GHECODIGO")}, {"EXACODIGO", atualPc(exames, "EXACODIGO")}});
    if (!ds->IsEmpty())
        TAbaLista::AplicaExclusao(ds);
    ds->Close();
    refrescaPc(exames);
}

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
        if (!ds->IsEmpty())
            realiza = campoPc(ds, "EXAREALIZA")->Value();
        ds->Close();
    }
    TClientDataSet* temp = pcmsoPc()->cdsTempExame;
    if (temp->Locate(QStringLiteral("EXACODIGO"), atualPc(exames, "EXACODIGO")))
        temp->Edit();
    else
        temp->Append();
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
    const int largura = motivo->Size() > 0 ? motivo->Size() : 20;
    motivo->SetAsString(atualPc(exames, "EXAMOTIVO").toString().left(largura));
    campoPc(temp, "EXANECESSARIO")->SetValue(realiza);
    temp->Post();
}

void TfrmAnaliseRiscoPCMSOManut::ColarClick()
{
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
    if (atualPc(risco, "RISPCMSO").toInt() == 1) {
        MsgInformacao(QStringLiteral("Esse Risco está marcado para já exibir no PCMSO, não é possivel incluir exame!"));
        return;
    }
    qv::risk::ReabreConjunto(pcmsoPc()->cdsGHERisExaSugestao,
        {{"GHECODIGO", atualPc(risco, "GHECODIGO")}, {"RISCODIGO", atualPc(risco, "RISCODIGO")},
            {"AGTCODIGO", atualPc(risco, "AGTCODIGO")}, {"UNICODIGO", atualPc(risco, "UNICODIGO")}});
    const QString nome = atualPc(pcmsoPc()->cdsGHE, "GHENOME").toString();
    TfrmAnaliseRiscoExameCadastro(this).ShowModal();
    TClientDataSet* ghe = pcmsoPc()->cdsGHE;
    ghe->Locate(QStringLiteral("GHENOME"), nome);
    if (ghe->AfterScroll)
        ghe->AfterScroll(ghe);
}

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
        proxy.RemoverRiscoAso(ghe, ris, agt, acao, atualPc(risco, "RISFONTEGERADORA").toString());
    } else {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.RiscoPCMSO(ghe, ris, agt, acao);
    }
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

void TfrmAnaliseRiscoPCMSOManut::editaAnalise()
{
    if (!qv::risco::EmEdicao(analisePc()))
        analisePc()->Edit();
}

// --- saving and leaving ----------------------------------------------------------------

void TfrmAnaliseRiscoPCMSOManut::btnGravarClick()
{
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    if (setor->Active() && setor->ChangeCount() > 0 && setor->ApplyUpdates(0) > 0)
        return; // refused: the module showed why
    if (qv::risco::EmEdicao(analisePc())) {
        if (abaProfissionais)
            abaProfissionais->edtMedCoordenadorCodigo->DataLink().UpdateRecord();
        analisePc()->Post();
        if (analisePc()->ApplyUpdates(0) > 0) {
            analisePc()->Edit();
            return; // refused: the module showed why; the physician stays to be corrected
        }
    }
    SetModalResult(qv::ui::mrOk);
}

void TfrmAnaliseRiscoPCMSOManut::DescartaAoSair()
{
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    if (setor->Active()) {
        setor->Cancel();
        if (setor->ChangeCount() > 0)
            setor->CancelUpdates();
    }
    // The coordinating physician chosen here goes with the editor: no other
    // screen's later save sends it.
    TClientDataSet* ana = analisePc();
    if (!ana->Active() || ana->IsEmpty())
        return;
    if (!analiseJaEditada_) {
        if (qv::risco::EmEdicao(ana))
            ana->Cancel();
    } else if (qv::risco::EmEdicao(ana) && valoresCoordenador_.size() == int(std::size(kCoordenador))) {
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
    if (ModalResult() != qv::ui::mrOk)
        DescartaAoSair();
    TfrmPadrao::FormClose(sender);
}

#include "moc_pcmsomanut.cpp"
