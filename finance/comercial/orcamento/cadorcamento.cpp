/*
 * Runs the quote register: a searchable list, and a maintenance tab whose inner tabs are separate
 * objects that use this form as their context. The quote and its seller row sit in two shared
 * datasets that are opened, edited, saved and discarded together, with the order of saving
 * depending on whether the quote is new. bVisualizar decides whether controls are enabled, and
 * must be set before the maintenance page is shown. tipoEmpresa keeps the last accepted company
 * type for comparison, and pendentes_ carries typed values across a refresh of the record.
 */
#include "finance/comercial/orcamento/cadorcamento.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmComercialClient.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/cadclientecrm.h"
#include "finance/comercial/orcamento/acoesorcamento.h"
#include "finance/comercial/orcamento/dadosgeraisorcamento.h"
#include "finance/comercial/orcamento/documentoorcamento.h"
#include "finance/comercial/orcamento/examesorcamento.h"
#include "finance/comercial/orcamento/revisoesorcamento.h"
#include "finance/comercial/orcamento/servicosorcamento.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace ncm = catalogo::ArqComercial;
using CposOrcamento = ncm::cdsOrcamento::Campo;
using qv::data::DataSetState;
using qv::data::TClientDataSet;

namespace {

const QString kAtencaoOrcamento = QStringLiteral("Atenção");

TClientDataSet* vendedoresOrcamento()
{
    return dmArqComercial->cdsVendOrcamento;
}

// A date counts as set when it is a real day (an empty date does not).
bool dataOrcamentoPreenchida(const QVariant& v)
{
    // Day zero of Delphi-style dates counts as empty, so a finishing date stored as 0 does not
    // close the quote for editing.
    return !v.isNull() && v.isValid() && v.toDateTime().isValid() && v.toDateTime().date() > QDate(1899, 12, 30);
}

// What the user types into a quote: kept over a read of the server's record.
const QLatin1String kCamposDigitadosOrcamento[] = {CposOrcamento::CDODESCRICAO, CposOrcamento::CDOOBSERVACAO,
    CposOrcamento::COMDETALHEPAGAMENTO, CposOrcamento::COMVALIDADE, CposOrcamento::CDODTINICIOCONTRATO,
    CposOrcamento::CDOTPEEMPRESA, CposOrcamento::CEPCODIGO, CposOrcamento::CEPRAZAOSOCIAL};

} // namespace

