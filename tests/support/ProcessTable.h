#pragma once

// What /proc says of the processes on this machine, for tests that check
// which programs a start left running. Header-only. Any thread.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace ProcessTable {

// Every process id on the machine; some may have ended by the time they are read.
inline QList<int> ids()
{
    QList<int> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (number && pid > 0)
            found.append(pid);
    }
    return found;
}

// The command line of `pid`, its arguments joined by spaces; empty once it has ended.
inline QString commandLine(int pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll().replace('\0', ' '));
}

// The parent of `pid`; 0 once it has ended.
inline int parentOf(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 4).split(' ').value(0).toInt();
}

} // namespace ProcessTable
