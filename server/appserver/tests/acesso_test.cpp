// Access levels at the server: a user whose group holds no level on a module is
// refused its providers and methods, whatever the client's screens let through.
#include "server/appserver/tests/support.h"

#include "server/appserver/acesso.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

// The methods of the shared method table, as the client knows them.
#define QV_IN(type, name)
// Parameters expand to nothing, since only the names of the methods are wanted here.
#define QV_VAR(type, name)
// Turns each entry of the table into a pair of strings, class and method, such as {"TsmPrincipal",
// "TerTransfFatura"}, and drops the result and the parameters.
#define QV_METHOD(cls, method, result, params) {#cls, #method},
// Built from the same table as the server's typed stubs, so a method added there is covered by the
// level test without a change here.
const char* const kMetodosDaTabela[][2] = {
#include "platform/remote/servermethods.def"
};
#undef QV_METHOD
#undef QV_VAR
#undef QV_IN

// A group of customer 1 with the view permission on the given screens only, and
// its user "restrito" (password "restrito1") in núcleo 1 and post 1.
void criaUsuarioRestrito(TestServer& s, const QStringList& telas, int grupo = 50, int usuario = 500)
{
    // The database is shared with the running server, so its mutex is held until the group, the
    // user and the links are all in place.
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    Database& db = s.server().db();
    db.exec(QStringLiteral("INSERT INTO GRUPOACESSO (GRUCODIGO, CLICODIGO, GRUNOME) VALUES (?, 1, ?)"),
        {grupo, QStringLiteral("Consulta de cadastros %1").arg(grupo)});
    // A screen code is module, routine and subroutine in 2 + 3 + 3 digits: "01001018" is stored as
    // "01", "001" and "018". Of the six permissions only NIVVISUALIZA is set.
    for (const QString& t : telas)
        db.exec(QStringLiteral("INSERT INTO NIVELACESSO (GRUCODIGO, MODCODIGO, ROTCODIGO, SRTCODIGO, NIVINCLUI, "
                               "NIVALTERA, NIVEXCLUI, NIVVISUALIZA, NIVIMPRIME, NIVOPERA) "
                               "VALUES (?, ?, ?, ?, 0, 0, 0, 1, 0, 0)"),
            {grupo, t.left(2), t.mid(2, 3), t.mid(5, 3)});
    const QString salt = newSalt();
    // The login carries the user's number, so user 500 signs in as "restrito500", and several
    // restricted users can live in one database with the same password. The salt is stored beside
    // the hash because checking the password needs both.
    db.exec(QStringLiteral("INSERT INTO USUARIO (USUCODIGO, CLICODIGO, GRUCODIGO, TRACODIGO, USUNOME, USULOGIN, "
                           "USUSENHA, USUSALT, USUATIVO, USUREDEFINESENHA, FLUSUBLOQUEADO, USUMASTER) "
                           "VALUES (?, 1, ?, 1, ?, ?, ?, ?, 1, 0, 'N', 0)"),
        {usuario, grupo, QStringLiteral("Usuário Restrito"), QStringLiteral("restrito%1").arg(usuario),
            hashPassword(QStringLiteral("restrito1"), salt), salt});
    db.exec(QStringLiteral("INSERT INTO USUNUCLEO (USUCODIGO, NUCCODIGO, USNMASTER) VALUES (?, 1, 0)"), {usuario});
    db.exec(QStringLiteral("INSERT INTO USUPATENDIMENTO (USUCODIGO, PATCODIGO, NUCCODIGO, USUPATIVO) "
                           "VALUES (?, 1, 1, 1)"),
        {usuario});
}

// Counts under the database mutex, like the setup above. The table name is put into the text
// because SQL cannot bind an identifier as a parameter, so pass only fixed names.
qint64 contaLinhas(TestServer& s, const QString& tabela)
{
    std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
    return s.server().db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)).toLongLong();
}