TfrmCadOrcamento::TfrmCadOrcamento(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmCadOrcamento"));
    SetCaption(QStringLiteral("Orçamento"));
    resize(1120, 740);
    cdsOrcamento = dmArqComercial->cdsOrcamento;
    dsDados->SetDataSet(cdsOrcamento);
    qv::finance::MarcaBotoesCadastro(this, 0);
    // The order matters: pesquisa() switches on the item's index, and an index it has no case for
    // searches by razão social.
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("Fantasia"),
        QStringLiteral("CNPJ/CPF")});
    cbxTipoPesquisa->SetItemIndex(PorRazaoSocial);
    cxGridDados->AddColumns({{CposOrcamento::CDONUMERO, QStringLiteral("Orçamento"), 90},
        {CposOrcamento::CDOREVISAO, QStringLiteral("Revisão"), 70}, {CposOrcamento::CDOANO, QStringLiteral("Ano"), 50},
        {CposOrcamento::CDOPCFECHAMENTO, QStringLiteral("% de Fechamento"), 110},
        {CposOrcamento::CEPCNPJ, QStringLiteral("CNPJ do Cliente"), 140},
        {CposOrcamento::CEPRAZAOSOCIAL, QStringLiteral("Razão Social do Cliente"), 380}});

    // The list's own buttons, after "Editar".
    auto* lb = qobject_cast<QHBoxLayout*>(pnlBotoes->layout());
    btnVisualizar
        = Botao(pnlBotoes, "btnVisualizar", QStringLiteral("Visualizar"), 1, &TfrmCadOrcamento::btnVisualizarClick);
    btnOpcoes = BotaoPadrao(pnlBotoes, "btnOpcoes", QStringLiteral("Opções"), 1);
    pmOpcoes = new QMenu(btnOpcoes);
    pmOpcoes->setObjectName(QStringLiteral("pmOpcoes"));
    mnuImprimir = pmOpcoes->addAction(QStringLiteral("Imprimir"));
    mnuImprimir->setObjectName(QStringLiteral("mnuImprimir"));
    mnuGerarRevisao = pmOpcoes->addAction(QStringLiteral("Gerar Revisão"));
    mnuGerarRevisao->setObjectName(QStringLiteral("mnuGerarRevisao"));
    mnuFichaPreCliente = pmOpcoes->addAction(QStringLiteral("Ficha do Pré-Cliente"));
    mnuFichaPreCliente->setObjectName(QStringLiteral("mnuFichaPreCliente"));
    LigaAcao(mnuImprimir, this, &TfrmCadOrcamento::mnuImprimirClick);
    LigaAcao(mnuGerarRevisao, this, &TfrmCadOrcamento::mnuGerarRevisaoClick);
    LigaAcao(mnuFichaPreCliente, this, &TfrmCadOrcamento::mnuFichaPreClienteClick);
    btnOpcoes->SetDropDownMenu(pmOpcoes);
    LigaBotao(ComoBotao(btnOpcoes), this, [this] { qv::ui::AbreMenuBotao(btnOpcoes); });
    // Each button is placed relative to the one before it, so "Visualizar" has to be inserted
    // before its position is asked for.
    lb->insertWidget(lb->indexOf(btnAlterar) + 1, btnVisualizar);
    lb->insertWidget(lb->indexOf(btnVisualizar) + 1, btnOpcoes);

    // The maintenance tab: four inner tabs, "Produtos" with two of its own.
    auto* lm = new QVBoxLayout(pnlManutencao);
    lm->setContentsMargins(0, 0, 0, 0);
    pcOrcamento = new qv::ui::TPageControl(pnlManutencao);
    pcOrcamento->setObjectName(QStringLiteral("pcOrcamento"));
    auto aba = [](qv::ui::TPageControl* pc, const char* nome, const QString& texto) {
        auto* t = new qv::ui::TcxTabSheet(pc, texto);
        t->setObjectName(QLatin1String(nome));
        return t;
    };
    tsDadosGerais = aba(pcOrcamento, "tsDadosGerais", QStringLiteral("Dados Gerais"));
    tsAcoes = aba(pcOrcamento, "tsAcoes", QStringLiteral("Ações"));
    tsProdutos = aba(pcOrcamento, "tsProdutos", QStringLiteral("Produtos"));
    tsRevisoes = aba(pcOrcamento, "tsRevisoes", QStringLiteral("Revisões"));
    auto* lp = new QVBoxLayout(tsProdutos);
    pcProdutos = new qv::ui::TPageControl(tsProdutos);
    pcProdutos->setObjectName(QStringLiteral("pcProdutos"));
    tsServico = aba(pcProdutos, "tsServico", QStringLiteral("Serviço"));
    tsExame = aba(pcProdutos, "tsExame", QStringLiteral("Exame"));
    lp->addWidget(pcProdutos);
    lm->addWidget(pcOrcamento);
    pcOrcamento->SetActivePage(tsDadosGerais);
    pcProdutos->SetActivePage(tsServico);

    // The company type is asked about before any tab loads what it shows.
    connect(pcOrcamento, &qv::ui::TPageControl::OnChange, this, [this] { Protegido([this] { trocaAbaInterna(); }); });
    connect(pcDadosGerais, &qv::ui::TPageControl::OnChange, this,
        [this] { Protegido([this] { depoisDaTrocaExterna(); }); });

    // Built at once, unlike the other tabs, because saving, refreshing and showing a quote use
    // abaDadosGerais without testing it for null.
    abaDadosGerais = new TOrcamentoDadosGerais(this, tsDadosGerais);
    MontaNaPrimeiraVez({tsAcoes}, [this] { abaAcoes = new TOrcamentoAcoes(this, tsAcoes); });
    MontaNaPrimeiraVez({tsProdutos}, [this] {
        abaServicos = new TOrcamentoServicos(this, tsServico);
        abaExames = new TOrcamentoExames(this, tsExame);
    });
    MontaNaPrimeiraVez({tsRevisoes}, [this] { abaRevisoes = new TOrcamentoRevisoes(this, tsRevisoes); });
    // "Produtos": the instalments read again, and the totals when "Serviço" is in front.
    AoMostrar(tsProdutos, [this] {
        // abaServicos is null until "Produtos" has been built for the first time.
        if (!TemOrcamento() || !abaServicos)
            return;
        if (pcProdutos->ActivePage() == tsServico)
            abaServicos->Recalcula();
        else
            abaServicos->ReabreParcelas();
    });
    AoLiberar(tsManutencao, [this](bool liberada) { Liga(btnGravar, liberada); });
}

