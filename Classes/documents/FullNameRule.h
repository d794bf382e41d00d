#pragma once

#include <QString>

// Whether a name counts as a full name for signing: split at every single
// space, at least two pieces, the second longer than one character. "Anna
// Berg" and " Anna" pass; "Anna", "Anna B", "Anna  Berg" (two spaces) and
// "Anna " fail. Any thread.
namespace FullNameRule {

bool passes(const QString &name);

} // namespace FullNameRule
