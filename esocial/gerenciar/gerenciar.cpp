/*
 * Builds a two-page wizard that filters eSocial events, then exports or sends the rows loaded for
 * them. Next on the filter page runs tsResumoClickBotao, which checks the choices, shows one tab
 * per ticked event and lets AbrirEventos open the datasets of the shared module dmArqeSocial. The
 * grids edit those datasets directly, and the export and send buttons all end in gera, which hands
 * the work to TGerareSocial. The chosen company is kept as a code in the tag of edtEmpresa, for
 * the queries, and as a CNPJ in FCNPJEmpresa, for sending.
 */
#include "esocial/gerenciar/gerenciar.h"

#include "core/catalog/ArqConsulta.h"
#include "core/config/configuracao.h"
#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "esocial/catalog/ArqeSocial.h"
#include "esocial/datamodules/ArqeSocial.h"
#include "esocial/geracao/gerar.h"
#include "esocial/gerenciar/extracao.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::ui::TbBotao;
namespace nes = catalogo::ArqeSocial;
namespace ncs = catalogo::ArqConsulta;

namespace {

// The hourglass for the length of a step, however it ends.
struct AmpulhetaGerenciar {
    // Copying is disabled because a copy's destructor would set the arrow while the original step
    // is still running.
    AmpulhetaGerenciar() { CursorTela(Qt::WaitCursor); }
    ~AmpulhetaGerenciar() { CursorTela(Qt::ArrowCursor); }
    Q_DISABLE_COPY(AmpulhetaGerenciar)
};

// Starts from the label's own font, so only the italics differ from the rest of the page. Word
// wrap lets a long note grow in height instead of forcing its group box wide.
QLabel* notaGerenciar(QWidget* pai, const QString& texto)
{
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

} // namespace

// The pages and controls are created once here and reused at each showing; FormShow only resets
// the dates and the page. Qt parents own the widgets, so nothing in this class deletes the raw
// pointers. The grids are bound to their data sources straight away, so dmArqeSocial has to exist
// before this form is built.
TfrmControleeSocialGerenciar::TfrmControleeSocialGerenciar(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmControleeSocialGerenciar"));
    SetCaption(QStringLiteral("Gerenciar - eSocial"));
    resize(900, 600);

    pcMonitoreSocial = new qv::ui::TActivePageControl(this);
    pcMonitoreSocial->setObjectName(QStringLiteral("pcMonitoreSocial"));
    pcMonitoreSocial->ValidaComponentes = true;
    pcMonitoreSocial->MensagemSaida = false;
    tsResumo = new qv::ui::TActiveTabSheet(pcMonitoreSocial);
    tsResumo->setObjectName(QStringLiteral("tsResumo"));
    tsDetalhado = new qv::ui::TActiveTabSheet(pcMonitoreSocial);
    tsDetalhado->setObjectName(QStringLiteral("tsDetalhado"));
    for (qv::ui::TActiveTabSheet* p : {tsResumo, tsDetalhado})
        p->SetExibeGuia(false);
    // Of the navigation buttons the details page keeps Previous and loses Next and Finish, because
    // the work there is started by the buttons on each event tab.
    tsDetalhado->SetBotaoAnterior(true);
    tsResumo->btnAnterior()->hide();
    tsResumo->btnFinalizar()->hide();
    tsDetalhado->btnProximo()->hide();
    tsDetalhado->btnFinalizar()->hide();
    tsResumo->ClickBotao = [this](QObject* s, TbBotao b) { Protegido([&] { tsResumoClickBotao(s, b); }); };

    // --- the filters
    auto* filtros = new QGridLayout(tsResumo);
    filtros->setContentsMargins(12, 10, 12, 8);
    auto* eventos = new QGroupBox(QStringLiteral(" Exportar Eventos "), tsResumo);
    eventos->setObjectName(QStringLiteral("gbEventos"));
    auto* le = new QVBoxLayout(eventos);
    le->addWidget(
        notaGerenciar(eventos, QStringLiteral("Permite filtrar os eventos que serão monitorados na próxima etapa")));
    // Adds the boxes to the group in call order and returns each one, so that the caller can keep
    // it in the member the later steps read.
    auto marca = [eventos, le](const char* nome, const QString& texto) {
        auto* c = new qv::ui::TCheckBox(texto, eventos);
        c->setObjectName(QLatin1String(nome));
        le->addWidget(c);
        return c;
    };
    chk1060 = marca("chk1060", QStringLiteral("S-1060 - Tabela de Ambientes de Trabalho"));
    chk2210 = marca("chk2210", QStringLiteral("S-2210 - Comunicação de Acidente de Trabalho"));
    chk2220 = marca("chk2220", QStringLiteral("S-2220 - Monitoramento da Saúde do Trabalhador"));
    chk2230 = marca("chk2230", QStringLiteral("S-2230 - Afastamento Temporário"));
    chk2240 = marca("chk2240", QStringLiteral("S-2240 - Condições Ambientais do Trabalho - Fatores de Risco"));
    chk2245 = marca(
        "chk2245", QStringLiteral("S-2245 - Treinamento, Capacitações, Exercícios Simulados e Outras Anotações"));
    // S-2245 is listed but cannot be ticked. It has no tab, and neither tsResumoClickBotao nor
    // AbrirEventos looks at this box, so enabling it alone would load nothing.
    chk2245->setEnabled(false);
    le->addStretch(1);
    // The event box spans rows 0 to 2 on the left, beside the period, company and status boxes on
    // the right. Row 3 stays empty and takes the stretch, so spare height does not pull the boxes
    // apart.
    filtros->addWidget(eventos, 0, 0, 3, 1);

    auto* periodo = new QGroupBox(QStringLiteral(" Período "), tsResumo);
    periodo->setObjectName(QStringLiteral("gbPeriodo"));
    auto* lp = new QGridLayout(periodo);
    edtDataInicial = new qv::ui::TDateEdit(periodo);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataFinal = new qv::ui::TDateEdit(periodo);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    auto* rotuloInicial = new QLabel(QStringLiteral("Data Inicial"), periodo);
    rotuloInicial->setBuddy(edtDataInicial);
    auto* rotuloFinal = new QLabel(QStringLiteral("Data Final"), periodo);
    rotuloFinal->setBuddy(edtDataFinal);
    lp->addWidget(rotuloInicial, 0, 0);
    lp->addWidget(rotuloFinal, 0, 1);
    lp->addWidget(edtDataInicial, 1, 0);
    lp->addWidget(edtDataFinal, 1, 1);
    lp->addWidget(notaGerenciar(periodo,
                      QStringLiteral("Permite Filtrar os eventos Períodicos e Não Periódicos ocorridos no "
                                     "período")),
        2, 0, 1, 2);
    filtros->addWidget(periodo, 0, 1);

    auto* empresa = new QGroupBox(QStringLiteral(" Empresa "), tsResumo);
    empresa->setObjectName(QStringLiteral("gbEmpresa"));
    auto* lm = new QGridLayout(empresa);
    edtEmpresa = new qv::ui::TEdit(empresa);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    auto* rotuloEmpresa = new QLabel(QStringLiteral("Selecione a Empresa"), empresa);
    rotuloEmpresa->setBuddy(edtEmpresa);
    btnPesqEmpresa = Botao(
        empresa, "btnPesqEmpresa", QStringLiteral("..."), 1, &TfrmControleeSocialGerenciar::btnPesqEmpresaClick);
    btnPesqEmpresa->setFixedWidth(32);
    lm->addWidget(rotuloEmpresa, 0, 0, 1, 2);
    lm->addWidget(edtEmpresa, 1, 0);
    lm->addWidget(btnPesqEmpresa, 1, 1);
    filtros->addWidget(empresa, 1, 1);

    rgStatus = new qv::ui::TRadioGroup(QStringLiteral(" Status da Transmissões "), tsResumo);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->SetColumns(3);
    // The order of these items is part of the query: AbrirEventos sends the index plus one to the
    // server, so inserting or moving an item changes what is asked for.
    rgStatus->SetItems({QStringLiteral("Não transmitidos"), QStringLiteral("Transmitidos"), QStringLiteral("Todos")});
    rgStatus->SetItemIndex(0);
    filtros->addWidget(rgStatus, 2, 1);
    filtros->setColumnStretch(0, 1);
    filtros->setColumnStretch(1, 1);
    filtros->setRowStretch(3, 1);

    // --- the details
    auto* ld = new QVBoxLayout(tsDetalhado);
    ld->setContentsMargins(12, 10, 12, 8);
    auto* titulo = new QLabel(QStringLiteral("Detalhes das movimentações"), tsDetalhado);
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 2);
    titulo->setFont(ft);
    ld->addWidget(titulo);
    lblEmpresa = new QLabel(tsDetalhado);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    ld->addWidget(lblEmpresa);
    pcEvento = new qv::ui::TPageControl(tsDetalhado);
    pcEvento->setObjectName(QStringLiteral("pcEvento"));
    ld->addWidget(pcEvento, 1);

