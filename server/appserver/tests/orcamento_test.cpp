// The quote methods of TsmComercial at the server: a quote deleted whole (every
// revision, its lines, instalments and their descriptions, history, sellers and
// revision files) and nothing of its neighbours, a finalised one refused; the
// pre-client's company type read as text and stored; another customer's quote
// and pre-client out of reach.
#include "server/appserver/tests/support.h"

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

const QString kOcComercial = QStringLiteral("TsmComercial");
// The same number also names a pre-client and the first quote below. They live in different
// tables, so the equal codes do not meet.
constexpr int kOcNucleoDoOutro = 32800; // a núcleo of customer 2
constexpr int kOcPreCliente = 32800; // of núcleo 1 (customer 1)
constexpr int kOcPreClienteDoOutro = 32801; // of customer 2's núcleo

// A count read from the database under the server's own lock. A NULL reads as 0, so a caller that
// looks up a single value cannot tell an empty column from a zero.
qint64 ocConta(TestServer& s, const QString& sql, const QVariantList& v = {})
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    return s.server().db().scalar(sql, v).toLongLong();
}

// Writes straight to the tables, past the server's methods, so a test can set up rows that a
// session of customer 1 would be refused.
void ocExecuta(TestServer& s, const QString& sql, const QVariantList& v = {})
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    s.server().db().exec(sql, v);
}

// Customer 2 with a núcleo, and a pre-client in each customer's núcleo.
void ocSemeiaClientes(TestServer& s)
{
    // Parents go in first: the customer, then its núcleo, then the pre-clients that name a núcleo.
    ocExecuta(s, "INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (2, 'Outro Cliente')");
    ocExecuta(s, "INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (?, 2, 'Núcleo do Outro')",
        {kOcNucleoDoOutro});
    ocExecuta(s,
        "INSERT INTO COMCLIENTE (CEPCODIGO, NUCCODIGO, CEPRAZAOSOCIAL, CEPTPEEMPRESA) VALUES (?, 1, 'Pré Um', 1)",
        {kOcPreCliente});
    // Type 2 differs from the type 1 that a later test tries to write here, so a refused write
    // that was stored after all would show.
    ocExecuta(s,
        "INSERT INTO COMCLIENTE (CEPCODIGO, NUCCODIGO, CEPRAZAOSOCIAL, CEPTPEEMPRESA) VALUES (?, ?, 'Pré Outro', 2)",
        {kOcPreClienteDoOutro, kOcNucleoDoOutro});
}

