// The CIPA sizing and the PPP editor as a user meets them: opened from their
// menu entries, keys and clicks into their boxes and dialogs, and what the
// stand-in then holds read back from its database.
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/remote/proxies.h"
#include "core/testing/passeio.h"
#include "core/testing/textos.h"
#include "medicine/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "registry/funcionario/clinico.h"
#include "registry/pesquisas/funcionarioconsulta.h"
#include "registry/subsistema.h"
#include "risk/cipa/verificacipa.h"
#include "risk/ppp/cadppp.h"
#include "risk/tests/subsistema.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace qvtest;
using qv::data::TClientDataSet;

namespace {

class TelasPPPCipa : public PasseioPrograma {
public:
    void Registra() override
    {
        static bool feito = false;
        if (!feito) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
            qv::medicine::RegistraSubsistema();
        }
        feito = true;
        risktest::RegistraSubsistemaUmaVez();
    }
    static void foto(QWidget* w, const QString& nome)
    {
        w->grab().save(qv::testing::outputDir(QStringLiteral("risco")) + QLatin1Char('/') + nome);
    }
    QStringList textos() const { return caixas.texts(); }
    void executa(const QString& sql, const QVariantList& valores = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql, valores);
    }
    qint64 conta(const QString& sql, const QVariantList& v = {}) { return banco(sql, v).toLongLong(); }
};

// The result area as shown: the message, and the two counts when visible.
QString resultado(TfrmEmpVerificaCipa* t)
{
    QString r = t->lblMensagem->text();
    if (t->lblQtdeEfetivos->isVisible())
        r += QStringLiteral(" | %1/%2").arg(t->lblQtdeEfetivos->text(), t->lblQtdeSuplentes->text());
    return r;
}

const QString kNecessita = QStringLiteral("Necessita da CIPA conforme dimensões abaixo");
const QString kNaoNecessita = QStringLiteral("A empresa não necessita da CIPA");

} // namespace

