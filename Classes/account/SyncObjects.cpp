#include "SyncObjects.h"

#include <QRegularExpression>

#include <cmath>

namespace SyncObjects {

namespace {

const QString kObjectId = QStringLiteral("objectId");
const QString kUpdatedAt = QStringLiteral("updatedAt");

QString textOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

QString pointerIdOf(const QJsonObject &object, const QString &key)
{
    const QString id = object.value(key).toObject().value(kObjectId).toString();
    return isObjectId(id) ? id : QString();
}

qint64 integerOf(const QJsonObject &object, const QString &key)
{
    const double value = object.value(key).toDouble(0);
    // Out of range or not a number reads as missing.
    if (!std::isfinite(value) || std::abs(value) > 1e15)
        return 0;
    return qint64(value);
}

double decimalOf(const QJsonObject &object, const QString &key)
{
    const double value = object.value(key).toDouble(0);
    return std::isfinite(value) ? value : 0;
}

// Every object, in the order given; none when one of them is not an
// object with a usable id and update time.
template <typename Read> auto readEach(const QJsonArray &objects, Read read)
{
    using Object = decltype(read(QJsonObject(), QString(), QDateTime()));
    std::vector<Object> out;
    out.reserve(size_t(objects.size()));
    for (const QJsonValue &value : objects) {
        const QJsonObject object = value.toObject();
        const QString id = object.value(kObjectId).toString();
        const QDateTime updatedAt = dateOf(object.value(kUpdatedAt));
        if (!value.isObject() || !isObjectId(id) || !updatedAt.isValid())
            return std::optional<std::vector<Object>>();
        out.push_back(read(object, id, updatedAt));
    }
    return std::optional<std::vector<Object>>(std::move(out));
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
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    return pattern.match(id).hasMatch();
}

QJsonObject pointer(const QString &className, const QString &objectId)
{
    return { { QStringLiteral("__type"), QStringLiteral("Pointer") },
        { QStringLiteral("className"), className }, { kObjectId, objectId } };
}

QJsonObject userPointer(const QString &userId)
{
    return pointer(QStringLiteral("_User"), userId);
}

QJsonObject ownerOnly(const QString &userId)
{
    return { { userId,
        QJsonObject { { QStringLiteral("read"), true }, { QStringLiteral("write"), true } } } };
}

QJsonObject date(const QDateTime &moment)
{
    return { { QStringLiteral("__type"), QStringLiteral("Date") },
        { QStringLiteral("iso"), moment.toUTC().toString(Qt::ISODateWithMs) } };
}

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

std::optional<std::vector<Archive>> readArchives(const QJsonArray &objects)
{
    return readEach(objects, [](const QJsonObject &object, const QString &id, const QDateTime &updatedAt) {
        return Archive { id, updatedAt, textOf(object, QStringLiteral("title")),
            textOf(object, QStringLiteral("subtitle")), textOf(object, QStringLiteral("info")),
            dateOf(object.value(QStringLiteral("addedDate"))) };
    });
}

std::optional<std::vector<ArchiveFile>> readArchiveFiles(const QJsonArray &objects)
{
    return readEach(objects, [](const QJsonObject &object, const QString &id, const QDateTime &) {
        const QJsonObject file = object.value(QStringLiteral("file_name")).toObject();
        return ArchiveFile { id, pointerIdOf(object, QStringLiteral("archive_id")),
            textOf(object, QStringLiteral("file_type")), textOf(file, QStringLiteral("name")),
            textOf(file, QStringLiteral("url")) };
    });
}

std::optional<std::vector<Player>> readPlayers(const QJsonArray &objects)
{
    return readEach(objects, [](const QJsonObject &object, const QString &id, const QDateTime &updatedAt) {
        return Player { id, updatedAt, textOf(object, QStringLiteral("player_name")),
            integerOf(object, QStringLiteral("playingHCP_UserPref")),
            integerOf(object, QStringLiteral("handicapIndex1")),
            integerOf(object, QStringLiteral("handicapIndex2")),
            integerOf(object, QStringLiteral("deductionIndex")),
            decimalOf(object, QStringLiteral("handicap")),
            decimalOf(object, QStringLiteral("playingHCP_Calculated")) };
    });
}

std::optional<std::vector<ClubFavourite>> readClubs(const QJsonArray &objects)
{
    return readEach(objects, [](const QJsonObject &object, const QString &id, const QDateTime &updatedAt) {
        return ClubFavourite { id, updatedAt, pointerIdOf(object, QStringLiteral("club_id")) };
    });
}

QString storedNameFor(const QString &archiveId, const QString &type)
{
    QString name = archiveId + QLatin1Char('.') + type;
    if (type == QLatin1String("html"))
        name += QStringLiteral(".txt");
    return name;
}

} // namespace SyncObjects
