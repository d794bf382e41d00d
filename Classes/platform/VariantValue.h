#pragma once

#include <QString>
#include <QVariant>

// The platform's coercions of stored values (numbers and strings, as user
// defaults and records keep them): a number gives its own value, a string
// is read with NumberText's rules, anything else gives 0 / NO / a null text.
// Stateless: any thread.
namespace VariantValue {

// Booleans, integers and reals (what the platform keeps as a number).
bool isNumber(const QVariant &value);

// Reals are truncated toward zero (saturating; NaN gives 0).
qint64 integerValue(const QVariant &value);
double doubleValue(const QVariant &value);
float floatValue(const QVariant &value);
bool boolValue(const QVariant &value);

// A string as it is, a number's text ("1"/"0" for booleans, "%d" for
// integers, the shortest round-trip text for reals); otherwise null.
QString stringValue(const QVariant &value);

} // namespace VariantValue
