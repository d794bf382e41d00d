/*
 * Tests ParseService's account calls against the test backend that AccountBackendTest provides.
 * The calls covered are sign-up, log-in, log-out, password reset, the address check, e-mail
 * change, the country update and the choice between the live and content clients. await turns an
 * asynchronous call into a Result, blocking client requests run through offMain, and recordOf
 * reads the stored user back from the server. relaunch starts the service again from what it kept
 * on disk. A DelayingProxy or a silent local server plays a slow or absent backend.
 */
#include "AccountBackendTest.h"

#include "AccountDefaults.h"
#include "DelayingProxy.h"
#include "DeviceInfo.h"
#include "Keychain.h"
#include "SingletonRegistry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>

namespace {

const QString kPassword = QStringLiteral("fairway-42");

class ParseServiceTest : public AccountBackendTest
{
protected:
    static bool isAvailable(const QString &address, ParseError *error = nullptr)
    {
        // await passes the block to the call and returns its answer as a Result. The error is
        // copied out only when a pointer is given.
        const Result answer = await(
            [&](auto block) { ParseService::sharedInstance().checkUserAvailaleOrNot(address, block); });
        if (error)
            *error = answer.error;
        return answer.success;
    }

    // Points the live client at the test backend through a proxy that
    // holds each request for `delay`.
    static std::unique_ptr<DelayingProxy> delayedBackend(std::chrono::milliseconds delay)
    {
        const QUrl backend(liveConfiguration().serverUrl);
        // The proxy forwards to the backend's port after holding each request for delay. The live
        // client is pointed at the proxy, keeping the backend's path. The caller keeps the
        // returned proxy for as long as requests should pass through it.
        auto proxy = std::make_unique<DelayingProxy>(quint16(backend.port()), delay);
        ParseService::sharedInstance().client().configure(
            { liveConfiguration().applicationId, liveConfiguration().clientKey,
                QStringLiteral("http://127.0.0.1:%1%2").arg(proxy->port()).arg(backend.path()) });
        return proxy;
    }

    static Result changeEmail(const QString &newAddress, const QString &password)
    {
        return await(
            [&](auto block) { ParseService::sharedInstance().updateUser(newAddress, password, block); });
    }

    static Result updateCountry(const QString &userId)
    {
        return await([&](auto block) {
            ParseService::sharedInstance().updateUserCountryAndLanguageForUser(userId, block);
        });
    }

    // Registers a fresh user (the service is then logged in as it) and
    // stores its id as the app does.
    QString registerUser(const QString &stem)
    {
        const QString address = ParseBackend::uniqueAddress(stem);
        // signUp leaves the service logged in as the new user. The id is stored in the form it was
        // typed, as the app stores it.
        EXPECT_TRUE(signUp(address, kPassword).success);
        AccountDefaults::setUserId(address);
        return address;
    }
};

TEST_F(ParseServiceTest, SignUpStoresTheAddressLowerCasedWithCountryAndLanguage)
{
    const QString typed = ParseBackend::uniqueAddress(QStringLiteral("New.Golfer"));
    const Result result = signUp(typed, kPassword);
    ASSERT_TRUE(result.success) << result.error.message.toStdString();
    EXPECT_TRUE(ParseService::sharedInstance().client().isAuthenticated());

    // The typed address has capitals, but both username and email are stored lower-cased, so the
    // record is read under the lower-cased form. Country and language come from the device facts
    // the fixture set.
    const QJsonObject record = recordOf(typed.toLower(), kPassword);
    EXPECT_EQ(record.value("username").toString(), typed.toLower());
    EXPECT_EQ(record.value("email").toString(), typed.toLower());
    EXPECT_EQ(record.value("sCountryName").toString(), QStringLiteral("United Kingdom"));
    EXPECT_EQ(record.value("sLanguageCode").toString(), QStringLiteral("en-GB"));
}

TEST_F(ParseServiceTest, SignUpOfATakenAddressAnswersCode202WhateverItsCapitals)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("taken"));
    ASSERT_TRUE(signUp(address, kPassword).success);
    // The same address in capitals is still refused with kUsernameTaken, because the stored name
    // is lower-cased.
    const Result again = signUp(address.toUpper(), QStringLiteral("other-one"));
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.error.code, ParseError::kUsernameTaken);
}

