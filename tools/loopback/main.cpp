// The loopback services program: serves the app's outside HTTP services on
// 127.0.0.1 from the sample data in tools/loopback/data, for the tests and as
// the app's embedded default when started by the run command.
//
//   pinlore-loopback [--port N] [--data DIR] [--tls CERT KEY] [--port-file FILE]
//                    [--exit-with-parent]
//
// --port 0 (the default) takes a free port. When it is ready the program
// prints "PINLORE_LOOPBACK_PORT=<port>" on standard output (and writes the
// port to --port-file), then serves until SIGINT or SIGTERM.
// --exit-with-parent (tests): a test program that dies without stopping the
// server takes it along, so it cannot hold the test runner's output open.

#include "FaultSwitches.h"
#include "LoopbackService.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<std::string, LoopbackRegistrar>> &registrars()
{
    static std::vector<std::pair<std::string, LoopbackRegistrar>> list;
    return list;
}

httplib::Server *g_server = nullptr;

void stopOnSignal(int)
{
    FaultSwitches::interruptWaits();
    if (g_server)
        g_server->stop();
}

int usage()
{
    std::fprintf(stderr, "usage: pinlore-loopback [--port N] [--data DIR] [--tls CERT KEY] [--port-file FILE] [--exit-with-parent]\n");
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
        } else if (argument == "--exit-with-parent") {
            exitWithParent = true;
        } else {
            return usage();
        }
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
    server->set_read_timeout(30, 0);
    server->set_write_timeout(30, 0);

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

    g_server = server.get();
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);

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
    return 0;
}
