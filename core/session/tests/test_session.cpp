/*
 * Pins down the password hashing and the password rule, the JSON and file form of the connection
 * parameters, and the two JSON forms of the user record. Expected hashes are computed with Qt's
 * own SHA-1 rather than written out. Malformed input to the parsers must raise std::runtime_error.
 */
#include "core/session/crypt.h"
#include "core/session/parametroconexao.h"
#include "core/session/usuario.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// toHex writes lower-case digits, so comparing with this also fixes the letter case of TCrypt's
// result.
QString sha1(const QByteArray& b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex());
}

} // namespace

TEST(TCrypt, HashesPasswordWithGivenSalt)
{
    QString salt, hash;
    const QString r = TCrypt::EncryptString(QStringLiteral("abc"), QStringLiteral("1"), false, salt, hash);
    // The returned value covers the password followed by the salt, while the hash output covers
    // the password alone.
    EXPECT_EQ(r, sha1("abc1"));
    EXPECT_EQ(hash, sha1("abc"));
    EXPECT_EQ(salt, QStringLiteral("1"));
    EXPECT_EQ(r, r.toLower());
    EXPECT_EQ(r.size(), 40);
}

// Eight numbers of one to three digits each give 8 to 24 characters. The check is repeated because
// the length varies from salt to salt, and the passed "ignored" would fail the digit test if it
// were used.
TEST(TCrypt, FreshSaltIsEightNumbersBelow256)
{
    for (int i = 0; i < 50; ++i) {
        QString salt, hash;
        const QString r
            = TCrypt::EncryptString(QStringLiteral("Senha123"), QStringLiteral("ignored"), true, salt, hash);
        ASSERT_GE(salt.size(), 8);
        ASSERT_LE(salt.size(), 24);
        for (const QChar c : salt)
            ASSERT_TRUE(c.isDigit()) << salt.toStdString();
        EXPECT_EQ(r, sha1(("Senha123" + salt).toLatin1()));
    }
}

TEST(TCrypt, NonAsciiCountsAsQuestionMark)
{
    QString salt, hash;
    // The two accented letters each become one "?", not one per UTF-8 byte, and the empty salt
    // adds nothing.
    const QString r = TCrypt::EncryptString(QStringLiteral("ação"), QString(), false, salt, hash);
    EXPECT_EQ(r, sha1("a??o"));
}

TEST(ValidaRegraSenha, Rule)
{
    struct Caso {
        const char* senha;
        bool aceita;
    };
    // Lengths count characters, not bytes: six times \xC3\xA7 plus two digits is 8 characters from
    // 14 bytes. The digits there are written \x31\x32, since a plain 1 or 2 would be read as part
    // of the hex escape before it.
    const Caso casos[] = {
        {"abcdefgh", false}, // eight letters, no digit
        {"abcdef1", false}, // seven characters
        {"abcdefg1", true}, // seven letters and a digit
        {"12345678", false}, // no letter
        {"\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\x31\x32", false}, // accented letters do not count
        {"\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\x61\x31\x32", true}, // one ASCII letter suffices
        {"", false},
    };
    for (const Caso& c : casos) {
        QString msg;
        EXPECT_EQ(ValidaRegraSenha(QString::fromUtf8(c.senha), msg), c.aceita) << c.senha;
        if (!c.aceita)
            EXPECT_EQ(msg,
                QStringLiteral("Sua senha deve possuir no mínimo 8 caracteres, sendo ao menos 1(um) "
                               "caractere alfabético e 1(um) numérico!"));
        else
            EXPECT_TRUE(msg.isEmpty());
    }
}

TEST(TParametroConexao, JsonKeepsKeyOrderAndRoundTrips)
{
    TParametroConexao p;
    p.SetSerHost(QStringLiteral("srv.example"));
    p.SetCliCodigo(42);
    p.SetSerPorta(211);
    // The quotes in this text check that ToJson escapes them.
    p.SetMsgErro(QStringLiteral("sem \"erro\""));
    p.SetStatus(true);
    p.SetCNPJ(QStringLiteral("12345678000195"));
    p.SetSerProtocolo(QStringLiteral("http"));
    p.SetSerPortaHTTP(8080);
    const QByteArray json = p.ToJson();
    EXPECT_EQ(json,
        QByteArray(R"({"serHost":"srv.example","cliCodigo":42,"serPorta":211,"msgErro":"sem \"erro\"",)"
                   R"("status":true,"cNPJ":"12345678000195","serProtocolo":"http","serPortaHTTP":8080})"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("CFG.CONFIG"));
    p.SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    // The line break that ends the file is its only one, and the load below shows that the parser
    // accepts it.
    EXPECT_EQ(content.count('\n'), 1);
    EXPECT_TRUE(content.endsWith("\n"));
    const auto back = TParametroConexao::LoadFromFile(file);
    EXPECT_EQ(back->ToJson(), json);
}

