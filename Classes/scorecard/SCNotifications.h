#pragma once

#include <QString>

// Notification names the scorecard observes.
namespace SCNotifications {

// Posted 0.5 s after a finished round was archived; the round screen closes.
inline const QString kArchiveConfirmed = QStringLiteral("ArchiveConfirmed");

} // namespace SCNotifications
