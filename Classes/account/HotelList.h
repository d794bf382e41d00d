#pragma once

#include "AppConfig.h"
#include "ParseError.h"
#include "StopToken.h"
#include "ZRDataItem.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// pinlore.conf settings of the hotel list.
namespace HotelSettings {
// The JSON file with the hotels near every club (https, or http to this
// machine). The default is the loopback services program on its usual port.
inline const ConfigKey kUrl { "hotels", "url", "https://127.0.0.1:8443/hotels/test/hotels3.json" };
// Seconds the download may take.
inline const ConfigKey kTimeout { "hotels", "timeout", "30" };
// Largest hotel file accepted, in bytes (after decompression).
inline const ConfigKey kMaxBodyBytes { "hotels", "max_body_bytes", "4194304" };
} // namespace HotelSettings

// The hotels near the clubs: one JSON array for all clubs, each entry with
// "quarnsuiteID" (the club's id, a string), "hotel_name", "hotel_distance",
// "hotel_URL", "logo_image" (strings) and "sort_order" (a number). The file
// is downloaded once per run of the app; a download or a reply that failed
// is tried again on the next question.
//
// Threads: the readers are pure and may run anywhere; the shared list's
// hotels() is called on the main thread and answers there (never inline);
// the download runs on the application's executor.
class HotelList
{
public:
    // What a hotel file holds: its entries, none when it is no array or an
    // empty one. `error` is set when the file could not be had or is not
    // JSON at all.
    struct Reply
    {
        QJsonArray entries;
        ParseError error;
    };
    using Answer = std::function<void(const Reply &reply)>;

    static constexpr int kInvalidJson = 107;

    // The file's entries (pure).
    static Reply read(const QByteArray &body);
    // The entries whose "quarnsuiteID" is a string equal to the club id (a
    // missing one counts as the empty text); entries that are not objects
    // are skipped.
    static QJsonArray entriesOfClub(const QJsonArray &entries, const QString &clubId);
    // One hotel record per entry, ordered by "sort_order" (ascending, stable):
    // texts that are missing or of another JSON type become empty, a
    // "sort_order" that is no number becomes 0.
    static ZRDataItem::Ptr records(const QJsonArray &entries);
    // The club's hotels from a hotel file's bytes, or none when the bytes
    // are no JSON (an empty list when they hold no hotels of the club).
    static std::optional<ZRDataItem::Ptr> filterHotels(const QByteArray &body, const QString &clubId);

    static HotelList &shared();

    HotelList();
    ~HotelList();

    // Every entry of the file, downloaded on the first question of the run.
    void hotels(Answer answer);

private:
    struct State;
    static Reply download(const StopToken &stop);

    std::shared_ptr<State> m_state;
    StopSource m_work;
};