// A quote of year 26 with revisions 0 and 1, each with a service and an exam
// line and an instalment described for one núcleo; two actions, a seller and
// a revision file. `finalizado` gives revision 1 a finalisation date.
void ocSemeiaOrcamento(TestServer& s, int numero, int nucleo, bool finalizado = false)
{
    // Two revisions of one number and year, so a delete that took just one revision would leave
    // rows behind. A finalised quote has its date in revision 1 alone; revision 0 stays open.
    for (int revisao : {0, 1}) {
        ocExecuta(s,
            "INSERT INTO COMORCAMENTO (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, CEPCODIGO, CDODESCRICAO, "
            "CDODATAFINALIZACAO) VALUES (?, '26', ?, ?, ?, 'Proposta', ?)",
            {numero, revisao, nucleo, kOcPreCliente,
                finalizado && revisao == 1 ? QVariant(QStringLiteral("2026-03-02T10:00:00")) : QVariant()});
        ocExecuta(s,
            "INSERT INTO COMORCAMENTOSERVICO (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, GRSCODIGO, SERCODIGO, "
            "COSQUANTIDADE, COSVALOR) VALUES (?, '26', ?, ?, 2, 1, 1, 10)",
            {numero, revisao, nucleo});
        ocExecuta(s,
            "INSERT INTO COMORCAMENTOEXAME (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, EXACODIGO, COEQUANTIDADE, "
            "COEVALOR) VALUES (?, '26', ?, ?, 506, 1, 20)",
            {numero, revisao, nucleo});
        // Number times ten plus the revision: quote 32800 gets 328000 and 328001, its neighbour
        // 32801 gets 328010 and 328011. With revisions 0 and 1 the ranges of two quotes cannot
        // overlap, and ocLinhas works the same codes out again.
        const int parcela = numero * 10 + revisao; // codes of this test's own
        ocExecuta(s,
            "INSERT INTO COMORCAMENTOPAGAMENTO (OCPCODIGO, CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, OCPPARCELA, "
            "OCPVALOR) VALUES (?, ?, '26', ?, ?, 1, 10)",
            {parcela, numero, revisao, nucleo});
        // The description carries no quote number; the instalment's code is its one link to the
        // quote. Here that code also serves as the description's own key.
        ocExecuta(s,
            "INSERT INTO COMORCAMENTODESCRICAOPAGAMENTO (ODPCODIGO, NUCCODIGO, ODPDESCRICAO, OCPCODIGO) "
            "VALUES (?, ?, 'Entrada', ?)",
            {parcela, nucleo, parcela});
    }
    // History has no revision column: it belongs to the number and year, so it is written once for
    // the quote and not inside the revision loop.
    for (int i : {0, 1})
        ocExecuta(s,
            "INSERT INTO COMORCAMENTOHISTORICO (COHCODIGO, CDONUMERO, CDOANO, NUCCODIGO, CEACODIGO) "
            "VALUES (?, ?, '26', ?, 1)",
            {numero * 10 + i, numero, nucleo});
    ocExecuta(s,
        "INSERT INTO COMVENDORCAMENTO (CVOCODIGO, NUCCODIGO, USUVENDCODIGO, CDONUMERO, CDOANO) VALUES (?, ?, 1, ?, "
        "'26')",
        {numero, nucleo, numero});
    // One file, for revision 0 only, which is why kOcInteiro expects 1 here where the tables
    // filled per revision have 2.
    ocExecuta(s,
        "INSERT INTO COMORCAMENTOREVISAO (CORGUID, CORNOMEARQUIVO, CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO) "
        "VALUES (?, ?, ?, '26', 0, ?)",
        {QStringLiteral("{guid-%1}").arg(numero), QStringLiteral("Orcamento_%1_26_0.zip").arg(numero), numero, nucleo});
}