    // The title is a plain char literal that the tab builder decodes with fromUtf8, which is what
    // keeps headings such as "Função" readable.
    struct Coluna {
        QLatin1String campo;
        const char* titulo;
        int largura;
    };
    // One tab: "Selecionar Todos" above, the grid, the buttons below.
    auto aba = [this](const char* nome, const QString& caption, const char* nomeMarca, qv::ui::TCheckBox*& todos,
                   const char* nomeGrade, qv::ui::TDBGrid*& grade, qv::data::TDataSource* fonte,
                   std::initializer_list<Coluna> colunas, void (TfrmControleeSocialGerenciar::*marcaTodos)()) {
        auto* ts = new qv::ui::TTabSheet(pcEvento, caption);
        ts->setObjectName(QLatin1String(nome));
        auto* l = new QVBoxLayout(ts);
        todos = new qv::ui::TCheckBox(QStringLiteral("Selecionar Todos"), ts);
        todos->setObjectName(QLatin1String(nomeMarca));
        l->addWidget(todos);
        LigaBotao(todos, this, marcaTodos);
        grade = new qv::ui::TDBGrid(ts);
        grade->setObjectName(QLatin1String(nomeGrade));
        grade->SetDataSource(fonte);
        // The field name comes from the S-1060 entry but serves all five grids, and selecionaTodos
        // looks the field up by the same constant. Each event dataset therefore has to carry its
        // tick under this one name.
        grade->setColumnWidth(
            grade->AddCheckColumn(QLatin1String(nes::cdsEventoS1060::Campo::SELECIONADO), QStringLiteral(" ")), 30);
        for (const Coluna& c : colunas)
            grade->AddColumn(c.campo, QString::fromUtf8(c.titulo), c.largura);
        l->addWidget(grade, 1);
        auto* botoes = new QHBoxLayout;
        botoes->addStretch(1);
        l->addLayout(botoes);
        // The button row goes back to the caller because the tabs differ there: S-1060 gets two
        // buttons, the others one.
        return std::pair{ts, botoes};
    };
    // The tabs are created in the same order in which AbrirEventos tests the events, so the first
    // ticked event is also the first of the visible tabs.
    auto [a1060, b1060] = aba("ts1060", QStringLiteral("S-1060 - Tabela de Ambiente de Trabalho"),
        "chkSelecionaTodos1060", chkSelecionaTodos1060, "grd1060", grd1060, dmArqeSocial->dsEventoS1060,
        {{nes::cdsEventoS1060::Campo::POSNOME, "Posto de Trabalho", 320},
            {nes::cdsEventoS1060::Campo::dadosAmbiente_nmAmb, "Setor", 320}},
        &TfrmControleeSocialGerenciar::chkSelecionaTodos1060Click);
    ts1060 = a1060;
    btnExportar1060 = Botao(ts1060, "btnExportar1060", QStringLiteral("Exportar XML"), 1,
        &TfrmControleeSocialGerenciar::btnExportar1060Click);
    btnEnviar1060Governo = Botao(ts1060, "btnEnviar1060Governo", QStringLiteral("Enviar para Governo"), 1,
        &TfrmControleeSocialGerenciar::btnEnviar1060GovernoClick);
    b1060->addWidget(btnExportar1060);
    b1060->addWidget(btnEnviar1060Governo);

