#pragma once

#include <QtGlobal>

#include <optional>

// Archived dates may carry fractions of a millisecond, which QDateTime
// cannot hold. The unarchiver notes such a date's exact seconds (since
// 2001) under its millisecond value; the archiver writes a date of that
// millisecond with the noted seconds. So a record written back keeps every
// date exactly as it was read. Two stored dates within the same millisecond
// share the first one's digits. Any thread.
class ExactDateTable
{
public:
    static void note(qint64 msecs, double seconds);
    static std::optional<double> exact(qint64 msecs);

    // Notes past this many are not kept (those dates round to the
    // millisecond, as before): the table cannot grow without bound.
    static constexpr int kCapacity = 65536;
};
