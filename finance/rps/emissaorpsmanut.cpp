/*
 * Edits one provisional service receipt (RPS): its taker, note data, values, taxes and service.
 * Nearly everything is bound to the current row of the finance module's cdsEmissaoRPS, and the
 * searches copy what was picked into that row. The nature of the operation is the exception: its
 * combo box is loaded by mostraNatureza and written back just before the save. Taxes are computed
 * by the shared qv::finance::rps routines when the taker changes, on "Calcular", and again in
 * AntesDeAplicar, so that the stored amounts match the values being saved. Valida checks that the
 * required parts are filled in.
 */
#include "finance/rps/emissaorpsmanut.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/rps/pesquisas.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/pesquisas/empresapesquisa.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nf = catalogo::ArqFinanceiro;
namespace nc = catalogo::ArqConsulta;
namespace ne = catalogo::ArqAdmCadEmpresa;
using C = nf::cdsEmissaoRPS::Campo;
using qv::finance::rps::ResultadoImposto;

namespace {

// An exclusive limit: Valida refuses a text of this size, so the longest accepted has 1999
// characters.
constexpr int kTamanhoDescricao = 2000;

// The taxes as the note's text names them ("ISS: 9,60"); their labels drop the colon.
enum Imposto { Iss, Pis, Csll, Cofins, Inss, Irrf };
// The enum value is the index into the list, so both must keep the same order. The list is static,
// which keeps the returned reference valid.
const QString& prefixo(Imposto i)
{
    static const QStringList p{QStringLiteral("ISS: "), QStringLiteral("PIS: "), QStringLiteral("CSLL: "),
        QStringLiteral("COFINS: "), QStringLiteral("INSS: "), QStringLiteral("IRRF: ")};
    return p[i];
}
// Drops the last two characters, colon and blank: "ISS: " becomes "ISS".
QString rotulo(Imposto i)
{
    return prefixo(i).chopped(2);
}

// A typed view made anew on each call over the one shared set, so the methods below work on the
// same current row.
nf::cdsEmissaoRPS rps()
{
    return nf::cdsEmissaoRPS(dmArqFinanceiro->cdsEmissaoRPS);
}

QGroupBox* grupo(QWidget* pai, const char* nome, const QString& titulo)
{
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(QLatin1String(nome));
    return g;
}

// An edit the user reads but does not type into; the tidying of names leaves
// it alone (tag 1), so that what the server gave is shown and kept as it is.
void leitura(qv::ui::TDBEdit* e)
{
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    qv::ui::SetTag(e, 1);
}

// The same lock for a field that a panel created; a name without a TDBEdit is ignored.
void leitura(TPainelCampos& campos, const QString& campo)
{
    if (auto* e = campos.Controle<qv::ui::TDBEdit>(campo))
        leitura(e);
}

} // namespace

// The position in this list, not the printed number, is what the row stores: "01" is saved as 0
// and "06" as 5. Reordering or inserting entries would change the meaning of rows already saved.
const QStringList& TfrmEmissaoRPSManut::NaturezasOperacao()
{
    static const QStringList naturezas{QStringLiteral("01 – Tributação no municipio"),
        QStringLiteral("02 – Tributação fora do municipio"), QStringLiteral("03 – Isenção"),
        QStringLiteral("04 – Imune"), QStringLiteral("05 – Exigibilidade suspensa por decisão judicial"),
        QStringLiteral("06 – Exigibilidade suspensa por procedimento administrativo.")};
    return naturezas;
}

