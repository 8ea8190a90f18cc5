/*
 * Provides two windows over service requests: a filtered list, and an editor for one request with
 * its items, provider and boleto. Both work on datasets that belong to the shared data modules, so
 * the list window opens the request and puts it in edit state before the editor is shown, and the
 * editor then loads the items. Items are applied to the server one by one, and their sum is
 * written back to the request. Once a boleto exists, the item actions and a second generation are
 * refused.
 */
#include "core/solicitacoes/ateservico.h"
#include "platform/sys/clock.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/decimal.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

namespace nc = catalogo::ArqConsulta;
namespace ng = catalogo::ArqCadastroGeral;

// Address set by DefineEnderecoFaturas; while it is empty, EnderecoFaturas reads the environment
// variable instead.
QString g_enderecoFaturas;

// The 26 states and the Federal District. The text itself is sent as the ESTADO parameter, so
// these must stay the plain two-letter codes.
const char* const kEstados[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
    "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

const QString kBloqueio = QStringLiteral("Boleto já foi gerado. Não é possível continuar a ação.");

nc::cdsAteServico listaServicos()
{
    return nc::cdsAteServico::De(dmArqConsulta);
}
nc::cdsStatusServico statusServicos()
{
    return nc::cdsStatusServico::De(dmArqConsulta);
}
// A typed view over the data module's own dataset, not a copy: what btnEditarClick opens here is
// the row the editor's controls show. Row position and edit state are therefore shared by all who
// call it.
ng::cdsAteServico solicitacao()
{
    return ng::cdsAteServico(dmArqCadastroGeral->cdsAteServico);
}
ng::cdsAteServicoDetalhe itens()
{
    return ng::cdsAteServicoDetalhe(dmArqCadastroGeral->cdsAteServicoDetalhe);
}
ng::cdsGrupoServico grupos()
{
    return ng::cdsGrupoServico::De(dmArqCadastroGeral);
}
ng::cdsServico servicos()
{
    return ng::cdsServico::De(dmArqCadastroGeral);
}

// Reads the request's items anew. The dataset is closed first so that the new parameters take
// effect on Open; calling it after ApplyUpdates replaces the local rows with what the server now
// holds.
void abreItens(int ateCodigo)
{
    const auto d = itens();
    d->Close();
    d.Params().ATECODIGO().SetAsInteger(ateCodigo);
    d.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    d->Open();
}

// The núcleo's service groups, none chosen first.
void carregaGrupos(QComboBox* cb)
{
    // The blank row carries the data 0, which btnGravarItemClick takes as no group and refuses.
    cb->clear();
    cb->addItem(QString(), 0);
    const auto g = grupos();
    for (g->First(); !g->Eof(); g->Next())
        cb->addItem(g.GRSDESCRICAO()->AsString(), g.GRSCODIGO()->AsInteger());
}

// Wait cursor for the length of a scope. The destructor also runs when an exception leaves the
// scope, so a failed server call does not leave the wait cursor on.
struct Espera {
    Espera() { CursorTela(Qt::WaitCursor); }
    ~Espera() { CursorTela(Qt::ArrowCursor); }
};

} // namespace