TfrmCadOrcamento::~TfrmCadOrcamento() = default;

// --- the quote's keys -----------------------------------------------------------------

bool TfrmCadOrcamento::TemOrcamento()
{
    // A row being inserted into an empty list already counts as a quote, although nothing has been
    // posted yet. The key readers below rely on this and give 0, an empty text or the session's
    // núcleo when there is none.
    return cdsOrcamento->Active() && (!cdsOrcamento->IsEmpty() || qv::data::Editando(cdsOrcamento));
}

int TfrmCadOrcamento::Numero()
{
    return TemOrcamento() ? ncm::cdsOrcamento(cdsOrcamento).CDONUMERO()->AsInteger() : 0;
}

int TfrmCadOrcamento::Ano()
{
    // The year is stored as text: "05" reads as 5 and text that is no number as 0. Writing it back
    // therefore goes through AnoOrcamento(), as carregaVendedor() does.
    return TemOrcamento() ? ncm::cdsOrcamento(cdsOrcamento).CDOANO()->AsString().toInt() : 0;
}

int TfrmCadOrcamento::Revisao()
{
    return TemOrcamento() ? ncm::cdsOrcamento(cdsOrcamento).CDOREVISAO()->AsInteger() : 0;
}

int TfrmCadOrcamento::NucCodigo()
{
    return TemOrcamento() ? ncm::cdsOrcamento(cdsOrcamento).NUCCODIGO()->AsInteger() : Sessao.NucCodigo;
}

int TfrmCadOrcamento::CepCodigo()
{
    return TemOrcamento() ? ncm::cdsOrcamento(cdsOrcamento).CEPCODIGO()->AsInteger() : 0;
}

QString TfrmCadOrcamento::RazaoSocial()
{
    return TemOrcamento() ? ncm::cdsOrcamento(cdsOrcamento).CEPRAZAOSOCIAL()->AsString() : QString();
}

int TfrmCadOrcamento::Vendedor()
{
    // A seller row just appended is not posted yet, so the editing state is accepted too; 0 means
    // no seller.
    return qv::data::TemLinhas(vendedoresOrcamento()) || qv::data::Editando(vendedoresOrcamento())
        ? ncm::cdsVendOrcamento(vendedoresOrcamento()).USUVENDCODIGO()->AsInteger()
        : 0;
}

int TfrmCadOrcamento::Codigo() const
{
    return const_cast<TfrmCadOrcamento*>(this)->Numero();
}

bool TfrmCadOrcamento::Gravado()
{
    // A new quote has number 0 until saving and refreshing bring its number, so anything above 0
    // is stored.
    return Numero() > 0;
}

bool TfrmCadOrcamento::Ativo(bool)
{
    return true;
}

void TfrmCadOrcamento::Edita()
{
    if (cdsOrcamento->Active() && !qv::data::Editando(cdsOrcamento))
        cdsOrcamento->Edit();
}

// --- the list ---------------------------------------------------------------------------

void TfrmCadOrcamento::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    // The session user's discount limit, for the line dialogs.
    qv::data::Reabre(
        dmArqComercial->cdsConsultaUsuario, {{ncm::cdsConsultaUsuario::Param::USUCODIGO, Sessao.UsuCodigo}});
    pesquisa();
}

// Fills the one criterion that belongs to the chosen kind and leaves the others at 0 or empty.
// Searching by code, "123" looks for 123, while "12a" does not convert and looks for 0.
void TfrmCadOrcamento::pesquisa()
{
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    const QString t = edtPesquisa->text().trimmed();
    int numero = 0;
    QString razao, fantasia, cnpj;
    switch (cbxTipoPesquisa->ItemIndex()) {
    case PorCodigo: {
        bool ok = false;
        numero = t.toInt(&ok);
        if (!ok)
            numero = 0;
        break;
    }
    case PorFantasia:
        fantasia = t;
        break;
    case PorCNPJ:
        cnpj = t;
        break;
    default:
        razao = t;
        break;
    }
    dmArqComercial->MontaSQLOrcamento(numero, Sessao.NucCodigo, 0, 0, razao, fantasia, cnpj);
    cdsOrcamento->Open();
}

