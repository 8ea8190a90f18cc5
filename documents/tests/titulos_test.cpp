// The finance titles report, the RPS/NFS-e report and the actions per seller as
// a user meets them: from their menu entries, choices made with key and mouse
// events, "Imprimir" clicked; the rows each query gave and the page printed are
// read back. The titles and the actions are named queries of the server: a
// request carrying a command text is refused (walks on qvtest::PasseioPrograma).
#include "documents/relatorios/relacoesvendedor.h"
#include "documents/tests/passeiofinanceiro.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "platform/sys/clock.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qvtest;
namespace nf = catalogo::ArqFinanceiro;
namespace ncm = catalogo::ArqComercial;

namespace {

// Fixture of the four tests below. SetUp seeds the titles and the records they refer to, and the
// helpers read a query's rows back from the data module, so a test can compare the rows themselves
// as well as the printed page.
class Titulos : public PasseioFinanceiro {
public:
    void SetUp() override
    {
        // A fatal assertion leaves only the function it stands in, so a failed base set-up still
        // returns here. Without the check the inserts below would run on a half-started program.
        PasseioFinanceiro::SetUp();
        if (HasFatalFailure())
            return;
        // A company and a professional who share the code 31500.
        sql(QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL, EMPFANTASIA, "
                           "EMPCNPJ, EMPATIVA) VALUES (31500, 1, 1, 'Cerâmica Vale do Sol Ltda', 'Cerâmica Vale', "
                           "'12345678000195', 1)"));
        // The code 31500 is shared on purpose: a title keeps its person in EMPCODIGO whichever
        // kind it is, so a query that filtered by the code alone would mix the two.
        sql(QStringLiteral("INSERT INTO PROFISSIONAL (PROCODIGO, CLICODIGO, PRONOME, PROFANTASIA, PROATIVO) VALUES "
                           "(31500, 1, 'Cerâmica Vale Audiologia ME', 'Audiologia Vale', 1)"));
        sql(QStringLiteral("INSERT INTO PRONUCLEO (NUCCODIGO, PROCODIGO) VALUES (1, 31500)"));
        sql(QStringLiteral("INSERT INTO FINCATEGORIA (CATCODIGO, CLICODIGO, CATDESCRICAO) VALUES (31500, 1, "
                           "'Receitas de Teste do Relatório')"));
        sql(QStringLiteral("INSERT INTO FINCONTACORRENTE (CCOCODIGO, CLICODIGO, NUCCODIGO, CCODESCRICAO, CCOATIVO) "
                           "VALUES (31500, 1, 1, 'Conta de Teste do Relatório', 1)"));
        // Number, type, person, origin, issue, due, settlement, value, paid (in cents), category, account.
        const struct {
            // The code is also the source of the title's number: 31500 is stored as "T-31500", the
            // form the expected lists use.
            int codigo;
            const char* tipo;
            // The origin tells whose code `pessoa` is. T-31500 and T-31501 both carry 31500, but
            // origin 2 makes the first the company's and origin 1 makes the second the
            // professional's.
            int pessoa, origem;
            // A null settlement date marks a title still open; in these rows it goes together with
            // a paid value of 0.
            const char *emissao, *vencimento, *liquidacao;
            // Values are in cents, so 10000 is 100,00. A category or account of 0 stands for none
            // and is stored as NULL.
            int valor, pago, categoria, conta;
        } titulos[] = {
            {31500, "R", 31500, 2, "2019-03-05", "2019-03-25", nullptr, 10000, 0, 31500, 31500},
            {31501, "R", 31500, 1, "2019-03-07", "2019-03-15", "2019-03-15", 20000, 20000, 31500, 0},
            {31502, "P", 2, 2, "2019-03-06", "2019-03-20", nullptr, 8000, 0, 0, 0},
            {31503, "R", 2, 2, "2019-02-10", "2019-03-10", nullptr, 30000, 0, 0, 0},
            // Issued late on the last day of the period.
            {31504, "R", 2, 2, "2019-03-31T18:00:00", "2019-04-30", "2019-03-31T18:00:00", 5000, 5000, 0, 31500},
        };
        for (const auto& t : titulos) {
            // A null pointer becomes an invalid QVariant, bound as NULL. A plain date gets
            // midnight added, while a text that already has a "T" keeps its time, as the 18:00 of
            // T-31504 must to test the period's last day.
            const auto data = [](const char* d) -> QVariant {
                if (!d)
                    return {};
                const QString s = QString::fromLatin1(d);
                return s.contains(QLatin1Char('T')) ? s : s + QStringLiteral("T00:00:00");
            };
            // The values are bound by position, so their list has to follow the order of the
            // columns. Client, unit and the two instalment columns are fixed at 1.
            sql(QStringLiteral("INSERT INTO FINLANCAMENTO (LANCODIGO, CLICODIGO, NUCCODIGO, LANTIPO, LANNUMERO, "
                               "EMPCODIGO, LANORIGEMCADASTRO, LANDATADESPESA, LANDATAVENCIMENTO, LANDATALIQUIDACAO, "
                               "LANVALOR, LANVALORPAGO, CATCODIGO, CCOCODIGO, LANPARCELANUM, LANPARCELAQTD) VALUES "
                               "(?, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"),
                {t.codigo, QString::fromLatin1(t.tipo), QStringLiteral("T-%1").arg(t.codigo), t.pessoa, t.origem,
                    data(t.emissao), data(t.vencimento), data(t.liquidacao), t.valor, t.pago,
                    t.categoria ? QVariant(t.categoria) : QVariant(), t.conta ? QVariant(t.conta) : QVariant()});
        }
    }
    // The titles the last query gave, by number.
    static QStringList titulos()
    {
        // The dataset is the one held by the finance data module, so the rows read are those left
        // there by the last print.
        const auto ds = nf::cdsRelTitulo(DataSetDoModulo(QStringLiteral("dmArqFinanceiro"), nf::cdsRelTitulo::Nome));
        QStringList out;
        // A closed dataset gives a marker instead of an empty list. Otherwise the case that
        // expects no titles would also pass when the query had not been opened at all.
        if (!ds->Active())
            return {QStringLiteral("<fechado>")};
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds.LANNUMERO()->AsString();
        // Sorting makes the comparison independent of the order of the report's rows; the expected
        // lists are written in sorted order for the same reason.
        out.sort();
        return out;
    }
    // The company or professional search: the text typed, Enter, the row of that name, OK.
    void pessoa(QWidget* tela, const QString& texto, const QString& nome)
    {
        // The answers to the search are set up before the click that opens it, so these two calls
        // cannot change places.
        pesquisa("frmEmpresaProfissionalPesquisa", texto, QStringLiteral("EMPRAZAOSOCIAL"), nome);
        clica(acha<QAbstractButton>(tela, "btnPesqEmpresa"));
    }
    // The raw request of a provider's rows, as any client could send it.
    QString recusa(const QString& classe, const QString& provider, const QJsonArray& params)
    {
        // The request goes straight to the dispatcher, past every screen. The text of the
        // exception is the result, ready to be searched for the refusal message.
        try {
            app->dispatch(classe, QStringLiteral("AS_GetRecords"), {provider, params, -1}, nullptr);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        // An accepted request gives an empty text, which makes a caller that looks for the refusal
        // message fail.
        return QString();
    }
};

} // namespace

