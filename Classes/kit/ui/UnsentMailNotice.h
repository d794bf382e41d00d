#pragma once

#include "OnceNotice.h"

#include <QStringList>

// Tells the golfer, once a screen that stays is up, of the mails that the
// last run left in the outbox without a word: their send was cut short by a
// quit, a kill or a crash. Once the golfer answered the alert, they are
// told; an alert that the app's end took away unanswered comes again.
// Main thread only.
class UnsentMailNotice : public OnceNotice
{
public:
    explicit UnsentMailNotice(QObject *parent = nullptr);

protected:
    void answered() override;

private:
    UnsentMailNotice(const QStringList &mails, QObject *parent);

    QStringList m_mails;
};