// Both modes of the sizing: the CNAE mode's input checks and its answers (a row
// with both counts, rows with only one of them, no row at all), switching modes
// keeping the last result, and the company mode sizing the company whose code is
// on screen with the server's current head count.
TEST_F(TelasPPPCipa, DimensionamentoDaCipaPorCnaeEPorEmpresa)
{
    // Company 3 (CNAE 4120400, group GR3): its current employees on the server.
    const qint64 ativos
        = conta(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE EMPCODIGO = 3 AND FUNDEMISSAO IS NULL"));
    ASSERT_GT(ativos, 0);
    executa(QStringLiteral("INSERT INTO QUADROCIPA (QCICODIGO, CQINOME, QCIFUNMINIMO, QCIFUNMAXIMO, QCIEFETIVO, "
                           "QCISUPLENTE) VALUES (900, 'TST', 1, 10, 1, 0), (901, 'TST', 11, 20, 0, 2), "
                           "(902, 'TST', 21, 30, 3, 2)"));
    executa(QStringLiteral("INSERT INTO CNAE (CNACODIGO, CLICODIGO, CNADESCRICAO, CNAGRAURISCO, CQINOME) VALUES "
                           "('9999901', 1, 'Atividade de teste', 1, 'TST')"));
    abreTela("dxbtnDimensionarCIPA", "frmEmpVerificaCipa", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmEmpVerificaCipa*>(w);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->rbEmpresa->isChecked());
        EXPECT_FALSE(t->pnlCNAE->isEnabled());
        for (QLabel* l : {t->lblEfetivos, t->lblSuplentes, t->lblQtdeEfetivos, t->lblQtdeSuplentes})
            EXPECT_FALSE(l->isVisible());

        clica(t->rbCNAE);
        EXPECT_TRUE(t->pnlCNAE->isEnabled());
        EXPECT_FALSE(t->pnlEmpresa->isEnabled());
        caixas.clear();
        clica(t->btnOpeAtivaAnalise);
        EXPECT_EQ(textos(), QStringList({"Informe o CNAE!"}));
        EXPECT_EQ(t->focusWidget(), t->edtCNAE);
        digita(t->edtCNAE, QStringLiteral("9999901"));
        // The count box takes digits only.
        digita(t->edtNumFuncionarios, QStringLiteral("a-b"));
        EXPECT_EQ(t->edtNumFuncionarios->text(), QString());
        caixas.clear();
        clica(t->btnOpeAtivaAnalise);
        EXPECT_EQ(textos(), QStringList({"Informe a quantidade de Funcionários!"}));
        EXPECT_EQ(t->focusWidget(), t->edtNumFuncionarios);

        const struct {
            const char* cnae;
            const char* qtd;
            QString esperado;
        } casos[] = {
            {"9999901", "25", kNecessita + QStringLiteral(" | 3/2")},
            {"9999901", "5", kNaoNecessita}, // effective members only
            {"9999901", "15", kNaoNecessita}, // substitutes only
            {"9999901", "31", kNaoNecessita}, // no row for the count
            {"8888888", "25", kNaoNecessita}, // a CNAE not registered
            {"25.39-0-01", "90", kNecessita + QStringLiteral(" | 2/1")}, // the demo table, punctuated
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.cnae + std::string(" ") + c.qtd);
            digita(t->edtCNAE, QString::fromUtf8(c.cnae));
            digita(t->edtNumFuncionarios, QString::fromUtf8(c.qtd));
            caixas.clear();
            clica(t->btnOpeAtivaAnalise);
            EXPECT_EQ(textos(), QStringList());
            EXPECT_EQ(resultado(t), c.esperado);
        }
        foto(t, QStringLiteral("cipa-cnae.png"));

        // Switching modes clears the other mode's inputs and keeps the result.
        clica(t->rbEmpresa);
        EXPECT_EQ(t->edtCNAE->text(), QString());
        EXPECT_EQ(t->edtNumFuncionarios->text(), QString());
        EXPECT_EQ(resultado(t), kNecessita + QStringLiteral(" | 2/1"));

        // A code nobody has, typed and not confirmed: said so, nothing sized.
        digita(t->edtEmpCodigo, QStringLiteral("999"));
        caixas.clear();
        clica(t->btnOpeAtivaAnalise);
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_TRUE(textos().first().startsWith(QStringLiteral("Empresa não encontrada")));
        EXPECT_EQ(resultado(t), kNecessita + QStringLiteral(" | 2/1"));

        // Company 3 typed without Enter: looked up, then sized by the server's
        // current head count (its group's row covering that count).
        executa(QStringLiteral("UPDATE CNAE SET CQINOME = 'TST' WHERE CNACODIGO = '4120400'"));
        executa(QStringLiteral("UPDATE QUADROCIPA SET QCIFUNMINIMO = ?, QCIFUNMAXIMO = ? WHERE QCICODIGO = 902"),
            {ativos, ativos});
        executa(QStringLiteral("UPDATE QUADROCIPA SET QCIFUNMINIMO = 5000, QCIFUNMAXIMO = 5001 WHERE QCICODIGO IN "
                               "(900, 901)"));
        digita(t->edtEmpCodigo, QStringLiteral("3"));
        caixas.clear();
        clica(t->btnOpeAtivaAnalise);
        EXPECT_EQ(textos(), QStringList());
        EXPECT_EQ(t->edtRazaoSocial->text(), QStringLiteral("Construtora Horizonte Ltda"));
        EXPECT_EQ(resultado(t), kNecessita + QStringLiteral(" | 3/2"));
        // One more employee on the server: the count sent follows it.
        executa(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME) VALUES "
                               "(9001, 3, 1, 'Funcionário Novo')"));
        clica(t->btnOpeAtivaAnalise);
        EXPECT_EQ(resultado(t), kNaoNecessita);
        // Enter in the code edit finds the company and shows its name.
        digita(t->edtEmpCodigo, QStringLiteral("1"));
        QTest::keyClick(t->edtEmpCodigo, Qt::Key_Return);
        EXPECT_EQ(t->edtRazaoSocial->text(), QStringLiteral("Metalúrgica Exemplo Ltda"));
        foto(t, QStringLiteral("cipa-empresa.png"));
        t->close();
    });
}

