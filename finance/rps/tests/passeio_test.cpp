// The RPS screens as their users meet them, logged in through the login form:
// "Cidades" (the search, a new city picked in the IBGE search with its rate
// typed, saved, read back, reopened and deleted; a cancelled IBGE search copies
// nothing), "Serviços" (groups named in the input box, an empty name sending
// nothing, services created, edited and deleted, the group deleted with its
// services), and the RPS editor over an RPS of the stand-in (the stored nature
// shown, the series changed and answered No, Yes and cancelled, the city of
// service chosen, a city without ISS rate stopping the save, "Mensagem
// Imposto", the values typed and computed, the save's checks in order with the
// description at its limit) with what the stand-in then stores.
#include "core/catalog/ArqCadastroGeral.h"
#include "core/main/subsistema.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/rps/cadastros.h"
#include "finance/rps/emissaorpsmanut.h"
#include "finance/rps/pesquisas.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/subsistema.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>

using namespace qvtest;
using namespace financetest;
using qv::data::Decimal;
namespace nf = catalogo::ArqFinanceiro;
namespace ng = catalogo::ArqCadastroGeral;

namespace {

class TelasRPS : public Passeio {
public:
    static void foto(QWidget* w, const QString& nome) { financetest::foto(w, QStringLiteral("finance/rps"), nome); }
    // "Pesquisar" as the keyboard gives it: Enter in the search kind.
    static void pesquisa(TfrmPadraoCadastro* t)
    {
        foca(t->cbxTipoPesquisa);
        tecla(Qt::Key_Return);
    }
    // A search dialog's text typed and Enter pressed in it.
    static void pesquisa(TfrmPadraoPesquisa* p, const QString& texto)
    {
        digita(p->edtPesquisa, texto);
        tecla(Qt::Key_Return);
    }
};

QString valor(qv::data::TField* f)
{
    return f->IsNull() ? QStringLiteral("null") : f->AsDecimal().toString();
}

} // namespace

// "Cidades": the núcleo's ISS cities listed at once and searched by name; a
// new city picked in the IBGE search, its rate typed key by key, saved and read
// back; a cancelled IBGE search copies nothing; the city reopened with its rate
// and deleted.
TEST_F(TelasRPS, CidadesISSNovaPesquisaIBGEReabrirExcluir)
{
    abreTela("btnCadCidade", "frmCadCidadeISS", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadCidadeISS*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->windowTitle(), QStringLiteral("Cadastro - ISS de Cidades"));
        EXPECT_EQ(qv::ui::Tag(t->btnIncluir), 7001002);
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("MUNMUNICIPIO")),
            (QStringList{QStringLiteral("Campinas"), QStringLiteral("Guarulhos"), QStringLiteral("Maceió"),
                QStringLiteral("São Paulo")}));
        digita(t->edtPesquisa, QStringLiteral("paulo"));
        pesquisa(t);
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("MUNMUNICIPIO")), QStringList{QStringLiteral("São Paulo")});
        foto(tela, QStringLiteral("cidades_lista.png"));

        // A new city: the IBGE search cancelled after moving to a municipality copies nothing.
        clica(t->btnIncluir);
        QuandoModal(QStringLiteral("frmPesqCidadeIBGE"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmPesqCidadeIBGE*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Pesquisa - Cidade IBGE"));
            pesquisa(p, QStringLiteral("sa"));
            escolheLinha(p->grdDados, QStringLiteral("MUNMUNICIPIO"), QStringLiteral("Osasco"));
            clica(p->btnCancelar);
        });
        clica(t->btnPesqCidade);
        EXPECT_EQ(acha<QLineEdit>(tela, "edtMUNIBGE")->text(), QString());
        EXPECT_EQ(acha<QLineEdit>(tela, "edtMUNMUNICIPIO")->text(), QString());
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(), QStringLiteral("Selecione uma Cidade!"));

        // Picked with OK: code, name and state copied, the rate typed.
        QuandoModal(QStringLiteral("frmPesqCidadeIBGE"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmPesqCidadeIBGE*>(w);
            ASSERT_NE(p, nullptr);
            pesquisa(p, QStringLiteral("osas"));
            EXPECT_EQ(coluna(p->grdDados, QStringLiteral("MUNMUNICIPIO")), QStringList{QStringLiteral("Osasco")});
            foto(w, QStringLiteral("cidades_ibge.png"));
            clica(p->btnOK);
        });
        clica(t->btnPesqCidade);
        EXPECT_EQ(acha<QLineEdit>(tela, "edtMUNIBGE")->text(), QStringLiteral("3534401"));
        EXPECT_EQ(acha<QLineEdit>(tela, "edtMUNMUNICIPIO")->text(), QStringLiteral("Osasco"));
        EXPECT_EQ(acha<QLineEdit>(tela, "edtMUNESTADO")->text(), QStringLiteral("SP"));
        digita(t->edtISS, QStringLiteral("4,75"));
        tab();
        foto(tela, QStringLiteral("cidades_manutencao.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(), QString());
        clica(t->btnFechar);
    });
    EXPECT_EQ(
        banco(QStringLiteral("SELECT ISS FROM CIDADEISS WHERE NUCCODIGO = 1 AND MUNIBGE = '3534401'")).toInt(), 47500);

    abreTela("btnCadCidade", "frmCadCidadeISS", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadCidadeISS*>(tela);
        ASSERT_NE(t, nullptr);
        digita(t->edtPesquisa, QStringLiteral("Osasco"));
        pesquisa(t);
        ASSERT_EQ(coluna(t->cxGridDados, QStringLiteral("MUNMUNICIPIO")), QStringList{QStringLiteral("Osasco")});
        clica(t->btnAlterar);
        EXPECT_EQ(Decimal::fromString(t->edtISS->text().replace(QLatin1Char(','), QLatin1Char('.'))), Decimal(475, 2));
        clica(t->btnCancelar);
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        EXPECT_EQ(textos(), QStringLiteral("Deseja excluir o registro ?"));
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM CIDADEISS WHERE MUNIBGE = '3534401'")).toInt(), 0);
}

