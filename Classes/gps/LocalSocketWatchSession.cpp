/*
 * Serves one watch peer over a Unix-domain socket from a dedicated thread. Every socket, notifier,
 * timer and pending reply belongs to the Worker, which lives on that thread. The public methods
 * hop there through run (queued) or runAndWait (blocking); other threads touch only the atomic
 * flags, and the context and listen error under their mutex. Incoming bytes pass through readPeer,
 * the line reader and WatchFrame::parse into handle, which tracks reachability, answers a hello
 * with the context and passes messages and replies to the delegate or the waiting handlers.
 * Outgoing frames queue in the peer's unsent buffer, and flushPeer drains it as the nonblocking
 * socket accepts bytes.
 */
#include "LocalSocketWatchSession.h"

#include "Console.h"
#include "WatchFrame.h"
#include "WatchLog.h"
#include "WatchSocketPath.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <map>
#include <mutex>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Size of one read. readPeer keeps reading chunks until the socket reports it would block, so
// larger bursts take several reads.
constexpr qint64 kReadChunk = 16 * 1024;
// Reply deadlines are checked once a second, so a timeout can be reported up to about a second
// late.
constexpr int kExpiryTickMs = 1000;

// The peer runs as this user: the socket's mode already says so, this
// holds even where a file system ignores socket modes.
bool peerIsThisUser(int fd)
{
    // Zero-initialised, so a failed getsockopt cannot leave stale credentials to compare.
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    // A negative descriptor or a failed query counts as another user, so the peer is refused.
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}

// One connected peer: its socket, and what it has not read yet.
struct Peer
{
    // Both notifiers are children of the worker and live on its thread. Writing starts disabled
    // because an idle socket is always writable; flushPeer enables it only while bytes are still
    // waiting.
    explicit Peer(int descriptor, QObject *owner)
        : fd(descriptor)
        , readable(new QSocketNotifier(descriptor, QSocketNotifier::Read, owner))
        , writable(new QSocketNotifier(descriptor, QSocketNotifier::Write, owner))
    {
        writable->setEnabled(false);
    }
    // The notifiers go later: the peer may end inside one's signal.
    ~Peer()
    {
        readable->setEnabled(false);
        writable->setEnabled(false);
        // Disconnected as well as disabled, so an activation already queued cannot reach a lambda
        // of a peer that has ended.
        readable->disconnect();
        writable->disconnect();
        readable->deleteLater();
        writable->deleteLater();
        ::close(fd);
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    const int fd;
    QSocketNotifier *const readable;
    QSocketNotifier *const writable;
    QByteArray unsent;
};

} // namespace

// Plain sockets and notifiers, not Qt Network: the session starts with the
// app, whose first window should not map that library.
class LocalSocketWatchSession::Worker : public QObject
{
public:
    // The reader gets the same limit used in the dropped-frame warning.
    Worker(QString path, qsizetype maxFrameBytes)
        : m_path(std::move(path))
        , m_maxFrameBytes(maxFrameBytes)
        , m_reader(maxFrameBytes)
    { }

    // Runs `task` on the session's thread: at once when already there.
    template <typename Task> void run(Task task)
    {
        // The direct branch matters most for runAndWait: a blocking queued call made from the
        // session's own thread would wait for itself.
        if (QThread::currentThread() == thread())
            task();
        else
            QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
    }
    template <typename Task> void runAndWait(Task task)
    {
        if (QThread::currentThread() == thread())
            task();
        else
            QMetaObject::invokeMethod(this, std::move(task), Qt::BlockingQueuedConnection);
    }

    // Runs on the session thread, so the expiry timer belongs to it. On either failure, listening
    // stays false and the error is kept for listenError and activate.
    void listen()
    {
        m_expiry = new QTimer(this);
        m_expiry->setInterval(kExpiryTickMs);
        connect(m_expiry, &QTimer::timeout, this, [this] { expireReplies(); });
        QString error;
        if (!WatchSocketPath::prepare(m_path, &error)) {
            setListenError(error);
            return;
        }
        m_serverFd = WatchSocketPath::listen(m_path, &error);
        if (m_serverFd < 0) {
            setListenError(error);
            return;
        }
        m_server = new QSocketNotifier(m_serverFd, QSocketNotifier::Read, this);
        connect(m_server, &QSocketNotifier::activated, this, [this] { acceptPeers(); });
        listening = true;
    }

