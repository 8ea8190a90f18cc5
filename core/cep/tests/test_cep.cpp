/*
 * Exercises ConsultaCEP and FromJSON, with the server method replaced by one that asks a local
 * CepStandin service. The installed function is shared by the whole process, so each test that
 * installs one removes it before ending. The last test depends on that, because it starts by
 * expecting that none is installed.
 */
#include "core/cep/consultacep.h"
#include "platform/sys/error.h"
#include "server/cep-standin/cep_standin.h"

#include <gtest/gtest.h>

using qv::standin::CepStandin;

namespace {
// The application server's ConsultarCEP, answered through the stand-in service.
struct ServerWithCep {
    CepStandin service;
    // The function captures this and asks for the base URL on each call, so the fixture has to
    // stay at one address while installed.
    ServerWithCep()
    {
        service.start();
        DefineConsultarCEP([this](const QString& cep, QString& answer) {
            return qv::standin::ConsultarCEPServico(service.baseUrl(), cep, answer);
        });
    }
    // The destructor body runs before the members are destroyed, so the function is gone before
    // the service it refers to.
    ~ServerWithCep() { DefineConsultarCEP({}); }
};
} // namespace

TEST(Cep, KnownPostalCodeFillsTheAddress)
{
    ServerWithCep server;
    QString message;
    const auto r = ConsultaCEP(QStringLiteral("01001-000"), message);
    ASSERT_TRUE(r) << message.toStdString();
    EXPECT_EQ(r->CEP(), QStringLiteral("01001-000"));
    EXPECT_EQ(r->Logradouro(), QStringLiteral("Praça da Sé"));
    EXPECT_EQ(r->Complemento(), QStringLiteral("lado ímpar"));
    EXPECT_EQ(r->Bairro(), QStringLiteral("Sé"));
    EXPECT_EQ(r->Localidade(), QStringLiteral("São Paulo"));
    EXPECT_EQ(r->UF(), QStringLiteral("SP"));
    EXPECT_EQ(r->IBGE(), QStringLiteral("3550308"));
    EXPECT_EQ(r->GIA(), QStringLiteral("1004"));
    EXPECT_FALSE(r->Erro());
    EXPECT_TRUE(message.isEmpty());
}

// An unknown code is still an answer, an object with Erro set and empty fields, while a code of
// the wrong length (4 or 9 digits here) gives nullptr and a message.
TEST(Cep, UnknownCodeGivesEmptyFieldsAndBadCodesTheServersMessage)
{
    ServerWithCep server;
    QString message;
    const auto unknown = ConsultaCEP(QStringLiteral("99999999"), message);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->Erro());
    EXPECT_TRUE(unknown->Logradouro().isEmpty());
    EXPECT_FALSE(ConsultaCEP(QStringLiteral("1234"), message));
    EXPECT_EQ(message, QStringLiteral("CEP inválido!"));
    const int before = server.service.requestCount();
    EXPECT_FALSE(ConsultaCEP(QStringLiteral("123456789"), message));
    EXPECT_EQ(server.service.requestCount(), before); // refused before asking the service
}

// Also covers a number read as text (IBGE), "true" given as a string, an unknown member being
// ignored and a missing one staying empty.
TEST(Cep, MembersMatchIgnoringCase)
{
    const auto r = TCEPRetorno::FromJSON(QStringLiteral(
        R"({"CEP":"57020-000","LOGRADOURO":"Rua do Comércio","Bairro":"Centro","LOCALIDADE":"Maceió","UF":"AL","IBGE":2704302,"ERRO":"true","outro":1})"));
    EXPECT_EQ(r->CEP(), QStringLiteral("57020-000"));
    EXPECT_EQ(r->Logradouro(), QStringLiteral("Rua do Comércio"));
    EXPECT_EQ(r->Bairro(), QStringLiteral("Centro"));
    EXPECT_EQ(r->Localidade(), QStringLiteral("Maceió"));
    EXPECT_EQ(r->IBGE(), QStringLiteral("2704302"));
    EXPECT_TRUE(r->Erro());
    EXPECT_TRUE(r->Complemento().isEmpty());
    EXPECT_THROW(TCEPRetorno::FromJSON(QStringLiteral("CEP não encontrado")), qv::sys::Error);
}

TEST(Cep, ServiceDownIsTheServersMessageAndNoServerIsAnError)
{
    QString message;
    EXPECT_THROW(ConsultaCEP(QStringLiteral("01001000"), message), qv::sys::Error);
    // Takes the address of a service that lives only inside the block, so that the lookup below
    // finds nothing answering there. The URL is captured by value, independent of the service.
    QUrl dead;
    {
        CepStandin s;
        s.start();
        dead = s.baseUrl();
    }
    DefineConsultarCEP(
        [dead](const QString& cep, QString& answer) { return qv::standin::ConsultarCEPServico(dead, cep, answer); });
    // With a function installed, an unreachable service counts as a refusal with a message, unlike
    // the exception expected above.
    EXPECT_FALSE(ConsultaCEP(QStringLiteral("01001000"), message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível consultar o CEP."))) << message.toStdString();
    DefineConsultarCEP({});
}
