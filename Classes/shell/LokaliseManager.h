#pragma once

#include <QString>

#include <atomic>
#include <mutex>

// Chooses the language of the over-the-air translations: the app's
// language in general, and on the rules tab a language the 2023 rule texts
// are offered in ("AvailableLanguages" from the remote configuration), else
// English. Locale changes land in the order they were asked for: a change
// that finishes after a newer one was applied is dropped. Safe from any
// thread.
class LokaliseManager
{
public:
    static inline const QString kUpdateLokalisationNotification
        = QStringLiteral("UpdateLokalisationNotification");

    static LokaliseManager &shared();
    ~LokaliseManager();

    void configureLokalise();
    // Runs on a worker thread and posts the notification there when
    // translations arrived.
    void checkUpdates();
    // The app's first preferred language, set on a worker thread.
    void setCurrentAppLocalization();
    // On the calling thread.
    void handleLocalizationForRules2023();
    void setLocalisationWith(const QString &language);

    // The app's first preferred language ("de-CH"): the language the app
    // runs in ("AppleLanguages"), else the device's.
    static QString preferredLanguage();
    // Whether the code is one of the codes of the list (comma, space or
    // semicolon separated, case-insensitive, "de" also matches "de-CH").
    static bool listContainsLanguage(const QString &list, const QString &code);

    // Waits until every locale change and update asked for so far has ended
    // (tests, and the end of the run).
    void waitForPendingChanges();

private:
    void apply(quint64 ticket, const QString &language);

    std::mutex m_mutex;
    quint64 m_nextTicket = 0;
    quint64 m_appliedTicket = 0;
    std::atomic<int> m_pending { 0 };
};
