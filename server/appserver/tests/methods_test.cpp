// TsmPrincipal methods of the login path and the test switches.
#include "server/appserver/grupos.h"
#include "server/appserver/tests/support.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;

namespace {

// The answer's result is a four-item list, which the tests read by position: message, blocked
// flag, accepted flag, then the user's record or null. By default it sends attempt 0 and customer
// 1, so a test passes those two only when they matter.
Answer login(TestServer& s, const QString& user, const QString& password, int attempt = 0, int cli = 1)
{
    return s.call(P, "AutenticaUsuario", {user, password, attempt, cli, "", false, false});
}

} // namespace

TEST(Login, GoodPasswordAnswersTheUserRecord)
{
    TestServer s;
    // The name goes in capitals with a trailing blank and still finds the user whom other tests
    // call "demo".
    const Answer a = login(s, "DEMO ", "demo123");
    ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
    const QJsonArray r = a.result();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r.at(0).toString(), QString());
    EXPECT_FALSE(r.at(1).toBool());
    EXPECT_TRUE(r.at(2).toBool());
    const QJsonObject u = r.at(3).toObject();
    EXPECT_EQ(u.value("codigo").toInt(), 1);
    EXPECT_EQ(u.value("grupo").toInt(), 1);
    EXPECT_EQ(u.value("nome").toString(), QStringLiteral("Usuário Demonstração"));
    EXPECT_FALSE(u.value("definirSenha").toBool());
    EXPECT_TRUE(QDateTime::fromString(u.value("ultimaAutenticacao").toString(), Qt::ISODateWithMs).isValid());
    // The access history records it.
    const QJsonObject h = s.getRecords(P, "dspAutUsuHistorico",
        {param("USUCODIGO", "integer", 1), param("TIPOPARAMETRO", "integer", 1),
            param("DTULTACESSO", "datetime", QJsonValue())});
    // One good login has to leave exactly one history row for user 1; its fourth column holds the
    // text "S".
    ASSERT_EQ(rows(h).size(), 1);
    EXPECT_EQ(rows(h).at(0).toArray().at(3).toString(), QStringLiteral("S"));
}

TEST(Login, RefusalsCountAttemptsAndBlock)
{
    Config c = TestServer::defaultConfig();
    // The limit is set before the server is built from this configuration. With 3, the first two
    // wrong passwords are only counted and the third one blocks.
    c.maxLoginAttempts = 3;
    TestServer s(c);
    // Unknown user and wrong customer: the same refusal, no block.
    for (const Answer& a : {login(s, "ninguem", "x"), login(s, "demo", "demo123", 0, 2)}) {
        // Both refusals carry the same wording and a null record, so the answer doesn't tell an
        // unknown name from a known user who asks for another customer.
        EXPECT_FALSE(a.result().at(2).toBool());
        EXPECT_FALSE(a.result().at(1).toBool());
        EXPECT_TRUE(a.result().at(0).toString().contains("inválidos"));
        EXPECT_TRUE(a.result().at(3).isNull());
    }
    // The attempt argument starts at 0 while the message counts from 1: 0 answers "Tentativa 1 de
    // 3" and 1 answers "Tentativa 2 de 3". With 2 the limit is reached, and the answer sets the
    // blocked flag instead of giving another count.
    Answer a = login(s, "demo", "errada", 0);
    EXPECT_FALSE(a.result().at(2).toBool());
    EXPECT_TRUE(a.result().at(0).toString().contains("Tentativa 1 de 3"));
    a = login(s, "demo", "Demo123", 1); // passwords are case-sensitive
    EXPECT_TRUE(a.result().at(0).toString().contains("Tentativa 2 de 3"));
    a = login(s, "demo", "errada", 2);
    EXPECT_TRUE(a.result().at(1).toBool());
    EXPECT_TRUE(a.result().at(0).toString().contains("bloqueado"));
    // Once blocked, the right password is refused too.
    a = login(s, "demo", "demo123");
    // Refusal and block are separate flags. Here the password is right, so only the block left by
    // the calls above can explain the refusal.
    EXPECT_FALSE(a.result().at(2).toBool());
    EXPECT_TRUE(a.result().at(1).toBool());

    // A good login resets the count.
    TestServer t(c);
    // A second server is used because the user is already blocked on the first. Two failures stay
    // under the limit of 3, and the failure that follows the good login must come back without the
    // blocked flag.
    login(t, "demo", "errada");
    login(t, "demo", "errada");
    EXPECT_TRUE(login(t, "demo", "demo123").result().at(2).toBool());
    EXPECT_FALSE(login(t, "demo", "errada").result().at(1).toBool());
}

