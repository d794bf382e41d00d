/*
 * Reads a backend list with keyset pagination. nextWhere() builds each page's query from the
 * caller's conditions plus "after the last createdAt and objectId". take() records a page's unseen
 * objects and the key of its last entry. sortBy() reorders objects locally. Callers alternate
 * nextWhere() and take() until take() returns Done or Broken.
 */
#include "ListPages.h"

#include <algorithm>
#include <vector>

const QString ListPages::kOrder = QStringLiteral("createdAt,objectId");

namespace {

// "createdAt" as the backend compares it: a date value.
QJsonObject dateValue(const QJsonValue &createdAt)
{
    if (createdAt.isObject())
        return createdAt.toObject();
    // A plain string createdAt is wrapped as a Date value, so the $gt comparison treats it as a
    // date.
    return { { QStringLiteral("__type"), QStringLiteral("Date") }, { QStringLiteral("iso"), createdAt.toString() } };
}

bool isKey(const QJsonValue &createdAt)
{
    const QString text = createdAt.isObject() ? createdAt.toObject().value(QStringLiteral("iso")).toString()
                                              : createdAt.toString();
    // A key is usable only if its text, given directly or in the iso field, parses as an ISO date.
    return QDateTime::fromString(text, Qt::ISODateWithMs).isValid();
}

} // namespace

ListPages::ListPages(QJsonObject where)
    : m_where(std::move(where))
{ }

QJsonObject ListPages::nextWhere() const
{
    // Before any full page has been taken, the query is the caller's conditions alone.
    if (m_lastId.isEmpty())
        return m_where;
    const QJsonObject created = dateValue(m_lastCreatedAt);
    // After the key (t, id) means created later than t, or created at t with a larger id, which
    // matches the createdAt,objectId order.
    const QJsonObject after { { QStringLiteral("$or"),
        QJsonArray { QJsonObject { { QStringLiteral("createdAt"), QJsonObject { { QStringLiteral("$gt"), created } } } },
            QJsonObject { { QStringLiteral("createdAt"), created },
                { QStringLiteral("objectId"), QJsonObject { { QStringLiteral("$gt"), m_lastId } } } } } } };
    // The caller's own conditions on these keys stay whole beside ours.
    if (m_where.contains(QStringLiteral("$or")) || m_where.contains(QStringLiteral("createdAt"))
        || m_where.contains(QStringLiteral("objectId")))
        return { { QStringLiteral("$and"), QJsonArray { m_where, after } } };
    QJsonObject where = m_where;
    where.insert(QStringLiteral("$or"), after.value(QStringLiteral("$or")));
    return where;
}

ListPages::Step ListPages::take(const QJsonArray &page, int pageSize)
{
    bool anyNew = false;
    for (const QJsonValue &value : page) {
        const QString id = value.toObject().value(QStringLiteral("objectId")).toString();
        // An entry without an id is handed on: the reader decides about it.
        if (!id.isEmpty()) {
            // Objects repeated across pages are dropped by id.
            if (m_seen.contains(id))
                continue;
            m_seen.insert(id);
        }
        anyNew = true;
        m_objects.append(value);
    }
    // A short page ends the list, even if it brought nothing new.
    if (page.size() < pageSize)
        return Step::Done;
    const QJsonObject last = page.last().toObject();
    const QString lastId = last.value(QStringLiteral("objectId")).toString();
    const QJsonValue lastCreatedAt = last.value(QStringLiteral("createdAt"));
    // Without a complete last key, the next query can't be built.
    if (lastId.isEmpty() || !isKey(lastCreatedAt)) {
        m_problem = QStringLiteral("a full page without the creation time and id of its last entry");
        return Step::Broken;
    }
    // A page that repeats what came before would be asked for forever.
    if (!anyNew || (lastId == m_lastId && lastCreatedAt == m_lastCreatedAt)) {
        m_problem = QStringLiteral("a page that brings nothing new");
        return Step::Broken;
    }
    m_lastId = lastId;
    m_lastCreatedAt = lastCreatedAt;
    return Step::More;
}

void ListPages::sortBy(QJsonArray &objects, const QString &order)
{
    const bool descending = order.startsWith(QLatin1Char('-'));
    const QString field = descending ? order.mid(1) : order;
    std::vector<QJsonValue> sorted(objects.cbegin(), objects.cend());
    // Descending swaps the arguments. Numbers sort before everything else, and other values
    // compare by their variant text, so missing fields compare as empty text.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QJsonValue &a, const QJsonValue &b) {
        const QJsonValue x = (descending ? b : a).toObject().value(field);
        const QJsonValue y = (descending ? a : b).toObject().value(field);
        if (x.isDouble() && y.isDouble())
            return x.toDouble() < y.toDouble();
        if (x.isDouble() != y.isDouble())
            return x.isDouble();
        return x.toVariant().toString() < y.toVariant().toString();
    });
    objects = QJsonArray();
    for (const QJsonValue &value : sorted)
        objects.append(value);
}
