/*
 * Runs the analytics controller against a local collector and checks what arrives there. Each hit
 * is posted from its own thread, so a test sends, waits for the expected number of hits and only
 * then reads them, and it sorts or picks by value where arrival order is open. The controller is
 * shared by the whole process, so every test that starts it also releases it before the next one
 * begins. The last test leaves the network out and reads the settings from an INI file.
 */
#include "core/analytics/googleanalytics.h"
#include "core/util/mensagens.h"
#include "server/analytics-standin/analytics_standin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qv::standin::AnalyticsHit;
using qv::standin::AnalyticsStandin;

namespace {
struct Fixture {
    AnalyticsStandin collector;
    Fixture()
    {
        collector.start();
        InicializaGoogleAnalytics(QStringLiteral("UA-000000-1"), collector.collectUrl());
    }
    ~Fixture()
    {
        // This body runs before the collector member is destroyed, so hits still in flight find
        // their endpoint alive. Release gives them up to 500 ms, and the second wait covers those
        // that outlast the controller.
        TControllerGoogleAnalytics::Release();
        TControllerGoogleAnalytics::WaitForAllHits(5000);
    }
    TControllerGoogleAnalytics& ga() { return *TControllerGoogleAnalytics::Instance(); }
};
} // namespace

TEST(Analytics, SessionHitsCarryTheSharedFieldsInOrder)
{
    // A failed ASSERT_TRUE leaves the test at once, but the fixture's destructor still releases
    // the controller.
    Fixture f;
    f.ga().StartSession();
    ASSERT_TRUE(f.collector.waitForHits(1, 5000));
    f.ga().EndSession();
    ASSERT_TRUE(f.collector.waitForHits(2, 5000));
    const QList<AnalyticsHit> hits = f.collector.hits();
    for (const AnalyticsHit& hit : hits) {
        // With no user identifier the shared fields are exactly these seven, so the fields of the
        // hit itself begin at index 7.
        EXPECT_EQ(hit.names().mid(0, 7), (QStringList{"v", "tid", "cid", "ul", "sr", "cs", "cm"}));
        EXPECT_FALSE(hit.has("uid")); // empty user identifier
        EXPECT_EQ(hit.value("v"), "1");
        EXPECT_EQ(hit.value("tid"), "UA-000000-1");
        EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F-]{36}\\}$").match(hit.value("cid")).hasMatch())
            << hit.value("cid").toStdString();
        EXPECT_EQ(hit.value("ul"), "pt-br");
        EXPECT_TRUE(QRegularExpression("^\\d+x\\d+$").match(hit.value("sr")).hasMatch());
        EXPECT_TRUE(hit.value("cs").startsWith("Quilvane "));
        EXPECT_EQ(hit.value("cm"), "ERP");
        EXPECT_EQ(hit.value("t"), "event");
        EXPECT_EQ(hit.value("ec"), "Session");
    }
    QStringList starts;
    for (const AnalyticsHit& hit : hits)
        starts << hit.names().mid(7).join(",") + "|" + hit.value("ea") + "|" + hit.value("el") + "|" + hit.value("sc");
    // Sorting makes the comparison independent of which hit arrived first, hence "End" before
    // "Start" in the expected list.
    starts.sort();
    EXPECT_EQ(starts, (QStringList{"t,ec,ea,el,sc|End|End Session|end", "t,ec,ea,el,sc|Start|Start Session|start"}));
    EXPECT_EQ(hits[0].value("cid"), hits[1].value("cid")); // one client per run
}

TEST(Analytics, PageViewsAreSentInTheAnsiCodePageEachWithItsOwnValues)
{
    Fixture f;
    f.ga().UserID(QStringLiteral("u7"));
    f.ga().PageView(QStringLiteral("Núcleo Centro"), QStringLiteral("frmClienteCadastro"),
        QStringLiteral("Cadastro de Clientes – Ação"));
    f.ga().PageView(QStringLiteral("Núcleo Centro"), QStringLiteral("frmFuncionario"), QStringLiteral("Funcionários"));
    ASSERT_TRUE(f.collector.waitForHits(2, 5000));
    QStringList seen;
    for (const AnalyticsHit& hit : f.collector.hits()) {
        EXPECT_EQ(hit.value("uid"), "u7");
        // The user identifier adds an eighth shared field, so the hit's own fields begin at index
        // 8 here instead of 7.
        EXPECT_EQ(hit.names().mid(8), (QStringList{"an", "av", "t", "dh", "dp", "dt"})); // no aid/aiid when empty
        EXPECT_EQ(hit.value("t"), "pageview");
        EXPECT_EQ(hit.value("dh"), QStringLiteral("Núcleo Centro"));
        seen << hit.value("dp") + "=" + hit.value("dt");
        // In UTF-8 the "ú" of "Núcleo" would be the bytes C3 BA and appear as %C3%BA; in the ANSI
        // code page it is the single byte FA.
        EXPECT_FALSE(hit.body.contains("%C3")); // not UTF-8
    }
    seen.sort();
    EXPECT_EQ(seen,
        (QStringList{QStringLiteral("frmClienteCadastro=Cadastro de Clientes – Ação"),
            QStringLiteral("frmFuncionario=Funcionários")}));
    const QList<AnalyticsHit> hits = f.collector.hits();
    // Both page views are sent without a wait between them, so the one with the dash is found by
    // its page name and not by position.
    const AnalyticsHit& withDash = hits[0].value("dp") == "frmFuncionario" ? hits[1] : hits[0];
    // The en dash is byte 96 in Windows-1252 and has no place in Latin-1, so %96 tells the two
    // apart; "ç" and "ã" become %E7 and %E3, and spaces become "+".
    EXPECT_TRUE(withDash.body.contains("dt=Cadastro+de+Clientes+%96+A%E7%E3o")) << withDash.body.toStdString();
}

