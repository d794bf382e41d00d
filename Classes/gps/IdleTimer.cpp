#include "IdleTimer.h"

#include "Console.h"

namespace {

bool g_disabled = false;

} // namespace

void IdleTimer::setDisabled(bool disabled)
{
    if (g_disabled == disabled)
        return;
    g_disabled = disabled;
    Console::detail(
        lcApp, disabled ? QStringLiteral("Display kept on") : QStringLiteral("Display may lock again"));
}

bool IdleTimer::isDisabled()
{
    return g_disabled;
}
