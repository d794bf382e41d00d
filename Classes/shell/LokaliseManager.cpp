/*
 * Runs translation updates and the app's language choice through the shared translation client.
 * Each language change takes an increasing ticket from the shared State, so a change applied at
 * once by setLocalisationWith() wins over an earlier one still queued on the executor. Queued
 * tasks hold the State rather than the manager, and they count themselves in pending so that
 * waitForPendingChanges() can poll until they end.
 */
#include "LokaliseManager.h"

#include "AppConfig.h"
#include "Console.h"
#include "DeviceInfo.h"
#include "Executor.h"
#include "FirebaseManager.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "SharedInstance.h"
#include "ShellConfig.h"
#include "ShellServices.h"
#include "TranslationClient.h"
#include "UserDefaults.h"

#include <QThread>

#include <atomic>
#include <mutex>

struct LokaliseManager::State
{
    std::mutex mutex;
    quint64 nextTicket = 0;
    quint64 appliedTicket = 0;
    std::atomic<int> pending { 0 };
};

LokaliseManager &LokaliseManager::shared()
{
    static SharedInstance<LokaliseManager> instance;
    return instance.get([] { return std::make_unique<LokaliseManager>(); });
}

LokaliseManager::LokaliseManager()
    : m_state(std::make_shared<State>())
{ }

LokaliseManager::~LokaliseManager()
{
    // Work on its way holds the state, not this object.
    m_work.requestStop();
}

quint64 LokaliseManager::takeTicket()
{
    std::lock_guard lock(m_state->mutex);
    return ++m_state->nextTicket;
}

void LokaliseManager::configureLokalise()
{
    const AppConfig &config = AppConfig::shared();
    ShellServices::shared().translations()->configure(
        config.value(ShellConfig::kTranslationsProjectId), config.value(ShellConfig::kTranslationsToken));
}

void LokaliseManager::checkUpdates()
{
    std::shared_ptr<TranslationClient> client = ShellServices::shared().translations();
    // The counter rises before the task is handed over, so waitForPendingChanges() never sees zero
    // while the task is queued. If the executor refuses it, the counter is lowered again at once.
    ++m_state->pending;
    auto work = [state = m_state, client](const StopToken &) {
        QString error;
        // The blocking request runs on the worker. Only an actual update is announced; a failure
        // is logged with the client's error text.
        switch (client->checkUpdates(&error)) {
        case TranslationClient::UpdateResult::Updated:
            NotificationCenter::defaultCenter().post(kUpdateLokalisationNotification);
            break;
        case TranslationClient::UpdateResult::Failed:
            Console::warning(lcShell, QStringLiteral("Lokalise update error: %1").arg(error));
            break;
        case TranslationClient::UpdateResult::NoChange:
            break;
        }
        --state->pending;
    };
    if (!Executor::shared().run(std::move(work), m_work.token()))
        --m_state->pending; // the app is quitting
}

QString LokaliseManager::preferredLanguage()
{
    const QVariantList languages = UserDefaults::standard().arrayForKey(Localization::kAppleLanguagesKey);
    // An empty first entry falls through to the device list, and with no device languages either,
    // "en" is used.
    if (!languages.isEmpty() && !languages.first().toString().isEmpty())
        return languages.first().toString();
    const QStringList device = DeviceInfo::current().preferredLanguages;
    return device.isEmpty() ? QStringLiteral("en") : device.first();
}

bool LokaliseManager::listContainsLanguage(const QString &list, const QString &code)
{
    if (code.isEmpty())
        return false;
    // No regular expression: it would load its library (and compile) on the
    // rules home's way to its first paint.
    const QStringList entries = QString(list)
                                    .replace(QLatin1Char(','), QLatin1Char(' '))
                                    .replace(QLatin1Char(';'), QLatin1Char(' '))
                                    .simplified()
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const QString language = entry.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
        if (language.compare(code, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void LokaliseManager::setCurrentAppLocalization()
{
    const QString language = preferredLanguage();
    const quint64 ticket = takeTicket();
    ++m_state->pending;
    auto work = [state = m_state, ticket, language](const StopToken &) {
        apply(*state, ticket, language);
        --state->pending;
    };
    if (!Executor::shared().run(std::move(work), m_work.token()))
        --m_state->pending; // the app is quitting
}

void LokaliseManager::handleLocalizationForRules2023()
{
    const QString language = preferredLanguage();
    // For example, "pt-BR" is looked up as "pt". When the stored list lacks it, "en-US" is applied
    // instead.
    const QString code = language.section(QLatin1Char('-'), 0, 0);
    const QString available = UserDefaults::standard().stringForKey(FirebaseManager::kAvailableLanguages);
    setLocalisationWith(listContainsLanguage(available, code) ? language : QStringLiteral("en-US"));
}

void LokaliseManager::setLocalisationWith(const QString &language)
{
    // Applied on the calling thread at once, with a ticket newer than any change still queued.
    apply(*m_state, takeTicket(), language);
}

void LokaliseManager::apply(State &state, quint64 ticket, const QString &language)
{
    std::lock_guard lock(state.mutex);
    // A change asked for earlier than the one in place is stale.
    if (ticket < state.appliedTicket)
        return;
    state.appliedTicket = ticket;
    // Only the part before the hyphen reaches the client, so "en-US" sets the locale "en".
    ShellServices::shared().translations()->setLocale(language.section(QLatin1Char('-'), 0, 0));
}

void LokaliseManager::waitForPendingChanges()
{
    // Polls every 2 ms with no time limit, so it returns only once every counted task has ended or
    // been refused.
    while (m_state->pending > 0)
        QThread::msleep(2);
}
