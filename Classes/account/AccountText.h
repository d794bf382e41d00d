#pragma once

#include <QString>

// The text of a resource key for the account screens: the localised text, or
// the empty text when the key has none (the key itself is never shown).
// Threads: any.
namespace AccountText {
QString text(const QString &key);
}
