#include "FullNameRule.h"

#include <QStringList>

namespace FullNameRule {

bool passes(const QString &name)
{
    // Empty pieces are kept on purpose: two spaces in a row leave an empty
    // second piece, and that is not a surname.
    const QStringList pieces = name.split(QLatin1Char(' '));
    return pieces.size() >= 2 && pieces.at(1).size() > 1;
}

} // namespace FullNameRule
