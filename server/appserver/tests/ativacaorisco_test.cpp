// The activation of a new analysis and the copy of an analysis, called as a
// client that skips the screens' checks would call them: every refusal answers
// its reason and leaves the analyses and the job history as they were.
#include "server/appserver/tests/support.h"

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

// A mapping packet of (old sector, GHE, function) -> (new sector, GHE, function)
// rows for company 1's new analysis 6.
QString pacote(const QList<std::array<int, 6>>& linhas)
{
    QString x
        = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    // All nine columns are declared, but the rows below fill only eight: CGOCODIGONOVO has no
    // attribute in any ROW, so the new position is left unset.
    for (const char* c : {"EMPCODIGO", "ANACODIGO", "SETCODIGO", "GHECODIGO", "FCOCODIGO", "SETCODIGONOVO",
             "GHECODIGONOVO", "FCOCODIGONOVO", "CGOCODIGONOVO"})
        x += QStringLiteral("<FIELD attrname=\"%1\" fieldtype=\"i4\"/>").arg(QLatin1String(c));
    x += QStringLiteral("</FIELDS><PARAMS/></METADATA><ROWDATA>");
    // Each array fills %1 to %6 in order, old triple first. {1, 1, 2, 5, 5, 7} maps function 2 of
    // sector 1, GHE 1 to function 7 of sector 5, GHE 5. An empty list gives a well-formed packet
    // without rows.
    for (const auto& l : linhas)
        x += QStringLiteral("<ROW EMPCODIGO=\"1\" ANACODIGO=\"6\" SETCODIGO=\"%1\" GHECODIGO=\"%2\" FCOCODIGO=\"%3\" "
                            "SETCODIGONOVO=\"%4\" GHECODIGONOVO=\"%5\" FCOCODIGONOVO=\"%6\"/>")
                 .arg(l[0])
                 .arg(l[1])
                 .arg(l[2])
                 .arg(l[3])
                 .arg(l[4])
                 .arg(l[5]);
    return x + QStringLiteral("</ROWDATA></DATAPACKET>");
}

// Puts both tables into one string, so a single comparison notices an added, removed or altered
// row in the columns it lists. COALESCE matters because joining a NULL with || gives NULL, and
// group_concat would then drop that row. An unset ANAATIVA therefore reads as 0 and an open job
// period ends in '-'.
QString estado(TestServer& s)
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    return s.server()
        .db()
        .scalar("SELECT (SELECT group_concat(ANACODIGO || ':' || COALESCE(ANAATIVA, 0)) FROM ANALISERISCO) || ' / ' || "
                "(SELECT group_concat(FUNCODIGO || ':' || FCOCODIGO || ':' || COALESCE(FUNDTFIM, '-')) FROM "
                "FUNPROFISSIOGRAFIA)")
        .toString();
}

} // namespace

