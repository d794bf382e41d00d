#pragma once

#include <QByteArray>
#include <QList>

// Splits the bytes arriving on the watch link into lines, holding at most
// one line's cap in memory: a line longer than the cap is dropped whole
// (its bytes up to the next newline are skipped as they arrive) and
// counted. Empty lines are skipped. Threads: one thread at a time.
class WatchFrameReader
{
public:
    // Generous for a hole list of any course (some KiB), small enough that
    // a peer cannot make the app hold much.
    static constexpr qsizetype kDefaultMaxLineBytes = 64 * 1024;

    explicit WatchFrameReader(qsizetype maxLineBytes = kDefaultMaxLineBytes);

    // The complete lines in the bytes, without their newlines.
    QList<QByteArray> feed(const QByteArray &bytes);

    // Over-long lines dropped so far (counted when the cap is passed).
    int droppedLines() const { return m_dropped; }
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    void reset();

private:
    qsizetype m_maxLineBytes;
    QByteArray m_buffer;
    bool m_skipping = false;
    int m_dropped = 0;
};
