#pragma once

#include <httplib.h>

#include <QJsonArray>
#include <QString>

#include <mutex>
#include <vector>

// Failure modes for every service, chosen per path prefix through (like every
// control endpoint, with the control token; see LoopbackService.h)
//   POST /_control/fault   {"prefix": "/directory/", "mode": "...", "status": 500,
//                           "delayMs": 3000, "times": 1}
//   POST /_control/reset   (clears faults and the request log)
//   GET  /_control/requests (the request log: [{"method","path","query"}...] in arrival order)
// Modes: "status" (answers with `status` and an empty body), "slow" (waits
// `delayMs`, then answers normally), "silent" (holds the connection for
// `delayMs`, default 120 s, and closes it without an answer), "truncate"
// (sends the first half of the normal body), "empty" (a 200 with an empty
// body), "zipbomb" (a 200 whose body is a small zip archive of 64 MiB of
// zeros, see ZipBomb.h), "endless" (a 200 whose chunked body never ends),
// "huge_length" (a 200 promising a Content-Length of 64 GiB, then sending
// until the client leaves), "gzip_bomb" (a 200 of about 256 KB gzip that
// inflates to 256 MiB), "html" (a 200 with an HTML page, as a captive portal
// answers). `times` limits how many requests the fault hits (0:
// until reset).
// Threads: every method is called from the server's worker threads.
class FaultSwitches
{
public:
    void install(httplib::Server &server);
    // Ends every wait of "slow" and "silent" (the program is stopping).
    // Safe from a signal handler.
    static void interruptWaits();

private:
    struct Fault
    {
        QString prefix;
        QString mode;
        int status = 500;
        int delayMs = 0;
        int times = 0;
    };

    // The first fault that applies to the path (and counts it): a
    // truncation when `truncation`, else any other mode.
    bool take(const QString &path, bool truncation, Fault &fault);

    std::mutex m_mutex;
    std::vector<Fault> m_faults;
    QJsonArray m_requests;
};