// Builds the groups from top to bottom, each with its own field panel. The panels look up their
// controls by field name once Monta has run, and fields the user must not type into are locked
// after that.
TfrmEmissaoRPSManut::TfrmEmissaoRPSManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqFinanceiro->dsEmissaoRPS, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmEmissaoRPSManut"));
    SetCaption(QStringLiteral("Manutenção - Recibo Provisório de Serviço RPS"));
    resize(1040, 760);

    // Money as the note shows it.
    const nf::cdsEmissaoRPS r = rps();
    // The format is set on the fields themselves, so it also shapes the DisplayText that
    // btnAddDescClick copies into the note's description. The ISS rate is left out because it is a
    // percentage, not money.
    for (qv::data::TField* f : {r.RPSVALORSERVICO(), r.RPSVALORDEDUCOES(), r.RPSOUTRASRETENCOES(), r.RPSBASECALCULO(),
             r.RPSDESCONTOINCON(), r.RPSDESCONTOCOND(), r.RPSVALORLIQUIDONFSE(), r.RPSVALORISS(), r.RPSVALORPIS(),
             r.RPSVALORCSSL(), r.RPSVALORCOFINS(), r.RPSVALORINSS(), r.RPSVALORIR()})
        f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    const nf::cdsNotaAcumulado acumulado(dmArqFinanceiro->cdsNotaAcumulado);

    auto* lay = new QGridLayout(Panel2);
    lay->setContentsMargins(8, 8, 8, 4);

    // The taker.
    gbTomador = grupo(Panel2, "gbTomador", QStringLiteral("Identificação do Tomador"));
    auto* tomador = new TPainelCampos(gbTomador, dsLinha, 6);
    btnPesquisarCliente = Botao(gbTomador, "btnPesquisarCliente", QStringLiteral("Pesquisar"), 1,
        &TfrmEmissaoRPSManut::btnPesquisarClienteClick);
    btnPesquisarCliente->setIcon(imgPadrao16(1));
    // Linked by hand so that the search button can share its cell; the other taker fields are
    // created by Campo.
    auto* edtEmpresa = tomador->Liga<qv::ui::TDBEdit>("edtEMPRAZAOSOCIAL", C::EMPRAZAOSOCIAL.data());
    tomador->Widget(QStringLiteral("Empresa"), tomador->Lado({edtEmpresa, btnPesquisarCliente}), 4)
        .Campo({C::EMPDDD, QStringLiteral("DDD"), 3})
        .Campo({C::EMPTELEFONE, QStringLiteral("Telefone"), 10})
        .Quebra()
        .Campo({C::EMPENDTIPOLOC, QStringLiteral("Tipo"), 8})
        .Campo({C::EMPENDLOC, QStringLiteral("Endereço"), 30}, 3)
        .Campo({C::EMPENDNUMEROLOC, QStringLiteral("Número"), 6})
        .Campo({C::EMPENDCOMPLOC, QStringLiteral("Complemento"), 12})
        .Quebra()
        .Campo({C::EMPENDBAIRROLOC, QStringLiteral("Bairro"), 16}, 2)
        .Campo({C::EMPENDCIDADELOC, QStringLiteral("Cidade"), 16}, 2)
        .Campo({C::EMPENDESTADOLOC, QStringLiteral("UF"), 3})
        .Campo({C::EMPENDCEPLOC, QStringLiteral("CEP"), 9});
    tomador->Monta();
    edtEmpresa->setMinimumWidth(360);
    leitura(edtEmpresa);
    // The taker's data is a copy of the company's register. It changes through CarregaTomadorRPS
    // and is locked here, so the address cannot drift from the company chosen.
    for (const auto& campo : {C::EMPDDD, C::EMPTELEFONE, C::EMPENDTIPOLOC, C::EMPENDLOC, C::EMPENDNUMEROLOC,
             C::EMPENDCOMPLOC, C::EMPENDBAIRROLOC, C::EMPENDCIDADELOC, C::EMPENDESTADOLOC, C::EMPENDCEPLOC})
        leitura(*tomador, campo);
    lay->addWidget(gbTomador, 0, 0, 1, 2);

    // The note's data.
    gbNota = grupo(Panel2, "gbNota", QStringLiteral("Dados da Nota Fiscal de Serviço"));
    auto* nota = new TPainelCampos(gbNota, dsLinha, 6);
    btnPesqCidadeServico
        = Botao(gbNota, "btnPesqCidadeServico", QString(), 1, &TfrmEmissaoRPSManut::btnPesqCidadeServicoClick);
    btnPesqCidadeServico->setIcon(imgPadrao16(1));
    btnPesqCidadeServico->setToolTip(QStringLiteral("Pesquisar Cliente"));
    btnSelSerie = Botao(gbNota, "btnSelSerie", QString(), 1, &TfrmEmissaoRPSManut::btnSelSerieClick);
    btnSelSerie->setIcon(imgPadrao16(1));
    btnSelSerie->setToolTip(QStringLiteral("Selecionar Série"));
    auto* edtCidade = nota->Liga<qv::ui::TDBEdit>("edtMUNMUNICIPIO", C::MUNMUNICIPIO.data());
    auto* edtSerie = nota->Liga<qv::ui::TDBEdit>("edtRPSSERIE", C::RPSSERIE.data());
    // Not bound to a field: a choice made here reaches the row in AntesDeAplicar and not before.
    // It starts with nothing selected until FormShow loads the stored value.
    cbNaturezaOperacao = new qv::ui::TComboBox(gbNota);
    cbNaturezaOperacao->setObjectName(QStringLiteral("cbNaturezaOperacao"));
    cbNaturezaOperacao->SetStyleList(true);
    cbNaturezaOperacao->SetItems(NaturezasOperacao());
    cbNaturezaOperacao->SetItemIndex(-1);
    nota->Campo({C::RPSCODIGOTRIBMUNICIPIO, QStringLiteral("Tributação"), 10})
        .Campo({C::RPSEMISSAO, QStringLiteral("Emissão"), 0, {}, TipoCampo::Data})
        .Campo({C::RPSEMISSAONOTA, QStringLiteral("Emissão da nota"), 0, {}, TipoCampo::Data})
        .Widget(QStringLiteral("Natureza da Operação"), cbNaturezaOperacao, 3)
        .Quebra()
        .Widget(QStringLiteral("Cidade do Serviço"), nota->Lado({edtCidade, btnPesqCidadeServico}), 3)
        .Campo({C::RPSCIDADESERVICO, QStringLiteral("Cod. IBGE"), 8})
        .Campo({C::RPSNUMERO, QStringLiteral("Número"), 8})
        .Widget(QStringLiteral("Série"), nota->Lado({edtSerie, btnSelSerie}));
    nota->Monta();
    edtCidade->setMinimumWidth(280);
    // City and its code change together through the city search, number and series through the
    // series button; typing into one alone would separate the pairs.
    leitura(edtCidade);
    leitura(edtSerie);
    leitura(*nota, C::RPSCIDADESERVICO);
    leitura(*nota, C::RPSNUMERO);
    lay->addWidget(gbNota, 1, 0, 1, 2);

    // The values.
    gbValores = grupo(Panel2, "gbValores", QStringLiteral("Valores"));
    auto* valores = new TPainelCampos(gbValores, dsLinha, 4);
    valores->Campo({C::RPSVALORSERVICO, QStringLiteral("Valor do Serviços"), 14})
        .Campo({C::RPSVALORDEDUCOES, QStringLiteral("Deduções"), 14})
        .Campo({C::RPSOUTRASRETENCOES, QStringLiteral("Outras Retenções"), 14})
        .Campo({C::RPSALIQUOTA, QStringLiteral("Alíquota ISS %"), 10})
        .Quebra()
        .Campo({C::RPSDESCONTOINCON, QStringLiteral("Desc. Incondicionado"), 14})
        .Campo({C::RPSDESCONTOCOND, QStringLiteral("Desc. Cond."), 14})
        .Campo({C::RPSBASECALCULO, QStringLiteral("Base Calculo"), 14})
        .Campo({C::RPSVALORLIQUIDONFSE, QStringLiteral("Valor Liquido"), 14})
        .Quebra()
        .Campo({C::RPSMAOOBRA, QStringLiteral("Mão de Obra"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}});
    valores->Monta();
    edtRPSVALORSERVICO = valores->Controle<qv::ui::TDBEdit>(C::RPSVALORSERVICO);
    // Base and net value are shown but not typed; the net value is the one AntesDeAplicar tests
    // after the computation.
    leitura(*valores, C::RPSBASECALCULO);
    leitura(*valores, C::RPSVALORLIQUIDONFSE);
    lay->addWidget(gbValores, 2, 0, 1, 2);

    // The taxes: amount, "Reter" and "Deduzir", rate.
    gbImposto = grupo(Panel2, "gbImposto", QStringLiteral("Imposto"));
    auto* imposto = new TPainelCampos(gbImposto, dsLinha, 4);
    // The Latin-1 copy of the field name is a temporary that lives until Marca returns, so the
    // pointer is good for the call alone.
    const auto marca = [&](const char* nome, const QString& texto, const QString& campo) {
        return imposto->Marca(nome, texto, campo.toLatin1().constData(), gbImposto);
    };
    // One line of the tax group. An empty cobra means the tax has neither "Deduzir" nor a rate of
    // its own.
    struct Tributo {
        const char* nome;
        QString rotulo, valor, retem, cobra, aliquota;
    };
    // ISS has the last two empty: its rate is RPSALIQUOTA, edited among the values above.
    const Tributo tributos[] = {
        {"Iss", rotulo(Iss), C::RPSVALORISS, C::RPSRETEMISS, {}, {}},
        {"Pis", rotulo(Pis), C::RPSVALORPIS, C::RPSRETEMPIS, C::RPSCOBRAPIS, C::RPSALIQPIS},
        {"Cssl", rotulo(Csll), C::RPSVALORCSSL, C::RPSRETEMCSSL, C::RPSCOBRACSSL, C::RPSALIQCSSL},
        {"Cofins", rotulo(Cofins), C::RPSVALORCOFINS, C::RPSRETEMCOFINS, C::RPSCOBRACOFINS, C::RPSALIQCOFINS},
        {"Inss", rotulo(Inss), C::RPSVALORINSS, C::RPSRETEMINSS, C::RPSCOBRAINSS, C::RPSALIQINSS},
        {"Irrf", rotulo(Irrf), C::RPSVALORIR, C::RPSRETEMIRRF, C::RPSCOBRAIRRF, C::RPSALIQIRRF},
    };
    // Each tax ends its own row: amount and "Reter" for ISS, and for the other five also "Deduzir"
    // and the rate, which makes four cells.
    for (const Tributo& t : tributos) {
        const QByteArray n(t.nome);
        imposto->Campo({t.valor, t.rotulo, 12})
            .Widget(QString(), marca(("chkRetem" + n).constData(), QStringLiteral("Reter"), t.retem));
        if (!t.cobra.isEmpty())
            imposto->Widget(QString(), marca(("chkCobra" + n).constData(), QStringLiteral("Deduzir"), t.cobra))
                .Campo({t.aliquota, QStringLiteral("Alíquota %"), 8});
        imposto->Quebra();
    }
    imposto->Monta();
    // The amounts are locked because they come from the computation; the check boxes and the rates
    // stay open, since they are what the user decides.
    for (const Tributo& t : tributos)
        leitura(*imposto, t.valor);
    lay->addWidget(gbImposto, 3, 0);

    // What the month already holds for the taker.
    gbAcumulado = grupo(Panel2, "gbAcumulado", QStringLiteral("Imposto Acumulado"));
    // Bound to dsNotaAcumulado and not to the note's row, so these totals are not part of what the
    // form saves. ISS has no accumulated line.
    auto* acumulados = new TPainelCampos(gbAcumulado, dmArqFinanceiro->dsNotaAcumulado, 1);
    using A = nf::cdsNotaAcumulado::Campo;
    for (qv::data::TField* f : {acumulado.RPSVALORSERVICO(), acumulado.RPSVALORPIS(), acumulado.RPSVALORCSSL(),
             acumulado.RPSVALORINSS(), acumulado.RPSVALORCOFINS(), acumulado.RPSVALORIR()})
        f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    acumulados->Campo({A::RPSVALORSERVICO, QStringLiteral("Serviços"), 12})
        .Campo({A::RPSVALORPIS, rotulo(Pis), 12})
        .Campo({A::RPSVALORCSSL, rotulo(Csll), 12})
        .Campo({A::RPSVALORCOFINS, rotulo(Cofins), 12})
        .Campo({A::RPSVALORINSS, rotulo(Inss), 12})
        .Campo({A::RPSVALORIR, rotulo(Irrf), 12});
    acumulados->Monta();
    for (const auto& campo :
        {A::RPSVALORSERVICO, A::RPSVALORPIS, A::RPSVALORCSSL, A::RPSVALORCOFINS, A::RPSVALORINSS, A::RPSVALORIR})
        leitura(*acumulados, campo);
    lay->addWidget(gbAcumulado, 3, 1);

    // The service.
    gbServico = grupo(Panel2, "gbServico", QStringLiteral("Serviços"));
    auto* servico = new TPainelCampos(gbServico, dsLinha, 4);
    btnPesqServico = Botao(gbServico, "btnPesqServico", QString(), 1, &TfrmEmissaoRPSManut::btnPesqServicoClick);
    btnPesqServico->setIcon(imgPadrao16(1));
    btnPesqServico->setToolTip(QStringLiteral("Pesquisar Serviço"));
    // The service code is picked by search, with its button beside it; code and name are locked
    // further down, while the description below them is free text.
    auto* edtServico = servico->Liga<qv::ui::TDBEdit>("edtRPSSERVICO", C::RPSSERVICO.data());
    servico->Widget(QStringLiteral("Código"), servico->Lado({edtServico, btnPesqServico}))
        .Campo({C::SERDESCRICAO, QStringLiteral("Nome do Serviço"), 60}, 3)
        .Quebra()
        .Campo({C::RPSDESCRICAO, QStringLiteral("Descrição do Serviço Prestado"), 0, {}, TipoCampo::Memo}, 4);
    servico->Monta();
    leitura(edtServico);
    edtServico->setMaximumWidth(110);
    leitura(*servico, C::SERDESCRICAO);
    mmRPSDESCRICAO = servico->Controle<qv::ui::TDBMemo>(C::RPSDESCRICAO);
    if (mmRPSDESCRICAO)
        mmRPSDESCRICAO->setMinimumHeight(90);
    lay->addWidget(gbServico, 4, 0, 1, 2);
    lay->setColumnStretch(0, 3);
    lay->setColumnStretch(1, 2);
    // The service group takes the spare height, which gives the description memo room to grow.
    lay->setRowStretch(4, 1);

    // These two go to the footer through BotaoRodape, beside the buttons of the base form.
    btnCalcular = Botao(Panel1, "btnCalcular", QStringLiteral("Calcular"), 1, &TfrmEmissaoRPSManut::btnCalcularClick);
    BotaoRodape(btnCalcular);
    btnAddDesc
        = Botao(Panel1, "btnAddDesc", QStringLiteral("Mensagem Imposto"), 1, &TfrmEmissaoRPSManut::btnAddDescClick);
    BotaoRodape(btnAddDesc);
}

