#include "EventStreamParser.h"

std::vector<EventStreamParser::Event> EventStreamParser::feed(const QByteArray &bytes)
{
    std::vector<Event> events;
    m_pending.append(bytes);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = m_pending.indexOf('\n', start);
        if (end < 0)
            break;
        QByteArray text = m_pending.mid(start, end - start);
        if (text.endsWith('\r'))
            text.chop(1);
        line(text, events);
        start = end + 1;
    }
    m_pending.remove(0, start);
    if (m_pending.size() > kMaxEventSize) {
        m_pending.clear();
        m_overflow = true;
    }
    return events;
}

void EventStreamParser::line(const QByteArray &text, std::vector<Event> &events)
{
    if (text.isEmpty()) {
        if (m_hasData && !m_overflow)
            events.push_back({ m_name.isEmpty() ? QStringLiteral("message") : m_name, m_data });
        m_name.clear();
        m_data.clear();
        m_hasData = false;
        m_overflow = false;
        return;
    }
    if (text.startsWith(':'))
        return;
    const qsizetype colon = text.indexOf(':');
    const QByteArray field = colon < 0 ? text : text.left(colon);
    QByteArray value = colon < 0 ? QByteArray() : text.mid(colon + 1);
    if (value.startsWith(' '))
        value.remove(0, 1);
    if (field == "event") {
        m_name = QString::fromUtf8(value);
    } else if (field == "data") {
        if (m_hasData)
            m_data.append('\n');
        m_data.append(value);
        m_hasData = true;
        if (m_data.size() > kMaxEventSize) {
            m_data.clear();
            m_overflow = true;
        }
    }
}
