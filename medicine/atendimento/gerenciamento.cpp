/*
 * Runs the reception's day: a calendar and filters choose the schedulings, the tabs below show
 * details of the current one, and a second page follows the exam queues. The grids hang on module
 * datasets that other screens share. The selected day feeds the queries, and a change of current
 * row reloads what depends on it, except while a row is being edited or another modal dialog is
 * open. New, edited, released and cancelled schedulings go through the current row of
 * cdsAtendimento, so the cursor must stay there until the change is done.
 */
#include "medicine/atendimento/gerenciamento.h"

#include "core/admin/usuariomaster.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/acesso.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "medicine/atendimento/agendamento.h"
#include "medicine/atendimento/cores.h"
#include "medicine/atendimento/fila.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/comum/movimentacao.h"
#include "medicine/datamodules/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using namespace qv::ui;
using qv::data::DataSetState;
using qv::data::Reabre;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::TField;

namespace nc = catalogo::ArqClinico;
namespace ncg = catalogo::ArqCadastroGeral;

// Set by the constructor and cleared by the destructor, but only if it still points to the screen
// being destroyed. CarregaDetalhe compares it with itself before it queries, so a screen that is
// not the registered one loads no details.
TfrmGerenciamentoAtendimento* frmGerenciamentoAtendimento = nullptr;

namespace qv::medicine {

// The company type picks both colours, a pending expectant exam turns the text to a red shade and
// makes it bold, and status 9 then replaces the background. Type 2 with no expectant exam and
// status 9 starts as white on blue and ends as bold white on red.
CorAgendamento CorDoAgendamento(const QVariant& tipoEmpresa, const QVariant& expectante, const QVariant& status)
{
    CorAgendamento c;
    const bool espera = !expectante.isNull() && expectante.toInt() != 0;
    // A null type counts as 0 and takes the default branch, whose colours are still invalid, which
    // CorAgendamento defines as unchanged.
    switch (tipoEmpresa.isNull() ? 0 : tipoEmpresa.toInt()) {
    case 1:
        c.fundo = CorWindows(clSilver);
        c.texto = CorWindows(espera ? clRed : clBlack);
        break;
    case 2:
        c.fundo = CorWindows(corAvulsa);
        c.texto = CorWindows(espera ? corVermelhoClaro : clWhite);
        break;
    case 3:
        c.fundo = CorWindows(clGreen);
        c.texto = CorWindows(espera ? corVermelhoClaro : clWhite);
        break;
    case 4:
        c.fundo = CorWindows(clInfoBk);
        c.texto = CorWindows(espera ? clRed : clBlack);
        break;
    default:
        return c; // another type is drawn as the grid draws it
    }
    c.negrito = espera;
    // Must come after the switch: it overrides the background chosen there and keeps the text
    // colour.
    if (!status.isNull() && status.toInt() == 9) {
        c.fundo = CorWindows(clRed);
        c.negrito = true;
    }
    return c;
}

} // namespace qv::medicine

namespace {

// Each call wraps the same module dataset, so an Append or Edit made through one wrapper is seen
// through the next; no row is copied.
nc::cdsAtendimento diaAtendimento()
{
    return nc::cdsAtendimento(dmArqClinico->cdsAtendimento);
}

TTabSheet* abaDia(TPageControl* pc, const char* nome, const QString& titulo)
{
    auto* t = new TTabSheet(pc, titulo);
    t->setObjectName(QString::fromLatin1(nome));
    return t;
}

TDBGrid* gradeDia(QWidget* pai, const char* nome, TDataSource* ds)
{
    auto* g = new TDBGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetDataSource(ds);
    return g;
}

// Sorting by the clicked column's field (IndexDBGrid).
void ordenaPeloTitulo(TDBGrid* g)
{
    // The grid is asked for its dataset at the click, and nothing is sorted when it has none. The
    // column number is turned into a field name because the index is built on fields.
    g->OnTitleClick = [](TDBGrid* grid, int coluna) {
        if (TClientDataSet* ds = grid->DataSet())
            TfrmPadrao::IndexDBGrid(ds, grid->Column(coluna).FieldName);
    };
}

} // namespace

