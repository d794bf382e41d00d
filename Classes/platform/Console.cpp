/*
 * Defines the app's logging categories and sends each diagnostic text either to one process-wide
 * sink or to Qt's logging. toSink holds a mutex while the sink runs, so texts reach the sink one
 * at a time and setSink cannot swap it during a call. The mutex is not recursive, so a sink that
 * writes to the console would block on it. escaped turns outside text into a single line.
 */
#include "Console.h"

#include <mutex>

// QtWarningMsg is each category's default threshold, so debug and info lines are dropped unless
// logging rules enable them.
Q_LOGGING_CATEGORY(lcApp, "pinlore", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "pinlore.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcKit, "pinlore.kit", QtWarningMsg)
Q_LOGGING_CATEGORY(lcShell, "pinlore.shell", QtWarningMsg)
Q_LOGGING_CATEGORY(lcServices, "pinlore.services", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAnalytics, "pinlore.analytics", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRules, "pinlore.rules", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDirectory, "pinlore.directory", QtWarningMsg)
Q_LOGGING_CATEGORY(lcScorecard, "pinlore.scorecard", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDocuments, "pinlore.documents", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAccount, "pinlore.account", QtWarningMsg)

namespace {

std::mutex &sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Console::Sink &currentSink()
{
    // Never destroyed: the sink holds what its owner gave it, and the
    // process's last lines may still come.
    static auto &sink = *new Console::Sink;
    return sink;
}

// True when a sink took the text.
bool toSink(const QString &text)
{
    std::lock_guard lock(sinkMutex());
    // An empty std::function means no sink, and the caller falls back to Qt's logging.
    if (!currentSink())
        return false;
    currentSink()(text);
    return true;
}

} // namespace

void Console::warning(Category category, const QString &text)
{
    // With a sink installed, the category and its enabled levels are ignored; they apply only on
    // the Qt path.
    if (!toSink(text))
        qCWarning(category).noquote() << text;
}

void Console::detail(Category category, const QString &text)
{
    if (!toSink(text))
        qCDebug(category).noquote() << text;
}

void Console::log(const QString &text)
{
    warning(lcApp, text);
}

Console::Sink Console::setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    // The old sink is moved out before the new one goes in, so the caller can hand it back later
    // to restore it.
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

QString Console::escaped(const QString &outside)
{
    QString text;
    // The input size is only a lower bound, since each escape grows the text.
    text.reserve(outside.size());
    for (const QChar c : outside) {
        const char16_t code = c.unicode();
        if (code == u'\\')
            text += QLatin1String("\\\\");
        else if (code == u'\n')
            text += QLatin1String("\\n");
        else if (code == u'\r')
            text += QLatin1String("\\r");
        else if (code == u'\t')
            text += QLatin1String("\\t");
        else if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 || code == 0x2029)
            text += QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}
