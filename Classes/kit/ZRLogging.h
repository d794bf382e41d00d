#pragma once

#include <QString>

// The kit's diagnostic log: an HTML file in Documents/log with information
// lines and red error lines, each with a time stamp. It writes only when the
// package setting "ZRLogging" is YES and start() has been called; error()
// always records that an error happened. Safe to call from any thread: the
// lines of concurrent writers never interleave.
class ZRLogging
{
public:
    // Receives the text of every error line written to the log.
    class Console
    {
    public:
        virtual ~Console() = default;
        virtual void writeError(const QString &text) = 0;
    };

    // Reads the package setting "ZRLogging" (missing means NO).
    static void enableLogging();
    static bool isLoggingEnabled();

    // Opens Documents/log/<bundle id>.html, or <bundle id>-<stamp>.html when
    // stamped, and writes the head with bundle, device and start time.
    static void start(bool stampFileName);
    static void stop();

    // Appends raw HTML while a log file is open.
    static void writeHTML(const QString &html);
    // Kind 0 writes an information line, kind 1 a red error line that is also
    // handed to the console; the text is escaped. Other kinds write nothing.
    static void write(int kind, const QString &text);

    static void log(const QString &text);
    static void logText(const QString &label, const QString &text);
    static void logInteger(const QString &label, qint32 value);
    static void logBoolean(const QString &label, bool value);
    static void error(const QString &text);

    static bool containsError();
    // The open log file, or a null text.
    static QString pathOfLogFile();
    // Empties Documents/log.
    static void removeAll();
    // The current UTC time as "yyyy-MM-dd HH:mm:ss".
    static QString timeStamp();

    // A non-owning link; pass nullptr to clear it before the console goes.
    static void setConsole(Console *console);
};
