#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A loopback SMTP server for tests: accepts every mail on 127.0.0.1 at a
// free port and keeps it. Speaks enough ESMTP for libcurl (EHLO, MAIL,
// RCPT, DATA, RSET, NOOP, QUIT), without TLS. Runs its own thread, so that
// a test may send synchronously from the main thread.
class SmtpSink
{
public:
    struct Message
    {
        QString from;
        QStringList recipients;
        QByteArray data; // as received, dot-stuffing undone
    };

    SmtpSink();
    ~SmtpSink();

    bool isListening() const { return m_listen >= 0; }
    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(m_port); }

    // Waits up to `ms` until `count` messages have arrived.
    bool waitForMessages(int count, int ms = 15000);
    QList<Message> messages() const;

private:
    void run();
    void serve(int fd);

    int m_listen = -1;
    int m_wake[2] = { -1, -1 };
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    QList<Message> m_messages;
};
