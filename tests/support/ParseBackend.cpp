/*
 * Finds or starts a backend through backend.sh and reads its connection values from the client.env
 * in its folder. The shared object first asks the script whether the test run's fixture folder is
 * up and attaches to it. Failing that, or after useOwn, it starts one in a new temporary folder,
 * which an atexit handler destroys. Private objects start their own the same way and destroy it in
 * their destructor.
 */
#include "ParseBackend.h"

#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

#ifndef PINLORE_TEST_PARSE_ENVIRONMENT
#error "the test support defines PINLORE_TEST_PARSE_ENVIRONMENT"
#endif

namespace {

// Three minutes, the bound on a "start" run.
constexpr int kStartTimeoutMs = 180000;

// Runs backend.sh with a bounded wait; the output goes to `output`.
// `settings` come on top of the test run's own.
bool runScript(
    const QStringList &arguments, int timeoutMs, QString *output = nullptr, const QStringList &settings = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Started as the test run starts its own (tests/CMakeLists.txt).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The build's settings are split at spaces, so no value may contain one. Each "NAME=value"
    // replaces an earlier one of that name, so `settings` override the build's.
    for (const QString &setting :
        QStringLiteral(PINLORE_TEST_PARSE_ENVIRONMENT).split(QLatin1Char(' ')) + settings)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("bash"), QStringList { ParseBackend::scriptPath() } + arguments);
    // On a timeout the script is killed and the output is replaced by a message. Success needs a
    // normal exit with code 0.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        if (output)
            *output = QStringLiteral("backend.sh did not finish in time");
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Folder of the shared object's own backend, destroyed by destroyOwn at exit; it stays empty while
// the fixture's backend is used.
QString ownDir;
// Read only by the constructor, so useOwn after the first shared() has no effect.
bool ownAsked = false;

void destroyOwn()
{
    if (ownDir.isEmpty())
        return;
    // At exit the Qt application is gone; a plain shell call is enough.
    const QByteArray command = "bash '" + ParseBackend::scriptPath().toLocal8Bit() + "' destroy '"
        + ownDir.toLocal8Bit() + "' >/dev/null 2>&1";
    // The script's output is discarded; only a nonzero status is reported.
    if (std::system(command.constData()) != 0)
        fprintf(stderr, "could not stop the test backend in %s\n", ownDir.toLocal8Bit().constData());
}

} // namespace

QString ParseBackend::scriptPath()
{
    return TestPaths::toolsDir() + QStringLiteral("/parse-server/backend.sh");
}

ParseBackend &ParseBackend::shared()
{
    // Built on the first call. Its destructor leaves the backend alone, since the exit handler
    // removes it.
    static ParseBackend backend;
    return backend;
}

void ParseBackend::useOwn()
{
    ownAsked = true;
}

ParseBackend::ParseBackend()
{
    const QString fixtureDir = TestPaths::parseDir();
    // The status check gets 10 s. If the fixture is down or its client.env is incomplete, a
    // backend of its own is started, and a failure there shows only in error().
    if (!ownAsked && runScript({ QStringLiteral("status"), fixtureDir }, 10000) && attach(fixtureDir))
        return;
    startOwn();
}

ParseBackend::ParseBackend(const QStringList &settings)
    : m_private(true)
{
    // m_private is already set, so this folder is never handed to the exit handler.
    startOwn(settings);
}

std::unique_ptr<ParseBackend> ParseBackend::startPrivate(const QStringList &settings)
{
    return std::unique_ptr<ParseBackend>(new ParseBackend(settings));
}

ParseBackend::~ParseBackend()
{
    // m_dir is set before the start is tried, so a failed start is destroyed too.
    if (m_private && !m_dir.isEmpty())
        runScript({ QStringLiteral("destroy"), m_dir }, 120000);
}

bool ParseBackend::startOwn(const QStringList &settings)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pinlore-parse-XXXXXX"));
    if (!dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The folder must outlive this function; backend.sh destroy removes it later.
    dir.setAutoRemove(false);
    // The shared one goes at exit; a private one with its object.
    if (!m_private) {
        // Recorded before starting, so a half-started backend is still destroyed at exit.
        ownDir = dir.path();
        std::atexit(destroyOwn);
    }
    m_dir = dir.path();
    QString output;
    if (!runScript({ QStringLiteral("start"), dir.path(), QStringLiteral("0") }, kStartTimeoutMs, &output,
            settings)) {
        m_error = output.trimmed();
        return false;
    }
    return attach(dir.path());
}

bool ParseBackend::attach(const QString &dir)
{
    QFile file(dir + QStringLiteral("/client.env"));
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no client.env in %1").arg(dir);
        return false;
    }
    // Unknown keys and lines without "=" are ignored. Values are trimmed, which also drops a
    // trailing carriage return.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
        if (name == "PINLORE_BACKEND_APPLICATION_ID")
            m_applicationId = value;
        else if (name == "PINLORE_BACKEND_CLIENT_KEY")
            m_clientKey = value;
        else if (name == "PINLORE_BACKEND_SERVER_URL")
            m_serverUrl = value;
    }
    m_dir = dir;
    // Running only when all three values were found.
    m_running = !m_applicationId.isEmpty() && !m_clientKey.isEmpty() && !m_serverUrl.isEmpty();
    if (!m_running)
        m_error = QStringLiteral("incomplete client.env in %1").arg(dir);
    return m_running;
}

QString ParseBackend::masterKey() const
{
    QFile file(m_dir + QStringLiteral("/config.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty when the file is missing, is not JSON or has no string masterKey.
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("masterKey")).toString();
}

QList<QJsonObject> ParseBackend::mails() const
{
    QList<QJsonObject> mails;
    QFile file(m_dir + QStringLiteral("/mail.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return mails;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            mails << QJsonDocument::fromJson(line).object();
    }
    return mails;
}

int ParseBackend::mailsTo(const QString &address, const QString &kind) const
{
    const QList<QJsonObject> all = mails();
    return int(std::count_if(all.cbegin(), all.cend(), [&](const QJsonObject &mail) {
        // Addresses must match exactly; an empty kind counts every mail.
        return mail.value(QStringLiteral("to")).toString() == address
            && (kind.isEmpty() || mail.value(QStringLiteral("kind")).toString() == kind);
    }));
}

QString ParseBackend::uniqueAddress(const QString &stem)
{
    // 64 random bits written in base 36, up to 13 digits, make clashes between tests unlikely.
    return QStringLiteral("%1-%2@example.com").arg(stem).arg(QRandomGenerator::global()->generate64(), 0, 36);
}
