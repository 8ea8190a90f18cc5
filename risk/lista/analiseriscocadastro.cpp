/*
 * Builds and drives the risk-analysis list: a grid of companies, a grid of their analyses, a
 * coloured legend that filters the analyses, and the buttons and menus that act on the selected
 * rows. The searches fill parameters of the shared datasets in dmArqAnaliseRisco and reopen them,
 * and the grids show the result through their data sources. Handlers first check that a row
 * exists, then restrictions such as modules or a blocked company, and then open an editor or call
 * the server. Editors work on those same datasets, so opening an analysis may disturb the company
 * search, which is then run again and the rows found anew.
 */
#include "risk/lista/analiseriscocadastro.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/contratos/esocial.h"
#include "core/contratos/risco.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padraocadastro.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/catalog/ArqPCMSO.h"
#include "risk/comum/comum.h"
#include "risk/comum/guardasessao.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/lista/vinculaordemservico.h"
#include "risk/pcmso/pcmsomanut.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::ui::TcxButton;
namespace nar = catalogo::ArqAnaliseRisco;
namespace ncg = catalogo::ArqCadastroGeral;

// Points to the list currently in use. The constructor sets it and the destructor clears it, so it
// is null while no list exists and must be tested before use, as GHECopiadoDaLista does.
TfrmAnaliseRiscoCadastro* frmAnaliseRiscoCadastro = nullptr;

namespace {

// Serves both as the form's tag and as the number handed to the buttons that work on analyses. The
// search buttons, the filter reset and Sair are given 1 instead.
constexpr int kTelaAnaliseRisco = 4001001;

// A Windows colour value (0x00BBGGRR).
QColor corWindows(unsigned v)
{
    // Red sits in the lowest byte, the reverse of the usual RGB order. For example 8404992 is
    // 0x804000, which gives red 0, green 64 and blue 128.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The legend, in the order of the panels: caption, status given to
// FiltraStatus, and the row colours of the same meaning.
struct Legenda {
    // Becomes the object name of the label built for this entry.
    const char* nome;
    const char* texto;
    // Values 1 to 5 are compared with ANASTATUS. The 6 is not matched against a status: it stands
    // for an active analysis, which is read from ANAATIVA.
    int status;
    // Kept in Windows byte order, so it has to pass through corWindows before Qt can use it.
    unsigned fundo;
    bool textoBranco;
};
// Position matters: the constructor and eventFilter both pair entry i with the i-th of Panel4 to
// Panel9. Adding, removing or moving an entry means changing both pointer arrays and the loop
// bound of 6 in step, or a panel would show one meaning and filter by another.
const Legenda kLegendas[] = {
    {"Panel4", "Andamento", 1, 16384, true},
    {"Panel5", "Liberado", 2, 8404992, true},
    {"Panel6", "Conferência", 3, 13948116, false},
    {"Panel7", "Concluído", 4, 0xFF0000, true},
    {"Panel8", "Arquivado", 5, 3158223, true},
    {"Panel9", "Análise Ativa", 6, 9830399, false},
};

// An information box with its own caption.
void informa(const QString& texto, const QString& titulo)
{
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Information;
    r.caption = titulo;
    r.text = texto;
    qv::showMessage(r);
}

// Ties the wait cursor to a scope, so early returns and exceptions also end it. The destructor
// sets the plain arrow and does not bring back an earlier cursor, so an inner instance would end
// the wait of an outer one.
struct Ampulheta {
    Ampulheta() { CursorTela(Qt::WaitCursor); }
    ~Ampulheta() { CursorTela(Qt::ArrowCursor); }
};

// The data module is dereferenced without a test, so it must exist before this form is created and
// for as long as its handlers can run. The same holds for analises().
TClientDataSet* empresas()
{
    return dmArqAnaliseRisco->cdsEmpresa;
}
TClientDataSet* analises()
{
    return dmArqAnaliseRisco->cdsAnaliseRisco;
}

// Surrounding spaces are accepted, but text that is not entirely a number, is empty or does not
// fit an int gives 0. So " 42 " gives 42, while "42a" gives 0.
int inteiroOuZero(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Asks the server about one module of one company, within the session's current núcleo. Callers
// treat the answer "N" as no access. The núcleo is read at the moment of the call, so a call made
// under a GuardaSessaoNucleo uses the session as the guard has set it.
QString validaModulo(int empresa, const QString& modulo)
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return proxy.ValidaModulo(Sessao.NucCodigo, empresa, modulo);
}

// A screen of a subsystem not built yet, by its class name: created, prepared,
// shown modally and freed; a class not in this version tells the user so.
bool abrePorNome(const QString& classe, QWidget* dono, const std::function<void(QDialog*)>& antes = {})
{
    // The unique_ptr owns the dialog, so it is destroyed on return even when an owner widget was
    // given.
    std::unique_ptr<QDialog> tela = qv::core::CriaTela(classe, dono);
    if (!tela) {
        MsgInformacao(qv::core::RecursoIndisponivel(classe));
        return false;
    }
    // An empty std::function throws when called, hence the test for callers that need no
    // preparation.
    if (antes)
        antes(tela.get());
    // The dialog's result is dropped: true means that the screen was shown, not that the user
    // accepted it.
    tela->exec();
    return true;
}

} // namespace

namespace qv::risk {

// Hands out the address of a member of the list form, not a copy. It is null when no list is open,
// and the pointer must not be kept beyond the life of the form.
TGHECopiado* GHECopiadoDaLista()
{
    return frmAnaliseRiscoCadastro ? &frmAnaliseRiscoCadastro->GHECopiado : nullptr;
}

} // namespace qv::risk

// An active analysis takes precedence over its status: ANAATIVA 1 with ANASTATUS 4 gives black on
// light yellow (255, 255, 149), not the white on blue of status 4. When nothing matches, both
// colours are left as the caller passed them.
void TfrmAnaliseRiscoCadastro::CoresAnalise(const QVariant& ativa, const QVariant& status, QColor& fundo, QColor& texto)
{
    if (!ativa.isNull() && ativa.toInt() > 0) {
        fundo = corWindows(9830399);
        texto = Qt::black;
        return;
    }
    // toInt() on a null value would give 0, so the absence of a status is handled before any
    // comparison.
    if (status.isNull())
        return;
    for (const Legenda& l : kLegendas) {
        // The upper limit keeps the legend's sixth entry out of the match, because that one
        // describes the active mark handled above. A stored status of 6 therefore gets no colour.
        if (l.status == status.toInt() && l.status <= 5) {
            fundo = corWindows(l.fundo);
            texto = l.textoBranco ? QColor(Qt::white) : QColor(Qt::black);
            return;
        }
    }
}

// Colours a company row by its TPEEMPRESA value. Null and values outside 1 to 4 leave both colours
// as the caller passed them.
void TfrmAnaliseRiscoCadastro::CoresEmpresa(const QVariant& tipo, QColor& fundo, QColor& texto)
{
    if (tipo.isNull())
        return;
    switch (tipo.toInt()) {
    case 1:
        fundo = corWindows(0xC0C0C0);
        texto = Qt::black;
        break;
    case 2:
        fundo = corWindows(0xE80000);
        texto = Qt::white;
        break;
    case 3:
        fundo = corWindows(0x008000);
        texto = Qt::white;
        break;
    case 4:
        // Type 4 takes its background from the application's tooltip palette, so unlike the other
        // types it follows the theme in use.
        fundo = QApplication::palette().color(QPalette::ToolTipBase);
        texto = Qt::black;
        break;
    default:
        break;
    }
}

// Builds the whole screen in code. The grids are bound to the data module's sources here, so
// dmArqAnaliseRisco must already exist. Nothing is queried yet: the lists show whatever the shared
// datasets hold until a search runs.
TfrmAnaliseRiscoCadastro::TfrmAnaliseRiscoCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Analise de Risco"));
    SetTag(kTelaAnaliseRisco);
    resize(1100, 720);
    // The most recently created form becomes the global one. The destructor takes account of this
    // by checking that the pointer is still its own.
    frmAnaliseRiscoCadastro = this;

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    pcEmpresas = new qv::ui::TPageControl(this);
    pcEmpresas->setObjectName(QStringLiteral("pcEmpresas"));
    tsEmpresas = new qv::ui::TcxTabSheet(pcEmpresas, QStringLiteral("Empresas "));
    tsEmpresas->setObjectName(QStringLiteral("tsEmpresas"));
    lay->addWidget(pcEmpresas, 1);
    auto* lt = new QVBoxLayout(tsEmpresas);
    lt->setContentsMargins(6, 6, 6, 6);

