/*
 * `current()` returns the installed shell, or a static plain one when none is installed.
 */
#include "RulesShell.h"

namespace {

RulesShell *g_installed = nullptr;

} // namespace

RulesShell &RulesShell::current()
{
    static RulesShell plain;
    return g_installed ? *g_installed : plain;
}

void RulesShell::install(RulesShell *shell)
{
    g_installed = shell;
}
