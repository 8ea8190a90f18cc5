// The finance registers as their users meet them, logged in through the login
// form and opened from the "Financeiro" menu entries: categories and cost
// centres with their parent trees (a cycle refused by the screen and by the
// stand-in), accounts of the three kinds with their checks and boleto fields,
// payment conditions with their two modes, movement types; each row saved, read
// back from the stand-in, reopened and deleted, and a row in use kept. Then the
// company and professional search and the movement posting dialog over a title
// of the stand-in.
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "finance/cadastros/arvores.h"
#include "finance/cadastros/contacorrente.h"
#include "finance/cadastros/simples.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/comum/arvorelookup.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/pesquisas/empresaprofissionalpesquisa.h"
#include "finance/subsistema.h"
#include "finance/tests/passeio_financeiro.h"
#include "finance/titulos/cadfinmovimento.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

using namespace qvtest;
using namespace financetest;
using qv::data::Decimal;
using qv::data::TClientDataSet;
namespace nf = catalogo::ArqFinanceiro;
namespace nc = catalogo::ArqConsulta;

namespace {

class CadastrosFinanceiro : public Passeio {
public:
    static void foto(QWidget* w, const QString& nome)
    {
        financetest::foto(w, QStringLiteral("finance/cadastros"), nome);
    }
    int nCaixas() const { return int(mostradas().size()); }
    // "Pesquisar" as the keyboard gives it: Enter in the search kind.
    static void pesquisa(TfrmPadraoCadastro* t)
    {
        foca(t->cbxTipoPesquisa);
        tecla(Qt::Key_Return);
    }
    static bool temFoco(QWidget* w) { return w && w->window()->focusWidget() == w; }
    static void opcao(qv::ui::TRadioGroup* g, int i) { marca(g->Button(i)); }
    // The tree of a parent box opened with its arrow; the node of that text.
    static QTreeWidgetItem* noDaArvore(TArvoreLookup* a, const QString& texto)
    {
        clica(a->btnAbre);
        EXPECT_TRUE(espera([&] { return a->arvore->isVisible(); }));
        const auto achados = a->arvore->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(achados.size(), 1) << texto.toStdString();
        return achados.value(0);
    }
    static void clicaNo(TArvoreLookup* a, QTreeWidgetItem* no)
    {
        a->arvore->scrollToItem(no);
        QTest::mouseClick(a->arvore->viewport(), Qt::LeftButton, {}, a->arvore->visualItemRect(no).center());
    }
};

QString nm(const char* texto)
{
    return qv::ui::CaseName(QString::fromUtf8(texto));
}

} // namespace