// The combo box has no binding to fill it, so the stored nature is put into it each time the form
// is shown.
void TfrmEmissaoRPSManut::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    mostraNatureza();
    if (edtRPSVALORSERVICO)
        edtRPSVALORSERVICO->setFocus(Qt::OtherFocusReason);
}

void TfrmEmissaoRPSManut::mostraNatureza()
{
    // The stored nature shows as it was saved; none chosen (-1 or blank) shows nothing.
    const nf::cdsEmissaoRPS r = rps();
    // No row or a null field gives -1. A stored 2 shows "03 – Isenção"; a number outside 0 to 5
    // shows nothing, because the list has six entries.
    const int natureza = !qv::data::TemLinhas(r.get()) || r.RPSNATUREZAOPERACAO()->IsNull()
        ? -1
        : r.RPSNATUREZAOPERACAO()->AsInteger();
    cbNaturezaOperacao->SetItemIndex(natureza >= 0 && natureza < NaturezasOperacao().size() ? natureza : -1);
}

// Writes a field that is normally read-only, such as the taker's name or the city's, which the row
// carries for display. The field's own setting is restored afterwards. The row must already be in
// edit, and the callers here see to that first.
void TfrmEmissaoRPSManut::Exibe(qv::data::TField* campo, const QVariant& valor)
{
    const bool somenteLeitura = campo->ReadOnly();
    campo->SetReadOnly(false);
    campo->SetValue(valor);
    campo->SetReadOnly(somenteLeitura);
}

