// The connection and its transports against a fake application server, over
// HTTP and TCP/IP: sessions, authentication, parameters and every failure text.
#include "fakeserver.h"

#include "platform/remote/connection.h"
#include "platform/remote/errors.h"
#include "platform/remote/servermethods.h"
#include "platform/remote/transport.h"
#include "platform/remote/wire.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimeZone>

using namespace qv::remote;
using namespace qv::remote::testing;
using Protocol = FakeServer::Protocol;

namespace {

// Both time-outs are in milliseconds. A test that needs a shorter one, such as the 400 ms of the
// transport failures, sets it after this call and before the Open. Credentials and the connect
// hooks are left alone.
void configure(TSQLConnection& c, const FakeServer& s)
{
    c.HostName = "127.0.0.1";
    c.Port = QString::number(s.port());
    c.CommunicationProtocol = s.protocolName();
    c.CommunicationTimeout = 3000;
    c.ConnectTimeout = 3000;
}

// Only the database error family is turned into text; an exception of another type passes through
// and fails the test. The marker for "nothing thrown" matches no expected text, so a call that
// wrongly succeeds shows up as a failed comparison.
QString failureText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const qv::data::EDatabaseError& e) {
        return e.Message();
    }
    return "<no error>";
}

} // namespace

// --- the method table ---------------------------------------------------------

TEST(MethodTable, EveryClassAndSignatureIsConsistent)
{
    const auto& t = methodTable();
    // The per-class counts further down add up to 65 + 7 + 10 + 9 + 5 = 96, which leaves 12
    // methods to the remaining classes. A method added to the table or removed from it changes
    // this number and perhaps one of those.
    EXPECT_EQ(t.size(), 108u);
    QSet<QString> classes;
    for (const char* c : serverClasses())
        classes.insert(c);
    QSet<QString> seen;
    for (const MethodInfo& m : t) {
        EXPECT_TRUE(classes.contains(m.serverClass)) << m.serverClass;
        // The key is class plus method name without the signature, so two overloads of one method
        // in the same class count as a duplicate.
        const QString key = QString(m.serverClass) + "." + m.name;
        EXPECT_FALSE(seen.contains(key)) << "twice: " << key.toStdString();
        seen.insert(key);
        // Streams and objects may only travel towards the server: they are refused here as results
        // and again below as var parameters, which come back in the answer.
        EXPECT_NE(m.result, WireType::Stream) << key.toStdString();
        EXPECT_NE(m.result, WireType::Object) << key.toStdString();
        QSet<QString> names;
        for (const ParamInfo& p : m.params) {
            // Void stands for "no result", so it has no meaning as a parameter type.
            EXPECT_NE(p.type, WireType::Void) << key.toStdString();
            EXPECT_FALSE(names.contains(p.name)) << key.toStdString() << " " << p.name;
            names.insert(p.name);
            if (p.isVar) {
                EXPECT_NE(p.type, WireType::Stream);
                EXPECT_NE(p.type, WireType::Object);
            }
        }
    }
    // pRetorno first, result after the last of twelve parameters.
    const MethodInfo* mf = findMethod("TsmPrincipal", "MovimentoFinanceiro");
    ASSERT_NE(mf, nullptr);
    ASSERT_EQ(mf->params.size(), 12u);
    EXPECT_TRUE(mf->params[0].isVar);
    EXPECT_STREQ(mf->params[0].name, "pRetorno");
    // Two values come back: the var parameter pRetorno and the function result.
    EXPECT_EQ(mf->answerCount(), 2);
    EXPECT_EQ(findMethod("TsmPrincipal", "GetMaxIDTabela"), nullptr); // never called: not built
    // The counts per class of the callable methods.
    QMap<QString, int> perClass;
    // operator[] starts a missing class at zero and also inserts it. The two absent classes at the
    // end are therefore asked for with contains(), which adds no entry.
    for (const MethodInfo& m : t)
        perClass[m.serverClass]++;
    EXPECT_EQ(perClass["TsmPrincipal"], 65);
    EXPECT_EQ(perClass["TsmClinico"], 7);
    EXPECT_EQ(perClass["TsmAnaliseRisco"], 10);
    EXPECT_EQ(perClass["TsmComercial"], 9);
    EXPECT_EQ(perClass["TsmeSocial"], 5);
    EXPECT_FALSE(perClass.contains("TsmTecCadastro"));
    EXPECT_FALSE(perClass.contains("TsmPCMSO"));
}