// Builds the controls first and connects the data events afterwards: the handler of dsAtendimento
// writes into the memos and reads pcDetalhe, so both must exist before it is assigned. No query is
// started here by the screen's own code shown below; the first load comes from FormShow.
TfrmGerenciamentoAtendimento::TfrmGerenciamentoAtendimento(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmGerenciamentoAtendimento"));
    SetCaption(QStringLiteral("Gerenciamento de Atendimento"));
    resize(1100, 720);
    frmGerenciamentoAtendimento = this;

    // The sources are children of the screen and die with it, while the datasets they point to
    // belong to the modules.
    auto fonte = [this](const char* nome, TClientDataSet* ds) {
        auto* s = new TDataSource(this);
        s->setObjectName(QString::fromLatin1(nome));
        s->SetDataSet(ds);
        return s;
    };
    dsAtendimento = fonte("dsAtendimento", dmArqClinico->cdsAtendimento);
    dsExameNecessario = fonte("dsExameNecessario", dmArqClinico->cdsExameNecessario);
    dsExameASO = fonte("dsExameASO", dmArqClinico->cdsExameASO);
    dsHorarioAgenda = fonte("dsHorarioAgenda", catalogo::ArqConsulta::cdsHorarioAgenda::De(dmArqConsulta).operator->());
    dsNucArquivos = fonte("dsNucArquivos", dmArqMain->cdsNucArquivos);
    dsFunRiscos = fonte("dsFunRiscos", dmArqClinico->cdsFunRiscos);
    dsFilaExame = fonte("dsFilaExame", dmArqClinico->cdsFilaExame);
    dsFilaAtendimento = fonte("dsFilaAtendimento", dmArqClinico->cdsFilaAtendimento);

    auto* lay = new QVBoxLayout(this);
    pcPrincipal = new TPageControl(this);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    lay->addWidget(pcPrincipal);
    tsAgendamentos = abaDia(pcPrincipal, "tsAgendamentos", QStringLiteral("Agendamentos"));
    tsFila = abaDia(pcPrincipal, "tsFila", QStringLiteral("Atendimentos em Andamento"));

    // --- "Agendamentos"
    auto* layAg = new QVBoxLayout(tsAgendamentos);
    auto* topo = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    auto* filtros = new QGroupBox(tsAgendamentos);
    filtros->setObjectName(QStringLiteral("gbFiltro"));
    auto* layFiltros = new QVBoxLayout(filtros);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), filtros);
    rbTodos->setObjectName(QStringLiteral("rbTodos"));
    rbNaoAtendidos = new QRadioButton(QStringLiteral("Não Atendidos"), filtros);
    rbNaoAtendidos->setObjectName(QStringLiteral("rbNaoAtendidos"));
    rbCredenciado = new QRadioButton(QStringLiteral("Credenciado"), filtros);
    rbCredenciado->setObjectName(QStringLiteral("rbCredenciado"));
    // Checked before the connections below exist, so building the screen does not run
    // AplicaFiltro.
    rbTodos->setChecked(true);
    for (QRadioButton* rb : {rbTodos, rbNaoAtendidos, rbCredenciado}) {
        layFiltros->addWidget(rb);
        // Changing the choice makes toggled fire twice, once for the button going off and once for
        // the one going on. Testing `on` applies the filter a single time, for the new choice.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Protegido([this] { AplicaFiltro(); });
        });
    }
    esquerda->addWidget(filtros);
    mcData = new QCalendarWidget(tsAgendamentos);
    mcData->setObjectName(QStringLiteral("mcData"));
    mcData->setGridVisible(true);
    mcData->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    mcData->setToolTip(QStringLiteral("Dê um duplo clique para agendar nesta data"));
    LigaSinal(mcData, &QCalendarWidget::clicked, this, &TfrmGerenciamentoAtendimento::mcDataClick);
    // Qt emits activated for a double click and also for Enter on a date, so the keyboard opens a
    // new scheduling too.
    LigaSinal(mcData, &QCalendarWidget::activated, this, &TfrmGerenciamentoAtendimento::mcDataDblClick);
    esquerda->addWidget(mcData);
    btnImprimir = BotaoPadrao(tsAgendamentos, "btnImprimir", QStringLiteral("Imprimir"), 1);
    btnImprimir->SetDropDownMenu(new QMenu(btnImprimir));
    esquerda->addWidget(btnImprimir);
    esquerda->addStretch(1);
    topo->addLayout(esquerda);

    dbgAtendimento = gradeDia(tsAgendamentos, "dbgAtendimento", dsAtendimento);
    dbgAtendimento->AddColumn(nc::cdsAtendimento::Campo::ATESENHA, QStringLiteral("Senha"), 60);
    dbgAtendimento->AddColumn(nc::cdsAtendimento::Campo::ATEHORA, QStringLiteral("Hora"), 55);
    dbgAtendimento->AddColumn(nc::cdsAtendimento::Campo::FUNNOME, QStringLiteral("Funcionário"), 190);
    dbgAtendimento->AddColumn(nc::cdsAtendimento::Campo::EMPCNPJ, QStringLiteral("CNPJ"), 110);
    dbgAtendimento->AddColumn(nc::cdsAtendimento::Campo::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 180);
    dbgAtendimento->AddColumn(nc::cdsAtendimento::Campo::ATETIPOEXAMEDESC, QStringLiteral("Tipo de Exame"), 120);
    dbgAtendimento->AddColumn(nc::cdsAtendimento::Campo::PRONOME, QStringLiteral("Prestador"), 110);
    ordenaPeloTitulo(dbgAtendimento);
    // The three values are taken from the row being painted, not from the dataset's current
    // record. Invalid colours from CorDoAgendamento leave the grid's own look.
    dbgAtendimento->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        const auto c = qv::medicine::CorDoAgendamento(g->Valor(row, nc::cdsAtendimento::Campo::TPEEMPRESA),
            g->Valor(row, nc::cdsAtendimento::Campo::EXAEXPECTANTE),
            g->Valor(row, nc::cdsAtendimento::Campo::ATESTATUS));
        fundo = c.fundo;
        texto = c.texto;
    };
    // Boldness has its own hook in the grid, so the same function is asked again with the same
    // three fields; both hooks must pass the same values or colour and weight would disagree.
    dbgAtendimento->OnBoldCell = [](TDBGrid* g, int row, int) {
        return qv::medicine::CorDoAgendamento(g->Valor(row, nc::cdsAtendimento::Campo::TPEEMPRESA),
            g->Valor(row, nc::cdsAtendimento::Campo::EXAEXPECTANTE),
            g->Valor(row, nc::cdsAtendimento::Campo::ATESTATUS))
            .negrito;
    };
    connect(dbgAtendimento, &TDBGrid::OnDblClick, this, [this] { Protegido([this] { dbgAtendimentoDblClick(); }); });
    pmAtendimento = new QMenu(dbgAtendimento);
    pmAtendimento->setObjectName(QStringLiteral("pmAtendimento"));
    Cancelaragendamento1 = pmAtendimento->addAction(QStringLiteral("Cancelar agendamento"));
    Cancelaragendamento1->setObjectName(QStringLiteral("Cancelaragendamento1"));
    LerAssinatura1 = pmAtendimento->addAction(QStringLiteral("Ler Assinatura"));
    LerAssinatura1->setObjectName(QStringLiteral("LerAssinatura1"));
    mmLiberarAtendimento = pmAtendimento->addAction(QStringLiteral("Liberar Atendimento"));
    mmLiberarAtendimento->setObjectName(QStringLiteral("mmLiberarAtendimento"));
    LigaAcao(Cancelaragendamento1, this, &TfrmGerenciamentoAtendimento::Cancelaragendamento1Click);
    LigaAcao(LerAssinatura1, this, &TfrmGerenciamentoAtendimento::LerAssinatura1Click);
    LigaAcao(mmLiberarAtendimento, this, &TfrmGerenciamentoAtendimento::mmLiberarAtendimentoClick);
    dbgAtendimento->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this point in viewport coordinates, hence the mapping through
    // viewport(); mapping through the grid itself would shift the menu by the header and frame.
    connect(dbgAtendimento, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmAtendimento->popup(dbgAtendimento->viewport()->mapToGlobal(p)); });
    topo->addWidget(dbgAtendimento, 1);
    layAg->addLayout(topo, 3);

    pcDetalhe = new TPageControl(tsAgendamentos);
    pcDetalhe->setObjectName(QStringLiteral("pcDetalhe"));
    layAg->addWidget(pcDetalhe, 2);
    tsExameNecessario = abaDia(pcDetalhe, "tsExameNecessario", QStringLiteral("Exames Necessários - PCMSO"));
    tsExameASO = abaDia(pcDetalhe, "tsExameASO", QStringLiteral("Exames Complementares - ASO"));
    tsHorario = abaDia(pcDetalhe, "tsHorario", QStringLiteral("Horários"));
    tsObservacao = abaDia(pcDetalhe, "tsObservacao", QStringLiteral("Agendamento Online/Observação"));
    tsAnexos = abaDia(pcDetalhe, "tsAnexos", QStringLiteral("Anexos"));
    tsRiscos = abaDia(pcDetalhe, "tsRiscos", QStringLiteral("Riscos"));

    {
        auto* l = new QVBoxLayout(tsExameNecessario);
        auto* bandas = new QHBoxLayout;
        auto* b1 = new QLabel(QStringLiteral("Exames Necessários"), tsExameNecessario);
        auto* b2 = new QLabel(QStringLiteral("Origem"), tsExameNecessario);
        QFont f = b1->font();
        f.setBold(true);
        b1->setFont(f);
        b2->setFont(f);
        bandas->addWidget(b1, 3);
        bandas->addWidget(b2, 1);
        l->addLayout(bandas);
        dbgExameNecessario = gradeDia(tsExameNecessario, "dbgExameNecessario", dsExameNecessario);
        dbgExameNecessario->AddColumn(nc::cdsExameNecessario::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 260);
        dbgExameNecessario->AddColumn(
            nc::cdsExameNecessario::Campo::EXAPERIODICIDADE, QStringLiteral("Periodicidade"), 90);
        dbgExameNecessario->AddColumn(
            nc::cdsExameNecessario::Campo::FEADTENCAMINHADO, QStringLiteral("Encaminhado"), 100);
        dbgExameNecessario->AddCheckColumn(
            nc::cdsExameNecessario::Campo::EXAPCMSO, QStringLiteral("PCMSO"), QStringLiteral("1"), QStringLiteral("0"));
        dbgExameNecessario->AddCheckColumn(nc::cdsExameNecessario::Campo::EXAVIZUVARID, QStringLiteral("Vizu Varid"),
            QStringLiteral("1"), QStringLiteral("0"));
        // Highlights exams whose EMPCODIGO is null or 0, in black on red 255, green 204, blue 188.
        // For other rows the colours are not touched, so the grid's defaults stay.
        dbgExameNecessario->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
            const QVariant empresa = g->Valor(row, nc::cdsExameNecessario::Campo::EMPCODIGO);
            if (empresa.isNull() || empresa.toInt() == 0) {
                fundo = qv::medicine::CorWindows(qv::medicine::corExameEmpresa);
                texto = qv::medicine::CorWindows(qv::medicine::clBlack);
            }
        };
        l->addWidget(dbgExameNecessario);
    }
    {
        auto* l = new QVBoxLayout(tsExameASO);
        dbgExameASO = gradeDia(tsExameASO, "dbgExameASO", dsExameASO);
        dbgExameASO->AddColumn(nc::cdsExameASO::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 300);
        dbgExameASO->AddColumn(nc::cdsExameASO::Campo::FEADTREALIZADO, QStringLiteral("Realizado"), 100);
        ordenaPeloTitulo(dbgExameASO);
        l->addWidget(dbgExameASO);
    }
    {
        auto* l = new QVBoxLayout(tsHorario);
        dbgHorario = gradeDia(tsHorario, "dbgHorario", dsHorarioAgenda);
        dbgHorario->AddColumn(catalogo::ArqConsulta::cdsHorarioAgenda::Campo::HORARIO, QStringLiteral("Horário"), 100);
        dbgHorario->AddColumn(
            catalogo::ArqConsulta::cdsHorarioAgenda::Campo::AGENDAMENTO, QStringLiteral("Agendamentos"), 110);
        ordenaPeloTitulo(dbgHorario);
        l->addWidget(dbgHorario);
    }
    {
        auto* l = new QHBoxLayout(tsObservacao);
        // Builds one titled, read-only box and returns its memo. The text shown comes from
        // mostraObservacoes, which must read the same two fields named in the calls below.
        auto memo = [this, l](const char* nome, const QString& titulo, const QString& campo) {
            auto* g = new QGroupBox(titulo, tsObservacao);
            auto* gl = new QVBoxLayout(g);
            auto* m = new TMemo(g);
            m->setObjectName(QString::fromLatin1(nome));
            m->setProperty("DataField", campo);
            m->setReadOnly(true);
            gl->addWidget(m);
            l->addWidget(g);
            return m;
        };
        mmRecomendacoes
            = memo("mmRecomendacoes", QStringLiteral("Recomendações"), nc::cdsAtendimento::Campo::ATEADICIONAL);
        mmObservacoes = memo("mmObservacoes", QStringLiteral("Observações"), nc::cdsAtendimento::Campo::ATEOBSERVACAO);
    }
    {
        auto* l = new QVBoxLayout(tsAnexos);
        dbgAnexos = gradeDia(tsAnexos, "dbgAnexos", dsNucArquivos);
        dbgAnexos->AddColumn(catalogo::ArqMain::cdsNucArquivos::Campo::ARQDESCRICAO, QStringLiteral("Arquivo"), 400);
        l->addWidget(dbgAnexos);
        auto* b = new QHBoxLayout;
        btnAnexarArquivo = Botao(tsAnexos, "btnAnexarArquivo", QStringLiteral("Anexar Arquivo"), 1,
            &TfrmGerenciamentoAtendimento::btnAnexarArquivoClick);
        btnVisualizarArquivo = Botao(tsAnexos, "btnVisualizarArquivo", QStringLiteral("Visualizar Arquivo"), 1,
            &TfrmGerenciamentoAtendimento::btnVisualizarArquivoClick);
        b->addWidget(btnAnexarArquivo);
        b->addWidget(btnVisualizarArquivo);
        b->addStretch(1);
        l->addLayout(b);
    }
    {
        auto* l = new QVBoxLayout(tsRiscos);
        dbgRiscos = gradeDia(tsRiscos, "dbgRiscos", dsFunRiscos);
        dbgRiscos->AddColumn(nc::cdsFunRiscos::Campo::RISDESCRICAO, QStringLiteral("Tipo"), 140);
        dbgRiscos->AddColumn(nc::cdsFunRiscos::Campo::AGTDESCRICAO, QStringLiteral("Risco"), 300);
        dbgRiscos->AddColumn(nc::cdsFunRiscos::Campo::RISFONTEGERADORA, QStringLiteral("Fonte Geradora"), 200);
        dbgRiscos->AddCheckColumn(
            nc::cdsFunRiscos::Campo::RISASO, QStringLiteral("Exibir no ASO"), QStringLiteral("1"), QStringLiteral("0"));
        l->addWidget(dbgRiscos);
        auto* b = new QHBoxLayout;
        btnNovoRisco = Botao(tsRiscos, "btnNovoRisco", QStringLiteral("Novo"), 4001010,
            &TfrmGerenciamentoAtendimento::btnNovoRiscoClick);
        btnEditarRisco = Botao(tsRiscos, "btnEditarRisco", QStringLiteral("Editar"), 4001010,
            &TfrmGerenciamentoAtendimento::btnEditarRiscoClick);
        btnExcluirRisco = Botao(tsRiscos, "btnExcluirRisco", QStringLiteral("Excluir"), 4001010,
            &TfrmGerenciamentoAtendimento::btnExcluirRiscoClick);
        for (QWidget* w : {btnNovoRisco, btnEditarRisco, btnExcluirRisco})
            b->addWidget(w);
        b->addStretch(1);
        l->addLayout(b);
    }
    criaAcoes();
    // Details are loaded when their tab is opened, so switching tabs has to trigger the load for
    // the current scheduling.
    connect(pcDetalhe, &TPageControl::OnChange, this, [this] { Protegido([this] { CarregaDetalhe(); }); });
    // A null field means the change is not limited to one field, as when the cursor goes to
    // another row, and then the details are read again. A change of a single field refreshes the
    // memos and spares the server the queries.
    dsAtendimento->OnDataChange = [this](TDataSource*, TField* field) {
        mostraObservacoes();
        if (!field)
            Protegido([this] { CarregaDetalhe(); });
    };

    // --- "Atendimentos em Andamento"
    auto* layFila = new QVBoxLayout(tsFila);
    dbgFilaExame = gradeDia(tsFila, "dbgFilaExame", dsFilaExame);
    dbgFilaExame->AddColumn(nc::cdsFilaExame::Campo::PRONOME, QStringLiteral("Profissional"), 260);
    dbgFilaExame->AddColumn(nc::cdsFilaExame::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 260);
    dbgFilaExame->AddColumn(nc::cdsFilaExame::Campo::NAOATENDIDOS, QStringLiteral("Na Fila"), 80);
    dbgFilaExame->AddColumn(nc::cdsFilaExame::Campo::ATENDIDOS, QStringLiteral("Atendidos"), 80);
    dbgFilaExame->AddColumn(nc::cdsFilaExame::Campo::TOTAL, QStringLiteral("Total"), 80);
    ordenaPeloTitulo(dbgFilaExame);
    layFila->addWidget(dbgFilaExame, 1);
    pnlFuncionariosFila = new QLabel(QStringLiteral("Funcionários na Fila"), tsFila);
    pnlFuncionariosFila->setObjectName(QStringLiteral("pnlFuncionariosFila"));
    {
        QFont f = pnlFuncionariosFila->font();
        f.setBold(true);
        pnlFuncionariosFila->setFont(f);
    }
    pnlFuncionariosFila->setAlignment(Qt::AlignCenter);
    layFila->addWidget(pnlFuncionariosFila);
    dbgFilaAtendimento = gradeDia(tsFila, "dbgFilaAtendimento", dsFilaAtendimento);
    dbgFilaAtendimento->AddColumn(nc::cdsFilaAtendimento::Campo::FUNNOME, QStringLiteral("Funcionário"), 300);
    dbgFilaAtendimento->AddColumn(nc::cdsFilaAtendimento::Campo::FILDATAHORA, QStringLiteral("Entrada"), 150);
    dbgFilaAtendimento->AddColumn(
        nc::cdsFilaAtendimento::Campo::FILHORAATENDIMENTO, QStringLiteral("Atendimento"), 150);
    ordenaPeloTitulo(dbgFilaAtendimento);
    // Attended rows turn white on green; waiting ones are left as the grid draws them.
    dbgFilaAtendimento->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        if (g->Valor(row, nc::cdsFilaAtendimento::Campo::FILATENDIDO).toInt() == 1) {
            fundo = qv::medicine::CorWindows(qv::medicine::clGreen);
            texto = qv::medicine::CorWindows(qv::medicine::clWhite);
        }
    };
    layFila->addWidget(dbgFilaAtendimento, 1);
    pmFila = new QMenu(dbgFilaAtendimento);
    pmFila->setObjectName(QStringLiteral("pmFila"));
    Cancelaratendimento1 = pmFila->addAction(QStringLiteral("Cancelar Atendimento"));
    Cancelaratendimento1->setObjectName(QStringLiteral("Cancelaratendimento1"));
    LerAssinatura2 = pmFila->addAction(QStringLiteral("Ler Assinatura"));
    LerAssinatura2->setObjectName(QStringLiteral("LerAssinatura2"));
    LigaAcao(Cancelaratendimento1, this, &TfrmGerenciamentoAtendimento::Cancelaratendimento1Click);
    LigaAcao(LerAssinatura2, this, &TfrmGerenciamentoAtendimento::LerAssinatura2Click);
    dbgFilaAtendimento->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgFilaAtendimento, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmFila->popup(dbgFilaAtendimento->viewport()->mapToGlobal(p)); });
    // Links the two grids as master and detail: the professional and exam selected above decide
    // which employees are listed below.
    dsFilaExame->OnDataChange = [this](TDataSource*, TField* field) { dsFilaExameDataChange(field); };

    // The queues are read on each entry to this page, so they are fresh when the user comes back
    // from the schedulings.
    connect(pcPrincipal, &TPageControl::OnChange, this, [this] {
        if (pcPrincipal->ActivePage() == tsFila)
            Protegido([this] { tsFilaShow(); });
    });
}

