#pragma once

#include <QJsonValue>
#include <QString>

#include <functional>

// The realtime JSON database, by path ("2023/Locations"). Values are
// delivered on the main thread; an observer gets the current value first,
// then every change, until removed. Observe and remove on the main thread.
class RealtimeDatabase
{
public:
    using ValueHandler = std::function<void(const QJsonValue &value)>;
    using Handle = int;

    // The path the service answers with its connection state (a boolean).
    static inline const QString kConnectedPath = QStringLiteral(".info/connected");

    virtual ~RealtimeDatabase() = default;

    virtual Handle observe(const QString &path, ValueHandler handler) = 0;
    // The current value once, without observing; a failure gives an
    // undefined value.
    virtual void getValue(const QString &path, ValueHandler handler) = 0;
    virtual void removeObserver(Handle handle) = 0;
    virtual void removeAllObservers(const QString &path) = 0;
};
