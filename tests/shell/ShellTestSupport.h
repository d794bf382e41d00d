#pragma once

#include "AppConfig.h"
#include "HttpClient.h"
#include "LoopbackServerTest.h"
#include "MainQueue.h"
#include "ShellConfig.h"
#include "SynchronizeManager.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <functional>

// Pumps the main queue and the event loop until the condition holds or the
// time is up; true when it held.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 15000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > milliseconds)
            return false;
        MainQueue::drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Lets whatever is queued run for a while (to show that nothing more happens).
inline void settle(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

// A sandbox with the app's services pointed at one loopback services
// program per test suite. The program's database is put back to the sample
// rule book before each test.
class ShellServerTest : public LoopbackServerTest
{
protected:
    void SetUp() override
    {
        LoopbackServerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(loadDatabase(QStringLiteral("2023"), sampleBook()));
        AppConfig &config = AppConfig::shared();
        config.clearOverrides();
        const QString base = s_server->baseUrl();
        config.setOverride(ShellConfig::kRemoteConfigUrl, base + QStringLiteral("/config/"));
        config.setOverride(ShellConfig::kDatabaseUrl, base + QStringLiteral("/db/"));
        config.setOverride(ShellConfig::kFileStoreUrl, base + QStringLiteral("/storage/"));
        config.setOverride(ShellConfig::kTranslationsUrl, base + QStringLiteral("/translations/"));
        config.setOverride(
            ShellConfig::kTranslationsProjectId, QStringLiteral("0123456789abcdef012345.12345678"));
        config.setOverride(ShellConfig::kTranslationsToken, QStringLiteral("dummy-token"));
        config.setOverride(ShellConfig::kRequestTimeout, QStringLiteral("5"));
    }

    void TearDown() override
    {
        SynchronizeManager::sharedManager().waitUntilIdle(20000);
        settle(20);
        AppConfig::shared().clearOverrides();
        TestSandbox::TearDown();
    }

    // The sample rule book's "2023" object, as the package holds it.
    static QJsonObject sampleBook()
    {
        QFile file(TestPaths::sourceDir() + QStringLiteral("/Resources/pinlore-content.json"));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("2023")).toObject();
    }

    static QJsonObject changedBook()
    {
        QFile file(TestPaths::toolsDir() + QStringLiteral("/loopback/data/shell/content-changed.json"));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("2023")).toObject();
    }

    // Sets a value in the server's database; its observers get it pushed.
    static bool loadDatabase(const QString &path, const QJsonValue &value)
    {
        return s_server
            ->control(QStringLiteral("POST"), QStringLiteral("/db/_control/set?path=") + path,
                value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
            .isSuccess();
    }
};