// The common start of the access refusals. Tests look for it to tell a refusal for lack of a level
// from any other error a call may return.
const QString kRecusa = QStringLiteral("Seu Grupo de Acesso não tem acesso");

} // namespace

// Compares the declared levels with the real providers and methods in both directions. The first
// two loops find what has no level while collecting the known names; the last one finds
// declarations that match nothing, such as those left behind by a rename. Names are gathered
// before failing, so one run lists them all.
TEST(NiveisDeAcesso, EveryProviderAndMethodHasADeclaredLevelAndEveryEntryExists)
{
    const auto catalog = makeCatalog();
    QStringList semNivel;
    // The "p:" and "m:" prefixes keep a provider and a method of the same name apart, and lower
    // case makes the comparison ignore case.
    QSet<QString> existentes;
    for (const qv::catalog::ProviderDef& p : catalog->providers()) {
        existentes.insert(QStringLiteral("p:%1.%2").arg(p.serverClass, p.name).toLower());
        if (!nivelDeProvider(p.serverClass, p.name))
            semNivel << p.serverClass + QLatin1Char('.') + p.name;
    }
    for (const auto& m : kMetodosDaTabela) {
        const QString cls = QString::fromLatin1(m[0]), name = QString::fromLatin1(m[1]);
        existentes.insert(QStringLiteral("m:%1.%2").arg(cls, name).toLower());
        if (!nivelDeMetodo(cls, name))
            semNivel << cls + QLatin1Char('.') + name + QStringLiteral("()");
    }
    EXPECT_TRUE(semNivel.isEmpty()) << "without an access level: " << semNivel.join(", ").toStdString();
    QStringList inexistentes;
    for (const NivelDeclarado& d : niveisDeclarados())
        if (!existentes.contains(
                QStringLiteral("%1:%2.%3").arg(d.provider ? "p" : "m", d.serverClass, d.name).toLower()))
            inexistentes << d.serverClass + QLatin1Char('.') + d.name;
    EXPECT_TRUE(inexistentes.isEmpty()) << "declared but unknown: " << inexistentes.join(", ").toStdString();
}

