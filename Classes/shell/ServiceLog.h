#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

// What the app asked of its outside services (app events, crash reports,
// backend, rating prompt, notification permission, watch, account): kept in
// memory for whoever wants to know, appended as JSON lines to
// Library/Logs/services.jsonl and written to the console. Callers pass no
// secret: only whether one was set. Safe from any thread.
class ServiceLog
{
public:
    struct Entry
    {
        QString service;
        QString call;
        QJsonObject arguments;
    };

    static ServiceLog &shared();

    void record(const QString &service, const QString &call, const QJsonObject &arguments = {});

    std::vector<Entry> entries() const;
    // "service.call" of every entry, in order.
    QStringList calls() const;
    int count(const QString &service, const QString &call) const;

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};