// The row's own number and series go along with the company and the date, so the shared routine
// knows which note is being worked on.
void TfrmEmissaoRPSManut::CalculaAcumulado(int pEmpCodigo, const QDate& data)
{
    const nf::cdsEmissaoRPS r = rps();
    qv::finance::rps::CalculaAcumulado(dmArqFinanceiro, pEmpCodigo, data, r.NUCCODIGO()->AsInteger(),
        r.RPSNUMERO()->AsInteger(), r.RPSSERIE()->AsString());
}

// Computes for the session's núcleo with today's date, not the emission date typed in the note.
// The result matters to AntesDeAplicar; the other callers just let the amounts appear on the form.
ResultadoImposto TfrmEmissaoRPSManut::CalculaImposto()
{
    return qv::finance::rps::CalculaImposto(
        dmArqFinanceiro, dmArqCadastroGeral, Sessao.NucCodigo, qv::sys::Clock::today());
}

// Reads the company again by its code, copies it into the note and recomputes the taxes. If the
// company is not found, the note keeps its previous taker, yet the series set is still reopened
// and the computation still runs.
void TfrmEmissaoRPSManut::CarregaTomadorRPS(int pEmpCodigo)
{
    using P = ne::cdsEmpresa::Param;
    const auto empresa = ne::cdsEmpresa::De(dmArqAdmCadEmpresa);
    qv::data::Reabre(empresa.get(),
        {{P::NUCCODIGO, Sessao.NucCodigo}, {P::TIPOPARAMETRO, ne::dspEmpresa::TIPOPARAMETRO::EMPCODIGO},
            {P::EMPCODIGO, pEmpCodigo}, {P::USUCODIGO, Sessao.UsuCodigo}});
    const nf::cdsEmissaoRPS r = rps();
    if (!qv::data::Editando(r.get()))
        r->Edit();
    if (qv::data::TemLinhas(empresa.get())) {
        // The code is written as an ordinary field, while the name, address and telephone pass
        // through Exibe, which lifts their read-only setting for the copy.
        r.EMPCODIGO()->SetAsInteger(empresa.EMPCODIGO()->AsInteger());
        const std::pair<qv::data::TField*, qv::data::TField*> copias[]
            = {{r.EMPRAZAOSOCIAL(), empresa.EMPRAZAOSOCIAL()}, {r.EMPENDTIPOLOC(), empresa.EMPENDTIPOLOC()},
                {r.EMPENDLOC(), empresa.EMPENDLOC()}, {r.EMPENDNUMEROLOC(), empresa.EMPENDNUMEROLOC()},
                {r.EMPENDCOMPLOC(), empresa.EMPENDCOMPLOC()}, {r.EMPENDBAIRROLOC(), empresa.EMPENDBAIRROLOC()},
                {r.EMPENDCIDADELOC(), empresa.EMPENDCIDADELOC()}, {r.EMPENDESTADOLOC(), empresa.EMPENDESTADOLOC()},
                {r.EMPENDCEPLOC(), empresa.EMPENDCEPLOC()}, {r.EMPDDD(), empresa.EMPDDD()},
                {r.EMPTELEFONE(), empresa.EMPTELEFONE()}};
        for (const auto& [destino, origem] : copias)
            Exibe(destino, origem->Value());
    }
    qv::data::Reabre(catalogo::ArqCadastroGeral::cdsNucRPSSerie::De(dmArqCadastroGeral).get(),
        {{catalogo::ArqCadastroGeral::cdsNucRPSSerie::Param::NUCCODIGO, Sessao.NucCodigo}});
    CalculaImposto();
}