    // Company search and grid.
    auto* pesquisa = PainelPadrao(tsEmpresas, "pnlPesquisa");
    auto* lp = new QHBoxLayout(pesquisa);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(new QLabel(QStringLiteral("Pesquisa"), pesquisa));
    edtPesquisa = new qv::ui::TEdit(pesquisa);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    lp->addWidget(edtPesquisa, 1);
    lp->addWidget(new QLabel(QStringLiteral("Tipo de Pesquisa"), pesquisa));
    cbxTipoPesquisa = new qv::ui::TComboBox(pesquisa);
    cbxTipoPesquisa->setObjectName(QStringLiteral("cbxTipoPesquisa"));
    cbxTipoPesquisa->SetStyleList(true);
    // The item order is relied on elsewhere: btnPesquisarClick switches on the index, and
    // restauraPesquisa uses it as a position in kTipos. A new item has to be added in all three
    // places.
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Razão Social"),
        QStringLiteral("Posto de Trabalho"), QStringLiteral("CNPJ")});
    cbxTipoPesquisa->SetItemIndex(RazaoSocial);
    cbxTipoPesquisa->setMinimumWidth(150);
    // Lets eventFilter turn Enter on this combo into a press of the search button beside it.
    cbxTipoPesquisa->installEventFilter(this);
    lp->addWidget(cbxTipoPesquisa);
    btnPesquisar
        = Botao(pesquisa, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmAnaliseRiscoCadastro::btnPesquisarClick);
    btnPesquisar->setIcon(imgPadrao16(1));
    lp->addWidget(btnPesquisar);
    lt->addWidget(pesquisa);

    dbgEmpresas = new qv::ui::TDBGrid(tsEmpresas);
    dbgEmpresas->setObjectName(QStringLiteral("dbgEmpresas"));
    dbgEmpresas->SetDataSource(dmArqAnaliseRisco->dsEmpresa);
    dbgEmpresas->AddColumn(nar::cdsEmpresa::Campo::EMPCODIGO, QStringLiteral("Código"), 48);
    dbgEmpresas->AddColumn(nar::cdsEmpresa::Campo::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 285);
    dbgEmpresas->AddColumn(nar::cdsEmpresa::Campo::EMPFANTASIA, QStringLiteral("Nome Fantasia"), 285);
    dbgEmpresas->AddColumn(nar::cdsEmpresa::Campo::EMPCNPJ, QStringLiteral("CNPJ"), 128);
    dbgEmpresas->TitleClickOrders = true;
    // The lambda captures nothing and gets the row's value from the grid it is handed, so
    // colouring does not depend on which record is current.
    dbgEmpresas->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        CoresEmpresa(g->Valor(row, nar::cdsEmpresa::Campo::TPEEMPRESA), fundo, texto);
    };
    lt->addWidget(dbgEmpresas, 1);

    // Analysis search and grid.
    auto* titulo = new QLabel(QStringLiteral("Analise de Risco"), tsEmpresas);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    titulo->setFont(fonte);
    lt->addWidget(titulo);
    auto* pesqAnalise = PainelPadrao(tsEmpresas, "pnlPesqAnalise");
    auto* la = new QHBoxLayout(pesqAnalise);
    la->setContentsMargins(0, 0, 0, 0);
    edtPesqAnalise = new qv::ui::TEdit(pesqAnalise);
    edtPesqAnalise->setObjectName(QStringLiteral("edtPesqAnalise"));
    la->addWidget(edtPesqAnalise, 1);
    cbxTipoPesquisaAnalise = new qv::ui::TComboBox(pesqAnalise);
    cbxTipoPesquisaAnalise->setObjectName(QStringLiteral("cbxTipoPesquisaAnalise"));
    cbxTipoPesquisaAnalise->SetStyleList(true);
    // These positions are matched by the switch in btnPesqAnaliseClick, which treats an index it
    // does not name as a search by Posto de Trabalho.
    cbxTipoPesquisaAnalise->SetItems(
        {QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("Posto de Trabalho")});
    cbxTipoPesquisaAnalise->SetItemIndex(AnaPostoTrabalho);
    cbxTipoPesquisaAnalise->setMinimumWidth(150);
    cbxTipoPesquisaAnalise->installEventFilter(this);
    la->addWidget(cbxTipoPesquisaAnalise);
    btnPesqAnalise = Botao(
        pesqAnalise, "btnPesqAnalise", QStringLiteral("Pesquisar"), 1, &TfrmAnaliseRiscoCadastro::btnPesqAnaliseClick);
    btnPesqAnalise->setIcon(imgPadrao16(1));
    la->addWidget(btnPesqAnalise);
    btnLimparFiltros = Botao(pesqAnalise, "btnLimparFiltros", QStringLiteral("Limpar Filtros"), 1,
        &TfrmAnaliseRiscoCadastro::btnLimparFiltrosClick);
    la->addWidget(btnLimparFiltros);
    lt->addWidget(pesqAnalise);

    dbgAnaliseRisco = new qv::ui::TDBGrid(tsEmpresas);
    dbgAnaliseRisco->setObjectName(QStringLiteral("dbgAnaliseRisco"));
    dbgAnaliseRisco->SetDataSource(dmArqAnaliseRisco->dsAnaliseRisco);
    dbgAnaliseRisco->AddColumn(nar::cdsAnaliseRisco::Campo::ANACODIGO, QStringLiteral("Código"), 49);
    dbgAnaliseRisco->AddColumn(nar::cdsAnaliseRisco::Campo::ANARAZAOSOCIAL, QStringLiteral("Razão Social"), 250);
    dbgAnaliseRisco->AddColumn(nar::cdsAnaliseRisco::Campo::POSNOME, QStringLiteral("Posto de Trabalho"), 250);
    dbgAnaliseRisco->AddColumn(nar::cdsAnaliseRisco::Campo::ANADATAREALIZACAO, QStringLiteral("Realização"), 80);
    dbgAnaliseRisco->AddColumn(nar::cdsAnaliseRisco::Campo::ANADATAVALIDADE, QStringLiteral("Validade"), 116);
    dbgAnaliseRisco->TitleClickOrders = true;
    dbgAnaliseRisco->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        CoresAnalise(g->Valor(row, nar::cdsAnaliseRisco::Campo::ANAATIVA),
            g->Valor(row, nar::cdsAnaliseRisco::Campo::ANASTATUS), fundo, texto);
    };
    LerAssinatura1 = new QAction(QStringLiteral("Ler Assinatura"), dbgAnaliseRisco);
    LerAssinatura1->setObjectName(QStringLiteral("LerAssinatura1"));
    dbgAnaliseRisco->addAction(LerAssinatura1);
    // With this policy Qt builds the context menu from the actions added to the grid, so
    // LerAssinatura1 needs no menu object of its own.
    dbgAnaliseRisco->setContextMenuPolicy(Qt::ActionsContextMenu);
    LigaAcao(LerAssinatura1, this, &TfrmAnaliseRiscoCadastro::LerAssinatura1Click);
    lt->addWidget(dbgAnaliseRisco, 1);

    // The legend: each panel filters by its meaning.
    auto* legenda = PainelPadrao(tsEmpresas, "pnlLegenda");
    auto* ll = new QHBoxLayout(legenda);
    ll->setContentsMargins(0, 2, 0, 2);
    // Holds the addresses of the members, so the loop can store each new label in its own field.
    // The order has to match kLegendas.
    QLabel** paineis[] = {&Panel4, &Panel5, &Panel6, &Panel7, &Panel8, &Panel9};
    for (int i = 0; i < 6; ++i) {
        const Legenda& l = kLegendas[i];
        auto* p = new QLabel(QString::fromUtf8(l.texto), legenda);
        p->setObjectName(QLatin1String(l.nome));
        p->setAlignment(Qt::AlignCenter);
        p->setMinimumSize(110, 22);
        // A plain QLabel does not paint its palette's window colour unless this is on, and the
        // legend colours would not show.
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, corWindows(l.fundo));
        pal.setColor(QPalette::WindowText, l.textoBranco ? QColor(Qt::white) : QColor(Qt::black));
        p->setPalette(pal);
        p->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal, so eventFilter picks up the mouse release and turns it
        // into a filter.
        p->installEventFilter(this);
        ll->addWidget(p);
        *paineis[i] = p;
    }
    ll->addStretch(1);
    lt->addWidget(legenda);

    // The buttons along the bottom.
    auto* botoes = PainelPadrao(this, "pnlBotoes");
    auto* lb = new QHBoxLayout(botoes);
    lb->setContentsMargins(0, 4, 0, 0);
    btnIncluir = Botao(botoes, "btnIncluir", QStringLiteral("Novo"), kTelaAnaliseRisco,
        &TfrmAnaliseRiscoCadastro::btnIncluirClick, CorBotaoNovo());
    btnIncluir->setIcon(imgPadrao16(0));
    btnAlterar = BotaoPadrao(botoes, "btnAlterar", QStringLiteral("Editar"), kTelaAnaliseRisco, CorBotaoEditar());
    btnAlterar->setIcon(imgPadrao16(2));
    auto* menuEditar = new QMenu(btnAlterar);
    menuEditar->setObjectName(QStringLiteral("pmEditar"));
    // Creates a menu entry, names it and links it to a handler of this form. A null handler leaves
    // the entry without a link, and the returned action is stored in the matching member.
    auto item = [this](QMenu* m, const char* nome, const QString& texto, void (TfrmAnaliseRiscoCadastro::*h)()) {
        QAction* a = m->addAction(texto);
        a->setObjectName(QLatin1String(nome));
        if (h)
            LigaAcao(a, this, h);
        return a;
    };
    AnalisedeRisco1 = item(menuEditar, "AnalisedeRisco1", QStringLiteral("Analise de Risco"),
        &TfrmAnaliseRiscoCadastro::AnalisedeRisco1Click);
    PCMSO1 = item(menuEditar, "PCMSO1", QStringLiteral("PCMSO"), &TfrmAnaliseRiscoCadastro::PCMSO1Click);
    AtualizarNmerodeFuncionrios1
        = item(menuEditar, "AtualizarNmerodeFuncionrios1", QStringLiteral("Atualizar número de Funcionários"),
            &TfrmAnaliseRiscoCadastro::AtualizarNmerodeFuncionrios1Click);
    btnAlterar->SetDropDownMenu(menuEditar);
    // A click on the button itself opens its menu too, since Editar has no action of its own.
    // Opções is treated the same way further down.
    connect(btnAlterar, &QPushButton::clicked, this, [this] { qv::ui::AbreMenuBotao(btnAlterar); });

    btnExcluir = Botao(botoes, "btnExcluir", QStringLiteral("Excluir"), kTelaAnaliseRisco,
        &TfrmAnaliseRiscoCadastro::btnExcluirClick, CorBotaoExcluir());
    btnExcluir->setIcon(imgPadrao16(3));

    btnVisualizar = BotaoPadrao(botoes, "btnVisualizar", QStringLiteral("Opções"), kTelaAnaliseRisco);
    auto* menuOpcoes = new QMenu(btnVisualizar);
    menuOpcoes->setObjectName(QStringLiteral("pmOpcoes"));
    Funcionrios1 = item(menuOpcoes, "Funcionrios1", QStringLiteral("Funcionários  Insalubridade / Periculosidade"),
        &TfrmAnaliseRiscoCadastro::Funcionrios1Click);
    QMenu* capas = menuOpcoes->addMenu(QStringLiteral("Gerar Capas"));
    capas->setObjectName(QStringLiteral("GerarCapas1"));
    mnuCapaPcmso = item(capas, "mnuCapaPcmso", QStringLiteral("PCMSO"), &TfrmAnaliseRiscoCadastro::mnuCapaPcmsoClick);
    mnuCapaPPRA = item(capas, "mnuCapaPPRA", QStringLiteral("PPRA"), &TfrmAnaliseRiscoCadastro::mnuCapaPPRAClick);
    mnuCapaLaudo = item(capas, "mnuCapaLaudo", QStringLiteral("Laudo"), &TfrmAnaliseRiscoCadastro::mnuCapaLaudoClick);
    CopiarAnalisedeRisco1 = item(menuOpcoes, "CopiarAnalisedeRisco1", QStringLiteral("Importar Analise de Risco"),
        &TfrmAnaliseRiscoCadastro::CopiarAnalisedeRisco1Click);
    ImportarArquivoseSocialS10601
        = item(menuOpcoes, "ImportarArquivoseSocialS10601", QStringLiteral("Importar Arquivos eSocial(S-1060)"),
            &TfrmAnaliseRiscoCadastro::ImportarArquivoseSocialS10601Click);
    VincularOrdemdeServio1 = item(menuOpcoes, "VincularOrdemdeServio1", QStringLiteral("Vincular Ordem de Serviço"),
        &TfrmAnaliseRiscoCadastro::VincularOrdemdeServio1Click);
    QMenu* visualizar = menuOpcoes->addMenu(QStringLiteral("Visualizar"));
    visualizar->setObjectName(QStringLiteral("Visualizar1"));
    Analise1
        = item(visualizar, "Analise1", QStringLiteral("Analise de Risco"), &TfrmAnaliseRiscoCadastro::Analise1Click);
    Laudo1 = item(visualizar, "Laudo1", QStringLiteral("Laudo de Insalubridade / Periculosidade"),
        &TfrmAnaliseRiscoCadastro::Laudo1Click);
    PCMSO2 = item(visualizar, "PCMSO2", QStringLiteral("PCMSO"), &TfrmAnaliseRiscoCadastro::PCMSO2Click);
    PPRA1 = item(visualizar, "PPRA1", QStringLiteral("PPRA"), &TfrmAnaliseRiscoCadastro::PPRA1Click);
    ImprimirProcotolo1 = item(visualizar, "ImprimirProcotolo1", QStringLiteral("Procotolo de Entrega de Documentação "),
        &TfrmAnaliseRiscoCadastro::ImprimirProcotolo1Click);
    CertificadodePCMSO1 = item(visualizar, "CertificadodePCMSO1", QStringLiteral("Certificado de PCMSO"),
        &TfrmAnaliseRiscoCadastro::CertificadodePCMSO1Click);
    btnVisualizar->SetDropDownMenu(menuOpcoes);
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { qv::ui::AbreMenuBotao(btnVisualizar); });

    btnOpeAtivaAnalise = Botao(botoes, "btnOpeAtivaAnalise", QStringLiteral("Ativar Análise"), kTelaAnaliseRisco,
        &TfrmAnaliseRiscoCadastro::btnOpeAtivaAnaliseClick);
    btnSair = BotaoPadrao(botoes, "btnSair", QStringLiteral("Sair"), 1);
    btnSair->setIcon(imgPadrao16(6));
    connect(btnSair, &QPushButton::clicked, this, [this] { Close(); });
    // Sets the order from left to right. The stretch added afterwards pushes Sair to the far end.
    for (TcxButton* b : {btnIncluir, btnAlterar, btnExcluir, btnVisualizar, btnOpeAtivaAnalise})
        lb->addWidget(b);
    lb->addStretch(1);
    lb->addWidget(btnSair);
    lay->addWidget(botoes);
}