// "Cadastro > Categorias": the search sends the text and "%", "Novo" and the
// description check, a parent chosen in the tree, the row saved, read back,
// reopened with its parent's path; the row itself and the rows below it cannot
// be its parent (the tree, the save check, and the stand-in for a client that
// skips both); a category that a title uses stays; the new one is deleted;
// Esc with typed work asks first.
TEST_F(CadastrosFinanceiro, CategoriasArvoreCicloGravarReabrirExcluir)
{
    // A title of the demo customer under "Médicos Examinadores".
    executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, NUCCODIGO, CLICODIGO, LANTIPO, CATCODIGO, LANNUMERO, "
                           "LANVALOR) VALUES (27500, 1, 1, 'P', 27501, 'Recibo 27500', 35000)"));
    abreTela("btnVisFinCategoria", "frmCadFinCategoria", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadFinCategoria*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->windowTitle(), QStringLiteral("Financeiro - Categorias"));
        EXPECT_EQ(qv::ui::Tag(t->btnIncluir), 7001004);
        // Opened with the search of every category.
        EXPECT_EQ(t->cdsCategoria->Params().ParamByName(QStringLiteral("CATDESCRICAO")).Value.toString(),
            QStringLiteral("%"));
        EXPECT_EQ(t->cdsCategoria->RecordCount(), 7);
        digita(t->edtPesquisa, QStringLiteral("Rec"));
        pesquisa(t);
        EXPECT_EQ(t->cdsCategoria->Params().ParamByName(QStringLiteral("CATDESCRICAO")).Value.toString(),
            QStringLiteral("Rec%"));
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("CATDESCRICAO")), QStringList{QStringLiteral("Receitas")});
        foto(tela, QStringLiteral("categorias_lista.png"));

        clica(t->btnIncluir);
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(), QStringLiteral("Descrição de categoria inválida. Verifique"));
        EXPECT_TRUE(temFoco(acha<QLineEdit>(tela, "edtCATDESCRICAO")));
        digita(acha<QLineEdit>(tela, "edtCATDESCRICAO"), QStringLiteral("Convênios"));
        tab();
        QTreeWidgetItem* saude = noDaArvore(t->lcbPai, QStringLiteral("Serviços de Saúde Ocupacional"));
        ASSERT_NE(saude, nullptr);
        EXPECT_EQ(saude->parent()->text(0), QStringLiteral("Receitas"));
        foto(t->lcbPai->arvore->window(), QStringLiteral("categorias_arvore.png"));
        clicaNo(t->lcbPai, saude);
        EXPECT_EQ(t->lcbPai->edtCaminho->text(), QStringLiteral("Receitas > Serviços de Saúde Ocupacional"));
        foto(tela, QStringLiteral("categorias_manutencao.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(nCaixas(), 0) << textos().toStdString();
        clica(t->btnFechar);
    });
    const int nova
        = banco(QStringLiteral("SELECT CATCODIGO FROM FINCATEGORIA WHERE CATDESCRICAO = ?"), {nm("Convênios")}).toInt();
    ASSERT_GT(nova, 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT CLICODIGO || '/' || CATPAI FROM FINCATEGORIA WHERE CATCODIGO = ?"), {nova})
                  .toString(),
        QStringLiteral("1/22501"));

    abreTela("btnVisFinCategoria", "frmCadFinCategoria", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadFinCategoria*>(tela);
        // Opened again: the parent's path.
        escolheLinha(t->cxGridDados, QStringLiteral("CATDESCRICAO"), nm("Convênios"));
        clica(t->btnAlterar);
        EXPECT_EQ(t->lcbPai->edtCaminho->text(), QStringLiteral("Receitas > Serviços de Saúde Ocupacional"));
        clica(t->btnCancelar);

        // "Receitas": neither itself nor what lies below it may be its parent.
        escolheLinha(t->cxGridDados, QStringLiteral("CATDESCRICAO"), QStringLiteral("Receitas"));
        clica(t->btnAlterar);
        for (const char* abaixo : {"Receitas", "Serviços de Saúde Ocupacional", "Exames Ocupacionais"}) {
            QTreeWidgetItem* no = noDaArvore(t->lcbPai, QString::fromUtf8(abaixo));
            ASSERT_NE(no, nullptr);
            EXPECT_FALSE(no->flags() & Qt::ItemIsEnabled) << abaixo;
            clicaNo(t->lcbPai, no);
            EXPECT_EQ(t->lcbPai->Pai(), 0) << abaixo;
            if (t->lcbPai->arvore->isVisible())
                QTest::keyClick(t->lcbPai->arvore, Qt::Key_Escape);
        }
        QTreeWidgetItem* despesas = noDaArvore(t->lcbPai, QStringLiteral("Despesas"));
        EXPECT_TRUE(despesas->flags() & Qt::ItemIsEnabled);
        QTest::keyClick(t->lcbPai->arvore, Qt::Key_Escape);
        // A parent below it put in the field some other way: the save refuses it.
        t->cdsCategoria->FieldByName(QStringLiteral("CATPAI"))->SetAsInteger(27500);
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(),
            QStringLiteral(
                "A Categoria Pai não pode ser a própria categoria nem uma de suas subcategorias. Verifique!"));
        EXPECT_TRUE(temFoco(t->lcbPai->edtCaminho));
        // A client that skips the check meets the stand-in's refusal.
        caixas.clear();
        t->cdsCategoria->Post();
        EXPECT_GT(t->cdsCategoria->ApplyUpdates(0), 0);
        EXPECT_TRUE(textos().contains(QStringLiteral("não pode ser a própria categoria"))) << textos().toStdString();
        t->cdsCategoria->CancelUpdates();
        clica(t->btnCancelar);

        // In use by a title: refused with the reason, the row kept.
        escolheLinha(t->cxGridDados, QStringLiteral("CATDESCRICAO"), QStringLiteral("Médicos Examinadores"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        EXPECT_TRUE(textos().contains(QStringLiteral("Categoria em uso, não pode ser excluído(a): 1 título(s).")))
            << textos().toStdString();
        t->cdsCategoria->CancelUpdates();

        // The new one goes.
        escolheLinha(t->cxGridDados, QStringLiteral("CATDESCRICAO"), nm("Convênios"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        EXPECT_EQ(textos(), QStringLiteral("Deseja excluir o registro ?"));

        // Esc with a description typed: asked first, No keeps the work.
        clica(t->btnIncluir);
        digita(acha<QLineEdit>(tela, "edtCATDESCRICAO"), QStringLiteral("Rascunho"));
        caixas.clear();
        caixas.answer(qv::No);
        tecla(Qt::Key_Escape);
        EXPECT_EQ(nCaixas(), 1);
        ASSERT_TRUE(tela->isVisible());
        caixas.answer(qv::Yes);
        tecla(Qt::Key_Escape);
        EXPECT_FALSE(tela->isVisible());
    });
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COUNT(*) FROM FINCATEGORIA WHERE CATCODIGO IN (27501, ?)"), {nova}).toInt(), 1);
    EXPECT_EQ(
        banco(QStringLiteral("SELECT COUNT(*) FROM FINCATEGORIA WHERE CATDESCRICAO = ?"), {nm("Rascunho")}).toInt(), 0);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Cadastro > Centro de Custo": the text searched as typed, a new cost centre
// under "Exames Complementares" with its note, read back and reopened; a cost
// centre with cost centres below it stays; the new one is deleted.
TEST_F(CadastrosFinanceiro, CentrosDeCustoGravarReabrirExcluir)
{
    abreTela("btnVisFinCentroCusto", "frmCadFinCentroCusto", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadFinCentroCusto*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(qv::ui::Tag(t->btnIncluir), 7001003);
        EXPECT_EQ(t->cdsCentroCusto->RecordCount(), 4);
        digita(t->edtPesquisa, QStringLiteral("clín"));
        clica(t->btnPesquisar);
        EXPECT_EQ(t->cdsCentroCusto->Params().ParamByName(QStringLiteral("CCUDESCRICAO")).Value.toString(),
            QStringLiteral("clín"));
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("CCUDESCRICAO")), QStringList{QStringLiteral("Clínica")});
        digita(t->edtPesquisa, QString());
        clica(t->btnPesquisar);
        foto(tela, QStringLiteral("centros_custo_lista.png"));

        clica(t->btnIncluir);
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(), QStringLiteral("Descrição do Centro de Custo inválida. Verifique!"));
        digita(acha<QLineEdit>(tela, "edtCCUDESCRICAO"), QStringLiteral("Espirometria"));
        tab();
        QTreeWidgetItem* exames = noDaArvore(t->lcbPai, QStringLiteral("Exames Complementares"));
        ASSERT_NE(exames, nullptr);
        // Three deep: the demo's "Audiometria" under it.
        EXPECT_EQ(exames->childCount(), 1);
        clicaNo(t->lcbPai, exames);
        digita(acha<QWidget>(tela, "mmoCCUOBSERVACAO"), QStringLiteral("Sala 2"));
        tab();
        foto(tela, QStringLiteral("centros_custo_manutencao.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(nCaixas(), 0) << textos().toStdString();
        EXPECT_EQ(coluna(t->cxGridDados, QStringLiteral("CCUDESCRICAO")).size(), 5);
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT CCUPAI || '/' || CCUOBSERVACAO FROM FINCENTROCUSTO WHERE CCUDESCRICAO = ?"),
                  {nm("Espirometria")})
                  .toString(),
        QStringLiteral("22502/Sala 2"));

    abreTela("btnVisFinCentroCusto", "frmCadFinCentroCusto", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadFinCentroCusto*>(tela);
        escolheLinha(t->cxGridDados, QStringLiteral("CCUDESCRICAO"), nm("Espirometria"));
        clica(t->btnAlterar);
        EXPECT_EQ(t->lcbPai->edtCaminho->text(), QStringLiteral("Clínica > Exames Complementares"));
        EXPECT_EQ(acha<QPlainTextEdit>(tela, "mmoCCUOBSERVACAO")->toPlainText(), QStringLiteral("Sala 2"));
        // "Limpar": at the root.
        clica(t->lcbPai->btnLimpa);
        EXPECT_TRUE(t->lcbPai->edtCaminho->text().isEmpty());
        clica(t->btnCancelar);

        escolheLinha(t->cxGridDados, QStringLiteral("CCUDESCRICAO"), QStringLiteral("Clínica"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        EXPECT_TRUE(textos().contains(QStringLiteral("1 centro(s) de custo abaixo dele"))) << textos().toStdString();
        t->cdsCentroCusto->CancelUpdates();

        escolheLinha(t->cxGridDados, QStringLiteral("CCUDESCRICAO"), nm("Espirometria"));
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINCENTROCUSTO WHERE CCUDESCRICAO IN (?, 'Clínica')"),
                  {nm("Espirometria")})
                  .toInt(),
        1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Cadastro > Conta Corrente": a new account is an active bank account; the
// bank's checks in order with their focus; the boleto fields follow "Conta
// Corrente Emite Boleto"; a card and an internal cash saved without agency; a
// boleto number lowered is asked about; an account a title uses stays.
TEST_F(CadastrosFinanceiro, ContasBancariaCartaoCaixaInterno)
{
    executa(QStringLiteral(
        "UPDATE FINCONTACORRENTE SET CCONUMBOLETO = '120', CCOAGENCIA = '1234' WHERE CCOCODIGO = 22500"));
    executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, NUCCODIGO, CLICODIGO, LANTIPO, CCOCODIGO, LANNUMERO, "
                           "LANVALOR) VALUES (27501, 1, 1, 'R', 27500, 'NF 27501', 10000)"));
    abreTela("btnVisContaCorrente", "frmCadContaCorrente", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadContaCorrente*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->windowTitle(), QStringLiteral("Cadastro - Conta Corrente"));
        EXPECT_FALSE(t->pcTipoConta->TabBar()->isVisible());
        EXPECT_EQ(t->cdsContaCorrente->RecordCount(),
            banco(QStringLiteral("SELECT COUNT(*) FROM FINCONTACORRENTE WHERE CLICODIGO = 1")).toInt());
        int movimento = -1;
        for (int r = 0; r < t->cxGridDados->model()->rowCount(); ++r)
            if (t->cxGridDados->Texto(r, QStringLiteral("CCODESCRICAO"))
                == QStringLiteral("Banco do Brasil - Conta Movimento"))
                movimento = r;
        ASSERT_GE(movimento, 0);
        EXPECT_EQ(t->cxGridDados->Texto(movimento, QStringLiteral("CCOSALDOINICIAL")), QStringLiteral("1.500,00"));
        foto(tela, QStringLiteral("contas_lista.png"));

        clica(t->btnIncluir);
        EXPECT_EQ(t->rgTipoConta->ItemIndex(), TfrmCadContaCorrente::ContaBancaria);
        EXPECT_EQ(t->pcTipoConta->ActivePage(), t->tsContaBancaria);
        EXPECT_TRUE(acha<QCheckBox>(tela, "chkCCOATIVO")->isChecked());
        EXPECT_FALSE(acha<QWidget>(tela, "edtCCOCARTEIRA")->isEnabled());
        marca(t->chkEmiteBoleto);
        for (const char* c : {"edtCCOCARTEIRA", "edtCCOCODBENEFECIARIO", "chkCCOHOMOLOGADO", "mmoCCOINSTRUCAO"})
            EXPECT_TRUE(acha<QWidget>(tela, c)->isEnabled()) << c;
        marca(t->chkEmiteBoleto);
        EXPECT_FALSE(acha<QWidget>(tela, "edtCCOCODBENEFECIARIO")->isEnabled());
        marca(t->chkEmiteBoleto);

        // The checks of a bank account, in order, each with its field focused.
        const struct {
            const char* caixa;
            const char* texto;
            const char* mensagem;
        } passos[] = {{"edtCCODESCRICAO", "Itaú Cobrança", "Descrição da Conta Corrente inválida. Verifique!"},
            {"edtCCOAGENCIA", "0457", "Código da Agência inválida. Verifique!"},
            {"edtCCONUMERO", "33210", "Conta Corrente inválida. Verifique!"},
            {"edtCCODIGCONTA", "7", "Digito da Conta Corrente inválida. Verifique!"}};
        for (const auto& p : passos) {
            SCOPED_TRACE(p.caixa);
            caixas.clear();
            clica(t->btnGravar);
            EXPECT_EQ(textos(), QString::fromUtf8(p.mensagem));
            EXPECT_TRUE(temFoco(acha<QWidget>(tela, p.caixa)));
            digita(acha<QLineEdit>(tela, p.caixa), QString::fromUtf8(p.texto));
            tab();
        }
        escolhe(t->lcbBanco, QStringLiteral("Itaú Unibanco S.A."));
        digita(acha<QLineEdit>(tela, "edtCCOCARTEIRA"), QStringLiteral("109"));
        tab();
        foto(tela, QStringLiteral("contas_bancaria.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(nCaixas(), 0) << textos().toStdString();

        // A card: no agency nor number asked.
        clica(t->btnIncluir);
        opcao(t->rgTipoConta, TfrmCadContaCorrente::Cartao);
        EXPECT_EQ(t->pcTipoConta->ActivePage(), t->tsCartao);
        digita(acha<QLineEdit>(tela, "edtCCODESCRICAO"), QStringLiteral("Cartão Frota"));
        digita(acha<QLineEdit>(tela, "edtCCOBANDEIRA"), QStringLiteral("Mastercard"));
        digita(acha<QLineEdit>(tela, "dteCCOVENCIMENTO"), QStringLiteral("15022027"));
        digita(acha<QLineEdit>(tela, "edtCCOMELHORDIA"), QStringLiteral("8"));
        tab();
        foto(tela, QStringLiteral("contas_cartao.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(nCaixas(), 0) << textos().toStdString();

        // The internal cash: no limit.
        clica(t->btnIncluir);
        opcao(t->rgTipoConta, TfrmCadContaCorrente::CaixaInterno);
        EXPECT_EQ(t->pcTipoConta->ActivePage(), t->tsCaixaInterno);
        EXPECT_FALSE(acha<QWidget>(tela, "calCCOLIMITE")->isVisible());
        digita(acha<QLineEdit>(tela, "edtCCODESCRICAO"), QStringLiteral("Caixa Recepção"));
        tab();
        foto(tela, QStringLiteral("contas_caixa_interno.png"));
        clica(t->btnGravar);

        // The demo bank account's boleto number lowered: asked, No keeps it in edit.
        escolheLinha(
            t->cxGridDados, QStringLiteral("CCODESCRICAO"), QStringLiteral("Banco do Brasil - Conta Movimento"));
        clica(t->btnAlterar);
        EXPECT_TRUE(acha<QWidget>(tela, "edtCCOCARTEIRA")->isEnabled());
        digita(acha<QLineEdit>(tela, "edtCCONUMBOLETO"), QStringLiteral("90"));
        tab();
        caixas.clear();
        caixas.answer(qv::No);
        clica(t->btnGravar);
        EXPECT_EQ(nCaixas(), 1);
        EXPECT_TRUE(textos().startsWith(QStringLiteral("O Número do Boleto foi alterado de 120 para 90")))
            << textos().toStdString();
        EXPECT_TRUE(temFoco(acha<QWidget>(tela, "edtCCONUMBOLETO")));
        EXPECT_TRUE(qv::data::Editando(t->cdsContaCorrente));
        clica(t->btnCancelar);

        // A client that skips the checks: the stand-in asks for the agency too.
        caixas.clear();
        t->cdsContaCorrente->Append();
        t->cdsContaCorrente->FieldByName(QStringLiteral("CCODESCRICAO"))->SetAsString(QStringLiteral("Sem agência"));
        t->cdsContaCorrente->Post();
        EXPECT_GT(t->cdsContaCorrente->ApplyUpdates(0), 0);
        EXPECT_TRUE(textos().contains(QStringLiteral("Código da Agência inválida. Verifique!")))
            << textos().toStdString();
        t->cdsContaCorrente->CancelUpdates();

        // The card of the demo, used by a title: kept.
        escolheLinha(t->cxGridDados, QStringLiteral("CCODESCRICAO"), QStringLiteral("Cartão Corporativo"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        EXPECT_TRUE(textos().contains(QStringLiteral("Conta Corrente em uso"))) << textos().toStdString();
        t->cdsContaCorrente->CancelUpdates();
        clica(t->btnFechar);
    });
    const struct {
        const char* descricao;
        const char* esperado;
    } contas[] = {{"Itaú Cobrança", "0|0457|33210|7|22504|1|109|1"}, {"Cartão Frota", "1|||||0||1"},
        {"Caixa Recepção", "2|||||0||1"}};
    for (const auto& c : contas)
        EXPECT_EQ(banco(QStringLiteral("SELECT CCOTIPO || '|' || COALESCE(CCOAGENCIA, '') || '|' || "
                                       "COALESCE(CCONUMERO, '') || '|' || COALESCE(CCODIGCONTA, '') || '|' || "
                                       "COALESCE(BANCODIGO, '') || '|' || COALESCE(CCOEMITEBOLETO, '') || '|' || "
                                       "COALESCE(CCOCARTEIRA, '') || '|' || CCOATIVO FROM "
                                       "FINCONTACORRENTE WHERE CCODESCRICAO = ?"),
                      {nm(c.descricao)})
                      .toString(),
            QString::fromUtf8(c.esperado))
            << c.descricao;
    EXPECT_EQ(banco(QStringLiteral("SELECT CCOBANDEIRA || '|' || substr(CCOVENCIMENTO, 1, 10) || '|' || CCOMELHORDIA "
                                   "FROM FINCONTACORRENTE WHERE CCODESCRICAO = ?"),
                  {nm("Cartão Frota")})
                  .toString(),
        QStringLiteral("%1|2027-02-15|8").arg(nm("Mastercard")));
    EXPECT_EQ(banco(QStringLiteral("SELECT CCONUMBOLETO FROM FINCONTACORRENTE WHERE CCOCODIGO = 22500")).toString(),
        QStringLiteral("120"));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINCONTACORRENTE WHERE CCOCODIGO = 27500")).toInt(), 1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Cadastro > Condição de Pagamento": a new condition in the days mode; switching
// to the fixed day clears the days; the description check; read back, reopened
// in its mode, deleted.
TEST_F(CadastrosFinanceiro, CondicoesDePagamentoModos)
{
    abreTela("btnVisFinCondPagto", "frmCadFinCondPagamento", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadFinCondPagamento*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->cdsCondPagamento->RecordCount(), 3);
        foto(tela, QStringLiteral("condicoes_lista.png"));
        EXPECT_TRUE(t->btnIncluir->isEnabled());
        clica(t->btnIncluir);
        EXPECT_EQ(t->cdsCondPagamento->FieldByName(QStringLiteral("CP_CODIGO"))->AsInteger(), -1);
        EXPECT_TRUE(t->rbQtdDias->isChecked());
        EXPECT_TRUE(t->edtQtdDias->isEnabled());
        EXPECT_FALSE(t->edtDiaFixo->isEnabled());
        digita(t->edtQtdDias, QStringLiteral("28"));
        tab();
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(), QStringLiteral("Informe a Descrição do Pagamento!"));
        EXPECT_TRUE(temFoco(acha<QWidget>(tela, "edtCP_DESCRICAO")));
        digita(acha<QLineEdit>(tela, "edtCP_DESCRICAO"), QStringLiteral("Todo dia 10"));
        tab();
        marca(t->rbDiaFixo);
        EXPECT_EQ(t->cdsCondPagamento->FieldByName(QStringLiteral("CP_QTDADE"))->AsInteger(), 0);
        EXPECT_TRUE(t->edtQtdDias->text().trimmed().isEmpty() || t->edtQtdDias->text() == QLatin1String("0"));
        EXPECT_TRUE(t->edtDiaFixo->isEnabled());
        digita(t->edtDiaFixo, QStringLiteral("10"));
        tab();
        foto(tela, QStringLiteral("condicoes_manutencao.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(nCaixas(), 0) << textos().toStdString();
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT CLICODIGO || '/' || CP_QTDADE || '/' || CP_TODODIA || '/' || (CP_CODIGO > "
                                   "0) FROM FINCONDPAGAMENTO WHERE CP_DESCRICAO = ?"),
                  {nm("Todo dia 10")})
                  .toString(),
        QStringLiteral("1/0/10/1"));
    abreTela("btnVisFinCondPagto", "frmCadFinCondPagamento", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadFinCondPagamento*>(tela);
        escolheLinha(t->cxGridDados, QStringLiteral("CP_DESCRICAO"), nm("Todo dia 10"));
        clica(t->btnAlterar);
        EXPECT_TRUE(t->rbDiaFixo->isChecked());
        EXPECT_FALSE(t->edtQtdDias->isEnabled());
        EXPECT_EQ(t->edtDiaFixo->text(), QStringLiteral("10"));
        clica(t->btnCancelar);
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINCONDPAGAMENTO WHERE CP_DESCRICAO = ?"), {nm("Todo dia 10")})
                  .toInt(),
        0);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Cadastro > Tipo Movimento": a new type is an inclusion of sign + that moves
// no cash; the description check; sign, action and cash chosen, read back,
// reopened, deleted; a type a movement uses stays.
TEST_F(CadastrosFinanceiro, TiposDeMovimentoGravarReabrirExcluir)
{
    executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, NUCCODIGO, CLICODIGO, LANTIPO, LANNUMERO, LANVALOR) "
                           "VALUES (27502, 1, 1, 'R', 'NF 27502', 10000)"));
    executa(QStringLiteral("INSERT INTO FINLANCAMENTOMOV (MVTCODIGO, CLICODIGO, TMVCODIGO, LANCODIGO, MVTVALOR) VALUES "
                           "(27500, 1, 22505, 27502, 500)"));
    abreTela("btnVisTpMovimento", "frmCadFinTipoMovimento", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadFinTipoMovimento*>(tela);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->cdsTipoMovimento->RecordCount(), 7);
        foto(tela, QStringLiteral("tipos_movimento_lista.png"));
        clica(t->btnIncluir);
        EXPECT_EQ(t->rgSinal->ItemIndex(), 0);
        EXPECT_EQ(t->rgAcao->SelectedCaption(), QStringLiteral("Inclusão"));
        EXPECT_FALSE(acha<QCheckBox>(tela, "chkTMVMOVIMENTACAIXA")->isChecked());
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(textos(), QStringLiteral("Informe a Descrição do Movimento!"));
        digita(acha<QLineEdit>(tela, "edtTMVDESCRICAO"), QStringLiteral("Tarifa bancária"));
        tab();
        opcao(t->rgSinal, 1);
        opcao(t->rgAcao, 5);
        marca(acha<QCheckBox>(tela, "chkTMVMOVIMENTACAIXA"));
        foto(tela, QStringLiteral("tipos_movimento_manutencao.png"));
        caixas.clear();
        clica(t->btnGravar);
        EXPECT_EQ(nCaixas(), 0) << textos().toStdString();

        // In use by a movement: kept.
        escolheLinha(t->cxGridDados, QStringLiteral("TMVDESCRICAO"), QStringLiteral("Multa"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        EXPECT_TRUE(
            textos().contains(QStringLiteral("Tipo de Movimento em uso, não pode ser excluído(a): 1 movimento(s).")))
            << textos().toStdString();
        t->cdsTipoMovimento->CancelUpdates();
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT TMVSINAL || '/' || TMVACAOMOV || '/' || TMVMOVIMENTACAIXA FROM "
                                   "FINTIPOMOVIMENTO WHERE TMVDESCRICAO = ?"),
                  {nm("Tarifa bancária")})
                  .toString(),
        QStringLiteral("-1/6/1"));
    abreTela("btnVisTpMovimento", "frmCadFinTipoMovimento", [&](QWidget* tela) {
        auto* t = qobject_cast<TfrmCadFinTipoMovimento*>(tela);
        digita(t->edtPesquisa, QStringLiteral("tarifa"));
        pesquisa(t);
        ASSERT_EQ(t->cdsTipoMovimento->RecordCount(), 1);
        clica(t->btnAlterar);
        EXPECT_EQ(t->rgSinal->SelectedCaption(), QStringLiteral("Movimento (-)"));
        EXPECT_EQ(t->rgAcao->SelectedCaption(), QStringLiteral("Multa"));
        clica(t->btnCancelar);
        caixas.answer(qv::Yes);
        clica(t->btnExcluir);
        clica(t->btnFechar);
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM FINTIPOMOVIMENTO WHERE TMVCODIGO = 22505 OR TMVDESCRICAO = ?"),
                  {nm("Tarifa bancária")})
                  .toInt(),
        1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

// "Pesquisa Empresa / Profissional", opened by its class name as its callers
// open it: the three kinds (a code with letters searches 0; a code gives the
// company and the professional of that code), rows coloured by kind, the origin
// from the kind, the restriction notice even on "Cancelar".
TEST_F(CadastrosFinanceiro, PesquisaEmpresaProfissional)
{
    auto tela = qv::core::CriaTela(QStringLiteral("TfrmEmpresaProfissionalPesquisa"));
    ASSERT_NE(tela, nullptr);
    auto* p = qobject_cast<TfrmEmpresaProfissionalPesquisa*>(tela.get());
    ASSERT_NE(p, nullptr);
    const nc::cdsEmpresaProfissional ep(p->cdsEmpresaProfissional);
    QTimer::singleShot(0, p, [&] {
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Pesquisa Empresa / Profissional"));
        EXPECT_EQ(p->cbxPesquisa->currentText(), QStringLiteral("Razão Social"));
        const struct {
            int tipo;
            const char* texto;
            QStringList razoes;
        } buscas[] = {
            {TfrmEmpresaProfissionalPesquisa::Codigo, "abc", {}},
            {TfrmEmpresaProfissionalPesquisa::Codigo, "3", {"Carlos Eduardo Lima", "Construtora Horizonte Ltda"}},
            {TfrmEmpresaProfissionalPesquisa::Fantasia, "dourado", {"Padaria Pão Dourado Ltda ME"}},
            {TfrmEmpresaProfissionalPesquisa::RazaoSocial, "ribeiro", {"Ana Paula Ribeiro"}},
        };
        for (const auto& b : buscas) {
            SCOPED_TRACE(b.texto);
            p->cbxPesquisa->setCurrentIndex(b.tipo);
            digita(p->edtPesquisa, QString::fromUtf8(b.texto));
            tecla(Qt::Key_Return);
            QStringList razoes = coluna(p->grdDados, QStringLiteral("EMPRAZAOSOCIAL"));
            razoes.sort();
            EXPECT_EQ(razoes, b.razoes);
        }
        p->cbxPesquisa->setCurrentIndex(TfrmEmpresaProfissionalPesquisa::Codigo);
        digita(p->edtPesquisa, QStringLiteral("x1"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(ep.Params().EMPCODIGO().Value.toInt(), 0);
        EXPECT_EQ(ep.Params().TIPOPARAMETRO().Value.toInt(), 2);

        // Every kind in one list, each row in its colour; the origin from the kind.
        p->cbxPesquisa->setCurrentIndex(TfrmEmpresaProfissionalPesquisa::RazaoSocial);
        digita(p->edtPesquisa, QString());
        tecla(Qt::Key_Return);
        QSet<int> tipos;
        for (p->cdsEmpresaProfissional->First(); !p->cdsEmpresaProfissional->Eof(); p->cdsEmpresaProfissional->Next())
            tipos.insert(ep.TPEEMPRESA()->AsInteger());
        EXPECT_EQ(tipos, QSet<int>({0, 1, 2, 3, 4}));
        for (int r = 0; r < p->grdDados->model()->rowCount(); ++r) {
            const int tpe = p->grdDados->Texto(r, QStringLiteral("TPEEMPRESA")).toInt();
            const QColor fundo = p->grdDados->model()->index(r, 1).data(Qt::BackgroundRole).value<QColor>();
            EXPECT_EQ(fundo, TfrmEmpresaProfissionalPesquisa::CorDoTipo(tpe)) << r;
        }
        EXPECT_EQ(TfrmEmpresaProfissionalPesquisa::CorDoTipo(2), QColor(0xA5, 0xC2, 0xDE));
        foto(p, QStringLiteral("pesquisa_empresa_profissional.png"));
        escolheLinha(p->grdDados, QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("Ana Paula Ribeiro"));
        EXPECT_EQ(TfrmEmpresaProfissionalPesquisa::Origem(ep.TPEEMPRESA()->AsInteger()), 1);
        escolheLinha(p->grdDados, QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("Hospital Santa Clara S.A."));
        EXPECT_EQ(TfrmEmpresaProfissionalPesquisa::Origem(ep.TPEEMPRESA()->AsInteger()), 2);
        // A restricted company current: the notice, even when cancelled.
        escolheLinha(p->grdDados, QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("Padaria Pão Dourado Ltda ME"));
        caixas.clear();
        clica(p->btnCancelar);
    });
    EXPECT_EQ(p->ShowModal(), qv::ui::mrCancel);
    EXPECT_EQ(textos(), QStringLiteral("Empresa com Restrição no Cadastro"));
    EXPECT_EQ(ep.EMPCODIGO()->AsInteger(), 4);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}

namespace {

// One call of the dialog: what the user does in it and what it gave back.
struct Lancamento {
    int tipo = 0, conta = 22500, categoria = 22501;
    QDateTime baixa = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    QDateTime movimento = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    Decimal valor = Decimal(10000, 2); // 100.00 offered
    bool liquidar = false;
    QString observacao;
    bool ok = false;
};

} // namespace

// "Lançar Movimento " through LancarMovimento over a title of the stand-in
// (100.00 due, one settlement and one interest movement): the checks in order
// with the value's rule per action, the box per movement type, a settlement
// above, equal to and below the amount offered with "Liquidar Título" ticked
// and not, the title's movements showing only its settlements while it is
// open; the movement then stored as its caller stores it.
TEST_F(CadastrosFinanceiro, LancarMovimentoRegrasDaBaixa)
{
    executa(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, NUCCODIGO, CLICODIGO, LANTIPO, CATCODIGO, CCOCODIGO, "
                           "LANNUMERO, LANVALOR, LANVALORPAGO) VALUES (27503, 1, 1, 'R', 22501, 22500, 'NF 27503', "
                           "10000, 0)"));
    executa(QStringLiteral("INSERT INTO FINLANCAMENTOMOV (MVTCODIGO, CLICODIGO, TMVCODIGO, LANCODIGO, MVTVALOR) VALUES "
                           "(27501, 1, 22501, 27503, 2000), (27502, 1, 22504, 27503, 150)"));
    TClientDataSet* mov = dmArqFinanceiro->cdsLancamentoMov;
    qv::data::Reabre(mov, {{nf::cdsLancamentoMov::Param::LANCODIGO, 27503}});
    qv::ui::TDBGrid grade;
    grade.SetDataSource(dmArqFinanceiro->dsLancamentoMov);
    grade.AddColumn(nf::cdsLancamentoMov::Campo::TMVDESCRICAO, QStringLiteral("Movimento"));
    ASSERT_EQ(grade.model()->rowCount(), 2);

    // The dialog driven as a user drives it: the type chosen with the keyboard,
    // the value typed, "Liquidar Título" as asked, "OK" until it closes or the
    // steps run out.
    struct Passo {
        const char* tipo = ""; // "" leaves it empty
        const char* valor = nullptr; // nullptr leaves the offered amount
        bool desmarca = false; // untick "Liquidar Título"
        bool limpaMovimento = false, limpaBaixa = false;
    };
    auto lanca = [&](const Passo& passo, Lancamento& l, const std::function<void(TfrmFinMovimento*)>& antesDoOK = {}) {
        QuandoModal(QStringLiteral("frmFinMovimento"), [&](QWidget* w) {
            auto* d = qobject_cast<TfrmFinMovimento*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Lançar Movimento "));
            // While it is open: the title's settlements only.
            EXPECT_EQ(grade.model()->rowCount(), 1);
            if (*passo.tipo)
                escolhe(d->lcbTipoMovimento, QString::fromUtf8(passo.tipo));
            if (passo.limpaMovimento)
                digita(d->dteDataMovimento, QString());
            if (passo.limpaBaixa)
                digita(d->dteDataBaixa, QString());
            if (passo.valor) {
                digita(d->edtValorPago, QString::fromUtf8(passo.valor));
                tab();
            }
            if (passo.desmarca)
                marca(d->chkLiquidarTitulo);
            if (antesDoOK)
                antesDoOK(d);
            clica(d->btnOK);
            if (d->isVisible())
                clica(d->btnCancelar);
        });
        l.ok = TfrmFinMovimento::LancarMovimento(
            l.tipo, l.conta, l.categoria, l.baixa, l.movimento, l.valor, l.liquidar, l.observacao);
        // Closed: every movement again.
        EXPECT_EQ(grade.model()->rowCount(), 2);
    };

    // The checks, each keeping the dialog open with its message and focus.
    const struct {
        Passo passo;
        const char* mensagem;
    } recusas[] = {
        {{""}, "Informe o Movimento!"},
        {{"Baixa", nullptr, false, true}, "Informe a Data de Movimento!"},
        {{"Baixa", nullptr, false, false, true}, "Informe a Data de Baixa!"},
        {{"Inclusão de título", "0"}, "Informe Valor do Movimento!"},
        {{"Juros", "-5"}, "Informe Valor do Movimento!"},
    };
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.mensagem);
        Lancamento l;
        caixas.clear();
        lanca(r.passo, l);
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(textos(), QString::fromUtf8(r.mensagem));
        // Cancelled: nothing written back.
        EXPECT_EQ(l.valor, Decimal(10000, 2));
        EXPECT_EQ(l.tipo, 0);
    }

    // The box shows for a settlement type only.
    {
        Lancamento l;
        lanca({""}, l, [&](TfrmFinMovimento* d) {
            EXPECT_FALSE(d->chkLiquidarTitulo->isVisible());
            escolhe(d->lcbTipoMovimento, QStringLiteral("Baixa"));
            EXPECT_TRUE(d->chkLiquidarTitulo->isVisible());
            EXPECT_TRUE(d->chkLiquidarTitulo->isChecked());
            escolhe(d->lcbTipoMovimento, QStringLiteral("Juros"));
            EXPECT_FALSE(d->chkLiquidarTitulo->isVisible());
            d->lcbTipoMovimento->setCurrentIndex(0);
        });
    }

    // The settlement rules against the 100,00 offered.
    const struct {
        const char* caso;
        Passo passo;
        int respostaNao; // 1: the question answered No
        const char* pergunta; // "" none
        bool ok;
        bool liquidar;
        const char* valor;
    } baixas[] = {
        {"acima", {"Baixa", "120,00"}, 0, "maior que o valor do título", true, true, "120.00"},
        {"acima, Não", {"Baixa", "120,00"}, 1, "maior que o valor do título", false, false, "100.00"},
        {"igual", {"Baixa", "100,00"}, 0, "", true, true, "100.00"},
        {"abaixo, liquidando", {"Baixa", "80,00"}, 0, "diferença será lançaca como desconto", true, true, "80.00"},
        {"abaixo, Não", {"Baixa", "80,00"}, 1, "desconto", false, false, "100.00"},
        {"abaixo, parcial", {"Baixa", "80,00", true}, 0, "", true, false, "80.00"},
        {"estorno de zero", {"Estorno", "0"}, 0, "", true, false, "0.00"},
        {"juros", {"Juros", "12,34"}, 0, "", true, false, "12.34"},
    };
    for (const auto& b : baixas) {
        SCOPED_TRACE(b.caso);
        Lancamento l;
        caixas.clear();
        if (b.respostaNao)
            caixas.answer(qv::No);
        lanca(b.passo, l);
        EXPECT_EQ(l.ok, b.ok);
        if (*b.pergunta) {
            ASSERT_EQ(nCaixas(), 1) << textos().toStdString();
            EXPECT_TRUE(textos().contains(QString::fromUtf8(b.pergunta))) << textos().toStdString();
            EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Question);
        } else {
            EXPECT_EQ(nCaixas(), 0) << textos().toStdString();
        }
        EXPECT_EQ(l.liquidar, b.liquidar);
        EXPECT_EQ(l.valor.toString(), QString::fromLatin1(b.valor));
    }

    // What the dialog gives back, posted as its caller posts a movement.
    Lancamento l;
    l.conta = 27500;
    lanca({"Baixa", "85,50", true}, l, [&](TfrmFinMovimento* d) {
        EXPECT_EQ(d->lcbContaCorrente->currentText(), QStringLiteral("Cartão Corporativo"));
        EXPECT_EQ(d->lcbCategoria->currentText(), QStringLiteral("Receitas > Serviços de Saúde Ocupacional"));
        escolhe(d->lcbContaCorrente, QStringLiteral("Caixa Interno"));
        digita(d->dteDataBaixa, QStringLiteral("12032026"));
        digita(d->mmoObservacao, QStringLiteral("Pago na recepção"));
        foto(d, QStringLiteral("lancar_movimento.png"));
    });
    ASSERT_TRUE(l.ok);
    EXPECT_FALSE(l.liquidar);
    EXPECT_EQ(l.tipo, 22501);
    EXPECT_EQ(l.conta, 22501);
    EXPECT_EQ(l.baixa.date(), QDate(2026, 3, 12));
    EXPECT_EQ(l.movimento.date(), QDate(2026, 3, 10));
    EXPECT_EQ(l.observacao, QStringLiteral("Pago na recepção"));
    const nf::cdsLancamentoMov m(mov);
    mov->Append();
    m.LANCODIGO()->SetAsInteger(27503);
    m.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
    m.TMVCODIGO()->SetAsInteger(l.tipo);
    m.CCOCODIGO()->SetAsInteger(l.conta);
    m.CATCODIGO()->SetAsInteger(l.categoria);
    m.MVTDATABAIXA()->SetAsDateTime(l.baixa);
    m.MVTVALOR()->SetAsDecimal(l.valor);
    m.MVTOBSERVACAO()->SetAsString(l.observacao);
    mov->Post();
    ASSERT_EQ(mov->ApplyUpdates(0), 0) << textos().toStdString();
    EXPECT_EQ(banco(QStringLiteral("SELECT MVTVALOR || '/' || CCOCODIGO || '/' || substr(MVTDATABAIXA, 1, 10) FROM "
                                   "FINLANCAMENTOMOV WHERE LANCODIGO = 27503 AND MVTCODIGO NOT IN (27501, 27502)"))
                  .toString(),
        QStringLiteral("8550/22501/2026-03-12"));
    qv::data::Reabre(mov, {{nf::cdsLancamentoMov::Param::LANCODIGO, 27503}});
    EXPECT_EQ(grade.model()->rowCount(), 3);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
}
