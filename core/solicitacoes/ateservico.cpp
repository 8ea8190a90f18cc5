#include "core/solicitacoes/ateservico.h"
#include "platform/sys/clock.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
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

using qv::data::DataSetState;
using qv::data::TClientDataSet;

namespace {

QString g_enderecoFaturas;

const char* const kEstados[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
    "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

const QString kBloqueio = QStringLiteral("Boleto já foi gerado. Não é possível continuar a ação.");

TClientDataSet* listaServicos()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsAteServico"));
}
TClientDataSet* statusServicos()
{
    return dmArqConsulta->DataSet(QStringLiteral("cdsStatusServico"));
}
TClientDataSet* solicitacao()
{
    return dmArqCadastroGeral->cdsAteServico;
}
TClientDataSet* itens()
{
    return dmArqCadastroGeral->cdsAteServicoDetalhe;
}
TClientDataSet* grupos()
{
    return dmArqCadastroGeral->DataSet(QStringLiteral("cdsGrupoServico"));
}
TClientDataSet* servicos()
{
    return dmArqCadastroGeral->DataSet(QStringLiteral("cdsServico"));
}

int inteiroServico(TClientDataSet* ds, const char* campo)
{
    return ds->FieldByName(QLatin1String(campo))->AsInteger();
}

bool editandoServico(TClientDataSet* ds)
{
    return ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert;
}

void abreItens(int ateCodigo)
{
    TClientDataSet* d = itens();
    d->Close();
    d->Params().ParamByName(QStringLiteral("ATECODIGO")).SetAsInteger(ateCodigo);
    d->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(Sessao.NucCodigo);
    d->Open();
}

// A grid column.
void coluna(qv::ui::TDBGrid* g, const char* campo, const QString& titulo, int largura)
{
    qv::ui::TGridColumn c;
    c.FieldName = QLatin1String(campo);
    c.Caption = titulo;
    c.Width = largura;
    g->AddColumn(c);
}

struct Espera {
    Espera() { CursorTela(Qt::WaitCursor); }
    ~Espera() { CursorTela(Qt::ArrowCursor); }
};

} // namespace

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
    for (int i = 0; i < rotulos.size(); ++i) {
        filtros->addWidget(new QLabel(rotulos[i], this), 0, i);
        filtros->addWidget(campos[i], 1, i);
    }
    filtros->addWidget(btnPesquisar, 1, 4);
    filtros->setColumnStretch(5, 1);
    root->addLayout(filtros);
    dsServicos = new qv::data::TDataSource(listaServicos(), this);
    grdServicos = new qv::ui::TDBGrid(this);
    grdServicos->setObjectName(QStringLiteral("grdServicos"));
    grdServicos->SetDataSource(dsServicos);
    coluna(grdServicos, "ATEDATA", QStringLiteral("Solicitação"), 130);
    coluna(grdServicos, "SERNOMECOMERCIAL", QStringLiteral("Serviço"), 220);
    coluna(grdServicos, "PRONOME", QStringLiteral("Prestador de Serviço"), 180);
    coluna(grdServicos, "EMPRAZAOSOCIAL", QStringLiteral("Empresa"), 220);
    coluna(grdServicos, "PLANO", QStringLiteral("Plano"), 300);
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
    connect(grdServicos, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([this] { btnEditarClick(); }); });
    resize(1100, 560);
}

TfrmAteServicoCadastro::~TfrmAteServicoCadastro() = default;

std::function<int(TfrmAteServicoManut&)>& TfrmAteServicoCadastro::MostraEdicao()
{
    static std::function<int(TfrmAteServicoManut&)> mostra = [](TfrmAteServicoManut& f) { return f.ShowModal(); };
    return mostra;
}

void TfrmAteServicoCadastro::carregaStatus()
{
    TClientDataSet* s = statusServicos();
    s->Close();
    s->Open();
    cbStatus->clear();
    cbStatus->addItem(QString(), QVariant());
    for (s->First(); !s->Eof(); s->Next())
        cbStatus->addItem(s->FieldByName(QStringLiteral("dscStatus"))->AsString(),
            s->FieldByName(QStringLiteral("codStatus"))->AsInteger());
}

