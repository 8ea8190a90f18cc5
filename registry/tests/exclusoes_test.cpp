// Deleting a provider or an employee through the registry's datasets, as the
// stand-in with its foreign keys answers it: the rows that belong to the
// deleted one go with it (a provider's availability, an employee's job
// history, ASOs, evaluations and attendances), and a provider that other rows
// still name (accredited by another provider, priced in a company's exam table,
// the doctor of an exam or an attendance, a professional of a risk analysis) is
// not deleted, with the reason.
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

// Plants rows by SQL straight in the server's database, deletes the provider or employee through
// the client dataset the registry uses, and counts by SQL what is left. excluiPrestador carries
// the provider's whole path, from reading the row to applying its deletion, and returns how many
// refusals came back; the employee tests do the same steps themselves. The planted rows use codes
// of their own, from 950 up, so the counts speak only of them. Within a test the cases share those
// rows and run in order, since one deletion may free or hold the next provider.
class Exclusoes : public ServidorDemo {
protected:
    // The server runs inside the test's process and uses this same database, so each statement is
    // run under the server's own lock.
    void executa(const QString& sql)
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql);
    }
    // For queries that give a single number, such as COUNT; it takes the same lock as executa, so
    // it does not read in the middle of the server's work.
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
        // Opens the register on that one code, so the row to delete is the current one when it
        // arrives.
        qv::registry::Reabre(pro,
            {{"NUCCODIGO", 1}, {"CLICODIGO", 1},
                {"TIPOPARAMETRO", cadastro::dspProfissionalNuc::TIPOPARAMETRO::PROCODIGO}, {"PROCODIGO", codigo}});
        EXPECT_EQ(pro->RecordCount(), 1) << codigo;
        // The check above does not stop the test, and there is nothing to delete in an empty
        // dataset. -1 is neither 0 nor 1, so the caller's own check fails as well.
        if (pro->IsEmpty())
            return -1;
        pro->Delete();
        // With 0 errors tolerated, the result is 1 when the server refuses the deletion and 0 when
        // it accepts it. A refused deletion stays pending in the dataset, so it is cancelled to
        // bring the row back before the next call reopens it.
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
    // The two sides of this row behave differently: 950 owns the accreditation, which goes with
    // it, while 951 is only named in it and is held by it.
    executa(QStringLiteral("INSERT INTO PROCREDENCIADOSNUC (CREDCODIGO, PROCODIGO, PROCREDCODIGO, CREDCOORDERNADOR) "
                           "VALUES (950, 950, 951, 0)"));

    // The order counts. Deleting 950 in the second case also removes the accreditation that held
    // 951, so the third plants a price to hold 951 again, and its refusal can only come from
    // EMPPROEXAME.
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
            // The message must name the table that holds the provider, so that a refusal for some
            // other reason does not pass.
            EXPECT_TRUE(textos().join('|').contains(QLatin1String(c.referido))) << textos().join('|').toStdString();
        } else {
            EXPECT_EQ(recusas, 0) << textos().join('|').toStdString();
            EXPECT_EQ(resta, 0);
            // 950 is written out because it is the only provider these cases delete.
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PRODISPONIBILIDADE WHERE PROCODIGO = 950")), 0);
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PROCREDENCIADOSNUC WHERE PROCODIGO = 950")), 0);
        }
    }
    // The company's price gone, the provider goes too.
    executa(QStringLiteral("DELETE FROM EMPPROEXAME WHERE EPECODIGO = 950"));
    // The same call that was refused now succeeds, which shows that the price was all that still
    // held 951.
    EXPECT_EQ(excluiPrestador(951), 0) << textos().join('|').toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCODIGO IN (950, 951)")), 0);
}

TEST_F(Exclusoes, AnEmployeesJobHistoryGoesWithHim)
{
    executa(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNSTATUS) VALUES "
                           "(950, 1, 1, 'Ex-Funcionário', 1)"));
    // One closed and one active period, so the deletion is seen to take the whole history and not
    // just the current job.
    executa(QStringLiteral("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, FUNATIVO, FUNDTINICIO) VALUES "
                           "(950, 1, 0, '2025-01-02'), (950, 1, 1, '2026-03-01')"));
    const clinico::cdsFuncionario fun(qv::registry::Clinico("cdsFuncionario"));
    qv::registry::Reabre(fun, {{"FUNCODIGO", 950}, {"FEADATA", QDateTime(QDate(2026, 12, 16), QTime(0, 0))}});
    // Fatal, because Delete needs a current row.
    ASSERT_EQ(fun->RecordCount(), 1);
    fun->Delete();
    EXPECT_EQ(fun->ApplyUpdates(0), 0) << textos().join('|').toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCODIGO = 950")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 950")), 0);
    // Nobody else's history went.
    EXPECT_GT(conta(QStringLiteral("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA")), 0);
}