// Returns the base address with a closing slash, so a base ending in "/app" comes back ending in
// "/app/" and a relative path can be appended directly. An unset address, a scheme other than http
// or https, or a missing host gives an empty string, which callers must test.
QString EnderecoFaturas()
{
    QString base
        = g_enderecoFaturas.isEmpty() ? qEnvironmentVariable("QUILVANE_FATURA_URL").trimmed() : g_enderecoFaturas;
    const QUrl u(base);
    if (base.isEmpty() || !u.isValid() || (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http"))
        || u.host().isEmpty())
        return {};
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

// Takes precedence over the environment variable; an empty string brings the variable back. The
// value is checked in EnderecoFaturas, not here.
void DefineEnderecoFaturas(const QString& base)
{
    g_enderecoFaturas = base;
}

// ---------------------------------------------------------------------------
TfrmAteServicoCadastro::TfrmAteServicoCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAteServicoCadastro"));
    SetCaption(QStringLiteral("Gerenciar - Solicitações de Serviços"));
    auto* root = new QVBoxLayout(this);
    auto* filtros = new QGridLayout;
    edtDataInicial = new qv::ui::TDateEdit(this);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataFinal = new qv::ui::TDateEdit(this);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    cbEstado = new QComboBox(this);
    cbEstado->setObjectName(QStringLiteral("cbEstado"));
    cbEstado->addItem(QStringLiteral("<Todos>"));
    for (const char* uf : kEstados)
        cbEstado->addItem(QLatin1String(uf));
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->setMinimumWidth(200);
    btnPesquisar
        = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmAteServicoCadastro::btnPesquisarClick);
    btnPesquisar->setIcon(imgPadrao16(1));
    const QStringList rotulos = {QStringLiteral("Data Inicial"), QStringLiteral("Data Final"), QStringLiteral("Estado"),
        QStringLiteral("Status")};
    const QList<QWidget*> campos = {edtDataInicial, edtDataFinal, cbEstado, cbStatus};
    // The two lists are paired by index, label above field, so they need the same length and
    // order. They fill columns 0 to 3, the search button takes column 4, and the empty column 5
    // absorbs the spare width.
    for (int i = 0; i < rotulos.size(); ++i) {
        filtros->addWidget(new QLabel(rotulos[i], this), 0, i);
        filtros->addWidget(campos[i], 1, i);
    }
    filtros->addWidget(btnPesquisar, 1, 4);
    filtros->setColumnStretch(5, 1);
    root->addLayout(filtros);
    // The grid follows the shared list dataset, so btnPesquisarClick has only to reopen it for the
    // rows to appear.
    dsServicos = new qv::data::TDataSource(listaServicos(), this);
    grdServicos = new qv::ui::TDBGrid(this);
    grdServicos->setObjectName(QStringLiteral("grdServicos"));
    grdServicos->SetDataSource(dsServicos);
    using CL = nc::cdsAteServico::Campo;
    grdServicos->AddColumns(
        {{CL::ATEDATA, QStringLiteral("Solicitação"), 130}, {CL::SERNOMECOMERCIAL, QStringLiteral("Serviço"), 220},
            {CL::PRONOME, QStringLiteral("Prestador de Serviço"), 180},
            {CL::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 220}, {CL::PLANO, QStringLiteral("Plano"), 300}});
    root->addWidget(grdServicos);
    auto* botoes = new QHBoxLayout;
    btnEditar = Botao(this, "btnEditar", QStringLiteral("Editar"), 1, &TfrmAteServicoCadastro::btnEditarClick);
    btnEditar->setIcon(imgPadrao16(2));
    // Tag 0 and no action: the access rule keeps it disabled.
    btnCancelarServico = BotaoPadrao(this, "btnCancelarServico", QStringLiteral("Cancelar Serviço"), 0);
    btnCancelarServico->setEnabled(false);
    botoes->addWidget(btnEditar);
    botoes->addWidget(btnCancelarServico);
    botoes->addStretch();
    root->addLayout(botoes);
    LigaSinal(grdServicos, &qv::ui::TDBGrid::OnDblClick, this, &TfrmAteServicoCadastro::btnEditarClick);
    resize(1100, 560);
}

TfrmAteServicoCadastro::~TfrmAteServicoCadastro() = default;

// The step that shows the editor, held in a replaceable function so that a caller can answer for
// the user without opening the window. Whatever is put here must return qv::ui::mrOk to have the
// list searched again.
std::function<int(TfrmAteServicoManut&)>& TfrmAteServicoCadastro::MostraEdicao()
{
    static std::function<int(TfrmAteServicoManut&)> mostra = [](TfrmAteServicoManut& f) { return f.Executa(); };
    return mostra;
}

void TfrmAteServicoCadastro::carregaStatus()
{
    const auto s = statusServicos();
    s->Close();
    s->Open();
    cbStatus->clear();
    // The blank row carries an empty QVariant rather than 0, so that a status whose code is 0 can
    // still be told from no choice.
    cbStatus->addItem(QString(), QVariant());
    for (s->First(); !s->Eof(); s->Next())
        cbStatus->addItem(s.dscStatus()->AsString(), s.codStatus()->AsInteger());
}

// Each show sets the range to the last seven days, for example 8 to 15 March when today is the
// 15th, and reloads the statuses, which puts that filter back to blank. No search is run until the
// button is pressed.
void TfrmAteServicoCadastro::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    edtDataInicial->SetDate(qv::sys::Clock::today().addDays(-7));
    edtDataFinal->SetDate(qv::sys::Clock::today());
    carregaStatus();
}

// Closes the list, sets the five filters and opens it again, since parameters are read on Open.
// Also called by btnEditarClick to refresh the rows after an edit.
void TfrmAteServicoCadastro::btnPesquisarClick()
{
    const auto l = listaServicos();
    l->Close();
    l.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    l.Params().DATAINICIAL().SetAsDateTime(edtDataInicial->Date().startOfDay());
    l.Params().DATAFINAL().SetAsDateTime(edtDataFinal->Date().startOfDay());
    l.Params().ESTADO().SetAsString(cbEstado->currentIndex() <= 0 ? QString() : cbEstado->currentText());
    // The conversion tells a chosen status from the blank row: data 0 becomes "0" and gives code
    // 0, while the empty QVariant becomes "" and fails, so -1 is sent.
    bool inteiro = false;
    const int codigo = cbStatus->currentData().toString().toInt(&inteiro);
    l.Params().STATUS().SetAsInteger(inteiro ? codigo : -1);
    l->Open();
}