TEST_F(ParseServiceTest, SignUpWithoutARegionStoresNoCountry)
{
    DeviceFacts device = DeviceInfo::current();
    device.countryCode.clear();
    device.countryName.clear();
    // Without a region the record gets no sCountryName field at all, while the language is still
    // stored.
    DeviceInfo::setCurrent(device);
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("noregion"));
    ASSERT_TRUE(signUp(address, kPassword).success);
    const QJsonObject record = recordOf(address, kPassword);
    EXPECT_FALSE(record.contains("sCountryName"));
    EXPECT_EQ(record.value("sLanguageCode").toString(), QStringLiteral("en-GB"));
}

TEST_F(ParseServiceTest, LogInAnswersByCodeForRightWrongAndUnknown)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("login"));
    ASSERT_TRUE(signUp(address, kPassword).success);
    ParseService::sharedInstance().logout();
    EXPECT_FALSE(ParseService::sharedInstance().client().isAuthenticated());

    const Result wrong = logIn(address, QStringLiteral("not-it"));
    EXPECT_FALSE(wrong.success);
    // A wrong password answers kObjectNotFound and leaves the client logged out.
    EXPECT_EQ(wrong.error.code, ParseError::kObjectNotFound);
    EXPECT_FALSE(ParseService::sharedInstance().client().isAuthenticated());

    // The server does not tell an unknown address from a wrong password.
    const Result unknown = logIn(ParseBackend::uniqueAddress(QStringLiteral("nobody")), kPassword);
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(unknown.error.code, ParseError::kObjectNotFound);

    // Logging in with capitals works, and the current user then holds the lower-cased name.
    const Result right = logIn(address.toUpper(), kPassword);
    EXPECT_TRUE(right.success) << right.error.message.toStdString();
    EXPECT_TRUE(right.error.message.isEmpty());
    ASSERT_TRUE(ParseService::sharedInstance().client().currentUser().has_value());
    EXPECT_EQ(ParseService::sharedInstance().client().currentUser()->username, address.toLower());
}

TEST_F(ParseServiceTest, SessionIsKeptInAPrivateFileAcrossLaunchesAndEndedByLogout)
{
    // Captures console output so the end of the test can check that neither the session token nor
    // the password was ever written there.
    ConsoleCapture console;
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("session"));
    ASSERT_TRUE(signUp(address, kPassword).success);
    const ParseUser user = ParseService::sharedInstance().client().currentUser().value();

    QFile file(Keychain::path());
    ASSERT_TRUE(file.exists());
    // The session file must have no read or write bits for group or others.
    EXPECT_EQ(
        file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        0);

    // relaunch has only the session file to go on, so being logged in afterwards shows the session
    // was restored from it.
    relaunch();
    ParseClient &client = ParseService::sharedInstance().client();
    ASSERT_TRUE(client.isAuthenticated());
    EXPECT_EQ(client.currentUser()->objectId, user.objectId);
    // The kept session still works on the server.
    const ParseReply me = offMain([&] { return client.request("GET", "users/me"); });
    EXPECT_TRUE(me.ok()) << me.error.message.toStdString();

    ParseService::sharedInstance().logout();
    EXPECT_FALSE(client.isAuthenticated());
    // waitForDone lets the log-out reach the server before relaunch. Starting logged out
    // afterwards shows the kept session was removed as well.
    ParseService::sharedInstance().waitForDone();
    relaunch();
    EXPECT_FALSE(ParseService::sharedInstance().client().isAuthenticated());

    // The server ended the session too.
    ParseClient stale;
    stale.configure(liveConfiguration());
    // A client given the old user's session token is answered kInvalidSessionToken and drops the
    // session.
    stale.setCurrentUser(user);
    const ParseReply after = offMain([&] { return stale.request("GET", "users/me"); });
    EXPECT_EQ(after.error.code, ParseError::kInvalidSessionToken);
    EXPECT_FALSE(stale.isAuthenticated());

    for (const QString &line : console.lines()) {
        EXPECT_FALSE(line.contains(user.sessionToken));
        EXPECT_FALSE(line.contains(kPassword));
    }
}