// Clears the global pointer only while it still refers to this object, so destroying an older list
// does not hide a newer one that has taken its place.
TfrmAnaliseRiscoCadastro::~TfrmAnaliseRiscoCadastro()
{
    if (frmAnaliseRiscoCadastro == this)
        frmAnaliseRiscoCadastro = nullptr;
}

// The open state is tested first, so the row check is not made on a closed dataset. Handlers use
// this and temAnalise before reading fields of the current row.
bool TfrmAnaliseRiscoCadastro::temEmpresa() const
{
    return empresas()->Active() && !empresas()->IsEmpty();
}

bool TfrmAnaliseRiscoCadastro::temAnalise() const
{
    return analises()->Active() && !analises()->IsEmpty();
}

// The base class does its own work first. The models are reopened at each show, and this is
// skipped when the general data module does not exist.
void TfrmAnaliseRiscoCadastro::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The núcleo's document models, for the printing of the programmes.
    if (dmArqCadastroGeral)
        qv::risk::ReabreModelosDoNucleo();
}

// Handles two cases: Enter on a search combo presses its button, and a left-button release on a
// legend panel filters the analyses. Returning true ends the event there; other events go on to
// the base class.
bool TfrmAnaliseRiscoCadastro::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (o == cbxTipoPesquisa || o == cbxTipoPesquisaAnalise)) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Each combo presses the button of its own search, so Enter in the analysis combo does
            // not reload the companies.
            TcxButton* b = o == cbxTipoPesquisa ? btnPesquisar : btnPesqAnalise;
            b->Click();
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        QLabel* paineis[] = {Panel4, Panel5, Panel6, Panel7, Panel8, Panel9};
        for (int i = 0; i < 6; ++i) {
            if (o == paineis[i]) {
                const int n = kLegendas[i].status;
                Protegido([this, n] { FiltraStatus(n); });
                return true;
            }
        }
    }
    return TfrmPadrao::eventFilter(o, e);
}

