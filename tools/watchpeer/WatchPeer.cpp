// Plays the companion watch on the app's watch socket. It prints every
// frame that arrives, exactly as it arrived ("recv <frame>"), answers the
// app's messages as a watch does, and reads commands, one a line, from
// its standard input:
//   hole <json>         asks for a hole: hole 12 (a number), hole "12" (text)
//   connected           says the watch app is connected
//   send <json object>  any message, with a reply wanted
//   tell <json object>  any message, no reply wanted
//   reachable on|off    the watch can take messages now, or not
//   raw <text>          the text as one line, as it is
//   flood <bytes>       one line of that many bytes
//   connect             connects again after the app went away
//   quit
#include "WatchFrame.h"
#include "WatchFrameReader.h"
#include "WatchLink.h"
#include "WatchSocketPath.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void complain(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

class WatchPeer : public QObject
{
public:
    WatchPeer(QString path, bool reachable, bool replies)
        : m_path(std::move(path))
        , m_reachable(reachable)
        , m_replies(replies)
        , m_reader(16 * 1024 * 1024)
    {
        connect(&m_socket, &QLocalSocket::readyRead, this, [this] { read(); });
        connect(&m_socket, &QLocalSocket::disconnected, this, [] { say("disconnected"); });
    }

    bool connectToApp()
    {
        m_socket.abort();
        m_reader.reset();
        m_socket.connectToServer(m_path);
        if (!m_socket.waitForConnected(3000)) {
            complain(QStringLiteral("cannot connect to %1: %2").arg(m_path, m_socket.errorString()));
            return false;
        }
        // Said first: an app that refuses this peer closes the connection
        // as the hello goes out.
        say("connected " + m_path.toUtf8());
        WatchFrame hello;
        hello.kind = WatchFrame::Kind::Hello;
        hello.payload.insert(QStringLiteral("reachable"), m_reachable);
        write(hello.encode());
        return true;
    }

    void command(const QByteArray &line)
    {
        const QByteArray trimmed = line.trimmed();
        const qsizetype space = trimmed.indexOf(' ');
        const QByteArray verb = space < 0 ? trimmed : trimmed.left(space);
        const QByteArray argument = space < 0 ? QByteArray() : trimmed.mid(space + 1).trimmed();
        if (verb.isEmpty())
            return;
        if (verb == "hole") {
            const QJsonDocument value = QJsonDocument::fromJson("[" + argument + "]");
            if (!value.isArray() || value.array().size() != 1)
                return complain(QStringLiteral("hole wants one JSON value: hole 12, hole \"12\""));
            message({ { WatchLink::kHoleChange, value.array().first() } }, true);
        } else if (verb == "connected") {
            message({ { WatchLink::kWatchAppConnected, true } }, true);
        } else if (verb == "send" || verb == "tell") {
            const QJsonDocument value = QJsonDocument::fromJson(argument);
            if (!value.isObject())
                return complain(QStringLiteral("%1 wants a JSON object").arg(QString::fromLatin1(verb)));
            message(value.object(), verb == "send");
        } else if (verb == "reachable") {
            m_reachable = argument != "off";
            WatchFrame frame;
            frame.kind = WatchFrame::Kind::Reachability;
            frame.payload.insert(QStringLiteral("reachable"), m_reachable);
            write(frame.encode());
        } else if (verb == "raw") {
            write(argument + '\n');
        } else if (verb == "flood") {
            write(QByteArray(argument.toLongLong(), 'x') + '\n');
        } else if (verb == "connect") {
            connectToApp();
        } else if (verb == "quit") {
            quit();
        } else {
            complain(QStringLiteral(
                "commands: hole, connected, send, tell, reachable, raw, flood, connect, quit"));
        }
    }

    // Leaves once what was written has gone out.
    void quit()
    {
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(1000)) { }
        m_socket.disconnectFromServer();
        QCoreApplication::quit();
    }

private:
    void message(const QJsonObject &payload, bool wantsReply)
    {
        WatchFrame frame;
        frame.kind = WatchFrame::Kind::Message;
        if (wantsReply)
            frame.id = ++m_nextId;
        frame.payload = payload;
        write(frame.encode());
    }

    void write(const QByteArray &bytes)
    {
        if (m_socket.state() != QLocalSocket::ConnectedState)
            return complain(QStringLiteral("not connected"));
        m_socket.write(bytes);
        m_socket.flush();
    }

    void read()
    {
        for (const QByteArray &line : m_reader.feed(m_socket.readAll())) {
            say("recv " + line);
            const std::optional<WatchFrame> frame = WatchFrame::parse(line);
            if (!m_replies || !frame || !frame->id)
                continue;
            // A watch answers what the app asks; the app ignores what
            // the answer holds.
            WatchFrame reply;
            reply.kind = WatchFrame::Kind::Reply;
            reply.replyTo = frame->id;
            if (frame->kind == WatchFrame::Kind::Data)
                reply.data = QByteArray();
            write(reply.encode());
        }
    }

    const QString m_path;
    bool m_reachable;
    const bool m_replies;
    QLocalSocket m_socket;
    WatchFrameReader m_reader;
    qint64 m_nextId = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A stand-in watch for the app's watch link."));
    parser.addHelpOption();
    const QCommandLineOption socketOption(QStringLiteral("socket"),
        QStringLiteral("The app's watch socket (default: PINLORE_WATCH_SOCKET, else the app's default)."),
        QStringLiteral("path"));
    const QCommandLineOption unreachableOption(
        QStringLiteral("unreachable"), QStringLiteral("Start as a watch that cannot take messages."));
    const QCommandLineOption noReplyOption(
        QStringLiteral("no-reply"), QStringLiteral("Never answer the app's messages."));
    parser.addOptions({ socketOption, unreachableOption, noReplyOption });
    parser.process(app);

    QString path = parser.value(socketOption);
    if (path.isEmpty())
        path = qEnvironmentVariable("PINLORE_WATCH_SOCKET");
    if (path.isEmpty()) {
        QString error;
        path = WatchSocketPath::defaultPath(&error);
        if (path.isEmpty()) {
            complain(error);
            return 2;
        }
    }

    WatchPeer peer(path, !parser.isSet(unreachableOption), !parser.isSet(noReplyOption));
    if (!peer.connectToApp())
        return 1;

    // Commands arrive on standard input; its end ends the peer.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            peer.quit();
            return;
        }
        pending.append(buffer, qsizetype(count));
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(newline);
            pending.remove(0, newline + 1);
            peer.command(line);
        }
    });
    return app.exec();
}
