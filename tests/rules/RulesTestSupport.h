#pragma once

#include <gtest/gtest.h>

#include "DatabaseDAO.h"
#include "RulesStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <memory>

// Small helpers shared by the rules tests.
namespace rulestest {

inline QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds a store at path holding the given locations and content version.
inline void buildStore(const QString &path, const QJsonArray &locations, qint64 contentVersion)
{
    auto store = RulesStore::open(path);
    ASSERT_TRUE(store->isOpen());
    DatabaseDAO dao(store);
    for (const QJsonValue location : locations)
        ASSERT_TRUE(dao.createLocation(location));
    ASSERT_TRUE(store->setContentVersion(contentVersion));
}

// The packaged 2023 feed ("2023" of pinlore-content.json in the package).
inline QJsonObject packagedFeed2023(const QString &resources)
{
    return QJsonDocument::fromJson(fileBytes(resources + "/pinlore-content.json"))
        .object()
        .value("2023")
        .toObject();
}

// Fills a store with the locations of the packaged 2023 feed, as the remote
// content does; false when a location could not be stored.
inline bool fillFrom2023Feed(DatabaseDAO &dao, const QString &resources)
{
    for (const QJsonValue location : packagedFeed2023(resources).value("Locations").toArray()) {
        if (!dao.createLocation(location))
            return false;
    }
    return true;
}

} // namespace rulestest