// --- values --------------------------------------------------------------------

// A packet's answer gives its one result object as it arrived; any other answer
// is read as a document, with the same errors.
TEST(Answers, TheOneResultObjectIsCutFromTheAnswerText)
{
    // 600 arrays nested in each other, 1200 bytes in all, to pass the depth at which the text scan
    // gives up.
    const QByteArray fundo = QByteArray(600, '[') + QByteArray(600, ']');
    struct {
        QByteArray answer;
        QByteArray object;
    } casos[] = {
        {"{\"result\":[{\"a\":1,\"b\":\"x}]\"}]}", "{\"a\":1,\"b\":\"x}]\"}"},
        {" {\n \"session\" : \"S1\",\r\n \"result\" : [ {\"a\" : [1, {\"c\":null}]} ] } \n",
            "{\"a\" : [1, {\"c\":null}]}"},
        {"{\"result\":[{\"t\":\"aspas \\\" e \\\\ barra }\"}],\"extra\":[true,false]}",
            "{\"t\":\"aspas \\\" e \\\\ barra }\"}"},
        {"{\"result\":[{\"a\":1},{\"b\":2}]}", ""}, // two results
        {"{\"result\":[{\"a\":1}],\"error\":\"Aviso\"}", "{\"a\":1}"}, // a result wins over an error
        {"{\"result\":[]}", ""},
        {"{\"result\":[5]}", ""},
        // deeper than the scan goes: read as a document, same object
        {"{\"result\":[{\"a\":" + fundo + "}]}", "{\"a\":" + fundo + "}"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.answer.left(60).toStdString());
        // Starts as true so that the check below proves the decoder writes the flag itself, even
        // when nothing expired.
        bool expirou = true;
        const QByteArray obj = decodeObjectAnswer(c.answer, 200, QString(), QStringLiteral("X.Y"), &expirou);
        EXPECT_FALSE(expirou);
        // Only the deeply nested case is this long: 5 bytes of key, 1200 brackets and the closing
        // brace make 1206. It is compared by value, since its text may be rewritten on the way
        // through a document. The shorter ones must match byte for byte, inner spaces included.
        if (c.object.size() > 1000)
            EXPECT_EQ(QJsonDocument::fromJson(obj), QJsonDocument::fromJson(c.object));
        else
            EXPECT_EQ(obj, c.object);
    }

    struct {
        QByteArray answer;
        int status;
        const char* statusLine;
        bool servidor;
        bool expira;
    } erros[] = {
        {"{\"error\":\"Falhou no servidor\"}", 200, "", true, false},
        {"{\"result\":[{\"a\":1}", 200, "", false, false}, // cut short
        {"{\"result\":[{\"a\":1}]} lixo", 200, "", false, false}, // text after the answer
        {"{\"result\":[{\"a\":1]}]}", 200, "", false, false}, // brackets that do not match
        {"{\"error\":\"Session Expired\",\"SessionExpired\":true}", 500, "500 Session Expired", true, true},
        {"", 200, "", false, false},
    };
    // An error the server reported must stay distinct from an answer that cannot be read, so each
    // row names the exception type it expects. An empty body with status 200 belongs to the second
    // kind.
    for (const auto& e : erros) {
        SCOPED_TRACE(e.answer.toStdString());
        bool expirou = false;
        if (e.servidor)
            EXPECT_THROW(
                decodeObjectAnswer(e.answer, e.status, QLatin1String(e.statusLine), "X.Y", &expirou), EServerError);
        else
            EXPECT_THROW(
                decodeObjectAnswer(e.answer, e.status, QLatin1String(e.statusLine), "X.Y", &expirou), EInvalidAnswer);
        // The flag is read after the throw, so the decoder has to set it before it raises the
        // error.
        EXPECT_EQ(expirou, e.expira);
    }
}