TEST(TParametroConexao, MissingFieldsAndBadText)
{
    // A number sent as text is accepted, so "99" becomes 99; absent fields keep 0 and false.
    const auto p = TParametroConexao::FromJson(R"({"cNPJ":"1","serPorta":"99"})");
    EXPECT_EQ(p->CNPJ(), QStringLiteral("1"));
    EXPECT_EQ(p->SerPorta(), 99);
    EXPECT_EQ(p->CliCodigo(), 0);
    EXPECT_FALSE(p->Status());
    EXPECT_THROW(TParametroConexao::FromJson("not json"), std::runtime_error);
    EXPECT_THROW(TParametroConexao::FromJson("[1]"), std::runtime_error);
    EXPECT_THROW(TParametroConexao::LoadFromFile(QStringLiteral("/nonexistent/CFG.CONFIG")), std::runtime_error);
}

TEST(JsonParaUsuario, ReadsMarshalledForm)
{
    TUsuario u;
    u.SetCliCodigo(3);
    u.SetCodigo(7);
    u.SetNome(QStringLiteral("Ana Souza"));
    u.SetUsuario(QStringLiteral("ana"));
    u.SetGrupo(2);
    u.SetAssinatura(QStringLiteral("Dra. Ana"));
    u.SetDefinirSenha(true);
    // 14:30 is the day fraction 0.604166..., which no double holds exactly, so the equality below
    // also checks the rounding to milliseconds.
    u.SetUltimaAutenticacao(QDateTime(QDate(2021, 3, 5), QTime(14, 30, 0)));
    const auto back = JsonParaUsuario(u.ToJson());
    EXPECT_EQ(back->CliCodigo(), 3);
    EXPECT_EQ(back->Codigo(), 7);
    EXPECT_EQ(back->Nome(), u.Nome());
    EXPECT_EQ(back->Grupo(), 2);
    EXPECT_EQ(back->Assinatura(), u.Assinatura());
    EXPECT_TRUE(back->DefinirSenha());
    EXPECT_EQ(back->UltimaAutenticacao(), u.UltimaAutenticacao());
    // 44260.5 is 5 March 2021, noon.
    EXPECT_EQ(DataHoraDelphi(44260.5), QDateTime(QDate(2021, 3, 5), QTime(12, 0)));
    EXPECT_THROW(JsonParaUsuario(QJsonValue(QJsonValue::Null)), std::runtime_error);
    // An object with neither "fields" nor "codigo" matches neither form.
    EXPECT_THROW(JsonParaUsuario(QJsonObject{{QStringLiteral("type"), QStringLiteral("x")}}), std::runtime_error);
}

TEST(JsonParaUsuario, ReadsPlainProtocolForm)
{
    const QJsonObject o{{"cliCodigo", 1}, {"codigo", 9}, {"grupo", 2}, {"nome", "Demo"}, {"definirSenha", true},
        {"ultimaAutenticacao", "2021-03-05T12:00:00.000Z"}, {"assinatura", "A"}};
    const auto u = JsonParaUsuario(o);
    EXPECT_EQ(u->Codigo(), 9);
    EXPECT_EQ(u->Grupo(), 2);
    EXPECT_EQ(u->Nome(), QStringLiteral("Demo"));
    EXPECT_TRUE(u->DefinirSenha());
    // Compared in UTC so that the result does not depend on the machine's time zone.
    EXPECT_EQ(u->UltimaAutenticacao().toUTC(), QDateTime(QDate(2021, 3, 5), QTime(12, 0), Qt::UTC));
    EXPECT_THROW(JsonParaUsuario(QJsonObject{{"nome", "x"}}), std::runtime_error);
}