TEST(Login, PasswordChangeOnlyForTheAuthenticatedUser)
{
    TestServer s;
    const QString salt = newSalt();
    // The caller does the hashing: TrocaSenha receives the finished hash and its salt, not the new
    // password. The two must be sent as a pair, or the next login could not reproduce the hash.
    const QString hash = hashPassword("nova2024", salt);
    Answer a = s.call(P, "TrocaSenha", {1, 1, hash, salt});
    EXPECT_EQ(a.status, 500); // not authenticated on this session
    ASSERT_TRUE(login(s, "demo", "demo123").result().at(2).toBool());
    // The session now belongs to user 1, so naming user 2 in the first argument is refused even
    // though the rest of the call is unchanged.
    EXPECT_EQ(s.call(P, "TrocaSenha", {2, 1, hash, salt}).status, 500);
    a = s.call(P, "TrocaSenha", {1, 1, hash, salt});
    ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
    EXPECT_EQ(a.result().size(), 0);
    // Both logins are needed to show that the password was replaced: the old one must stop working
    // and the new one must start.
    EXPECT_FALSE(login(s, "demo", "demo123").result().at(2).toBool());
    EXPECT_TRUE(login(s, "demo", "nova2024").result().at(2).toBool());
}

TEST(Login, HashAsTCryptMakesIt)
{
    // SHA-1 of "abc1".
    EXPECT_EQ(hashPassword("abc", "1"), QStringLiteral("9ea3c4797ad995d7bb53089b9ded8176fcf3f824"));
    static const QRegularExpression salt(QStringLiteral("^[0-9]{8,24}$"));
    // A new salt differs from call to call, so one good sample would prove little; twenty are
    // drawn, and the anchored pattern checks the whole text of each.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(salt.match(newSalt()).hasMatch());
}

TEST(Login, SupportAndMasterUsers)
{
    Config c = TestServer::defaultConfig();
    const QString salt = newSalt();
    // A support login is kept as name, salt and hash, and comes from the configuration rather than
    // the user table. The entry says "Ana" and the call below sends "ANA", so the name is matched
    // ignoring case.
    c.supportLogins.append({QStringLiteral("Ana"), salt, hashPassword("suporte!", salt)});
    TestServer s(c);
    EXPECT_TRUE(s.call(P, "AutenticarAPIQV", {"ANA", "suporte!"}).result().at(0).toBool());
    EXPECT_FALSE(s.call(P, "AutenticarAPIQV", {"ANA", "outra"}).result().at(0).toBool());
    EXPECT_FALSE(s.call(P, "AutenticarAPIQV", {"BIA", "suporte!"}).result().at(0).toBool());

    // Here the text comes first and the flag second. On success the text is the user's code and
    // name joined by a hyphen; on refusal it must hold some message. The second call changes only
    // the second number, and that is enough to be refused.
    Answer a = s.call(P, "AutenticaUsuMaster", {1, 1, "DEMO", "demo123", ""});
    EXPECT_TRUE(a.result().at(1).toBool());
    EXPECT_EQ(a.result().at(0).toString(), QStringLiteral("1-Usuário Demonstração"));
    a = s.call(P, "AutenticaUsuMaster", {1, 2, "DEMO", "demo123", ""});
    EXPECT_FALSE(a.result().at(1).toBool());
    EXPECT_FALSE(a.result().at(0).toString().isEmpty());
    EXPECT_FALSE(s.call(P, "AutenticaUsuMaster", {1, 1, "DEMO", "x", ""}).result().at(1).toBool());

    // The flag comes second again, and the text repeats the caption passed as second argument. The
    // same name with 2 as third argument isn't found, so existence depends on that number as well
    // as on the name.
    a = s.call(P, "UsuarioExiste", {"Demo", "Login", 1, ""});
    EXPECT_TRUE(a.result().at(1).toBool());
    EXPECT_TRUE(a.result().at(0).toString().contains("Login"));
    EXPECT_FALSE(s.call(P, "UsuarioExiste", {"outro", "Login", 1, ""}).result().at(1).toBool());
    EXPECT_FALSE(s.call(P, "UsuarioExiste", {"Demo", "Login", 2, ""}).result().at(1).toBool());
}