// Opens the selected request on its own, puts it in edit state and shows the editor. The order
// matters: the editor's FormShow reads the request's code from this row, so the dataset must be
// open on it before MostraEdicao is called.
void TfrmAteServicoCadastro::btnEditarClick()
{
    const auto l = listaServicos();
    if (!qv::data::TemLinhas(l))
        return;
    // The constructor only binds controls to the datasets; request and items are read later.
    TfrmAteServicoManut f;
    const auto s = solicitacao();
    s->Close();
    s.Params().ATECODIGO().SetAsInteger(l.ATECODIGO()->AsInteger());
    s.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    s->Open();
    // The request may have gone from the server since the list was read; then no editor is shown.
    if (s->IsEmpty())
        return;
    s->Edit();
    if (MostraEdicao()(f) == qv::ui::mrOk)
        btnPesquisarClick();
}

// ---------------------------------------------------------------------------
TfrmAteServicoManut::TfrmAteServicoManut(QWidget* parent) : TfrmPadraoFilho(parent, dmArqCadastroGeral->cdsAteServico)
{
    using C = ng::cdsAteServico::Campo;
    using CI = ng::cdsAteServicoDetalhe::Campo;
    setObjectName(QStringLiteral("frmAteServicoManut"));
    SetCaption(QStringLiteral("Manutenção - Solicitação de Serviço"));
    auto* root = new QVBoxLayout(Panel2);
    // Two sources feed the window: dsLinha for the fields of the request and dsItens for its item
    // rows. A control must be bound to the one whose dataset holds its field.
    dsItens = new qv::data::TDataSource(itens(), this);

    // Header.
    auto* cabecalho = new QGroupBox(QStringLiteral("Dados da Solicitação"), Panel2);
    cabecalho->setObjectName(QStringLiteral("gbDadosSolicitacao"));
    // Each row fills the four columns: two single fields and one of width 2 make 1 + 1 + 2, and
    // the last row makes 2 + 1 + 1.
    TPainelCampos dados(cabecalho, dsLinha, 4);
    dados.Campo({C::ATEDATA, QStringLiteral("Data da Solicitação"), 16, {}, TipoCampo::Texto})
        .Campo({C::ATESENHACODIGO, QStringLiteral("Localizador"), 16})
        .Campo({C::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 50}, 2)
        .Quebra()
        .Campo({C::EMPCNPJ, QStringLiteral("Cnpj"), 16})
        .Campo({C::EMPENDESTADOLOC, QStringLiteral("Estado"), 4})
        .Campo({C::PLANO, QStringLiteral("Plano"), 50}, 2)
        .Quebra()
        .Campo({C::ATECONTATONOME, QStringLiteral("Nome do Solicitante"), 40}, 2)
        .Campo({C::ATECONTATOTEL, QStringLiteral("Telefone"), 14})
        .Campo({C::ATECONTATOEMAIL, QStringLiteral("Email"), 40});
    dados.Monta();
    // The header only shows data of the request, so its edits are locked; the fields meant for
    // change are on the pages below.
    for (QWidget* w : dados.Ordem()) {
        if (auto* e = qobject_cast<qv::ui::TDBEdit*>(w))
            e->setReadOnly(true);
    }
    root->addWidget(cabecalho);

    pcDados = new qv::ui::TPageControl(Panel2);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    tsInformacoes = new qv::ui::TTabSheet(pcDados, QStringLiteral("Informações Gerais"));
    tsPagamento = new qv::ui::TTabSheet(pcDados, QStringLiteral("Pagamento"));
    tsObservacao = new qv::ui::TTabSheet(pcDados, QStringLiteral("Observação"));
    root->addWidget(pcDados, 1);

    // Informações Gerais.
    {
        using CS = nc::cdsStatusServico::Campo;
        auto* g = new QGridLayout(tsInformacoes);
        // The lookup stores codStatus in the request's ATESTATUS and shows dscStatus. Its rows
        // come from the same dataset that fills the list window's status filter.
        dsStatus = new qv::data::TDataSource(statusServicos(), this);
        lcbStatus = new qv::ui::TDBLookupComboBox(tsInformacoes);
        lcbStatus->setObjectName(QStringLiteral("lcbStatus"));
        lcbStatus->SetDataSource(dsLinha);
        lcbStatus->SetDataField(C::ATESTATUS);
        lcbStatus->SetListSource(dsStatus);
        lcbStatus->SetKeyField(CS::codStatus);
        lcbStatus->SetListField(CS::dscStatus);
        edtDataVisita = new qv::ui::TDBDateEdit(tsInformacoes);
        edtDataVisita->setObjectName(QStringLiteral("edtDataVisita"));
        edtDataVisita->SetDataSource(dsLinha);
        edtDataVisita->SetDataField(C::ATEDATAHORA);
        edtDataEntrega = new qv::ui::TDBDateEdit(tsInformacoes);
        edtDataEntrega->setObjectName(QStringLiteral("edtDataEntrega"));
        edtDataEntrega->SetDataSource(dsLinha);
        edtDataEntrega->SetDataField(C::ATEDATAATENDIDO);
        edtPrestador = new qv::ui::TDBEdit(tsInformacoes);
        edtPrestador->setObjectName(QStringLiteral("edtPrestador"));
        edtPrestador->SetDataSource(dsLinha);
        edtPrestador->SetDataField(C::PRONOME);
        // The name is not typed here, because PROCODIGO has to change with it;
        // btnPesqPrestadorClick sets both together.
        edtPrestador->setReadOnly(true);
        btnPesqPrestador
            = Botao(tsInformacoes, "btnPesqPrestador", QString(), 1, &TfrmAteServicoManut::btnPesqPrestadorClick);
        btnPesqPrestador->setIcon(imgPadrao16(1));
        btnPesqPrestador->setToolTip(QStringLiteral("Pesquisar prestador de serviço"));
        g->addWidget(new QLabel(QStringLiteral("Status"), tsInformacoes), 0, 0);
        g->addWidget(lcbStatus, 1, 0);
        g->addWidget(new QLabel(QStringLiteral("Data da Visita"), tsInformacoes), 0, 1);
        g->addWidget(edtDataVisita, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Data de Entrega"), tsInformacoes), 0, 2);
        g->addWidget(edtDataEntrega, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Prestador de Serviço"), tsInformacoes), 2, 0);
        auto* linha = new QHBoxLayout;
        linha->addWidget(edtPrestador, 1);
        linha->addWidget(btnPesqPrestador);
        g->addLayout(linha, 3, 0, 1, 3);
        g->setRowStretch(4, 1);
        g->setColumnStretch(3, 1);
    }

    // Pagamento.
    {
        auto* h = new QHBoxLayout(tsPagamento);
        pcPagamento = new qv::ui::TPageControl(tsPagamento);
        pcPagamento->setObjectName(QStringLiteral("pcPagamento"));
        tsCadastro = new qv::ui::TTabSheet(pcPagamento, QStringLiteral("Cadastro"));
        tsManutencao = new qv::ui::TTabSheet(pcPagamento, QStringLiteral("Manutenção"));
        // Refuses a change between the two payment pages once the boleto exists. The item buttons
        // make the same test through bloqueado, which also tells the user why.
        pcPagamento->OnChanging = [this](qv::ui::TPageControl*, bool& permite) { permite = !BoletoGerado(); };
        h->addWidget(pcPagamento, 1);

        auto* c = new QVBoxLayout(tsCadastro);
        grdItens = new qv::ui::TDBGrid(tsCadastro);
        grdItens->setObjectName(QStringLiteral("grdItens"));
        grdItens->SetDataSource(dsItens);
        // Calc_ValorTotal is the column that CalculaTotal adds up for the request.
        grdItens->AddColumns({{CI::SERNOMECOMERCIAL, QStringLiteral("Serviço"), 220},
            {CI::SDEQUANTIDADE, QStringLiteral("Qtde"), 60}, {CI::SDEVALOR, QStringLiteral("Valor"), 90},
            {CI::Calc_ValorTotal, QStringLiteral("Total"), 90}, {CI::SDEDESCRICAO, QStringLiteral("Descrição"), 200}});
        c->addWidget(grdItens);
        auto* bi = new QHBoxLayout;
        btnNovoItem
            = Botao(tsCadastro, "btnNovoItem", QStringLiteral("Novo"), 1, &TfrmAteServicoManut::btnNovoItemClick);
        btnNovoItem->setIcon(imgPadrao16(0));
        btnEditarItem
            = Botao(tsCadastro, "btnEditarItem", QStringLiteral("Editar"), 1, &TfrmAteServicoManut::btnEditarItemClick);
        btnEditarItem->setIcon(imgPadrao16(2));
        btnExcluirItem = Botao(
            tsCadastro, "btnExcluirItem", QStringLiteral("Excluir"), 1, &TfrmAteServicoManut::btnExcluirItemClick);
        btnExcluirItem->setIcon(imgPadrao16(3));
        bi->addWidget(btnNovoItem);
        bi->addWidget(btnEditarItem);
        bi->addWidget(btnExcluirItem);
        bi->addStretch();
        c->addLayout(bi);

        auto* m = new QGridLayout(tsManutencao);
        // These two combos are not bound to the items. btnNovoItemClick and btnEditarItemClick
        // fill and position them, and btnGravarItemClick copies the choice into the row, so a
        // change to one side needs the other.
        cbGrupo = new QComboBox(tsManutencao);
        cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
        cbServico = new QComboBox(tsManutencao);
        cbServico->setObjectName(QStringLiteral("cbServico"));
        // The item's fields, over the items (applied on their own, not with the request).
        auto campoItem = [&](const char* nome, QLatin1String campo, bool leitura) {
            auto* e = new qv::ui::TDBEdit(tsManutencao);
            e->setObjectName(QLatin1String(nome));
            e->SetDataSource(dsItens);
            e->SetDataField(campo);
            e->setReadOnly(leitura);
            return e;
        };
        edtQuantidade = campoItem("edtQuantidade", CI::SDEQUANTIDADE, false);
        edtValor = campoItem("edtValor", CI::SDEVALOR, false);
        // Read-only because the total is a calculated field; the user changes it through quantity
        // and value.
        edtValorTotalItem = campoItem("edtValorTotalItem", CI::Calc_ValorTotal, true);
        edtDescricao = campoItem("edtDescricao", CI::SDEDESCRICAO, false);
        m->addWidget(new QLabel(QStringLiteral("Grupo do Serviço"), tsManutencao), 0, 0);
        m->addWidget(cbGrupo, 1, 0, 1, 2);
        m->addWidget(new QLabel(QStringLiteral("Serviço"), tsManutencao), 2, 0);
        m->addWidget(cbServico, 3, 0, 1, 2);
        m->addWidget(new QLabel(QStringLiteral("Quantidade"), tsManutencao), 4, 0);
        m->addWidget(edtQuantidade, 5, 0);
        m->addWidget(new QLabel(QStringLiteral("Valor"), tsManutencao), 4, 1);
        m->addWidget(edtValor, 5, 1);
        m->addWidget(new QLabel(QStringLiteral("Valor Total"), tsManutencao), 4, 2);
        m->addWidget(edtValorTotalItem, 5, 2);
        m->addWidget(new QLabel(QStringLiteral("Descrição"), tsManutencao), 6, 0);
        m->addWidget(edtDescricao, 7, 0, 1, 3);
        auto* bm = new QHBoxLayout;
        btnGravarItem = Botao(
            tsManutencao, "btnGravarItem", QStringLiteral("Gravar"), 1, &TfrmAteServicoManut::btnGravarItemClick);
        btnGravarItem->setIcon(imgPadrao16(4));
        btnCancelarItem = Botao(
            tsManutencao, "btnCancelarItem", QStringLiteral("Cancelar"), 1, &TfrmAteServicoManut::btnCancelarItemClick);
        btnCancelarItem->setIcon(imgPadrao16(5));
        bm->addStretch();
        bm->addWidget(btnGravarItem);
        bm->addWidget(btnCancelarItem);
        m->addLayout(bm, 8, 0, 1, 3);
        m->setRowStretch(9, 1);

        auto* lado = new QGroupBox(tsPagamento);
        lado->setObjectName(QStringLiteral("pnlBoleto"));
        auto* v = new QVBoxLayout(lado);
        edtValorTotal = new qv::ui::TDBEdit(lado);
        edtValorTotal->setObjectName(QStringLiteral("edtValorTotal"));
        edtValorTotal->SetDataSource(dsLinha);
        edtValorTotal->SetDataField(C::SERVALOR);
        // CalculaTotal writes this value from the items, so it is not typed by hand.
        edtValorTotal->setReadOnly(true);
        edtVencimento = new qv::ui::TDBDateEdit(lado);
        edtVencimento->setObjectName(QStringLiteral("edtVencimento"));
        edtVencimento->SetDataSource(dsLinha);
        edtVencimento->SetDataField(C::ATEVENCIMENTOBOLETO);
        edtBoletoGerado = new qv::ui::TDBEdit(lado);
        edtBoletoGerado->setObjectName(QStringLiteral("edtBoletoGerado"));
        edtBoletoGerado->SetDataSource(dsLinha);
        edtBoletoGerado->SetDataField(C::CalcBoletoGerado);
        edtBoletoGerado->setReadOnly(true);
        // The "#" target serves only to make the label emit linkActivated; the real address is put
        // together when it is clicked.
        lblVisualizarBoleto = new QLabel(QStringLiteral("<a href=\"#\">Visualizar Boleto</a>"), lado);
        lblVisualizarBoleto->setObjectName(QStringLiteral("lblVisualizarBoleto"));
        btnGerarBoleto = Botao(
            lado, "btnGerarBoleto", QStringLiteral("Gerar Boleto"), 1, &TfrmAteServicoManut::btnGerarBoletoClick);
        v->addWidget(new QLabel(QStringLiteral("Valor Total"), lado));
        v->addWidget(edtValorTotal);
        v->addWidget(new QLabel(QStringLiteral("Vencimento do Boleto"), lado));
        v->addWidget(edtVencimento);
        v->addWidget(new QLabel(QStringLiteral("Boleto Gerado"), lado));
        v->addWidget(edtBoletoGerado);
        v->addWidget(lblVisualizarBoleto);
        v->addStretch();
        v->addWidget(btnGerarBoleto);
        h->addWidget(lado);
        // activated is emitted for a choice by the user and not for setCurrentIndex. With
        // currentIndexChanged, positioning the group from code would call cbGrupoChange and reload
        // the services with none selected.
        LigaSinal(cbGrupo, qOverload<int>(&QComboBox::activated), this, &TfrmAteServicoManut::cbGrupoChange);
        LigaSinal(lblVisualizarBoleto, &QLabel::linkActivated, this, &TfrmAteServicoManut::lblVisualizarBoletoClick);
    }

    // Observação.
    {
        auto* o = new QVBoxLayout(tsObservacao);
        mmObservacao = new qv::ui::TDBMemo(tsObservacao);
        mmObservacao->setObjectName(QStringLiteral("mmObservacao"));
        mmObservacao->SetDataSource(dsLinha);
        mmObservacao->SetDataField(C::ATEOBSERVACAO);
        mmObservacao->SetReadOnly(true);
        o->addWidget(mmObservacao);
    }
    resize(980, 640);
}

TfrmAteServicoManut::~TfrmAteServicoManut() = default;

// Replaceable search for a provider. An implementation returns true after setting the code, which
// must be above 0, and the name; the default tells the user that the search is unavailable and
// returns false.
std::function<bool(QWidget*, int&, QString&)>& TfrmAteServicoManut::PesquisaPrestador()
{
    static std::function<bool(QWidget*, int&, QString&)> pesquisa = [](QWidget*, int&, QString&) {
        MsgInformacao(QStringLiteral("A pesquisa de profissionais ainda não está disponível nesta versão."));
        return false;
    };
    return pesquisa;
}

// True when the open request has ATEBOLETOGERADO equal to 1. The Active test comes first, so no
// field is read while the dataset is closed; the page control's OnChanging calls this as well.
bool TfrmAteServicoManut::BoletoGerado() const
{
    const auto s = solicitacao();
    return s->Active() && s.ATEBOLETOGERADO()->AsInteger() == 1;
}

// Guard for actions that a generated boleto forbids. It shows the reason itself, so callers just
// return when it answers true.
bool TfrmAteServicoManut::bloqueado()
{
    if (!BoletoGerado())
        return false;
    Falha(kBloqueio);
    return true;
}

// Brings the boleto panel in line with the request: with a boleto the due date is locked and the
// link appears. It must be called again after each change of that state, as FormShow and
// btnGerarBoletoClick do.
void TfrmAteServicoManut::mostraBoleto()
{
    const bool gerado = BoletoGerado();
    edtVencimento->setReadOnly(gerado);
    lblVisualizarBoleto->setVisible(gerado);
}

void TfrmAteServicoManut::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // Lives to the end of the method, so the wait cursor covers all the loading below.
    Espera espera;
    pcDados->SetActivePage(tsInformacoes);
    pcPagamento->SetActivePage(tsCadastro);
    const auto st = statusServicos();
    st->Close();
    st->Open();
    // The groups are opened here once; carregaGrupos and carregaServicos only walk through them
    // and need them open.
    const auto g = grupos();
    g->Close();
    g.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    g->Open();
    const auto s = solicitacao();
    // Taken from the row that btnEditarClick left open, then used for the items.
    const int ateCodigo = s.ATECODIGO()->AsInteger();
    abreItens(ateCodigo);
    // A request ordered on the portal comes without items: its plan is the first one.
    if (const auto i = itens(); i->IsEmpty()) {
        // Builds that first item from the request's own group, service and name, with quantity 1
        // at the request's SERVALOR; a request of 150.00 gets one item priced 150.00. The code 0
        // is the same that btnNovoItemClick gives a new row.
        i->Append();
        i.SDECODIGO()->SetAsInteger(0);
        i.ATECODIGO()->SetAsInteger(ateCodigo);
        i.GRSCODIGO()->SetAsInteger(s.GRSCODIGO()->AsInteger());
        i.SERCODIGO()->SetAsInteger(s.SERCODIGO()->AsInteger());
        i.SERNOMECOMERCIAL()->SetAsString(s.SERNOMECOMERCIAL()->AsString());
        i.SDEQUANTIDADE()->SetAsInteger(1);
        i.SDEVALOR()->SetAsDecimal(s.SERVALOR()->AsDecimal());
        i->Post();
        i->ApplyUpdates(0);
        // Reads the item back, so the grid shows the stored row and not the local one with code 0.
        abreItens(ateCodigo);
    }
    mostraBoleto();
}

// Fills the service combo for one group and selects the given service. The loop has no filter of
// its own: it lists what servicos() holds once grupos() stands on the group, so Locate must come
// first. Group 0, or one not found, leaves just the blank row.
void TfrmAteServicoManut::carregaServicos(int grupo, int servico)
{
    cbServico->clear();
    cbServico->addItem(QString(), 0);
    if (grupo != 0 && grupos()->Locate(ng::cdsGrupoServico::Campo::GRSCODIGO, grupo)) {
        const auto sv = servicos();
        for (sv->First(); !sv->Eof(); sv->Next())
            cbServico->addItem(sv.SERNOMECOMERCIAL()->AsString(), sv.SERCODIGO()->AsInteger());
    }
    // findData gives -1 for a service that is not in the group; the blank row is then selected,
    // and saving is refused until one is chosen.
    const int at = cbServico->findData(servico);
    cbServico->setCurrentIndex(at >= 0 ? at : 0);
}

// Starts a new item and moves to the page where it is filled in. The row stays pending, already
// tied to the request by ATECODIGO, until btnGravarItemClick posts it or btnCancelarItemClick
// drops it.
void TfrmAteServicoManut::btnNovoItemClick()
{
    if (bloqueado())
        return;
    const auto i = itens();
    i->Append();
    i.ATECODIGO()->SetAsInteger(solicitacao().ATECODIGO()->AsInteger());
    i.SDECODIGO()->SetAsInteger(0);
    carregaGrupos(cbGrupo);
    cbGrupo->setCurrentIndex(0);
    carregaServicos(0, 0);
    pcPagamento->SetActivePage(tsManutencao);
}

// Puts the current item in edit state and sets both combos from its codes. The group list is
// loaded before its position is looked up, and the services come last because they depend on the
// group.
void TfrmAteServicoManut::btnEditarItemClick()
{
    if (bloqueado())
        return;
    const auto i = itens();
    if (!qv::data::TemLinhas(i))
        return;
    i->Edit();
    const int grupo = i.GRSCODIGO()->AsInteger();
    const int servico = i.SERCODIGO()->AsInteger();
    carregaGrupos(cbGrupo);
    const int at = cbGrupo->findData(grupo);
    // A group that is no longer listed falls back to the blank row, which has to be replaced
    // before the item can be saved.
    cbGrupo->setCurrentIndex(at >= 0 ? at : 0);
    carregaServicos(grupo, servico);
    pcPagamento->SetActivePage(tsManutencao);
}

void TfrmAteServicoManut::btnExcluirItemClick()
{
    if (bloqueado())
        return;
    const auto i = itens();
    if (!qv::data::TemLinhas(i))
        return;
    if (!MsgConfirma(QStringLiteral("Deseja excluir o registro?")))
        return;
    // The deletion is applied at once, without waiting for the request to be saved, so the total
    // is recalculated right after it.
    i->Delete();
    i->ApplyUpdates(0);
    CalculaTotal();
}

// Passing service 0 leaves the blank row selected: the former service belongs to another group and
// the user has to choose again.
void TfrmAteServicoManut::cbGrupoChange()
{
    carregaServicos(cbGrupo->currentData().toInt(), 0);
}

// Checks the item, posts it and applies it to the server at once, then updates the request's total
// and returns to the item list. Does nothing when no item is being inserted or edited.
void TfrmAteServicoManut::btnGravarItemClick()
{
    const auto i = itens();
    if (!qv::data::Editando(i))
        return;
    const int grupo = cbGrupo->currentData().toInt();
    const int servico = cbServico->currentData().toInt();
    // Each entry pairs a condition that makes the item invalid with its message and the control it
    // concerns. An empty quantity or value counts as 0 and is refused.
    if (!Confere({{grupo == 0, QStringLiteral("Grupo inválido"), cbGrupo},
            {servico == 0, QStringLiteral("Serviço inválido"), cbServico},
            {i.SDEQUANTIDADE()->AsInteger() == 0, QStringLiteral("Quantidade inválida!"), edtQuantidade},
            {i.SDEVALOR()->AsDecimal().isZero(), QStringLiteral("Valor inválido!"), edtValor}}))
        return;
    // The combos are unbound, so their choice is written to the row here, before Post. The service
    // name is stored with the code because the grid shows it from the item itself.
    i.GRSCODIGO()->SetAsInteger(grupo);
    i.SERCODIGO()->SetAsInteger(servico);
    i.SERNOMECOMERCIAL()->SetAsString(cbServico->currentText());
    i->Post();
    i->ApplyUpdates(0);
    // The items are read again before CalculaTotal, so the sum is taken from the stored rows.
    abreItens(solicitacao().ATECODIGO()->AsInteger());
    CalculaTotal();
    pcPagamento->SetActivePage(tsCadastro);
}

// Drops the pending insert or edit; nothing has been sent to the server by then.
void TfrmAteServicoManut::btnCancelarItemClick()
{
    itens()->Cancel();
    pcPagamento->SetActivePage(tsCadastro);
}

// Adds up the items and stores the sum in the request, so items of 100.00 and 50.50 give SERVALOR
// 150.50 and no items give 0. The whole request row is posted and applied, so a status or date
// typed so far is saved with it. The loop leaves the items past the last row.
void TfrmAteServicoManut::CalculaTotal()
{
    const auto i = itens();
    qv::data::Decimal total = qv::data::Decimal::fromInt(0);
    for (i->First(); !i->Eof(); i->Next())
        total += i.Calc_ValorTotal()->AsDecimal();
    const auto s = solicitacao();
    // A field can be set only in edit state, and the row may already be in it.
    if (!qv::data::Editando(s))
        s->Edit();
    s.SERVALOR()->SetAsDecimal(total);
    s->Post();
    s->ApplyUpdates(0);
    // The window stays open with its controls bound to this row, so it goes back to edit state
    // after the Post.
    s->Edit();
}

void TfrmAteServicoManut::btnPesqPrestadorClick()
{
    int codigo = 0;
    QString nome;
    // An accepted search that still returns no positive code is treated as a cancelled one.
    if (!PesquisaPrestador()(this, codigo, nome) || codigo <= 0)
        return;
    const auto s = solicitacao();
    if (!qv::data::Editando(s))
        s->Edit();
    // Code and name change together in the pending row. Nothing is applied here; the change goes
    // out when the request is next posted and applied.
    s.PROCODIGO()->SetAsInteger(codigo);
    s.PRONOME()->SetAsString(nome);
    focusNextChild();
}

// Checks the due date, saves the request, asks the server for the boleto and reads the request
// back. With a failed answer the server's text is shown and the row returns to edit state so the
// user can correct it.
void TfrmAteServicoManut::btnGerarBoletoClick()
{
    if (bloqueado())
        return;
    const auto s = solicitacao();
    const QDate vencimento = s.ATEVENCIMENTOBOLETO()->AsDateTime().date();
    // On the 10th the earliest accepted date is the 12th; the 11th is refused. isValid catches an
    // empty due date.
    if (!vencimento.isValid() || vencimento < qv::sys::Clock::today().addDays(2)) {
        Falha(QStringLiteral("A data mínima de vencimento do boleto deve ser 2 dias a mais da data atual."));
        return;
    }
    // The remote call passes the request's code but not its due date, so pending changes must
    // reach the server first.
    if (qv::data::Editando(s))
        s->Post();
    if (s->ChangeCount() > 0)
        s->ApplyUpdates(0);
    const int ateCodigo = s.ATECODIGO()->AsInteger();
    QString retorno;
    bool ok = false;
    {
        // The inner block ends the wait cursor before a failure message is shown.
        Espera espera;
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.GerarBoletoServico(ateCodigo, Sessao.NucCodigo, Sessao.NucCNPJ, Sessao.UsuNome, retorno);
    }
    if (!ok) {
        Falha(retorno);
        s->Edit();
        return;
    }
    // Reading the request again brings in the boleto fields set by the server. It must happen
    // before mostraBoleto, which decides by ATEBOLETOGERADO.
    s->Close();
    s->Open();
    s->Edit();
    mostraBoleto();
}

// Opens the boleto through the desktop, and only when an address is configured, the request has a
// boleto id and the boleto is marked as generated.
void TfrmAteServicoManut::lblVisualizarBoletoClick()
{
    const QString base = EnderecoFaturas();
    if (base.isEmpty()) {
        Falha(QStringLiteral("O endereço do serviço de boletos não está configurado (QUILVANE_FATURA_URL)."));
        return;
    }
    const QString id = solicitacao().ATEBOLETOID()->AsString().trimmed();
    if (id.isEmpty() || !BoletoGerado())
        return;
    // base already ends in a slash. Percent-encoding keeps the id a single path segment: "a/b"
    // becomes "a%2Fb".
    qv::sys::desktop().openDocument(base + QStringLiteral("api/invoice/render/") + QUrl::toPercentEncoding(id));
}

#include "moc_ateservico.cpp"