    auto [a2210, b2210] = aba("ts2210", QStringLiteral("S-2210 - Comunicação de Acidente de Trabalho"),
        "chkSelecionaTodos2210", chkSelecionaTodos2210, "grd2210", grd2210, dmArqeSocial->dsEventoS2210,
        {{nes::cdsEventoS2210::Campo::ideTrabalhador_nomeTrab, "Funcionário", 420},
            {nes::cdsEventoS2210::Campo::cat_dtAcid, "Data", 120}},
        &TfrmControleeSocialGerenciar::chkSelecionaTodos2210Click);
    ts2210 = a2210;
    btnExportar2210 = Botao(ts2210, "btnExportar2210", QStringLiteral("Exportar XML"), 1,
        &TfrmControleeSocialGerenciar::btnExportar2210Click);
    b2210->addWidget(btnExportar2210);

    auto [a2220, b2220] = aba("ts2220", QStringLiteral("S-2220 - Monitoramento da Saúde do Trabalhador"),
        "chkSelecionaTodos2220", chkSelecionaTodos2220, "grd2220", grd2220, dmArqeSocial->dsEventoS2220,
        {{nes::cdsEventoS2220::Campo::ideVinculo_nomeTrab, "Funcionário", 420},
            {nes::cdsEventoS2220::Campo::exMedOcup_aso_dtAso, "Data ASO", 120}},
        &TfrmControleeSocialGerenciar::chkSelecionaTodos2220Click);
    ts2220 = a2220;
    btnExportar2220 = Botao(ts2220, "btnExportar2220", QStringLiteral("Exportar XML"), 1,
        &TfrmControleeSocialGerenciar::btnExportar2220Click);
    b2220->addWidget(btnExportar2220);