TfrmGerenciamentoAtendimento::~TfrmGerenciamentoAtendimento()
{
    // The module's datasets outlive the screen: nothing of it may be called back.
    dsAtendimento->OnDataChange = nullptr;
    // The lambda captured `this`; left in place, a later change in the queue counts would call
    // into a destroyed screen.
    dsFilaExame->OnDataChange = nullptr;
    // The module may already be gone when the program ends, so its pointer is tested before the
    // dataset is touched.
    TClientDataSet* ds = dmArqClinico ? dmArqClinico->cdsAtendimento : nullptr;
    if (ds && ds->Active()) {
        // An edit or insert left open is dropped, so the next user of the shared dataset does not
        // find a half-filled row.
        if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
            ds->Cancel();
        // The filter was set on the shared dataset by AplicaFiltro; left on, it would go on hiding
        // rows from other screens.
        ds->SetFiltered(false);
        ds->SetFilter(QString());
    }
    if (frmGerenciamentoAtendimento == this)
        frmGerenciamentoAtendimento = nullptr;
}

// The calendar is the single holder of the chosen day: the day book, the time slots, the queues
// and the date of a new scheduling read it through here.
QDate TfrmGerenciamentoAtendimento::Data() const
{
    return mcData->selectedDate();
}

// False while the screen is hidden or another modal dialog is up, which keeps CarregaDetalhe from
// querying behind the scheduling dialog. The second test lets the screen count as active when it
// is itself shown modally.
bool TfrmGerenciamentoAtendimento::ativa() const
{
    if (!isVisible())
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == this;
}

