/*
 * Records service calls. Each record is kept in memory, echoed to the console and appended as one
 * compact JSON line to Library/Logs/services.jsonl. Readers copy or scan the in-memory list under
 * the same mutex.
 */
#include "ServiceLog.h"

#include "Console.h"
#include "AtomicFile.h"
#include "Sandbox.h"
#include "SharedInstance.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

ServiceLog &ServiceLog::shared()
{
    static SharedInstance<ServiceLog> instance;
    return instance.get([] { return std::make_unique<ServiceLog>(); });
}

void ServiceLog::record(const QString &service, const QString &call, const QJsonObject &arguments)
{
    QJsonObject line { { QStringLiteral("service"), service }, { QStringLiteral("call"), call } };
    // The arguments key is left out when empty, giving for example
    // {"service":"ratingPrompt","call":"appLaunched"}.
    if (!arguments.isEmpty())
        line.insert(QStringLiteral("arguments"), arguments);
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);

    // One lock covers the list, the console and the file, so concurrent records land in the same
    // order in all three.
    std::lock_guard lock(m_mutex);
    m_entries.push_back({ service, call, arguments });
    Console::detail(lcServices, QString::fromUtf8(text));
    const QString folder = Sandbox::library() + QStringLiteral("/Logs");
    // Made on every call, so the log still lands if the folder was removed meanwhile.
    QDir().mkpath(folder);
    AtomicFile::append(folder + QStringLiteral("/services.jsonl"), text + '\n'); // reports a failure
}

std::vector<ServiceLog::Entry> ServiceLog::entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

QStringList ServiceLog::calls() const
{
    std::lock_guard lock(m_mutex);
    QStringList list;
    for (const Entry &entry : m_entries)
        list.append(entry.service + QLatin1Char('.') + entry.call);
    return list;
}

int ServiceLog::count(const QString &service, const QString &call) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    // The comparison adds 0 or 1 per entry.
    for (const Entry &entry : m_entries)
        n += entry.service == service && entry.call == call;
    return n;
}
