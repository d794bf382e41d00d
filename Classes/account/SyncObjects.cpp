/*
 * Turns backend JSON into the app's sync types and builds the JSON the backend expects for
 * pointers, ACLs and dates. readEach walks an answer array, checks each entry's objectId and
 * updatedAt, and then hands a Fields reader to a per-class lambda. An entry that fails any check
 * makes the whole answer nullopt with a reason, so a partial list is never taken for a complete
 * one. Fields keeps only the first problem among the fields read. readIds picks the reader by
 * class name and reduces its result to a set of ids.
 */
#include "SyncObjects.h"

#include <QRegularExpression>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace SyncObjects {

namespace {

const QString kObjectId = QStringLiteral("objectId");
const QString kUpdatedAt = QStringLiteral("updatedAt");

// The fields of one entry, each read as its type. A field that is absent
// (or null) reads as empty, unless the entry requires it; one that is there
// with another type, or a required one that is not there, is a broken entry,
// and the first such field is remembered.
class Fields
{
public:
    explicit Fields(const QJsonObject &object)
        : m_object(object)
    { }

    // A string passes through. An absent or null field gives empty text with no problem, because
    // fail ignores those; any other type records a problem.
    QString text(const QString &key)
    {
        const QJsonValue value = field(key);
        if (value.isString())
            return value.toString();
        fail(value, key, QStringLiteral("a text"));
        return {};
    }

    // Reads through number(), then rejects magnitudes above 1e15 instead of clamping them. In
    // range, the fraction is truncated toward zero: 7.9 gives 7 and -7.9 gives -7. An absent field
    // gives 0.
    qint64 integer(const QString &key)
    {
        const double value = number(key);
        // Beyond what an integer field holds: broken, not clamped.
        if (std::abs(value) > 1e15) {
            fail(m_object.value(key), key, QStringLiteral("an integer in range"));
            return 0;
        }
        return qint64(value);
    }

    double decimal(const QString &key) { return number(key); }

    // Fields the app's records cannot do without: read as empty, they would
    // blank what is stored here.
    void require(std::initializer_list<const char *> keys)
    {
        // Records only absence; a present field of the wrong type is left for the typed read to
        // report. Each reader calls this before its reads, so a missing required field is the
        // problem that is named.
        for (const char *key : keys) {
            const QJsonValue value = field(QLatin1String(key));
            if ((value.isUndefined() || value.isNull()) && m_problem.isEmpty())
                m_problem = QStringLiteral("\"%1\" is missing").arg(QLatin1String(key));
        }
    }

    // An absent or null date comes back invalid with no problem; only a present value that does
    // not parse breaks the entry.
    QDateTime date(const QString &key)
    {
        const QJsonValue value = field(key);
        const QDateTime moment = dateOf(value);
        if (!moment.isValid())
            fail(value, key, QStringLiteral("a date"));
        return moment;
    }

    // The id a pointer field names.
    QString pointerId(const QString &key)
    {
        // Accepts any value whose objectId is well formed, without checking __type or className. A
        // non-object reads as an empty object and then fails.
        const QJsonValue value = field(key);
        const QString id = value.toObject().value(kObjectId).toString();
        if (isObjectId(id))
            return id;
        fail(value, key, QStringLiteral("a pointer"));
        return {};
    }

    // A nested object ("file_name": {"name", "url"}); its fields are read
    // with the same rules.
    QJsonObject object(const QString &key)
    {
        const QJsonValue value = field(key);
        if (value.isObject())
            return value.toObject();
        fail(value, key, QStringLiteral("an object"));
        return {};
    }

    // Empty while every field read as its type.
    const QString &problem() const { return m_problem; }
    // Takes a nested reader's problem only when this reader has none, so the first-problem rule
    // holds across both.
    void take(const Fields &nested)
    {
        if (m_problem.isEmpty())
            m_problem = nested.m_problem;
    }

private:
    QJsonValue field(const QString &key) const { return m_object.value(key); }

    // Accepts only JSON numbers; a number sent as text, such as "3", is a problem.
    double number(const QString &key)
    {
        const QJsonValue value = field(key);
        // JSON numbers are finite; the check keeps that promise for callers.
        if (value.isDouble() && std::isfinite(value.toDouble()))
            return value.toDouble();
        fail(value, key, QStringLiteral("a number"));
        return 0;
    }

    // Absent and null values never fail here, which is what lets optional fields read as empty.
    // Only the first problem is kept, so the message names the earliest bad field read.
    void fail(const QJsonValue &value, const QString &key, const QString &type)
    {
        if (value.isUndefined() || value.isNull() || !m_problem.isEmpty())
            return;
        m_problem = QStringLiteral("\"%1\" is not %2").arg(key, type);
    }