// Runs the company search from the two inputs, within the session's núcleo, customer and user.
// TIPOPARAMETRO names the criterion, and just the value belonging to it is set here, so values of
// earlier searches stay in the other parameters.
void TfrmAnaliseRiscoCadastro::btnPesquisarClick()
{
    Ampulheta ampulheta;
    const auto emp = nar::cdsEmpresa(empresas());
    const int tipo = cbxTipoPesquisa->ItemIndex();
    const QString texto = edtPesquisa->text();
    // Closed before the parameters change, so that the Open at the end fetches with the new ones.
    emp->Close();
    emp.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    emp.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    emp.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    using K = nar::dspEmpresa::TIPOPARAMETRO;
    switch (tipo) {
    case Codigo:
        emp.Params().TIPOPARAMETRO().SetValue(K::EMPCODIGO);
        // Empty or non-numeric text is sent as code 0.
        emp.Params().EMPCODIGO().SetValue(inteiroOuZero(texto));
        break;
    // The choice shown as "Posto de Trabalho" searches the company's EMPFANTASIA, the column
    // titled Nome Fantasia in the grid.
    case PostoTrabalho:
        emp.Params().TIPOPARAMETRO().SetValue(K::EMPFANTASIA);
        emp.Params().EMPFANTASIA().SetValue(texto);
        break;
    case CNPJ:
        emp.Params().TIPOPARAMETRO().SetValue(K::EMPCNPJ);
        emp.Params().EMPCNPJ().SetValue(texto);
        break;
    // Covers Razão Social, the initial choice, and also a combo with nothing selected.
    default:
        emp.Params().TIPOPARAMETRO().SetValue(K::EMPRAZAOSOCIAL);
        emp.Params().EMPRAZAOSOCIAL().SetValue(texto);
        break;
    }
    // Remembered so that restauraPesquisa can repeat this search after the inputs have changed or
    // an editor has reopened the dataset with other parameters.
    tipoPesquisa_ = tipo;
    textoPesquisa_ = texto;
    emp->Open();
}

