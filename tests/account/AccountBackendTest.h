#pragma once

#include "TestSandbox.h"

#include "AppConfig.h"
#include "ParseBackend.h"
#include "ParseConfiguration.h"
#include "ParseService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>

#include <future>
#include <memory>
#include <optional>

// Base of the tests that talk to the real account backend: a fresh sandbox,
// the live account pointed at the test run's parse-server, and helpers that
// wait (bounded) for the service's main-thread callbacks.
class AccountBackendTest : public TestSandbox
{
protected:
    struct Result
    {
        bool success = false;
        ParseError error;
    };

    void SetUp() override
    {
        TestSandbox::SetUp();
        ASSERT_TRUE(useTestBackend()) << ParseBackend::shared().error().toStdString();
    }

public:
    // Points the live account at the test run's backend; false when it is not up.
    static bool useTestBackend()
    {
        ParseBackend &backend = ParseBackend::shared();
        if (!backend.isRunning())
            return false;
        AppConfig &config = AppConfig::shared();
        config.setOverride(ParseSettings::kApplicationId, backend.applicationId());
        config.setOverride(ParseSettings::kClientKey, backend.clientKey());
        config.setOverride(ParseSettings::kServerUrl, backend.serverUrl());
        return true;
    }

    // Signs a user up through the service and waits for the answer.
    static Result signUp(const QString &address, const QString &password)
    {
        return await(
            [&](auto block) { ParseService::sharedInstance().signUpWithUser(address, password, block); });
    }

protected:

    void TearDown() override
    {
        ParseService::sharedInstance().waitForDone();
        TestSandbox::TearDown();
    }

    // A new launch of the app on the same sandbox: fresh shared instances.
    void relaunch()
    {
        ParseService::sharedInstance().waitForDone();
        AccountBackendTest::SetUp();
    }

    static ParseConfiguration liveConfiguration() { return ParseConfiguration::liveAccount(); }

    // Runs blocking client work on a worker thread, as the app does.
    template <typename Work> static auto offMain(Work work)
    {
        return std::async(std::launch::async, work).get();
    }

    // Runs the event loop until `done` holds; false after `ms`.
    template <typename Done> static bool waitUntil(Done done, int ms = 30000)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Outside an event loop, deleteLater is only carried out on request.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    // Calls an operation of ParseService that answers (success, error) and
    // waits for its answer. An answer that comes after the wait gave up
    // lands in memory the block still owns, not in a finished stack frame.
    template <typename Call> static Result await(Call call)
    {
        const auto result = std::make_shared<std::optional<Result>>();
        call([result](bool success, const ParseError &error) { *result = Result { success, error }; });
        EXPECT_TRUE(waitUntil([&] { return result->has_value(); })) << "no answer from the backend";
        return result->value_or(
            Result { false, { ParseError::kConnectionFailed, QStringLiteral("no answer") } });
    }

    static Result logIn(const QString &address, const QString &password)
    {
        return await([&](auto block) { ParseService::sharedInstance().logInUser(address, password, block); });
    }

    // The user's own record as the server keeps it, read through a log-in
    // of a separate client (users are private: only a session sees its record).
    static QJsonObject recordOf(const QString &username, const QString &password)
    {
        ParseClient client;
        client.configure(liveConfiguration());
        const ParseReply reply = offMain([&] { return client.logIn(username.toLower(), password); });
        EXPECT_TRUE(reply.ok()) << reply.error.message.toStdString();
        return reply.object;
    }
};
