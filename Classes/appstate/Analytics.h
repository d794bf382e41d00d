#pragma once

#include <QString>
#include <QVariantMap>

// Where analytics events go: an event name and its parameters. The app's
// sink is AnalyticsLog; tests may put their own in its place
// (GoogleAnalytics::setSink). Implementations say which threads may call.
class Analytics
{
public:
    virtual ~Analytics() = default;
    virtual void logEvent(const QString &name, const QVariantMap &parameters) = 0;
};