// The rows the quote has in each of its tables, as "table n" joined.
QString ocLinhas(TestServer& s, int numero)
{
    // Counts by number alone, without year or núcleo, so a row left under another of either would
    // still be seen. One joined text lets a single comparison cover eight tables, and a failure
    // prints which of them differ.
    QStringList r;
    for (const char* t : {"COMORCAMENTO", "COMORCAMENTOSERVICO", "COMORCAMENTOEXAME", "COMORCAMENTOPAGAMENTO",
             "COMORCAMENTOHISTORICO", "COMVENDORCAMENTO", "COMORCAMENTOREVISAO"})
        r << QStringLiteral("%1 %2")
                 .arg(QLatin1String(t))
                 .arg(ocConta(
                     s, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CDONUMERO = ?").arg(QLatin1String(t)), {numero}));
    // Looked up by the instalment codes and not through a join with the instalments. Once those
    // were deleted a join would find nothing, and descriptions left behind would go unnoticed.
    r << QStringLiteral("COMORCAMENTODESCRICAOPAGAMENTO %1")
             .arg(ocConta(s, "SELECT COUNT(*) FROM COMORCAMENTODESCRICAOPAGAMENTO WHERE OCPCODIGO IN (?, ?)",
                 {numero * 10, numero * 10 + 1}));
    return r.join(QStringLiteral(", "));
}

// The text of an untouched quote. It must keep the table order of ocLinhas and the row counts of
// ocSemeiaOrcamento; a change in either has to be made here and in kOcNada too.
const QString kOcInteiro = QStringLiteral("COMORCAMENTO 2, COMORCAMENTOSERVICO 2, COMORCAMENTOEXAME 2, "
                                          "COMORCAMENTOPAGAMENTO 2, COMORCAMENTOHISTORICO 2, COMVENDORCAMENTO 1, "
                                          "COMORCAMENTOREVISAO 1, COMORCAMENTODESCRICAOPAGAMENTO 2");
const QString kOcNada = QStringLiteral("COMORCAMENTO 0, COMORCAMENTOSERVICO 0, COMORCAMENTOEXAME 0, "
                                       "COMORCAMENTOPAGAMENTO 0, COMORCAMENTOHISTORICO 0, COMVENDORCAMENTO 0, "
                                       "COMORCAMENTOREVISAO 0, COMORCAMENTODESCRICAOPAGAMENTO 0");

} // namespace

// Deletes by number, year and núcleo, then compares the rows of the quote and of its neighbours.
// The refused quotes are counted again afterwards, because a refusal must also leave the rows as
// they were.
TEST(Orcamento, ExcluirOrcamentoRemovesTheWholeQuoteAndRefusesAFinalisedOne)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    ocSemeiaClientes(s);
    ocSemeiaOrcamento(s, 32800, 1);
    ocSemeiaOrcamento(s, 32801, 1); // a neighbour that stays
    ocSemeiaOrcamento(s, 32802, 1, true); // finalised in its newest revision
    ocSemeiaOrcamento(s, 32803, kOcNucleoDoOutro); // another customer's
    // Checked before the delete, since kOcNada would also match a quote that had never been
    // written.
    ASSERT_EQ(ocLinhas(s, 32800), kOcInteiro);

    // The year as the screen keeps it (two digits) or written whole.
    Answer a = s.call(kOcComercial, "ExcluirOrcamento", {32800, 26, 1, ""});
    ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
    // The out message is at 0 and the method's result at 1; the message is printed when the result
    // is false.
    EXPECT_TRUE(a.result().at(1).toBool()) << a.result().at(0).toString().toStdString();
    EXPECT_EQ(ocLinhas(s, 32800), kOcNada);
    EXPECT_EQ(ocLinhas(s, 32801), kOcInteiro);
    // The year 2026 has to find rows stored under '26'. Deleting the neighbour now also shows that
    // it could be deleted, so it survived the first call because its number differs.
    a = s.call(kOcComercial, "ExcluirOrcamento", {32801, 2026, 1, ""});
    EXPECT_TRUE(a.result().at(1).toBool()) << a.result().at(0).toString().toStdString();
    EXPECT_EQ(ocLinhas(s, 32801), kOcNada);

    // Refusals: the text follows the screen's "Problemas para excluir o orçamento: ".
    struct Caso {
        const char* nome;
        int numero, ano, nucleo;
        const char* texto;
    };
    // Year 25 is asked of the finalised quote, and the answer is "not found", so the year takes
    // part in the search before the finalisation counts. Quote 32803 does exist, but in the other
    // núcleo, and under núcleo 1 it gets the same words as a number that does not exist.
    const Caso recusas[] = {
        {"finalised", 32802, 26, 1, "o orçamento 32802/26 está finalizado e não pode ser excluído."},
        {"not found", 32899, 26, 1, "o orçamento 32899/26 não foi encontrado."},
        {"another year", 32802, 25, 1, "o orçamento 32802/25 não foi encontrado."},
        {"another customer's under the session's núcleo", 32803, 26, 1, "o orçamento 32803/26 não foi encontrado."},
    };
    for (const Caso& c : recusas) {
        SCOPED_TRACE(c.nome);
        a = s.call(kOcComercial, "ExcluirOrcamento", {c.numero, c.ano, c.nucleo, ""});
        // These refusals are ordinary answers: status 200, a false result and a text for the
        // screen. A núcleo outside the session, further down, is an error with status 500 instead.
        ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
        EXPECT_FALSE(a.result().at(1).toBool());
        EXPECT_EQ(a.result().at(0).toString(), QString::fromUtf8(c.texto));
    }
    EXPECT_EQ(ocLinhas(s, 32802), kOcInteiro);
    // Another customer's núcleo is out of the session's reach.
    a = s.call(kOcComercial, "ExcluirOrcamento", {32803, 26, kOcNucleoDoOutro, ""});
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(
        a.errorText(), QStringLiteral("O núcleo %1 não é do cliente do usuário desta sessão.").arg(kOcNucleoDoOutro));
    // Neither the call under núcleo 1 nor the one under its own núcleo removed a row.
    EXPECT_EQ(ocLinhas(s, 32803), kOcInteiro);
}

