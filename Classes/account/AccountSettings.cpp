/*
 * Checks e-mail text against one pattern, compiled once and anchored to the whole text.
 */
#include "AccountSettings.h"

bool AccountSettings::validEmail(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,12}")));
    return pattern.match(text).hasMatch();
}