    void shutdown()
    {
        // Pending handlers are failed first, while the peer and timer still exist. The server
        // notifier is deleted before its descriptor is closed.
        failPending(QStringLiteral("the session ended"));
        m_peer.reset();
        if (m_server) {
            delete m_server;
            m_server = nullptr;
            ::close(m_serverFd);
            m_serverFd = -1;
            WatchSocketPath::remove(m_path);
        }
        listening = false;
        connected = false;
        reachable = false;
    }

    void activate()
    {
        // The state follows whether listening succeeded. The delegate gets the listen error, which
        // is empty after a successful listen.
        state = int(listening ? ActivationState::Activated : ActivationState::NotActivated);
        if (WatchSessionDelegate *target = delegate.load())
            target->activationDidComplete(ActivationState(state.load()), listenError());
    }

    void send(WatchFrame frame, ReplyHandler reply, DataReplyHandler dataReply, ErrorHandler error)
    {
        if (!m_peer) {
            if (error)
                error(QStringLiteral("no watch is connected"));
            return;
        }
        // Only a frame that wants a reply gets an id (1, 2, 3… per session) and a pending entry
        // with a deadline. Fire-and-forget frames carry no id.
        if (reply || dataReply) {
            frame.id = ++m_nextId;
            // The error handler is copied, not moved, because the write-failure branch below may
            // still need it.
            m_pending[*frame.id]
                = { std::move(reply), std::move(dataReply), error, QDeadlineTimer(kReplyTimeoutMs) };
            m_expiry->start();
        }
        // A frame the buffer refuses removes its pending entry, so its error handler runs once
        // here and never again from expiry.
        if (!write(frame)) {
            if (frame.id)
                m_pending.erase(*frame.id);
            if (error)
                error(QStringLiteral("the watch does not read"));
        }
    }

    // Sends the latest context: always on a peer's hello, else only when
    // it changed since it was last sent.
    void sendContext(bool always)
    {
        // The lock covers only the copy of the context; the write happens outside it.
        WatchFrame frame;
        frame.kind = WatchFrame::Kind::Context;
        {
            std::lock_guard lock(m_contextMutex);
            // Without a peer, the changed flag stays set. The context is still sent later, at the
            // latest on the next hello, which always sends it.
            if (!m_contextSet || !m_peer || !(always || m_contextChanged))
                return;
            m_contextChanged = false;
            frame.payload = QJsonObject::fromVariantMap(m_context);
        }
        write(frame);
    }

    void storeContext(const QVariantMap &context)
    {
        std::lock_guard lock(m_contextMutex);
        m_context = context;
        m_contextSet = true;
        m_contextChanged = true;
    }

    QString listenError() const
    {
        std::lock_guard lock(m_contextMutex);
        return m_listenError;
    }

    const QString &path() const { return m_path; }

    // Atomics, because the public getters read them from other threads.
    std::atomic<bool> listening { false };
    std::atomic<bool> reachable { false };
    std::atomic<bool> connected { false };
    std::atomic<int> state { int(ActivationState::NotActivated) };
    std::atomic<WatchSessionDelegate *> delegate { nullptr };

private:
    // A waiting request: its handlers and the time it may wait for a reply.
    struct Pending
    {
        ReplyHandler reply;
        DataReplyHandler dataReply;
        ErrorHandler error;
        QDeadlineTimer deadline;
    };

    void setListenError(const QString &error)
    {
        {
            std::lock_guard lock(m_contextMutex);
            m_listenError = error;
        }
        Console::warning(
            lcWatch, QStringLiteral("The watch link cannot listen on %1: %2").arg(m_path, error));
    }