TEST(Methods, SessionAndNucleoMethods)
{
    TestServer s;
    // Ping, VersaoServico and AcertaDataHora are called before logIn, so they have to answer
    // without an authenticated user.
    EXPECT_EQ(s.call(P, "Ping").result().size(), 1);
    const Answer v = s.call(P, "VersaoServico", {""});
    EXPECT_EQ(v.result().at(0).toString(), QStringLiteral("1.2.3.4"));
    EXPECT_TRUE(v.result().at(1).toBool());
    const QDateTime t = QDateTime::fromString(s.call(P, "AcertaDataHora").result().at(0).toString(), Qt::ISODateWithMs);
    EXPECT_LT(qAbs(t.secsTo(QDateTime::currentDateTime())), 5);
    ASSERT_TRUE(s.logIn());
    // ValidaModulo answers with the text "S" or "N", not with a boolean. Once NUCMODULOS is 0, the
    // letters asked for below get "N".
    EXPECT_EQ(s.call(P, "ValidaModulo", {1, 0, "M"}).result().at(0).toString(), QStringLiteral("S"));
    s.server().db().exec("UPDATE NUCLEO SET NUCMODULOS = 0");
    EXPECT_EQ(s.call(P, "ValidaModulo", {1, 0, "S"}).result().at(0).toString(), QStringLiteral("N"));
    EXPECT_EQ(s.call(P, "ValidaModulo", {1, 0, "X"}).result().at(0).toString(), QStringLiteral("N"));
    EXPECT_TRUE(s.call(P, "RealizaAtendimentoNucleo", {1, 1, ""}).result().at(1).toBool());
    // Only the second number differs from the accepted call above. The refusal is an ordinary
    // answer, with the flag false and a message, not an error status.
    const Answer noPost = s.call(P, "RealizaAtendimentoNucleo", {1, 9, ""});
    EXPECT_FALSE(noPost.result().at(1).toBool());
    EXPECT_FALSE(noPost.result().at(0).toString().isEmpty());
    // The demo's open requests answered: none pending, until a new one arrives.
    EXPECT_TRUE(s.call(P, "ExisteSolicitacaoPendente", {1}).result().at(0).toBool());
    // Status 2 takes the demo's requests out of the pending ones, which turns the answer to false.
    // The row inserted next has status 1 and turns it back to true.
    s.server().db().exec("UPDATE SOLICITACAOCLIENTE SET SOLSTATUS = 2");
    EXPECT_FALSE(s.call(P, "ExisteSolicitacaoPendente", {1}).result().at(0).toBool());
    s.server().db().exec("INSERT INTO SOLICITACAOCLIENTE (SOLCODIGO, NUCCODIGO, SOLSTATUS) VALUES (100, 1, 1)");
    EXPECT_TRUE(s.call(P, "ExisteSolicitacaoPendente", {1}).result().at(0).toBool());

    // The value is stored as text with a decimal comma. GetParametro returns it untouched, while
    // GetParametroFloat must read the comma as the decimal point and give 12.7; a plain conversion
    // in the C locale would not accept it.
    s.server().db().exec("INSERT INTO NUCPARAMETRO (NUCCODIGO, PARNOME, PARVALOR) VALUES (1, 'CCOPADRAO', '12,7')");
    EXPECT_EQ(s.call(P, "GetParametro", {1, "CCOPADRAO"}).result().at(0).toString(), QStringLiteral("12,7"));
    EXPECT_DOUBLE_EQ(s.call(P, "GetParametroFloat", {1, "CCOPADRAO"}).result().at(0).toDouble(), 12.7);
    EXPECT_EQ(s.call(P, "GetParametro", {1, "PARAMETRO_AUSENTE"}).result().at(0).toString(), QString());

    const Answer n = s.call(P, "DadosNucleo", {1});
    EXPECT_EQ(n.result().at(0).toObject().value("nucCNPJ").toString(), QStringLiteral("11222333000181"));
    // An unknown núcleo is an error, not an empty object.
    EXPECT_EQ(s.call(P, "DadosNucleo", {77}).status, 500);

    // The first eight digits, 20210310, come out as 10/03/2021. The stamp holds only digits, so
    // the user's name in the answer has to be looked up from the number inside it.
    const QString stamp = QStringLiteral("20210310140501000010031");
    const QString words = s.call(P, "RetornaAssina", {stamp}).result().at(0).toString();
    EXPECT_TRUE(words.contains("10/03/2021")) << words.toStdString();
    EXPECT_TRUE(words.contains("Usuário Demonstração"));
    EXPECT_TRUE(words.contains("Revisão 3"));

    EXPECT_EQ(s.call(P, "AbreTela", {"Demo", "Quilvane", "Cadastro - Usuários"}).status, 200);
    EXPECT_EQ(s.call(P, "FechaTela", {"Demo", "Quilvane", "Cadastro - Usuários"}).status, 200);
    // One opening and one closing leave two rows in TELAACESSO. A session works differently: its
    // end is checked below through the one row whose SESFIM is filled, so SessaoUsuarioIni has to
    // come before SessaoUsuarioFim.
    EXPECT_EQ(s.server().db().scalar("SELECT COUNT(*) FROM TELAACESSO").toInt(), 2);
    EXPECT_EQ(s.call(P, "SessaoUsuarioIni", {"Demo", "Núcleo Centro"}).status, 200);
    EXPECT_EQ(s.call(P, "TrimAppMemorySize").status, 200);
    EXPECT_EQ(s.call(P, "SessaoUsuarioFim", {"Demo", "Núcleo Centro"}).status, 200);
    EXPECT_EQ(s.server().db().scalar("SELECT COUNT(*) FROM SESSAOUSUARIO WHERE SESFIM IS NOT NULL").toInt(), 1);
}

