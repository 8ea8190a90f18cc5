// The typed contracts of routines called by name: what goes in reaches the
// offering side, what comes out reaches the caller (only when the routine gives
// true, its refusal text always), and a routine not registered tells the user.
#include "core/contratos/administracao.h"
#include "core/contratos/cadastro.h"
#include "core/contratos/medicina.h"
#include "core/contratos/risco.h"
#include "core/registro/telas.h"
#include "core/util/mensagens.h"

#include <gtest/gtest.h>

namespace {

namespace cadastro = qv::contratos::cadastro;
namespace risco = qv::contratos::risco;
namespace medicina = qv::contratos::medicina;

struct ContratosRotinas : ::testing::Test {
    void TearDown() override
    {
        qv::core::EsqueceRegistro(cadastro::PesquisaEmpresa::Rotina());
        qv::core::EsqueceRegistro(cadastro::PesquisaProfissionais::Rotina());
        qv::core::EsqueceRegistro(risco::ConfEmpresa::Rotina());
        qv::core::EsqueceRegistro(qv::contratos::administracao::EmpMovMotivo::Rotina());
        qv::core::EsqueceRegistro(medicina::ImprimirGuiaEncaminhamento::Rotina());
        qv::core::EsqueceRegistro(medicina::AvaliacaoClinica::Rotina());
    }
    qv::ScopedMessageRecorder caixas;
};

TEST_F(ContratosRotinas, ValuesGoInAndComeOutUnderTheirKeys)
{
    QVariantMap recebido;
    qv::core::RegistraRotinaValores(risco::ConfEmpresa::Rotina(), [&](QVariantMap& v) {
        recebido = v;
        v.insert(QStringLiteral("pRetorno"), QStringLiteral("Empresa sem setores"));
        return false;
    });
    risco::ConfEmpresa c;
    c.pEmpCodigo = 12;
    c.pGerarSetor = true;
    c.pPostoLocalAmbiente = 1;
    c.pAssina = QStringLiteral("demo 16/12/2026");
    EXPECT_FALSE(qv::contratos::Chama(c));
    // Every value that goes in, under the key the offering side reads, and nothing else.
    EXPECT_EQ(recebido.keys(),
        QStringList({"pAssina", "pCNPJPosto", "pEmpCodigo", "pGerarSetor", "pNovaAnalise", "pPostoCodLotacao",
            "pPostoLocalAmbiente"}));
    EXPECT_EQ(recebido.value("pEmpCodigo").toInt(), 12);
    EXPECT_TRUE(recebido.value("pGerarSetor").toBool());
    EXPECT_EQ(recebido.value("pAssina").toString(), "demo 16/12/2026");
    // The refusal's reason comes back although the routine gave false.
    EXPECT_EQ(c.pRetorno, "Empresa sem setores");
    EXPECT_EQ(caixas.count(), 0);
}

TEST_F(ContratosRotinas, TheOfferingSideAnswersOnlyWhenItGivesTrue)
{
    bool escolhe = true;
    qv::contratos::Registra<cadastro::PesquisaProfissionais>([&](cadastro::PesquisaProfissionais& p) {
        EXPECT_TRUE(p.SELECAO);
        p.PROCODIGO = 3;
        p.PRONOME = QStringLiteral("Carlos Eduardo Lima");
        return escolhe;
    });
    ASSERT_TRUE(qv::contratos::Disponivel<cadastro::PesquisaProfissionais>());

    // A caller by name (a subsystem that has not moved onto the contract) sees the same map.
    QVariantMap v{{QStringLiteral("SELECAO"), true}};
    ASSERT_TRUE(qv::core::ChamaRotina(cadastro::PesquisaProfissionais::Rotina(), v));
    EXPECT_EQ(v.value("PROCODIGO").toInt(), 3);
    EXPECT_EQ(v.value("PRONOME").toString(), "Carlos Eduardo Lima");

    escolhe = false;
    QVariantMap nada{{QStringLiteral("SELECAO"), true}};
    EXPECT_FALSE(qv::core::ChamaRotina(cadastro::PesquisaProfissionais::Rotina(), nada));
    EXPECT_EQ(nada.keys(), QStringList({"SELECAO"}));

    cadastro::PesquisaProfissionais p;
    p.SELECAO = true;
    EXPECT_FALSE(qv::contratos::Chama(p));
    EXPECT_FALSE(p.PROCODIGO.isValid());
}

TEST_F(ContratosRotinas, ARoutineNotRegisteredTellsTheUserAndGivesFalse)
{
    ASSERT_FALSE(qv::contratos::Disponivel<cadastro::PesquisaEmpresa>());
    cadastro::PesquisaEmpresa e;
    e.EMPCODIGO = 7;
    e.EMPRAZAOSOCIAL = QStringLiteral("Atual");
    EXPECT_FALSE(qv::contratos::Chama(e));
    EXPECT_EQ(caixas.texts(), QStringList({qv::core::RecursoIndisponivel("PesquisaEmpresa")}));
    // In-out values are those the map held: the current ones went in and came back.
    EXPECT_EQ(e.EMPCODIGO, 7);
    EXPECT_EQ(e.EMPRAZAOSOCIAL, "Atual");
}

// A value the routine did not send back leaves its member as the caller set it
// (the reason dialog's answer is "saved" unless it says otherwise).
TEST_F(ContratosRotinas, AValueThatDidNotComeKeepsItsMember)
{
    using qv::contratos::administracao::EmpMovMotivo;
    QVariantMap resposta;
    qv::core::RegistraRotinaValores(EmpMovMotivo::Rotina(), [&](QVariantMap& v) {
        for (auto it = resposta.cbegin(); it != resposta.cend(); ++it)
            v.insert(it.key(), it.value());
        return true;
    });
    EmpMovMotivo m;
    EXPECT_TRUE(qv::contratos::Chama(m));
    EXPECT_TRUE(m.bMotivo);
    resposta.insert(QStringLiteral("bMotivo"), false);
    EXPECT_TRUE(qv::contratos::Chama(m));
    EXPECT_FALSE(m.bMotivo);
}

// A value kept in a std::optional is a key only when it holds something, both ways.
TEST_F(ContratosRotinas, AnOptionalValueIsAKeyOnlyWhenItHoldsOne)
{
    QList<QStringList> chaves;
    qv::core::RegistraRotinaValores(medicina::ImprimirGuiaEncaminhamento::Rotina(), [&](QVariantMap& v) {
        chaves << v.keys();
        return true;
    });
    medicina::ImprimirGuiaEncaminhamento guia;
    guia.CODIGOS = QStringList{QStringLiteral("12")};
    EXPECT_TRUE(qv::contratos::Chama(guia));
    guia.PDF = true;
    guia.ARQUIVO = QStringLiteral("/tmp/guia.pdf");
    EXPECT_TRUE(qv::contratos::Chama(guia));
    ASSERT_EQ(chaves.size(), 2);
    EXPECT_EQ(chaves[0], QStringList({"CODIGOS", "LIMPA", "ORIGEM", "PDF", "PERGUNTA"}));
    EXPECT_EQ(chaves[1], QStringList({"ARQUIVO", "CODIGOS", "LIMPA", "ORIGEM", "PDF", "PERGUNTA"}));

    // A refusal that says nothing leaves the reason empty; one that says why gives it.
    bool explica = false;
    qv::contratos::Registra<medicina::AvaliacaoClinica>([&](medicina::AvaliacaoClinica& a) {
        EXPECT_EQ(a.FEACODIGO.toInt(), 40);
        if (explica)
            a.TEXTO = QStringLiteral("Exame sem profissional");
        return false;
    });
    medicina::AvaliacaoClinica a;
    a.FEACODIGO = 40;
    EXPECT_FALSE(qv::contratos::Chama(a));
    EXPECT_FALSE(a.TEXTO.has_value());
    explica = true;
    EXPECT_FALSE(qv::contratos::Chama(a));
    EXPECT_EQ(a.TEXTO.value_or(QString()), "Exame sem profissional");
    EXPECT_EQ(caixas.count(), 0);
}

} // namespace
