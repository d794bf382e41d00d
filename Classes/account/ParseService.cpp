#include "ParseService.h"

#include "AccountDefaults.h"
#include "DeviceInfo.h"
#include "MainQueue.h"
#include "SharedInstance.h"

#include <QJsonArray>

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

void callBack(const ParseService::FlagBlock &block, bool flag)
{
    if (block)
        MainQueue::async([block, flag] { block(flag); });
}

} // namespace

ParseService &ParseService::sharedInstance()
{
    static SharedInstance<ParseService> shared;
    return shared.get([] {
        auto service = std::make_unique<ParseService>();
        // The live account is ready before the first account operation.
        service->m_live.configure(ParseConfiguration::liveAccount());
        return service;
    });
}

ParseService::ParseService()
{
    m_pool.setMaxThreadCount(4);
}

ParseService::~ParseService()
{
    m_pool.waitForDone();
}

void ParseService::runInBackground(std::function<void()> work)
{
    m_pool.start(std::move(work));
}

void ParseService::waitForDone()
{
    m_pool.waitForDone();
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
    runInBackground([this, fields, block] {
        const ParseReply reply = m_live.signUp(fields);
        callBack(block, reply.ok(), reply.error);
    });
}

void ParseService::logInUser(const QString &address, const QString &password, ResultBlock block)
{
    const QString name = lowerCased(address);
    runInBackground([this, name, password, block] {
        const ParseReply reply = m_live.logIn(name, password);
        callBack(block, reply.ok(), reply.error);
    });
}

void ParseService::logout()
{
    // The local session goes at once; the server hears of it in the background.
    const std::optional<ParseUser> user = m_live.forgetCurrentUser();
    if (!user)
        return;
    const QString token = user->sessionToken;
    runInBackground([this, token] { m_live.endSession(token); });
}

void ParseService::checkUserAvailaleOrNot(const QString &address, FlagBlock block)
{
    const QString name = lowerCased(address);
    runInBackground([this, name, block] {
        const ParseReply reply = m_live.findUsers(QJsonObject { { kUsernameField, name } }, 0);
        // A failed query counts as no records.
        const bool found = reply.ok() && !reply.object.value(QStringLiteral("results")).toArray().isEmpty();
        callBack(block, found);
    });
}

void ParseService::updateUser(const QString &newAddress, const QString &password, ResultBlock block)
{
    const QString name = lowerCased(newAddress);
    const QString storedId = lowerCased(AccountDefaults::userId());
    runInBackground([this, name, storedId, password, block] {
        const std::optional<ParseUser> previous = m_live.currentUser();
        const ParseReply login = m_live.logIn(storedId, password);
        if (!login.ok()) {
            callBack(block, false, login.error);
            return;
        }
        const std::optional<ParseUser> user = m_live.currentUser();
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
        const ParseReply save = m_live.saveUser(user->objectId, changes);
        if (!save.ok()) {
            callBack(block, false, save.error);
            return;
        }
        ParseUser changed = *user;
        changed.username = name;
        m_live.setCurrentUser(changed);
        // The log-in opened a new session; the one it replaced is closed.
        if (previous && previous->sessionToken != changed.sessionToken)
            m_live.endSession(previous->sessionToken);
        callBack(block, true, ParseError());
    });
}

void ParseService::resetPasswordForID(const QString &address, ResultBlock block)
{
    const QString email = lowerCased(address);
    runInBackground([this, email, block] {
        const ParseReply reply = m_live.requestPasswordReset(email);
        callBack(block, reply.ok(), reply.error);
    });
}

void ParseService::updateUserCountryAndLanguageForUser(const QString &userId, ResultBlock block)
{
    const QString name = lowerCased(userId);
    runInBackground([this, name, block] {
        const ParseReply found = m_live.findUsers(QJsonObject { { kUsernameField, name } }, 1);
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
        if (changes.isEmpty() || !m_live.isAuthenticated() || objectId.isEmpty()) {
            callBack(block, false, ParseError());
            return;
        }
        const ParseReply save = m_live.saveUser(objectId, changes);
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
        m_live.configure(ParseConfiguration::liveAccount());
    else
        m_content.configure(ParseConfiguration::contentAccount());
}

ParseClient &ParseService::activeClient()
{
    return m_isTarnwickAccount ? m_live : m_content;
}
