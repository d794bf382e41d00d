/*
 * Keeps one process-wide animation switch in a function-local static, read from the environment on
 * the first call to enabled or setEnabled and changed only by setEnabled.
 */
#include "Animations.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

bool initialValue()
{
    const QByteArray value = qgetenv("PINLORE_ANIMATIONS").trimmed().toLower();
    // Off, 0, no and false, in any letter case and with blanks around them, switch animations off.
    return !(value == "off" || value == "0" || value == "no" || value == "false");
}

bool &flag()
{
    static bool value = initialValue();
    return value;
}

} // namespace

bool Animations::enabled()
{
    return flag();
}

void Animations::setEnabled(bool enabled)
{
    flag() = enabled;
}