    auto [a2230, b2230] = aba("ts2230", QStringLiteral("S-2230 - Afastamento Temporário"), "chkSelecionaTodos2230",
        chkSelecionaTodos2230, "grd2230", grd2230, dmArqeSocial->dsEventoS2230,
        {{nes::cdsEventoS2230::Campo::ideVinculo_nomeTrab, "Funcionários", 420},
            {nes::cdsEventoS2230::Campo::infoAfastamento_dtIniAfast, "Data Início Afastamento", 160}},
        &TfrmControleeSocialGerenciar::chkSelecionaTodos2230Click);
    ts2230 = a2230;
    btnExportarS2230 = Botao(ts2230, "btnExportarS2230", QStringLiteral("Exportar XML"), 1,
        &TfrmControleeSocialGerenciar::btnExportarS2230Click);
    b2230->addWidget(btnExportarS2230);

    auto [a2240, b2240] = aba("ts2240", QStringLiteral("S-2240 - Condições Ambientais do Trabalho - Fatores de Risco"),
        "chkSelecionaTodos2240", chkSelecionaTodos2240, "grd2240", grd2240, dmArqeSocial->dsEventoS2240,
        {{nes::cdsEventoS2240::Campo::FUNNOME, "Funcionário", 360},
            {nes::cdsEventoS2240::Campo::FCONOME, "Função", 260}},
        &TfrmControleeSocialGerenciar::chkSelecionaTodos2240Click);
    ts2240 = a2240;
    btnExportar2240 = Botao(ts2240, "btnExportar2240", QStringLiteral("Exportar XML"), 1,
        &TfrmControleeSocialGerenciar::btnExportar2240Click);
    b2240->addWidget(btnExportar2240);