// "Serviços": the núcleo's groups beside the services of the current one; a
// group named in the box and saved at once, an empty name sending nothing, the
// group renamed; a service created on the maintenance page with its values,
// edited and deleted; the group deleted with what it holds.
TEST_F(TelasRPS, ServicosGruposEServicos)
{
    abreTela("btnVisServico", "frmServicoCadastro", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmServicoCadastro*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->windowTitle(), QStringLiteral("Cadastro - Serviços"));
        EXPECT_FALSE(t->pnlPesquisa->isVisible());
        EXPECT_EQ(qv::ui::Tag(t->btnIncGrupo), 1001019);
        EXPECT_EQ(coluna(t->grdGrupo, QStringLiteral("GRSDESCRICAO")),
            (QStringList{QStringLiteral("Segurança do Trabalho"), QStringLiteral("Medicina do Trabalho")}));
        escolheLinha(t->grdGrupo, QStringLiteral("GRSDESCRICAO"), QStringLiteral("Segurança do Trabalho"));
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("SERNOMEINTERNO")),
            (QStringList{QStringLiteral("PGR"), QStringLiteral("LTCAT")}));
        foto(tela, QStringLiteral("servicos_lista.png"));

        // An empty name: nothing sent, no group left behind.
        caixas.answerInput(QString());
        clica(t->btnIncGrupo);
        ASSERT_EQ(caixas.inputs().size(), 1);
        EXPECT_EQ(caixas.inputs().last().caption, QStringLiteral("Manutenção - Grupo de Serviço"));
        EXPECT_EQ(caixas.inputs().last().prompt, QStringLiteral("Descrição"));
        EXPECT_EQ(t->grdGrupo->model()->rowCount(), 2);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM GRUPOSERVICO")).toInt(), 2);

        caixas.answerInput(QStringLiteral("Avaliações Ambientais"));
        clica(t->btnIncGrupo);
        EXPECT_EQ(textos(), QString());
        const int grupo = banco(QStringLiteral("SELECT GRSCODIGO FROM GRUPOSERVICO WHERE GRSDESCRICAO = ?"),
            {QStringLiteral("Avaliações Ambientais")})
                              .toInt();
        ASSERT_GT(grupo, 0);
        EXPECT_EQ(ng::cdsGrupoServico(t->cdsGrupoServico).GRSCODIGO()->AsInteger(), grupo);

        escolheLinha(t->grdGrupo, QStringLiteral("GRSDESCRICAO"), QStringLiteral("Avaliações Ambientais"));
        caixas.answerInput(QStringLiteral("Avaliações Ambientais Quantitativas"));
        clica(t->btnAltGrupo);
        EXPECT_EQ(caixas.inputs().last().defaultText, QStringLiteral("Avaliações Ambientais"));
        EXPECT_EQ(texto(QStringLiteral("SELECT GRSDESCRICAO FROM GRUPOSERVICO WHERE GRSCODIGO = ?"), {grupo}),
            QStringLiteral("Avaliações Ambientais Quantitativas"));

        // A service of the new group.
        clica(t->btnIncluir);
        EXPECT_EQ(t->pcDadosGerais->ActivePage(), t->tsManutencao);
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(), QStringLiteral("Nome Interno inválido!"));
        digita(acha<QLineEdit>(tela, "edtSERNOMEINTERNO"), QStringLiteral("Dosimetria de ruído"));
        digita(acha<QLineEdit>(tela, "edtSERSIGLA"), QStringLiteral("DOS"));
        digita(acha<QLineEdit>(tela, "edtSERNOMECOMERCIAL"), QStringLiteral("Dosimetria de ruído ocupacional"));
        digita(acha<QWidget>(tela, "edtSERVALOR"), QStringLiteral("1234,56"));
        tab();
        digita(acha<QWidget>(tela, "edtSERFATORMULT"), QStringLiteral("1,5"));
        tab();
        marca(acha<qv::ui::TDBRadioGroup>(tela, "rgSERFLGGERACOBRANCA")->Button(1));
        marca(acha<qv::ui::TDBRadioGroup>(tela, "rgSERTIPOSERVICO")->Button(1));
        digita(acha<QWidget>(tela, "mmoSERDETALHE"), QStringLiteral("Por jornada."));
        foto(tela, QStringLiteral("servicos_manutencao.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(), QString());
        EXPECT_EQ(t->pcDadosGerais->ActivePage(), t->tsCadastro);
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("SERNOMEINTERNO")),
            QStringList{qv::ui::CaseName(QStringLiteral("Dosimetria de ruído"))});
        EXPECT_EQ(texto(QStringLiteral("SELECT NUCCODIGO || '/' || SERVALOR || '/' || SERFATORMULT || '/' || "
                                       "SERFLGGERACOBRANCA || '/' || SERTIPOSERVICO || '/' || SERSIGLA || '/' || "
                                       "SERDETALHE FROM SERVICO WHERE GRSCODIGO = ?"),
                      {grupo}),
            QStringLiteral("1/123456/1.5/N/2/DOS/Por jornada."));
        const int servico = banco(QStringLiteral("SELECT SERCODIGO FROM SERVICO WHERE GRSCODIGO = ?"), {grupo}).toInt();
        EXPECT_GT(servico, 0);

        // Edited.
        clica(t->btnAlterar);
        digita(acha<QLineEdit>(tela, "edtSERNOMEINTERNO"), QStringLiteral("Dosimetria de ruído (NHO 01)"));
        clica(t->btnGravar);
        EXPECT_EQ(texto(QStringLiteral("SELECT SERNOMEINTERNO FROM SERVICO WHERE SERCODIGO = ? AND GRSCODIGO = ?"),
                      {servico, grupo}),
            qv::ui::CaseName(QStringLiteral("Dosimetria de ruído (NHO 01)")));

        // Deleted, then the group with a second service.
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM SERVICO WHERE GRSCODIGO = ?"), {grupo}).toInt(), 0);
        clica(t->btnIncluir);
        digita(acha<QLineEdit>(tela, "edtSERNOMEINTERNO"), QStringLiteral("Calor"));
        clica(t->btnGravar);
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM SERVICO WHERE GRSCODIGO = ?"), {grupo}).toInt(), 1);
        caixas.clear();
        caixas.answer(qv::No);
        clica(t->btnExcGrupo);
        EXPECT_EQ(textos(), QStringLiteral("Deseja excluir o registro ?"));
        EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM GRUPOSERVICO WHERE GRSCODIGO = ?"), {grupo}).toInt(), 1);
        caixas.answer(qv::Yes);
        clica(t->btnExcGrupo);
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM GRUPOSERVICO WHERE GRSDESCRICAO LIKE 'Avalia%'")).toInt(), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM SERVICO WHERE SERNOMEINTERNO = 'Calor'")).toInt(), 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM SERVICO")).toInt(), 4);
}