void TfrmCadOrcamento::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    pesquisa();
}

// Loads the seller row of the current quote, so the quote must already be inserted or selected.
// With edita it always ends in an insert or an edit, ready for the seller to be chosen.
void TfrmCadOrcamento::carregaVendedor(bool edita)
{
    TClientDataSet* v = vendedoresOrcamento();
    // Changes left over from the quote shown before must not be sent along with this one.
    if (v->Active())
        v->CancelUpdates();
    dmArqComercial->MontaSQLVendOrcamento(Numero(), NucCodigo(), Ano());
    v->Open();
    if (!dmArqComercial->cdsPesqVendedor->Active())
        dmArqComercial->cdsPesqVendedor->Open();
    if (!edita)
        return;
    if (v->IsEmpty()) {
        // A quote without its seller row gets one to be chosen.
        v->Append();
        const ncm::cdsVendOrcamento vo(v);
        // For a new quote this is still 0; gravaNovo() writes the real number once the quote is
        // stored.
        vo.CDONUMERO()->SetAsInteger(Numero());
        vo.CDOANO()->SetAsString(TdmArqComercial::AnoOrcamento(Ano()));
    } else {
        v->Edit();
    }
}

void TfrmCadOrcamento::abreManutencao(bool visualizar)
{
    // Set before the page changes, because depoisDaTrocaExterna() and the handlers registered by
    // AoLiberar() read it when the page is shown.
    bVisualizar = visualizar;
    if (visualizar)
        BloquearEdicao();
    else
        LiberarEdicao();
    pcDadosGerais->SetActivePage(tsManutencao);
}

void TfrmCadOrcamento::btnIncluirClick(QObject*)
{
    // Inserting needs an open dataset, and the seller is loaded after the insert so that it is
    // read with the new row's keys.
    if (!cdsOrcamento->Active())
        pesquisa();
    cdsOrcamento->Insert();
    carregaVendedor(true);
    abreManutencao(false);
}

void TfrmCadOrcamento::btnAlterarClick(QObject*)
{
    if (!qv::data::TemLinhas(cdsOrcamento)) {
        MsgInformacao(QStringLiteral("Não existem registros para Editar!"));
        return;
    }
    // A quote with a finishing date is never put into edit here; the user can only go on to view
    // it.
    if (dataOrcamentoPreenchida(qv::data::ValorAtual(cdsOrcamento, CposOrcamento::CDODATAFINALIZACAO))) {
        if (MsgConfirma(QStringLiteral("Não é possível Editar um registro já encerrado!\rDeseja Visualizar?")))
            btnVisualizarClick();
        return;
    }
    cdsOrcamento->Edit();
    carregaVendedor(true);
    abreManutencao(false);
}

void TfrmCadOrcamento::btnVisualizarClick()
{
    if (!qv::data::TemLinhas(cdsOrcamento)) {
        MsgInformacao(QStringLiteral("Não existem registros para serem Editados!"));
        return;
    }
    // No Edit() on either dataset: the quote and its seller stay in browse state, so leaving the
    // tab asks nothing.
    carregaVendedor(false);
    abreManutencao(true);
}

void TfrmCadOrcamento::cxGridDadosDBTableView1DblClick(QObject* sender)
{
    TfrmPadraoCadastro::cxGridDadosDBTableView1DblClick(sender);
}

// --- the tabs -----------------------------------------------------------------------------

void TfrmCadOrcamento::pcDadosGeraisPageChanging(QObject*, bool& allowChange)
{
    allowChange = true;
    // Going back to the list while editing needs a confirmation, and then both datasets are
    // discarded; refusing keeps the page and the edits. Going to the maintenance tab needs a row
    // or an insert in progress.
    if (pcDadosGerais->ChangingTo() == tsCadastro) {
        if (!qv::data::Editando(cdsOrcamento))
            return;
        if (!MsgConfirma(QStringLiteral("Você está editando os dados e se trocar\rde guia irá perder todas as "
                                        "alterações, deseja trocar de guia?"))) {
            allowChange = false;
            return;
        }
        DescartaAoSair();
    } else if (pcDadosGerais->ChangingTo() == tsManutencao) {
        if (!cdsOrcamento->Active() || (!qv::data::Editando(cdsOrcamento) && !qv::data::TemLinhas(cdsOrcamento))) {
            MsgInformacao(QStringLiteral("Não existem registros para serem Editados!"));
            allowChange = false;
        }
    }
}

