/*
 * Reports usage events to an analytics endpoint without holding up the caller. One controller per
 * process keeps the identity, the endpoint and the application data. Each public event method
 * builds a list of fields, wraps it in a command and hands it to send, which does nothing until a
 * property id and a URL are set. The invoker joins the common fields to those of the command and
 * posts the result from a detached thread. A count shared by these threads lets the program wait
 * briefly for them at the end.
 */
#include "core/analytics/googleanalytics.h"

#include "core/util/arquivos.h"
#include "platform/io/ini.h"
#include "platform/net/http.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QUuid>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using FieldList = QList<QPair<QString, QString>>;

// A command whose fields are fixed when it is built; it takes nothing from the controller passed
// to Fields.
class Hit : public iCommand {
public:
    explicit Hit(FieldList fields) : m_fields(std::move(fields)) { }
    FieldList Fields(const TControllerGoogleAnalytics&) const override { return m_fields; }

private:
    FieldList m_fields;
};

// Returns the pointer by reference, so that New can fill it and Release can empty it. It is null
// before the first New and after Release.
std::unique_ptr<TControllerGoogleAnalytics>& instance()
{
    static std::unique_ptr<TControllerGoogleAnalytics> controller;
    return controller;
}

} // namespace

// Hits in flight, shared with the threads that post them, so that a thread
// never outlives what it touches.
struct TControllerGoogleAnalytics::InFlight {
    // Guards count; the posting threads, the waiting caller and HitsInFlight all take it.
    std::mutex mutex;
    // Signalled when count falls to 0, not at each finished hit.
    std::condition_variable idle;
    int count = 0;
};

TModelGoogleAnalyticsInvoker& TModelGoogleAnalyticsInvoker::Add(iCommandPtr command)
{
    m_commands.push_back(std::move(command));
    return *this;
}

// Starts one thread per queued command and returns without waiting for any answer. The list is
// emptied at the end, so a second Execute does not send the same hits again.
void TModelGoogleAnalyticsInvoker::Execute()
{
    for (const iCommandPtr& command : m_commands) {
        // Everything the thread needs is copied here, on the caller's thread.
        const QUrl url = m_controller.URL();
        const QByteArray body = m_controller.FormBody(*command);
        std::shared_ptr<TControllerGoogleAnalytics::InFlight> state = m_controller.m_inFlight;
        {
            std::lock_guard lock(state->mutex);
            // Raised before the thread starts. If the thread did it, a wait beginning in between
            // could see 0 and return while a hit was still to be sent.
            ++state->count;
        }
        // Everything is captured by value, the shared count included. A request may take up to 15
        // seconds while the destructor waits half a second, so the thread can outlive the
        // controller.
        std::thread([url, body, state] {
            // An exception leaving a thread function would end the whole process. Caught here, a
            // failure still reaches the decrement below, so a lost hit does not keep the count up.
            try {
                qv::net::HttpClient client;
                qv::net::HttpRequest request;
                request.method = "POST";
                request.url = url;
                request.body = body;
                request.timeoutMs = 15000;
                request.connectTimeoutMs = 5000;
                request.setHeader("Content-Type", "application/x-www-form-urlencoded");
                client.send(request);
            } catch (...) {
                // Lost hits are not reported.
            }
            std::lock_guard lock(state->mutex);
            if (--state->count == 0)
                state->idle.notify_all();
        }).detach();
    }
    m_commands.clear();
}

namespace {
// One count for the process, kept alive for as long as any thread may use it
// (deliberately never freed: threads may end after the controller and after main).
std::shared_ptr<TControllerGoogleAnalytics::InFlight> processInFlight()
{
    // The controller held by instance() is destroyed at process exit and waits on this state in
    // its destructor. A pointer that is never freed stays valid whatever the order in which static
    // objects are destroyed.
    static auto* state = new std::shared_ptr<TControllerGoogleAnalytics::InFlight>(
        std::make_shared<TControllerGoogleAnalytics::InFlight>());
    return *state;
}
} // namespace