// Puts the screen in a known state before loading: permission first, then today's date and the
// first tabs, then the day list and its filter. The list must come after the date, since
// ConsultaAgendamento takes its day from the calendar.
void TfrmGerenciamentoAtendimento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // "Liberar Atendimento" only for a group that operates the release screen.
    mmLiberarAtendimento->setVisible(false);
    // The item was hidden just above, so a group with no access level for this code does not see
    // it; a level found shows it only when NIVOPERA is 1.
    if (const auto nivel = NivelDoDataSet(dmArqMain->cdsControleNivelAcesso, QStringLiteral("05003002")))
        mmLiberarAtendimento->setVisible(nivel->NIVOPERA == 1);
    // While this flag is set mcDataClick returns at once, so putting the date in the calendar
    // cannot start a load before FormActivate does.
    carregando_ = true;
    mcData->setSelectedDate(qv::sys::Clock::today());
    carregando_ = false;
    pcPrincipal->SetActivePage(tsAgendamentos);
    pcDetalhe->SetActivePageIndex(0);
    FormActivate();
    rbTodos->setChecked(true);
    // Called explicitly because setChecked emits no toggled signal when the button is already
    // checked, as it is after construction.
    AplicaFiltro();
}

void TfrmGerenciamentoAtendimento::FormActivate()
{
    ConsultaAgendamento();
}