void TfrmCadOrcamento::depoisDaTrocaExterna()
{
    // The starting point for trocaAbaInterna(), which detects a changed company type by comparing
    // the field with this value.
    if (cdsOrcamento->Active() && TemOrcamento())
        tipoEmpresa = ncm::cdsOrcamento(cdsOrcamento).CDOTPEEMPRESA()->AsInteger();
    if (pcDadosGerais->ActivePage() != tsManutencao)
        return;
    // Reached by its tab, not by "Novo", "Editar" or "Visualizar": the quote only shown.
    if (!qv::data::Editando(cdsOrcamento) && !bVisualizar) {
        carregaVendedor(false);
        bVisualizar = true;
        BloquearEdicao();
    }
    mostraManutencao();
}

void TfrmCadOrcamento::mostraManutencao()
{
    if (!TemOrcamento())
        return;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    abaDadosGerais->ReabreContatos();
    TClientDataSet* pv = dmArqComercial->cdsPesqVendedor;
    // Closed and opened so that the choice of sellers is read again for each quote shown.
    pv->Close();
    pv->Open();
    abaDadosGerais->PintaStatus();
    // Returning to the first inner tab is the program's own change, so trocaAbaInterna() must not
    // take it for the user's and ask about the type.
    trocandoTipo_ = true;
    const auto volta = qScopeGuard([this] { trocandoTipo_ = false; });
    pcOrcamento->SetActivePage(tsDadosGerais);
    // The service lines are read where they are shown: "Produtos" reads them
    // with the instalments for its totals (reading them here too would read
    // them twice on the way there).
}

// Asks once when the company type was changed and an inner tab is switched. With type 1 accepted
// and 2 chosen, a refusal writes 1 back, while a confirmation makes 2 the accepted type, so the
// next switch asks nothing.
void TfrmCadOrcamento::trocaAbaInterna()
{
    if (trocandoTipo_ || !TemOrcamento())
        return;
    const ncm::cdsOrcamento o(cdsOrcamento);
    const int atual = o.CDOTPEEMPRESA()->AsInteger();
    if (atual == tipoEmpresa)
        return;
    if (!MsgConfirma(QStringLiteral("Deseja salvar a alteração do tipo da empresa?"))) {
        // Only the type goes back; the other edits stay.
        Edita();
        // With no earlier type the field is cleared, so it returns to null instead of holding 0.
        if (tipoEmpresa > 0)
            o.CDOTPEEMPRESA()->SetAsInteger(tipoEmpresa);
        else
            o.CDOTPEEMPRESA()->Clear();
        return;
    }
    tipoEmpresa = atual;
    // A quote never saved keeps the type for its "Gravar" (which sends it too):
    // saving it here would store a quote without its checks and its seller.
    if (Numero() < 1)
        return;
    if (!aplicaOrcamento())
        return;
    // A successful save leaves the dataset in browse state, so the edit is resumed before the type
    // is sent for the pre-client as well.
    Edita();
    AtualizarTipoEmpresa(atual, CepCodigo());
}

// Sends the type to the server and reports a failure itself, which is why its callers ignore the
// result. The inner block destroys the proxy before the message is shown.
bool TfrmCadOrcamento::AtualizarTipoEmpresa(int pTipoEmpresa, int pCepCodigo)
{
    QString retorno;
    bool ok = false;
    {
        TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.AtualizaOrcamento(pTipoEmpresa, pCepCodigo, retorno);
    }
    if (!ok)
        MensagemErro(retorno, kAtencaoOrcamento);
    return ok;
}

// --- editing on and off ---------------------------------------------------------------------

void TfrmCadOrcamento::AoLiberar(qv::ui::TTabSheet* aba, std::function<void(bool)> liga)
{
    // The callback is kept for later mode changes, run again whenever its tab is shown, and run
    // once now. A tab built late, after the mode was set, therefore still starts with the right
    // state.
    liberacoes_.push_back(liga);
    AoMostrar(aba, [this, liga] { liga(!bVisualizar); });
    liga(!bVisualizar);
}