void TfrmAteServicoCadastro::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    edtDataInicial->SetDate(qv::sys::Clock::today().addDays(-7));
    edtDataFinal->SetDate(qv::sys::Clock::today());
    carregaStatus();
}

void TfrmAteServicoCadastro::btnPesquisarClick()
{
    TClientDataSet* l = listaServicos();
    l->Close();
    l->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(Sessao.NucCodigo);
    l->Params().ParamByName(QStringLiteral("DATAINICIAL")).SetAsDateTime(edtDataInicial->Date().startOfDay());
    l->Params().ParamByName(QStringLiteral("DATAFINAL")).SetAsDateTime(edtDataFinal->Date().startOfDay());
    l->Params()
        .ParamByName(QStringLiteral("ESTADO"))
        .SetAsString(cbEstado->currentIndex() <= 0 ? QString() : cbEstado->currentText());
    bool inteiro = false;
    const int codigo = cbStatus->currentData().toString().toInt(&inteiro);
    l->Params().ParamByName(QStringLiteral("STATUS")).SetAsInteger(inteiro ? codigo : -1);
    l->Open();
}

void TfrmAteServicoCadastro::btnEditarClick()
{
    TClientDataSet* l = listaServicos();
    if (!l->Active() || l->IsEmpty())
        return;
    TfrmAteServicoManut f;
    TClientDataSet* s = solicitacao();
    s->Close();
    s->Params().ParamByName(QStringLiteral("ATECODIGO")).SetAsInteger(inteiroServico(l, "ATECODIGO"));
    s->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(Sessao.NucCodigo);
    s->Open();
    if (s->IsEmpty())
        return;
    s->Edit();
    if (MostraEdicao()(f) == qv::ui::mrOk)
        btnPesquisarClick();
}

