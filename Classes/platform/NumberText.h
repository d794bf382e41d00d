#pragma once

#include <QString>
#include <QStringView>

// Numbers as text, the same under every locale. Qt sets the C library's
// locale from the environment, so printf/strtod would write and read
// "47,500000" under a German locale; files and wire formats need the dot.
// Stateless: any thread.
namespace NumberText {

// "%d" / "%ld".
QString fromInt(qint64 value);

// "%.<decimals>f" as printf does it in the C locale: the exact binary value
// rounded to nearest, ties to even ("%f" is decimals = 6).
QString fixed(double value, int decimals = 6);

// The shortest text that reads back as the same double ("%.17g" without the
// noise): 320 -> "320", 0.1 -> "0.1".
QString shortest(double value);

// The reading rules of the platform's string values: leading white space and
// a sign are allowed, reading stops at the first character that does not
// fit, and a text without a number gives 0. Out-of-range integers saturate.
qint64 integerValue(QStringView text);
int intValue(QStringView text);
double doubleValue(QStringView text);
float floatValue(QStringView text);

// YES when, after leading white space, an optional sign and leading zeros,
// the text starts with a digit 1 to 9 or with Y, y, T or t.
bool boolValue(QStringView text);

} // namespace NumberText