void TfrmEmissaoRPSManut::btnPesquisarClienteClick()
{
    int codigo = 0;
    QString razao;
    // The name returned by the search is not used: CarregaTomadorRPS reads the company itself, so
    // the note gets name and address from one source.
    if (!PesquisaEmpresa(codigo, razao))
        return;
    CarregaTomadorRPS(codigo);
}

// A cancelled or empty search leaves the note untouched. The dialog is a local object and its set
// is read while it still exists. The IBGE code is what the note stores; the city's name goes along
// through Exibe so that the form shows the match.
void TfrmEmissaoRPSManut::btnPesqCidadeServicoClick()
{
    TfrmCidadeISSPesquisa pesquisa(this);
    if (pesquisa.ShowModal() != qv::ui::mrOk || !qv::data::TemLinhas(pesquisa.cdsCidadeISS))
        return;
    const nc::cdsCidadeISS cidade(pesquisa.cdsCidadeISS);
    const nf::cdsEmissaoRPS r = rps();
    if (!qv::data::Editando(r.get()))
        r->Edit();
    r.RPSCIDADESERVICO()->SetAsString(cidade.MUNIBGE()->AsString());
    Exibe(r.MUNMUNICIPIO(), cidade.MUNMUNICIPIO()->Value());
    // The rate only: the taxes wait for "Calcular" or "Gravar".
    r.RPSALIQUOTA()->SetValue(cidade.ISS()->Value());
}