// ---------------------------------------------------------------------------
TfrmAteServicoManut::TfrmAteServicoManut(QWidget* parent) : TfrmPadraoManut(parent)
{
    setObjectName(QStringLiteral("frmAteServicoManut"));
    SetCaption(QStringLiteral("Manutenção - Solicitação de Serviço"));
    auto* root = new QVBoxLayout(Panel2);
    auto* fonte = new qv::data::TDataSource(solicitacao(), this);
    dsItens = new qv::data::TDataSource(itens(), this);
    dsServico = fonte;

    // Header.
    auto* cabecalho = new QGroupBox(QStringLiteral("Dados da Solicitação"), Panel2);
    cabecalho->setObjectName(QStringLiteral("gbDadosSolicitacao"));
    TPainelCampos dados(cabecalho, fonte, 4);
    dados.Campo({QStringLiteral("ATEDATA"), QStringLiteral("Data da Solicitação"), 16, {}, TipoCampo::Texto})
        .Campo({QStringLiteral("ATESENHACODIGO"), QStringLiteral("Localizador"), 16})
        .Campo({QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("Empresa"), 50}, 2)
        .Quebra()
        .Campo({QStringLiteral("EMPCNPJ"), QStringLiteral("Cnpj"), 16})
        .Campo({QStringLiteral("EMPENDESTADOLOC"), QStringLiteral("Estado"), 4})
        .Campo({QStringLiteral("PLANO"), QStringLiteral("Plano"), 50}, 2)
        .Quebra()
        .Campo({QStringLiteral("ATECONTATONOME"), QStringLiteral("Nome do Solicitante"), 40}, 2)
        .Campo({QStringLiteral("ATECONTATOTEL"), QStringLiteral("Telefone"), 14})
        .Campo({QStringLiteral("ATECONTATOEMAIL"), QStringLiteral("Email"), 40});
    dados.Monta();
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
        auto* g = new QGridLayout(tsInformacoes);
        dsStatus = new qv::data::TDataSource(statusServicos(), this);
        lcbStatus = new qv::ui::TDBLookupComboBox(tsInformacoes);
        lcbStatus->setObjectName(QStringLiteral("lcbStatus"));
        lcbStatus->SetDataSource(fonte);
        lcbStatus->SetDataField(QStringLiteral("ATESTATUS"));
        lcbStatus->SetListSource(dsStatus);
        lcbStatus->SetKeyField(QStringLiteral("codStatus"));
        lcbStatus->SetListField(QStringLiteral("dscStatus"));
        edtDataVisita = new qv::ui::TDBDateEdit(tsInformacoes);
        edtDataVisita->setObjectName(QStringLiteral("edtDataVisita"));
        edtDataVisita->SetDataSource(fonte);
        edtDataVisita->SetDataField(QStringLiteral("ATEDATAHORA"));
        edtDataEntrega = new qv::ui::TDBDateEdit(tsInformacoes);
        edtDataEntrega->setObjectName(QStringLiteral("edtDataEntrega"));
        edtDataEntrega->SetDataSource(fonte);
        edtDataEntrega->SetDataField(QStringLiteral("ATEDATAATENDIDO"));
        edtPrestador = new qv::ui::TDBEdit(tsInformacoes);
        edtPrestador->setObjectName(QStringLiteral("edtPrestador"));
        edtPrestador->SetDataSource(fonte);
        edtPrestador->SetDataField(QStringLiteral("PRONOME"));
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
        pcPagamento->OnChanging = [this](qv::ui::TPageControl*, bool& permite) { permite = !BoletoGerado(); };
        h->addWidget(pcPagamento, 1);

        auto* c = new QVBoxLayout(tsCadastro);
        grdItens = new qv::ui::TDBGrid(tsCadastro);
        grdItens->setObjectName(QStringLiteral("grdItens"));
        grdItens->SetDataSource(dsItens);
        coluna(grdItens, "SERNOMECOMERCIAL", QStringLiteral("Serviço"), 220);
        coluna(grdItens, "SDEQUANTIDADE", QStringLiteral("Qtde"), 60);
        coluna(grdItens, "SDEVALOR", QStringLiteral("Valor"), 90);
        coluna(grdItens, "Calc_ValorTotal", QStringLiteral("Total"), 90);
        coluna(grdItens, "SDEDESCRICAO", QStringLiteral("Descrição"), 200);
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
        cbGrupo = new QComboBox(tsManutencao);
        cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
        cbServico = new QComboBox(tsManutencao);
        cbServico->setObjectName(QStringLiteral("cbServico"));
        auto campoItem = [&](const char* nome, const char* campo, bool leitura) {
            auto* e = new qv::ui::TDBEdit(tsManutencao);
            e->setObjectName(QLatin1String(nome));
            e->SetDataSource(dsItens);
            e->SetDataField(QLatin1String(campo));
            e->setReadOnly(leitura);
            return e;
        };
        edtQuantidade = campoItem("edtQuantidade", "SDEQUANTIDADE", false);
        edtValor = campoItem("edtValor", "SDEVALOR", false);
        edtValorTotalItem = campoItem("edtValorTotalItem", "Calc_ValorTotal", true);
        edtDescricao = campoItem("edtDescricao", "SDEDESCRICAO", false);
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
        edtValorTotal->SetDataSource(fonte);
        edtValorTotal->SetDataField(QStringLiteral("SERVALOR"));
        edtValorTotal->setReadOnly(true);
        edtVencimento = new qv::ui::TDBDateEdit(lado);
        edtVencimento->setObjectName(QStringLiteral("edtVencimento"));
        edtVencimento->SetDataSource(fonte);
        edtVencimento->SetDataField(QStringLiteral("ATEVENCIMENTOBOLETO"));
        edtBoletoGerado = new qv::ui::TDBEdit(lado);
        edtBoletoGerado->setObjectName(QStringLiteral("edtBoletoGerado"));
        edtBoletoGerado->SetDataSource(fonte);
        edtBoletoGerado->SetDataField(QStringLiteral("CalcBoletoGerado"));
        edtBoletoGerado->setReadOnly(true);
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
        connect(cbGrupo, qOverload<int>(&QComboBox::activated), this,
            [this](int) { Protegido([this] { cbGrupoChange(); }); });
        connect(lblVisualizarBoleto, &QLabel::linkActivated, this,
            [this](const QString&) { Protegido([this] { lblVisualizarBoletoClick(); }); });
    }

    // Observação.
    {
        auto* o = new QVBoxLayout(tsObservacao);
        mmObservacao = new qv::ui::TDBMemo(tsObservacao);
        mmObservacao->setObjectName(QStringLiteral("mmObservacao"));
        mmObservacao->SetDataSource(fonte);
        mmObservacao->SetDataField(QStringLiteral("ATEOBSERVACAO"));
        mmObservacao->SetReadOnly(true);
        o->addWidget(mmObservacao);
    }
    resize(980, 640);
}