// Each condition on and off against the seeded titles; the same code as a
// company and as a professional kept apart; the search cancelled clears the
// choice; the empty message; the preview's variables and page.
TEST_F(Titulos, CadaCondicaoLigadaEDesligada)
{
    abreTela("dxbrbtn2", "frmRelTituloFinanceiro", [&](QWidget* w) {
        // The default period starts seven days before today. Today comes from the program's clock,
        // so the expectation holds whatever day the test runs on.
        EXPECT_EQ(acha<QLineEdit>(w, "edtDataInicial")->text(), dia(qv::sys::Clock::today().addDays(-7)));
        EXPECT_EQ(acha<QLineEdit>(w, "edtDataFinal")->text(), dia(qv::sys::Clock::today()));
        // The period is set once and holds for all the cases below. It leaves out the issue date
        // of T-31503, 10/02/2019, though not its due date, 10/03/2019.
        periodo(w, QStringLiteral("01/03/2019"), QStringLiteral("31/03/2019"));
        // One step of the walk: a name for the failure trace, the choices to make on the screen,
        // and the titles expected after printing.
        struct Caso {
            const char* nome;
            std::function<void()> escolhas;
            QStringList esperados;
        };
        // The cases build on each other: the form stays open and each one changes only what it
        // names, so their order matters. "By settlement and open", for instance, adds the open
        // status to the settlement date chosen two cases before; no open title has a settlement
        // date, so nothing is found.
        const QList<Caso> casos = {
            {"receivables by issue, last day included", [] {}, {"T-31500", "T-31501", "T-31504"}},
            {"payables", [&] { escolhe(w, "rgTipoTitulo", 1); }, {"T-31502"}},
            {"by due date",
                [&] {
                    // Back to receivables, because the case before left the form on payables.
                    escolhe(w, "rgTipoTitulo", 0);
                    // By due date T-31503 comes in, due on 10/03, and T-31504 drops out, due on
                    // 30/04.
                    escolhe(w, "rgTipoData", 2);
                },
                {"T-31500", "T-31501", "T-31503"}},
            {"by settlement", [&] { escolhe(w, "rgTipoData", 1); }, {"T-31501", "T-31504"}},
            {"settled", [&] { escolhe(w, "rgStatus", 2); }, {"T-31501", "T-31504"}},
            {"by settlement and open: none", [&] { escolhe(w, "rgStatus", 1); }, {}},
            {"by issue and open", [&] { escolhe(w, "rgTipoData", 0); }, {"T-31500"}},
            {"the company 31500",
                [&] {
                    // The status goes back to all, so that from here on only the person, the
                    // category and the account narrow the rows. The date kind is already back at
                    // issue from the case before.
                    escolhe(w, "rgStatus", 0);
                    // The text typed fits both the company and the professional, so the full name
                    // decides which row is taken. The same code then gives T-31500 here and
                    // T-31501 in the next case.
                    pessoa(w, QStringLiteral("Cerâmica"), QStringLiteral("Cerâmica Vale do Sol Ltda"));
                    EXPECT_EQ(acha<QLineEdit>(w, "edtPesqEmpresaRazaoSocial")->text(),
                        QStringLiteral("Cerâmica Vale do Sol Ltda"));
                },
                {"T-31500"}},
            {"the professional 31500",
                [&] { pessoa(w, QStringLiteral("Cerâmica"), QStringLiteral("Cerâmica Vale Audiologia ME")); },
                {"T-31501"}},
            {"the search cancelled clears the choice",
                [&] {
                    // The handler has to be in place before the click, since it is what presses
                    // Cancel once the search opens.
                    QuandoModal(QStringLiteral("frmEmpresaProfissionalPesquisa"),
                        [](QWidget* p) { clica(acha<QAbstractButton>(p, "btnCancelar")); });
                    clica(acha<QAbstractButton>(w, "btnPesqEmpresa"));
                    EXPECT_TRUE(acha<QLineEdit>(w, "edtPesqEmpresaRazaoSocial")->text().isEmpty());
                    // The tag has to go back to 0 together with the text. The print that follows
                    // then lists T-31504 again, which belongs to another person.
                    EXPECT_EQ(qv::ui::Tag(acha<QLineEdit>(w, "edtPesqEmpresaRazaoSocial")), 0);
                },
                {"T-31500", "T-31501", "T-31504"}},
            {"the category", [&] { item(w, "comboCategoria", QStringLiteral("Receitas de Teste do Relatório")); },
                {"T-31500", "T-31501"}},
            {"the category and the account",
                [&] { item(w, "comboContaCorrente", QStringLiteral("Conta de Teste do Relatório")); }, {"T-31500"}},
            {"the account alone", [&] { item(w, "comboCategoria", QString()); }, {"T-31500", "T-31504"}},
            {"no combo", [&] { item(w, "comboContaCorrente", QString()); }, {"T-31500", "T-31501", "T-31504"}},
        };
        // The message of an empty result is checked only where no title is expected; everywhere
        // else the preview has to appear.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            c.escolhas();
            const bool mostrou = imprime(w);
            EXPECT_EQ(titulos(), c.esperados);
            EXPECT_EQ(mostrou, !c.esperados.isEmpty());
            if (c.esperados.isEmpty()) {
                EXPECT_EQ(textos(), QStringLiteral("Não existe dados para exibir!"));
            }
        }
        // The last preview: its variables and the page.
        QString titulo;
        // This variable's name is compared without regard to case, so the loop goes through the
        // keys instead of asking the map for one exact spelling.
        for (auto it = variaveis.cbegin(); it != variaveis.cend(); ++it)
            if (it.key().compare(QLatin1String("TITULO"), Qt::CaseInsensitive) == 0)
                titulo = it.value();
        EXPECT_EQ(titulo, QStringLiteral("Contas a Receber"));
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/03/2019 à 31/03/2019"));
        // The page comes from the last case, with no filter on person, category or account, so it
        // holds T-31500, T-31501 and T-31504. That is why both the company's and the
        // professional's names are expected on it.
        const QString texto = pdfTexto(ultimoPdf);
        EXPECT_TRUE(texto.contains(QStringLiteral("Cerâmica Vale do Sol Ltda"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Cerâmica Vale Audiologia ME"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Liquidado"))) << texto.toStdString();
        // The sum of the three titles: 10000 + 20000 + 5000 = 35000 cents, printed as 350,00.
        EXPECT_TRUE(texto.contains(QStringLiteral("350,00"))) << texto.toStdString();
        paginasPng(QStringLiteral("RelTituloFin"));
        foto(w, QStringLiteral("titulos-financeiro"));
        fecha(w);
    });
}