    QJsonObject m_object;
    QString m_problem;
};

// `problem` is optional; a caller may pass null when it needs only the result.
void tell(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
}

// Every object once, in the order given (an object listed again is the same
// object, not a copy of it); none (with the reason in `problem`) when one of
// them is not an object with a usable id and update time, or has a field
// that does not read as its type.
template <typename Read> auto readEach(const QJsonArray &objects, QString *problem, Read readOne)
{
    using Object = decltype(readOne(std::declval<Fields &>(), QString(), QDateTime()));
    using Objects = std::optional<std::vector<Object>>;
    std::vector<Object> out;
    out.reserve(size_t(objects.size()));
    // A repeated id is still checked in full, so a broken repeat fails the whole answer, but only
    // the first occurrence is kept.
    std::set<QString> seen;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        const QJsonValue value = objects.at(index);
        // Entries are counted from 1 in messages, so array index 0 is "entry 1".
        const QString entry = QStringLiteral("entry %1").arg(index + 1);
        if (!value.isObject()) {
            tell(problem, entry + QStringLiteral(" is not an object"));
            return Objects();
        }
        const QJsonObject object = value.toObject();
        const QString id = object.value(kObjectId).toString();
        if (!isObjectId(id)) {
            tell(problem, entry + QStringLiteral(" has no usable \"objectId\""));
            return Objects();
        }
        const QDateTime updatedAt = dateOf(object.value(kUpdatedAt));
        if (!updatedAt.isValid()) {
            tell(problem, entry + QStringLiteral(" (%1) has no usable \"updatedAt\"").arg(id));
            return Objects();
        }
        Fields fields(object);
        // readOne always runs; its value is discarded when any field it read failed.
        Object read = readOne(fields, id, updatedAt);
        if (!fields.problem().isEmpty()) {
            tell(problem, entry + QStringLiteral(" (%1): %2").arg(id, fields.problem()));
            return Objects();
        }
        if (seen.insert(id).second)
            out.push_back(std::move(read));
    }
    return Objects(std::move(out));
}

} // namespace

const QStringList &archiveFileTypes()
{
    static const QStringList types { QStringLiteral("data"), QStringLiteral("csv"), QStringLiteral("png"),
        QStringLiteral("html") };
    return types;
}

bool isObjectId(const QString &id)
{
    // One to 32 ASCII letters or digits: "abc123" passes, while "" and "a-b" fail. "0" passes too,
    // so the not-on-backend mark needs its own check.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    return pattern.match(id).hasMatch();
}

// Parse pointer form: __type Pointer, with the target class and id.
QJsonObject pointer(const QString &className, const QString &objectId)
{
    return { { QStringLiteral("__type"), QStringLiteral("Pointer") },
        { QStringLiteral("className"), className }, { kObjectId, objectId } };
}

QJsonObject userPointer(const QString &userId)
{
    return pointer(QStringLiteral("_User"), userId);
}

// An ACL with one entry, granting read and write to the user's id only, and no public entry.
QJsonObject ownerOnly(const QString &userId)
{
    return { { userId,
        QJsonObject { { QStringLiteral("read"), true }, { QStringLiteral("write"), true } } } };
}

// Converts to UTC and writes ISO text with milliseconds inside a Parse Date object, the form
// dateOf reads back.
QJsonObject date(const QDateTime &moment)
{
    return { { QStringLiteral("__type"), QStringLiteral("Date") },
        { QStringLiteral("iso"), moment.toUTC().toString(Qt::ISODateWithMs) } };
}

// Accepts a plain ISO string or a Parse Date object with an iso field. Anything else, empty text,
// or text longer than 40 characters gives an invalid date. Valid results are converted to UTC, so
// both forms compare alike.
QDateTime dateOf(const QJsonValue &value)
{
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isObject()
        && value.toObject().value(QStringLiteral("__type")).toString() == QLatin1String("Date"))
        text = value.toObject().value(QStringLiteral("iso")).toString();
    if (text.isEmpty() || text.size() > 40)
        return {};
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    return moment.isValid() ? moment.toUTC() : QDateTime();
}

// Requires title, subtitle and info. addedDate and createdAt may be absent and then come out
// invalid; the archive id field may be absent and then comes out empty.
std::optional<std::vector<Archive>> readArchives(const QJsonArray &objects, QString *problem)
{
    return readEach(objects, problem, [](Fields &fields, const QString &id, const QDateTime &updatedAt) {
        fields.require({ "title", "subtitle", "info" });
        return Archive { id, updatedAt, fields.text(QStringLiteral("title")),
            fields.text(QStringLiteral("subtitle")), fields.text(QStringLiteral("info")),
            fields.date(QStringLiteral("addedDate")), fields.text(kArchiveIdField),
            fields.date(QStringLiteral("createdAt")) };
    });
}

