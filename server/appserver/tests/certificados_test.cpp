// The training certificates' attendees (EMPCERFUNCIONARIO) at the server: an
// attendee is a registered employee or a temporary one by its origin (FUNORIGEM),
// the two registers numbering their rows apart, so one code can name one of each.
// Deleting either employee removes his own attendee rows only, and an attendee
// written through the provider names an employee of the session's customer of the
// origin it says.
#include "server/appserver/tests/support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

constexpr int kPcCodigo = 8601; // a registered and a temporary employee of customer 1
constexpr int kPcDoOutro = 8602; // a registered and a temporary employee of customer 2
constexpr int kPcCertificado = 8601;
const char* kPcData = "2026-03-02T00:00:00";

qint64 pcConta(TestServer& s, const QString& sql, const QVariantList& v = {})
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    return s.server().db().scalar(sql, v).toLongLong();
}

void pcExecuta(TestServer& s, const QString& sql, const QVariantList& v = {})
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    s.server().db().exec(sql, v);
}

// A company of customer 1 with a registered and a temporary employee of one code
// and a certificate of his training; customer 2's company with its own two.
qint64 pcSemeia(TestServer& s)
{
    const qint64 empresa = pcConta(s,
        "SELECT MIN(e.EMPCODIGO) FROM EMPRESA e JOIN NUCLEO n ON n.NUCCODIGO = "
        "e.NUCCODIGO WHERE n.CLICODIGO = 1");
    pcExecuta(s, "INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (2, 'Outro Cliente')");
    pcExecuta(s, "INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (8602, 2, 'Núcleo do Outro')");
    pcExecuta(s, "INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO, EMPRAZAOSOCIAL) VALUES (8602, 8602, 'Empresa do Outro')");
    for (const auto& [codigo, dona] : {std::pair<qint64, qint64>{kPcCodigo, empresa}, {kPcDoOutro, 8602}}) {
        pcExecuta(s,
            "INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNSTATUS) SELECT ?, EMPCODIGO, "
            "NUCCODIGO, 'Funcionário Registrado', 1 FROM EMPRESA WHERE EMPCODIGO = ?",
            {codigo, dona});
        pcExecuta(s,
            "INSERT INTO TEMPFUNCIONARIO (FUNCODIGO, EMPCODIGO, FUNNOME, FUNCPF) VALUES (?, ?, 'Funcionário "
            "Temporário', '39053344705')",
            {codigo, dona});
    }
    pcExecuta(s, "INSERT INTO EMPCERTIFICADO (CERCODIGO, EMPCODIGO, CERDATA) VALUES (?, ?, ?)",
        {kPcCertificado, empresa, kPcData});
    return empresa;
}

void pcParticipa(TestServer& s, qint64 empresa, const char* origem)
{
    pcExecuta(s,
        "INSERT INTO EMPCERFUNCIONARIO (EMPCODIGO, CERCODIGO, FUNCODIGO, CERDATA, FUNORIGEM) VALUES (?, ?, ?, ?, ?)",
        {empresa, kPcCertificado, kPcCodigo, kPcData, QString::fromLatin1(origem)});
}

qint64 pcParticipantes(TestServer& s, const char* origem)
{
    return pcConta(s, "SELECT COUNT(*) FROM EMPCERFUNCIONARIO WHERE FUNCODIGO = ? AND COALESCE(FUNORIGEM, '') = ?",
        {kPcCodigo, QString::fromLatin1(origem)});
}

QJsonObject pcExclui(TestServer& s, const QString& cls, const QString& provider, const QJsonArray& params = {})
{
    return s.apply(cls, provider,
        QJsonObject{{"rows",
            QJsonArray{
                QJsonObject{{"id", 1}, {"status", "deleted"}, {"original", QJsonObject{{"FUNCODIGO", kPcCodigo}}}}}}},
        0, params);
}

} // namespace