    // The size hint is read after the captions are set, so each button is at least as wide as its
    // text plus 24 pixels.
    for (qv::ui::TcxButton* b :
        {btnExportar1060, btnEnviar1060Governo, btnExportar2210, btnExportar2220, btnExportarS2230, btnExportar2240})
        b->setMinimumWidth(b->sizeHint().width() + 24);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pcMonitoreSocial);
    pcMonitoreSocial->SetActivePage(tsResumo);
}

// The grids are child widgets that the Qt base class frees after this body ends, so the pointers
// are still valid here and the grids can be detached while they are whole.
TfrmControleeSocialGerenciar::~TfrmControleeSocialGerenciar()
{
    // The module's data sources outlive the screen.
    for (qv::ui::TDBGrid* g : {grd1060, grd2210, grd2220, grd2230, grd2240})
        g->SetDataSource(nullptr);
}

// Each showing starts from the last seven days: opened on 10 March, the period runs from 3 to 10
// March. The company, the event ticks and the status are not touched here.
void TfrmControleeSocialGerenciar::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    AmpulhetaGerenciar ampulheta;
    const QDate hoje = qv::sys::Clock::now().date();
    edtDataInicial->SetDate(hoje.addDays(-7));
    edtDataFinal->SetDate(hoje);
    pcMonitoreSocial->SetActivePage(tsResumo);
    ExtrairArquivos();
}

// Both steps share one try, so when the OpenSSL step raises, the schema step does not run at this
// showing; the next FormShow tries both again. Catching everything keeps a failed extraction, such
// as one into a folder that cannot be written, from stopping the screen from opening.
void TfrmControleeSocialGerenciar::ExtrairArquivos()
{
    try {
        TQuilvaneResource::ExtrairResourceOpenSSL();
        // The XML, XSLT and character-conversion libraries are the system's here.
        qv::esocial::ExtrairEsquemasESocial(qv::core::PastaExecutavel());
    } catch (...) {
        // Never reported: the component names what it misses when it needs it.
    }
}

// The current company code is handed to the search as its starting value. When Chama returns false
// the method leaves at once, so text, tag and CNPJ all keep the previous company.
void TfrmControleeSocialGerenciar::btnPesqEmpresaClick()
{
    qv::contratos::cadastro::PesquisaEmpresa escolha;
    escolha.EMPCODIGO = qv::ui::Tag(edtEmpresa);
    if (!qv::contratos::Chama(escolha))
        return;
    // The search leaves the query module's company list on the chosen company.
    QString cnpj;
    // The CNPJ is taken only when the list's current row carries the chosen code, so that it
    // cannot belong to another company. Otherwise it stays empty and the field's text becomes " -
    // " followed by the company name.
    if (dmArqConsulta) {
        const auto emp = ncs::cdsEmpresa::De(dmArqConsulta);
        if (emp->Active() && !emp->IsEmpty() && emp.EMPCODIGO()->AsInteger() == escolha.EMPCODIGO)
            cnpj = emp.EMPCNPJ()->AsString();
    }
    // Tag, text and CNPJ have to change together: the queries use the tag, the filter check and
    // the details heading use the text, and sending uses the CNPJ. Setting one alone would make
    // the steps work on different companies.
    qv::ui::SetTag(edtEmpresa, escolha.EMPCODIGO);
    edtEmpresa->setText(cnpj + QStringLiteral(" - ") + escolha.EMPRAZAOSOCIAL);
    SetCNPJEmpresa(cnpj);
}