namespace {

// The dialog of that name, walked by fn once it shows.
template <class T> void noDialogo(const char* nome, std::function<void(T*)> fn)
{
    QuandoModal(QString::fromLatin1(nome), [fn](QWidget* w) {
        auto* d = qobject_cast<T*>(w);
        ASSERT_NE(d, nullptr);
        fn(d);
        if (d->isVisible())
            d->btnCancelar->click();
    });
}

QDate dia(TClientDataSet* ds, const char* campo)
{
    return ds->FieldByName(QLatin1String(campo))->AsDateTime().date();
}

} // namespace

// The PPP of an employee: the checks before an employee is chosen, the search,
// a period created with its date check, the history loaded once (a second time
// refused without a question) and what it loaded, each detail dialog with its
// defaults and its range check at and just outside the period's bounds, and
// deleting a period.
TEST_F(TelasPPPCipa, PPPDoFuncionario)
{
    abreTela("btnPPP", "frmCadPPP", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmCadPPP*>(w);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pcDetalhes->currentIndex(), 0);
        caixas.clear();
        clica(t->btnNovoPPP);
        EXPECT_EQ(textos(), QStringList({"Não existe funcionário selecionado para inserir um PPP!"}));
        caixas.clear();
        const int modulos = TfrmCadPPP::ModulosRelatorioCriados;
        clica(t->btnImprimir);
        EXPECT_EQ(textos(), QStringList({"Selecione um PPP abaixo para realizar a Impressão e tente novamente. !"}));
        EXPECT_EQ(TfrmCadPPP::ModulosRelatorioCriados, modulos);
        caixas.clear();
        clica(t->btnNovoLotacao);
        EXPECT_EQ(textos(), QStringList({"Não existe um PPP para inserir uma Lotação!"}));

        QuandoModal(QStringLiteral("frmFuncionarioConsulta"), [](QWidget* c) {
            auto* p = qobject_cast<TfrmFuncionarioConsulta*>(c);
            p->edtPesquisa->setText(QStringLiteral("João Carlos"));
            p->btnPesquisar->click();
            p->btnOK->click();
        });
        clica(t->btnPesquisar);
        EXPECT_EQ(t->edtFuncionario->text(), QStringLiteral("João Carlos da Silva"));
        EXPECT_EQ(t->edtEmpresa->text(), QStringLiteral("Metalúrgica Exemplo Ltda"));
        EXPECT_EQ(t->edtRG->text(), QStringLiteral("283456781"));
        TClientDataSet* ppp = qv::registry::Clinico("cdsPPP");
        TClientDataSet* lot = qv::registry::Clinico("cdsPPPLotacao");
        TClientDataSet* ris = qv::registry::Clinico("cdsPPPRisco");
        TClientDataSet* rep = qv::registry::Clinico("cdsPPPResponsavel");
        ASSERT_EQ(ppp->RecordCount(), 1);
        EXPECT_EQ(lot->RecordCount(), 1);
        EXPECT_EQ(ris->RecordCount(), 2);
        EXPECT_EQ(rep->RecordCount(), 3);

        // The demo period was loaded already: refused, no question asked.
        caixas.clear();
        clica(t->btnCarregar);
        EXPECT_EQ(textos(), QStringList({"Profissiografia já carregada. Não será possível carregar novamente !"}));

        // A new period: empty dates refused, then saved.
        noDialogo<TfrmCadPPPManut>("frmCadPPPManut", [&](TfrmCadPPPManut* d) {
            EXPECT_EQ(ppp->FieldByName("PPPFLCARREGADO")->AsString(), "N");
            caixas.clear();
            d->btnGravar->click();
            EXPECT_EQ(textos(), QStringList({"Data inicial/final não pode ser vazia!"}));
            EXPECT_TRUE(d->isVisible());
            digita(d->edtDataInicial, QStringLiteral("02012020"));
            digita(d->edtDataFinal, QStringLiteral("31122020"));
            foto(d, QStringLiteral("ppp-periodo.png"));
            d->btnGravar->click();
            EXPECT_FALSE(d->isVisible());
        });
        clica(t->btnNovoPPP);
        const qint64 novo = conta(QStringLiteral("SELECT MAX(PPPCODIGO) FROM PPP WHERE FUNCODIGO = 1"));
        ASSERT_GT(novo, 1);
        EXPECT_EQ(banco(QStringLiteral("SELECT SUBSTR(PPPDTINICIAL, 1, 10) || ' ' || SUBSTR(PPPDTFINAL, 1, 10) || ' ' "
                                       "|| PPPFLCARREGADO FROM PPP WHERE PPPCODIGO = ?"),
                      {novo})
                      .toString(),
            QStringLiteral("2020-01-02 2020-12-31 N"));
        ASSERT_TRUE(ppp->Locate(QStringLiteral("PPPCODIGO"), novo));
        EXPECT_EQ(lot->RecordCount(), 0);

        // Loading the history: asked, loaded, the period reopened with its rows.
        caixas.clear();
        clica(t->btnCarregar);
        EXPECT_EQ(textos(),
            QStringList({"Deseja realmente carregar a profissiografia do funcionário automaticamente ?",
                "Profissiografia carregada com sucesso !"}));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PPPLOTACAO WHERE PPPCODIGO = ? AND LOTSETOR = 'Produção' "
                                       "AND LOTFUNCAO = 'Soldador' AND LOTCBO = '72431' AND "
                                       "SUBSTR(LOTDTINICIAL, 1, 10) = '2020-01-02' AND "
                                       "SUBSTR(LOTDTFINAL, 1, 10) = '2020-12-31'"),
                      {novo}),
            1);
        EXPECT_EQ(banco(QStringLiteral("SELECT GROUP_CONCAT(RPPTIPO || ':' || RPPRISCO || ':' || RPPTIPOAVALIACAO, "
                                       "'|') FROM (SELECT * FROM PPPRISCO WHERE PPPCODIGO = ? ORDER BY RPPTIPO)"),
                      {novo})
                      .toString(),
            QStringLiteral("A:Queda de mesmo nível:L|F:Ruído contínuo ou intermitente:T|Q:Fumos metálicos:L"));
        EXPECT_EQ(banco(QStringLiteral("SELECT GROUP_CONCAT(REPTIPO || ':' || REPNOME, '|') FROM (SELECT * FROM "
                                       "PPPRESPONSAVEL WHERE PPPCODIGO = ? ORDER BY REPTIPO)"),
                      {novo})
                      .toString(),
            QStringLiteral("A:Carlos Eduardo Lima|B:Ana Paula Ribeiro"));
        ASSERT_TRUE(ppp->Locate(QStringLiteral("PPPCODIGO"), novo));
        EXPECT_EQ(ppp->FieldByName("PPPFLCARREGADO")->AsString(), "S");
        EXPECT_EQ(lot->RecordCount(), 1);
        EXPECT_EQ(ris->RecordCount(), 3);
        EXPECT_EQ(rep->RecordCount(), 2);
        caixas.clear();
        clica(t->btnCarregar);
        EXPECT_EQ(textos(), QStringList({"Profissiografia já carregada. Não será possível carregar novamente !"}));
        foto(t, QStringLiteral("ppp-editor.png"));

        // An assignment: the period's dates by default; a day before the period
        // refused, the period's last day accepted; the names required.
        noDialogo<TfrmCadPPPLotacaoManut>("frmCadPPPLotacaoManut", [&](TfrmCadPPPLotacaoManut* d) {
            EXPECT_EQ(dia(lot, "LOTDTINICIAL"), QDate(2020, 1, 2));
            EXPECT_EQ(dia(lot, "LOTDTFINAL"), QDate(2020, 12, 31));
            EXPECT_EQ(lot->FieldByName("PPPCODIGO")->AsInteger(), novo);
            digita(d->edtDataInicial, QStringLiteral("01012020"));
            caixas.clear();
            d->btnGravar->click();
            EXPECT_EQ(textos(),
                QStringList({"Data Inicial/Final da Lotação não pode ser inferior/superior a data "
                             "preenchida no PPP!"}));
            digita(d->edtDataInicial, QStringLiteral("02012020"));
            digita(d->edtDataFinal, QStringLiteral("01012021"));
            caixas.clear();
            d->btnGravar->click();
            EXPECT_EQ(caixas.count(), 1);
            digita(d->edtDataFinal, QStringLiteral("31122020"));
            caixas.clear();
            d->btnGravar->click();
            EXPECT_EQ(textos(), QStringList({"Nome do Setor Inválido!"}));
            digita(d->edtSetor, QStringLiteral("Expedição"));
            caixas.clear();
            d->btnGravar->click();
            EXPECT_EQ(textos(), QStringList({"Nome do Função Inválida!"}));
            digita(d->edtFuncao, QStringLiteral("Conferente"));
            caixas.clear();
            d->btnGravar->click();
            EXPECT_EQ(textos(), QStringList({"Nome do Cargo Inválido!"}));
            digita(d->edtCargo, QStringLiteral("Auxiliar"));
            foto(d, QStringLiteral("ppp-lotacao.png"));
            d->btnGravar->click();
            EXPECT_FALSE(d->isVisible());
        });
        clica(t->btnNovoLotacao);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PPPLOTACAO WHERE PPPCODIGO = ? AND LOTSETOR = "
                                       "'Expedição' AND SUBSTR(LOTDTFINAL, 1, 10) = '2020-12-31'"),
                      {novo}),
            1);

        // A risk: physical, "NA", both protections effective by default.
        noDialogo<TfrmCadPPPRisco>("frmCadPPPRisco", [&](TfrmCadPPPRisco* d) {
            EXPECT_EQ(d->rgTipo->Value(), "F");
            EXPECT_EQ(d->rgTipoAvaliacao->Value(), "A");
            EXPECT_EQ(d->rgEPIEficaz->Value(), "S");
            EXPECT_EQ(d->rgEPCEficaz->Value(), "S");
            digita(d->edtDataFinal, QStringLiteral("01012021"));
            caixas.clear();
            d->btnGravar->click();
            EXPECT_EQ(textos(),
                QStringList({"Data Inicial/Final do Risco não pode ser inferior/superior a data "
                             "preenchida no PPP!"}));
            digita(d->edtDataFinal, QStringLiteral("31122020"));
            caixas.clear();
            d->btnGravar->click();
            EXPECT_EQ(textos(), QStringList({"Agente de Risco inválido!"}));
            QTest::mouseClick(d->rgTipo->Button(1), Qt::LeftButton, {}, QPoint(6, d->rgTipo->Button(1)->height() / 2));
            EXPECT_EQ(d->rgTipo->Value(), "Q");
            digita(d->edtAgente, QStringLiteral("Poeira de madeira"));
            foto(d, QStringLiteral("ppp-risco.png"));
            d->btnGravar->click();
            EXPECT_FALSE(d->isVisible());
        });
        t->pcDetalhes->setCurrentIndex(1);
        clica(t->btnNovoRisco);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PPPRISCO WHERE PPPCODIGO = ? AND RPPTIPO = 'Q' AND "
                                       "RPPRISCO = 'Poeira de Madeira' AND RPPTIPOAVALIACAO = 'A' AND "
                                       "RPPEPIEFICAZ = 'S' AND RPPEPCEFICAZ = 'S'"),
                      {novo}),
            1);

        // A responsible: both kinds by default; the name required.
        noDialogo<TfrmCadPPPResponsavel>("frmCadPPPResponsavel", [&](TfrmCadPPPResponsavel* d) {
            EXPECT_EQ(d->rgTipo->Value(), "T");
            digita(d->edtDataInicial, QStringLiteral("01012020"));
            caixas.clear();
            d->btnGravar->click();
            ASSERT_EQ(caixas.count(), 1);
            EXPECT_TRUE(textos().first().startsWith(QStringLiteral("Data Inicial/Final do Responsável")));
            digita(d->edtDataInicial, QStringLiteral("02012020"));
            caixas.clear();
            d->btnGravar->click();
            EXPECT_EQ(textos(), QStringList({"Nome do Responsável inválido!"}));
            digita(d->edtNome, QStringLiteral("Roberto Almeida"));
            foto(d, QStringLiteral("ppp-responsavel.png"));
            d->btnGravar->click();
            EXPECT_FALSE(d->isVisible());
        });
        t->pcDetalhes->setCurrentIndex(2);
        clica(t->btnNovoResponsavel);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PPPRESPONSAVEL WHERE PPPCODIGO = ? AND REPTIPO = 'T' "
                                       "AND REPNOME = 'Roberto Almeida'"),
                      {novo}),
            1);

        // Deleting the period: No keeps it, Yes deletes it at once.
        ASSERT_TRUE(ppp->Locate(QStringLiteral("PPPCODIGO"), novo));
        caixas.clear();
        caixas.answer(qv::No);
        clica(t->btnExcluirPPP);
        EXPECT_EQ(textos(), QStringList({"Deseja excluir o PPP?"}));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PPP WHERE PPPCODIGO = ?"), {novo}), 1);
        clica(t->btnExcluirPPP);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PPP WHERE PPPCODIGO = ?"), {novo}), 0);
        t->close();
    });
}

