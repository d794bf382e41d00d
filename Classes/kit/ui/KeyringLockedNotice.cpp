#include "KeyringLockedNotice.h"

#include "AlertController.h"
#include "Keychain.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NotificationCenter.h"

KeyringLockedNotice::KeyringLockedNotice(QObject *parent)
    : QObject(parent)
    , m_locked(Keychain::foundLocked())
{
    const QPointer<KeyringLockedNotice> self(this);
    // Posted under the keychain's lock, possibly on a worker: only handed on.
    NotificationCenter::defaultCenter().addObserver(this, Keychain::kLockedNotification, [self](const Notification &) {
        MainQueue::async([self] {
            if (!self)
                return;
            self->m_locked = true;
            self->showOnce();
        });
    });
}

KeyringLockedNotice::~KeyringLockedNotice()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

AlertController *KeyringLockedNotice::alert() const
{
    return m_alert;
}

void KeyringLockedNotice::attach()
{
    m_attached = true;
    // After the screen that was just put up has settled.
    MainQueue::async([self = QPointer<KeyringLockedNotice>(this)] {
        if (self)
            self->showOnce();
    });
}

void KeyringLockedNotice::showOnce()
{
    if (!m_locked || !m_attached || m_shown)
        return;
    auto *alert = new AlertController(Localization::text(QStringLiteral("KeyringLocked-Title")),
        Localization::text(QStringLiteral("KeyringLocked-Message")));
    alert->setObjectName(QStringLiteral("keyringLockedNotice"));
    alert->addAction(Localization::text(QStringLiteral("OK")), AlertAction::Style::Default);
    if (!alert->presentOnTop(true)) {
        // No window yet: the next attach tries again.
        delete alert;
        return;
    }
    m_shown = true;
    m_alert = alert;
}
