#pragma once

#include <QString>

// File and attachment names built from what users typed (player names and
// the like). The result is one path component: no separators, no control
// characters, no marks that turn the text's direction (which could disguise
// an extension), no "..", never empty. Any thread.
namespace SafeFileName {

// `fallback` is used when nothing usable is left of `name`.
QString make(const QString &name, const QString &fallback = QStringLiteral("file"));

} // namespace SafeFileName