void TfrmGerenciamentoAtendimento::changeEvent(QEvent* e)
{
    TfrmPadrao::changeEvent(e);
    // Coming back to the screen (a dialog of it closed): the day list again,
    // unless a scheduling is being edited.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        TClientDataSet* ds = dmArqClinico->cdsAtendimento;
        // Browse leaves out a closed dataset as well as Edit and Insert, so this path reloads a
        // list that is already open and leaves the first opening to FormShow.
        if (ds->State() == DataSetState::Browse)
            Protegido([this] { FormActivate(); });
    }
}

// Has two paths. When the list is already open on the selected day it is refreshed in place;
// otherwise it is closed, given the new day and the session's codes, and opened. With the 10th
// open, a click on the 11th reopens it, and coming back from a dialog on the 11th only refreshes
// it.
void TfrmGerenciamentoAtendimento::ConsultaAgendamento()
{
    auto ds = diaAtendimento();
    const QDate dia = Data();
    if (ds->Active() && ds.Params().ATEDATA().Value.toDate() == dia) {
        // With changes not yet sent the rows are left as they are, so a refresh does not replace
        // local edits.
        if (ds->ChangeCount() == 0)
            ds->Refresh();
        return;
    }
    // The parameters take effect at Open, so the dataset is closed before they are set.
    ds->Close();
    ds.Params().PATCODIGO().SetAsInteger(Sessao.PatCodigo);
    ds.Params().ATEDATA().SetAsDate(dia);
    ds.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    ds.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    ds.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    ds->Open();
    CarregaDetalhe();
}

