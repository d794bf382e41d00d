#pragma once

#include "WatchFrameReader.h"
#include "WatchSession.h"

#include <QThread>

#include <memory>

// The watch session over a local socket: a server on its own thread (the
// session's thread) at a socket only this user may use, with one watch peer
// at a time speaking WatchFrame lines. It listens from construction (a peer
// may connect before activation); activation reports whether it could.
// A peer is reachable once it said hello, until it says otherwise or goes.
// Frames longer than the cap are dropped, and nothing more is queued for a
// peer that does not read. Threads: any thread (see WatchSession).
class LocalSocketWatchSession : public WatchSession
{
public:
    // Unanswered replies end with an error after this long.
    static constexpr int kReplyTimeoutMs = 30000;
    // Bytes waiting for a peer that does not read before further frames to
    // it are dropped.
    static constexpr qint64 kMaxUnsentBytes = 1024 * 1024;

    explicit LocalSocketWatchSession(
        const QString &socketPath, qsizetype maxFrameBytes = WatchFrameReader::kDefaultMaxLineBytes);
    ~LocalSocketWatchSession() override;
    LocalSocketWatchSession(const LocalSocketWatchSession &) = delete;
    LocalSocketWatchSession &operator=(const LocalSocketWatchSession &) = delete;

    QString socketPath() const;
    bool isListening() const;
    // Why listening failed, or empty.
    QString listenError() const;
    // A watch peer is connected, reachable or not.
    bool hasPeer() const;

    // Blocks until no callback to the previous delegate is running.
    void setDelegate(WatchSessionDelegate *delegate) override;
    void activate() override;
    ActivationState activationState() const override;
    bool isReachable() const override;
    void sendMessage(
        const QVariantMap &message, ReplyHandler replyHandler, ErrorHandler errorHandler) override;
    void sendMessageData(
        const QByteArray &data, DataReplyHandler replyHandler, ErrorHandler errorHandler) override;
    bool updateApplicationContext(const QVariantMap &context, QString *error = nullptr) override;

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker = nullptr;
};