TEST(Methods, UnknownAndUnimplementedMethodsAreNamed)
{
    TestServer s;
    Answer a = s.call(P, "NaoExiste");
    EXPECT_EQ(a.status, 500);
    EXPECT_TRUE(a.errorText().contains("TsmPrincipal.NaoExiste"));
    // A method still to be built (while there is one) answers naming it.
    if (!qv::appserver::metodosPorConstruir().empty()) {
        // Taking the front of an empty list is undefined, so this part runs only while the list
        // has an entry. Any entry will do, since the check builds the expected "class.method" text
        // from the entry itself.
        const auto& m = qv::appserver::metodosPorConstruir().front();
        a = s.call(QString::fromLatin1(m.classe), QString::fromLatin1(m.nome));
        EXPECT_EQ(a.status, 500);
        EXPECT_TRUE(a.errorText().contains(QLatin1String(m.classe) + QLatin1Char('.') + QLatin1String(m.nome)))
            << a.errorText().toStdString();
    }
    // Every implementation has a signature in the table.
    EXPECT_TRUE(s.server().methods().implementedButUndeclared().isEmpty())
        << s.server().methods().implementedButUndeclared().join(", ").toStdString();
}

TEST(Switches, VersionAndLoginRefusals)
{
    TestServer s;
    s.server().setServiceVersion("9.9.9.9");
    EXPECT_EQ(s.call(P, "VersaoServico", {""}).result().at(0).toString(), QStringLiteral("9.9.9.9"));
    // The switches act on the running server, so each change shows in the very next call. This one
    // clears only the second result, the flag that says whether the version is known.
    s.control().versionKnown = false;
    EXPECT_FALSE(s.call(P, "VersaoServico", {""}).result().at(1).toBool());
    s.control().refuseLogins = true;
    Answer a = login(s, "demo", "demo123");
    EXPECT_FALSE(a.result().at(2).toBool());
    EXPECT_FALSE(a.result().at(1).toBool());
    // Refusing is still switched on, so with both switches set the answer must report a block and
    // not a plain refusal.
    s.control().blockLogins = true;
    a = login(s, "demo", "demo123");
    EXPECT_TRUE(a.result().at(1).toBool());
    // With both switches off the same user gets in at once, so the refusals forced above must not
    // leave a lasting block behind.
    s.control().refuseLogins = false;
    s.control().blockLogins = false;
    EXPECT_TRUE(login(s, "demo", "demo123").result().at(2).toBool());
}

