#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>

// What the session tells its delegate, on the session's own thread (never
// the main thread): the activation result, a watch that has just connected
// and the messages from the watch that want a reply. The reply handler may
// be called once, from any thread.
class WatchSessionDelegate
{
public:
    enum class ActivationState { NotActivated, Inactive, Activated };
    using ReplyHandler = std::function<void(const QVariantMap &reply)>;

    virtual ~WatchSessionDelegate() = default;
    virtual void activationDidComplete(ActivationState state, const QString &error) = 0;
    virtual void didReceiveMessage(const QVariantMap &message, const ReplyHandler &replyHandler) = 0;
    // A watch connected and is reachable for the first time since: it has
    // missed every message sent before. Messages sent from here go out at
    // once, after the latest context.
    virtual void watchDidConnect() { }
};

// The app's side of the connection to the companion watch: interactive
// messages with replies, data messages and the application context (the
// latest one wins and reaches the watch when it next connects). Outgoing
// calls may come from any thread; reply and error handlers run on the
// session's thread.
class WatchSession
{
public:
    using ActivationState = WatchSessionDelegate::ActivationState;
    using ReplyHandler = std::function<void(const QVariantMap &reply)>;
    using DataReplyHandler = std::function<void(const QByteArray &reply)>;
    using ErrorHandler = std::function<void(const QString &error)>;

    virtual ~WatchSession() = default;

    // Not owned; set before activate(), cleared by the owner before it goes.
    virtual void setDelegate(WatchSessionDelegate *delegate) = 0;
    // The result arrives at the delegate's activationDidComplete.
    virtual void activate() = 0;
    virtual ActivationState activationState() const = 0;
    // A watch is connected and says it can take messages now.
    virtual bool isReachable() const = 0;

    // Sent to a connected watch whatever its reachability (the caller
    // decides whether to ask first); without one, the error handler. Empty
    // handlers are allowed; with no reply handler the watch is not asked to
    // reply.
    virtual void sendMessage(const QVariantMap &message, ReplyHandler replyHandler, ErrorHandler errorHandler)
        = 0;
    virtual void sendMessageData(
        const QByteArray &data, DataReplyHandler replyHandler, ErrorHandler errorHandler)
        = 0;
    // Replaces the context; false with `error` when it cannot be kept.
    virtual bool updateApplicationContext(const QVariantMap &context, QString *error = nullptr) = 0;
};
