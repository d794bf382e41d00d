/*
 * Splits incoming bytes into lines, holding a partial line across feed() calls until its newline
 * arrives.
 */
#include "WatchFrameReader.h"

WatchFrameReader::WatchFrameReader(qsizetype maxLineBytes)
    : m_maxLineBytes(maxLineBytes > 0 ? maxLineBytes : kDefaultMaxLineBytes)
{ }

void WatchFrameReader::reset()
{
    m_buffer.clear();
    m_skipping = false;
}

QList<QByteArray> WatchFrameReader::feed(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        if (!m_skipping) {
            // The cap applies to the whole line so far: with a 10-byte cap, 6 held bytes plus a
            // 5-byte chunk trip it, and the line is counted once and skipped up to its newline.
            if (m_buffer.size() + (end - start) > m_maxLineBytes) {
                // Too long: forget what is held and skip to the line's end.
                m_buffer.clear();
                m_buffer.squeeze();
                m_skipping = true;
                ++m_dropped;
            } else {
                m_buffer.append(bytes.constData() + start, end - start);
            }
        }
        if (newline < 0)
            break;
        if (!m_skipping && !m_buffer.isEmpty())
            lines.append(m_buffer);
        m_buffer.clear();
        m_skipping = false;
        start = newline + 1;
    }
    return lines;
}
