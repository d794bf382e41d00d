#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Reads a server-sent event stream as it arrives in pieces: lines
// "event: <name>" and "data: <text>" (several data lines are joined with
// "\n"), an empty line ends an event, lines starting with ":" are comments.
// An event or a line larger than the cap is dropped whole. Each byte is
// looked at once, however the stream is cut into pieces. One thread at a
// time.
class EventStreamParser
{
public:
    struct Event
    {
        QString name;
        QByteArray data;
    };

    static constexpr qsizetype kMaxEventSize = 16 * 1024 * 1024;
    static constexpr qsizetype kMaxLineSize = kMaxEventSize + 16;

    // The events completed by these bytes.
    std::vector<Event> feed(const QByteArray &bytes);

private:
    void line(const QByteArray &text, std::vector<Event> &events);

    // The unfinished line; bytes of an over-long line are skipped up to its end.
    QByteArray m_pending;
    bool m_skippingLine = false;
    QString m_name;
    QByteArray m_data;
    bool m_hasData = false;
    bool m_overflow = false;
};