TEST(Wire, DateTimesKeepTheTimeOfDayAndReadZonedTexts)
{
    // A local time with milliseconds: the 345 must survive the round trip, and the text written
    // carries no zone.
    const QDateTime t(QDate(2024, 5, 1), QTime(13, 45, 12, 345));
    const QJsonValue j = wire::fromDateTime(t);
    EXPECT_EQ(j.toString(), "2024-05-01T13:45:12.345");
    EXPECT_EQ(*wire::toDateTime(j), t);
    EXPECT_EQ(*wire::toDateTime(QJsonValue("2024-05-01T13:45:12")), QDateTime(QDate(2024, 5, 1), QTime(13, 45, 12)));
    const QDateTime utc(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    // The text is in UTC while the result is a local time. The expected value is converted the
    // same way, so the check holds in whatever zone the tests run.
    EXPECT_EQ(*wire::toDateTime(QJsonValue("2024-05-01T12:00:00Z")), utc.toLocalTime());
    EXPECT_TRUE(wire::fromDateTime(QDateTime()).isNull());
    // Two levels of "nothing": a JSON null is read successfully and gives an invalid date, while a
    // text that is no date, or a number, gives no value at all.
    EXPECT_FALSE(wire::toDateTime(QJsonValue::Null)->isValid());
    EXPECT_FALSE(wire::toDateTime(QJsonValue("ontem")).has_value());
    EXPECT_FALSE(wire::toDateTime(QJsonValue(3)).has_value());
}

TEST(Wire, StreamsAreArraysOfBytes)
{
    QByteArray all;
    // Every byte value goes through once, so those from 128 up show a sign error: char(255) has to
    // travel as 255, because -1 is refused on reading.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(*wire::toBytes(wire::fromBytes(all)), all);
    EXPECT_EQ(wire::fromBytes("AB"), (QJsonArray{65, 66}));
    // 256 and -1 lie just outside the byte range 0 to 255; the others are a fraction, a text
    // inside the array and a text in place of the array.
    for (const QJsonValue& bad : {QJsonValue(QJsonArray{256}), QJsonValue(QJsonArray{-1}), QJsonValue(QJsonArray{1.5}),
             QJsonValue(QJsonArray{"a"}), QJsonValue("AB")})
        EXPECT_FALSE(wire::toBytes(bad).has_value());
    // A null stream is read as empty bytes, not as a failure.
    EXPECT_TRUE(wire::toBytes(QJsonValue::Null)->isEmpty());
}

namespace {
// The marshalling code sees these classes through Qt's meta-object, so a field takes part only if
// it is declared as a property. Q_OBJECT inside a .cpp file also needs the .moc include at the
// end.
class TItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Descricao MEMBER Descricao)
public:
    QString Descricao;
};
// One property for each kind of value: whole number, text, date, flag, floating point and nested
// object. The class name is part of the expected output, where it appears as "type", so renaming
// the class breaks the marshalling test.
class TAcao : public QObject {
    Q_OBJECT
    Q_PROPERTY(int AcaCodigo MEMBER AcaCodigo)
    Q_PROPERTY(QString AcaDescricao MEMBER AcaDescricao)
    Q_PROPERTY(QDateTime AcaData MEMBER AcaData)
    Q_PROPERTY(bool Ativo MEMBER Ativo)
    Q_PROPERTY(double Valor MEMBER Valor)
    Q_PROPERTY(QObject* Item MEMBER Item)
public:
    int AcaCodigo = 0;
    QString AcaDescricao;
    QDateTime AcaData;
    bool Ativo = false;
    double Valor = 0;
    // Not owned: the test points it at an object on its own stack, which has to outlive the
    // marshalling.
    QObject* Item = nullptr;
};
} // namespace

