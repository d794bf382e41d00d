/*
 * Shows one localized alert once two things hold: what it tells is known, either at construction
 * or through the notification, and attach() has been called. Both paths reach showOnce() on the
 * main queue. showOnce() checks both flags and m_shown, so the order of notification and attach
 * does not matter, and the alert goes up at most once.
 */
#include "OnceNotice.h"

#include "AlertController.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NotificationCenter.h"

OnceNotice::OnceNotice(Text text, bool knownAlready, QObject *parent)
    : QObject(parent)
    , m_text(std::move(text))
    , m_known(knownAlready)
{
    // The QPointer lets queued calls skip an object that was deleted before they ran.
    const QPointer<OnceNotice> self(this);
    // Posted possibly on a worker, under its owner's lock: only handed on.
    NotificationCenter::defaultCenter().addObserver(this, m_text.notification, [self](const Notification &) {
        MainQueue::async([self] {
            if (!self)
                return;
            self->m_known = true;
            self->showOnce();
        });
    });
}

OnceNotice::~OnceNotice()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

AlertController *OnceNotice::alert() const
{
    return m_alert;
}

void OnceNotice::attach()
{
    m_attached = true;
    // After the screen that was just put up has settled.
    MainQueue::async([self = QPointer<OnceNotice>(this)] {
        if (self)
            self->showOnce();
    });
}

void OnceNotice::showOnce()
{
    if (!m_known || !m_attached || m_shown)
        return;
    QString message = Localization::text(m_text.messageKey);
    // The argument replaces every "%@" in the message, but only when the argument is non-null.
    if (!m_text.argument.isNull())
        message.replace(QStringLiteral("%@"), m_text.argument);
    auto *alert = new AlertController(Localization::text(m_text.titleKey), message);
    alert->setObjectName(m_text.objectName);
    alert->addAction(Localization::text(QStringLiteral("OK")), AlertAction::Style::Default,
        [self = QPointer<OnceNotice>(this)] {
            if (self)
                self->answered();
        });
    if (!alert->presentOnTop(true)) {
        // No window yet: the next attach tries again.
        delete alert;
        return;
    }
    // Set only after the alert has gone up, so a notification that arrives earlier without a
    // window does not use up the one showing.
    m_shown = true;
    m_alert = alert;
    shown();
}