// One pre-client is given each type in turn, so the code stored is all that changes between calls.
// The answer holds the message at 0, the type's text at 1 and the result at 2.
TEST(Orcamento, RetornaTipoEmpresaNamesThePreClientsType)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    ocSemeiaClientes(s);
    // The last pair stores NULL: a pre-client without a type is still a success, with a text of
    // its own.
    const std::pair<QVariant, const char*> tipos[]
        = {{1, "ADMINISTRADA"}, {2, "AVULSA"}, {3, "BALCÃO"}, {4, "TERCEIRA"}, {QVariant(), "NÃO ATRIBUIDO"}};
    for (const auto& [tipo, texto] : tipos) {
        SCOPED_TRACE(texto);
        ocExecuta(s, "UPDATE COMCLIENTE SET CEPTPEEMPRESA = ? WHERE CEPCODIGO = ?", {tipo, kOcPreCliente});
        const Answer a = s.call(kOcComercial, "RetornaTipoEmpresa", {kOcPreCliente, 1, "", ""});
        ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
        EXPECT_TRUE(a.result().at(2).toBool());
        EXPECT_EQ(a.result().at(1).toString(), QString::fromUtf8(texto));
    }
    // A pre-client of another núcleo, one that does not exist: no type.
    for (const int codigo : {kOcPreClienteDoOutro, 32899}) {
        // A type's name is sent in the out parameter on purpose. The empty text expected back
        // shows that the server clears it and does not echo what the client sent.
        const Answer a = s.call(kOcComercial, "RetornaTipoEmpresa", {codigo, 1, "", "ADMINISTRADA"});
        ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
        EXPECT_FALSE(a.result().at(2).toBool());
        EXPECT_EQ(a.result().at(0).toString(), QStringLiteral("Pré-Cliente %1 não encontrado.").arg(codigo));
        EXPECT_EQ(a.result().at(1).toString(), QString());
    }
    // Asked under its own núcleo the same pre-client is an error, not a "not found", because the
    // núcleo itself is refused.
    const Answer a = s.call(kOcComercial, "RetornaTipoEmpresa", {kOcPreClienteDoOutro, kOcNucleoDoOutro, "", ""});
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(
        a.errorText(), QStringLiteral("O núcleo %1 não é do cliente do usuário desta sessão.").arg(kOcNucleoDoOutro));
}

// This call names no núcleo, so the reach of the customer has to come from the session. That is
// why the other customer's pre-client is answered as not found with status 200.
TEST(Orcamento, AtualizaOrcamentoStoresThePreClientsTypeOfTheSessionsCustomerOnly)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    ocSemeiaClientes(s);
    auto tipo
        = [&](int codigo) { return ocConta(s, "SELECT CEPTPEEMPRESA FROM COMCLIENTE WHERE CEPCODIGO = ?", {codigo}); };
    Answer a = s.call(kOcComercial, "AtualizaOrcamento", {3, kOcPreCliente, ""});
    ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
    EXPECT_TRUE(a.result().at(1).toBool()) << a.result().at(0).toString().toStdString();
    EXPECT_EQ(tipo(kOcPreCliente), 3);

    struct Caso {
        const char* nome;
        int tipo, codigo;
        QString texto;
    };
    // 0 and 5 are the values just outside the accepted range of 1 to 4. The two unknown
    // pre-clients are sent with a valid type, so the type cannot be what refuses them.
    const Caso recusas[] = {
        {"no type", 0, kOcPreCliente, QStringLiteral("Tipo de empresa inválido: 0.")},
        {"a type past the last", 5, kOcPreCliente, QStringLiteral("Tipo de empresa inválido: 5.")},
        {"an unknown pre-client", 1, 32899, QStringLiteral("Pré-Cliente 32899 não encontrado.")},
        {"another customer's pre-client", 1, kOcPreClienteDoOutro,
            QStringLiteral("Pré-Cliente %1 não encontrado.").arg(kOcPreClienteDoOutro)},
    };
    for (const Caso& c : recusas) {
        SCOPED_TRACE(c.nome);
        a = s.call(kOcComercial, "AtualizaOrcamento", {c.tipo, c.codigo, ""});
        ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
        EXPECT_FALSE(a.result().at(1).toBool());
        EXPECT_EQ(a.result().at(0).toString(), c.texto);
    }
    // The 3 stored by the accepted call outlives the refused 0 and 5, and the other customer's
    // pre-client keeps its seeded 2 and not the 1 that was sent.
    EXPECT_EQ(tipo(kOcPreCliente), 3);
    EXPECT_EQ(tipo(kOcPreClienteDoOutro), 2);
}
