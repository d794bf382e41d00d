#pragma once

#include <QObject>
#include <QPointer>

class AlertController;

// Tells the user, once per run and in the app's language, that the
// desktop's keyring is locked and what to do about it: what the app kept
// there (the login among it) can't be read, so nothing synchronises until
// the keyring is unlocked and the app started again. The alert waits until
// the app has attached it to a window whose screens stay (the launch
// screen is replaced at once), then goes over that window's top screen.
// Main thread only (the keychain's news may come from any thread).
class KeyringLockedNotice : public QObject
{
public:
    explicit KeyringLockedNotice(QObject *parent = nullptr);
    ~KeyringLockedNotice() override;

    // From now on the key window may carry the alert; it shows at once when
    // the keyring was found locked already.
    void attach();

    // The alert shown now, or nullptr.
    AlertController *alert() const;

private:
    void showOnce();

    bool m_locked = false;
    bool m_attached = false;
    bool m_shown = false;
    QPointer<AlertController> m_alert;
};