// Sends the same read as a full user and as a restricted one, then tries to write a sick note and
// to use other clinical calls. It ends with a register the restricted user may open, which shows
// that the refusals are not general.
TEST(NiveisDeAcesso, AGroupWithoutMedicineLevelsReadsNoClinicalDataAndWritesNoSickNote)
{
    TestServer s;
    criaUsuarioRestrito(s, {"01001018", "01001013"}); // view-only: exams and CNAE registers
    const QJsonArray funcionario{param("FUNCODIGO", "integer", 1), param("FEADATA", "datetime", QJsonValue())};
    // The employee row is marked modified but changes no value; the insert sits in its nested
    // detail sdsFunAtestado. The sick note therefore arrives through the employee provider, and
    // the level has to stop it there.
    const QJsonObject atestado{{"rows",
        QJsonArray{QJsonObject{{"id", 1}, {"status", "modified"}, {"original", QJsonObject{{"FUNCODIGO", 1}}},
            {"values", QJsonObject{}},
            {"details",
                QJsonObject{{"sdsFunAtestado",
                    QJsonArray{QJsonObject{{"id", 2}, {"status", "inserted"},
                        {"values", QJsonObject{{"FUNCODIGO", 1}, {"ATSCODIGO", 0}, {"ATSAFASTAMENTO", 1}}}}}}}}}}}};

    // The demo's user (every level) reads the employee with his exams.
    ASSERT_TRUE(s.logIn());
    // This first read proves that the arguments are right and that employee 1 exists, so the later
    // refusal can only come from the change of user.
    Answer a = s.call(QStringLiteral("TsmClinico"), "AS_GetRecords", {"dspFuncionario", funcionario, -1});
    ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
    ASSERT_EQ(rows(a.result().at(0).toObject()).size(), 1);

    // The restricted user, through the same transport, is refused both.
    s.session.clear();
    ASSERT_TRUE(s.logIn(QStringLiteral("restrito500"), QStringLiteral("restrito1")));
    a = s.call(QStringLiteral("TsmClinico"), "AS_GetRecords", {"dspFuncionario", funcionario, -1});
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.errorText(), QStringLiteral("Seu Grupo de Acesso não tem acesso ao módulo Clínico."));
    // The refusal must not carry any of the employee's data along with the message.
    EXPECT_TRUE(a.result().isEmpty());
    // Counted before and after the call, because an error answer alone would not show that nothing
    // was inserted.
    const qint64 antes = contaLinhas(s, QStringLiteral("FUNATESTADO"));
    a = s.call(QStringLiteral("TsmClinico"), "AS_ApplyUpdates",
        {"dspFuncionario", QString::fromUtf8(QJsonDocument(atestado).toJson(QJsonDocument::Compact)), 0, funcionario});
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.errorText(), QStringLiteral("Seu Grupo de Acesso não tem acesso ao módulo Clínico."));
    EXPECT_EQ(contaLinhas(s, QStringLiteral("FUNATESTADO")), antes);
    // The sick notes' own query and the clinical methods are refused the same way.
    a = s.call(C, "AS_GetRecords", {"dspFunAtestado", QJsonArray{}, -1});
    EXPECT_TRUE(a.errorText().contains(QStringLiteral("módulo Clínico"))) << a.errorText().toStdString();
    a = s.call(QStringLiteral("TsmClinico"), "SenhaExiste", {"ABC123"});
    EXPECT_TRUE(a.errorText().contains(QStringLiteral("módulo Clínico"))) << a.errorText().toStdString();
    // What his two screens use still answers.
    a = s.call(QStringLiteral("TsmCadastro"), "AS_GetRecords", {"dspExame", QJsonArray{}, -1});
    // Looks only for the refusal text: what the provider answers is not the subject here, only
    // that the access check lets it through.
    EXPECT_FALSE(a.errorText().contains(kRecusa)) << a.errorText().toStdString();
}