TfrmAteServicoManut::~TfrmAteServicoManut() = default;

std::function<bool(QWidget*, int&, QString&)>& TfrmAteServicoManut::PesquisaPrestador()
{
    static std::function<bool(QWidget*, int&, QString&)> pesquisa = [](QWidget*, int&, QString&) {
        MsgInformacao(QStringLiteral("A pesquisa de profissionais ainda não está disponível nesta versão."));
        return false;
    };
    return pesquisa;
}

bool TfrmAteServicoManut::BoletoGerado() const
{
    TClientDataSet* s = solicitacao();
    return s->Active() && inteiroServico(s, "ATEBOLETOGERADO") == 1;
}

bool TfrmAteServicoManut::bloqueado()
{
    if (!BoletoGerado())
        return false;
    MensagemErro(kBloqueio, QStringLiteral("Atenção"));
    return true;
}

void TfrmAteServicoManut::mostraBoleto()
{
    const bool gerado = BoletoGerado();
    edtVencimento->setReadOnly(gerado);
    lblVisualizarBoleto->setVisible(gerado);
}

void TfrmAteServicoManut::FormShow(QObject* sender)
{
    TfrmPadraoManut::FormShow(sender);
    Espera espera;
    pcDados->SetActivePage(tsInformacoes);
    pcPagamento->SetActivePage(tsCadastro);
    TClientDataSet* st = statusServicos();
    st->Close();
    st->Open();
    TClientDataSet* g = grupos();
    g->Close();
    g->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(Sessao.NucCodigo);
    g->Open();
    TClientDataSet* s = solicitacao();
    const int ateCodigo = inteiroServico(s, "ATECODIGO");
    abreItens(ateCodigo);
    // A request ordered on the portal comes without items: its plan is the first one.
    if (itens()->IsEmpty()) {
        TClientDataSet* i = itens();
        i->Append();
        i->FieldByName(QStringLiteral("SDECODIGO"))->SetAsInteger(0);
        i->FieldByName(QStringLiteral("ATECODIGO"))->SetAsInteger(ateCodigo);
        i->FieldByName(QStringLiteral("GRSCODIGO"))->SetAsInteger(inteiroServico(s, "GRSCODIGO"));
        i->FieldByName(QStringLiteral("SERCODIGO"))->SetAsInteger(inteiroServico(s, "SERCODIGO"));
        i->FieldByName(QStringLiteral("SERNOMECOMERCIAL"))
            ->SetAsString(s->FieldByName(QStringLiteral("SERNOMECOMERCIAL"))->AsString());
        i->FieldByName(QStringLiteral("SDEQUANTIDADE"))->SetAsInteger(1);
        i->FieldByName(QStringLiteral("SDEVALOR"))
            ->SetAsDecimal(s->FieldByName(QStringLiteral("SERVALOR"))->AsDecimal());
        i->Post();
        i->ApplyUpdates(0);
        abreItens(ateCodigo);
    }
    mostraBoleto();
}

