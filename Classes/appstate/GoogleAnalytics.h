#pragma once

#include <QString>

class Analytics;

// The app's one entry for analytics: a screen view ("screen_view" with
// "screen name") and an event ("category" with "action" and "label"; the
// category argument itself is not sent). Called on the main thread; the
// sink decides the rest.
class GoogleAnalytics
{
public:
    static void tagScreen(const QString &screenName);
    // A null label is sent as the empty text.
    static void tagEvent(const QString &category, const QString &action, const QString &label = QString());

    // A non-owning sink in place of AnalyticsLog; nullptr goes back to it.
    static void setSink(Analytics *sink);
};