TEST_F(ParseServiceTest, PasswordResetAnswersTheSameForKnownAndUnknownAddresses)
{
    const QString address = ParseBackend::uniqueAddress(QStringLiteral("Reset"));
    ASSERT_TRUE(signUp(address, kPassword).success);
    const QString unknownAddress = ParseBackend::uniqueAddress(QStringLiteral("unknown"));
    // Both addresses get success, so the answer alone does not show whether an address is
    // registered.
    const Result unknown = await(
        [&](auto block) { ParseService::sharedInstance().resetPasswordForID(unknownAddress, block); });
    EXPECT_TRUE(unknown.success);
    const Result known = await(
        [&](auto block) { ParseService::sharedInstance().resetPasswordForID(address.toUpper(), block); });
    EXPECT_TRUE(known.success) << known.error.message.toStdString();

    // The server mails after its answer; the unknown address was asked for
    // first, so its reset is decided by the time the known one's mail is out.
    const auto mailsToKnown
        = [&] { return ParseBackend::shared().mailsTo(address.toLower(), QStringLiteral("passwordReset")); };
    // The mail goes to the lower-cased form of the address, and exactly one reset mail is sent to
    // it.
    ASSERT_TRUE(waitUntil([&] { return mailsToKnown() > 0; }));
    EXPECT_EQ(mailsToKnown(), 1);
    for (const QJsonObject &mail : ParseBackend::shared().mails())
        EXPECT_NE(mail.value("to").toString(), unknownAddress);
}

TEST_F(ParseServiceTest, AvailabilityCheckSeesTheOwnAddressOnlyAndNoServerAsNo)
{
    // registerUser logs in as each user in turn, so "mine" is the session's user when the checks
    // run.
    const QString other = registerUser(QStringLiteral("other"));
    const QString mine = registerUser(QStringLiteral("Mine"));
    // True means the address was found. It is found even in capitals, but only for the logged-in
    // user's own record.
    EXPECT_TRUE(isAvailable(mine.toUpper()));
    // Users are private: another user's record is not shown to this session.
    EXPECT_FALSE(isAvailable(other));
    EXPECT_FALSE(isAvailable(ParseBackend::uniqueAddress(QStringLiteral("free"))));

    QTcpServer closed;
    // Listening and then closing yields a local port with nothing behind it, so the request cannot
    // connect.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ParseService::sharedInstance().client().configure({ liveConfiguration().applicationId,
        liveConfiguration().clientKey, QStringLiteral("http://127.0.0.1:%1/parse").arg(port) });
    // No server is no answer: NO, with the failure, not a plain "not in use".
    ParseError error;
    // A failed connection answers false with kConnectionFailed, unlike the false of an unused
    // address.
    EXPECT_FALSE(isAvailable(mine, &error));
    EXPECT_EQ(error.code, ParseError::kConnectionFailed);
    ParseError none;
    ParseService::sharedInstance().client().configure(liveConfiguration());
    // Back on the live backend, a free address answers false with no error attached.
    EXPECT_FALSE(isAvailable(ParseBackend::uniqueAddress(QStringLiteral("free")), &none));
    EXPECT_FALSE(none.isError());
}

