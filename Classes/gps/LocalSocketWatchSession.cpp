#include "LocalSocketWatchSession.h"

#include "Console.h"
#include "WatchFrame.h"
#include "WatchLog.h"
#include "WatchSocketPath.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <map>
#include <mutex>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kReadChunk = 16 * 1024;
constexpr int kExpiryTickMs = 1000;

// The peer runs as this user: the socket's mode already says so, this
// holds even where a file system ignores socket modes.
bool peerIsThisUser(const QLocalSocket *socket)
{
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}

} // namespace

class LocalSocketWatchSession::Worker : public QObject
{
public:
    Worker(QString path, qsizetype maxFrameBytes)
        : m_path(std::move(path))
        , m_maxFrameBytes(maxFrameBytes)
        , m_reader(maxFrameBytes)
    { }

    // Runs `task` on the session's thread: at once when already there.
    template <typename Task> void run(Task task)
    {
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
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_server->setMaxPendingConnections(1);
        connect(m_server, &QLocalServer::newConnection, this, [this] { acceptPeers(); });
        if (!m_server->listen(m_path)) {
            setListenError(m_server->errorString());
            delete m_server;
            m_server = nullptr;
            return;
        }
        listening = true;
    }

    void shutdown()
    {
        failPending(QStringLiteral("the session ended"));
        if (m_peer) {
            disconnect(m_peer, nullptr, this, nullptr);
            delete m_peer;
            m_peer = nullptr;
        }
        // Closing removes the socket file.
        delete m_server;
        m_server = nullptr;
        listening = false;
        connected = false;
        reachable = false;
    }

    void activate()
    {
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
        if (reply || dataReply) {
            frame.id = ++m_nextId;
            m_pending[*frame.id]
                = { std::move(reply), std::move(dataReply), error, QDeadlineTimer(kReplyTimeoutMs) };
            m_expiry->start();
        }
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
        WatchFrame frame;
        frame.kind = WatchFrame::Kind::Context;
        {
            std::lock_guard lock(m_contextMutex);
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

    std::atomic<bool> listening { false };
    std::atomic<bool> reachable { false };
    std::atomic<bool> connected { false };
    std::atomic<int> state { int(ActivationState::NotActivated) };
    std::atomic<WatchSessionDelegate *> delegate { nullptr };

private:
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
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            if (m_peer || !peerIsThisUser(socket)) {
                Console::warning(lcWatch,
                    m_peer ? QStringLiteral("A second watch peer was refused: one is connected already")
                           : QStringLiteral("A watch peer of another user was refused"));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            m_peer = socket;
            connected = true;
            ++m_peerGeneration;
            m_peerGreeted = false;
            m_reader.reset();
            connect(socket, &QLocalSocket::readyRead, this, [this] { readPeer(); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] { peerGone(socket); });
            Console::detail(lcWatch, QStringLiteral("A watch peer connected"));
        }
    }

    void peerGone(QLocalSocket *socket)
    {
        if (socket != m_peer)
            return;
        m_peer = nullptr;
        connected = false;
        reachable = false;
        socket->deleteLater();
        failPending(QStringLiteral("the watch went away"));
        Console::detail(lcWatch, QStringLiteral("The watch peer went away"));
    }

    void readPeer()
    {
        const QPointer<QLocalSocket> socket = m_peer;
        while (socket && socket == m_peer && socket->bytesAvailable() > 0) {
            const int droppedBefore = m_reader.droppedLines();
            const QList<QByteArray> lines = m_reader.feed(socket->read(kReadChunk));
            for (int dropped = droppedBefore; dropped < m_reader.droppedLines(); ++dropped)
                Console::warning(lcWatch,
                    QStringLiteral("Dropped a frame from the watch longer than %1 bytes")
                        .arg(m_maxFrameBytes));
            for (const QByteArray &line : lines) {
                if (socket != m_peer)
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
    }

    void handle(const WatchFrame &frame)
    {
        switch (frame.kind) {
        case WatchFrame::Kind::Hello:
            reachable = frame.reachable();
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
        if (ActivationState(state.load()) != ActivationState::Activated || !frame.id || !target) {
            Console::detail(
                lcWatch, QStringLiteral("Ignored a message from the watch (no reply wanted, or not active)"));
            return;
        }
        const qint64 id = *frame.id;
        const quint64 generation = m_peerGeneration;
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
        if (m_peer->bytesToWrite() + bytes.size() > kMaxUnsentBytes) {
            Console::warning(lcWatch,
                QStringLiteral("Dropped a %1 frame: the watch peer does not read")
                    .arg(WatchFrame::kindName(frame.kind)));
            return false;
        }
        m_peer->write(bytes);
        m_peer->flush();
        return true;
    }

    void expireReplies()
    {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (!it->second.deadline.hasExpired()) {
                ++it;
                continue;
            }
            const ErrorHandler error = std::move(it->second.error);
            it = m_pending.erase(it);
            if (error)
                error(QStringLiteral("the watch did not reply in time"));
        }
        if (m_pending.empty())
            m_expiry->stop();
    }

    void failPending(const QString &why)
    {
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
    QLocalServer *m_server = nullptr;
    QLocalSocket *m_peer = nullptr;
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
    m_worker->runAndWait([worker = m_worker] { worker->listen(); });
}

LocalSocketWatchSession::~LocalSocketWatchSession()
{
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
    return true;
}
