#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Reads a server-sent event stream as it arrives in pieces: lines
// "event: <name>" and "data: <text>" (several data lines are joined with
// "\n"), an empty line ends an event, lines starting with ":" are comments.
// An event larger than the cap is dropped whole. One thread at a time.
class EventStreamParser
{
public:
    struct Event
    {
        QString name;
        QByteArray data;
    };

    static constexpr qsizetype kMaxEventSize = 16 * 1024 * 1024;

    // The events completed by these bytes.
    std::vector<Event> feed(const QByteArray &bytes);

private:
    void line(const QByteArray &text, std::vector<Event> &events);

    QByteArray m_pending;
    QString m_name;
    QByteArray m_data;
    bool m_hasData = false;
    bool m_overflow = false;
};