// Runs each case as three users: one without the level, one with a view level on a single screen,
// and the demo's master user. The first must get the exact refusal; the other two must not be
// refused for access.
TEST(NiveisDeAcesso, EachModuleOrScreenGuardsItsProvidersAndMethods)
{
    struct Caso {
        const char* classe;
        const char* nome; // a provider (dsp/dsn) or a method
        QJsonArray argumentos; // a method's arguments
        const char* tela; // a screen whose level lets the call through
        const char* recusa; // what a group without it is told
    };
    // Where the refusal names a module, the screen given is just one of that module, which is
    // enough to open it: 05002002 opens what asks for the Clínico module. Where it names a screen,
    // that very screen is given. Some calls accept either of two levels, and there the case uses
    // the second one, as 03001014 does for dspRelAudiometrico.
    const Caso casos[] = {
        {"TsmClinico", "dspAtendimento", {}, "05002002", "ao módulo Clínico"},
        {"TsmClinico", "dspLiberacao", {}, "05002003", "à tela Liberação (05002003)"},
        {"TsmConsulta", "dspRelAudiometrico", {}, "03001014",
            "ao módulo Clínico nem à tela Laudo Audiométrico (03001014)"},
        {"TsmConsulta", "dspImpASOPeriodo", {}, "05001001", "ao módulo Clínico"},
        {"TsmPrincipal", "ExaClinicoPadrao", {1}, "05003001", "ao módulo Clínico"},
        {"TsmAnaliseRisco", "dspAnaliseRisco", {}, "04001001", "ao módulo Técnico"},
        {"TsmPCMSO", "dspGHE", {}, "04001013", "ao módulo Técnico"},
        {"TsmConsulta", "dspModeloPCMSO", {}, "04003002", "ao módulo Técnico"},
        {"TsmPrincipal", "ContaFuncionarioAR", {1}, "04001001", "ao módulo Técnico"},
        {"TsmAdmCadEmpresa", "dspEmpExame", {}, "03001001", "ao módulo Administrativo"},
        {"TsmConsulta", "dspRelAnual", {}, "03001001", "ao módulo Administrativo"},
        {"TsmConsulta", "dspEmpFatFixo", {}, "07001001", "ao módulo Administrativo nem ao módulo Financeiro"},
        {"TsmCadastro", "dspNivelAcesso", {}, "01001009", "à tela Níveis de Acesso (01001009)"},
    };
    TestServer s;
    // 01001018 is not the screen of any case, so this user serves as the one without the level
    // throughout. It shares module 01 with the last case, which shows that another screen of the
    // module does not open 01001009.
    criaUsuarioRestrito(s, {"01001018"}, 50, 500);
    // Each case gets its own group and user in the shared database: group 60 with user 600, then
    // 61 with 610. Without the increment below, the second case would insert the same codes again.
    int grupo = 60;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.classe) + "." + c.nome);
        const QString cls = QString::fromLatin1(c.classe);
        const QString nome = QString::fromLatin1(c.nome);
        // Provider names in the table start with "dsp" and are read through AS_GetRecords; the
        // other entries are methods, called by name with their own arguments.
        const bool provider = nome.startsWith(QLatin1String("ds"));
        const auto chama = [&] {
            return provider ? s.call(cls, "AS_GetRecords", {nome, QJsonArray{}, -1}) : s.call(cls, nome, c.argumentos);
        };
        // Without the level: refused, naming the module or screen.
        s.session.clear();
        ASSERT_TRUE(s.logIn(QStringLiteral("restrito500"), QStringLiteral("restrito1")));
        Answer a = chama();
        // The whole sentence is compared, so a case also fails when the refusal names the wrong
        // module or screen.
        EXPECT_EQ(a.errorText(), kRecusa + QLatin1Char(' ') + QString::fromUtf8(c.recusa) + QLatin1Char('.'));
        // A group with a view level on that one screen gets through.
        criaUsuarioRestrito(s, {QString::fromLatin1(c.tela)}, grupo, grupo * 10);
        s.session.clear();
        ASSERT_TRUE(s.logIn(QStringLiteral("restrito%1").arg(grupo * 10), QStringLiteral("restrito1")));
        a = chama();
        // The call may still fail for reasons of its own, such as missing parameters, so only the
        // refusal text is ruled out.
        EXPECT_FALSE(a.errorText().contains(kRecusa)) << a.errorText().toStdString();
        ++grupo;
        // The demo's master user, whose group has every level, as before.
        s.session.clear();
        ASSERT_TRUE(s.logIn());
        a = chama();
        EXPECT_FALSE(a.errorText().contains(kRecusa)) << a.errorText().toStdString();
    }
}

// A support login has no access group to look levels up in, so the read that the restricted user
// is refused must succeed here.
TEST(NiveisDeAcesso, TheSupportLoginIsBoundToNoGroup)
{
    Config c = TestServer::defaultConfig();
    const QString salt = newSalt();
    // Support logins come from the configuration and not from USUARIO, so the entry is added
    // before the server is built from it. Like a user's password, it is kept as a salt and a hash.
    c.supportLogins.append({QStringLiteral("Ana"), salt, hashPassword("suporte!", salt)});
    TestServer s(c);
    // Signs in with the name in capitals although it is configured in mixed case, so the match
    // must ignore case. The read below depends on this session, hence the ASSERT.
    ASSERT_TRUE(s.call(P, "AutenticarAPIQV", {"ANA", "suporte!"}).result().at(0).toBool());
    const Answer a = s.call(QStringLiteral("TsmClinico"), "AS_GetRecords",
        {"dspFuncionario", QJsonArray{param("FUNCODIGO", "integer", 1), param("FEADATA", "datetime", QJsonValue())},
            -1});
    EXPECT_EQ(a.status, 200) << a.errorText().toStdString();
}
