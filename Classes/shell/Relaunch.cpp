/*
 * Keeps a process-wide flag that a restart was asked for, and restarts by replacing the process
 * image with the running executable.
 */
#include "Relaunch.h"

#include "Console.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
bool s_requested = false;
}

void Relaunch::request()
{
    // Set before quitting, so main() already sees it once the event loop returns.
    s_requested = true;
    QCoreApplication::quit();
}

bool Relaunch::requested()
{
    return s_requested;
}

void Relaunch::exec(const char *program)
{
    // Addresses given at the first start are not opened twice.
    char *const arguments[] = { const_cast<char *>(program), nullptr };
    ::execv("/proc/self/exe", arguments);
    // execv returns only on failure, so reaching here means errno holds why.
    Console::warning(lcShell,
        QStringLiteral("The app could not start again (/proc/self/exe): %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno))));
}
