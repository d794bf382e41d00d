#include "ParseService.h"

#include "AccountDefaults.h"
#include "DeviceInfo.h"
#include "Executor.h"
#include "MainQueue.h"
#include "SharedInstance.h"
#include "SyncAccount.h"

#include <QJsonArray>
#include <QThread>

namespace {

const QString kCountryField = QStringLiteral("sCountryName");
const QString kLanguageField = QStringLiteral("sLanguageCode");
const QString kUsernameField = QStringLiteral("username");
const QString kEmailField = QStringLiteral("email");

// Case mapping without the locale: "I" is "i" under every language.
QString lowerCased(const QString &address)
{
    return address.toLower();
}

void callBack(const ParseService::ResultBlock &block, bool success, const ParseError &error)
{
    if (block)
        MainQueue::async([block, success, error] { block(success, error); });
}

} // namespace

ParseService &ParseService::sharedInstance()
{
    static SharedInstance<ParseService> shared;
    return shared.get([] {
        auto service = std::make_unique<ParseService>();
        // The live account is ready before the first account operation.
        service->m_live->configure(ParseConfiguration::liveAccount());
        return service;
    });
}

ParseService::ParseService() = default;

ParseService::~ParseService()
{
    // Work on its way holds the clients; its requests stop now.
    m_work.requestStop();
}

void ParseService::runInBackground(std::function<void(ParseClient &live)> work)
{
    ++*m_pending;
    const bool started = Executor::shared().run(
        [live = m_live, pending = m_pending, work = std::move(work)](const StopToken &) {
            work(*live);
            --*pending;
        },
        m_work.token());
    if (!started)
        --*m_pending; // the app is quitting
}

void ParseService::waitForDone()
{
    while (*m_pending > 0)
        QThread::msleep(2);
}

QJsonObject ParseService::deviceFields()
{
    const DeviceFacts device = DeviceInfo::current();
    QJsonObject fields;
    if (!device.countryName.isEmpty())
        fields.insert(kCountryField, device.countryName);
    const QString language = device.preferredLanguages.value(0);
    if (!language.isEmpty())
        fields.insert(kLanguageField, language);
    return fields;
}

void ParseService::signUpWithUser(const QString &address, const QString &password, ResultBlock block)
{
    QJsonObject fields = deviceFields();
    const QString name = lowerCased(address);
    fields.insert(kUsernameField, name);
    fields.insert(kEmailField, name);
    fields.insert(QStringLiteral("password"), password);
    runInBackground([fields, block](ParseClient &live) {
        const ParseReply reply = live.signUp(fields);
        callBack(block, reply.ok(), reply.error);
    });
}

void ParseService::logInUser(const QString &address, const QString &password, ResultBlock block)
{
    const QString name = lowerCased(address);
    runInBackground([name, password, block](ParseClient &live) {
        const ParseReply reply = live.logIn(name, password);
        callBack(block, reply.ok(), reply.error);
    });
}

void ParseService::logout()
{
    // The local session goes at once; the server hears of it in the background.
    const std::optional<ParseUser> user = m_live->forgetCurrentUser();
    if (!user)
        return;
    // What this device holds was made under the leaving account.
    SyncAccount::claimForLeavingUser(user->objectId);
    const QString token = user->sessionToken;
    runInBackground([token](ParseClient &live) { live.endSession(token); });
}

void ParseService::checkUserAvailaleOrNot(const QString &address, FlagBlock block)
{
    const QString name = lowerCased(address);
    runInBackground([name, block](ParseClient &live) {
        const ParseReply reply = live.findUsers(QJsonObject { { kUsernameField, name } }, 0);
        // A failed query is no answer: the caller hears why, not "not in use".
        const bool found = reply.ok() && !reply.object.value(QStringLiteral("results")).toArray().isEmpty();
        callBack(block, found, reply.error);
    });
}

void ParseService::updateUser(const QString &newAddress, const QString &password, ResultBlock block)
{
    const QString name = lowerCased(newAddress);
    const QString storedId = lowerCased(AccountDefaults::userId());
    runInBackground([name, storedId, password, block](ParseClient &live) {
        // A log-out from here on outranks this change.
        const quint64 epoch = live.sessionEpoch();
        const std::optional<ParseUser> previous = live.currentUser();
        const ParseReply login = live.logIn(storedId, password);
        if (!login.ok()) {
            callBack(block, false, login.error);
            return;
        }
        const std::optional<ParseUser> user = live.currentUser();
        if (!user || !user->isAuthenticated()) {
            callBack(block, false,
                ParseError { ParseError::kInvalidSessionToken, QStringLiteral("Not logged in") });
            return;
        }
        // The password is proven by the log-in above and stays as it is, so it
        // is not sent again (re-setting it would end the user's other sessions).
        QJsonObject changes = deviceFields();
        changes.insert(kUsernameField, name);
        changes.insert(kEmailField, name);
        const ParseReply save = live.saveUser(user->objectId, changes);
        if (!save.ok()) {
            callBack(block, false, save.error);
            return;
        }
        ParseUser changed = *user;
        changed.username = name;
        // A log-out since this change began outranks it: the session the
        // log-in opened is closed and memory and file stay logged out.
        if (!live.setCurrentUser(changed, epoch)) {
            live.endSession(changed.sessionToken);
            callBack(block, false,
                ParseError { ParseError::kInvalidSessionToken, QStringLiteral("Logged out meanwhile") });
            return;
        }
        // The log-in opened a new session; the one it replaced is closed.
        if (previous && previous->sessionToken != changed.sessionToken)
            live.endSession(previous->sessionToken);
        callBack(block, true, ParseError());
    });
}

void ParseService::resetPasswordForID(const QString &address, ResultBlock block)
{
    const QString email = lowerCased(address);
    runInBackground([email, block](ParseClient &live) {
        const ParseReply reply = live.requestPasswordReset(email);
        callBack(block, reply.ok(), reply.error);
    });
}

void ParseService::updateUserCountryAndLanguageForUser(const QString &userId, ResultBlock block)
{
    const QString name = lowerCased(userId);
    runInBackground([name, block](ParseClient &live) {
        const ParseReply found = live.findUsers(QJsonObject { { kUsernameField, name } }, 1);
        const QJsonArray results = found.object.value(QStringLiteral("results")).toArray();
        if (!found.ok() || results.isEmpty()) {
            callBack(block, false, found.error);
            return;
        }
        const QJsonObject record = results.first().toObject();
        if (!record.value(kCountryField).toString().isEmpty()
            && !record.value(kLanguageField).toString().isEmpty()) {
            callBack(block, false, ParseError());
            return;
        }
        const QJsonObject changes = deviceFields();
        const QString objectId = record.value(QStringLiteral("objectId")).toString();
        if (changes.isEmpty() || !live.isAuthenticated() || objectId.isEmpty()) {
            callBack(block, false, ParseError());
            return;
        }
        const ParseReply save = live.saveUser(objectId, changes);
        callBack(block, save.ok(), save.error);
    });
}

bool ParseService::isTarnwickAccount() const
{
    return m_isTarnwickAccount;
}

void ParseService::setIsTarnwickAccount(bool live)
{
    m_isTarnwickAccount = live;
}

void ParseService::setParseApplicationIdAndClientKey()
{
    if (m_isTarnwickAccount)
        m_live->configure(ParseConfiguration::liveAccount());
    else
        m_content->configure(ParseConfiguration::contentAccount());
}

ParseClient &ParseService::activeClient()
{
    return m_isTarnwickAccount ? *m_live : *m_content;
}