// Acts on Next only. The events are checked before the company, and each failed check sets the
// filter page active again before its message. AbrirEventos runs only when both checks pass.
void TfrmControleeSocialGerenciar::tsResumoClickBotao(QObject*, TbBotao botao)
{
    if (botao != TbBotao::bProximo)
        return;
    // The wizard is on the details page already.
    if (!chk1060->isChecked() && !chk2210->isChecked() && !chk2220->isChecked() && !chk2230->isChecked()
        && !chk2240->isChecked()) {
        pcMonitoreSocial->SetActivePage(tsResumo);
        MensagemErro(QStringLiteral("Selecione algum evento para exportar!"), QStringLiteral("Atenção"));
        return;
    }
    lblEmpresa->setText(edtEmpresa->text());
    // The tabs outlive a search, so hiding matters as much as showing: an event unticked since the
    // last search has to lose its tab. All five are set on each press that gets this far, whatever
    // the company check below decides.
    ts1060->SetTabVisible(chk1060->isChecked());
    ts2210->SetTabVisible(chk2210->isChecked());
    ts2220->SetTabVisible(chk2220->isChecked());
    ts2230->SetTabVisible(chk2230->isChecked());
    ts2240->SetTabVisible(chk2240->isChecked());
    if (edtEmpresa->text().trimmed().isEmpty()) {
        pcMonitoreSocial->SetActivePage(tsResumo);
        MensagemErro(QStringLiteral("Selecione uma empresa"), QStringLiteral("Atenção"));
        btnPesqEmpresa->setFocus(Qt::OtherFocusReason);
        return;
    }
    AbrirEventos();
}

// Closing each dataset before setting its parameters makes Open fetch again with the new filters,
// which also replaces the ticks made on the earlier rows. Only ticked events are reopened; the
// dataset of an unticked one keeps what it had, behind its hidden tab.
void TfrmControleeSocialGerenciar::AbrirEventos()
{
    AmpulhetaGerenciar ampulheta;
    const int empresa = qv::ui::Tag(edtEmpresa);
    const int tp = rgStatus->ItemIndex() + 1;
    const QDate inicial = edtDataInicial->Date();
    const QDate final = edtDataFinal->Date();
    qv::ui::TTabSheet* primeira = nullptr;
    // Keeps the first tab it is given and ignores the rest: with S-2220 and S-2240 ticked, ts2220
    // is the one shown.
    auto ativa = [&](qv::ui::TTabSheet* ts) {
        if (!primeira)
            primeira = ts;
    };
    // No period is passed here, nor for S-2240 below: these two queries take just the company and
    // the status, so the dates on the filter page do not narrow them.
    if (chk1060->isChecked()) {
        const auto ds = nes::cdsEventoS1060::De(dmArqeSocial);
        ds->Close();
        ds.Params().EMPCODIGO().SetValue(empresa);
        ds.Params().TP().SetValue(tp);
        ds->Open();
        ativa(ts1060);
    }
    if (chk2210->isChecked()) {
        const auto ds = nes::cdsEventoS2210::De(dmArqeSocial);
        ds->Close();
        ds.Params().EMPCODIGO().SetValue(empresa);
        ds.Params().TP().SetValue(tp);
        ds.Params().DATAINICIAL().SetValue(inicial);
        ds.Params().DATAFINAL().SetValue(final);
        ds->Open();
        ativa(ts2210);
    }
    if (chk2220->isChecked()) {
        const auto ds = nes::cdsEventoS2220::De(dmArqeSocial);
        ds->Close();
        ds.Params().EMPCODIGO().SetValue(empresa);
        ds.Params().TP().SetValue(tp);
        ds.Params().DATAINICIAL().SetValue(inicial);
        ds.Params().DATAFINAL().SetValue(final);
        ds->Open();
        ativa(ts2220);
    }
    if (chk2230->isChecked()) {
        const auto ds = nes::cdsEventoS2230::De(dmArqeSocial);
        ds->Close();
        ds.Params().EMPCODIGO().SetValue(empresa);
        ds.Params().TP().SetValue(tp);
        ds.Params().DATAINICIAL().SetValue(inicial);
        ds.Params().DATAFINAL().SetValue(final);
        ds->Open();
        ativa(ts2230);
    }
    if (chk2240->isChecked()) {
        const auto ds = nes::cdsEventoS2240::De(dmArqeSocial);
        ds->Close();
        ds.Params().EMPCODIGO().SetValue(empresa);
        ds.Params().TP().SetValue(tp);
        ds->Open();
        ativa(ts2240);
    }
    // The tab active until now may be one that was just hidden, so a loaded one is chosen
    // explicitly. The pointer stays null only when no event is ticked, which tsResumoClickBotao
    // rules out but a direct call does not.
    if (primeira)
        pcEvento->SetActivePage(primeira);
}