void TfrmCadOrcamento::Liga(QWidget* controle, bool liberado)
{
    if (!controle)
        return;
    controle->setEnabled(liberado);
    auto* b = qobject_cast<qv::ui::TcxButton*>(controle);
    if (!b)
        return;
    if (!liberado) {
        // The colour is remembered on the first lock only. A second lock would find the grey
        // already in place and store that, and unlocking could no longer bring the real colour
        // back.
        if (!coresBotoes_.contains(b))
            coresBotoes_.insert(b, b->palette().color(QPalette::Active, QPalette::ButtonText));
        b->SetCaptionColor(QColor(0x80, 0x80, 0x80));
    } else if (coresBotoes_.contains(b)) {
        // take() also forgets the entry, so the next lock records the colour the button has by
        // then.
        b->SetCaptionColor(coresBotoes_.take(b));
    }
}

void TfrmCadOrcamento::aplicaEdicao(bool liberada)
{
    // Only tabs already built have registered here; the others read bVisualizar when they
    // register.
    for (const auto& liga : liberacoes_)
        liga(liberada);
}

void TfrmCadOrcamento::BloquearEdicao()
{
    aplicaEdicao(false);
}

void TfrmCadOrcamento::LiberarEdicao()
{
    aplicaEdicao(true);
}

// --- "Gravar" ---------------------------------------------------------------------------------

bool TfrmCadOrcamento::aplicaOrcamento()
{
    // Posts and sends the quote. ApplyUpdates(0) tolerates no error and returns how many there
    // were, so above 0 means refused. On success the dataset is left in browse state and callers
    // that go on editing must call Edit() again.
    if (qv::data::Editando(cdsOrcamento))
        cdsOrcamento->Post();
    if (cdsOrcamento->ApplyUpdates(0) > 0) {
        // Refused (the data module said why): the quote stays to be corrected.
        cdsOrcamento->Edit();
        return false;
    }
    // Brings in what the server filled in, such as the number of a new quote, which gravaNovo()
    // copies to the seller row.
    cdsOrcamento->RefreshRecord();
    return true;
}

// Stores the quote first, since the seller row needs its number, and takes it back if the seller
// is refused. After a complete save both datasets are in browse state; a false result leaves the
// user in an insert or an edit.
bool TfrmCadOrcamento::gravaNovo()
{
    // What the user typed, to be put back if the seller is refused.
    QVariantMap digitado;
    for (int i = 0; i < cdsOrcamento->FieldCount(); ++i) {
        qv::data::TField* f = cdsOrcamento->Field(i);
        // Only stored fields are kept, as calculated and lookup values are not written back by
        // hand.
        if (f->Kind() == qv::data::FieldKind::Data)
            digitado.insert(f->FieldName(), f->Value());
    }
    if (!aplicaOrcamento())
        return false;
    const ncm::cdsOrcamento o(cdsOrcamento);
    const ncm::cdsVendOrcamento v(vendedoresOrcamento());
    if (!qv::data::Editando(v.get()))
        v->Edit();
    v.CDONUMERO()->SetAsInteger(o.CDONUMERO()->AsInteger());
    v.CDOANO()->SetAsString(o.CDOANO()->AsString());
    v->Post();
    if (v->ApplyUpdates(0) == 0)
        return true;
    // The seller was refused (the data module said why): the quote just stored
    // goes again, and the screen is back where the user was, nothing stored.
    cdsOrcamento->Delete();
    // If the quote cannot be removed either, it stays stored: the deletion is undone locally and
    // both rows go back into edit, so the next save takes the path of gravaEdicao().
    if (cdsOrcamento->ApplyUpdates(0) > 0) {
        cdsOrcamento->CancelUpdates();
        cdsOrcamento->Edit();
        v->Edit();
        return false;
    }
    // A fresh row, not an edit, so that gravaOrcamento() sees an insert and treats the next
    // attempt as a new quote.
    cdsOrcamento->Append();
    for (auto it = digitado.cbegin(); it != digitado.cend(); ++it) {
        // The number belonged to the removed quote and must be given anew; null values need no
        // writing in an empty row.
        if (it.key() == CposOrcamento::CDONUMERO || it.value().isNull())
            continue;
        cdsOrcamento->FieldByName(it.key())->SetValue(it.value());
    }
    v->Edit();
    v.CDONUMERO()->SetAsInteger(0);
    return false;
}