// Names are looked up ignoring case in every alphabet: a job title or an exposure
// group written in capitals finds the one written in lower case with accents
// instead of becoming a second one; so does a login.
TEST(Methods, NamesAreFoundIgnoringCaseInEveryAlphabet)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    qint64 before = 0;
    {
        // Direct work on the server's database is done under its mutex. The inner block releases
        // it before the next call, so a request that needs the same mutex doesn't have to wait for
        // the test.
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        Database& db = s.server().db();
        // The count is taken before the insert, so the check further down doesn't depend on how
        // many job titles the demo data has.
        before = db.scalar("SELECT COUNT(*) FROM CARGO WHERE EMPCODIGO = 1").toLongLong();
        db.exec(
            "INSERT INTO CARGO (CGOCODIGO, CGONOME, EMPCODIGO) VALUES (907, ?, 1)", {QString("Técnico de Segurança")});
        db.exec("INSERT INTO SETOR (SETCODIGO, EMPCODIGO, SETNOME) VALUES (905, 1, 'Produção')");
        db.exec("INSERT INTO GHE (GHECODIGO, SETCODIGO, GHENOME) VALUES (909, 905, ?)", {QString("Soldagem Elétrica")});
    }
    const struct {
        const char* name;
        int cargo;
    } cargos[] = {{"TÉCNICO DE SEGURANÇA", 907}, {"técnico de segurança", 907}, {"  Técnico De Segurança ", 907}};
    for (const auto& k : cargos) {
        // The code is the last item of the result. The third spelling also has blanks around it,
        // which must be ignored, or the lookup would miss 907 and add another title.
        const Answer a = s.call(P, "VerificaCargo", {QString::fromUtf8(k.name), 1});
        EXPECT_EQ(a.result().last().toInt(), k.cargo) << k.name << " " << a.errorText().toStdString();
    }
    // Accents still count: another title is another title.
    const int outro = s.call(P, "VerificaCargo", {QString("TECNICO DE SEGURANCA"), 1}).result().last().toInt();
    // VerificaCargo creates a title it doesn't find, so the unaccented name gets a valid code of
    // its own.
    EXPECT_GT(outro, 0);
    EXPECT_NE(outro, 907);
    {
        std::lock_guard<std::recursive_mutex> lock(s.server().dbMutex());
        // The two extra rows are 907, inserted above, and the unaccented title. The three
        // spellings of 907 must have added none.
        EXPECT_EQ(s.server().db().scalar("SELECT COUNT(*) FROM CARGO WHERE EMPCODIGO = 1").toLongLong(), before + 2);
    }
    for (const char* g : {"SOLDAGEM ELÉTRICA", "soldagem elétrica"})
        EXPECT_EQ(s.call(C, "RetornarGHECodigo", {905, QString::fromUtf8(g)}).result().last().toInt(), 909) << g;
    // Unlike VerificaCargo, this lookup answers an unknown name with a number below 1 instead of a
    // new code.
    EXPECT_LT(s.call(C, "RetornarGHECodigo", {905, QString("Pintura")}).result().last().toInt(), 1);

    // A login in capitals is the same login (the column's collation).
    s.session.clear();
    EXPECT_TRUE(s.logIn(QStringLiteral("DEMO"), QStringLiteral("demo123")));
}

