// The client registry's "Gerar cadastro completo" with the risk subsystem in the
// program: the company's analysis set up on the server through the routine the
// subsystem registers by name.
#include "registry/cliente/analiseativa.h"
#include "registry/cliente/tests/cadastro.h"
#include "risk/tests/subsistema.h"

#include <QApplication>

namespace {

class GeracaoCompleta : public registrotest::CadastroCliente {
protected:
    void AntesDoForm() override { risktest::RegistraSubsistemaUmaVez(); }
};

} // namespace

TEST_F(GeracaoCompleta, TheRegistrysButtonSetsUpTheCompanysAnalysis)
{
    const qint64 antes = server->db().scalar(QStringLiteral("SELECT MAX(ANACODIGO) FROM ANALISERISCO")).toLongLong();
    abre(4, form->tsAnaliseAtiva);
    qv::ScopedMessageRecorder caixas;
    caixas.answer(qv::Yes);
    form->abaAnaliseAtiva->btnOpeAnaliseRisco->click();
    EXPECT_EQ(caixas.texts(),
        QStringList({"Confirma a geração completa da Análise de Risco ?", "Cadastro Gerado com sucesso!"}));
    const auto nova = server->db().query(QStringLiteral("SELECT ANACODIGO, POSNOME, ANAATIVA, ANARAZAOSOCIAL FROM "
                                                        "ANALISERISCO WHERE EMPCODIGO = 4 AND ANACODIGO > ?"),
        {antes});
    ASSERT_EQ(nova.size(), 1);
    EXPECT_EQ(nova[0][1].toString(), "Loja Augusta");
    EXPECT_EQ(nova[0][2].toInt(), 1);
    EXPECT_EQ(nova[0][3].toString(), "Padaria Pão Dourado Ltda ME");
    EXPECT_EQ(
        server->db().scalar(QStringLiteral("SELECT SETNOME FROM SETOR WHERE ANACODIGO = ?"), {nova[0][0]}).toString(),
        "Loja Augusta");
    form->btnCancelar->click();
}