void TfrmGerenciamentoAtendimento::AplicaFiltro()
{
    TClientDataSet* ds = dmArqClinico->cdsAtendimento;
    if (rbNaoAtendidos->isChecked())
        ds->SetFilter(QStringLiteral("ATESTATUS=1"));
    else if (rbCredenciado->isChecked())
        ds->SetFilter(QStringLiteral("PATCODIGO=-1"));
    else
        ds->SetFilter(QStringLiteral("PATCODIGO<>-1"));
    // SetFilter only stores the expression; this switches it on. The destructor undoes both.
    ds->SetFiltered(true);
}

// Depends on the day and the session alone, not on a scheduling, so it also works on a day with no
// rows.
void TfrmGerenciamentoAtendimento::reabreHorarios()
{
    Reabre(catalogo::ArqConsulta::cdsHorarioAgenda::De(dmArqConsulta).operator->(),
        {{catalogo::ArqConsulta::cdsHorarioAgenda::Param::ATEDATA, Data()},
            {catalogo::ArqConsulta::cdsHorarioAgenda::Param::NUCCODIGO, Sessao.NucCodigo},
            {catalogo::ArqConsulta::cdsHorarioAgenda::Param::PATCODIGO, Sessao.PatCodigo}});
}

// Besides answering the calendar, it is the reload step after the dialog of mcDataDblClick. The
// slots are read whichever detail tab is showing.
void TfrmGerenciamentoAtendimento::mcDataClick()
{
    if (carregando_)
        return;
    ConsultaAgendamento();
    reabreHorarios();
}

// Opens the dataset of the visible tab for the current scheduling. It returns without querying
// unless this is the registered and active screen and the day book is in Browse, so moving through
// an edit or insert starts no queries. On an empty day the tabs that depend on a row close their
// dataset, since otherwise the details of the earlier row would stay on display.
void TfrmGerenciamentoAtendimento::CarregaDetalhe()
{
    if (!dmArqClinico || frmGerenciamentoAtendimento != this || !ativa())
        return;
    auto a = diaAtendimento();
    if (!a->Active() || a->State() != DataSetState::Browse)
        return;
    TTabSheet* pagina = pcDetalhe->ActivePage();
    const bool linha = !a->IsEmpty();
    if (pagina == tsExameNecessario) {
        if (!linha) {
            dmArqClinico->cdsExameNecessario->Close();
            return;
        }
        // Types 1, 3, 4 and 5 are passed on as they are and any other value is sent as 2: type 4
        // stays 4, type 6 becomes 2.
        const int tipo = a.ATETIPOEXAME()->AsInteger();
        Reabre(dmArqClinico->cdsExameNecessario,
            {{nc::cdsExameNecessario::Param::FUNCODIGO, a.FUNCODIGO()->AsInteger()},
                {nc::cdsExameNecessario::Param::ATECODIGO, a.ATECODIGO()->AsInteger()},
                {nc::cdsExameNecessario::Param::FCOCODIGO, a.FCOCODIGO()->AsInteger()},
                {nc::cdsExameNecessario::Param::REFERENCIA, a.ATEREFERENCIA()->AsInteger()},
                {nc::cdsExameNecessario::Param::TIPOEXAME,
                    (tipo == 1 || tipo == 3 || tipo == 4 || tipo == 5) ? tipo : 2}});
    } else if (pagina == tsExameASO) {
        if (!linha) {
            dmArqClinico->cdsExameASO->Close();
            return;
        }
        Reabre(dmArqClinico->cdsExameASO,
            {{nc::cdsExameASO::Param::FUNCODIGO, a.FUNCODIGO()->AsInteger()},
                {nc::cdsExameASO::Param::ATECODIGO, a.ATECODIGO()->AsInteger()}});
    } else if (pagina == tsHorario) {
        // No test for a row here: the slots belong to the day, not to the scheduling.
        reabreHorarios();
    } else if (pagina == tsAnexos) {
        if (!linha) {
            dmArqMain->cdsNucArquivos->Close();
            return;
        }
        // The attachments are looked up under the client and núcleo of the scheduling's company,
        // not those of the session. TP tells whether they coincide: with session client 7, a
        // company of client 7 sends 2 and one of client 9 sends 1.
        const int cliente = a.EMPCLICODIGO()->AsInteger();
        Reabre(dmArqMain->cdsNucArquivos,
            {{catalogo::ArqMain::cdsNucArquivos::Param::CLICODIGO, cliente},
                {catalogo::ArqMain::cdsNucArquivos::Param::NUCCODIGO, a.EMPNUCCODIGO()->AsInteger()},
                {catalogo::ArqMain::cdsNucArquivos::Param::ARQTABELA, QStringLiteral("ADMATENDIMENTO")},
                {catalogo::ArqMain::cdsNucArquivos::Param::ARQLOCALIZADOR, QString()},
                {catalogo::ArqMain::cdsNucArquivos::Param::CHAVE1, a.ATECODIGO()->AsInteger()},
                {catalogo::ArqMain::cdsNucArquivos::Param::CHAVE2, a.PROCODIGO()->AsInteger()},
                {catalogo::ArqMain::cdsNucArquivos::Param::TP, cliente == Sessao.CliCodigo ? 2 : 1}});
    } else if (pagina == tsRiscos) {
        if (!linha) {
            dmArqClinico->cdsFunRiscos->Close();
            return;
        }
        // The risks hang on GHECODIGO and not on the employee, so two schedulings with the same
        // code list the same risks.
        Reabre(dmArqClinico->cdsFunRiscos, {{nc::cdsFunRiscos::Param::GHECODIGO, a.GHECODIGO()->AsInteger()}});
    }
}