TEST(Methods, ProtocolNumbersAreTheNucleosAndMovePastTheNumberRegistered)
{
    TestServer s;
    ASSERT_TRUE(s.logIn());
    auto& db = s.server().db();
    // Reads the núcleo's counter, which holds the next number to use. Reading doesn't move it: two
    // reads further down both give 6.
    const auto valor = [&](int nucleo) { return s.call(P, "NucValor", {nucleo, "PROTOCOLOENT"}); };
    const auto numero = [&](const char* tabela, int exame) {
        // A table name can't be a bound parameter, so it is put into the text; the record's code
        // is bound as usual.
        return db.scalar(
            QStringLiteral("SELECT FEAPROTOCOLO FROM %1 WHERE FEACODIGO = ?").arg(QLatin1String(tabela)), {exame});
    };
    EXPECT_EQ(valor(1).result().at(0).toString(), QStringLiteral("1"));
    db.exec("INSERT INTO FUNEXAMECOMPLEMENTAR (FEACODIGO, FUNCODIGO, EXACODIGO, FEADTREALIZADO, FEAREALIZADO) "
            "VALUES (951, 1, 501, '2026-12-16T00:00:00', 1)");
    ASSERT_EQ(s.call(P, "ExaProtocolo", {1, 501, 951, 5}).status, 200);
    // The arguments are núcleo, exam code, record and number. Registering 5 writes it on record
    // 951 and moves the counter from 1 to 5 + 1 = 6.
    EXPECT_EQ(numero("FUNEXAMECOMPLEMENTAR", 951).toInt(), 5);
    EXPECT_EQ(valor(1).result().at(0).toString(), QStringLiteral("6"));
    // A lower number is written but leaves the counter; exam code 1 is the ASO.
    ASSERT_EQ(s.call(P, "ExaProtocolo", {1, 1, 1, 3}).status, 200);
    // Exam code 1 sends the number to FUNEXAMECLINICO, not to the table used for code 501. As 3 is
    // below the counter, the next number stays 6 and doesn't go back to one already used.
    EXPECT_EQ(numero("FUNEXAMECLINICO", 1).toInt(), 3);
    EXPECT_EQ(valor(1).result().at(0).toString(), QStringLiteral("6"));
    // Another exam code, an unknown record, no number, a blank counter name: refused.
    EXPECT_EQ(s.call(P, "ExaProtocolo", {1, 502, 951, 7}).status, 500);
    EXPECT_EQ(s.call(P, "ExaProtocolo", {1, 501, 999, 7}).status, 500);
    EXPECT_EQ(s.call(P, "ExaProtocolo", {1, 501, 951, 0}).status, 500);
    EXPECT_EQ(s.call(P, "NucValor", {1, " "}).status, 500);
    // The refused calls tried to write 7 or 0, so finding 5 shows that they were turned down
    // before touching the record.
    EXPECT_EQ(numero("FUNEXAMECOMPLEMENTAR", 951).toInt(), 5);
    // Another customer's núcleo is neither read nor written.
    db.exec("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL, CLIATIVO) VALUES (2, 'Outra Clínica', 1)");
    // The session was opened for customer 1 and núcleo 9 belongs to customer 2. Record 951 itself
    // is valid, so it is the núcleo that gets the call refused, and 8 must not be written.
    db.exec("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCATIVO) VALUES (9, 2, 'Outro', 1)");
    EXPECT_EQ(valor(9).status, 500);
    EXPECT_EQ(s.call(P, "ExaProtocolo", {9, 501, 951, 8}).status, 500);
    EXPECT_EQ(numero("FUNEXAMECOMPLEMENTAR", 951).toInt(), 5);
}