namespace {

// The editor over the núcleo's RPS of that key, put into edit as the issuing
// screen leaves it, its taker loaded; fn walks it and must close it.
void abreEditor(int numero, const QString& serie, const std::function<void(TfrmEmissaoRPSManut*)>& fn)
{
    using P = nf::cdsEmissaoRPS::Param;
    const nf::cdsEmissaoRPS r(dmArqFinanceiro->cdsEmissaoRPS);
    qv::data::Reabre(r.get(), {{P::NUCCODIGO, 1}, {P::RPSNUMERO, numero}, {P::RPSSERIE, serie}});
    ASSERT_EQ(r->RecordCount(), 1);
    r->Edit();
    TfrmEmissaoRPSManut editor(nullptr);
    editor.CarregaTomadorRPS(r.EMPCODIGO()->AsInteger());
    bool andou = false;
    QuandoModal(QStringLiteral("frmEmissaoRPSManut"), [&](QWidget* w) {
        andou = true;
        fn(qobject_cast<TfrmEmissaoRPSManut*>(w));
        if (w->isVisible()) {
            ADD_FAILURE() << "the walk left the editor open";
            static_cast<QDialog*>(w)->reject();
        }
    });
    editor.Executa();
    EXPECT_TRUE(andou);
}

} // namespace