// The update time is unused. The nested name and url are read by their own Fields, whose problem
// is taken after the outer reads, so an outer problem is reported first. An absent file_name gives
// empty name and url without a problem.
std::optional<std::vector<ArchiveFile>> readArchiveFiles(const QJsonArray &objects, QString *problem)
{
    return readEach(objects, problem, [](Fields &fields, const QString &id, const QDateTime &) {
        Fields file(fields.object(QStringLiteral("file_name")));
        ArchiveFile read { id, fields.pointerId(QStringLiteral("archive_id")),
            fields.text(QStringLiteral("file_type")), file.text(QStringLiteral("name")),
            file.text(QStringLiteral("url")) };
        fields.take(file);
        return read;
    });
}

// All seven fields read are required, so none is blanked locally. Four are read as integers and
// two as decimals.
std::optional<std::vector<Player>> readPlayers(const QJsonArray &objects, QString *problem)
{
    return readEach(objects, problem, [](Fields &fields, const QString &id, const QDateTime &updatedAt) {
        fields.require({ "player_name", "playingHCP_UserPref", "handicapIndex1", "handicapIndex2",
            "deductionIndex", "handicap", "playingHCP_Calculated" });
        return Player { id, updatedAt, fields.text(QStringLiteral("player_name")),
            fields.integer(QStringLiteral("playingHCP_UserPref")),
            fields.integer(QStringLiteral("handicapIndex1")),
            fields.integer(QStringLiteral("handicapIndex2")),
            fields.integer(QStringLiteral("deductionIndex")), fields.decimal(QStringLiteral("handicap")),
            fields.decimal(QStringLiteral("playingHCP_Calculated")),
            fields.date(QStringLiteral("createdAt")) };
    });
}

// club_id must be present and read as a pointer; only its id is kept.
std::optional<std::vector<ClubFavourite>> readClubs(const QJsonArray &objects, QString *problem)
{
    return readEach(objects, problem, [](Fields &fields, const QString &id, const QDateTime &updatedAt) {
        fields.require({ "club_id" });
        return ClubFavourite { id, updatedAt, fields.pointerId(QStringLiteral("club_id")),
            fields.date(QStringLiteral("createdAt")) };
    });
}

// Orders by creation time, then by id when the times are equal, and treats an invalid time as the
// earliest. Example: a valid and b invalid gives true; equal times with ids "b" and "a" give true.
bool createdLater(
    const QDateTime &aCreatedAt, const QString &aId, const QDateTime &bCreatedAt, const QString &bId)
{
    constexpr qint64 kNever = std::numeric_limits<qint64>::min();
    const qint64 aMs = aCreatedAt.isValid() ? aCreatedAt.toMSecsSinceEpoch() : kNever;
    const qint64 bMs = bCreatedAt.isValid() ? bCreatedAt.toMSecsSinceEpoch() : kNever;
    return aMs != bMs ? aMs > bMs : aId > bId;
}

namespace {

// Keeps nullopt; otherwise reduces the objects to their ids through idsOf.
template <typename Objects> std::optional<std::set<QString>> idsIf(const std::optional<Objects> &objects)
{
    return objects ? std::optional<std::set<QString>>(idsOf(*objects)) : std::nullopt;
}

} // namespace

// Each known class is read with its full reader, so ids are given only when every entry would also
// pass that class's own reading.
std::optional<std::set<QString>> readIds(
    const QString &className, const QJsonArray &objects, QString *problem)
{
    if (className == kArchiveClass)
        return idsIf(readArchives(objects, problem));
    if (className == kArchiveFilesClass)
        return idsIf(readArchiveFiles(objects, problem));
    if (className == kPlayersClass)
        return idsIf(readPlayers(objects, problem));
    if (className == kClubsClass)
        return idsIf(readClubs(objects, problem));
    // Another class: its entries need a usable id and update time.
    struct Entry
    {
        QString id;
    };
    // Any other class has only each entry's id and update time checked.
    return idsIf(readEach(
        objects, problem, [](Fields &, const QString &id, const QDateTime &) { return Entry { id }; }));
}

// Example: archive id x with png gives x.png; with html it gives x.html.txt, which SyncBackend
// uploads as text/plain.
QString storedNameFor(const QString &archiveId, const QString &type)
{
    QString name = archiveId + QLatin1Char('.') + type;
    if (type == QLatin1String("html"))
        name += QStringLiteral(".txt");
    return name;
}

} // namespace SyncObjects