// Returns true as soon as no hit is in flight, at once if there is none, and false when the time
// runs out first. A timeout cancels nothing: the threads carry on. The condition is tested again
// at each wake-up, under the lock.
bool TControllerGoogleAnalytics::WaitForAllHits(int timeoutMs)
{
    const auto state = processInFlight();
    std::unique_lock lock(state->mutex);
    return state->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state->count == 0; });
}

TControllerGoogleAnalytics::TControllerGoogleAnalytics() : m_inFlight(processInFlight())
{
    // A new random id for each controller object, not stored anywhere here. Release followed by
    // New therefore counts as a different client.
    FClienteID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    FSystemPlatform = QSysInfo::prettyProductName() + QStringLiteral(" - ") + QSysInfo::kernelVersion();
    // The screen is asked for only under a graphical application. Elsewhere the resolution stays
    // empty; a 1920 by 1080 screen gives "1920x1080".
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->size();
            FScreenResolution = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        }
    }
}

TControllerGoogleAnalytics::~TControllerGoogleAnalytics()
{
    // Gives the last hits, such as the end of the session, up to half a second to leave, without
    // making the exit wait for their full timeouts.
    WaitForHits(500);
}

// Creates the controller at the first call and afterwards reuses it, replacing only the property
// and user ids. Client id, endpoint and application data are kept. The reference is valid until
// Release.
TControllerGoogleAnalytics& TControllerGoogleAnalytics::New(const QString& propertyId, const QString& userId)
{
    auto& c = instance();
    if (!c)
        c.reset(new TControllerGoogleAnalytics());
    c->FGooglePropertyID = propertyId;
    c->FUserID = userId;
    return *c;
}

TControllerGoogleAnalytics* TControllerGoogleAnalytics::Instance()
{
    return instance().get();
}
void TControllerGoogleAnalytics::Release()
{
    instance().reset();
}

// A blank property id or an unusable address turns sending off. The host is tested separately
// because a relative address such as "/collect" is valid for QUrl but names no server.
bool TControllerGoogleAnalytics::Configured() const
{
    return !FGooglePropertyID.trimmed().isEmpty() && FURL.isValid() && !FURL.host().isEmpty();
}

bool TControllerGoogleAnalytics::WaitForHits(int timeoutMs) const
{
    return WaitForAllHits(timeoutMs);
}

int TControllerGoogleAnalytics::HitsInFlight() const
{
    std::lock_guard lock(m_inFlight->mutex);
    return m_inFlight->count;
}

// Puts the common fields first and those of the command last. The user id is left out when empty.
// Application name "App" and version "2.1" give the cs value "App 2.1". It reads the controller's
// members without a lock, which is why Execute calls it on the caller's thread.
QByteArray TControllerGoogleAnalytics::FormBody(const iCommand& command) const
{
    FieldList fields{{"v", "1"}, {"tid", FGooglePropertyID}, {"cid", FClienteID}};
    if (!FUserID.isEmpty())
        fields.append(qMakePair(QStringLiteral("uid"), FUserID));
    fields.append(qMakePair(QStringLiteral("ul"), QStringLiteral("pt-br")));
    fields.append(qMakePair(QStringLiteral("sr"), FScreenResolution));
    fields.append(qMakePair(QStringLiteral("cs"), FAppInfo.AppName() + QLatin1Char(' ') + FAppInfo.AppVersion()));
    fields.append(qMakePair(QStringLiteral("cm"), FAppInfo.AppEdition()));
    fields.append(command.Fields(*this));
    return qv::net::encodeForm(fields, qv::net::TextEncoding::Windows1252);
}

// The single path by which the event methods below send. The invoker can be a local object because
// Execute copies what its threads need before returning.
TControllerGoogleAnalytics& TControllerGoogleAnalytics::send(iCommandPtr command)
{
    if (!Configured())
        return *this; // an installation without analytics sends nothing
    TModelGoogleAnalyticsInvoker invoker(*this);
    invoker.Add(std::move(command)).Execute();
    return *this;
}

