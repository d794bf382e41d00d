#include "Console.h"

#include <mutex>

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
    static Console::Sink sink;
    return sink;
}

// True when a sink took the text.
bool toSink(const QString &text)
{
    std::lock_guard lock(sinkMutex());
    if (!currentSink())
        return false;
    currentSink()(text);
    return true;
}

} // namespace

void Console::warning(Category category, const QString &text)
{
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
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