// The RPS report: the default period, the last day to its end, the empty message.
TEST_F(Titulos, RPSNotasPeriodoEVazio)
{
    // The two RPS stand on either side of the period's end: 17:45 on 31/03 has to be printed,
    // midnight on 01/04 must not.
    sql(QStringLiteral("INSERT INTO RPS (NUCCODIGO, RPSNUMERO, RPSSERIE, EMPCODIGO, RPSEMISSAO, RPSSTATUS, "
                       "RPSVALORSERVICO, RPSVALORISS, RPSVALORLIQUIDONFSE, RPSNOTA) VALUES "
                       "(1, 31500, 'T1', 31500, '2019-03-31T17:45:00', 1, 150000, 7500, 142500, 981), "
                       "(1, 31501, 'T1', 31500, '2019-04-01T00:00:00', 1, 9000, 450, 8550, NULL)"));
    abreTela("dxbrbtn1", "frmRelRPSNota", [&](QWidget* w) {
        EXPECT_EQ(acha<QLineEdit>(w, "edtDataInicial")->text(), dia(qv::sys::Clock::today().addDays(-30)));
        // Neither seeded RPS was issued in February, so this print has to end in the message and
        // not in a preview.
        periodo(w, QStringLiteral("01/02/2019"), QStringLiteral("28/02/2019"));
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("Não existe dados para exibir!"));
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
        periodo(w, QStringLiteral("01/03/2019"), QStringLiteral("31/03/2019"));
        EXPECT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(variaveis.value(QStringLiteral("Periodo")), QStringLiteral("01/03/2019 à 31/03/2019"));
        const QString texto = pdfTexto(ultimoPdf);
        // The service value of the first RPS, 150000 cents; 981 below is its note number.
        EXPECT_TRUE(texto.contains(QStringLiteral("1.500,00"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("981"))) << texto.toStdString();
        // The net value of the second RPS, 9000 - 450 = 8550 cents. Finding it would mean that the
        // day after the period had been let in.
        EXPECT_FALSE(texto.contains(QStringLiteral("85,50"))) << texto.toStdString();
        paginasPng(QStringLiteral("RPSNotas"));
        fecha(w);
    });
}

