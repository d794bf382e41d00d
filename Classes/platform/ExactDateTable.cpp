/*
 * Holds one process-wide map from millisecond values to exact seconds; note and exact share it
 * under one mutex, and the map stops taking new entries once it holds kCapacity of them.
 */
#include "ExactDateTable.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Table
{
    std::mutex mutex;
    std::unordered_map<qint64, double> seconds;
};

Table &table()
{
    static Table instance;
    return instance;
}

} // namespace

void ExactDateTable::note(qint64 msecs, double seconds)
{
    Table &t = table();
    std::lock_guard lock(t.mutex);
    if (t.seconds.size() < size_t(kCapacity))
        t.seconds.try_emplace(msecs, seconds);
}

std::optional<double> ExactDateTable::exact(qint64 msecs)
{
    Table &t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.seconds.find(msecs);
    if (it == t.seconds.end())
        return std::nullopt;
    return it->second;
}