void TfrmAteServicoManut::carregaServicos(int grupo, int servico)
{
    TClientDataSet* g = grupos();
    cbServico->clear();
    cbServico->addItem(QString(), 0);
    if (grupo != 0 && g->Locate(QStringLiteral("GRSCODIGO"), grupo)) {
        TClientDataSet* sv = servicos();
        for (sv->First(); !sv->Eof(); sv->Next())
            cbServico->addItem(sv->FieldByName(QStringLiteral("SERNOMECOMERCIAL"))->AsString(),
                sv->FieldByName(QStringLiteral("SERCODIGO"))->AsInteger());
    }
    const int at = cbServico->findData(servico);
    cbServico->setCurrentIndex(at >= 0 ? at : 0);
}

void TfrmAteServicoManut::btnNovoItemClick()
{
    if (bloqueado())
        return;
    TClientDataSet* i = itens();
    i->Append();
    i->FieldByName(QStringLiteral("ATECODIGO"))->SetAsInteger(inteiroServico(solicitacao(), "ATECODIGO"));
    i->FieldByName(QStringLiteral("SDECODIGO"))->SetAsInteger(0);
    cbGrupo->clear();
    cbGrupo->addItem(QString(), 0);
    TClientDataSet* g = grupos();
    for (g->First(); !g->Eof(); g->Next())
        cbGrupo->addItem(g->FieldByName(QStringLiteral("GRSDESCRICAO"))->AsString(), inteiroServico(g, "GRSCODIGO"));
    cbGrupo->setCurrentIndex(0);
    carregaServicos(0, 0);
    pcPagamento->SetActivePage(tsManutencao);
}

void TfrmAteServicoManut::btnEditarItemClick()
{
    if (bloqueado())
        return;
    TClientDataSet* i = itens();
    if (!i->Active() || i->IsEmpty())
        return;
    i->Edit();
    const int grupo = inteiroServico(i, "GRSCODIGO");
    const int servico = inteiroServico(i, "SERCODIGO");
    cbGrupo->clear();
    cbGrupo->addItem(QString(), 0);
    TClientDataSet* g = grupos();
    for (g->First(); !g->Eof(); g->Next())
        cbGrupo->addItem(g->FieldByName(QStringLiteral("GRSDESCRICAO"))->AsString(), inteiroServico(g, "GRSCODIGO"));
    const int at = cbGrupo->findData(grupo);
    cbGrupo->setCurrentIndex(at >= 0 ? at : 0);
    carregaServicos(grupo, servico);
    pcPagamento->SetActivePage(tsManutencao);
}

void TfrmAteServicoManut::btnExcluirItemClick()
{
    if (bloqueado())
        return;
    TClientDataSet* i = itens();
    if (!i->Active() || i->IsEmpty())
        return;
    if (!MsgConfirma(QStringLiteral("Deseja excluir o registro?")))
        return;
    i->Delete();
    i->ApplyUpdates(0);
    CalculaTotal();
}

void TfrmAteServicoManut::cbGrupoChange()
{
    carregaServicos(cbGrupo->currentData().toInt(), 0);
}

