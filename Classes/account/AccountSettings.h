#pragma once

#include "AppConfig.h"

#include <QRegularExpression>
#include <QString>

// Settings and small rules the account screens share.
namespace AccountSettings {
// The address that receives support mails (a placeholder here; set it in
// pinlore.conf or PINLORE_SUPPORT_ADDRESS).
inline const ConfigKey kSupportAddress { "support", "address", "support@example.invalid" };

// YES when the whole text is an e-mail address of the form the app accepts:
// "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,12}".
bool validEmail(const QString &text);
} // namespace AccountSettings