TEST(Wire, ObjectsAreMarshalledWithTypeIdAndFields)
{
    TAcao a;
    TItem item;
    item.Descricao = "visita";
    a.AcaCodigo = 7;
    a.AcaDescricao = "Ligação";
    a.AcaData = QDateTime(QDate(2024, 2, 29), QTime(8, 30));
    a.Ativo = true;
    a.Valor = 12.5;
    a.Item = &item;
    const QJsonObject o = wire::marshalObject(&a).toObject();
    EXPECT_EQ(o.value("type").toString(), "TAcao");
    // Ids are given out from 1 as objects are met: the outer object gets 1 and the nested item
    // below gets 2.
    EXPECT_EQ(o.value("id").toInt(), 1);
    const QJsonObject f = o.value("fields").toObject();
    EXPECT_EQ(f.value("AcaCodigo").toInt(), 7);
    EXPECT_EQ(f.value("AcaDescricao").toString(), "Ligação");
    EXPECT_EQ(f.value("AcaData").toString(), "2024-02-29T08:30:00.000");
    EXPECT_TRUE(f.value("Ativo").toBool());
    EXPECT_EQ(f.value("Valor").toDouble(), 12.5);
    EXPECT_EQ(f.value("Item").toObject().value("type").toString(), "TItem");
    EXPECT_EQ(f.value("Item").toObject().value("id").toInt(), 2);
    // objectName is a property each QObject inherits; it must not leak into the fields sent.
    EXPECT_FALSE(f.contains("objectName"));
    EXPECT_TRUE(wire::marshalObject(nullptr).isNull());
}

TEST(Wire, JsonToObjectReadsLowerCaseKeysAndUtcDates)
{
    TAcao a;
    a.Valor = 99; // no key: kept
    // Keys find their property whatever their case: "acaCodigo" and the all-lower "acadescricao"
    // both match. "outro" matches none and is skipped without an error.
    wire::jsonToObject(QJsonObject{{"acaCodigo", 3}, {"acadescricao", "x"}, {"acaData", "2024-05-01T12:00:00.000Z"},
                           {"ativo", true}, {"outro", 1}},
        &a);
    EXPECT_EQ(a.AcaCodigo, 3);
    EXPECT_EQ(a.AcaDescricao, "x");
    EXPECT_EQ(a.AcaData, QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()).toLocalTime());
    EXPECT_TRUE(a.Ativo);
    EXPECT_EQ(a.Valor, 99);
    // Dates without a zone are UTC under these options.
    wire::jsonToObject(QJsonObject{{"acaData", "2024-05-01T12:00:00"}}, &a);
    // Compared in UTC so that the result does not depend on the zone of the machine: 12:00 without
    // a zone must still be 12:00 UTC.
    EXPECT_EQ(a.AcaData.toUTC().time(), QTime(12, 0));
    // A text where a number belongs is an error, not a zero. The 3 read back below shows that the
    // failed call left the old value in place.
    EXPECT_THROW(wire::jsonToObject(QJsonObject{{"acaCodigo", "três"}}, &a), EInvalidAnswer);
    // Writing mirrors reading: the first letter of each key goes to lower case and the date goes
    // out in UTC with milliseconds and a Z.
    const QJsonObject back = wire::objectToJson(&a);
    EXPECT_EQ(back.value("acaCodigo").toInt(), 3);
    EXPECT_EQ(back.value("acaData").toString(), "2024-05-01T12:00:00.000Z");
}

TEST(Wire, WallClockDatesKeepTheLocalTimeAndAppendZ)
{
    // The local value's own date and time, no conversion; never set: the zero date.
    const QDateTime local(QDate(2021, 3, 10), QTime(14, 5));
    EXPECT_EQ(wire::wallClockZ(local), "2021-03-10T14:05:00.000Z");
    EXPECT_EQ(wire::wallClockZ(QDateTime()), "1899-12-30T00:00:00.000Z");
    TAcao a;
    a.AcaData = local;
    // The default options would convert the local time to UTC, as the previous test shows. With
    // wallClockZ set, 14:05 stays 14:05 and the Z is merely appended.
    wire::JsonOptions o;
    o.wallClockZ = true;
    EXPECT_EQ(wire::objectToJson(&a, o).value("acaData").toString(), "2021-03-10T14:05:00.000Z");
}

// --- the connection over both protocols ------------------------------------

class ConnectionTest : public ::testing::TestWithParam<Protocol> { };