void TfrmAteServicoManut::btnGravarItemClick()
{
    TClientDataSet* i = itens();
    if (!editandoServico(i))
        return;
    const int grupo = cbGrupo->currentData().toInt();
    const int servico = cbServico->currentData().toInt();
    if (grupo == 0) {
        MensagemErro(QStringLiteral("Grupo inválido"), QStringLiteral("Atenção"));
        cbGrupo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (servico == 0) {
        MensagemErro(QStringLiteral("Serviço inválido"), QStringLiteral("Atenção"));
        cbServico->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (inteiroServico(i, "SDEQUANTIDADE") == 0) {
        MensagemErro(QStringLiteral("Quantidade inválida!"), QStringLiteral("Atenção"));
        edtQuantidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (i->FieldByName(QStringLiteral("SDEVALOR"))->AsDecimal().isZero()) {
        MensagemErro(QStringLiteral("Valor inválido!"), QStringLiteral("Atenção"));
        edtValor->setFocus(Qt::OtherFocusReason);
        return;
    }
    i->FieldByName(QStringLiteral("GRSCODIGO"))->SetAsInteger(grupo);
    i->FieldByName(QStringLiteral("SERCODIGO"))->SetAsInteger(servico);
    i->FieldByName(QStringLiteral("SERNOMECOMERCIAL"))->SetAsString(cbServico->currentText());
    i->Post();
    i->ApplyUpdates(0);
    abreItens(inteiroServico(solicitacao(), "ATECODIGO"));
    CalculaTotal();
    pcPagamento->SetActivePage(tsCadastro);
}

void TfrmAteServicoManut::btnCancelarItemClick()
{
    itens()->Cancel();
    pcPagamento->SetActivePage(tsCadastro);
}

void TfrmAteServicoManut::CalculaTotal()
{
    TClientDataSet* i = itens();
    qv::data::Decimal total = qv::data::Decimal::fromInt(0);
    for (i->First(); !i->Eof(); i->Next())
        total += i->FieldByName(QStringLiteral("Calc_ValorTotal"))->AsDecimal();
    TClientDataSet* s = solicitacao();
    if (!editandoServico(s))
        s->Edit();
    s->FieldByName(QStringLiteral("SERVALOR"))->SetAsDecimal(total);
    s->Post();
    s->ApplyUpdates(0);
    s->Edit();
}

void TfrmAteServicoManut::btnPesqPrestadorClick()
{
    int codigo = 0;
    QString nome;
    if (!PesquisaPrestador()(this, codigo, nome) || codigo <= 0)
        return;
    TClientDataSet* s = solicitacao();
    if (!editandoServico(s))
        s->Edit();
    s->FieldByName(QStringLiteral("PROCODIGO"))->SetAsInteger(codigo);
    s->FieldByName(QStringLiteral("PRONOME"))->SetAsString(nome);
    focusNextChild();
}

void TfrmAteServicoManut::btnGerarBoletoClick()
{
    if (bloqueado())
        return;
    TClientDataSet* s = solicitacao();
    const QDate vencimento = s->FieldByName(QStringLiteral("ATEVENCIMENTOBOLETO"))->AsDateTime().date();
    if (!vencimento.isValid() || vencimento < qv::sys::Clock::today().addDays(2)) {
        MensagemErro(QStringLiteral("A data mínima de vencimento do boleto deve ser 2 dias a mais da data atual."),
            QStringLiteral("Atenção"));
        return;
    }
    if (editandoServico(s))
        s->Post();
    if (s->ChangeCount() > 0)
        s->ApplyUpdates(0);
    const int ateCodigo = inteiroServico(s, "ATECODIGO");
    QString retorno;
    bool ok = false;
    {
        Espera espera;
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.GerarBoletoServico(ateCodigo, Sessao.NucCodigo, Sessao.NucCNPJ, Sessao.UsuNome, retorno);
    }
    if (!ok) {
        MensagemErro(retorno, QStringLiteral("Atenção"));
        s->Edit();
        return;
    }
    s->Close();
    s->Open();
    s->Edit();
    mostraBoleto();
}

void TfrmAteServicoManut::lblVisualizarBoletoClick()
{
    const QString base = EnderecoFaturas();
    if (base.isEmpty()) {
        MensagemErro(QStringLiteral("O endereço do serviço de boletos não está configurado (QUILVANE_FATURA_URL)."),
            QStringLiteral("Atenção"));
        return;
    }
    const QString id = solicitacao()->FieldByName(QStringLiteral("ATEBOLETOID"))->AsString().trimmed();
    if (id.isEmpty() || !BoletoGerado())
        return;
    qv::sys::desktop().openDocument(base + QStringLiteral("api/invoice/render/") + QUrl::toPercentEncoding(id));
}

void TfrmAteServicoManut::btnGravarClick(QObject* sender)
{
    TClientDataSet* s = solicitacao();
    if (editandoServico(s))
        s->Post();
    if (s->ChangeCount() > 0)
        s->ApplyUpdates(0);
    TfrmPadraoManut::btnGravarClick(sender);
}

void TfrmAteServicoManut::btnCancelarClick(QObject* sender)
{
    solicitacao()->Cancel();
    solicitacao()->CancelUpdates();
    TfrmPadraoManut::btnCancelarClick(sender);
}

#include "moc_ateservico.cpp"