// A log-out while a log-in (or an e-mail change, which logs in again) is
// still on its way outranks it: the late answer brings no session back,
// neither in memory nor in the kept session file.
TEST_F(ParseServiceTest, LogoutOutranksALogInAnsweredLate)
{
    // The test starts logged out, with that log-out already finished on the server.
    const QString address = registerUser(QStringLiteral("late"));
    ParseService::sharedInstance().logout();
    ParseService::sharedInstance().waitForDone();

    struct Case
    {
        const char *label;
        std::function<void(ParseService::ResultBlock)> start;
    };
    const Case cases[] = {
        { "log-in",
            [&](auto block) { ParseService::sharedInstance().logInUser(address, kPassword, block); } },
        { "e-mail change",
            [&](auto block) {
                ParseService::sharedInstance().updateUser(
                    ParseBackend::uniqueAddress(QStringLiteral("moved")), kPassword, block);
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new proxy for each case holds every request 800 ms, long enough to log out while the
        // answer is still pending.
        const std::unique_ptr<DelayingProxy> proxy = delayedBackend(std::chrono::milliseconds(800));
        const auto result = std::make_shared<std::optional<Result>>();
        c.start([result](bool success, const ParseError &error) { *result = Result { success, error }; });
        // The log-out is sent only once the proxy has the request, so it surely falls inside the
        // pending call.
        ASSERT_TRUE(waitUntil([&] { return proxy->arrived() > 0; }, 10000));
        ParseService::sharedInstance().logout();
        ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
        // The late answer is reported as a failure and sets no session in memory.
        EXPECT_FALSE((*result)->success);
        EXPECT_FALSE(ParseService::sharedInstance().client().isAuthenticated());
        ParseService::sharedInstance().waitForDone();
        // Doing relaunch after waitForDone shows the late answer did not write a session to the
        // file either.
        relaunch();
        EXPECT_FALSE(ParseService::sharedInstance().client().isAuthenticated());
    }
}

TEST_F(ParseServiceTest, EmailChangeNeedsThePasswordAndMovesTheLogIn)
{
    const QString old = registerUser(QStringLiteral("old"));
    const QString typed = ParseBackend::uniqueAddress(QStringLiteral("New.Address"));

    // A wrong password fails and leaves the stored username unchanged.
    const Result wrong = changeEmail(typed, QStringLiteral("wrong"));
    EXPECT_FALSE(wrong.success);
    EXPECT_EQ(recordOf(old, kPassword).value("username").toString(), old);

    const Result empty = changeEmail(typed, QString());
    EXPECT_FALSE(empty.success);

    // With the right password, username and email both move to the lower-cased new address, and
    // the current user follows.
    const Result changed = changeEmail(typed, kPassword);
    ASSERT_TRUE(changed.success) << changed.error.message.toStdString();
    const QJsonObject record = recordOf(typed.toLower(), kPassword);
    EXPECT_EQ(record.value("username").toString(), typed.toLower());
    EXPECT_EQ(record.value("email").toString(), typed.toLower());
    EXPECT_EQ(ParseService::sharedInstance().client().currentUser()->username, typed.toLower());

    ParseClient client;
    client.configure(liveConfiguration());
    // A separate client confirms the old address no longer logs in.
    EXPECT_EQ(offMain([&] { return client.logIn(old, kPassword); }).error.code, ParseError::kObjectNotFound);
}

TEST_F(ParseServiceTest, EmailChangeToAnotherUsersAddressIsRefusedAsTaken)
{
    const QString taken = registerUser(QStringLiteral("holder"));
    registerUser(QStringLiteral("mover"));
    const Result result = changeEmail(taken.toUpper(), kPassword);
    EXPECT_FALSE(result.success);
    // The server may refuse either as a taken username or as a taken email, so both codes are
    // accepted.
    EXPECT_TRUE(
        result.error.code == ParseError::kUsernameTaken || result.error.code == ParseError::kEmailTaken)
        << result.error.code;
}

TEST_F(ParseServiceTest, CountryAndLanguageAreFilledOnlyWhenOneIsMissing)
{
    // Registered on a device that gave only a language.
    DeviceFacts device = DeviceInfo::current();
    // The device gives a language but no country, so the registered record has no sCountryName.
    device.countryName.clear();
    DeviceInfo::setCurrent(device);
    const QString address = registerUser(QStringLiteral("Country"));
    EXPECT_FALSE(recordOf(address, kPassword).contains("sCountryName"));

    device.countryName = QStringLiteral("Danmark");
    device.preferredLanguages = { QStringLiteral("da-DK") };
    DeviceInfo::setCurrent(device);
    // One missing field is enough for the update to write both the country and the device's new
    // language. The upper-cased id still finds the user.
    EXPECT_TRUE(updateCountry(address.toUpper()).success);
    QJsonObject record = recordOf(address, kPassword);
    EXPECT_EQ(record.value("sCountryName").toString(), QStringLiteral("Danmark"));
    EXPECT_EQ(record.value("sLanguageCode").toString(), QStringLiteral("da-DK"));

    // Both filled: nothing changes.
    device.countryName = QStringLiteral("Sverige");
    DeviceInfo::setCurrent(device);
    // With both fields present, the update answers false and the stored country stays as it was.
    EXPECT_FALSE(updateCountry(address).success);
    EXPECT_EQ(recordOf(address, kPassword).value("sCountryName").toString(), QStringLiteral("Danmark"));

    // An id that matches no user also answers false.
    EXPECT_FALSE(updateCountry(ParseBackend::uniqueAddress(QStringLiteral("nobody"))).success);
}

TEST_F(ParseServiceTest, CountryUpdateAtLaunchUsesTheKeptSession)
{
    DeviceFacts device = DeviceInfo::current();
    device.countryName.clear();
    DeviceInfo::setCurrent(device);
    const QString address = registerUser(QStringLiteral("launch"));

    // After relaunch, the update has only the session kept in the file and the id in
    // AccountDefaults to work with.
    relaunch();
    device.countryName = QStringLiteral("Norge");
    DeviceInfo::setCurrent(device);
    EXPECT_TRUE(updateCountry(AccountDefaults::userId()).success);
    EXPECT_EQ(recordOf(address, kPassword).value("sCountryName").toString(), QStringLiteral("Norge"));
}

TEST_F(ParseServiceTest, SecondAccountIsItsOwnClientAndLeavesTheLiveOneAlone)
{
    // The overrides give the content client its own application id, client key and server address.
    AppConfig::shared().setOverride(ParseSettings::kContentApplicationId, QStringLiteral("content-app"));
    AppConfig::shared().setOverride(ParseSettings::kContentClientKey, QStringLiteral("content-key"));
    AppConfig::shared().setOverride(
        ParseSettings::kContentServerUrl, QStringLiteral("http://127.0.0.1:9/content/"));
    ParseService &service = ParseService::sharedInstance();

    // With the flag false, setParseApplicationIdAndClientKey makes the content client active. Its
    // server URL loses the trailing slash, and the live client's configuration stays untouched.
    service.setIsTarnwickAccount(false);
    service.setParseApplicationIdAndClientKey();
    EXPECT_EQ(&service.activeClient(), &service.contentClient());
    EXPECT_EQ(
        service.contentClient().configuration().serverUrl, QStringLiteral("http://127.0.0.1:9/content"));
    EXPECT_EQ(service.client().configuration(), liveConfiguration());

    // Setting the flag back makes the live client active again, still pointed at the test backend.
    service.setIsTarnwickAccount(true);
    service.setParseApplicationIdAndClientKey();
    EXPECT_EQ(&service.activeClient(), &service.client());
    EXPECT_EQ(service.client().configuration().serverUrl, ParseBackend::shared().serverUrl());
}

TEST_F(ParseServiceTest, ServerThatNeverAnswersFailsAfterTheTimeOut)
{
    // Accepts connections (the kernel's backlog) and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ParseClient client;
    client.configure({ QStringLiteral("app"), QStringLiteral("key"),
        QStringLiteral("http://127.0.0.1:%1/parse").arg(silent.serverPort()) });
    // With a 1-second timeout, the log-in must fail with kConnectionFailed well within 10 s and
    // leave the client logged out.
    client.setTimeoutSeconds(1);
    QElapsedTimer elapsed;
    elapsed.start();
    const ParseReply reply = offMain([&] { return client.logIn(QStringLiteral("a@b.cd"), kPassword); });
    EXPECT_EQ(reply.error.code, ParseError::kConnectionFailed);
    EXPECT_LT(elapsed.elapsed(), 10000);
    EXPECT_FALSE(client.isAuthenticated());
}

} // namespace
