#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

// Reads one backend list page by page by key: each page asks for the
// objects after the last one seen (by creation time, then id), never for
// "the next hundred", so another device adding or deleting objects between
// two pages makes the read neither repeat nor skip an entry. An object
// listed twice is taken once. A list whose pages can't be followed (a full
// page without the key of its last entry, or a page that brings nothing new)
// is not whole: it says nothing about what is gone.
// Not thread-safe; one reader at a time.
class ListPages
{
public:
    // The order every page is asked in.
    static const QString kOrder;

    enum class Step { More, Done, Broken };

    explicit ListPages(QJsonObject where);

    // The query for the next page: the caller's conditions and "after the
    // last object seen".
    QJsonObject nextWhere() const;
    // Takes a page asked for with `pageSize`: More while full pages come.
    Step take(const QJsonArray &page, int pageSize);
    // What made the list Broken.
    const QString &problem() const { return m_problem; }
    // The objects read so far, each once, in the order they came.
    const QJsonArray &objects() const { return m_objects; }

    // Puts objects in a backend order ("field" or "-field"; numbers by value,
    // anything else by its text), keeping the order of equal ones.
    static void sortBy(QJsonArray &objects, const QString &order);

private:
    QJsonObject m_where;
    QJsonArray m_objects;
    QSet<QString> m_seen;
    QJsonValue m_lastCreatedAt;
    QString m_lastId;
    QString m_problem;
};
