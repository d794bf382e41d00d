/*
 * Reads, filters and downloads the hotel list. read() turns bytes into entries, entriesOfClub()
 * keeps one club's objects, and records() builds records from them sorted by sort_order;
 * filterHotels() chains the three. hotels() on the shared instance answers from the cached array,
 * or queues the caller and starts a single download on the executor. That download's result
 * reaches every queued caller through the main queue. The state sits behind a shared_ptr, so a
 * delivery that arrives after the list is destroyed finds nothing.
 */
#include "HotelList.h"

#include "Console.h"
#include "Executor.h"
#include "HttpClient.h"
#include "MainQueue.h"
#include "SharedInstance.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString kClubIdKey = QStringLiteral("quarnsuiteID");
const QString kSortOrder = QStringLiteral("sort_order");
const QString kTextKeys[] = { QStringLiteral("hotel_name"), QStringLiteral("hotel_distance"),
    QStringLiteral("hotel_URL"), QStringLiteral("logo_image") };

// A non-number gives 0. For example, 3.9 truncates to 3, -2.5 to -2, and 1e12 clamps to the int
// maximum.
int sortOrder(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    // A number's whole part, kept within the record's integer range.
    const double number = std::trunc(value.toDouble());
    // Infinite or NaN values give 0 instead of being clamped.
    if (!std::isfinite(number))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return int(std::clamp(number, lowest, highest));
}

ParseError failure(int code, const QString &message)
{
    ParseError error;
    error.code = code;
    error.message = message;
    return error;
}

} // namespace

// Shared with pending deliveries. downloading marks a download in flight, entries caches the first
// successful array, and waiting holds the answers queued until the download ends.
struct HotelList::State
{
    bool downloading = false;
    std::optional<QJsonArray> entries;
    std::vector<Answer> waiting;
};

HotelList::Reply HotelList::read(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Only a parse failure is an error: valid JSON of any shape succeeds.
    if (parseError.error != QJsonParseError::NoError)
        return { {},
            failure(
                kInvalidJson, QStringLiteral("The hotel list is not JSON: ") + parseError.errorString()) };
    // An object, or an array without entries, holds no hotels.
    return { document.isArray() ? document.array() : QJsonArray(), ParseError() };
}

QJsonArray HotelList::entriesOfClub(const QJsonArray &entries, const QString &clubId)
{
    QJsonArray kept;
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(kClubIdKey);
        // An entry without the key matches only an empty club id, and a non-string id never
        // matches.
        if (id.isUndefined() ? clubId.isEmpty() : (id.isString() && id.toString() == clubId))
            kept.append(entry);
    }
    return kept;
}

ZRDataItem::Ptr HotelList::records(const QJsonArray &entries)
{
    const ZRDataItem::Ptr root = ZRDataItem::create();
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const ZRDataItem::Ptr hotel = ZRDataItem::create();
        for (const QString &key : kTextKeys) {
            const QJsonValue value = object.value(key);
            hotel->addStringProperty(key, value.isString() ? value.toString() : QString(""));
        }
        hotel->addIntegerProperty(kSortOrder, sortOrder(object.value(kSortOrder)));
        root->addChild(hotel);
    }
    root->sortChildrenBy(kSortOrder, ZRDataItem::SortByInteger);
    return root;
}

std::optional<ZRDataItem::Ptr> HotelList::filterHotels(const QByteArray &body, const QString &clubId)
{
    const Reply reply = read(body);
    // Only unparseable bytes give nullopt. Valid JSON without the club's hotels still yields an
    // empty root.
    if (reply.error.isError())
        return std::nullopt;
    return records(entriesOfClub(reply.entries, clubId));
}

HotelList &HotelList::shared()
{
    static SharedInstance<HotelList> shared;
    return shared.get([] { return std::make_unique<HotelList>(); });
}

HotelList::HotelList()
    : m_state(std::make_shared<State>())
{ }

HotelList::~HotelList()
{
    // Asks a running download to stop, so its result is then not delivered.
    m_work.requestStop();
}

HotelList::Reply HotelList::download(const StopToken &stop)
{
    const QUrl url(AppConfig::shared().value(HotelSettings::kUrl));
    if (!HttpClient::isAllowedAddress(url)) {
        Console::warning(lcDirectory,
            QStringLiteral("Hotel list not read: its address is neither https nor this machine"));
        return { {},
            failure(ParseError::kConnectionFailed, QStringLiteral("The hotel list's address is refused")) };
    }
    HttpRequest request;
    request.url = url;
    // The timeout and size limit are raised to at least 1, so zero, negative or unreadable
    // settings still give a non-zero limit.
    request.timeoutSeconds = std::max(1, AppConfig::shared().intValue(HotelSettings::kTimeout));
    request.maxBodyBytes
        = std::max<qint64>(1, AppConfig::shared().value(HotelSettings::kMaxBodyBytes).toLongLong());
    request.stop = stop;
    const HttpResponse response = HttpClient::request(request);
    if (!response.isSuccess()) {
        // Without error text the reason is the status code, for example "status 404".
        const QString reason
            = response.error.isEmpty() ? QStringLiteral("status %1").arg(response.status) : response.error;
        // A stopped request is not logged, but it still returns a failure.
        if (!response.stopped)
            Console::warning(lcDirectory, QStringLiteral("Hotel list not read: ") + reason);
        return { {}, failure(ParseError::kConnectionFailed, reason) };
    }
    Reply reply = read(response.body);
    if (reply.error.isError())
        Console::warning(lcDirectory, QStringLiteral("Hotel list not read: ") + reply.error.message);
    return reply;
}

void HotelList::hotels(Answer answer)
{
    if (m_state->entries) {
        const Reply reply { *m_state->entries, ParseError() };
        MainQueue::async([answer, reply] { answer(reply); });
        return;
    }
    m_state->waiting.push_back(std::move(answer));
    if (m_state->downloading)
        return;
    m_state->downloading = true;
    const std::weak_ptr<State> weak = m_state;
    auto deliver = [weak](const Reply &reply) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        // Clearing the flag before the answers go out lets a failed download be tried again on the
        // next hotels() call.
        state->downloading = false;
        // A file that arrived is kept for the run; a failure is tried again.
        if (!reply.error.isError())
            state->entries = reply.entries;
        // Moving the waiters out before calling them lets an answer call hotels() again without
        // touching the vector being iterated. clear() leaves the moved-from vector empty.
        const std::vector<Answer> waiting = std::move(state->waiting);
        state->waiting.clear();
        for (const Answer &waiter : waiting)
            waiter(reply);
    };
    const bool started = Executor::shared().run(
        [deliver](const StopToken &stop) {
            const Reply reply = download(stop);
            // A stopped download posts nothing, so its waiters get no answer.
            if (!stop.stopRequested())
                MainQueue::async([deliver, reply] { deliver(reply); });
        },
        m_work.token());
    // If the executor refuses the job, the waiters still get a failure through the main queue, and
    // downloading is reset so the next call retries.
    if (!started) {
        const Reply stopping { {},
            failure(ParseError::kConnectionFailed, QStringLiteral("The app is quitting")) };
        MainQueue::async([deliver, stopping] { deliver(stopping); });
    }
}