    void acceptPeers()
    {
        for (;;) {
            // Accepts every queued connection on one activation, until accept fails, usually
            // because it would block. EINTR and ECONNABORTED just try again.
            const int fd = ::accept4(m_serverFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            // A second peer is closed at once, so at most one peer is connected.
            if (m_peer || !peerIsThisUser(fd)) {
                Console::warning(lcWatch,
                    m_peer ? QStringLiteral("A second watch peer was refused: one is connected already")
                           : QStringLiteral("A watch peer of another user was refused"));
                ::close(fd);
                continue;
            }
            m_peer = std::make_unique<Peer>(fd, this);
            connected = true;
            // Bumping the generation, captured by the lambdas below, makes late signals of an
            // earlier peer do nothing. Resetting the reader keeps a partial line of the old peer
            // from joining the new one's data.
            const quint64 generation = ++m_peerGeneration;
            m_peerGreeted = false;
            m_reader.reset();
            connect(m_peer->readable, &QSocketNotifier::activated, this, [this, generation] {
                if (generation == m_peerGeneration)
                    readPeer();
            });
            connect(m_peer->writable, &QSocketNotifier::activated, this, [this, generation] {
                if (generation == m_peerGeneration)
                    flushPeer();
            });
            Console::detail(lcWatch, QStringLiteral("A watch peer connected"));
        }
    }

    // Ends the peer of this generation, if it is still the one connected;
    // later, from the event loop, when asked from inside its callbacks.
    void peerGone(quint64 generation)
    {
        // A stale generation means this peer has already ended or been replaced, so ending it
        // again is skipped.
        if (!m_peer || generation != m_peerGeneration)
            return;
        m_peer.reset();
        ++m_peerGeneration;
        connected = false;
        reachable = false;
        failPending(QStringLiteral("the watch went away"));
        Console::detail(lcWatch, QStringLiteral("The watch peer went away"));
    }
    void peerGoneLater()
    {
        // Captures the current peer so that a peer accepted before the queued call runs is not
        // ended. Reading stops at once, so no more frames of the dying peer are handled.
        const quint64 generation = m_peerGeneration;
        if (m_peer)
            m_peer->readable->setEnabled(false);
        QMetaObject::invokeMethod(
            this, [this, generation] { peerGone(generation); }, Qt::QueuedConnection);
    }

    void readPeer()
    {
        const quint64 generation = m_peerGeneration;
        bool ended = false;
        // A read of 0 is end of file; any error other than EINTR or would-block also ends the
        // peer.
        while (m_peer && generation == m_peerGeneration && !ended) {
            QByteArray chunk(kReadChunk, Qt::Uninitialized);
            const ssize_t got = ::read(m_peer->fd, chunk.data(), size_t(chunk.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0) {
                ended = true;
                break;
            }
            chunk.truncate(got);
            // The reader counts overlong lines it dropped; one warning goes out for each drop
            // caused by this chunk.
            const int droppedBefore = m_reader.droppedLines();
            const QList<QByteArray> lines = m_reader.feed(chunk);
            for (int dropped = droppedBefore; dropped < m_reader.droppedLines(); ++dropped)
                Console::warning(lcWatch,
                    QStringLiteral("Dropped a frame from the watch longer than %1 bytes")
                        .arg(m_maxFrameBytes));
            for (const QByteArray &line : lines) {
                // Handling a frame can end or replace the peer, for example when a write fails.
                // The remaining lines are then discarded.
                if (!m_peer || generation != m_peerGeneration)
                    return;
                QString error;
                const std::optional<WatchFrame> frame = WatchFrame::parse(line, &error);
                if (!frame) {
                    Console::warning(
                        lcWatch, QStringLiteral("Dropped a malformed frame from the watch: %1").arg(error));
                    continue;
                }
                handle(*frame);
            }
        }
        // The peer closed its end (or its socket failed): what it sent
        // before is handled above.
        if (ended)
            peerGone(generation);
    }

    void handle(const WatchFrame &frame)
    {
        switch (frame.kind) {
        case WatchFrame::Kind::Hello:
            reachable = frame.reachable();
            // A hello always gets the latest context, even if it has not changed since it was last
            // sent.
            sendContext(true);
            greetReachablePeer();
            return;
        case WatchFrame::Kind::Reachability:
            reachable = frame.reachable();
            greetReachablePeer();
            return;
        case WatchFrame::Kind::Reply:
            deliverReply(frame);
            return;
        case WatchFrame::Kind::Message:
            deliverMessage(frame);
            return;
        case WatchFrame::Kind::Data:
        case WatchFrame::Kind::Context:
            // The watch's data messages and contexts carry nothing the
            // app uses.
            Console::detail(lcWatch,
                QStringLiteral("Ignored a %1 frame from the watch").arg(WatchFrame::kindName(frame.kind)));
            return;
        }
    }

    // The first time a peer is reachable, its delegate may hand it what
    // it missed; later changes of reachability don't repeat it.
    void greetReachablePeer()
    {
        if (!reachable || m_peerGreeted)
            return;
        m_peerGreeted = true;
        if (WatchSessionDelegate *target = delegate.load())
            target->watchDidConnect();
    }

    void deliverMessage(const WatchFrame &frame)
    {
        WatchSessionDelegate *target = delegate.load();
        // Messages are passed on only when the session is activated, the frame carries an id to
        // answer and a delegate is set; otherwise they are dropped.
        if (ActivationState(state.load()) != ActivationState::Activated || !frame.id || !target) {
            Console::detail(
                lcWatch, QStringLiteral("Ignored a message from the watch (no reply wanted, or not active)"));
            return;
        }
        const qint64 id = *frame.id;
        const quint64 generation = m_peerGeneration;
        // The delegate may answer from any thread. The answer is moved to the session thread, and
        // it is dropped if the peer that asked has since gone.
        target->didReceiveMessage(
            frame.payload.toVariantMap(), [this, id, generation](const QVariantMap &reply) {
                run([this, id, generation, reply] {
                    if (generation != m_peerGeneration)
                        return;
                    WatchFrame answer;
                    answer.kind = WatchFrame::Kind::Reply;
                    answer.replyTo = id;
                    answer.payload = QJsonObject::fromVariantMap(reply);
                    write(answer);
                });
            });
    }

    void deliverReply(const WatchFrame &frame)
    {
        const auto it = m_pending.find(*frame.replyTo);
        if (it == m_pending.end()) {
            Console::detail(lcWatch, QStringLiteral("Ignored a reply to no waiting message"));
            return;
        }
        // The entry is taken out before its handler runs, so the handler may send again. A data
        // reply goes only to a data handler and a map reply only to a map handler; a mismatch is
        // dropped.
        const Pending pending = std::move(it->second);
        m_pending.erase(it);
        if (frame.data && pending.dataReply)
            pending.dataReply(*frame.data);
        else if (!frame.data && pending.reply)
            pending.reply(frame.payload.toVariantMap());
    }

    bool write(const WatchFrame &frame)
    {
        if (!m_peer)
            return false;
        const QByteArray bytes = frame.encode();
        // The frame is dropped whole once the unsent buffer would exceed kMaxUnsentBytes, so a
        // peer that stops reading cannot grow memory without bound.
        if (m_peer->unsent.size() + bytes.size() > kMaxUnsentBytes) {
            Console::warning(lcWatch,
                QStringLiteral("Dropped a %1 frame: the watch peer does not read")
                    .arg(WatchFrame::kindName(frame.kind)));
            return false;
        }
        m_peer->unsent.append(bytes);
        flushPeer();
        return true;
    }

    // Sends what the socket takes now; the rest when it can take more.
    void flushPeer()
    {
        if (!m_peer)
            return;
        // If 100 bytes are waiting and send takes 60, the first 60 are removed. The write notifier
        // stays on until the remaining 40 go out.
        QByteArray &unsent = m_peer->unsent;
        qsizetype sent = 0;
        while (sent < unsent.size()) {
            const ssize_t wrote
                = ::send(m_peer->fd, unsent.constData() + sent, size_t(unsent.size() - sent), MSG_NOSIGNAL);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (wrote < 0) {
                // The peer is gone; its end is handled from the event loop,
                // not inside a send its caller is still in.
                unsent.clear();
                m_peer->writable->setEnabled(false);
                peerGoneLater();
                return;
            }
            sent += wrote;
        }
        unsent.remove(0, sent);
        m_peer->writable->setEnabled(!unsent.isEmpty());
    }

    void expireReplies()
    {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (!it->second.deadline.hasExpired()) {
                ++it;
                continue;
            }
            // The entry is erased before its handler runs, so a handler that sends again leaves
            // the iteration valid.
            const ErrorHandler error = std::move(it->second.error);
            it = m_pending.erase(it);
            if (error)
                error(QStringLiteral("the watch did not reply in time"));
        }
        // The timer runs only while replies are awaited. deliverReply does not stop it; the next
        // tick does.
        if (m_pending.empty())
            m_expiry->stop();
    }

    void failPending(const QString &why)
    {
        // Swapping the map out first means handlers that send new requests are not failed by this
        // same call.
        std::map<qint64, Pending> pending;
        pending.swap(m_pending);
        if (m_expiry)
            m_expiry->stop();
        for (auto &[id, entry] : pending) {
            if (entry.error)
                entry.error(why);
        }
    }

    const QString m_path;
    const qsizetype m_maxFrameBytes;
    WatchFrameReader m_reader;
    int m_serverFd = -1;
    QSocketNotifier *m_server = nullptr;
    std::unique_ptr<Peer> m_peer;
    quint64 m_peerGeneration = 0;
    bool m_peerGreeted = false;
    QTimer *m_expiry = nullptr;
    qint64 m_nextId = 0;
    std::map<qint64, Pending> m_pending;

    mutable std::mutex m_contextMutex;
    QVariantMap m_context;
    bool m_contextSet = false;
    bool m_contextChanged = false;
    QString m_listenError;
};

LocalSocketWatchSession::LocalSocketWatchSession(const QString &socketPath, qsizetype maxFrameBytes)
    : m_worker(new Worker(socketPath, maxFrameBytes))
{
    m_thread.setObjectName(QStringLiteral("watch session"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // Listening finishes before the constructor returns, so isListening and listenError are
    // already valid.
    m_worker->runAndWait([worker = m_worker] { worker->listen(); });
}

LocalSocketWatchSession::~LocalSocketWatchSession()
{
    // The worker is shut down on its own thread, then the thread stops. The worker is deleted from
    // here only after the thread has finished.
    m_worker->runAndWait([worker = m_worker] { worker->shutdown(); });
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

QString LocalSocketWatchSession::socketPath() const
{
    return m_worker->path();
}

bool LocalSocketWatchSession::isListening() const
{
    return m_worker->listening;
}

QString LocalSocketWatchSession::listenError() const
{
    return m_worker->listenError();
}

void LocalSocketWatchSession::setDelegate(WatchSessionDelegate *delegate)
{
    // Waiting on the session's thread: once this returns, no callback to
    // the previous delegate is still running there.
    m_worker->runAndWait([worker = m_worker, delegate] { worker->delegate = delegate; });
}

void LocalSocketWatchSession::activate()
{
    m_worker->run([worker = m_worker] { worker->activate(); });
}

WatchSession::ActivationState LocalSocketWatchSession::activationState() const
{
    return ActivationState(m_worker->state.load());
}

bool LocalSocketWatchSession::hasPeer() const
{
    return m_worker->connected;
}

bool LocalSocketWatchSession::isReachable() const
{
    return m_worker->reachable;
}

void LocalSocketWatchSession::sendMessage(
    const QVariantMap &message, ReplyHandler replyHandler, ErrorHandler errorHandler)
{
    // The frame is built on the caller's thread and copied into the task; ids and pending entries
    // are assigned only on the session thread.
    WatchFrame frame;
    frame.kind = WatchFrame::Kind::Message;
    frame.payload = QJsonObject::fromVariantMap(message);
    m_worker->run([worker = m_worker, frame, reply = std::move(replyHandler),
                      error = std::move(errorHandler)] { worker->send(frame, reply, nullptr, error); });
}

void LocalSocketWatchSession::sendMessageData(
    const QByteArray &data, DataReplyHandler replyHandler, ErrorHandler errorHandler)
{
    WatchFrame frame;
    frame.kind = WatchFrame::Kind::Data;
    frame.data = data;
    m_worker->run([worker = m_worker, frame, reply = std::move(replyHandler),
                      error = std::move(errorHandler)] { worker->send(frame, nullptr, reply, error); });
}

bool LocalSocketWatchSession::updateApplicationContext(const QVariantMap &context, QString *error)
{
    // Kept on the session's thread, in the order of the calls: the empty
    // context of the activation (made there) cannot overtake a later one
    // from the main thread.
    m_worker->run([worker = m_worker, context] {
        worker->storeContext(context);
        worker->sendContext(false);
    });
    // Returns true at once: the store and send happen later on the session thread, and a refused
    // write shows only as a warning.
    return true;
}