TEST_P(ConnectionTest, OpenStartsASessionThatEveryCallCarries)
{
    // Declared before the connection, here and in the tests below, so that the server is destroyed
    // after it.
    FakeServer s(GetParam());
    // The password holds a colon on purpose: basic authorization joins user and password with one,
    // and only the first separates them.
    s.requiredAuthorization = QString::fromLatin1(basicAuthorization("dsuser", "s3nh@:x"));
    s.handler = [](const FakeCall& c) { return QJsonArray{c.params.at(0).toString() + "!"}; };
    TSQLConnection con;
    configure(con, s);
    con.DSAuthenticationUser = "dsuser";
    con.DSAuthenticationPassword = "s3nh@:x";
    int before = 0, after = 0;
    con.BeforeConnect = [&](TSQLConnection*) { ++before; };
    con.AfterConnect = [&](TSQLConnection* c) {
        ++after;
        // The hook runs once the connection exists, so it can already make calls through it.
        EXPECT_NE(c->DBXConnection(), nullptr);
    };
    EXPECT_EQ(con.DBXConnection(), nullptr);
    con.Open();
    EXPECT_TRUE(con.Connected());
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    const QString session = con.DBXConnection()->SessionId();
    EXPECT_FALSE(session.isEmpty());
    // Accented text goes out in the parameter and comes back in the result, so an encoding fault
    // in either direction shows.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(con.DBXConnection()->Call("TsmPrincipal", "Eco", QJsonArray{"olá ção"}), QJsonArray{"olá ção!"});
    con.Open(); // already open: nothing happens
    EXPECT_EQ(before, 1);
    con.Close();
    EXPECT_FALSE(con.Connected());
    EXPECT_EQ(con.DBXConnection(), nullptr);
    const auto calls = s.calls();
    // One Connect, three Eco and one Disconnect. The second Open must add nothing, and the list is
    // read after the Close so that the Disconnect is in it.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].method, "Connect");
    // The Connect is what obtains the session, so it cannot carry one yet.
    EXPECT_TRUE(calls[0].session.isEmpty());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(calls[size_t(i)].session, session);
        EXPECT_EQ(calls[size_t(i)].serverClass, "TsmPrincipal");
        EXPECT_EQ(calls[size_t(i)].method, "Eco");
    }
    EXPECT_EQ(calls[4].method, "Disconnect");
    if (GetParam() == Protocol::Tcp) {
        EXPECT_EQ(s.connectionsAccepted(), 1); // one persistent socket
    }
}

TEST_P(ConnectionTest, WrongCredentialsRefuseTheOpen)
{
    FakeServer s(GetParam());
    s.requiredAuthorization = QString::fromLatin1(basicAuthorization("dsuser", "certa"));
    TSQLConnection con;
    configure(con, s);
    con.DSAuthenticationUser = "dsuser";
    con.DSAuthenticationPassword = "errada";
    EXPECT_EQ(failureText([&] { con.Open(); }), "Usuário ou senha do DataSnap inválidos");
    EXPECT_FALSE(con.Connected());
}

TEST_P(ConnectionTest, BeforeConnectSetsTheParametersAndItsErrorLeavesItClosed)
{
    FakeServer s(GetParam());
    TSQLConnection con;
    // Host and port stay empty until the hook fills them: Open has to run BeforeConnect first and
    // read the parameters afterwards.
    con.HostName = "";
    con.Port = "";
    con.BeforeConnect = [&](TSQLConnection* c) {
        c->HostName = "127.0.0.1";
        c->Port = QString::number(s.port());
        c->CommunicationProtocol = s.protocolName();
    };
    con.Open();
    EXPECT_TRUE(con.Connected());
    con.Close();
    // This follows a Close because Open on an open connection returns at once and would never
    // reach the new hook.
    con.BeforeConnect
        = [](TSQLConnection*) { throw qv::data::EDatabaseError("Dados do Cliente informado incorretamente"); };
    EXPECT_EQ(failureText([&] { con.Open(); }), "Dados do Cliente informado incorretamente");
    EXPECT_FALSE(con.Connected());
    // An error of AfterConnect reaches the caller; the connection is open.
    con.BeforeConnect = nullptr;
    con.AfterConnect = [](TSQLConnection*) { throw qv::data::EDatabaseError("depois"); };
    EXPECT_EQ(failureText([&] { con.Open(); }), "depois");
    EXPECT_TRUE(con.Connected());
}