// Copies the two texts by hand from the current row and clears them when there is none. Unlike
// CarregaDetalhe it does not test the state or the active window, because it only reads the open
// row.
void TfrmGerenciamentoAtendimento::mostraObservacoes()
{
    const auto a = diaAtendimento();
    const bool linha = a->Active() && !a->IsEmpty();
    mmRecomendacoes->setPlainText(linha ? a.ATEADICIONAL()->AsString() : QString());
    mmObservacoes->setPlainText(linha ? a.ATEOBSERVACAO()->AsString() : QString());
}

// Appends a scheduling for the selected day and lets the dialog finish it. The dialog receives no
// arguments: it works on the row this method leaves in insert state in the shared dataset.
void TfrmGerenciamentoAtendimento::mcDataDblClick()
{
    auto a = diaAtendimento();
    // Append needs an open dataset, so a closed day list is opened first.
    if (!a->Active())
        ConsultaAgendamento();
    {
        // Whatever the dialog did, the day is read again afterwards.
        const auto depois = qScopeGuard([this] {
            Protegido([this] {
                mcDataClick();
                // The notice is judged on the row that is current after the reload, and an empty
                // list is skipped before EXAEXPECTANTE is read.
                if (diaAtendimento()->Active() && !diaAtendimento()->IsEmpty()
                    && diaAtendimento().EXAEXPECTANTE()->AsInteger() > 0)
                    qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Informação"),
                        QStringLiteral("Este funcionário tem Exame Clínico Expectante!"), qv::Ok, qv::Ok});
            });
        });
        // Comes after the guard on purpose: if anything from here on throws, the day is still read
        // again.
        a->Append();
        a.ATECODIGO()->SetAsInteger(0);
        a.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
        a.PATCODIGO()->SetAsInteger(Sessao.PatCodigo);
        // Status 1 is the value the "Não Atendidos" filter selects, so the new scheduling appears
        // there.
        a.ATESTATUS()->SetAsInteger(1);
        // The date is stored at midnight; the hour of the scheduling has its own field, ATEHORA.
        a.ATEDATA()->SetValue(QDateTime(Data(), QTime(0, 0)));
        // Declared after the guard, so it is destroyed before the guard runs and the reload
        // happens with the dialog already gone.
        auto dlg = std::make_unique<TfrmAtendimentoCadastro>(nullptr);
        dlg->ShowModal();
    }
}

// Edits the current row in place, with the same dialog as a new scheduling; the dataset's state,
// Edit or Insert, is what differs between the two.
void TfrmGerenciamentoAtendimento::dbgAtendimentoDblClick()
{
    auto a = diaAtendimento();
    if (!qv::data::TemLinhas(a.operator->()))
        return;
    // Set up only once a row is known to exist, so a double click on an empty grid costs no query.
    // The list is read again even if the dialog throws.
    const auto depois = qScopeGuard([this] { Protegido([this] { ConsultaAgendamento(); }); });
    a->Edit();
    auto dlg = std::make_unique<TfrmAtendimentoCadastro>(nullptr);
    dlg->ShowModal();
}

// Guards release and cancellation. It reopens the exam order for the current scheduling and looks
// at its first row by ORDNUMERO: no rows, or a FILATENDIDO other than 0 or 1, gives true; a 0 or 1
// tells the user and gives false. As a side effect cdsOrdemFila is left open on this scheduling.
bool TfrmGerenciamentoAtendimento::semOrdemFila()
{
    auto a = diaAtendimento();
    auto ordem = nc::cdsOrdemFila(dmArqClinico->cdsOrdemFila);
    Reabre(ordem.operator->(), {{nc::cdsOrdemFila::Param::ATECODIGO, a.ATECODIGO()->AsInteger()}});
    ordem->SetIndexFieldNames(nc::cdsOrdemFila::Campo::ORDNUMERO);
    if (!ordem->IsEmpty()) {
        ordem->First();
        const int atendido = ordem.FILATENDIDO()->AsInteger();
        if (atendido == 0 || atendido == 1) {
            MsgInformacao(QStringLiteral("Este Funcionário já foi atendido ou está na fila de atendimento!"));
            return false;
        }
    }
    return true;
}