// Deleting the temporary employee leaves the registered one's attendance of the
// same code, and deleting the registered one (an old row without an origin is
// his too) leaves the temporary one's.
TEST(CertificadoParticipantes, EachEmployeesDeletionTakesOnlyHisOwnAttendance)
{
    TestServer s;
    const qint64 empresa = pcSemeia(s);
    ASSERT_GT(empresa, 0);
    pcParticipa(s, empresa, "F");
    pcParticipa(s, empresa, "T");
    ASSERT_TRUE(s.logIn());

    QJsonObject r = pcExclui(s, "TsmTecCadastro", "dspTempFuncionario");
    ASSERT_EQ(r.value("errorCount").toInt(), 0) << QJsonDocument(r).toJson().toStdString();
    EXPECT_EQ(pcConta(s, "SELECT COUNT(*) FROM TEMPFUNCIONARIO WHERE FUNCODIGO = ?", {kPcCodigo}), 0);
    EXPECT_EQ(pcParticipantes(s, "T"), 0);
    EXPECT_EQ(pcParticipantes(s, "F"), 1);

    pcExecuta(s,
        "INSERT INTO TEMPFUNCIONARIO (FUNCODIGO, EMPCODIGO, FUNNOME, FUNCPF) VALUES (?, ?, 'Funcionário "
        "Temporário', '39053344705')",
        {kPcCodigo, empresa});
    pcParticipa(s, empresa, "T");
    pcParticipa(s, empresa, "");
    r = pcExclui(s, "TsmClinico", "dspFuncionario",
        {param("FUNCODIGO", "integer", kPcCodigo), param("FEADATA", "datetime", kPcData)});
    ASSERT_EQ(r.value("errorCount").toInt(), 0) << QJsonDocument(r).toJson().toStdString();
    EXPECT_EQ(pcConta(s, "SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCODIGO = ?", {kPcCodigo}), 0);
    EXPECT_EQ(pcParticipantes(s, "F"), 0);
    EXPECT_EQ(pcParticipantes(s, ""), 0);
    EXPECT_EQ(pcParticipantes(s, "T"), 1);
    // the certificate itself stays with its remaining attendee
    EXPECT_EQ(pcConta(s, "SELECT COUNT(*) FROM EMPCERTIFICADO WHERE CERCODIGO = ? AND EMPCODIGO = ?",
                  {kPcCertificado, empresa}),
        1);
}

// An attendee written through the provider (the certificate screen's apply) is
// refused when it names another customer's registered employee as registered, or
// another customer's temporary employee as temporary, or an origin whose register
// has no employee of that code; the session's own employees of either origin are
// stored.
TEST(CertificadoParticipantes, AnAttendeeNamesAnEmployeeOfTheSessionsCustomerOfItsOrigin)
{
    TestServer s;
    const qint64 empresa = pcSemeia(s);
    ASSERT_GT(empresa, 0);
    pcExecuta(s, "DELETE FROM TEMPFUNCIONARIO WHERE FUNCODIGO = ?", {kPcCodigo});
    pcExecuta(s,
        "INSERT INTO TEMPFUNCIONARIO (FUNCODIGO, EMPCODIGO, FUNNOME, FUNCPF) VALUES (?, ?, 'Só Temporário', "
        "'52998224725')",
        {kPcCodigo + 10, empresa});
    ASSERT_TRUE(s.logIn());
    struct Caso {
        qint64 funcionario;
        const char* origem;
        bool aceito;
    };
    const Caso casos[] = {
        {kPcDoOutro, "F", false}, // another customer's registered employee
        {kPcDoOutro, "T", false}, // another customer's temporary employee
        {kPcCodigo, "T", false}, // the customer's registered employee sent as temporary
        {kPcCodigo + 10, "F", false}, // the customer's temporary employee sent as registered
        {kPcCodigo, "F", true},
        {kPcCodigo + 10, "T", true},
    };
    int id = 0;
    for (const Caso& c : casos) {
        const std::string what = std::to_string(c.funcionario) + " " + c.origem;
        const QJsonObject row{{"id", ++id}, {"status", "inserted"},
            {"values",
                QJsonObject{{"EMPCODIGO", empresa}, {"CERCODIGO", kPcCertificado}, {"CERDATA", kPcData},
                    {"FUNCODIGO", c.funcionario}, {"FUNORIGEM", c.origem}}}};
        const Answer a = s.call("TsmTecCadastro", "AS_ApplyUpdates",
            {"dspEmpCerFuncionario", QJsonObject{{"rows", QJsonArray{row}}}, 0, QJsonArray{}});
        ASSERT_EQ(a.status, 200) << what << ": " << a.errorText().toStdString();
        const QJsonObject r0 = a.result().at(0).toObject();
        const QString erro = r0.value("rows").toArray().at(0).toObject().value("error").toString();
        EXPECT_EQ(r0.value("committed").toBool(), c.aceito) << what << ": " << erro.toStdString();
        if (!c.aceito) {
            EXPECT_EQ(erro, QStringLiteral("Funcionário %1 não encontrado.").arg(c.funcionario)) << what;
        }
        EXPECT_EQ(
            pcConta(s, "SELECT COUNT(*) FROM EMPCERFUNCIONARIO WHERE FUNCODIGO = ? AND FUNORIGEM = ? AND CERCODIGO = ?",
                {c.funcionario, QString::fromLatin1(c.origem), kPcCertificado}),
            c.aceito ? 1 : 0)
            << what;
    }
}