TEST_P(ConnectionTest, ServerErrorsAndLostSessions)
{
    FakeServer s(GetParam());
    s.handler = [](const FakeCall& c) -> QJsonArray {
        if (c.method == "Falha")
            throw FakeError{"KEY VIOLATION: registro duplicado", 500};
        return QJsonArray{1};
    };
    TSQLConnection con;
    configure(con, s);
    con.Open();
    // Valid only until the Close below, after which the connection gives out null; the reopened
    // one is fetched again.
    TDBXConnection* d = con.DBXConnection();
    EXPECT_EQ(failureText([&] { d->Call("TsmPrincipal", "Falha", {}); }), "KEY VIOLATION: registro duplicado");
    EXPECT_EQ(d->Call("TsmPrincipal", "Ok", {}), QJsonArray{1}); // still usable
    s.expireSessions = true;
    // Here the text is the status line, unlike the handler's error above, which arrives in its own
    // words. The session id is dropped along with it.
    EXPECT_EQ(failureText([&] { d->Call("TsmPrincipal", "Ok", {}); }), "500 Session Expired");
    EXPECT_TRUE(d->SessionId().isEmpty());
    // A reopen gets a new session.
    s.expireSessions = false;
    // Losing the session does not close the connection, and Open does nothing while it is open, so
    // the Close has to come first.
    con.Close();
    con.Open();
    EXPECT_FALSE(con.DBXConnection()->SessionId().isEmpty());
}

TEST_P(ConnectionTest, TransportFailuresCarryTheTextsOfALostConnection)
{
    struct Case {
        Fault fault;
        const char* expected;
    };
    const Case cases[] = {
        {Fault::CloseBeforeAnswer, "Connection Closed Gracefully."},
        {Fault::CloseMidAnswer, "Connection Closed Gracefully."},
        {Fault::Garbage, "Resposta inválida do servidor de aplicação (TsmPrincipal.Ping)"},
        {Fault::TruncatedJson, "Resposta inválida do servidor de aplicação (TsmPrincipal.Ping)"},
        {Fault::Delay, "Error receiving data"},
    };
    for (const Case& c : cases) {
        // The trace prints the number of the enum value: 1 is CloseBeforeAnswer and 5 is Delay.
        SCOPED_TRACE(int(c.fault));
        FakeServer s(GetParam());
        s.handler = [](const FakeCall&) { return QJsonArray{"pong"}; };
        TSQLConnection con;
        configure(con, s);
        con.CommunicationTimeout = 400;
        // Opened before the fault is set, so that the Connect gets a proper answer and the fault
        // falls on the Ping.
        con.Open();
        s.fault = c.fault;
        // One answer misbehaves, which leaves the HTTP retry at the end of the loop a healthy
        // server.
        s.faultCount = 1;
        s.delayMs = 1500;
        QElapsedTimer t;
        t.start();
        const QString text = failureText([&] { con.DBXConnection()->Call("TsmPrincipal", "Ping", {}); });
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        // The limit lies between the 400 ms time-out and the 1500 ms delay, so passing means the
        // client gave up by itself and did not wait for the late answer.
        EXPECT_LT(t.elapsed(), 1400); // never waits past the time-out
        // A failed call does not close the connection; closing it is left to the caller.
        EXPECT_TRUE(con.Connected());
        if (GetParam() == Protocol::Http) {
            // HTTP reconnects under the same session on the next call.
            EXPECT_EQ(con.DBXConnection()->Call("TsmPrincipal", "Ping", {}), QJsonArray{"pong"});
        }
    }
}