// Service code, name and municipal tax code are taken from the same picked row, replacing a tax
// code typed earlier. No tax is recomputed here.
void TfrmEmissaoRPSManut::btnPesqServicoClick()
{
    TfrmPesqServicoNFSE pesquisa(this);
    if (pesquisa.ShowModal() != qv::ui::mrOk || !qv::data::TemLinhas(pesquisa.cdsServicoNFSE))
        return;
    const nc::cdsServicoNFSE servico(pesquisa.cdsServicoNFSE);
    const nf::cdsEmissaoRPS r = rps();
    if (!qv::data::Editando(r.get()))
        r->Edit();
    r.RPSSERVICO()->SetAsString(servico.SERCODIGO()->AsString());
    Exibe(r.SERDESCRICAO(), servico.SERDESCRICAO()->Value());
    r.RPSCODIGOTRIBMUNICIPIO()->SetAsString(servico.SERTRIBUTACAO()->AsString());
}

// Changes the series and, with it, the number, because the server numbers each request for the
// series given. The question comes before that request, so declining it, or choosing the series
// the note already has, asks for no number.
void TfrmEmissaoRPSManut::btnSelSerieClick()
{
    QString serie;
    // On failure the same variable carries the reason: a text is an error to show, an empty one
    // means the user simply gave up.
    if (!TfrmPesqSerieRPS::SelecionarSerie(Sessao.NucCodigo, serie)) {
        if (!serie.isEmpty())
            MensagemErro(serie, QStringLiteral("Atenção"));
        return;
    }
    const nf::cdsEmissaoRPS r = rps();
    if (serie == r.RPSSERIE()->AsString()
        || !MsgConfirma(
            QStringLiteral("A serie do RPS foi alterada. Deseja atualizar número do RPS de acordo com a nova série?")))
        return;
    int numero = 0;
    QString retorno;
    bool gerado = false;
    {
        // The block ends the proxy's life as soon as the answer is in, before a message box can
        // keep the user waiting.
        TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        gerado = proxy.GerarNumeroRPS(Sessao.NucCodigo, serie, numero, retorno);
    }
    if (!gerado) {
        MensagemErro(retorno, QStringLiteral("Atenção"));
        return;
    }
    // Kept so that a refused save can put the old pair back on the row.
    const int numeroAnterior = r.RPSNUMERO()->AsInteger();
    const QString serieAnterior = r.RPSSERIE()->AsString();
    if (!qv::data::Editando(r.get()))
        r->Edit();
    // Number and series change together and are posted at once. Other changes already made to the
    // row are posted with them, so this step saves more than the two fields.
    r.RPSNUMERO()->SetAsInteger(numero);
    r.RPSSERIE()->SetAsString(serie);
    // The new number is the RPS's at once, whatever the editor does next.
    r->Post();
    if (r->ApplyUpdates(0) > 0) {
        // Refused (the data module told why): the RPS keeps its number and series.
        r->Edit();
        r.RPSNUMERO()->SetAsInteger(numeroAnterior);
        r.RPSSERIE()->SetAsString(serieAnterior);
        return;
    }
    // Post ended the edit; the row is put back into it so that the user can carry on with the
    // form.
    r->Edit();
}