// The demo period printed: the report module fetches "PPP.fr3" and previews it
// over the period's header, assignments, risks and the two lists of
// responsibles (the environmental ones with "Ambos", the biological ones with
// "Ambos"), read back from the exported PDF.
TEST_F(TelasPPPCipa, PPPImpresso)
{
    QString texto;
    int previas = 0;
    const QString pdf = qv::testing::outputFile(QStringLiteral("risco"), QStringLiteral("ppp-impresso.pdf"));
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        if (w.preparing())
            return;
        ++previas;
        w.exportPdfTo(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        texto = QString::fromUtf8(p.readAllStandardOutput());
        w.accept();
    });
    abreTela("btnPPP", "frmCadPPP", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmCadPPP*>(w);
        ASSERT_NE(t, nullptr);
        QuandoModal(QStringLiteral("frmFuncionarioConsulta"), [](QWidget* c) {
            auto* p = qobject_cast<TfrmFuncionarioConsulta*>(c);
            p->edtPesquisa->setText(QStringLiteral("João Carlos"));
            p->btnPesquisar->click();
            p->btnOK->click();
        });
        clica(t->btnPesquisar);
        caixas.clear();
        const int modulos = TfrmCadPPP::ModulosRelatorioCriados;
        clica(t->btnImprimir);
        EXPECT_EQ(textos(), QStringList());
        EXPECT_EQ(TfrmCadPPP::ModulosRelatorioCriados, modulos + 1);
        t->close();
    });
    qv::report::setPreviewHook(nullptr);
    ASSERT_EQ(previas, 1);
    const QString corrido = texto.simplified();
    for (const char* esperado : {"PERFIL PROFISSIOGRÁFICO PREVIDENCIÁRIO", "João Carlos da Silva",
             "Metalúrgica Exemplo Ltda", "LOTAÇÃO E ATRIBUIÇÃO", "Produção", "Soldador", "724315",
             "Ruído contínuo ou intermitente", "Fumos metálicos", "Quantitativa", "5745"})
        EXPECT_TRUE(corrido.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // Each list of responsibles holds its own kind and those of both kinds.
    const int amb = texto.indexOf(QStringLiteral("RESPONSÁVEIS PELOS REGISTROS AMBIENTAIS"));
    const int bio = texto.indexOf(QStringLiteral("RESPONSÁVEIS PELA MONITORAÇÃO BIOLÓGICA"));
    ASSERT_GT(amb, 0);
    ASSERT_GT(bio, amb);
    const QString ambientais = texto.mid(amb, bio - amb);
    const QString biologicos = texto.mid(bio);
    EXPECT_TRUE(ambientais.contains(QStringLiteral("Marcos Vieira")));
    EXPECT_TRUE(ambientais.contains(QStringLiteral("Carlos Eduardo Lima")));
    EXPECT_FALSE(ambientais.contains(QStringLiteral("Ana Paula Ribeiro")));
    EXPECT_TRUE(biologicos.contains(QStringLiteral("Ana Paula Ribeiro")));
    EXPECT_TRUE(biologicos.contains(QStringLiteral("Carlos Eduardo Lima")));
    EXPECT_FALSE(biologicos.contains(QStringLiteral("Marcos Vieira")));
}

