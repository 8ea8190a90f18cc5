#pragma once
// Usage analytics: Measurement Protocol (version 1) hits posted as URL-encoded
// forms in the Windows ANSI code page to the installation's collection
// endpoint: a session start, page views and a session end. Each hit leaves
// from a short-lived thread of its own; failures are silent. Without a
// property identifier or an endpoint configured no hit is sent at all.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

// Shared application data of every hit.
class TModelGoogleAppInfo {
public:
    const QString& AppName() const { return FAppName; }
    TModelGoogleAppInfo& AppName(const QString& v)
    {
        FAppName = v;
        return *this;
    }
    const QString& AppVersion() const { return FAppVersion; }
    TModelGoogleAppInfo& AppVersion(const QString& v)
    {
        FAppVersion = v;
        return *this;
    }
    const QString& AppID() const { return FAppID; }
    TModelGoogleAppInfo& AppID(const QString& v)
    {
        FAppID = v;
        return *this;
    }
    const QString& AppInstalerID() const { return FAppInstalerID; }
    TModelGoogleAppInfo& AppInstalerID(const QString& v)
    {
        FAppInstalerID = v;
        return *this;
    }
    const QString& AppLicense() const { return FAppLicense; }
    TModelGoogleAppInfo& AppLicense(const QString& v)
    {
        FAppLicense = v;
        return *this;
    }
    const QString& AppEdition() const { return FAppEdition; }
    TModelGoogleAppInfo& AppEdition(const QString& v)
    {
        FAppEdition = v;
        return *this;
    }

private:
    QString FAppName, FAppVersion, FAppID, FAppInstalerID, FAppLicense, FAppEdition;
};

class TControllerGoogleAnalytics;

// One hit: its form fields after the shared ones.
class iCommand {
public:
    virtual ~iCommand() = default;
    // The form fields of the hit, in order, from the controller's values.
    virtual QList<QPair<QString, QString>> Fields(const TControllerGoogleAnalytics& controller) const = 0;
};
using iCommandPtr = std::shared_ptr<const iCommand>;

// Sends commands: each from a thread of its own; returns at once.
class TModelGoogleAnalyticsInvoker {
public:
    explicit TModelGoogleAnalyticsInvoker(TControllerGoogleAnalytics& controller) : m_controller(controller) { }
    TModelGoogleAnalyticsInvoker& Add(iCommandPtr command);
    void Execute();

private:
    TControllerGoogleAnalytics& m_controller;
    std::vector<iCommandPtr> m_commands;
};

class TControllerGoogleAnalytics {
public:
    // The process-wide controller: created on the first call (new client
    // identifier, screen resolution, platform text), given the identifiers on
    // every call.
    static TControllerGoogleAnalytics& New(const QString& propertyId, const QString& userId);
    static TControllerGoogleAnalytics* Instance();
    // Ends the controller, waiting up to 500 ms for hits in flight.
    static void Release();

    ~TControllerGoogleAnalytics();
    TControllerGoogleAnalytics(const TControllerGoogleAnalytics&) = delete;
    TControllerGoogleAnalytics& operator=(const TControllerGoogleAnalytics&) = delete;

    const QString& GooglePropertyID() const { return FGooglePropertyID; }
    TControllerGoogleAnalytics& GooglePropertyID(const QString& v)
    {
        FGooglePropertyID = v;
        return *this;
    }
    const QString& UserID() const { return FUserID; }
    TControllerGoogleAnalytics& UserID(const QString& v)
    {
        FUserID = v;
        return *this;
    }
    const QString& ClienteID() const { return FClienteID; }
    TControllerGoogleAnalytics& ClienteID(const QString& v)
    {
        FClienteID = v;
        return *this;
    }
    const QString& SystemPlatform() const { return FSystemPlatform; }
    TControllerGoogleAnalytics& SystemPlatform(const QString& v)
    {
        FSystemPlatform = v;
        return *this;
    }
    const QString& ScreenResolution() const { return FScreenResolution; }
    TControllerGoogleAnalytics& ScreenResolution(const QString& v)
    {
        FScreenResolution = v;
        return *this;
    }
    const QUrl& URL() const { return FURL; }
    TControllerGoogleAnalytics& URL(const QUrl& v)
    {
        FURL = v;
        return *this;
    }
    TModelGoogleAppInfo& AppInfo() { return FAppInfo; }
    const TModelGoogleAppInfo& AppInfo() const { return FAppInfo; }

    // Whether hits are sent: a property identifier and an endpoint are set.
    bool Configured() const;

    TControllerGoogleAnalytics& StartSession();
    TControllerGoogleAnalytics& EndSession();
    TControllerGoogleAnalytics& PageView(const QString& hostName, const QString& page, const QString& title);
    TControllerGoogleAnalytics& Event(const QString& category, const QString& action, const QString& label, int value);
    TControllerGoogleAnalytics& Exception(const QString& description, bool fatal);
    TControllerGoogleAnalytics& ScreenView(const QString& screenName);

    // The form body a command is posted with.
    QByteArray FormBody(const iCommand& command) const;
    // Waits until no hit is in flight; false when `timeoutMs` passed first.
    bool WaitForHits(int timeoutMs) const;
    // The same for hits still in flight after the controller was released.
    static bool WaitForAllHits(int timeoutMs);
    int HitsInFlight() const;

    struct InFlight;

private:
    TControllerGoogleAnalytics();
    TControllerGoogleAnalytics& send(iCommandPtr command);
    friend class TModelGoogleAnalyticsInvoker;

    QString FGooglePropertyID, FUserID, FClienteID, FSystemPlatform, FScreenResolution;
    QUrl FURL;
    TModelGoogleAppInfo FAppInfo;
    std::shared_ptr<InFlight> m_inFlight;
};

// Start-up of the analytics (unit initialisation): the controller with the
// installation's property identifier and endpoint, and the application data
// "Quilvane", the program's version, "Comercial" and "ERP".
void InicializaGoogleAnalytics(const QString& propertyId, const QUrl& endpoint);

// The installation's analytics settings from CONFIG.INI: section ANALYTICS,
// keys TID (property identifier) and URL (collection endpoint); empty when absent.
struct ConfiguracaoAnalytics {
    QString propertyId;
    QUrl endpoint;
};
ConfiguracaoAnalytics LeConfiguracaoAnalytics(const QString& arquivoConfig);