// Brings back the last company search after an editor has used the shared dataset, then returns to
// the given company and analysis. It works by putting the remembered values in the inputs and
// running btnPesquisarClick. A code of 0 skips the matching row search.
void TfrmAnaliseRiscoCadastro::restauraPesquisa(int empresa, int analise)
{
    // A negative value means there is no search to repeat.
    if (tipoPesquisa_ < 0)
        return;
    // The list as the search left it: nothing to do while it still is.
    const auto emp = nar::cdsEmpresa(empresas());
    // The dataset's own parameters show who queried last. After a search by Razão Social, for
    // example, finding EMPCODIGO here means that something else has reopened the list. The
    // comparison covers criterion, núcleo and customer, not the text.
    const int tipoAtual = emp.Params().TIPOPARAMETRO().Value.toInt();
    const bool mesma = emp->Active() && emp.Params().NUCCODIGO().Value.toInt() == Sessao.NucCodigo
        && emp.Params().CLICODIGO().Value.toInt() == Sessao.CliCodigo;
    // Translates a combo position into the criterion btnPesquisarClick sends for it: position 2,
    // Posto de Trabalho, becomes EMPFANTASIA.
    static const int kTipos[]
        = {nar::dspEmpresa::TIPOPARAMETRO::EMPCODIGO, nar::dspEmpresa::TIPOPARAMETRO::EMPRAZAOSOCIAL,
            nar::dspEmpresa::TIPOPARAMETRO::EMPFANTASIA, nar::dspEmpresa::TIPOPARAMETRO::EMPCNPJ};
    if (mesma && tipoAtual == kTipos[tipoPesquisa_])
        return;
    // The user may have typed something without searching yet. It is set aside here and put back
    // after the repeated search, so the inputs look untouched.
    const int tipo = cbxTipoPesquisa->ItemIndex();
    const QString texto = edtPesquisa->text();
    cbxTipoPesquisa->SetItemIndex(tipoPesquisa_);
    edtPesquisa->setText(textoPesquisa_);
    btnPesquisarClick();
    cbxTipoPesquisa->SetItemIndex(tipo);
    edtPesquisa->setText(texto);
    // The order matters: the analysis is looked for only after its company has been found and made
    // current.
    if (empresa > 0 && emp->Locate(nar::cdsEmpresa::Campo::EMPCODIGO, empresa) && analise > 0)
        analises()->Locate(nar::cdsAnaliseRisco::Campo::ANACODIGO, analise);
}

// Searches the analyses of the company that is current in the upper grid. TP1 names the criterion
// and one value goes with it; as in the company search, a code that is not a number becomes 0.
void TfrmAnaliseRiscoCadastro::btnPesqAnaliseClick()
{
    Ampulheta ampulheta;
    const auto ana = nar::cdsAnaliseRisco(analises());
    const QString texto = edtPesqAnalise->text();
    ana->Close();
    ana.Params().EMPCODIGO().SetValue(qv::data::ValorAtual(empresas(), nar::cdsEmpresa::Campo::EMPCODIGO));
    using K = nar::dspAnaliseRisco::TP1;
    switch (cbxTipoPesquisaAnalise->ItemIndex()) {
    case AnaCodigo:
        ana.Params().TP1().SetValue(K::ANACODIGO);
        ana.Params().ANACODIGO().SetValue(inteiroOuZero(texto));
        break;
    case AnaRazaoSocial:
        ana.Params().TP1().SetValue(K::ANARAZAOSOCIAL);
        ana.Params().ANARAZAOSOCIAL().SetValue(texto);
        break;
    default:
        ana.Params().TP1().SetValue(K::POSNOME);
        ana.Params().POSNOME().SetValue(texto);
        break;
    }
    ana->Open();
}