// Every record that names a provider keeps him; each, once gone, lets him go.
TEST_F(Exclusoes, RecordsThatNameAProviderKeepHimUntilTheyGo)
{
    executa(QStringLiteral("INSERT INTO PROFISSIONAL (PROCODIGO, CLICODIGO, PRONOME, PROATIVO) VALUES "
                           "(960, 1, 'Clínica Referida', 1)"));
    // Each insert names provider 960 in one table only. The exam rows leave the employee null, so
    // no employee has to be planted, and the risk analysis row borrows the lowest existing
    // analysis as its parent.
    const struct {
        const char* tabela;
        const char* insere;
        const char* apaga;
    } casos[] = {
        {"FUNEXAMECLINICO", "INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, PROCODIGO) VALUES (960, NULL, 960)",
            "DELETE FROM FUNEXAMECLINICO WHERE FEACODIGO = 960"},
        {"FUNEXAMECOMPLEMENTAR",
            "INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, PROCODIGO) VALUES (960, NULL, 960)",
            "DELETE FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = 960"},
        {"ATENDIMENTO", "INSERT INTO ATENDIMENTO (ATECODIGO, NUCCODIGO, PROCODIGO) VALUES (960, 1, 960)",
            "DELETE FROM ATENDIMENTO WHERE ATECODIGO = 960"},
        {"ATESERVICO", "INSERT INTO ATESERVICO (ATECODIGO, NUCCODIGO, PROCODIGO) VALUES (960, 1, 960)",
            "DELETE FROM ATESERVICO WHERE ATECODIGO = 960"},
        {"NUCEXAME", "INSERT INTO NUCEXAME (NUCCODIGO, PATCODIGO, PROCODIGO, EXACODIGO) VALUES (1, 1, 960, 1)",
            "DELETE FROM NUCEXAME WHERE PROCODIGO = 960"},
        {"ORDEMSERVICO",
            "INSERT INTO ORDEMSERVICO (NUCCODIGO, OSEANO, OSENUMERO, PROCODIGO) VALUES (1, 2026, 960, 960)",
            "DELETE FROM ORDEMSERVICO WHERE OSENUMERO = 960"},
        {"ANAPROFISSIONAL",
            "INSERT INTO ANAPROFISSIONAL (ANACODIGO, PROCODIGO, TPPCODIGO) VALUES "
            "((SELECT MIN(ANACODIGO) FROM ANALISERISCO), 960, 1)",
            "DELETE FROM ANAPROFISSIONAL WHERE PROCODIGO = 960"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        caixas.clear();
        executa(QString::fromUtf8(c.insere));
        EXPECT_EQ(excluiPrestador(960), 1);
        EXPECT_TRUE(textos().join('|').contains(QLatin1String(c.tabela))) << textos().join('|').toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCODIGO = 960")), 1);
        // Removed before the next case, so that the next refusal can only come from the next
        // table.
        executa(QString::fromUtf8(c.apaga));
    }
    caixas.clear();
    // With all the references gone the provider can be deleted, so none of the refusals above left
    // him locked.
    EXPECT_EQ(excluiPrestador(960), 0) << textos().join('|').toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCODIGO = 960")), 0);
}

// An employee's ASOs, evaluations, certificates and attendances go with him, as
// his exams do; nobody else's.
TEST_F(Exclusoes, AnEmployeesOwnRecordsGoWithHim)
{
    executa(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNSTATUS) VALUES "
                           "(961, 1, 1, 'Funcionário Atendido', 1)"));
    executa(QStringLiteral("INSERT INTO FUNASO (FUNCODIGO) VALUES (961)"));
    executa(QStringLiteral("INSERT INTO AVALIACAOCLINICA (AVACODIGO, FUNCODIGO) VALUES (961, 961)"));
    executa(QStringLiteral("INSERT INTO AVALIACAOPSICOLOGICA (PSICODIGO, FUNCODIGO) VALUES (961, 961)"));
    executa(QStringLiteral("INSERT INTO FUNDINAMOMETRICO (FEACODIGO, FUNCODIGO) VALUES (961, 961)"));
    executa(QStringLiteral("INSERT INTO EMPCERFUNCIONARIO (EMPCODIGO, CERCODIGO, FUNCODIGO, CERDATA) VALUES "
                           "(1, 961, 961, '2026-03-01')"));
    executa(QStringLiteral("INSERT INTO ATENDIMENTO (ATECODIGO, NUCCODIGO, FUNCODIGO) VALUES (961, 1, 961)"));
    // Counted before the deletion to be compared after it. In SQL a null FUNCODIGO is not "<>
    // 961", so attendances without an employee are left out of both counts.
    const qint64 outros = conta(QStringLiteral("SELECT COUNT(*) FROM ATENDIMENTO WHERE FUNCODIGO <> 961"));
    const clinico::cdsFuncionario fun(qv::registry::Clinico("cdsFuncionario"));
    qv::registry::Reabre(fun, {{"FUNCODIGO", 961}, {"FEADATA", QDateTime(QDate(2026, 12, 16), QTime(0, 0))}});
    ASSERT_EQ(fun->RecordCount(), 1);
    fun->Delete();
    EXPECT_EQ(fun->ApplyUpdates(0), 0) << textos().join('|').toStdString();
    // Every table here has a FUNCODIGO column, so one query serves for all; the table name is
    // printed on failure to tell which one kept its row.
    for (const char* t : {"FUNCIONARIO", "FUNASO", "AVALIACAOCLINICA", "AVALIACAOPSICOLOGICA", "FUNDINAMOMETRICO",
             "EMPCERFUNCIONARIO", "ATENDIMENTO"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FUNCODIGO = 961").arg(QLatin1String(t))), 0) << t;
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ATENDIMENTO WHERE FUNCODIGO <> 961")), outros);
}

} // namespace