TEST(AtivacaoRisco, RefusalsAnswerTheReasonAndChangeNothing)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    // Taken after the login, so whatever the login itself writes is not counted as a change.
    const QString antes = estado(s);
    const QList<std::array<int, 6>> completo{{1, 1, 1, 5, 5, 6}, {1, 1, 2, 5, 5, 7}, {2, 2, 3, 6, 6, 8}};
    // motivo is only a fragment of the expected answer. The oversized case sends 8 * 1024 * 1024 +
    // 1 spaces and a final x, 8388610 characters in all.
    const struct {
        const char* caso;
        int empresa, antiga, nova;
        QString xml;
        const char* motivo;
    } casos[] = {
        {"nothing mapped", 1, 1, 6, QString(),
            "A Função Auxiliar Administrativo do GHE 02 - Escritório do Setor Administrativo"},
        {"a function of another analysis", 1, 1, 6, pacote({{3, 3, 4, 5, 5, 6}}), "não é da Análise de Risco antiga"},
        {"a new function of another analysis", 1, 1, 6, pacote({{1, 1, 1, 3, 3, 4}}), "não é da Análise de Risco nova"},
        {"one old function twice", 1, 1, 6, pacote({{1, 1, 1, 5, 5, 6}, {1, 1, 1, 5, 5, 7}}), "mais de uma vez"},
        {"damaged packet", 1, 1, 6, QStringLiteral("<DATAPACKET><METADATA>"), "Mapeamento de funções inválido"},
        {"oversized packet", 1, 1, 6, QString(8 * 1024 * 1024 + 1, QLatin1Char(' ')) + QLatin1Char('x'),
            "grande demais"},
        {"old analysis not active", 1, 6, 1, pacote(completo), "já está ativa"},
        {"old analysis of another company", 1, 2, 6, pacote(completo), "não é uma Análise ativa da empresa"},
        {"no old analysis while one is active", 1, 0, 6, QString(), "Selecione a Análise de Risco ativa"},
        {"a company of nobody", 999, 1, 6, pacote(completo), "Empresa não encontrada"},
    };
    // The cases share one server and one session, and each is compared with the state before the
    // first, so a case that wrote something would fail the later ones too.
    for (const auto& c : casos) {
        const Answer a = s.call(P, "AtivarAnaliseRisco",
            {c.empresa, c.antiga, c.nova, c.xml, QStringLiteral("20261201120001000010001"), 46346.0, QString()});
        // The answer is the pair of reason and success flag. The assertion stops the test before
        // either is read from a shorter answer.
        ASSERT_EQ(a.result().size(), 2) << c.caso << " " << a.errorText().toStdString();
        EXPECT_FALSE(a.result().at(1).toBool()) << c.caso;
        EXPECT_TRUE(a.result().at(0).toString().contains(QString::fromUtf8(c.motivo)))
            << c.caso << ": " << a.result().at(0).toString().toStdString();
        EXPECT_EQ(estado(s), antes) << c.caso;
    }
    // The complete mapping goes through.
    const Answer a = s.call(P, "AtivarAnaliseRisco",
        {1, 1, 6, pacote(completo), QStringLiteral("20261201120001000010001"), 46346.0, QString()});
    EXPECT_TRUE(a.result().at(1).toBool()) << a.result().at(0).toString().toStdString();
    // Also proves that estado notices an activation, without which the equalities above would mean
    // little.
    EXPECT_NE(estado(s), antes);
}

TEST(AtivacaoRisco, CopyReachesOnlyTheSessionsCustomer)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    {
        // The block gives the mutex back before the calls below are made.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        // The rows form a chain: analysis 90 is of company 90, which is in nucleus 9, which
        // belongs to customer 2.
        db.exec("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCATIVO) VALUES (9, 2, 'Outro', 1)");
        db.exec("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, TPEEMPRESA, EMPRAZAOSOCIAL) VALUES (90, 9, 1, 'Alheia')");
        db.exec("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, ANAATIVA) VALUES (90, 90, 9, 1)");
    }
    const QString antes = estado(s);
    // The foreign code 90 is tried in the first argument, then in the second, and last a zero in
    // the first.
    EXPECT_TRUE(s.call(P, "CopiaAnaliseRisco", {90, 1, QString()}).errorText().contains("não encontrada"));
    EXPECT_TRUE(s.call(P, "CopiaAnaliseRisco", {1, 90, QString()}).errorText().contains("não encontrada"));
    EXPECT_TRUE(s.call(P, "CopiaAnaliseRisco", {0, 1, QString()}).errorText().contains("não encontrada"));
    EXPECT_EQ(estado(s), antes);
    EXPECT_TRUE(
        s.call(P, "CopiaAnaliseRisco", {1, 2, QStringLiteral("20261201120001000010001")}).errorText().isEmpty());
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    // The count is absolute and includes the copy just made, so it depends on the analyses the
    // test data gives company 2.
    EXPECT_EQ(s.server().db().scalar("SELECT COUNT(*) FROM ANALISERISCO WHERE EMPCODIGO = 2").toInt(), 3);
}
