#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A loopback SMTP server for tests: accepts every mail on 127.0.0.1 at a
// free port and keeps it. Speaks enough ESMTP for libcurl (EHLO, MAIL,
// RCPT, DATA, RSET, NOOP, QUIT), without TLS. Runs its own thread, so that
// a test may send synchronously from the main thread.
//
// Or it goes silent at one step of each session, as a server that hangs:
// it answers nothing from there on (reading what comes, except at Body,
// where it stops taking the data) until the client goes away.
class SmtpSink
{
public:
    enum class Silence {
        None,
        Greeting, // accepts the connection, never greets
        Ehlo, // no answer to EHLO
        StartTls, // offers STARTTLS, agrees, then no TLS handshake
        MailFrom,
        RcptTo,
        Data, // no answer to DATA
        Body, // answers DATA, then takes no more of the data
        EndOfData, // takes the whole mail, never answers it
    };

    struct Message
    {
        QString from;
        QStringList recipients;
        QByteArray data; // as received, dot-stuffing undone
    };

    explicit SmtpSink(Silence silence = Silence::None)
        : SmtpSink(silence, std::chrono::milliseconds(0))
    { }
    // A server slow at every step: each answer but the goodbye comes this
    // late (the greeting after the connection, each reply after its
    // command, the last after the data).
    explicit SmtpSink(std::chrono::milliseconds answerDelay)
        : SmtpSink(Silence::None, answerDelay)
    { }
    ~SmtpSink();

    bool isListening() const { return m_listen >= 0; }
    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(m_port); }

    // Waits up to `ms` until `count` messages have arrived.
    bool waitForMessages(int count, int ms = 15000);
    QList<Message> messages() const;
    // Waits up to `ms` until a session went silent at its step.
    bool waitForSilence(int ms = 15000);

private:
    SmtpSink(Silence silence, std::chrono::milliseconds answerDelay);
    void run();
    void serve(int fd);
    // Sends an answer after the delay (at once when the sink ends).
    void answer(int fd, const char *text);
    // True when the session goes silent here (and has ended by return).
    bool silentAt(Silence step, int fd);

    int m_listen = -1;
    int m_wake[2] = { -1, -1 };
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    QList<Message> m_messages;
    const Silence m_silence;
    const std::chrono::milliseconds m_answerDelay { 0 };
    int m_silentSessions = 0;
};