bool TfrmCadOrcamento::gravaEdicao()
{
    // The seller first: refused, nothing of the quote is stored either.
    const ncm::cdsOrcamento o(cdsOrcamento);
    const ncm::cdsVendOrcamento v(vendedoresOrcamento());
    if (qv::data::Editando(v.get())) {
        v.CDONUMERO()->SetAsInteger(o.CDONUMERO()->AsInteger());
        v.CDOANO()->SetAsString(o.CDOANO()->AsString());
        v->Post();
    }
    // Without changes the server is not called at all; a refusal reopens the seller row and
    // returns before the quote is sent.
    if (v->ChangeCount() > 0 && v->ApplyUpdates(0) > 0) {
        v->Edit();
        return false;
    }
    if (!aplicaOrcamento()) {
        // aplicaOrcamento() has already put the quote back into edit; the seller row follows,
        // unless there is none to edit.
        if (v->Active() && !v->IsEmpty())
            v->Edit();
        return false;
    }
    return true;
}

bool TfrmCadOrcamento::gravaOrcamento()
{
    // The state has to be read before anything is posted, since Post() ends the insert. An
    // appended row is in the same state as an inserted one.
    return cdsOrcamento->State() == DataSetState::Insert ? gravaNovo() : gravaEdicao();
}

void TfrmCadOrcamento::btnGravarClick(QObject*)
{
    if (!cdsOrcamento->Active() || bVisualizar)
        return;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    NormalizaEdits();
    const ncm::cdsOrcamento o(cdsOrcamento);
    auto recusa = [this](const QString& texto, QWidget* foco) {
        MensagemErro(texto, kAtencaoOrcamento);
        // The page is brought forward before focusing, because a control on a hidden page cannot
        // take the focus.
        pcOrcamento->SetActivePage(tsDadosGerais);
        qv::finance::Foca(foco);
    };
    if (o.CDODESCRICAO()->AsString().trimmed().isEmpty()) {
        recusa(QStringLiteral("É necessário informar uma Descrição válida!"), abaDadosGerais->edtDescricao);
        return;
    }
    if (Vendedor() <= 0) {
        recusa(QStringLiteral("É necessário informar um Vendedor Responsável!"), abaDadosGerais->lcbVendedor);
        return;
    }
    if (o.CEPCODIGO()->AsInteger() <= 0) {
        recusa(QStringLiteral("É necessário informar um Cliente para o Orçamento!"), abaDadosGerais->btnPesqCliente);
        return;
    }
    // On refusal the user stays on the maintenance tab, with the rows in edit again.
    if (!gravaOrcamento())
        return;
    // Both values are read while the saved quote is still the current row, before the page
    // changes.
    const int tipo = o.CDOTPEEMPRESA()->AsInteger();
    const int cliente = o.CEPCODIGO()->AsInteger();
    pcDadosGerais->SetActivePage(tsCadastro);
    // No type chosen: nothing to store for the pre-client.
    if (tipo > 0)
        AtualizarTipoEmpresa(tipo, cliente);
}

void TfrmCadOrcamento::DescartaAoSair()
{
    TfrmPadraoCadastro::DescartaAoSair();
    TClientDataSet* v = vendedoresOrcamento();
    if (v->Active()) {
        // Cancel() drops the row still being edited and CancelUpdates() the changes already posted
        // locally, so neither reaches the next quote.
        v->Cancel();
        v->CancelUpdates();
    }
}

void TfrmCadOrcamento::btnCancelarClick(QObject*)
{
    // Discarding first means that no edit is open when the list page is asked for. A quote only
    // viewed has nothing to discard.
    if (!bVisualizar)
        DescartaAoSair();
    pcDadosGerais->SetActivePage(tsCadastro);
}

// --- what a line or an action needs -----------------------------------------------------------

bool TfrmCadOrcamento::ConfereInclusao(const TextosInclusao& textos)
{
    // Checks seller, client and number in that order. A stored quote, number 1 or above, passes at
    // once; a new one, number 0, is saved after confirmation because lines and actions need its
    // number.
    if (Vendedor() <= 0) {
        MsgInformacao(textos.semVendedor);
        return false;
    }
    if (CepCodigo() <= 0) {
        MsgInformacao(textos.semCliente);
        return false;
    }
    if (Numero() >= 1)
        return true;
    if (!MsgConfirma(textos.gravar))
        return false;
    NormalizaEdits();
    // Stored with its seller row as "Gravar" stores them, then back into edit.
    if (!gravaOrcamento())
        return false;
    cdsOrcamento->Edit();
    vendedoresOrcamento()->Edit();
    // The save has read the record again, so the type to compare with is taken anew.
    tipoEmpresa = ncm::cdsOrcamento(cdsOrcamento).CDOTPEEMPRESA()->AsInteger();
    return true;
}