TEST_P(ConnectionTest, NothingListeningIsConnectionRefused)
{
    TSQLConnection con;
    con.HostName = "127.0.0.1";
    con.Port = QString::number(closedPort());
    con.CommunicationProtocol = GetParam() == Protocol::Http ? "http" : "tcp/ip";
    EXPECT_TRUE(failureText([&] { con.Open(); }).contains("Connection refused"));
    EXPECT_FALSE(con.Connected());
}

TEST_P(ConnectionTest, AServerGoneAfterTheOpenIsALostConnection)
{
    // Held by pointer so that the server can be destroyed in the middle of the test, while the
    // connection still believes it is open.
    auto s = std::make_unique<FakeServer>(GetParam());
    s->handler = [](const FakeCall&) { return QJsonArray{"pong"}; };
    TSQLConnection con;
    configure(con, *s);
    con.Open();
    s.reset();
    const QString text = failureText([&] { con.DBXConnection()->Call("TsmPrincipal", "Ping", {}); });
    // Which text appears depends on where the loss is noticed: at a new connect, at the end of the
    // stream or at a reset.
    EXPECT_TRUE(text.contains("Connection refused") || text.contains("Connection Closed Gracefully.")
        || text.contains("Connection reset by peer"))
        << text.toStdString();
    con.Close(); // the Disconnect fails quietly
    EXPECT_FALSE(con.Connected());
}

// The generator names the two runs, giving for instance
// Protocols/ConnectionTest.WrongCredentialsRefuseTheOpen/Tcp.
INSTANTIATE_TEST_SUITE_P(Protocols, ConnectionTest, ::testing::Values(Protocol::Http, Protocol::Tcp),
    [](const auto& info) { return info.param == Protocol::Http ? "Http" : "Tcp"; });

TEST(ConnectionTcp, AResetIsConnectionResetByPeerAndTheSocketIsNotReused)
{
    FakeServer s(Protocol::Tcp);
    s.handler = [](const FakeCall&) { return QJsonArray{"pong"}; };
    TSQLConnection con;
    configure(con, s);
    con.Open();
    s.fault = Fault::ResetConnection;
    // The server would answer the second Ping normally, so the failure expected there comes from
    // the client, which does not quietly open another socket.
    s.faultCount = 1;
    const QString text = failureText([&] { con.DBXConnection()->Call("TsmPrincipal", "Ping", {}); });
    EXPECT_TRUE(text.contains("Connection reset by peer") || text.contains("Connection Closed Gracefully."))
        << text.toStdString();
    // The session lived on that socket: the next call says so until a reopen.
    EXPECT_TRUE(failureText([&] {
        con.DBXConnection()->Call("TsmPrincipal", "Ping", {});
    }).contains("Connection Closed Gracefully."));
    // Close drops the dead socket and Open makes a new one with a new session.
    con.Close();
    con.Open();
    EXPECT_EQ(con.DBXConnection()->Call("TsmPrincipal", "Ping", {}), QJsonArray{"pong"});
}

TEST(ConnectionSettings, BadParametersAreClearErrors)
{
    TSQLConnection con;
    // Each step repairs the parameter that failed before and breaks another, so the three errors
    // are reached one by one. No server is needed.
    con.Port = "12x";
    EXPECT_TRUE(failureText([&] { con.Open(); }).contains("Porta inválida"));
    con.Port = "1213";
    con.CommunicationProtocol = "smtp";
    EXPECT_TRUE(failureText([&] { con.Open(); }).contains("Protocolo de comunicação desconhecido"));
    con.CommunicationProtocol = "http";
    // A single space counts as no host name.
    con.HostName = " ";
    EXPECT_TRUE(failureText([&] { con.Open(); }).contains("HostName"));
}

TEST(ConnectionHttp, AnErrorPageThatIsNotJsonNamesTheStatus)
{
    FakeServer s(Protocol::Http);
    TSQLConnection con;
    configure(con, s);
    // Set after configure, which leaves the context alone. The Connect then goes to a path the
    // server does not serve and gets a page instead of JSON.
    con.DatasnapContext = "outro/"; // nothing answers there
    const QString text = failureText([&] { con.Open(); });
    EXPECT_TRUE(text.startsWith("404")) << text.toStdString();
}

#include "remote_transport_test.moc"
