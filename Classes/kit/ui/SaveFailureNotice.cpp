#include "SaveFailureNotice.h"

#include "AlertController.h"
#include "FileFailure.h"
#include "Localization.h"
#include "MainQueue.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

// The system's words for the failures a user can mend themselves, in the
// app's language; any other reason is shown as the system gave it.
QString plainReason(const QString &reason)
{
    const auto is = [&reason](int error) { return reason == QString::fromLocal8Bit(std::strerror(error)); };
    if (is(ENOSPC) || is(EDQUOT))
        return Localization::text(QStringLiteral("SaveFailed-DiskFull"));
    if (is(EACCES) || is(EPERM) || is(EROFS))
        return Localization::text(QStringLiteral("SaveFailed-NoPermission"));
    if (is(ENOTDIR) || is(ENOENT))
        return Localization::text(QStringLiteral("SaveFailed-NoFolder"));
    return reason;
}

} // namespace

SaveFailureNotice::SaveFailureNotice(QObject *parent)
    : QObject(parent)
{
    const QPointer<SaveFailureNotice> self(this);
    FileFailure::setNoticeSink([self](const QString &path, const QString &reason) {
        // Never inline, also on the main thread: the saving code may hold
        // locks, and the alert must not interrupt it.
        MainQueue::async([self, path, reason] {
            if (self)
                self->failed(path, reason);
        });
    });
}

SaveFailureNotice::~SaveFailureNotice()
{
    FileFailure::setNoticeSink({});
}

QString SaveFailureNotice::message(int count, const QString &path, const QString &reason)
{
    const QString name = QFileInfo(path).fileName();
    // A file another program holds (another copy of the app on the same
    // home): room on the disk would not help.
    if (reason == QString::fromLocal8Bit(std::strerror(EBUSY))) {
        if (count <= 1)
            return Localization::text(QStringLiteral("SaveFailed-Busy-One")).arg(name);
        return Localization::text(QStringLiteral("SaveFailed-Busy-Many")).arg(QString::number(count), name);
    }
    if (count <= 1)
        return Localization::text(QStringLiteral("SaveFailed-One")).arg(name, plainReason(reason));
    return Localization::text(QStringLiteral("SaveFailed-Many"))
        .arg(QString::number(count), name, plainReason(reason));
}

AlertController *SaveFailureNotice::alert() const
{
    return showing() ? m_alert.data() : nullptr;
}

bool SaveFailureNotice::showing() const
{
    // Closing starts its way out at once: a failure after it raises a new
    // alert, also while this one still fades.
    return m_alert && m_alert->isVisible();
}

void SaveFailureNotice::failed(const QString &path, const QString &reason)
{
    // The last alert was closed (or went with its screen): a new count.
    if (!showing() && !m_showQueued)
        m_failures = 0;
    ++m_failures;
    m_path = path;
    m_reason = reason;
    if (showing()) {
        m_alert->setMessage(message(m_failures, m_path, m_reason));
        return;
    }
    // The reports already queued behind this one join the same alert.
    if (!m_showQueued) {
        m_showQueued = true;
        MainQueue::async([self = QPointer<SaveFailureNotice>(this)] {
            if (self)
                self->show();
        });
    }
}

void SaveFailureNotice::show()
{
    m_showQueued = false;
    auto *alert = new AlertController(
        Localization::text(QStringLiteral("SaveFailed-Title")), message(m_failures, m_path, m_reason));
    alert->setObjectName(QStringLiteral("saveFailureNotice"));
    alert->addAction(Localization::text(QStringLiteral("OK")), AlertAction::Style::Default);
    if (!alert->presentOnTop(true)) {
        // No window to show it in (the app is starting or ending): the
        // console and the log have the failure.
        delete alert;
        return;
    }
    m_alert = alert;
}
