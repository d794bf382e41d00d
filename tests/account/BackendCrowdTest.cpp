#include "ParseBackend.h"

#include "HttpClient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

// What a backend holds for all its clients together, met by a crowd of them:
// the table of addresses that got reset mails. Each test has a backend of
// its own, since it fills what the test run's backend shares.

namespace {

// A request below the mount path, with the app's keys or the master key.
HttpResponse call(const ParseBackend &backend, const QString &method, const QString &path,
    const QByteArray &body = {}, bool asAdministrator = false)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(backend.serverUrl() + path);
    request.headers = { { "X-Parse-Application-Id", backend.applicationId().toUtf8() },
        { "X-Parse-Client-Key", backend.clientKey().toUtf8() }, { "Content-Type", "application/json" } };
    if (asAdministrator)
        request.headers.append({ "X-Parse-Master-Key", backend.masterKey().toUtf8() });
    request.body = body;
    request.timeoutSeconds = 120;
    return HttpClient::request(request);
}

// The same, off the calling thread (the client must not run on the main one).
HttpResponse callAside(const ParseBackend &backend, const QString &method, const QString &path,
    const QByteArray &body = {}, bool asAdministrator = false)
{
    return std::async(std::launch::async, [&] {
        return call(backend, method, path, body, asAdministrator);
    }).get();
}

HttpResponse requestReset(const ParseBackend &backend, const QString &address)
{
    return callAside(backend, QStringLiteral("POST"), QStringLiteral("/requestPasswordReset"),
        QJsonDocument(QJsonObject { { QStringLiteral("email"), address } }).toJson(QJsonDocument::Compact));
}

// No flood of other addresses lifts an address's limit of reset mails
// within its hour: the table of addresses keeps each for its hour, and once
// it is full a further address gets no mail (answered alike). Before, the
// addresses asked for longest ago left the table when it was full, and
// their limits with them.
TEST(BackendCrowdTest, AFloodOfOtherAddressesLiftsNoAddressesResetLimit)
{
    constexpr int kAddresses = 20;
    const std::unique_ptr<ParseBackend> backend
        = ParseBackend::startPrivate({ QStringLiteral("PINLORE_BACKEND_LIMIT_127_0_0_1=0"),
            QStringLiteral("PINLORE_BACKEND_RESET_ADDRESSES=%1").arg(kAddresses) });
    ASSERT_TRUE(backend->isRunning()) << backend->error().toStdString();
    const QString owner = ParseBackend::uniqueAddress(QStringLiteral("owner"));
    const QString early = ParseBackend::uniqueAddress(QStringLiteral("early"));
    const QString late = ParseBackend::uniqueAddress(QStringLiteral("late"));
    for (const QString &address : { owner, early, late }) {
        const HttpResponse made = callAside(*backend, QStringLiteral("POST"), QStringLiteral("/users"),
            QJsonDocument(
                QJsonObject { { QStringLiteral("username"), address }, { QStringLiteral("email"), address },
                    { QStringLiteral("password"), QStringLiteral("flood-pass") } })
                .toJson(QJsonDocument::Compact));
        ASSERT_EQ(made.status, 201) << made.body.toStdString();
    }

    QStringList asked;
    for (int i = 0; i < 3; ++i)
        asked << owner;
    asked << early;
    // More other addresses than the table holds (nobody's: they cost no mail).
    for (int i = 0; i < kAddresses + 5; ++i)
        asked << ParseBackend::uniqueAddress(QStringLiteral("flood"));
    // The owner's limit holds; a new address finds the table full; an address
    // already in it gets its next mail.
    for (int i = 0; i < 3; ++i)
        asked << owner;
    asked << late << early;
    for (const QString &address : asked) {
        const HttpResponse answer = requestReset(*backend, address);
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        ASSERT_EQ(answer.body.trimmed(), "{}");
    }
    // The mails follow the answers in the order asked: by the early
    // address's second, the owner's are all written.
    const QDeadlineTimer deadline(60000);
    while (backend->mailsTo(early, QStringLiteral("passwordReset")) < 2 && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(backend->mailsTo(early, QStringLiteral("passwordReset")), 2);
    EXPECT_EQ(backend->mailsTo(owner, QStringLiteral("passwordReset")), 3);
    EXPECT_EQ(backend->mailsTo(late, QStringLiteral("passwordReset")), 0);
}

} // namespace