// 99 is the value FiltraStatus takes as "show everything"; it matches no legend entry.
void TfrmAnaliseRiscoCadastro::btnLimparFiltrosClick()
{
    FiltraStatus(99);
}

// Narrows the analyses already loaded, without a new query. Values 1 to 5 filter by ANASTATUS, so
// 3 gives ANASTATUS = '3'; the legend's 6 selects active analyses whatever their status. A closed
// dataset is left alone.
void TfrmAnaliseRiscoCadastro::FiltraStatus(int n)
{
    TClientDataSet* ds = analises();
    if (!ds->Active())
        return;
    if (n == 99) {
        // Switches filtering off but leaves the filter text in place; the next legend click
        // overwrites it.
        ds->SetFiltered(false);
        return;
    }
    // The quoted number is compared with the integer field as a number.
    if (n > 5)
        ds->SetFilter(QStringLiteral("ANAATIVA > '0'"));
    else
        ds->SetFilter(QStringLiteral("ANASTATUS = '%1'").arg(n));
    ds->SetFiltered(true);
}

// Creates an analysis for the current company: checks access, appends a row prefilled from the
// company, and runs the editor on it. Leaving the block cancels a row still in insert state and
// then ends the session guard, in that order, because locals are destroyed in reverse.
void TfrmAnaliseRiscoCadastro::btnIncluirClick()
{
    if (!temEmpresa()) {
        MensagemErro(QStringLiteral("Selecione um empresa!"), QStringLiteral("Atenção"));
        return;
    }
    const auto emp = nar::cdsEmpresa(empresas());
    const int empresa = emp.EMPCODIGO()->AsInteger();
    sEmpModulo = validaModulo(empresa, QStringLiteral("M"));
    sEmpModuloSeg = validaModulo(empresa, QStringLiteral("S"));
    // Access to either module is enough: "N" with "S" goes on, and the user is turned away only
    // when both answers are "N".
    if (sEmpModulo == QLatin1String("N") && sEmpModuloSeg == QLatin1String("N")) {
        informa(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"), QStringLiteral("Atenção"));
        return;
    }
    // Created before any data is touched, so an unavailable editor leaves no half-filled row
    // behind.
    std::unique_ptr<QDialog> editor = qv::core::CriaTela(QStringLiteral("TfrmAnaliseRiscoManut"), this);
    if (!editor) {
        MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("TfrmAnaliseRiscoManut")));
        return;
    }
    {
        // The editor works in the company's núcleo and customer while it is open.
        qv::risk::GuardaSessaoNucleo sessao(emp.NUCCODIGO()->AsInteger(), emp.CLICODIGO()->AsInteger());
        const auto fim = qScopeGuard([this] {
            // A row the editor neither saved nor cancelled is not left pending.
            if (analises()->State() == qv::data::DataSetState::Insert)
                analises()->Cancel();
        });
        // Closes the sectors of whichever analysis was opened before, so they are not carried into
        // the new one.
        dmArqAnaliseRisco->cdsSetor->Close();
        const auto ana = nar::cdsAnaliseRisco(analises());
        // A row can be appended only to an open dataset. If no analysis list is loaded, one is
        // opened for this company first.
        if (!ana->Active())
            qv::data::Reabre(analises(),
                {{nar::cdsAnaliseRisco::Param::EMPCODIGO, empresa}, {nar::cdsAnaliseRisco::Param::TP1, 3},
                    {nar::cdsAnaliseRisco::Param::POSNOME, QString()}});
        ana->Append();
        // Taken after the session guard is in place, so that the row gets the company's núcleo.
        ana.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
        ana.ANACODIGO()->SetAsInteger(0);
        // Pairs of target and source. The address comes from the company's fields ending in LOC.
        // Values are copied once, so editing them in the analysis does not alter the company.
        const std::pair<qv::data::TField*, qv::data::TField*> copias[] = {
            {ana.ANARAZAOSOCIAL(), emp.EMPRAZAOSOCIAL()},
            {ana.ANAENDCEP(), emp.EMPENDCEPLOC()},
            {ana.ANAENDTIPO(), emp.EMPENDTIPOLOC()},
            {ana.ANAENDERECO(), emp.EMPENDLOC()},
            {ana.ANAENDNUMERO(), emp.EMPENDNUMEROLOC()},
            {ana.ANAENDCOMPLEMENTO(), emp.EMPENDCOMPLOC()},
            {ana.ANAENDBAIRRO(), emp.EMPENDBAIRROLOC()},
            {ana.ANAENDCIDADE(), emp.EMPENDCIDADELOC()},
            {ana.ANAENDESTADO(), emp.EMPENDESTADOLOC()},
            {ana.ANAGRAURISCO(), emp.EMPGRAURISCO()},
            {ana.CNACODIGO(), emp.CNACODIGO()},
            {ana.CNADESCRICAO(), emp.CNADESCRICAO()},
            {ana.ANATIPOFONE(), emp.EMPTIPOFONE()},
            {ana.ANADDD(), emp.EMPDDD()},
            {ana.ANATELEFONE(), emp.EMPTELEFONE()},
        };
        for (const auto& [destino, origem] : copias)
            destino->SetValue(origem->Value());
        // Starts these marks at an explicit 0 instead of leaving them null.
        for (qv::data::TField* f :
            {ana.ANAPCMSO(), ana.ANAPPRA(), ana.ANALAUDO(), ana.ANALAUDOINS(), ana.ANALAUDOPER()})
            f->SetAsInteger(0);
        // The editor is known here only as a QDialog, so its mode is passed as a property by name.
        // The value must be set before exec() starts the dialog.
        editor->setProperty("iTipoTela", 1);
        editor->exec();
    }
    // The editor is destroyed before the companies are read again, so it does not react to the
    // refresh.
    editor.reset();
    // Refreshes only when the company dataset has no unsent changes.
    if (empresas()->Active() && empresas()->ChangeCount() == 0)
        empresas()->Refresh();
}

