// The loopback services program: serves the app's outside HTTP services on
// 127.0.0.1 from the sample data in tools/loopback/data, for the tests and as
// the app's embedded default when started by the run command.
//
//   pinlore-loopback [--port N] [--data DIR] [--tls CERT KEY] [--port-file FILE]
//                    [--token-file FILE] [--log-limit N] [--exit-with-parent]
//
// --port 0 (the default) takes a free port. When it is ready the program
// prints "PINLORE_LOOPBACK_PORT=<port>" on standard output (and writes the
// port to --port-file), then serves until SIGINT or SIGTERM.
// The control endpoints need the control token (see LoopbackService.h): the
// one in the environment variable PINLORE_LOOPBACK_TOKEN, else one made at
// start; --token-file writes it to a file of mode 0600. It never appears on
// standard output or a command line.
// --log-limit: the most requests each request log keeps (default 10000).
// --exit-with-parent (tests): a test program that dies without stopping the
// server takes it along, so it cannot hold the test runner's output open.

#include "FaultSwitches.h"
#include "LoopbackService.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::pair<std::string, LoopbackRegistrar>> &registrars()
{
    static std::vector<std::pair<std::string, LoopbackRegistrar>> list;
    return list;
}

// Limits that keep the program safe to leave running: a body larger than
// this is refused unread, a client that sends or reads nothing for the
// time-out is dropped, and enough workers serve that slow clients cannot
// starve the others.
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
constexpr time_t kClientTimeoutSeconds = 5;
constexpr size_t kKeepAliveMaxRequests = 100;
constexpr size_t kWorkerThreads = 128;

std::string g_controlToken;
int g_logLimit = 10000;

std::string makeToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toHex().toStdString();
}

bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    file.write(bytes);
    return file.commit();
}

// The server while it may listen; cleared (under the mutex) once listening
// has ended.
std::mutex g_serverMutex;
httplib::Server *g_server = nullptr;

// Requests between routing and their written answer. A worker handles one
// request at a time, so a flag per thread keeps a request that fails before
// routing (and is logged without being started) from being counted twice.
std::atomic_int g_requestsInFlight { 0 };
thread_local bool t_requestInFlight = false;

void requestFinished()
{
    if (t_requestInFlight) {
        t_requestInFlight = false;
        --g_requestsInFlight;
    }
}

// httplib's workers wait out the keep-alive time-out of an idle connection
// even after the server stops, so a stop would take that long. Once the
// requests in flight are answered nothing is left to finish: the program
// exits, which closes the idle connections at once.
[[noreturn]] void exitOnceAnswered()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kClientTimeoutSeconds);
    while (g_requestsInFlight > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::fflush(nullptr);
    ::_exit(0);
}

// SIGINT and SIGTERM are blocked in every thread and taken here, so that one
// arriving before the server listens is not lost: the server is stopped as
// soon as it runs.
void stopOnSignal(const sigset_t signals)
{
    int signal = 0;
    sigwait(&signals, &signal);
    FaultSwitches::interruptWaits();
    for (;;) {
        {
            std::lock_guard lock(g_serverMutex);
            if (!g_server)
                return;
            if (g_server->is_running()) {
                g_server->stop();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    exitOnceAnswered();
}

int usage()
{
    std::fprintf(stderr,
        "usage: pinlore-loopback [--port N] [--data DIR] [--tls CERT KEY] [--port-file FILE] [--token-file FILE] "
        "[--log-limit N] [--exit-with-parent]\n");
    return 2;
}

} // namespace

LoopbackServiceRegistration::LoopbackServiceRegistration(const char *name, LoopbackRegistrar registrar)
{
    registrars().emplace_back(name, std::move(registrar));
}

QByteArray Loopback::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void Loopback::requestStarted()
{
    if (!t_requestInFlight) {
        t_requestInFlight = true;
        ++g_requestsInFlight;
    }
}

void Loopback::streamStarted()
{
    // The handler runs on the worker that started the request.
    requestFinished();
}

bool Loopback::isControlPath(const std::string &path)
{
    return path != "/_ping" && path.find("/_") != std::string::npos;
}

bool Loopback::hasControlToken(const httplib::Request &request)
{
    const std::string given = request.get_header_value(kControlTokenHeader);
    if (g_controlToken.empty() || given.size() != g_controlToken.size())
        return false;
    // Compared in constant time.
    unsigned char difference = 0;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ g_controlToken[i]);
    return difference == 0;
}

void Loopback::appendToLog(QJsonArray &log, const QJsonValue &entry)
{
    log.append(entry);
    while (log.size() > g_logLimit)
        log.removeFirst();
}

void Loopback::sendFile(httplib::Response &response, const QString &path, const char *contentType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        response.status = 404;
        return;
    }
    response.set_content(file.readAll().toStdString(), contentType);
}