TControllerGoogleAnalytics& TControllerGoogleAnalytics::StartSession()
{
    // An ordinary event with the extra sc field, which marks the session's start; EndSession sends
    // the matching mark.
    return send(std::make_shared<Hit>(
        FieldList{{"t", "event"}, {"ec", "Session"}, {"ea", "Start"}, {"el", "Start Session"}, {"sc", "start"}}));
}

TControllerGoogleAnalytics& TControllerGoogleAnalytics::EndSession()
{
    return send(std::make_shared<Hit>(
        FieldList{{"t", "event"}, {"ec", "Session"}, {"ea", "End"}, {"el", "End Session"}, {"sc", "end"}}));
}

// Application fields that are empty are left out here, whereas ScreenView lists them whatever they
// hold. With only the values set by InicializaGoogleAnalytics, aid and aiid do not appear in a
// page view.
TControllerGoogleAnalytics& TControllerGoogleAnalytics::PageView(
    const QString& hostName, const QString& page, const QString& title)
{
    FieldList f;
    if (!FAppInfo.AppName().isEmpty())
        f.append(qMakePair(QStringLiteral("an"), FAppInfo.AppName()));
    if (!FAppInfo.AppVersion().isEmpty())
        f.append(qMakePair(QStringLiteral("av"), FAppInfo.AppVersion()));
    if (!FAppInfo.AppID().isEmpty())
        f.append(qMakePair(QStringLiteral("aid"), FAppInfo.AppID()));
    if (!FAppInfo.AppInstalerID().isEmpty())
        f.append(qMakePair(QStringLiteral("aiid"), FAppInfo.AppInstalerID()));
    f.append(qMakePair(QStringLiteral("t"), QStringLiteral("pageview")));
    f.append(qMakePair(QStringLiteral("dh"), hostName));
    f.append(qMakePair(QStringLiteral("dp"), page));
    f.append(qMakePair(QStringLiteral("dt"), title));
    return send(std::make_shared<Hit>(f));
}

// The value is sent even when it is 0, as "0".
TControllerGoogleAnalytics& TControllerGoogleAnalytics::Event(
    const QString& category, const QString& action, const QString& label, int value)
{
    return send(std::make_shared<Hit>(
        FieldList{{"t", "event"}, {"ec", category}, {"ea", action}, {"el", label}, {"ev", QString::number(value)}}));
}

TControllerGoogleAnalytics& TControllerGoogleAnalytics::Exception(const QString& description, bool fatal)
{
    return send(std::make_shared<Hit>(FieldList{{"t", "exception"}, {"exd", description}, {"exf", fatal ? "1" : "0"}}));
}

TControllerGoogleAnalytics& TControllerGoogleAnalytics::ScreenView(const QString& screenName)
{
    return send(
        std::make_shared<Hit>(FieldList{{"t", "screenview"}, {"an", FAppInfo.AppName()}, {"av", FAppInfo.AppVersion()},
            {"aid", FAppInfo.AppID()}, {"aiid", FAppInfo.AppInstalerID()}, {"cd", screenName}}));
}

// Sets up the controller before the first hit. The user id is passed empty, so hits carry no uid
// until New is called again with one. Calling this again later clears the user id in the same way.
void InicializaGoogleAnalytics(const QString& propertyId, const QUrl& endpoint)
{
    TControllerGoogleAnalytics& c = TControllerGoogleAnalytics::New(propertyId, QString());
    c.URL(endpoint);
    c.AppInfo()
        .AppName(QStringLiteral("Quilvane"))
        .AppVersion(VersaoExecutavel())
        .AppLicense(QStringLiteral("Comercial"))
        .AppEdition(QStringLiteral("ERP"));
}

// Blanks around the two values are trimmed, so they do not spoil the id or the address. If either
// is empty, Configured stays false and nothing is sent.
ConfiguracaoAnalytics LeConfiguracaoAnalytics(const QString& arquivoConfig)
{
    const qv::io::IniFile ini(arquivoConfig);
    return {ini.value(QStringLiteral("ANALYTICS"), QStringLiteral("TID")).trimmed(),
        QUrl(ini.value(QStringLiteral("ANALYTICS"), QStringLiteral("URL")).trimmed())};
}
