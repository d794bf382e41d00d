/*
 * Splits incoming bytes at newlines, keeping the unfinished tail in m_pending across calls, and
 * hands each complete line to line. line gathers the name and data until an empty line emits the
 * event. The size caps set m_overflow so the current event is discarded at its end, and
 * m_skippingLine drops the rest of an over-long line.
 */
#include "EventStreamParser.h"

std::vector<EventStreamParser::Event> EventStreamParser::feed(const QByteArray &bytes)
{
    std::vector<Event> events;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Only the new bytes are searched; the unfinished line is kept apart.
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        if (!m_skippingLine) {
            // The cap counts the kept tail plus this piece, so a line split over many feeds is
            // still caught.
            if (m_pending.size() + (stop - start) > kMaxLineSize) {
                // The line and the event it belongs to are dropped.
                m_pending.clear();
                m_data.clear();
                m_overflow = true;
                m_skippingLine = true;
            } else {
                m_pending.append(bytes.constData() + start, stop - start);
            }
        }
        if (end < 0)
            break;
        if (m_skippingLine) {
            m_skippingLine = false;
        } else {
            // A CRLF line ending loses its carriage return.
            if (m_pending.endsWith('\r'))
                m_pending.chop(1);
            line(m_pending, events);
            m_pending.clear();
        }
        start = end + 1;
    }
    return events;
}

void EventStreamParser::line(const QByteArray &text, std::vector<Event> &events)
{
    if (text.isEmpty()) {
        // An event needs at least one data line, even an empty one, so a lone "event:" line emits
        // nothing; the name defaults to "message".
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
    // A line without a colon is a field with an empty value, so a bare "data" adds an empty data
    // line.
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
