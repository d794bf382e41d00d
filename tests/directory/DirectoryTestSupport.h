#pragma once

#include "AppConfig.h"
#include "DirectoryKeys.h"
#include "DirectorySettings.h"
#include "HttpClient.h"
#include "LoopbackServerTest.h"
#include "NotificationCenter.h"
#include "Sandbox.h"
#include "ZRDataItem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>

// Tests of the directory against the loopback directory service, each in
// its own sandbox; requests time out after 2 s.
class DirectoryServiceTest : public LoopbackServerTest
{
protected:
    void SetUp() override
    {
        LoopbackServerTest::SetUp();
        if (HasFatalFailure())
            return;
        AppConfig::shared().setOverride(DirectorySettings::kBaseUrl, s_server->baseUrl() + "/directory/");
        AppConfig::shared().setOverride(DirectorySettings::kTimeout, "2");
        ASSERT_TRUE(control("reset"));
    }
    void TearDown() override
    {
        // Screens let go of with deleteLater go now, while the stores they
        // reach in their destructors still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestSandbox::TearDown();
        AppConfig::shared().clearOverrides();
    }

    // The directory service's own switches (see tools/loopback/DirectoryService.cpp).
    bool control(const QString &mode, const QString &endpoint = QString(), int times = 0)
    {
        return s_server
            ->control("POST", "/directory/_control",
                QJsonDocument(QJsonObject { { "mode", mode }, { "endpoint", endpoint }, { "times", times } })
                    .toJson(QJsonDocument::Compact))
            .isSuccess();
    }

    // Every request's path and query as sent, oldest first.
    QStringList rawRequests()
    {
        const HttpResponse response = s_server->control("GET", "/directory/_log");
        QStringList targets;
        for (const QJsonValue &value : QJsonDocument::fromJson(response.body).array())
            targets << value.toString();
        return targets;
    }

    // The endpoint requests served (path only), oldest first.
    QStringList endpointRequests() { return server().requestedPaths("/directory/Quarn-App-Suite/"); }

    static QString suite() { return QStringLiteral("/directory/Quarn-App-Suite/"); }

    // Runs the event loop until `done` holds or the time is up; whether it holds.
    template <typename Done> static bool runEventsUntil(Done done, int milliseconds = 20000)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // Runs the event loop until the refresh reports its end.
    static int waitForSync(int expected = 1, int seconds = 60)
    {
        std::atomic<int> count { 0 };
        int token = 0;
        NotificationCenter::defaultCenter().addObserver(
            &token, DirectoryKeys::kServerSyncDoneNotification, [&](const Notification &) { ++count; });
        const QDeadlineTimer deadline(seconds * 1000);
        while (count < expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A little longer, so that a second notification would show.
        const QDeadlineTimer settle(200);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        NotificationCenter::defaultCenter().removeObserver(&token);
        return count;
    }

    static QString dataPath(const QString &name)
    {
        return QDir(Sandbox::documents()).filePath("data/" + name);
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every file below Documents with its bytes.
    static QMap<QString, QByteArray> documentFiles()
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(Sandbox::documents(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, fileBytes(path));
        }
        return files;
    }
};
