// The list of method groups against the method table: every declared method of
// a subsystem the server serves has an implementation, each group implements
// methods of its own server class only, and the methods still to build answer
// that they are not available.
#include "server/appserver/grupos.h"
#include "server/appserver/tests/support.h"

#include "platform/remote/servermethods.h"

#include <QMap>

#include <gtest/gtest.h>

#include <iostream>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

// Looks a method up by class and name, both compared exactly and case-sensitively. Null means the
// method is not on the list, which the first test uses to tell a forgotten method from one known
// to be pending.
const MetodoPorConstruir* porConstruir(const QString& classe, const QString& nome)
{
    for (const MetodoPorConstruir& m : metodosPorConstruir())
        if (classe == QLatin1String(m.classe) && nome == QLatin1String(m.nome))
            return &m;
    return nullptr;
}

} // namespace

TEST(GruposDoServidor, EveryMethodOfAServedSubsystemIsImplemented)
{
    TestServer s;
    const MethodRegistry& r = s.server().methods();
    // Problems are gathered in lists and checked after the loop, so one run names every offending
    // method instead of only the first.
    QStringList faltam, duplos;
    QMap<QString, QStringList> aConstruir; // subsystem -> its methods
    for (const qv::remote::MethodInfo& m : qv::remote::methodTable()) {
        const QString classe = QString::fromLatin1(m.serverClass), nome = QString::fromLatin1(m.name);
        const QString metodo = classe + QLatin1Char('.') + nome;
        const MetodoPorConstruir* p = porConstruir(classe, nome);
        // Each declared method falls into one case: implemented and unlisted is right and leaves
        // no trace; implemented but still listed goes to duplos; neither implemented nor listed
        // goes to faltam; listed goes to faltam if its subsystem is served, otherwise to
        // aConstruir.
        if (r.implementation(classe, nome)) {
            if (p)
                duplos << metodo + QStringLiteral(" (group ") + r.groupOf(classe, nome) + QLatin1Char(')');
        } else if (!p) {
            faltam << metodo + QStringLiteral(": no implementation, and not among the methods still to build");
        } else if (subsistemaServido(p->subsistema)) {
            faltam << metodo + QStringLiteral(": no implementation, and its subsystem ")
                    + QLatin1String(pastaDoSubsistema(p->subsistema)) + QStringLiteral(" is served");
        } else {
            aConstruir[QLatin1String(pastaDoSubsistema(p->subsistema))] << metodo;
        }
    }
    EXPECT_TRUE(faltam.isEmpty()) << faltam.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(duplos.isEmpty()) << "implemented and still listed as to be built: "
                                  << duplos.join(QStringLiteral(", ")).toStdString();
    // Pending methods of subsystems not yet served are only printed; they don't fail the test.
    for (auto it = aConstruir.begin(); it != aConstruir.end(); ++it)
        std::cout << "Not served yet (" << it.key().toStdString()
                  << "): " << it->join(QStringLiteral(", ")).toStdString() << "\n";
    // Each entry still to build is a method of the table, listed once.
    QSet<QString> vistos;
    // The loop above starts from the method table, so it can't notice a list entry that matches no
    // declared method, nor a second entry for the same one, since porConstruir stops at the first
    // match. This pass goes the other way.
    for (const MetodoPorConstruir& m : metodosPorConstruir()) {
        const QString metodo = QLatin1String(m.classe) + QLatin1Char('.') + QLatin1String(m.nome);
        EXPECT_TRUE(qv::remote::findMethod(m.classe, m.nome)) << metodo.toStdString() << " is not declared";
        EXPECT_FALSE(vistos.contains(metodo)) << metodo.toStdString() << " is listed twice";
        vistos.insert(metodo);
    }
}

TEST(GruposDoServidor, EachGroupImplementsMethodsOfItsOwnClass)
{
    TestServer s;
    const MethodRegistry& r = s.server().methods();
    QMap<QString, QString> classeDoGrupo;
    for (const GrupoDeMetodos& g : gruposDoServidor()) {
        // Checked before the insert below, because inserting an existing key into a QMap replaces
        // its value and would hide the duplicate.
        EXPECT_FALSE(classeDoGrupo.contains(QLatin1String(g.nome))) << g.nome << " is listed twice";
        EXPECT_TRUE(g.metodos || g.guardas) << g.nome << " registers nothing";
        bool conhecida = false;
        // The QByteArray makes this a comparison of text; two plain char pointers would be
        // compared by address.
        for (const char* c : qv::remote::serverClasses())
            conhecida = conhecida || QByteArray(c) == g.classe;
        EXPECT_TRUE(conhecida) << g.nome << ": " << g.classe << " is not a server class";
        classeDoGrupo.insert(QLatin1String(g.nome), QLatin1String(g.classe));
    }
    QMap<QString, int> porGrupo;
    for (const qv::remote::MethodInfo& m : qv::remote::methodTable()) {
        const QString classe = QString::fromLatin1(m.serverClass), nome = QString::fromLatin1(m.name);
        if (!r.implementation(classe, nome))
            continue;
        const QString grupo = r.groupOf(classe, nome);
        // Stops the test here: for an unknown group, value() below would give an empty class name
        // and a misleading second failure.
        ASSERT_TRUE(classeDoGrupo.contains(grupo))
            << m.serverClass << "." << m.name << " is implemented outside the groups of the list";
        EXPECT_EQ(classeDoGrupo.value(grupo).toStdString(), classe.toStdString())
            << m.serverClass << "." << m.name << " is implemented in the group " << grupo.toStdString() << " of "
            << classeDoGrupo.value(grupo).toStdString();
        ++porGrupo[grupo];
    }
    // A group that never got a count reads as 0 here. So a group with metodos set and 0
    // implementations fails, and so does one with only guardas and a count of 1.
    for (const GrupoDeMetodos& g : gruposDoServidor())
        EXPECT_EQ(porGrupo.value(QLatin1String(g.nome)) > 0, g.metodos != nullptr)
            << g.nome << ": a group with methods implements some, one with guards only none";
}