TEST(Values, DatesWithAZoneAreReadAsTheMomentInTheServersLocalTime)
{
    // A provider that gives back the date-time parameter it was sent, as the server read it.
    const QByteArray extra = R"({"module": "TdmArqDataTeste",
      "tables": [{"name": "DATATESTE", "primaryKey": ["DATCODIGO"], "columns": [
          {"name": "DATCODIGO", "type": "integer", "notNull": true}],
        "demoRows": [{"DATCODIGO": 1}]}],
      "providers": [{"serverClass": "TsmCadastro", "name": "dspDataTeste", "table": "DATATESTE", "shared": true,
        "readOnly": true, "params": [{"name": "DATA", "type": "datetime"}],
        "fields": [{"name": "DATCODIGO", "type": "integer", "key": true},
                   {"name": "DATA", "type": "datetime", "expr": "{DATA}"}]}]})";
    TestServer s(TestServer::defaultConfig(), {extra});
    ASSERT_TRUE(s.logIn());
    // Expected values are converted with the machine's own time zone, so the cases hold wherever
    // the tests run. A fixed text would be right in one zone only.
    const auto local = [](const char* iso) {
        return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs)
            .toLocalTime()
            .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    };
    struct Case {
        const char* sent;
        QString read; // empty: refused
    };
    // Offsets may be written with a colon, without one, or as hours alone. Converting to UTC
    // subtracts the offset: 09:30 at -03:00 is 12:30, 09:30 at +0530 is 04:00, and 23:30 at -02 on
    // 31 December is 01:30 on 1 January. An offset of 25 hours or of 75 minutes is out of range
    // and refused.
    const Case cases[] = {
        {"2024-05-01T00:00:00.000Z", local("2024-05-01T00:00:00.000Z")},
        {"2024-05-01T00:00:00+00:00", local("2024-05-01T00:00:00Z")},
        {"2024-05-01T09:30:00.000-03:00", local("2024-05-01T12:30:00Z")},
        {"2024-05-01T09:30:00+0530", local("2024-05-01T04:00:00Z")},
        {"2024-12-31T23:30:00-02", local("2025-01-01T01:30:00Z")},
        {"2024-05-01T09:30:00", QStringLiteral("2024-05-01T09:30:00")}, // no zone: local time as sent
        {"2024-05-01T09:30:00+25:00", QString()},
        {"2024-05-01T09:30:00+03:75", QString()},
        {"2024-05-01Z", QString()}, // a zone needs a time
        {"2024-05-01T09:30:00 Z", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        const Answer a = s.call(QStringLiteral("TsmCadastro"), "AS_GetRecords",
            {"dspDataTeste", QJsonArray{param("DATA", "datetime", QString::fromLatin1(c.sent))}, -1});
        if (c.read.isEmpty()) {
            // A refused date shows in the error text, and there are no rows to read, so the loop
            // goes on to the next case.
            EXPECT_TRUE(a.errorText().contains(QStringLiteral("data")));
            continue;
        }
        ASSERT_EQ(a.status, 200) << a.errorText().toStdString();
        const QJsonArray r = rows(a.result().at(0).toObject());
        ASSERT_EQ(r.size(), 1);
        // Columns follow the order of the provider's fields: 0 is DATCODIGO and 1 is DATA, the
        // parameter handed back.
        EXPECT_EQ(r[0].toArray()[1].toString(), c.read);
    }

    // A method's date-time argument is read the same way.
    for (const char* sent : {"2024-05-01T00:00:00.000Z", "2024-05-01T00:00:00+00:00"}) {
        SCOPED_TRACE(sent);
        const Answer a = s.call(P, "ValidaAgendamento", {1, QString::fromLatin1(sent)});
        // Whether the appointment itself is accepted isn't checked, only that the zone doesn't
        // make the date unreadable.
        EXPECT_FALSE(a.errorText().contains(QStringLiteral("Valor inválido para data"))) << a.errorText().toStdString();
    }
}
