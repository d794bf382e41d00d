/*
 * Keeps the process's one shell behind a mutex; current returns a non-owning pointer, null until
 * setCurrent installs one.
 */
#include "AccountShell.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::shared_ptr<AccountShell> g_shell;

} // namespace

AccountShell *AccountShell::current()
{
    std::lock_guard lock(g_mutex);
    return g_shell.get();
}

void AccountShell::setCurrent(std::shared_ptr<AccountShell> shell)
{
    std::lock_guard lock(g_mutex);
    g_shell = std::move(shell);
}