// The stand-in's load refuses what it cannot fill, writing nothing: a period
// asked for with another employee's code, and a period the job history does
// not reach (the refusal shown to the user as the server's text).
TEST_F(TelasPPPCipa, CargaDaProfissiografiaRecusada)
{
    executa(QStringLiteral("INSERT INTO PPP (PPPCODIGO, FUNCODIGO, PPPDTINICIAL, PPPDTFINAL, PPPFLCARREGADO) VALUES "
                           "(70, 1, '1990-01-01T00:00:00', '1990-12-31T00:00:00', 'N')"));
    QString retorno;
    {
        TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        EXPECT_FALSE(proxy.CarregarProfissiografia(
            1, 2, 70, 0, QDateTime(QDate(1990, 1, 1), QTime()), QDateTime(QDate(1990, 12, 31), QTime()), retorno));
        EXPECT_EQ(retorno, QStringLiteral("PPP não encontrado para o funcionário informado."));
    }
    abreTela("btnPPP", "frmCadPPP", [&](QWidget* w) {
        auto* t = qobject_cast<TfrmCadPPP*>(w);
        ASSERT_NE(t, nullptr);
        QuandoModal(QStringLiteral("frmFuncionarioConsulta"), [](QWidget* c) {
            auto* p = qobject_cast<TfrmFuncionarioConsulta*>(c);
            p->edtPesquisa->setText(QStringLiteral("João Carlos"));
            p->btnPesquisar->click();
            p->btnOK->click();
        });
        clica(t->btnPesquisar);
        TClientDataSet* ppp = qv::registry::Clinico("cdsPPP");
        ASSERT_TRUE(ppp->Locate(QStringLiteral("PPPCODIGO"), 70));
        caixas.clear();
        clica(t->btnCarregar);
        EXPECT_EQ(textos(),
            QStringList({"Deseja realmente carregar a profissiografia do funcionário automaticamente ?",
                "O funcionário não possui histórico de função no período do PPP."}));
        t->close();
    });
    EXPECT_EQ(banco(QStringLiteral("SELECT PPPFLCARREGADO FROM PPP WHERE PPPCODIGO = 70")).toString(), "N");
    EXPECT_EQ(conta(QStringLiteral("SELECT (SELECT COUNT(*) FROM PPPLOTACAO WHERE PPPCODIGO = 70) + (SELECT COUNT(*) "
                                   "FROM PPPRISCO WHERE PPPCODIGO = 70) + (SELECT COUNT(*) FROM PPPRESPONSAVEL WHERE "
                                   "PPPCODIGO = 70)")),
        0);
}
