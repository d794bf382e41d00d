#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

// The app's logging categories, one per area. Warnings and errors show by
// default; detail lines (debug level) only when switched on, for example
// QT_LOGGING_RULES="pinlore.*.debug=true" or "pinlore.services.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcKit)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcServices)
Q_DECLARE_LOGGING_CATEGORY(lcAnalytics)
Q_DECLARE_LOGGING_CATEGORY(lcRules)
Q_DECLARE_LOGGING_CATEGORY(lcDirectory)
Q_DECLARE_LOGGING_CATEGORY(lcScorecard)
Q_DECLARE_LOGGING_CATEGORY(lcDocuments)
Q_DECLARE_LOGGING_CATEGORY(lcAccount)

// The system console: every diagnostic text of the app goes through here, so
// that tests can capture exactly what was written.
// Threads: any thread. The sink runs under the console's lock, one text at
// a time, so it must not write to the console itself.
class Console
{
public:
    using Sink = std::function<void(const QString &)>;
    using Category = const QLoggingCategory &(*)();

    // Something failed: shown by default. The text names what failed (the
    // file, the address without its query, the record).
    static void warning(Category category, const QString &text);
    // Detail for whoever looks into a problem: shown only when the
    // category's debug level is switched on.
    static void detail(Category category, const QString &text);
    // A warning in the app's general category.
    static void log(const QString &text);

    // Outside text (arguments, names from the network) made safe to log on
    // one line: line breaks, tabs and other control characters are written
    // as escapes ("\n", "\r", "\t", "\u001b"), a backslash as "\\".
    static QString escaped(const QString &outside);

    // Replaces the sink and returns the previous one; an empty sink hands
    // the texts to Qt's logging. A sink receives every text, detail too.
    static Sink setSink(Sink sink);
};
