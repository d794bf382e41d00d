/*
 * Runs a minimal SMTP server on a loopback port the kernel picks, for tests of mail clients. A
 * background thread accepts one connection at a time and walks it through the dialogue, storing
 * each fully received message under m_mutex and waking waiters on m_arrived. A chosen Silence step
 * makes the sink stop answering there and hold the connection, and answerDelay slows every answer.
 * Writing to the wake pipe is what lets the destructor interrupt any wait in that thread.
 */
#include "SmtpSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Reads one line (without CRLF) with a time-out; false at the end.
bool readLine(int fd, QByteArray &buffer, QByteArray &line)
{
    // Looks in the buffer before reading more, so that several commands arriving in one recv are
    // served one by one, in order.
    for (;;) {
        const qsizetype at = buffer.indexOf("\r\n");
        if (at >= 0) {
            line = buffer.left(at);
            buffer.remove(0, at + 2);
            return true;
        }
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 10000) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
}

void reply(int fd, const char *text)
{
    const size_t length = strlen(text);
    size_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE; on error the
        // rest of the text is dropped.
        const ssize_t n = ::send(fd, text + sent, length - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

// For example, "FROM:<a@b>" gives "a@b"; an argument without both brackets is returned whole,
// trimmed.
QString address(const QByteArray &argument)
{
    const qsizetype open = argument.indexOf('<');
    const qsizetype close = argument.indexOf('>', open + 1);
    if (open < 0 || close < 0)
        return QString::fromUtf8(argument.trimmed());
    return QString::fromUtf8(argument.mid(open + 1, close - open - 1));
}

} // namespace

SmtpSink::SmtpSink(Silence silence, std::chrono::milliseconds answerDelay)
    : m_silence(silence)
    , m_answerDelay(answerDelay)
{
    // When the pipe can't be made, no socket is opened and no thread started.
    if (::pipe(m_wake) != 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t size = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &size) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_listen = fd;
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

SmtpSink::~SmtpSink()
{
    m_stop = true;
    // The byte is never read, so the pipe stays readable and every later poll in the thread
    // returns at once and sees m_stop.
    if (m_wake[1] >= 0)
        (void)::write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : { m_listen, m_wake[0], m_wake[1] })
        if (fd >= 0)
            ::close(fd);
}

bool SmtpSink::waitForMessages(int count, int ms)
{
    std::unique_lock lock(m_mutex);
    // True once at least count messages are stored; false when ms pass first.
    return m_arrived.wait_for(
        lock, std::chrono::milliseconds(ms), [&] { return m_messages.size() >= count; });
}

QList<SmtpSink::Message> SmtpSink::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

bool SmtpSink::waitForSilence(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_silentSessions > 0; });
}

void SmtpSink::answer(int fd, const char *text)
{
    if (m_answerDelay.count() > 0) {
        // Woken early only by the sink's end.
        pollfd wake { m_wake[0], POLLIN, 0 };
        ::poll(&wake, 1, int(m_answerDelay.count()));
    }
    reply(fd, text);
}

// False unless step is the chosen one. Otherwise it counts a silent session, wakes waitForSilence,
// and holds the connection until the client closes it or the sink ends. It then always returns
// true, so serve returns and run closes the connection.
bool SmtpSink::silentAt(Silence step, int fd)
{
    if (step != m_silence)
        return false;
    {
        std::lock_guard lock(m_mutex);
        ++m_silentSessions;
    }
    m_arrived.notify_all();
    // Until the client goes or the sink ends. At Body nothing more is
    // read, so the client's data backs up; a closed connection still shows.
    const short events = step == Silence::Body ? short(0) : short(POLLIN);
    while (!m_stop) {
        pollfd p[2] = { { fd, events, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
            continue;
        if (p[0].revents & (POLLERR | POLLHUP))
            return true;
        if (p[0].revents & POLLIN) {
            char chunk[4096];
            if (::recv(fd, chunk, sizeof chunk, 0) <= 0)
                return true;
        }
    }
    return true;
}

void SmtpSink::run()
{
    while (!m_stop) {
        pollfd p[2] = { { m_listen, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
            continue;
        // Connections are served one after another; others wait in the listen backlog of 8.
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        serve(fd);
        ::close(fd);
    }
}

void SmtpSink::serve(int fd)
{
    QByteArray buffer;
    QByteArray line;
    Message current;
    if (silentAt(Silence::Greeting, fd))
        return;
    answer(fd, "220 sink.localhost ESMTP test sink\r\n");
    while (!m_stop && readLine(fd, buffer, line)) {
        // Only the first four letters are compared, so "STARTTLS" arrives as "STAR".
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO" || verb == "HELO") {
            if (silentAt(Silence::Ehlo, fd))
                return;
            answer(fd,
                m_silence == Silence::StartTls
                    ? "250-sink.localhost\r\n250-STARTTLS\r\n250 SIZE 52428800\r\n"
                    : "250-sink.localhost\r\n250-8BITMIME\r\n250 SIZE 52428800\r\n");
        } else if (verb == "STAR" && m_silence == Silence::StartTls) {
            answer(fd, "220 Ready to start TLS\r\n");
            // After promising TLS the sink says nothing more, whether or not StartTls was chosen
            // as the silent step.
            silentAt(Silence::StartTls, fd);
            return;
        } else if (verb == "MAIL") {
            if (silentAt(Silence::MailFrom, fd))
                return;
            current = {};
            // "MAIL FROM:" is 10 characters long and "RCPT TO:" (below) is 8, so each mid skips
            // exactly the command.
            current.from = address(line.mid(10));
            answer(fd, "250 OK\r\n");
        } else if (verb == "RCPT") {
            if (silentAt(Silence::RcptTo, fd))
                return;
            current.recipients.append(address(line.mid(8)));
            answer(fd, "250 OK\r\n");
        } else if (verb == "DATA") {
            if (silentAt(Silence::Data, fd))
                return;
            answer(fd, "354 End data with <CR><LF>.<CR><LF>\r\n");
            if (silentAt(Silence::Body, fd))
                return;
            QByteArray data;
            bool complete = false;
            while (readLine(fd, buffer, line)) {
                if (line == ".") {
                    complete = true;
                    break;
                }
                // Undoes dot-stuffing: a line "..x" is stored as ".x", and each line is stored
                // followed by CRLF.
                data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
            }
            // A body cut off before its closing "." is dropped and never stored.
            if (!complete || silentAt(Silence::EndOfData, fd))
                return;
            current.data = data;
            {
                std::lock_guard lock(m_mutex);
                m_messages.append(current);
            }
            m_arrived.notify_all();
            answer(fd, "250 OK queued\r\n");
        } else if (verb == "RSET" || verb == "NOOP") {
            answer(fd, "250 OK\r\n");
        } else if (verb == "QUIT") {
            // Sent with reply, so the goodbye skips answerDelay.
            reply(fd, "221 Bye\r\n");
            return;
        } else {
            answer(fd, "502 Command not implemented\r\n");
        }
    }
}