int main(int argc, char **argv)
{
    int port = 0;
    QString dataRoot = QStringLiteral(PINLORE_LOOPBACK_DATA);
    QString certFile;
    QString keyFile;
    QString portFile;
    QString tokenFile;
    bool exitWithParent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto next = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        if (argument == "--port") {
            const char *value = next();
            if (!value)
                return usage();
            port = std::atoi(value);
        } else if (argument == "--data") {
            const char *value = next();
            if (!value)
                return usage();
            dataRoot = QString::fromLocal8Bit(value);
        } else if (argument == "--tls") {
            const char *cert = next();
            const char *key = next();
            if (!cert || !key)
                return usage();
            certFile = QString::fromLocal8Bit(cert);
            keyFile = QString::fromLocal8Bit(key);
        } else if (argument == "--port-file") {
            const char *value = next();
            if (!value)
                return usage();
            portFile = QString::fromLocal8Bit(value);
        } else if (argument == "--token-file") {
            const char *value = next();
            if (!value)
                return usage();
            tokenFile = QString::fromLocal8Bit(value);
        } else if (argument == "--log-limit") {
            const char *value = next();
            g_logLimit = value ? std::atoi(value) : 0;
            if (g_logLimit <= 0)
                return usage();
        } else if (argument == "--exit-with-parent") {
            exitWithParent = true;
        } else {
            return usage();
        }
    }
    // Before any thread starts, so that every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    g_controlToken = qEnvironmentVariable("PINLORE_LOOPBACK_TOKEN").toStdString();
    if (g_controlToken.empty())
        g_controlToken = makeToken();
    if (!tokenFile.isEmpty() && !writePrivateFile(tokenFile, QByteArray::fromStdString(g_controlToken))) {
        std::fprintf(stderr, "pinlore-loopback: cannot write the token file %s\n", tokenFile.toLocal8Bit().constData());
        return 1;
    }

    if (exitWithParent) {
        const pid_t parent = getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have gone before the request took effect.
        if (getppid() != parent)
            return 0;
    }

    std::unique_ptr<httplib::Server> server;
    if (!certFile.isEmpty())
        server = std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(),
                                                      keyFile.toLocal8Bit().constData());
    else
        server = std::make_unique<httplib::Server>();
    if (!server->is_valid()) {
        std::fprintf(stderr, "pinlore-loopback: cannot use the certificate %s\n", certFile.toLocal8Bit().constData());
        return 1;
    }
    server->set_read_timeout(kClientTimeoutSeconds, 0);
    server->set_write_timeout(kClientTimeoutSeconds, 0);
    server->set_keep_alive_timeout(kClientTimeoutSeconds);
    server->set_keep_alive_max_count(kKeepAliveMaxRequests);
    server->set_payload_max_length(kMaxBodyBytes);
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server->set_logger([](const httplib::Request &, const httplib::Response &) { requestFinished(); });

    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "pinlore-loopback: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }

    LoopbackContext context;
    context.dataRoot = dataRoot;
    context.baseUrl = QStringLiteral("%1://127.0.0.1:%2").arg(certFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https")).arg(bound);

    FaultSwitches faults;
    faults.install(*server);
    for (const auto &[name, registrar] : registrars())
        registrar(*server, context);

    {
        std::lock_guard lock(g_serverMutex);
        g_server = server.get();
    }
    std::thread(stopOnSignal, stopSignals).detach();

    if (!portFile.isEmpty()) {
        QSaveFile file(portFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(bound));
            file.commit();
        }
    }
    std::printf("PINLORE_LOOPBACK_PORT=%d\n", bound);
    std::fflush(stdout);
    server->listen_after_bind();
    std::lock_guard lock(g_serverMutex);
    g_server = nullptr;
    return 0;
}