TEST(GruposDoServidor, AMethodStillToBuildAnswersThatItIsNotAvailable)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    for (const MetodoPorConstruir& m : metodosPorConstruir()) {
        const QString metodo = QLatin1String(m.classe) + QLatin1Char('.') + QLatin1String(m.nome);
        // No arguments are passed, whatever the method declares, so the expected refusal has to
        // come ahead of any complaint about parameters.
        const Answer a = s.call(QLatin1String(m.classe), QLatin1String(m.nome));
        EXPECT_EQ(a.status, 500) << metodo.toStdString();
        EXPECT_EQ(a.errorText(),
            QStringLiteral("Método %1 não disponível neste servidor: o subsistema %2 ainda não foi construído.")
                .arg(metodo, QString::fromUtf8(nomeDoSubsistema(m.subsistema))))
            << a.errorText().toStdString();
    }
}

// TsmClinico.ConsultaAtendimento: the employee's scheduling of the day that is in
// the queue or partly attended; 0 for any other, and for another customer's.
TEST(GruposDoServidor, ConsultaAtendimentoNamesTheEmployeesOpenAttendanceOfTheDay)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    Database& db = s.server().db();
    int funcionario = 0, nucleo = 0;
    {
        // The block releases the lock before the calls below. The mutex is recursive only for the
        // thread holding it, so a call served on another thread that needs it would wait.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        // The employee's customer is reached through EMPRESA and NUCLEO, the link the last step of
        // this test changes. The ordering makes the pick repeatable.
        const auto f = db.query("SELECT f.FUNCODIGO, e.NUCCODIGO FROM FUNCIONARIO f JOIN EMPRESA e ON e.EMPCODIGO = "
                                "f.EMPCODIGO JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO WHERE n.CLICODIGO = 1 "
                                "ORDER BY f.FUNCODIGO LIMIT 1");
        ASSERT_FALSE(f.isEmpty());
        funcionario = f[0][0].toInt();
        nucleo = f[0][1].toInt();
        // status: 1 released, 3 in the queue, 4 attended, 8 partly attended, 9 cancelled
        for (const auto& [codigo, dia, status] : {std::tuple{9301, "2026-03-02", 1}, std::tuple{9302, "2026-03-02", 4},
                 std::tuple{9303, "2026-03-02", 9}, std::tuple{9304, "2026-03-03", 3},
                 std::tuple{9305, "2026-03-04", 8}, std::tuple{9306, "2026-03-04", 3}})
            db.exec("INSERT INTO ATENDIMENTO (ATECODIGO, ATEDATA, ATEHORA, NUCCODIGO, FUNCODIGO, ATESTATUS) "
                    "VALUES (?, ?, '09:00', ?, ?, ?)",
                {codigo, QString::fromLatin1(dia) + "T00:00:00", nucleo, funcionario, status});
    }
    // A result that is not a number becomes -1, so it can't pass for the 0 that means no open
    // attendance.
    const auto consulta = [&](const char* data, int fun) {
        const Answer a = s.call("TsmClinico", "ConsultaAtendimento", {data, fun});
        EXPECT_EQ(a.status, 200) << a.errorText().toStdString();
        return a.result().at(0).toInt(-1);
    };
    EXPECT_EQ(consulta("2026-03-02T14:30:00.000", funcionario), 0); // released, attended, cancelled
    // The row is stored at midnight and asked for at 08:00: only the day has to match.
    EXPECT_EQ(consulta("2026-03-03T08:00:00.000", funcionario), 9304);
    // Both 9305 (partly attended) and 9306 (in the queue) are open on this day at the same hour;
    // the answer must be 9305.
    EXPECT_EQ(consulta("2026-03-04T08:00:00.000", funcionario), 9305);
    EXPECT_EQ(consulta("2026-03-05T08:00:00.000", funcionario), 0);
    // The same day gave 9304 above, so this 0 comes from the employee code alone.
    EXPECT_EQ(consulta("2026-03-03T08:00:00.000", 987654), 0);
    // A null date is refused with an error, not answered with 0 as a day without attendances is.
    const Answer semData = s.call("TsmClinico", "ConsultaAtendimento", {QJsonValue(), funcionario});
    EXPECT_EQ(semData.status, 500);
    EXPECT_EQ(semData.errorText(), QStringLiteral("Data do atendimento inválida."));
    // The employee's núcleo given to another customer: out of the session's reach.
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        db.exec("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (2, 'Outro Cliente')");
        db.exec("UPDATE NUCLEO SET CLICODIGO = 2 WHERE NUCCODIGO = ?", {nucleo});
    }
    // The same arguments gave 9304 before. The attendance row and the session are unchanged, so
    // the 0 shows that the núcleo's customer is checked at each call, not fixed at login.
    EXPECT_EQ(consulta("2026-03-03T08:00:00.000", funcionario), 0);
}
