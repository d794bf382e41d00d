/*
 * Sends the app's screen views and events to one sink: the Analytics object given to setSink, or
 * AnalyticsLog::shared() while none is set. Each call reads the atomic pointer afresh, so a new
 * sink takes effect from the next tag on.
 */
#include "GoogleAnalytics.h"

#include "AnalyticsLog.h"

#include <atomic>

namespace {

std::atomic<Analytics *> g_sink { nullptr };

Analytics &sink()
{
    Analytics *custom = g_sink.load();
    return custom ? *custom : AnalyticsLog::shared();
}

} // namespace

void GoogleAnalytics::tagScreen(const QString &screenName)
{
    sink().logEvent(QStringLiteral("screen_view"), { { QStringLiteral("screen name"), screenName } });
}

void GoogleAnalytics::tagEvent(const QString &category, const QString &action, const QString &label)
{
    Q_UNUSED(category);
    sink().logEvent(QStringLiteral("category"),
        { { QStringLiteral("action"), action },
            { QStringLiteral("label"), label.isNull() ? QString() : label } });
}

void GoogleAnalytics::setSink(Analytics *sink)
{
    // The pointer is not owned: the sink must outlive every tag made while it is set.
    g_sink.store(sink);
}
