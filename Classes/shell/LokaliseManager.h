#pragma once

#include "StopToken.h"

#include <QString>

#include <memory>

// Chooses the language of the over-the-air translations: the app's
// language in general, and on the rules tab a language the 2023 rule texts
// are offered in ("AvailableLanguages" from the remote configuration), else
// English. Locale changes land in the order they were asked for: a change
// that finishes after a newer one was applied is dropped. Safe from any
// thread. The workers run on the application's executor and hold the
// manager's state, not the manager, which goes without waiting for them.
class LokaliseManager
{
public:
    static inline const QString kUpdateLokalisationNotification
        = QStringLiteral("UpdateLokalisationNotification");

    static LokaliseManager &shared();
    LokaliseManager();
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
    // (tests).
    void waitForPendingChanges();

private:
    struct State;
    static void apply(State &state, quint64 ticket, const QString &language);
    quint64 takeTicket();

    const std::shared_ptr<State> m_state;
    // Stops the workers' requests when the manager goes.
    StopSource m_work;
};
