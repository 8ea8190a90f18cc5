// Deleting a provider or an employee through the registry's datasets, as the
// stand-in with its foreign keys answers it: the rows that belong to the
// deleted one go with it (a provider's availability, an employee's job
// history), and a provider that other rows still name (accredited by another
// provider, priced in a company's exam table) is not deleted, with the reason.
#include "core/catalog/ArqCadastroGeral.h"
#include "medicine/catalog/ArqClinico.h"
#include "registry/tests/fixture.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "platform/data/dataset.h"
#include "registry/funcionario/clinico.h"
#include "registry/profissional/comum.h"

using namespace registrytest;

namespace {

namespace cadastro = catalogo::ArqCadastroGeral;
namespace clinico = catalogo::ArqClinico;

class Exclusoes : public ServidorDemo {
protected:
    void executa(const QString& sql)
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql);
    }
    qint64 conta(const QString& sql)
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        return app->db().scalar(sql, {}).toLongLong();
    }
    // The provider of that code read into the register's dataset, deleted and
    // applied; the refusals the server gave.
    int excluiPrestador(int codigo)
    {
        const auto pro = cadastro::cdsProfissional::De(dmArqCadastroGeral);
        qv::registry::Reabre(pro,
            {{"NUCCODIGO", 1}, {"CLICODIGO", 1},
                {"TIPOPARAMETRO", cadastro::dspProfissionalNuc::TIPOPARAMETRO::PROCODIGO}, {"PROCODIGO", codigo}});
        EXPECT_EQ(pro->RecordCount(), 1) << codigo;
        if (pro->IsEmpty())
            return -1;
        pro->Delete();
        const int recusas = pro->ApplyUpdates(0);
        if (recusas > 0)
            pro->CancelUpdates();
        return recusas;
    }
};

TEST_F(Exclusoes, AProvidersOwnRowsGoWithItAndOneStillNamedElsewhereStays)
{
    executa(QStringLiteral("INSERT INTO PROFISSIONAL (PROCODIGO, CLICODIGO, PRONOME, PROATIVO) VALUES "
                           "(950, 1, 'Clínica Apagada', 1), (951, 1, 'Laboratório Credenciado', 1)"));
    executa(QStringLiteral("INSERT INTO PRONUCLEO (NUCCODIGO, PROCODIGO) VALUES (1, 950), (1, 951)"));
    executa(QStringLiteral("INSERT INTO PRODISPONIBILIDADE (PADCODIGO, PROCODIGO, PADDIASEMANA) VALUES "
                           "(950, 950, 2), (951, 950, 3)"));
    executa(QStringLiteral("INSERT INTO PROCREDENCIADOSNUC (CREDCODIGO, PROCODIGO, PROCREDCODIGO, CREDCOORDERNADOR) "
                           "VALUES (950, 950, 951, 0)"));

    struct Caso {
        const char* oque;
        int prestador;
        bool recusado;
        const char* referido; // the table the refusal names
        const char* antes = nullptr; // what the stand-in holds besides, from this case on
    } casos[] = {
        {"accredited by another provider", 951, true, "PROCREDENCIADOSNUC"},
        {"its availability and accreditations are its own", 950, false, nullptr},
        {"priced in a company's exam table", 951, true, "EMPPROEXAME",
            "INSERT INTO EMPPROEXAME (EPECODIGO, EMPCODIGO, PROCODIGO, EXACODIGO, EXAVALOR) "
            "VALUES (950, 1, 951, 1, 1000)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oque);
        caixas.clear();
        if (c.antes)
            executa(QString::fromUtf8(c.antes));
        const int recusas = excluiPrestador(c.prestador);
        const qint64 resta
            = conta(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCODIGO = %1").arg(c.prestador));
        if (c.recusado) {
            EXPECT_EQ(recusas, 1);
            EXPECT_EQ(resta, 1);
            EXPECT_TRUE(textos().join('|').contains(QLatin1String(c.referido))) << textos().join('|').toStdString();
        } else {
            EXPECT_EQ(recusas, 0) << textos().join('|').toStdString();
            EXPECT_EQ(resta, 0);
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PRODISPONIBILIDADE WHERE PROCODIGO = 950")), 0);
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PROCREDENCIADOSNUC WHERE PROCODIGO = 950")), 0);
        }
    }
    // The company's price gone, the provider goes too.
    executa(QStringLiteral("DELETE FROM EMPPROEXAME WHERE EPECODIGO = 950"));
    EXPECT_EQ(excluiPrestador(951), 0) << textos().join('|').toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCODIGO IN (950, 951)")), 0);
}

TEST_F(Exclusoes, AnEmployeesJobHistoryGoesWithHim)
{
    executa(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNSTATUS) VALUES "
                           "(950, 1, 1, 'Ex-Funcionário', 1)"));
    executa(QStringLiteral("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, FUNATIVO, FUNDTINICIO) VALUES "
                           "(950, 1, 0, '2025-01-02'), (950, 1, 1, '2026-03-01')"));
    const clinico::cdsFuncionario fun(qv::registry::Clinico("cdsFuncionario"));
    qv::registry::Reabre(fun, {{"FUNCODIGO", 950}, {"FEADATA", QDateTime(QDate(2026, 12, 16), QTime(0, 0))}});
    ASSERT_EQ(fun->RecordCount(), 1);
    fun->Delete();
    EXPECT_EQ(fun->ApplyUpdates(0), 0) << textos().join('|').toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCODIGO = 950")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 950")), 0);
    // Nobody else's history went.
    EXPECT_GT(conta(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA")), 0);
}

} // namespace