// Opens the analysis editor for the current rows through a contract, which carries the codes
// together with the search criteria to use. The menu entries pass mode 1 for editing and 2 for
// viewing, and check beforehand that an analysis exists.
void TfrmAnaliseRiscoCadastro::abreAnaliseRisco(int modo)
{
    // Both codes are read before the call, because the current rows may be different once the
    // editor has returned, and restauraPesquisa needs them to find the way back.
    const int empresa = qv::data::ValorAtual(empresas(), nar::cdsEmpresa::Campo::EMPCODIGO).toInt();
    const int analise = qv::data::ValorAtual(analises(), nar::cdsAnaliseRisco::Campo::ANACODIGO).toInt();
    qv::contratos::risco::AbreAnaliseRisco a;
    a.TIPOPARAMETRO = nar::dspEmpresa::TIPOPARAMETRO::EMPCODIGO;
    a.EMPCODIGO = empresa;
    a.USUCODIGO = Sessao.UsuCodigo;
    a.ANACODIGO = analise;
    a.TP1 = nar::dspAnaliseRisco::TP1::ANACODIGO;
    a.MODO = modo;
    // The editor's "Copiar GHE" and "Colar GHE" keep their copy in this
    // screen's holder, which the editor takes through GHECopiadoDaLista().
    qv::contratos::Chama(a);
    restauraPesquisa(empresa, analise);
}

// Loads the two professional datasets for the selected analysis before opening the editor in mode
// 1. Without an analysis it does nothing.
void TfrmAnaliseRiscoCadastro::AnalisedeRisco1Click()
{
    if (!temAnalise())
        return;
    const QVariant codigo = qv::data::ValorAtual(analises(), nar::cdsAnaliseRisco::Campo::ANACODIGO);
    qv::data::Reabre(dmArqAnaliseRisco->cdsAnaProfissional, {{nar::cdsAnaProfissional::Param::ANACODIGO, codigo}});
    qv::data::Reabre(dmArqAnaliseRisco->cdsAnaProfInf, {{nar::cdsAnaProfInf::Param::ANACODIGO, codigo}});
    abreAnaliseRisco(1);
}

void TfrmAnaliseRiscoCadastro::Analise1Click()
{
    if (temAnalise())
        abreAnaliseRisco(2);
}