// The actions per seller: the month by default, the date checks, the final day
// to 23:59:59, one seller or all.
TEST_F(Titulos, AcoesPorVendedorDatasEUltimoDia)
{
    const QDate hoje = qv::sys::Clock::today();
    // The last day is worked out from the length of the current month, so the test holds in any
    // month.
    const QDate ultimo(hoje.year(), hoje.month(), hoje.daysInMonth());
    // All three actions are recorded as entered today, so only the date they were carried out can
    // separate them: 23:59:30 on the last day is in, 00:00:10 on the next day is out, and 09:00 on
    // the first day is in.
    sql(QStringLiteral("INSERT INTO COMORCAMENTOHISTORICO (COHCODIGO, CDONUMERO, NUCCODIGO, CDOANO, CEACODIGO, "
                       "COHUSUARIOINCLUSAO, COHDTINCLUSAO, COHOBSERVACAO, COHDTREALIZACAO) VALUES "
                       "(31500, 1, 1, '26', 2, 24001, ?, 'Visita no fim do último dia.', ?), "
                       "(31501, 1, 1, '26', 2, 24001, ?, 'Visita do mês seguinte.', ?), "
                       "(31502, 1, 1, '26', 3, 24002, ?, 'Proposta enviada no mês.', ?)"),
        {iso(hoje), ultimo.toString(Qt::ISODate) + QStringLiteral("T23:59:30"), iso(hoje),
            ultimo.addDays(1).toString(Qt::ISODate) + QStringLiteral("T00:00:10"), iso(hoje),
            QDate(hoje.year(), hoje.month(), 1).toString(Qt::ISODate) + QStringLiteral("T09:00:00")});
    // Keeps only rows whose text has "mês" or "último", so other actions in the database do not
    // disturb the comparison. The next month's action also has "mês" in its text, so it would show
    // up here if the query let it through.
    const auto acoes = [] {
        const auto ds
            = ncm::cdsRelatorioAcoes(DataSetDoModulo(QStringLiteral("dmArqComercial"), ncm::cdsRelatorioAcoes::Nome));
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds.OBSERVACAO()->AsString().contains(QStringLiteral("mês"))
                || ds.OBSERVACAO()->AsString().contains(QStringLiteral("último")))
                out << ds.VENDEDOR()->AsString() + QLatin1Char(':') + ds.OBSERVACAO()->AsString();
        out.sort();
        return out;
    };
    abreTela("btnRelAcoesVendedor", "frmRelAcoesVendedor", [&](QWidget* w) {
        // The default period is the whole current month, not the days up to today.
        EXPECT_EQ(acha<QLineEdit>(w, "edtDataInicial")->text(), dia(QDate(hoje.year(), hoje.month(), 1)));
        EXPECT_EQ(acha<QLineEdit>(w, "edtDataFinal")->text(), dia(ultimo));
        EXPECT_TRUE(imprime(w)) << textos().toStdString();
        EXPECT_EQ(acoes(),
            QStringList({QStringLiteral("paulo.vendas:Visita no fim do último dia."),
                QStringLiteral("renata.vendas:Proposta enviada no mês.")}));
        EXPECT_EQ(variaveis.value(QStringLiteral("RelDtTermino")), dia(ultimo));
        const QString texto = pdfTexto(ultimoPdf);
        EXPECT_TRUE(texto.contains(QStringLiteral("Vendedor: paulo.vendas"))) << texto.toStdString();
        paginasPng(QStringLiteral("AcoesVendedor"));
        // One seller.
        item(w, "cbxVendedor", QStringLiteral("Paulo Henrique Vendas"));
        EXPECT_TRUE(imprime(w));
        // The combo is chosen by the seller's full name, while the rows carry the user name.
        // Renata's action, present in the print before, has to be gone.
        EXPECT_EQ(acoes(), QStringList({QStringLiteral("paulo.vendas:Visita no fim do último dia.")}));
        // The end before the start; the start after today.
        periodo(w, dia(hoje), dia(hoje.addDays(-1)));
        // The start is today, which is allowed, so only the check on the order of the dates can
        // stop this print.
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("A data inicial não pode ser maior que a final!"));
        // After each refusal the focus has to be on the field to correct: the final date here, the
        // initial date for the start after today.
        EXPECT_EQ(QApplication::focusWidget(), acha<QWidget>(w, "edtDataFinal"));
        // Both dates are in the future but in the right order, so this time only the comparison
        // with today can refuse them.
        periodo(w, dia(hoje.addDays(1)), dia(hoje.addDays(2)));
        EXPECT_FALSE(imprime(w));
        EXPECT_EQ(textos(), QStringLiteral("A data inicial não pode ser maior que hoje!"));
        EXPECT_EQ(QApplication::focusWidget(), acha<QWidget>(w, "edtDataInicial"));
        foto(w, QStringLiteral("acoes-vendedor"));
        fecha(w);
    });
    // The upper limit is the last whole second of the day, which is what lets in the action of
    // 23:59:30 above.
    EXPECT_EQ(TfrmRelAcoesVendedor::FimDoDia(QDate(2026, 3, 31)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
}

// The titles and the actions are the server's named queries: a command text is refused.
TEST_F(Titulos, OServidorRecusaTextoDeComando)
{
    // A parameter list with the single entry "CommandText", the way a client would try to replace
    // the named query with its own SELECT.
    const QJsonArray comando{QJsonObject{{QStringLiteral("name"), QStringLiteral("CommandText")},
        {QStringLiteral("type"), QStringLiteral("string")},
        {QStringLiteral("value"), QStringLiteral("SELECT * FROM FINLANCAMENTO")}}};
    // One provider of each server module is tried; the trace names the provider when the
    // expectation fails.
    for (const auto& [classe, provider] :
        {std::pair{"TsmFinanceiro", "dspRelTitulo"}, std::pair{"TsmComercial", "dspRelatorioAcoes"}}) {
        SCOPED_TRACE(provider);
        EXPECT_TRUE(recusa(QLatin1String(classe), QLatin1String(provider), comando)
                        .contains(QStringLiteral("Texto de comando não é aceito")));
    }
}