// Common last step of releasing (status 1) and cancelling (status 9). Callers must have checked
// that there is a current row and asked for confirmation, since neither is done here.
void TfrmGerenciamentoAtendimento::mudaStatus(const QString& titulo, const QString& descricao, int status)
{
    auto a = diaAtendimento();
    const int empresa = a.EMPCODIGO()->AsInteger();
    // The movement with its reason is recorded before the status is touched, so a scheduling does
    // not change status without one.
    const bool salvo = RegistraMovimentacaoComMotivo(
        {empresa, a.EMPRAZAOSOCIAL()->Value(), Sessao.UsuCodigo, qv::sys::Clock::now(), descricao, titulo});
    if (!salvo) {
        // Without a reason nothing changes, and the day book closes.
        Close();
        return;
    }
    // The change is posted locally and then sent; if the server refuses it, the old status comes
    // back to the grid.
    a->Edit();
    a.ATESTATUS()->SetAsInteger(status);
    a->Post();
    if (a->ApplyUpdates(0) != 0)
        a->CancelUpdates();
}

// The tests run from cheapest to dearest, and the question comes last, so the user is not asked to
// confirm something that would then be refused.
void TfrmGerenciamentoAtendimento::mmLiberarAtendimentoClick()
{
    auto a = diaAtendimento();
    if (!qv::data::TemLinhas(a.operator->()))
        return;
    // Compares local values and needs no query, so it goes before semOrdemFila, which asks the
    // server.
    if (a.NUCCODIGO()->AsInteger() != Sessao.NucCodigo) {
        MensagemErro(QStringLiteral("Agendamento recebido através de integração automática. Não é possível liberá-lo."),
            QStringLiteral("Atenção"));
        return;
    }
    if (!semOrdemFila())
        return;
    if (!MsgConfirma(QStringLiteral("Confirma a liberação do agendamento?")))
        return;
    // Status 1 puts the scheduling back among those "Não Atendidos" lists; one cancelled with 9
    // loses its red background.
    mudaStatus(QStringLiteral("Liberação do Atendimento"),
        QStringLiteral("Liberação do Atendimento do Funcionário ") + a.FUNNOME()->AsString()
            + QStringLiteral(". Feito pelo Usuário ") + Sessao.UsuLogin,
        1);
}

// Follows the same steps as the release but without the test on the núcleo, and ends in status 9,
// the one CorDoAgendamento paints red. The row stays in the day book; it is not deleted.
void TfrmGerenciamentoAtendimento::Cancelaragendamento1Click()
{
    auto a = diaAtendimento();
    if (!qv::data::TemLinhas(a.operator->()))
        return;
    if (!semOrdemFila())
        return;
    if (!MsgConfirma(QStringLiteral("Confirma o cancelamento do agendamento")))
        return;
    mudaStatus(QStringLiteral("Cancelamento de Agendamento"),
        QStringLiteral("Cancelamento de Agendamento do Funcionário ") + a.FUNNOME()->AsString()
            + QStringLiteral(". Feito pelo Usuário ") + Sessao.UsuLogin,
        9);
}

// The counts per professional and exam are read first, because the employee list takes its codes
// from their current row.
void TfrmGerenciamentoAtendimento::tsFilaShow()
{
    Reabre(dmArqClinico->cdsFilaExame,
        {{nc::cdsFilaExame::Param::NUCCODIGO, Sessao.NucCodigo}, {nc::cdsFilaExame::Param::PATCODIGO, Sessao.PatCodigo},
            {nc::cdsFilaExame::Param::DATA, Data()}});
    reabreFilaAtendimento();
}

// Reacts to a change of row, not of a single field. The test on Active skips the moment when the
// counts are closed for reopening and there is no row to read codes from.
void TfrmGerenciamentoAtendimento::dsFilaExameDataChange(TField* field)
{
    if (field || !dmArqClinico->cdsFilaExame->Active())
        return;
    Protegido([this] { reabreFilaAtendimento(); });
}

// Lists the employees for the professional and exam of the row selected above. With no such row
// both codes go as 0, so the list is not left on the earlier selection. TfrmAteOrdemFila searches
// and appends to this same dataset, so the parameters set here decide which rows it finds when it
// is already open.
void TfrmGerenciamentoAtendimento::reabreFilaAtendimento()
{
    auto fila = nc::cdsFilaExame(dmArqClinico->cdsFilaExame);
    if (!fila->Active())
        return;
    Reabre(dmArqClinico->cdsFilaAtendimento,
        {{nc::cdsFilaAtendimento::Param::NUCCODIGO, Sessao.NucCodigo},
            {nc::cdsFilaAtendimento::Param::PATCODIGO, Sessao.PatCodigo},
            {nc::cdsFilaAtendimento::Param::PROCODIGO,
                fila->IsEmpty() ? QVariant(0) : QVariant(fila.PROCODIGO()->AsInteger())},
            {nc::cdsFilaAtendimento::Param::EXACODIGO,
                fila->IsEmpty() ? QVariant(0) : QVariant(fila.EXACODIGO()->AsInteger())},
            {nc::cdsFilaAtendimento::Param::FILDATAHORA, Data()}});
}

void TfrmGerenciamentoAtendimento::Cancelaratendimento1Click()
{
    // Acts on the employee selected in the lower grid; the confirmation and the undo after a
    // refusal are in CancelaAtendimento.
    qv::medicine::CancelaAtendimento(dmArqClinico->cdsFilaAtendimento, qv::MessageIcon::Question);
}

void TfrmGerenciamentoAtendimento::LerAssinatura1Click()
{
    auto a = diaAtendimento();
    // Without a current row there is no signature to read, so the action does nothing.
    if (qv::data::TemLinhas(a.operator->()))
        MostraAssinatura(a.ASSINA()->AsString());
}

// Shows the signature PreencheFila stored when the employee entered the queue, which is separate
// from the one on the scheduling shown by LerAssinatura1Click.
void TfrmGerenciamentoAtendimento::LerAssinatura2Click()
{
    auto fila = nc::cdsFilaAtendimento(dmArqClinico->cdsFilaAtendimento);
    if (qv::data::TemLinhas(fila.operator->()))
        MostraAssinatura(fila.ASSINA()->AsString());
}
