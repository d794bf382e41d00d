#pragma once

#include <QString>

#include <functional>

// The system console: every diagnostic text of the app goes through here, so
// that tests can capture exactly what was written.
// Threads: any thread. The sink runs under the console's lock, one text at
// a time, so it must not write to the console itself.
class Console
{
public:
    using Sink = std::function<void(const QString &)>;

    static void log(const QString &text);

    // Outside text (arguments, names from the network) made safe to log on
    // one line: line breaks, tabs and other control characters are written
    // as escapes ("\n", "\r", "\t", "\u001b"), a backslash as "\\".
    static QString escaped(const QString &outside);

    // Replaces the sink and returns the previous one; an empty sink writes to
    // standard error.
    static Sink setSink(Sink sink);
};
