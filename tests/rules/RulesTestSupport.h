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

} // namespace rulestest