// The editor over RPS 28002 (480.00, "02" stored): the nature shown, the series
// changed and answered No, the series form cancelled, "Mensagem Imposto", a city
// without ISS rate stopping the save, a city chosen (its rate, not yet its ISS),
// the value typed and computed, another nature chosen, and what the stand-in
// then holds; then the series changed and answered Yes, stored at once even
// though the editor is cancelled.
TEST_F(TelasRPS, EditorRPSSerieCidadeMensagemGravar)
{
    // Only this RPS in the taker's month, whatever month the test runs in.
    executa(QStringLiteral("DELETE FROM RPS WHERE EMPCODIGO = 1 AND RPSNUMERO <> 28002"));
    const nf::cdsEmissaoRPS r(dmArqFinanceiro->cdsEmissaoRPS);
    abreEditor(28002, QStringLiteral("NF28"), [&](TfrmEmissaoRPSManut* e) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Manutenção - Recibo Provisório de Serviço RPS"));
        EXPECT_EQ(e->cbNaturezaOperacao->currentText(), QStringLiteral("02 – Tributação fora do municipio"));
        EXPECT_EQ(acha<QLineEdit>(e, "edtEMPRAZAOSOCIAL")->text(), QStringLiteral("Metalúrgica Exemplo Ltda"));
        EXPECT_EQ(acha<QLineEdit>(e, "edtEMPENDCIDADELOC")->text(), QStringLiteral("São Paulo"));
        // Computed when the taker was loaded: 2 % ISS, the federal taxes above 215.56, withheld.
        EXPECT_EQ(valor(r.RPSVALORISS()), QStringLiteral("9.60"));
        EXPECT_EQ(valor(r.RPSVALORPIS()), QStringLiteral("3.12"));
        EXPECT_EQ(valor(r.RPSVALORCOFINS()), QStringLiteral("14.40"));
        EXPECT_EQ(valor(r.RPSVALORCSSL()), QStringLiteral("4.80"));
        EXPECT_EQ(valor(r.RPSVALORIR()), QStringLiteral("0.00"));
        EXPECT_EQ(valor(r.RPSVALORLIQUIDONFSE()), QStringLiteral("457.68"));
        EXPECT_EQ(acha<QLineEdit>(e, "edtRPSVALORISS")->text(), QStringLiteral("9,60"));

        // Another series, answered No: nothing changes.
        QuandoModal(QStringLiteral("frmPesqSerieRPS"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmPesqSerieRPS*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(coluna(p->grdDados, QStringLiteral("RPSSERIE")),
                (QStringList{
                    QStringLiteral("A1"), QStringLiteral("NF28"), QStringLiteral("NS28"), QStringLiteral("RC28")}));
            foto(w, QStringLiteral("editor_series.png"));
            escolheLinha(p->grdDados, QStringLiteral("RPSSERIE"), QStringLiteral("RC28"));
            clica(p->btnOK);
        });
        caixas.clear();
        caixas.answer(qv::No);
        clica(e->btnSelSerie);
        EXPECT_EQ(textos(),
            QStringLiteral("A serie do RPS foi alterada. Deseja atualizar número do RPS de acordo com a nova série?"));
        EXPECT_EQ(acha<QLineEdit>(e, "edtRPSSERIE")->text(), QStringLiteral("NF28"));
        EXPECT_EQ(r.RPSNUMERO()->AsInteger(), 28002);
        // The series form cancelled: no box at all.
        QuandoModal(QStringLiteral("frmPesqSerieRPS"), [&](QWidget* w) { clica(acha<QPushButton>(w, "btnCancelar")); });
        caixas.clear();
        clica(e->btnSelSerie);
        EXPECT_EQ(textos(), QString());

        // The taxes above 0 appended to the text, one a line.
        clica(e->btnAddDesc);
        EXPECT_EQ(e->mmRPSDESCRICAO->toPlainText(),
            QStringLiteral("PCMSO - elaboração.\nISS: 9,60\nPIS: 3,12\nCSLL: 4,80\nCOFINS: 14,40"));

        // A city of service without ISS rate: the save stops at the computation.
        QuandoModal(QStringLiteral("frmCidadeISSPesquisa"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmCidadeISSPesquisa*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Pesquisa - Cidade ISS"));
            pesquisa(p, QStringLiteral("guaru"));
            clica(p->btnOK);
        });
        clica(e->btnPesqCidadeServico);
        EXPECT_EQ(acha<QLineEdit>(e, "edtMUNMUNICIPIO")->text(), QStringLiteral("Guarulhos"));
        caixas.clear();
        clica(e->btnGravar);
        EXPECT_EQ(textos(), QStringLiteral("ISS do Municipio São Paulo não está cadastrado"));
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(texto(QStringLiteral("SELECT RPSCIDADESERVICO FROM RPS WHERE RPSNUMERO = 28002")),
            QStringLiteral("3550308"));

        // Campinas at 5 %: the rate written, the ISS amount left until "Calcular".
        QuandoModal(QStringLiteral("frmCidadeISSPesquisa"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmCidadeISSPesquisa*>(w);
            pesquisa(p, QStringLiteral("camp"));
            foto(w, QStringLiteral("editor_cidades.png"));
            clica(p->btnOK);
        });
        clica(e->btnPesqCidadeServico);
        EXPECT_EQ(acha<QLineEdit>(e, "edtRPSCIDADESERVICO")->text(), QStringLiteral("3509502"));
        EXPECT_EQ(valor(r.RPSALIQUOTA()), QStringLiteral("5.0000"));
        EXPECT_EQ(valor(r.RPSVALORISS()), QStringLiteral("9.60"));

        digita(e->edtRPSVALORSERVICO, QStringLiteral("1000,00"));
        tab();
        clica(e->btnCalcular);
        EXPECT_EQ(valor(r.RPSVALORISS()), QStringLiteral("50.00"));
        EXPECT_EQ(valor(r.RPSVALORIR()), QStringLiteral("15.00"));
        EXPECT_EQ(valor(r.RPSVALORLIQUIDONFSE()), QStringLiteral("938.50"));
        escolhe(e->cbNaturezaOperacao, QStringLiteral("04 – Imune"));
        foto(e, QStringLiteral("editor.png"));
        caixas.clear();
        clica(e->btnGravar);
        EXPECT_EQ(textos(), QString());
    });
    EXPECT_EQ(texto(QStringLiteral("SELECT RPSVALORSERVICO || '/' || RPSVALORISS || '/' || RPSVALORPIS || '/' || "
                                   "RPSVALORCOFINS || '/' || RPSVALORCSSL || '/' || RPSVALORIR || '/' || "
                                   "RPSBASECALCULO || '/' || RPSVALORLIQUIDONFSE || '/' || RPSALIQUOTA || '/' || "
                                   "RPSCIDADESERVICO || '/' || RPSNATUREZAOPERACAO || '/' || FINMOVTO "
                                   "FROM RPS WHERE RPSNUMERO = 28002 AND RPSSERIE = 'NF28'")),
        QStringLiteral("100000/5000/650/3000/1000/1500/100000/93850/50000/3509502/3/0"));
    EXPECT_TRUE(texto(QStringLiteral("SELECT RPSDESCRICAO FROM RPS WHERE RPSNUMERO = 28002"))
                    .endsWith(QStringLiteral("\nCOFINS: 14,40")));

    // Yes to the new series: the next number of RC28 stored at once, kept though the editor is cancelled.
    abreEditor(28002, QStringLiteral("NF28"), [&](TfrmEmissaoRPSManut* e) {
        EXPECT_EQ(e->cbNaturezaOperacao->currentText(), QStringLiteral("04 – Imune"));
        QuandoModal(QStringLiteral("frmPesqSerieRPS"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmPesqSerieRPS*>(w);
            escolheLinha(p->grdDados, QStringLiteral("RPSSERIE"), QStringLiteral("RC28"));
            clica(p->btnOK);
        });
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(e->btnSelSerie);
        EXPECT_EQ(acha<QLineEdit>(e, "edtRPSSERIE")->text(), QStringLiteral("RC28"));
        EXPECT_EQ(acha<QLineEdit>(e, "edtRPSNUMERO")->text(), QStringLiteral("28201"));
        clica(e->btnCancelar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM RPS WHERE RPSNUMERO = 28002")).toInt(), 0);
    EXPECT_EQ(texto(QStringLiteral("SELECT RPSSERIE || '/' || RPSVALORSERVICO FROM RPS WHERE RPSNUMERO = 28201")),
        QStringLiteral("RC28/100000"));
    EXPECT_EQ(
        banco(QStringLiteral("SELECT RPSNUMERO FROM NUCRPSSERIE WHERE NUCCODIGO = 1 AND RPSSERIE = 'RC28'")).toInt(),
        28201);
}

// A new RPS through the editor: "Gravar" tells each missing piece in order,
// each put right as a user does (the taker searched, the city of service, the
// series drawn at once, the service searched, the text), the description
// refused at 2000 characters and taken at 1999, the net value checked after the
// save's own computation, the rates typed, and the RPS stored with its taxes
// (PIS 1.625 to the even cent, withheld).
TEST_F(TelasRPS, EditorRPSNovoChecagensEmOrdem)
{
    executa(QStringLiteral("DELETE FROM RPS WHERE EMPCODIGO = 1"));
    const nf::cdsEmissaoRPS r(dmArqFinanceiro->cdsEmissaoRPS);
    qv::data::Reabre(r.get(), {{nf::cdsEmissaoRPS::Param::NUCCODIGO, 1}, {nf::cdsEmissaoRPS::Param::RPSNUMERO, -1}});
    r->Append();
    r.NUCCODIGO()->SetAsInteger(1);
    r.RPSEMISSAO()->SetAsDateTime(qv::sys::Clock::now());
    TfrmEmissaoRPSManut editor(nullptr);
    QuandoModal(QStringLiteral("frmEmissaoRPSManut"), [&](QWidget* w) {
        auto* e = qobject_cast<TfrmEmissaoRPSManut*>(w);
        ASSERT_NE(e, nullptr);
        const auto grava = [&](const char* esperado) {
            caixas.clear();
            clica(e->btnGravar);
            EXPECT_EQ(textos(), QString::fromUtf8(esperado));
        };
        grava("Selecione um Cliente!");
        QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [](QWidget* d) {
            auto* p = qobject_cast<TfrmEmpresaPesquisa*>(d);
            ASSERT_NE(p, nullptr);
            digita(p->edtPesquisa, QStringLiteral("Metalúrgica Exemplo"));
            clica(p->btnPesquisar);
            clica(p->btnOK);
        });
        clica(e->btnPesquisarCliente);
        EXPECT_EQ(acha<QLineEdit>(e, "edtEMPRAZAOSOCIAL")->text(), QStringLiteral("Metalúrgica Exemplo Ltda"));
        grava("Cidade de Prestação do Serviço inválida!");
        QuandoModal(QStringLiteral("frmCidadeISSPesquisa"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmCidadeISSPesquisa*>(w);
            pesquisa(p, QStringLiteral("são paulo"));
            clica(p->btnOK);
        });
        clica(e->btnPesqCidadeServico);
        grava("Serie do RPS inválida !");
        QuandoModal(QStringLiteral("frmPesqSerieRPS"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmPesqSerieRPS*>(w);
            escolheLinha(p->grdDados, QStringLiteral("RPSSERIE"), QStringLiteral("NF28"));
            clica(p->btnOK);
        });
        caixas.answer(qv::Yes);
        clica(e->btnSelSerie);
        // NF28's counter says 28010; the number drawn is the RPS's on the server at once.
        EXPECT_EQ(r.RPSNUMERO()->AsInteger(), 28011);
        EXPECT_EQ(
            banco(QStringLiteral("SELECT COUNT(*) FROM RPS WHERE RPSNUMERO = 28011 AND RPSSERIE = 'NF28'")).toInt(), 1);
        grava("Serviço inválido!");
        QuandoModal(QStringLiteral("frmPesqServicoNFSE"), [&](QWidget* w) {
            auto* p = qobject_cast<TfrmPesqServicoNFSE*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Pesquisa - Serviço da NFSE"));
            pesquisa(p, QStringLiteral("medicina"));
            EXPECT_EQ(coluna(p->grdDados, QStringLiteral("SERCODIGO")), QStringList{QStringLiteral("4.01")});
            foto(w, QStringLiteral("editor_servicos.png"));
            clica(p->btnOK);
        });
        clica(e->btnPesqServico);
        EXPECT_EQ(acha<QLineEdit>(e, "edtRPSSERVICO")->text(), QStringLiteral("4.01"));
        EXPECT_EQ(acha<QLineEdit>(e, "edtRPSCODIGOTRIBMUNICIPIO")->text(), QStringLiteral("040101"));
        grava("Descrição do RPS Inválida!");
        EXPECT_EQ(e->focusWidget(), e->mmRPSDESCRICAO);
        e->mmRPSDESCRICAO->setPlainText(QString(2000, QLatin1Char('x')));
        grava("Descrição do RPS muito grande!");
        e->mmRPSDESCRICAO->setPlainText(QString(1999, QLatin1Char('x')));
        // No value: the save's own computation gives a net of 0.
        grava("Valor do RPS inválido");
        digita(e->edtRPSVALORSERVICO, QStringLiteral("250,00"));
        tab();
        // The rates, typed (a new RPS has none).
        for (const auto& [campo, taxa] : {std::pair{"edtRPSALIQPIS", "0,65"}, std::pair{"edtRPSALIQCOFINS", "3"},
                 std::pair{"edtRPSALIQCSSL", "1"}}) {
            digita(acha<QLineEdit>(e, campo), QString::fromLatin1(taxa));
            tab();
        }
        marca(acha<QAbstractButton>(e, "chkRetemPis"));
        grava("");
        EXPECT_FALSE(e->isVisible());
        if (e->isVisible())
            static_cast<QDialog*>(e)->reject();
    });
    editor.Executa();
    EXPECT_EQ(texto(QStringLiteral("SELECT EMPCODIGO || '/' || RPSVALORSERVICO || '/' || RPSVALORISS || '/' || "
                                   "RPSVALORPIS || '/' || RPSVALORCOFINS || '/' || RPSVALORCSSL || '/' || "
                                   "RPSVALORLIQUIDONFSE || '/' || RPSSERVICO || '/' || LENGTH(RPSDESCRICAO) || '/' || "
                                   "RPSNATUREZAOPERACAO FROM RPS WHERE RPSNUMERO = 28011 AND RPSSERIE = 'NF28'")),
        QStringLiteral("1/25000/500/162/750/250/24838/4.01/1999/-1"));
}
