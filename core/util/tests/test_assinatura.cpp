#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/sys/error.h"

#include <gtest/gtest.h>

namespace {
const QDateTime kMoment(QDate(2021, 3, 10), QTime(14, 5, 59));

class ServerContext {
public:
    ServerContext(int nucleo, int usuario)
    {
        DefineContextoAssinatura({[this] {
                                      ++calls;
                                      return kMoment;
                                  },
            [nucleo] { return nucleo; }, [usuario] { return usuario; },
            [](const QString& s) {
                return QStringLiteral("Alterado por 45 em ") + s + QChar(0) + QStringLiteral("lixo");
            }});
    }
    ~ServerContext() { DefineContextoAssinatura({}); }
    int calls = 0;
};
} // namespace

TEST(Assinatura, LayoutAndRevisions)
{
    struct Case {
        const char* previous;
        const char* expected;
    };
    const Case cases[] = {
        {"", "20210310140507000450001"}, {"     ", "20210310140507000450001"},
        {"20200101000001000010001", "20210310140507000450011"}, // revision 000 -> 001
        {"20200101000001000010411", "20210310140507000450421"},
        {"2020010100000100001ABC1", "20210310140507000450011"}, // not digits -> 001
        {"2020", "20210310140507000450011"}, // short, not blank -> 001
        {"20200101000001000019991", "20210310140507000459991"}, // stays at 999: 23 characters
    };
    for (const Case& c : cases) {
        const QString stamp = GeraAssinatura(QString::fromLatin1(c.previous), kMoment, 7, 45);
        EXPECT_EQ(stamp, QString::fromLatin1(c.expected)) << c.previous;
        EXPECT_EQ(stamp.size(), 23);
    }
    // A support session stamps user 000.
    EXPECT_EQ(GeraAssinatura(QString(), kMoment, 7, 0).mid(16, 3), QStringLiteral("000"));
}

TEST(Assinatura, WideNucleoCodesStillLengthenTheStampAndTheNextRevisionIsReadAt20To22)
{
    const QString stamp = GeraAssinatura(QStringLiteral("20200101000001000010061"), kMoment, 123, 45);
    EXPECT_EQ(stamp, QStringLiteral("202103101405123000450071"));
    const QString kept = stamp.left(23); // what a 23-character field keeps
    EXPECT_EQ(GeraAssinatura(kept, kMoment, 123, 45), QStringLiteral("202103101405123000455011"));
}

TEST(Assinatura, UsesTheServerClockAndSessionAndFailsWithoutTheServer)
{
    {
        ServerContext server(7, 45);
        const QString a = GeraAssinatura(QString());
        const QString b = GeraAssinatura(a);
        EXPECT_EQ(server.calls, 2); // the server is asked at every stamp
        EXPECT_EQ(a.left(19), b.left(19)); // same minute: only the revision differs
        EXPECT_EQ(a.mid(19, 3), QStringLiteral("000"));
        EXPECT_EQ(b.mid(19, 3), QStringLiteral("001"));

        qv::ScopedMessageRecorder boxes;
        MostraAssinatura(b);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Informação"));
        EXPECT_EQ(boxes.last().text, QStringLiteral("Alterado por 45 em ") + b); // up to the NUL
    }
    DefineContextoAssinatura({[] { return QDateTime(); }, {}, {}, {}});
    EXPECT_THROW(GeraAssinatura(QString()), qv::sys::Error);
    DefineContextoAssinatura(
        {[]() -> QDateTime { throw qv::sys::Error(QStringLiteral("Connection refused")); }, {}, {}, {}});
    EXPECT_THROW(GeraAssinatura(QString()), qv::sys::Error);
    DefineContextoAssinatura({});
    EXPECT_THROW(GeraAssinatura(QString()), qv::sys::Error);
    EXPECT_THROW(MostraAssinatura(QString()), qv::sys::Error);
}

#include "platform/data/dataset.h"

using namespace qv::data;

TEST(Assinatura, TheBeforePostHookStampsTheAssinaFieldAndAFailureAbandonsThePost)
{
    ServerContext server(7, 45);
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef("CODIGO", FieldType::Integer));
    cds.FieldDefs().Add(fieldDef("ASSINA", FieldType::String, 23));
    cds.CreateDataSet();
    cds.BeforePost = [](TClientDataSet* d) { GravaAssinaturaDataSet(d); };
    cds.Append();
    cds.FieldByName("CODIGO")->SetAsInteger(1);
    cds.Post();
    EXPECT_EQ(cds.FieldByName("ASSINA")->AsString(), QStringLiteral("20210310140507000450001"));
    cds.Edit();
    cds.Post();
    EXPECT_EQ(cds.FieldByName("ASSINA")->AsString(), QStringLiteral("20210310140507000450011"));
    EXPECT_EQ(server.calls, 2);

    // Without the server the post does not happen and the row stays in edit.
    DefineContextoAssinatura({});
    cds.Edit();
    cds.FieldByName("CODIGO")->SetAsInteger(2);
    EXPECT_THROW(cds.Post(), qv::sys::Error);
    EXPECT_EQ(cds.State(), DataSetState::Edit);
    cds.Cancel();
    EXPECT_EQ(cds.FieldByName("CODIGO")->AsInteger(), 1);

    // A dataset without ASSINA is left as it is.
    TClientDataSet plain;
    plain.FieldDefs().Add(fieldDef("CODIGO", FieldType::Integer));
    plain.CreateDataSet();
    plain.BeforePost = [](TClientDataSet* d) { GravaAssinaturaDataSet(d); };
    plain.Append();
    plain.FieldByName("CODIGO")->SetAsInteger(3);
    EXPECT_NO_THROW(plain.Post());
}

// The user and revision of a stamp are read only from the 23-character layout:
// a stamp whose parts moved (a núcleo above 99, a user above 999) and that the
// field cut gives nothing rather than digits of the wrong parts.
TEST(Assinatura, LeUsuarioERevisaoSoDoLayoutDe23)
{
    struct {
        QString assina;
        bool lido;
        int usuario, revisao;
    } casos[] = {
        {GeraAssinatura(QString(), QDateTime(QDate(2021, 3, 10), QTime(14, 5)), 7, 45), true, 45, 0},
        {QStringLiteral("20210310140507000450011"), true, 45, 1},
        {QStringLiteral("20210310140507000009991"), true, 0, 999},
        // núcleo 123: 24 characters, the field keeps 23 (the final "1" is lost)
        {GeraAssinatura(QString(), QDateTime(QDate(2021, 3, 10), QTime(14, 5)), 123, 45).left(23), false, -1, -1},
        {QStringLiteral("2021031014050700045001"), false, -1, -1}, // 22 characters
        {QStringLiteral("20210310140507110450011"), false, -1, -1}, // no "00" after the núcleo
        {QStringLiteral("2021031014050700A450011"), false, -1, -1},
        {QString(), false, -1, -1},
    };
    for (const auto& c : casos) {
        int usuario = 5, revisao = 5;
        EXPECT_EQ(LeAssinatura(c.assina, usuario, revisao), c.lido) << c.assina.toStdString();
        EXPECT_EQ(usuario, c.usuario) << c.assina.toStdString();
        EXPECT_EQ(revisao, c.revisao) << c.assina.toStdString();
    }
}