// Reads the server's record without losing what was typed: the editable fields go to pendentes_
// before the edit is cancelled. A second call finds no edit open and leaves pendentes_ alone, so
// DepoisDaAcao() can refresh again and still put the values back.
void TfrmCadOrcamento::RefrescaOrcamento()
{
    if (!TemOrcamento())
        return;
    if (qv::data::Editando(cdsOrcamento)) {
        pendentes_.clear();
        for (QLatin1String campo : kCamposDigitadosOrcamento)
            pendentes_.insert(campo, cdsOrcamento->FieldByName(campo)->Value());
        cdsOrcamento->Cancel();
    }
    cdsOrcamento->RefreshRecord();
    abaDadosGerais->PintaStatus();
}

// Below 100, for instance at 60, editing resumes with the kept values. At 100 the quote is closed,
// so the edits are dropped and the list is shown.
void TfrmCadOrcamento::DepoisDaAcao()
{
    RefrescaOrcamento();
    const ncm::cdsOrcamento o(cdsOrcamento);
    if (o.CDOPCFECHAMENTO()->AsInteger() < 100) {
        if (!bVisualizar) {
            Edita();
            for (auto it = pendentes_.cbegin(); it != pendentes_.cend(); ++it) {
                qv::data::TField* f = cdsOrcamento->FieldByName(it.key());
                // Only values that differ are written, so an unchanged field is not touched.
                if (f->Value() != it.value())
                    f->SetValue(it.value());
            }
        }
        pendentes_.clear();
        return;
    }
    // Closed: the list read again and shown on the quote.
    pendentes_.clear();
    // Copied because the new search replaces the rows that o reads from.
    const int numero = o.CDONUMERO()->AsInteger();
    const QString ano = o.CDOANO()->AsString();
    const int revisao = o.CDOREVISAO()->AsInteger();
    DescartaAoSair();
    pcDadosGerais->SetActivePage(tsCadastro);
    pesquisa();
    // o reads whichever row is current, so it follows the loop. Number, year and revision must all
    // match; if the search no longer contains the quote, the loop simply ends after the last row.
    for (cdsOrcamento->First(); !cdsOrcamento->Eof(); cdsOrcamento->Next())
        if (o.CDONUMERO()->AsInteger() == numero && o.CDOANO()->AsString() == ano
            && o.CDOREVISAO()->AsInteger() == revisao)
            break;
}

// --- "Excluir" and "Opções" -----------------------------------------------------------------

void TfrmCadOrcamento::btnExcluirClick(QObject*)
{
    if (!qv::data::TemLinhas(cdsOrcamento)) {
        MsgInformacao(QStringLiteral("Não existem registros para serem Excluídos!"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja excluir o registro?")))
        return;
    QString retorno;
    bool ok = false;
    {
        // The block ends the busy cursor and the proxy before a possible error message.
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.ExcluirOrcamento(Numero(), Ano(), NucCodigo(), retorno);
    }
    if (!ok) {
        MensagemErro(QStringLiteral("Problemas para excluir o orçamento: ") + retorno, kAtencaoOrcamento);
        return;
    }
    // The server did the deletion, so the local rows are read again instead of being deleted here.
    // The search box is not consulted, as pesquisa() is not called.
    cdsOrcamento->Close();
    cdsOrcamento->Open();
}

void TfrmCadOrcamento::mnuImprimirClick()
{
    qv::finance::comercial::ImprimirOrcamento();
}

void TfrmCadOrcamento::mnuGerarRevisaoClick()
{
    qv::finance::comercial::GerarRevisaoOrcamento();
}

void TfrmCadOrcamento::mnuFichaPreClienteClick()
{
    // CepCodigo() is also 0 when no quote is selected, so that case ends here too.
    if (CepCodigo() <= 0) {
        MsgInformacao(QStringLiteral("Orçamento não possui Pré-Cliente relacionado!"));
        return;
    }
    TfrmCadClienteCRM::ImprimirFichaPreCliente(CepCodigo());
}

#include "moc_cadorcamento.cpp"
