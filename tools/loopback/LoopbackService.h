#pragma once

#include <httplib.h>

#include <QJsonArray>
#include <QString>

#include <functional>

// The loopback services program serves, on 127.0.0.1, every outside HTTP
// service the app talks to but the backend, each under its own path prefix
// ("/config/", "/directory/", ...), from sample data in the repository.
//
// A service adds itself from its own source file:
//     static void registerDirectory(httplib::Server &server, const LoopbackContext &context) { ... }
//     LOOPBACK_SERVICE(directory, registerDirectory)
// and finds its sample files under context.dataFolder("directory").
//
// Failure modes are shared by every service and switched on at run time
// through the control endpoints (see FaultSwitches.h), so tests need no
// service-specific switches for slow, silent, status, truncated or empty
// replies.

struct LoopbackContext
{
    // tools/loopback/data (or --data).
    QString dataRoot;
    // "https://127.0.0.1:<port>" or "http://..." as the program serves.
    QString baseUrl;

    QString dataFolder(const QString &service) const { return dataRoot + QLatin1Char('/') + service; }
};

using LoopbackRegistrar = std::function<void(httplib::Server &, const LoopbackContext &)>;

struct LoopbackServiceRegistration
{
    LoopbackServiceRegistration(const char *name, LoopbackRegistrar registrar);
};

#define LOOPBACK_SERVICE(name, registrar) \
    static const LoopbackServiceRegistration loopbackServiceRegistration_##name(#name, registrar);

// Helpers shared by services.
namespace Loopback {
// Control endpoints (content replacement, failure switches, request logs) are
// the paths with a segment that starts with "_", but "/_ping". They answer
// only requests that carry the program's control token in this header; the
// others get 403.
inline constexpr const char *kControlTokenHeader = "X-Pinlore-Control-Token";
bool isControlPath(const std::string &path);
bool hasControlToken(const httplib::Request &request);
// Appends to a request log, dropping the oldest entries beyond the program's
// log limit (--log-limit), so that a long run's logs stay bounded.
void appendToLog(QJsonArray &log, const QJsonValue &entry);

// The file's bytes, or an empty optional-like null QByteArray when missing.
QByteArray readFile(const QString &path);
// Answers with the bytes and content type, or 404 when the file is missing.
void sendFile(httplib::Response &response, const QString &path, const char *contentType);

// Called by the pre-routing handler as a request starts; the server's logger
// ends it once the answer is written. On stop the program waits only for
// these, not for idle keep-alive connections.
void requestStarted();
// Called by a handler whose answer is an event stream: the stream stays open
// until its client goes or the program ends, so a stop does not wait for it
// (it waited for the stream's next event, up to five seconds, although its
// client had long gone).
void streamStarted();
} // namespace Loopback