// Opens the PCMSO editor for the selected analysis. A missing module or a blocked company does not
// stop it but changes the mode from 1 to 2; when both apply, the user sees both messages.
void TfrmAnaliseRiscoCadastro::PCMSO1Click()
{
    if (!temAnalise()) {
        MensagemErro(
            QStringLiteral("Não é possível fazer um PCMSO sem uma Analise de Risco!"), QStringLiteral("Atenção"));
        return;
    }
    // Six datasets are reopened with this one code, so the editor does not start on rows of an
    // analysis opened earlier. The cdsSetor used here belongs to dmArqPCMSO, not to the module
    // btnIncluirClick closes.
    const QVariant codigo = qv::data::ValorAtual(analises(), nar::cdsAnaliseRisco::Campo::ANACODIGO);
    qv::data::Reabre(dmArqPCMSO->cdsSetor, {{catalogo::ArqPCMSO::cdsSetor::Param::ANACODIGO, codigo}});
    qv::data::Reabre(dmArqAnaliseRisco->cdsAnaProfissional, {{nar::cdsAnaProfissional::Param::ANACODIGO, codigo}});
    qv::data::Reabre(dmArqAnaliseRisco->cdsAnaProfInf, {{nar::cdsAnaProfInf::Param::ANACODIGO, codigo}});
    qv::data::Reabre(dmArqAnaliseRisco->cdsCadMedPCMSO, {{nar::cdsCadMedPCMSO::Param::ANACODIGO, codigo}});
    qv::data::Reabre(dmArqPCMSO->cdsPrograma, {{catalogo::ArqPCMSO::cdsPrograma::Param::ANACODIGO, codigo}});
    qv::data::Reabre(dmArqAnaliseRisco->cdsAnaCronograma, {{nar::cdsAnaCronograma::Param::ANACODIGO, codigo}});
    const auto emp = nar::cdsEmpresa(empresas());
    auto editor = std::make_unique<TfrmAnaliseRiscoPCMSOManut>(this);
    // Declared after the editor, so it is destroyed first: the session is back to normal before
    // the editor goes away. It also covers the module check below, which reads the núcleo from the
    // session.
    qv::risk::GuardaSessaoNucleo sessao(emp.NUCCODIGO()->AsInteger(), emp.CLICODIGO()->AsInteger());
    int modo = 1;
    if (validaModulo(emp.EMPCODIGO()->AsInteger(), QStringLiteral("M")) == QLatin1String("N")) {
        informa(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"), QStringLiteral("Atenção"));
        modo = 2;
    }
    if (emp.EMPBLOQGERAL()->AsInteger() == 1) {
        MsgInformacao(QStringLiteral("Empresa com Restrição no cadastro!"));
        modo = 2;
    }
    editor->iTipoTela = modo;
    editor->exec();
}

// Has the server update the employee numbers of the selected analysis, using its code and the date
// it was carried out. It needs an analysis and an unblocked company, and warns the user before
// asking for confirmation.
void TfrmAnaliseRiscoCadastro::AtualizarNmerodeFuncionrios1Click()
{
    if (!temAnalise())
        return;
    if (qv::data::ValorAtual(empresas(), nar::cdsEmpresa::Campo::EMPBLOQGERAL).toInt() == 1) {
        MsgInformacao(QStringLiteral("Empresa com Restrição no cadastro!"));
        return;
    }
    MsgInformacao(QStringLiteral("Caso o cadastro de funcionários não esteja correto, a Atualização do número de "
                                 "funcionário poderá ter resultados indesejáveis."));
    if (!MsgConfirma(QStringLiteral("Confirma a atualização do número de funcionários nas Funções?")))
        return;
    {
        // The inner block ends the wait cursor before the success message appears. An exception
        // from the call skips that message.
        Ampulheta ampulheta;
        const auto ana = nar::cdsAnaliseRisco(analises());
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.AtualizaFcoFun(ana.ANACODIGO()->AsInteger(), ana.ANADATAREALIZACAO()->AsDateTime());
    }
    MsgInformacao(QStringLiteral("Atualização realizada com sucesso!"));
}

// Deletes the selected analysis after three checks: the data module's permission, the active mark
// and the user's confirmation. The permission check supplies the reason shown when it refuses.
void TfrmAnaliseRiscoCadastro::btnExcluirClick()
{
    if (!temAnalise())
        return;
    const auto ana = nar::cdsAnaliseRisco(analises());
    // Kept in a variable because the row may no longer be current after the data is reopened
    // below.
    const int codigo = ana.ANACODIGO()->AsInteger();
    QString motivo;
    if (!dmArqAnaliseRisco->PermitirExcluirRegistroAR(0, 0, 0, codigo, motivo)) {
        MensagemErro(
            QStringLiteral("Não e possível excluir a Analise de Risco\r\n") + motivo, QStringLiteral("Atenção"));
        return;
    }
    // Any active analysis is kept, whatever its mark's value.
    if (ana.ANAATIVA()->AsInteger() > 0) {
        MsgInformacao(QStringLiteral("Não é possível excluir uma Análise Ativa. Verifique"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Ao confirmar a exclusão, irão ser apagados todos os dados \rligado a essa "
                                    "Análise. Ex. Riscos, EPI, Setor, GHE, Etc.\rConfirma a exclusão da Analise de "
                                    "Risco")))
        return;
    // The dataset may have been reloaded by this call, so the row is found again by its code
    // before deletion. If it is gone, nothing is deleted; without this step Delete would act on
    // whatever row is current.
    AbreDadosAnaliseRisco(codigo);
    if (!ana->Locate(nar::cdsAnaliseRisco::Campo::ANACODIGO, codigo))
        return;
    ana->Delete();
    // Delete only marks the row locally; ApplyUpdates sends it, with 0 errors tolerated, and
    // returns the number of errors.
    if (ana->ApplyUpdates(0) > 0)
        ana->CancelUpdates(); // refused (the server's reason was shown): the row stays listed
}

// Activates the selected analysis through a separate dialog. The checks run from company to
// analysis: module, block, an analysis present, and not already active. Having no company or no
// analysis ends it without a message.
void TfrmAnaliseRiscoCadastro::btnOpeAtivaAnaliseClick()
{
    if (!temEmpresa())
        return;
    const auto emp = nar::cdsEmpresa(empresas());
    sEmpModulo = validaModulo(emp.EMPCODIGO()->AsInteger(), QStringLiteral("M"));
    // The company's answer counts only when the session itself has module M. With ModuloM "S" and
    // the company at "N" the user is refused; with any other ModuloM the "N" is ignored.
    if (Sessao.ModuloM == QLatin1String("S") && sEmpModulo == QLatin1String("N")) {
        informa(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"), QStringLiteral("Atenção"));
        return;
    }
    if (emp.EMPBLOQGERAL()->AsInteger() == 1) {
        MensagemErro(QStringLiteral("Empresa com Restrição no cadastro!"), QStringLiteral("Atenção"));
        return;
    }
    // No analysis listed: nothing to activate.
    if (!temAnalise())
        return;
    // Any value from 1 up counts as active, the same reading of the mark as in the colours, the
    // filter and the deletion.
    if (qv::data::ValorAtual(analises(), nar::cdsAnaliseRisco::Campo::ANAATIVA).toInt() >= 1) {
        MensagemErro(QStringLiteral("A Análise selecionada já está ativa!"), QStringLiteral("Atenção"));
        return;
    }
    std::unique_ptr<QDialog> tela = qv::core::CriaTela(QStringLiteral("TfrmAnaliseRiscoAtivacao"), this);
    if (!tela) {
        MsgInformacao(qv::core::RecursoIndisponivel(QStringLiteral("TfrmAnaliseRiscoAtivacao")));
        return;
    }
    // Only an accepted dialog leads to a new reading; after cancelling, the list stays as it is.
    const bool ativou = tela->exec() == QDialog::Accepted;
    tela.reset();
    // The company's analyses read again: the gates see the new active one.
    if (ativou && analises()->Active())
        analises()->Refresh();
}

// Opens the import screen unless the current company is blocked. No analysis needs to be selected,
// and the screen gets no owner widget.
void TfrmAnaliseRiscoCadastro::CopiarAnalisedeRisco1Click()
{
    if (qv::data::ValorAtual(empresas(), nar::cdsEmpresa::Campo::EMPBLOQGERAL).toInt() == 1) {
        MensagemErro(QStringLiteral("Empresa com Restrição no cadastro!"), QStringLiteral("Atenção"));
        return;
    }
    abrePorNome(QStringLiteral("TfrmCopiaAnaliseRisco"), nullptr);
}

// Passes just the company's code to the import, which is reached through a contract rather than a
// direct call to a screen.
void TfrmAnaliseRiscoCadastro::ImportarArquivoseSocialS10601Click()
{
    if (!temEmpresa()) {
        MensagemErro(QStringLiteral("Selecione uma empresa para realizar a importação"), QStringLiteral("Atenção"));
        return;
    }
    qv::contratos::esocial::ImportaS1060 importa;
    importa.EMPCODIGO = nar::cdsEmpresa(empresas()).EMPCODIGO()->AsInteger();
    qv::contratos::Chama(importa);
}

// Takes both codes from the analysis row itself, so the company is the one the analysis belongs
// to, whatever row the upper grid is on.
void TfrmAnaliseRiscoCadastro::VincularOrdemdeServio1Click()
{
    if (!temAnalise())
        return;
    TfrmVinculaOrdemServico::Executa(this, nar::cdsAnaliseRisco(analises()).EMPCODIGO()->AsInteger(),
        nar::cdsAnaliseRisco(analises()).ANACODIGO()->AsInteger());
}

// Shows the signature stored in the ASSINA field of the current analysis. The context menu can be
// opened on an empty grid, hence the check.
void TfrmAnaliseRiscoCadastro::LerAssinatura1Click()
{
    if (temAnalise())
        MostraAssinatura(nar::cdsAnaliseRisco(analises()).ASSINA()->AsString());
}

#include "moc_analiseriscocadastro.cpp"
