/*
 * Injects failures into the loopback HTTP services, per path prefix. Faults are posted to
 * /_control/fault and kept in a list. The pre-routing handler logs every non-control request, then
 * applies the first matching fault that is not a truncation, either by answering itself or by
 * waiting and letting the normal route answer. The post-routing handler halves the body of a
 * normal answer when a "truncate" fault matches. The fault list and the request log are shared
 * across worker threads under m_mutex, and g_interrupted is shared by all instances.
 */
#include "FaultSwitches.h"

#include "LoopbackService.h"
#include "ZipBomb.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Hold time for "silent" when delayMs is 0 or negative: 120000 ms is 120 s.
constexpr int kSilentDefaultMs = 120000;

// Process-wide and never set back to false, so once interruptWaits() runs, every later waitFor
// returns at once.
std::atomic_bool g_interrupted { false };

// Sleeps in small steps, so that stopping the program never waits for a
// held connection.
void waitFor(int milliseconds)
{
    // A steady clock keeps changes to the wall clock from stretching the wait; a zero or negative
    // value puts end at or before now, so the loop does not run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Checking every 20 ms means waitFor(3000) takes about 150 steps and notices an interruption
    // within about 20 ms.
    while (!g_interrupted && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

constexpr size_t kPiece = 64 * 1024;
// 256 << 20 is 268435456 bytes (256 MiB) of zeros before compression; 64 << 30 below is 64 GiB.
constexpr size_t kBombInflatedBytes = size_t(256) << 20;
constexpr size_t kHugeLength = size_t(64) << 30;

// 256 MiB of zeros as gzip, made once (about 256 KB).
const std::string &gzipBomb()
{
    // call_once builds the string exactly once, even when several worker threads ask for it at the
    // same moment, and every later call returns that same string.
    static std::string bomb;
    static std::once_flag once;
    std::call_once(once, [] {
        z_stream stream = {};
        // Adding 16 to windowBits 15 makes zlib write a gzip header and trailer instead of the
        // zlib wrapper, which is what Content-Encoding: gzip expects.
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        std::string zeros(size_t(1) << 20, '\0');
        std::string out(kPiece, '\0');
        // Feeds the same 1 MiB of zeros 256 times.
        for (size_t fed = 0; fed < kBombInflatedBytes; fed += zeros.size()) {
            stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
            stream.avail_in = uInt(zeros.size());
            // Only the last piece finishes the stream: at fed = 255 MiB, 255 + 1 >= 256 selects
            // Z_FINISH.
            const int flush = fed + zeros.size() >= kBombInflatedBytes ? Z_FINISH : Z_NO_FLUSH;
            // A completely filled output buffer (avail_out == 0) means deflate may still hold
            // output, so the loop drains it until a call leaves room to spare.
            do {
                stream.next_out = reinterpret_cast<Bytef *>(out.data());
                stream.avail_out = uInt(out.size());
                deflate(&stream, flush);
                bomb.append(out.data(), out.size() - stream.avail_out);
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
    });
    return bomb;
}

// Bodies that a client must cut off: they end only when it leaves (or
// the program stops).
void answerWithoutEnd(httplib::Response &response, bool promiseLength)
{
    // Returning false ends the body, which happens once the program is stopping, the client has
    // gone, or a write fails.
    const auto provide = [](size_t, httplib::DataSink &sink) {
        static const std::string piece(kPiece, 'x');
        return !g_interrupted && sink.is_writable() && sink.write(piece.data(), piece.size());
    };
    response.status = 200;
    if (promiseLength) {
        // The provider ignores the offset and length it is asked for and always writes whole 64
        // KiB pieces.
        response.set_content_provider(kHugeLength, "application/octet-stream",
            [provide](size_t offset, size_t, httplib::DataSink &sink) { return provide(offset, sink); });
    } else {
        response.set_chunked_content_provider("application/octet-stream", provide);
    }
}

} // namespace

// Faults are searched in the order they were posted. A positive `times` counts down and removes
// the fault when it reaches 0, while 0 or a negative value leaves the fault in place until reset.
// The erase is safe here because the function returns right after it.
bool FaultSwitches::take(const QString &path, bool truncation, Fault &fault)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // A plain string prefix, so "/hotels/" also matches "/hotels/logos/a.png", and the default
        // "/" matches every path.
        if (!path.startsWith(it->prefix) || (it->mode == QLatin1String("truncate")) != truncation)
            continue;
        fault = *it;
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
        return true;
    }
    return false;
}

void FaultSwitches::interruptWaits()
{
    // A single atomic store with no lock, which is why it can be called from a signal handler.
    g_interrupted = true;
}

void FaultSwitches::install(httplib::Server &server)
{
    server.Post("/_control/fault", [this](const httplib::Request &request, httplib::Response &response) {
        // A body that is not a JSON object yields an empty object: the prefix becomes "/" and the
        // mode becomes "", which the mode check rejects with 400.
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        Fault fault;
        fault.prefix = object.value(QStringLiteral("prefix")).toString(QStringLiteral("/"));
        fault.mode = object.value(QStringLiteral("mode")).toString();
        fault.status = object.value(QStringLiteral("status")).toInt(500);
        fault.delayMs = object.value(QStringLiteral("delayMs")).toInt(0);
        fault.times = object.value(QStringLiteral("times")).toInt(0);
        static const QStringList modes { QStringLiteral("status"), QStringLiteral("slow"),
            QStringLiteral("silent"), QStringLiteral("truncate"), QStringLiteral("empty"),
            QStringLiteral("zipbomb"), QStringLiteral("endless"), QStringLiteral("huge_length"),
            QStringLiteral("gzip_bomb"), QStringLiteral("html") };
        if (!modes.contains(fault.mode)) {
            response.status = 400;
            return;
        }
        std::lock_guard lock(m_mutex);
        // Duplicates are kept, and a fault posted earlier with the same prefix is applied first.
        m_faults.push_back(fault);
        response.set_content("{}", "application/json");
    });
    server.Post("/_control/reset", [this](const httplib::Request &, httplib::Response &response) {
        std::lock_guard lock(m_mutex);
        m_faults.clear();
        // Reset leaves g_interrupted unchanged.
        m_requests = QJsonArray();
        response.set_content("{}", "application/json");
    });
    server.Get("/_control/requests", [this](const httplib::Request &, httplib::Response &response) {
        std::lock_guard lock(m_mutex);
        response.set_content(QJsonDocument(m_requests).toJson(QJsonDocument::Compact).toStdString(),
                             "application/json");
    });

    server.set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        if (Loopback::isControlPath(request.path)) {
            if (Loopback::hasControlToken(request))
                return httplib::Server::HandlerResponse::Unhandled;
            response.status = 403;
            response.set_content("control token missing or wrong\n", "text/plain");
            // Refused before its body was read: the connection can't carry
            // another request.
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The request is logged before any fault is looked up, so requests that a fault answers
        // still appear in the log.
        const QString path = QString::fromStdString(request.path);
        {
            QJsonObject entry;
            entry.insert(QStringLiteral("method"), QString::fromStdString(request.method));
            entry.insert(QStringLiteral("path"), path);
            QString query;
            // Parameters are joined as key=value with "&" and are not escaped again: ?a=1&b=2 is
            // logged as "a=1&b=2".
            for (const auto &[key, value] : request.params)
                query += (query.isEmpty() ? QString() : QStringLiteral("&")) + QString::fromStdString(key)
                    + QLatin1Char('=') + QString::fromStdString(value);
            entry.insert(QStringLiteral("query"), query);
            std::lock_guard lock(m_mutex);
            Loopback::appendToLog(m_requests, entry);
        }
        Fault fault;
        // Passing false skips "truncate" faults, which only the post-routing handler can apply
        // once a body exists.
        if (!take(path, false, fault))
            return httplib::Server::HandlerResponse::Unhandled;
        if (fault.mode == QLatin1String("slow")) {
            // The wait blocks this worker thread, and then the normal route answers.
            waitFor(fault.delayMs);
            return httplib::Server::HandlerResponse::Unhandled;
        }
        if (fault.mode == QLatin1String("silent")) {
            waitFor(fault.delayMs > 0 ? fault.delayMs : kSilentDefaultMs);
            // The client has given up by now; what follows only ends the
            // held connection.
            response.status = 500;
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault.mode == QLatin1String("endless") || fault.mode == QLatin1String("huge_length")) {
            answerWithoutEnd(response, fault.mode == QLatin1String("huge_length"));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault.mode == QLatin1String("gzip_bomb")) {
            // Sent as stored bytes: a binary type keeps the server from
            // compressing it again.
            response.status = 200;
            response.set_header("Content-Encoding", "gzip");
            response.set_content(gzipBomb(), "application/octet-stream");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault.mode == QLatin1String("empty")) {
            response.status = 200;
            response.set_content("", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault.mode == QLatin1String("html")) {
            // What a captive portal or a proxy's error page answers in place
            // of the resource asked for.
            response.status = 200;
            response.set_content("<!DOCTYPE html><html><head><title>Sign in</title></head>"
                                 "<body><p>Sign in to the network to continue.</p></body></html>",
                "text/html");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (fault.mode == QLatin1String("zipbomb")) {
            response.status = 200;
            response.set_content(zipBomb(), "application/zip");
            return httplib::Server::HandlerResponse::Handled;
        }
        // "status" mode ends here, and its status defaults to 500.
        response.status = fault.status;
        response.set_content("", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });

    server.set_post_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        if (Loopback::isControlPath(request.path))
            return;
        Fault fault;
        // Halving rounds down, so a 1001-byte body is cut to 500 bytes. A match is counted against
        // `times` even when the body is empty.
        if (take(QString::fromStdString(request.path), true, fault))
            response.body.resize(response.body.size() / 2);
    });
}