// The order matters: texts are tidied, then moved to the row, and only then computed, so that a
// value just typed counts even if its field still has the focus.
void TfrmEmissaoRPSManut::btnCalcularClick()
{
    NormalizaEdits();
    dsLinha->updateData();
    CalculaImposto();
}

// Appends a line for each tax with an amount above zero to the description. With "Consulta" in the
// memo, ISS 9.60, PIS 0 and COFINS 3.00, the text becomes "Consulta", "ISS: 9,60" and "COFINS:
// 3,00" on three lines. The amounts are those on the row; nothing is recomputed here.
void TfrmEmissaoRPSManut::btnAddDescClick()
{
    NormalizaEdits();
    dsLinha->updateData();
    const nf::cdsEmissaoRPS r = rps();
    const std::pair<QString, qv::data::TField*> impostos[]
        = {{prefixo(Iss), r.RPSVALORISS()}, {prefixo(Pis), r.RPSVALORPIS()}, {prefixo(Csll), r.RPSVALORCSSL()},
            {prefixo(Cofins), r.RPSVALORCOFINS()}, {prefixo(Inss), r.RPSVALORINSS()}, {prefixo(Irrf), r.RPSVALORIR()}};
    QString texto = r.RPSDESCRICAO()->AsString();
    bool mudou = false;
    // Inside the loop rotulo is the pair's text, colon included, and hides the function of the
    // same name.
    for (const auto& [rotulo, campo] : impostos) {
        if (campo->AsDecimal().signum() <= 0)
            continue;
        // A line break is added only when the text does not already end in one, so no blank line
        // appears and an empty description starts with the first tax.
        if (!texto.isEmpty() && !texto.endsWith(QLatin1Char('\n')))
            texto += QLatin1Char('\n');
        texto += rotulo + campo->DisplayText();
        mudou = true;
    }
    // With no tax to add, the row is not put into edit for nothing.
    if (!mudou)
        return;
    if (!qv::data::Editando(r.get()))
        r->Edit();
    r.RPSDESCRICAO()->SetAsString(texto);
}

