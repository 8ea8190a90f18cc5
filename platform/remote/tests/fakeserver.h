#pragma once
// A small stand-in for the application server in tests: answers calls over HTTP
// (cpp-httplib) or over the framed TCP protocol, on an ephemeral loopback port,
// through a handler, and can misbehave on purpose.
#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qv::remote::testing {

struct FakeCall {
    QString serverClass;
    QString method;
    QJsonArray params;
    QString session; // the session the request carried
    QByteArray authorization; // the authorization it carried
};

// Raised by a handler: answered as {"error": text} with the status.
struct FakeError {
    QString text;
    int status = 500;
};

enum class Fault {
    None,
    CloseBeforeAnswer, // reads the request, closes without a byte
    CloseMidAnswer, // sends half of the answer, closes
    Garbage, // a body that is not JSON
    TruncatedJson, // a whole frame / body holding cut JSON
    Delay, // answers after delayMs
    ResetConnection, // closes with RST
};

class FakeServer {
public:
    enum class Protocol { Http, Tcp };
    using Handler = std::function<QJsonArray(const FakeCall&)>;

    explicit FakeServer(Protocol protocol);
    ~FakeServer();
    int port() const { return port_; }
    Protocol protocol() const { return protocol_; }
    QString protocolName() const { return protocol_ == Protocol::Http ? "http" : "tcp/ip"; }

    Handler handler; // DSAdmin calls are answered by the server itself
    QString requiredAuthorization; // e.g. "Basic dXNlcjpwYXNz"; empty: none checked
    std::atomic<Fault> fault{Fault::None};
    std::atomic<int> faultCount{1 << 30}; // how many answers misbehave
    std::atomic<int> delayMs{0};
    std::atomic<bool> expireSessions{false};
    // The next this many calls (DSAdmin ones aside) answer "Session Expired", one
    // each, whatever thread the client calls from; then the server answers again.
    std::atomic<int> expireNextCalls{0};

    std::vector<FakeCall> calls() const; // every call received (DSAdmin too)
    int connectionsAccepted() const { return accepted_; }

    // For the tests' own checks of raw answers.
    QByteArray answerFor(const FakeCall& call, int* status);

    struct Impl;

private:
    Protocol protocol_;
    int port_ = 0;
    std::unique_ptr<Impl> d_;
    mutable std::mutex mutex_;
    std::vector<FakeCall> calls_;
    std::atomic<int> accepted_{0};
    std::atomic<int> sessionCounter_{0};
    friend struct Impl;
    bool takeFault(Fault& f);
    static bool takeOne(std::atomic<int>& count);
    void record(const FakeCall& c);
};

// A port on which nothing listens.
int closedPort();

// The raw sockets under the TCP/IP side, for tests that play a peer themselves:
// a loopback listener on an ephemeral port, a read of exactly n bytes and a
// write of every byte (false: the other side went away).
int listenLoopback(int& port, int backlog = 16);
bool readExact(int fd, char* buf, size_t n);
bool writeAll(int fd, const QByteArray& bytes);

} // namespace qv::remote::testing
