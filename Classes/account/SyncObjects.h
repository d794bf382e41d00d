#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <set>
#include <vector>

// The backend objects of the user's synchronised data (archived rounds,
// their files, favourite players and clubs) as the synchronisation reads
// and writes them. Reading never trusts the reply: a list is read whole or
// not at all. Any entry without a usable id or update time, or with a field
// that is there but not of its type (a name that is a number, a handicap
// that is a text), or a field the app's records require that is absent or
// null (a player's name and six numbers; a round's title, subtitle and
// info; a favourite club's club), makes the whole answer unreadable:
// nothing is taken for deleted and nothing is overwritten with blanks.
// Another absent or null field reads as empty. An object listed twice (the
// same "objectId") is read once: the first entry counts. A stored file's name names
// nothing local: the app chooses its own file names.
// Stateless; any thread.
namespace SyncObjects {

inline const QString kArchiveClass = QStringLiteral("User_Archive_Data");
inline const QString kArchiveFilesClass = QStringLiteral("User_Archive_Files");
inline const QString kPlayersClass = QStringLiteral("User_Favorites_Players");
inline const QString kClubsClass = QStringLiteral("User_Favorites_Club");

// The four files of an archived round, in their fixed order.
const QStringList &archiveFileTypes();

// Parse object ids: ASCII letters and digits.
bool isObjectId(const QString &id);

QJsonObject pointer(const QString &className, const QString &objectId);
QJsonObject userPointer(const QString &userId);
// Read and write for the one user, nobody else.
QJsonObject ownerOnly(const QString &userId);
QJsonObject date(const QDateTime &moment);
// A date field ({"__type": "Date", "iso": ...}) or a plain ISO text
// ("updatedAt"); invalid when neither.
QDateTime dateOf(const QJsonValue &value);

// The round's field with its archive id on the device that archived it.
inline const QString kArchiveIdField = QStringLiteral("scorecardImageId");

struct Archive
{
    QString id;
    QDateTime updatedAt;
    QString title;
    QString subtitle;
    QString info;
    QDateTime addedDate;
    // Empty for rounds stored before rounds carried it. Compared only: it
    // never names a local file.
    QString archiveId;
    // Invalid when the answer has none.
    QDateTime createdAt;
};

struct ArchiveFile
{
    QString id;
    QString archiveObjectId;
    QString type;
    QString storedName;
    QString url;
};

struct Player
{
    QString id;
    QDateTime updatedAt;
    QString name;
    qint64 playingHcpUserPref = 0;
    qint64 handicapIndex1 = 0;
    qint64 handicapIndex2 = 0;
    qint64 deductionIndex = 0;
    double handicap = 0;
    double playingHcpCalculated = 0;
    // Invalid when the answer has none.
    QDateTime createdAt;
};

struct ClubFavourite
{
    QString id;
    QDateTime updatedAt;
    QString clubId;
    // Invalid when the answer has none.
    QDateTime createdAt;
};

// None when the answer cannot be read whole; then `problem` (when given)
// names the entry and what failed.
std::optional<std::vector<Archive>> readArchives(const QJsonArray &objects, QString *problem = nullptr);
std::optional<std::vector<ArchiveFile>> readArchiveFiles(
    const QJsonArray &objects, QString *problem = nullptr);
std::optional<std::vector<Player>> readPlayers(const QJsonArray &objects, QString *problem = nullptr);
std::optional<std::vector<ClubFavourite>> readClubs(const QJsonArray &objects, QString *problem = nullptr);

// Whether the backend created object a after object b: the later creation
// time, one without a creation time counting as the oldest, and the larger
// id on a tie, so that every device orders the same objects alike.
bool createdLater(
    const QDateTime &aCreatedAt, const QString &aId, const QDateTime &bCreatedAt, const QString &bId);

// The ids of objects read above.
template <typename Objects> std::set<QString> idsOf(const Objects &objects)
{
    std::set<QString> ids;
    for (const auto &object : objects)
        ids.insert(object.id);
    return ids;
}

// The ids of a list of the user's objects of `className`, read by the same
// rules as the objects themselves, so that a list one pass can't read is
// not taken for whole by another.
std::optional<std::set<QString>> readIds(
    const QString &className, const QJsonArray &objects, QString *problem = nullptr);

// The name a round's file is stored under: "<archive id>.<type>"; the HTML
// document gets ".txt" after it, so the store never serves it as a page.
QString storedNameFor(const QString &archiveId, const QString &type);

} // namespace SyncObjects