// Each entry pairs a failing condition with its message and the control to go to. Where a field is
// locked, that control is the button that fills it. Blanks alone do not count as a description,
// but they do count towards its size, which is measured untrimmed.
bool TfrmEmissaoRPSManut::Valida()
{
    const QString descricao = rps().RPSDESCRICAO()->AsString();
    return Confere({
        {Texto(C::EMPRAZAOSOCIAL).isEmpty(), QStringLiteral("Selecione um Cliente!"), btnPesquisarCliente},
        {Texto(C::RPSCIDADESERVICO).isEmpty(), QStringLiteral("Cidade de Prestação do Serviço inválida!"),
            btnPesqCidadeServico},
        {Texto(C::RPSSERIE).isEmpty(), QStringLiteral("Serie do RPS inválida !"), btnSelSerie},
        {Texto(C::RPSSERVICO).isEmpty(), QStringLiteral("Serviço inválido!"), btnPesqServico},
        {descricao.trimmed().isEmpty(), QStringLiteral("Descrição do RPS Inválida!"), mmRPSDESCRICAO},
        {descricao.size() >= kTamanhoDescricao, QStringLiteral("Descrição do RPS muito grande!"), mmRPSDESCRICAO},
    });
}

// Last step before the save, and returning false stops it. The combo box is copied to the row
// first, then the taxes are recomputed, and the net value is tested after that because the
// computation may change it: 0.00 is refused, 0.01 passes.
bool TfrmEmissaoRPSManut::AntesDeAplicar()
{
    const nf::cdsEmissaoRPS r = rps();
    if (!qv::data::Editando(r.get()))
        r->Edit();
    // With nothing selected this stores -1, which mostraNatureza later shows as an empty choice.
    r.RPSNATUREZAOPERACAO()->SetAsInteger(cbNaturezaOperacao->ItemIndex());
    // A city without ISS rate stops the save (the computation told why).
    if (CalculaImposto() == ResultadoImposto::SemAliquota)
        return false;
    // The net value as this save stores it.
    if (r.RPSVALORLIQUIDONFSE()->AsDecimal().signum() <= 0)
        return Falha(QStringLiteral("Valor do RPS inválido"), edtRPSVALORSERVICO);
    r.FINMOVTO()->SetAsInteger(0);
    return true;
}