TEST(Analytics, ScreenViewsSendEmptyAppFieldsAndEventsAndExceptionsTheirOwn)
{
    Fixture f;
    f.ga().ScreenView(QStringLiteral("Login"));
    // Waiting after each send fixes the arrival order, which lets the checks below index the hits
    // directly.
    ASSERT_TRUE(f.collector.waitForHits(1, 5000));
    f.ga().Event(QStringLiteral("Cat"), QStringLiteral("Act"), QStringLiteral("Lab"), 42);
    ASSERT_TRUE(f.collector.waitForHits(2, 5000));
    f.ga().Exception(QStringLiteral("Falhou"), true);
    ASSERT_TRUE(f.collector.waitForHits(3, 5000));
    const QList<AnalyticsHit> hits = f.collector.hits();
    EXPECT_EQ(hits[0].names().mid(7), (QStringList{"t", "an", "av", "aid", "aiid", "cd"}));
    // The list of names above already proves that the field was sent, so an empty value here means
    // present but empty.
    EXPECT_EQ(hits[0].value("aid"), "");
    EXPECT_EQ(hits[0].value("cd"), "Login");
    EXPECT_EQ(hits[1].names().mid(7), (QStringList{"t", "ec", "ea", "el", "ev"}));
    EXPECT_EQ(hits[1].value("ev"), "42");
    EXPECT_EQ(hits[2].names().mid(7), (QStringList{"t", "exd", "exf"}));
    EXPECT_EQ(hits[2].value("exf"), "1");
}

TEST(Analytics, WithoutPropertyOrEndpointNothingIsSentAndNothingReachesTheUser)
{
    qv::ScopedMessageRecorder boxes;
    AnalyticsStandin collector;
    collector.start();
    InicializaGoogleAnalytics(QString(), collector.collectUrl());
    TControllerGoogleAnalytics& ga = *TControllerGoogleAnalytics::Instance();
    EXPECT_FALSE(ga.Configured());
    EXPECT_NO_THROW(ga.StartSession().PageView("h", "p", "t").EndSession());
    // The second call changes the settings of the existing controller, so the reference taken
    // above stays valid. Now the endpoint is the missing half.
    InicializaGoogleAnalytics(QStringLiteral("UA-1"), QUrl());
    EXPECT_NO_THROW(ga.StartSession());
    EXPECT_EQ(ga.HitsInFlight(), 0);
    // The wait is expected to run out: 200 ms without a hit is the evidence that nothing was sent.
    EXPECT_FALSE(collector.waitForHits(1, 200));
    EXPECT_EQ(boxes.count(), 0);
    TControllerGoogleAnalytics::Release();
}

TEST(Analytics, ReleasingWhileHitsAreInFlightNeitherWaitsLongNorBreaks)
{
    AnalyticsStandin collector;
    collector.start();
    // A delay of 1500 ms is longer than the 500 ms Release may wait, so the four hits are still in
    // flight when it gives up.
    collector.setDelayMs(1500);
    InicializaGoogleAnalytics(QStringLiteral("UA-1"), collector.collectUrl());
    for (int i = 0; i < 4; ++i)
        TControllerGoogleAnalytics::Instance()->PageView("h", QString::number(i), "t");
    QElapsedTimer timer;
    timer.start();
    TControllerGoogleAnalytics::Release(); // waits at most 500 ms
    // The limit of 1200 ms leaves room above the 500 ms wait, yet stays below the 1500 ms delay,
    // so a Release that waited for the answers would fail here.
    EXPECT_LT(timer.elapsed(), 1200);
    // The threads still finish their posts safely after the controller is gone.
    EXPECT_TRUE(collector.waitForHits(4, 5000));
    EXPECT_TRUE(TControllerGoogleAnalytics::WaitForAllHits(5000));
    // A dead endpoint: hits are lost silently.
    AnalyticsStandin gone;
    gone.start();
    // The address is taken while the collector runs and used after it stops, which gives a
    // well-formed URL where nobody listens.
    const QUrl url = gone.collectUrl();
    gone.stop();
    InicializaGoogleAnalytics(QStringLiteral("UA-1"), url);
    TControllerGoogleAnalytics::Instance()->StartSession();
    // A failed post must also count as finished, otherwise this wait would run out and return
    // false.
    EXPECT_TRUE(TControllerGoogleAnalytics::Instance()->WaitForHits(5000));
    TControllerGoogleAnalytics::Release();
}

TEST(Analytics, SettingsComeFromTheInstallationsConfigFile)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("CONFIG.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SERVIDOR]\nHOST=x\n[ANALYTICS]\nTID=UA-9\nURL=https://coleta.example/collect\n");
    // Closing flushes the text to disk before the settings are read through a separate handle.
    f.close();
    const ConfiguracaoAnalytics c = LeConfiguracaoAnalytics(dir.filePath("CONFIG.INI"));
    EXPECT_EQ(c.propertyId, "UA-9");
    EXPECT_EQ(c.endpoint, QUrl("https://coleta.example/collect"));
    // A file that does not exist must give empty settings, not an error.
    const ConfiguracaoAnalytics none = LeConfiguracaoAnalytics(dir.filePath("NAO.INI"));
    EXPECT_TRUE(none.propertyId.isEmpty());
    EXPECT_TRUE(none.endpoint.isEmpty());
}
