#include "LokaliseManager.h"

#include "AppConfig.h"
#include "Console.h"
#include "DeviceInfo.h"
#include "FirebaseManager.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "SharedInstance.h"
#include "ShellConfig.h"
#include "ShellServices.h"
#include "TranslationClient.h"
#include "UserDefaults.h"

#include <QRegularExpression>
#include <QThread>

#include <thread>

LokaliseManager &LokaliseManager::shared()
{
    static SharedInstance<LokaliseManager> instance;
    return instance.get([] { return std::make_unique<LokaliseManager>(); });
}

LokaliseManager::~LokaliseManager()
{
    // Locale changes on their way use this object.
    waitForPendingChanges();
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
    ++m_pending;
    std::thread([this, client] {
        QString error;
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
        --m_pending;
    }).detach();
}

QString LokaliseManager::preferredLanguage()
{
    const QVariantList languages = UserDefaults::standard().arrayForKey(Localization::kAppleLanguagesKey);
    if (!languages.isEmpty() && !languages.first().toString().isEmpty())
        return languages.first().toString();
    const QStringList device = DeviceInfo::current().preferredLanguages;
    return device.isEmpty() ? QStringLiteral("en") : device.first();
}

bool LokaliseManager::listContainsLanguage(const QString &list, const QString &code)
{
    if (code.isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    for (const QString &entry : list.split(separators, Qt::SkipEmptyParts)) {
        if (entry.section(QLatin1Char('-'), 0, 0)
                .section(QLatin1Char('_'), 0, 0)
                .compare(code, Qt::CaseInsensitive)
            == 0)
            return true;
    }
    return false;
}

void LokaliseManager::setCurrentAppLocalization()
{
    const QString language = preferredLanguage();
    quint64 ticket;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_nextTicket;
    }
    ++m_pending;
    std::thread([this, ticket, language] {
        apply(ticket, language);
        --m_pending;
    }).detach();
}

void LokaliseManager::handleLocalizationForRules2023()
{
    const QString language = preferredLanguage();
    const QString code = language.section(QLatin1Char('-'), 0, 0);
    const QString available = UserDefaults::standard().stringForKey(FirebaseManager::kAvailableLanguages);
    setLocalisationWith(listContainsLanguage(available, code) ? language : QStringLiteral("en-US"));
}

void LokaliseManager::setLocalisationWith(const QString &language)
{
    quint64 ticket;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_nextTicket;
    }
    apply(ticket, language);
}

void LokaliseManager::apply(quint64 ticket, const QString &language)
{
    std::lock_guard lock(m_mutex);
    // A change asked for earlier than the one in place is stale.
    if (ticket < m_appliedTicket)
        return;
    m_appliedTicket = ticket;
    ShellServices::shared().translations()->setLocale(language.section(QLatin1Char('-'), 0, 0));
}

void LokaliseManager::waitForPendingChanges()
{
    while (m_pending > 0)
        QThread::msleep(2);
}