// Goes through the rows the dataset currently shows and writes the mark with Edit and Post,
// including rows that already have it. A null, closed or empty dataset is left alone, so the box
// can be clicked before anything is loaded.
void TfrmControleeSocialGerenciar::selecionaTodos(TClientDataSet* ds, bool marcado)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    qv::data::TField* selecionado = ds->FieldByName(nes::cdsEventoS1060::Campo::SELECIONADO);
    ds->First();
    // With the controls off, the grid does not follow the cursor through each Next and redraw for
    // each row.
    ds->DisableControls();
    // The guard also runs when Edit or Post raises; without it the grid would stay disconnected
    // from its rows. It moves to the first row before the controls come back, so the grid redraws
    // once, at the top.
    const auto fim = qScopeGuard([ds] {
        ds->First();
        ds->EnableControls();
    });
    const QString valor = marcado ? QStringLiteral("S") : QStringLiteral("N");
    while (!ds->Eof()) {
        ds->Edit();
        selecionado->SetAsString(valor);
        ds->Post();
        ds->Next();
    }
}

// The five handlers differ only in their dataset and box. The state of the box after the click
// decides: ticked writes "S" to the rows, unticked writes "N".
void TfrmControleeSocialGerenciar::chkSelecionaTodos1060Click()
{
    selecionaTodos(nes::cdsEventoS1060::De(dmArqeSocial).get(), chkSelecionaTodos1060->isChecked());
}
void TfrmControleeSocialGerenciar::chkSelecionaTodos2210Click()
{
    selecionaTodos(nes::cdsEventoS2210::De(dmArqeSocial).get(), chkSelecionaTodos2210->isChecked());
}
void TfrmControleeSocialGerenciar::chkSelecionaTodos2220Click()
{
    selecionaTodos(nes::cdsEventoS2220::De(dmArqeSocial).get(), chkSelecionaTodos2220->isChecked());
}
void TfrmControleeSocialGerenciar::chkSelecionaTodos2230Click()
{
    selecionaTodos(nes::cdsEventoS2230::De(dmArqeSocial).get(), chkSelecionaTodos2230->isChecked());
}
void TfrmControleeSocialGerenciar::chkSelecionaTodos2240Click()
{
    selecionaTodos(nes::cdsEventoS2240::De(dmArqeSocial).get(), chkSelecionaTodos2240->isChecked());
}

// The flags go by position, in the order S-1060, S-2210, S-2220, S-2230, S-2240. Each button sets
// exactly one, so exporting from one tab leaves the other events out even when their datasets are
// open.
void TfrmControleeSocialGerenciar::btnExportar1060Click()
{
    ExportarXML(true, false, false, false, false);
}
void TfrmControleeSocialGerenciar::btnExportar2210Click()
{
    ExportarXML(false, true, false, false, false);
}
void TfrmControleeSocialGerenciar::btnExportar2220Click()
{
    ExportarXML(false, false, true, false, false);
}
void TfrmControleeSocialGerenciar::btnExportarS2230Click()
{
    ExportarXML(false, false, false, true, false);
}
void TfrmControleeSocialGerenciar::btnExportar2240Click()
{
    ExportarXML(false, false, false, false, true);
}
// Sending also passes the client's CNPJ, as the last company search left it; the exports pass an
// empty one.
void TfrmControleeSocialGerenciar::btnEnviar1060GovernoClick()
{
    EnviarGoverno(true, false, false, false, false, FCNPJEmpresa);
}

