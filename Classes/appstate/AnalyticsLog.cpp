/*
 * Turns each analytics event into one compact JSON line stamped with the UTC time and appends it
 * to a log file in the sandbox's library, echoing it to the console. A mutex serialises the echo
 * and the write.
 */
#include "AnalyticsLog.h"

#include "AtomicFile.h"
#include "Console.h"
#include "Sandbox.h"
#include "SharedInstance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

AnalyticsLog &AnalyticsLog::shared()
{
    static SharedInstance<AnalyticsLog> instance;
    return instance.get([] { return std::make_unique<AnalyticsLog>(); });
}

QString AnalyticsLog::path()
{
    return QDir(Sandbox::library()).filePath(QStringLiteral("Logs/analytics.jsonl"));
}

void AnalyticsLog::logEvent(const QString &name, const QVariantMap &parameters)
{
    const QJsonObject params = QJsonObject::fromVariantMap(parameters);
    QJsonObject line;
    line.insert(QStringLiteral("event"), name);
    line.insert(QStringLiteral("parameters"), params);
    line.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    // The JSON is built before the lock is taken, so only the console echo, the directory creation
    // and the append run one thread at a time.
    const QByteArray json = QJsonDocument(line).toJson(QJsonDocument::Compact);

    std::lock_guard lock(m_mutex);
    Console::detail(lcAnalytics,
        QStringLiteral("Analytics: %1 %2")
            .arg(name, QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact))));
    const QString file = path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    AtomicFile::append(file, json + '\n'); // reports a failure
}
