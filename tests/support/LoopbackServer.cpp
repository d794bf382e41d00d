/*
 * Runs the loopback test server as a child process and drives it over its control endpoints. start
 * launches the program with TLS on port 0, hands it a fresh random token through its environment,
 * and reads the chosen port from its standard output. control, setFault, reset, requests and
 * requestedPaths all send that token and need a successful start first; until then baseUrl carries
 * port 0. stop, also run by start and by the destructor, ends the process and clears the port.
 */
#include "LoopbackServer.h"
#include "TestPaths.h"

#include "HttpClient.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRandomGenerator>

LoopbackServer::~LoopbackServer()
{
    stop();
}

QString LoopbackServer::programPath()
{
    return TestPaths::buildDir() + QStringLiteral("/tools/loopback/pinlore-loopback");
}

QString LoopbackServer::caFile()
{
    return TestPaths::buildDir() + QStringLiteral("/tools/loopback/tls/ca.pem");
}

bool LoopbackServer::start(const QString &dataRoot, const QStringList &extraArguments)
{
    // Stopping first means a second start replaces the running server, and it zeroes m_port, which
    // the check after the read loop relies on.
    stop();
    const QString tls = TestPaths::buildDir() + QStringLiteral("/tools/loopback/tls/");
    QStringList arguments { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tls"),
                            tls + QStringLiteral("server.pem"), tls + QStringLiteral("server.key"),
                            QStringLiteral("--exit-with-parent") };
    if (!dataRoot.isEmpty())
        arguments << QStringLiteral("--data") << dataRoot;
    arguments << extraArguments;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The control token travels in the program's environment, never on its
    // command line.
    m_token = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PINLORE_LOOPBACK_TOKEN"), QString::fromLatin1(m_token));
    m_process->setProcessEnvironment(environment);
    m_process->start(programPath(), arguments);
    if (!m_process->waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(10000);
    QByteArray output;
    // Output gathers across reads because the port line may arrive in pieces; for
    // "PINLORE_LOOPBACK_PORT=41234\n", at is 0 and end is 27, so the 5 characters from 22 give
    // 41234.
    while (!deadline.hasExpired()) {
        if (!m_process->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        output += m_process->readAllStandardOutput();
        const qsizetype at = output.indexOf("PINLORE_LOOPBACK_PORT=");
        const qsizetype end = output.indexOf('\n', at);
        if (at >= 0 && end > at) {
            m_port = output.mid(at + 22, end - at - 22).toInt();
            break;
        }
    }
    // No whole port line within the 10 seconds, or output ending first, counts as a failed start
    // and ends the process.
    if (m_port <= 0) {
        stop();
        return false;
    }
    // The CA path is exported only once a port is known, so a failed start does not set it.
    qputenv("PINLORE_HTTP_CA_FILE", caFile().toLocal8Bit());
    return true;
}

void LoopbackServer::stop()
{
    if (m_process) {
        // The server would wait for connections kept open for reuse.
        HttpClient::closeIdleConnections();
        m_process->terminate();
        // A polite terminate gets 5 seconds before a kill.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }
    m_port = 0;
}

bool LoopbackServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString LoopbackServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

HttpResponse LoopbackServer::control(const QString &method, const QString &pathAndQuery, const QByteArray &body) const
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(baseUrl() + pathAndQuery);
    // Every control request carries this start's token.
    request.headers.append({ "X-Pinlore-Control-Token", m_token });
    // As JSON, not as a form (whose bodies the server caps at 8 KB).
    if (!body.isEmpty())
        request.headers.append({ QByteArray("Content-Type"), QByteArray("application/json") });
    request.body = body;
    // A body goes as is; an empty body leaves out the Content-Type header.
    request.timeoutSeconds = 10;
    return HttpClient::request(request);
}

bool LoopbackServer::setFault(const QString &prefix, const QString &mode, int status, int delayMs, int times)
{
    QJsonObject fault { { QStringLiteral("prefix"), prefix }, { QStringLiteral("mode"), mode },
                        { QStringLiteral("status"), status }, { QStringLiteral("delayMs"), delayMs },
                        { QStringLiteral("times"), times } };
    // True only when the server answers the fault with a success status.
    return control(QStringLiteral("POST"), QStringLiteral("/_control/fault"),
        QJsonDocument(fault).toJson(QJsonDocument::Compact))
        .isSuccess();
}

bool LoopbackServer::reset()
{
    return control(QStringLiteral("POST"), QStringLiteral("/_control/reset")).isSuccess();
}

QJsonArray LoopbackServer::requests() const
{
    // An answer that is not a JSON array, or a failed request, gives an empty array.
    return QJsonDocument::fromJson(control(QStringLiteral("GET"), QStringLiteral("/_control/requests")).body).array();
}

QStringList LoopbackServer::requestedPaths(const QString &prefix) const
{
    QStringList paths;
    // An empty prefix keeps every path, in the order the server lists them.
    for (const QJsonValue &entry : requests()) {
        const QString path = entry.toObject().value(QStringLiteral("path")).toString();
        if (path.startsWith(prefix))
            paths << path;
    }
    return paths;
}