void TfrmControleeSocialGerenciar::ExportarXML(bool p1060, bool p2210, bool p2220, bool p2230, bool p2240)
{
    gera(false, p1060, p2210, p2220, p2230, p2240, QString());
}

void TfrmControleeSocialGerenciar::EnviarGoverno(
    bool p1060, bool p2210, bool p2220, bool p2230, bool p2240, const QString& pCNPJEmpresa)
{
    gera(true, p1060, p2210, p2220, p2230, p2240, pCNPJEmpresa);
}

// The common path of export and send: it reads the certificate data from the server, configures
// the generator, runs it and reports. An exception on the way skips the closing box and goes to
// the caller, while the unique_ptr still frees the generator.
void TfrmControleeSocialGerenciar::gera(
    bool enviar, bool p1060, bool p2210, bool p2220, bool p2230, bool p2240, const QString& cnpjEmpresa)
{
    auto gerador = std::make_unique<TGerareSocial>(this);
    QString certificado, senha, cnpjNucleo;
    {
        // The inner block ends the proxy before the generation starts, so it is not held during
        // that longer step.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // A key absent from the reply reads as an empty string, and so do all three when the reply
        // is not an object. They go on to Gerar as they are, and its result decides what the user
        // sees.
        const QJsonObject nucleo = proxy.DadosNucleo(Sessao.NucCodigo).toObject();
        certificado = nucleo.value(QLatin1String("nucCertificadoDigital")).toString();
        senha = nucleo.value(QLatin1String("nucSenhaCertificado")).toString();
        cnpjNucleo = nucleo.value(QLatin1String("nucCNPJ")).toString();
    }
    gerador->SetNucCodigo(Sessao.NucCodigo);
    gerador->SetCliCodigo(Sessao.CliCodigo);
    // The codes and event flags have to be set before Gerar, whose arguments carry only the
    // certificate data, the CNPJs and the mode.
    gerador->SetGerarEventoS1060(p1060);
    gerador->SetGerarEventoS2210(p2210);
    gerador->SetGerarEventoS2220(p2220);
    gerador->SetGerarEventoS2230(p2230);
    gerador->SetGerarEventoS2240(p2240);
    QString retorno;
    // The two calls mirror each other: sending passes both CNPJs with true and false, exporting
    // passes empty CNPJs with false and true. The text in `retorno` is shown only when Gerar
    // returns false.
    const bool ok = enviar ? gerador->Gerar(certificado, senha, cnpjNucleo, cnpjEmpresa, true, false, retorno)
                           : gerador->Gerar(certificado, senha, QString(), QString(), false, true, retorno);
    // The notices the loaders noted without stopping (an exam without its eSocial
    // code) follow the closing box's text, one per line.
    QString avisos;
    // Each notice brings its own line break in front, and the heading is added only when there is
    // one. Two notices A and B give a blank line, then "Avisos:", A and B on lines of their own;
    // with none, the closing text stays unchanged.
    for (const QString& a : gerador->Avisos())
        avisos += QStringLiteral("\r\n") + a;
    if (!avisos.isEmpty())
        avisos.prepend(QStringLiteral("\r\n\r\nAvisos:"));
    if (ok)
        MsgInformacao(QStringLiteral("Arquivos gerados com sucesso na pasta do sistema!") + avisos);
    else
        MensagemErro(QStringLiteral("Erro na geração do eSocial\r\n") + retorno + avisos, QStringLiteral("Atenção"));
}

#include "moc_gerenciar.cpp"
