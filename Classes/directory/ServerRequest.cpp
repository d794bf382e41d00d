/*
 * Turns each request into one address and one blocking download, and hands back the reply tree.
 * Public calls pick an endpoint path and a query list. address() joins the configured base, the
 * suite folder, the path and the encoded query. fetch() downloads that address with the configured
 * time-out and body limit. The list calls go through fetchList(), which reports the root and
 * whether it has records to a completion. The static helpers read status fields of a reply or
 * rename element names, and share no state with the requests.
 */
#include "ServerRequest.h"

#include "DirectorySettings.h"
#include "HttpClient.h"
#include "NumberText.h"
#include "SharedInstance.h"
#include "ZRDataItemDownloader.h"

namespace {

const QString kSuite = QStringLiteral("Quarn-App-Suite/");

int timeoutSeconds()
{
    // A setting of zero or below falls back to 60 seconds, so a missing or broken value can't make
    // every request fail at once.
    const int seconds = AppConfig::shared().intValue(DirectorySettings::kTimeout);
    return seconds > 0 ? seconds : 60;
}

QString moduleText(int module)
{
    return NumberText::fromInt(module);
}

} // namespace

ServerRequest &ServerRequest::sharedInstanceOf()
{
    static SharedInstance<ServerRequest> shared;
    return shared.get([] { return std::make_unique<ServerRequest>(); });
}

QString ServerRequest::URLEncodeStringFromString(const QString &text)
{
    return HttpClient::encodeQueryValue(text);
}

QString ServerRequest::address(const QString &path, const Query &query)
{
    QString base = AppConfig::shared().value(DirectorySettings::kBaseUrl);
    // Makes sure there is exactly one slash between base and suite folder; a base that already
    // ends in '/' is used as it is.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QString result = base + kSuite + path;
    QString separator = QStringLiteral("?");
    // Parameters go out in the list's order, the first after '?' and the rest after '&'; only
    // values are encoded, keys are joined as written. For path ws/golfCourses.php with
    // golf_clubs_id 12 and module 1, the result ends in
    // Quarn-App-Suite/ws/golfCourses.php?golf_clubs_id=12&module=1.
    for (const auto &[key, value] : query) {
        result += separator + key + QLatin1Char('=') + URLEncodeStringFromString(value);
        separator = QStringLiteral("&");
    }
    return result;
}

ZRDataItem::Ptr ServerRequest::fetch(const QString &path, const Query &query, const StopToken &stop) const
{
    return ZRDataItemDownloader::download(address(path, query), {}, timeoutSeconds(),
        AppConfig::shared().value(DirectorySettings::kMaxBodyBytes).toLongLong(), stop);
}

void ServerRequest::fetchList(
    const QString &path, const Query &query, const ListCompletion &completion, const StopToken &stop) const
{
    const ZRDataItem::Ptr root = fetch(path, query, stop);
    // With no completion the request still runs and its reply is dropped; "found" is false both
    // for no reply and for a root without children.
    if (completion)
        completion(root, root && root->numberOfChilds() > 0);
}

ZRDataItem::Ptr ServerRequest::getListOfClubs(const QString &keyword, int module, const StopToken &stop) const
{
    return fetch(QStringLiteral("ws/golfClubsSearch.php"),
        { { QStringLiteral("search_keyword"), keyword }, { QStringLiteral("module"), moduleText(module) } },
        stop);
}

ZRDataItem::Ptr ServerRequest::getListOfClubsByID(const QString &clubId, int module) const
{
    // No stop token is forwarded here, so this request runs with fetch's default token.
    return fetch(QStringLiteral("ws/getGolfClubById.php"),
        { { QStringLiteral("id"), clubId }, { QStringLiteral("module"), moduleText(module) } });
}

ZRDataItem::Ptr ServerRequest::getCoursesForClub(
    const QString &clubId, int module, const StopToken &stop) const
{
    return fetch(QStringLiteral("ws/golfCourses.php"),
        { { QStringLiteral("golf_clubs_id"), clubId }, { QStringLiteral("module"), moduleText(module) } },
        stop);
}

ZRDataItem::Ptr ServerRequest::getScorecardForCourse(const QString &courseId, const StopToken &stop) const
{
    return fetch(QStringLiteral("ws/golfCourses-Meter-Par-HC.php"),
        { { QStringLiteral("golf_courses_id"), courseId } }, stop);
}

ZRDataItem::Ptr ServerRequest::getGPSForCourse(const QString &courseId, const StopToken &stop) const
{
    return fetch(QStringLiteral("ws/golfCoursesHolesGPS.php"),
        { { QStringLiteral("golf_courses_id"), courseId } }, stop);
}

ZRDataItem::Ptr ServerRequest::getListOfNearestClubs(float longitude, float latitude, int module) const
{
    return fetch(QStringLiteral("ws/nearestGolfClubsSearch.php"),
        { { QStringLiteral("long"), NumberText::fixed(double(longitude), 6) },
            { QStringLiteral("lat"), NumberText::fixed(double(latitude), 6) },
            { QStringLiteral("module"), moduleText(module) } });
}

ZRDataItem::Ptr ServerRequest::getClub(const QString &clubId, int module) const
{
    // Sends the same request as getCoursesForClub, with its default token, so the reply is the
    // club's courses.
    return getCoursesForClub(clubId, module);
}

void ServerRequest::getListOfCountires(const ListCompletion &completion, const StopToken &stop) const
{
    fetchList(QStringLiteral("api/getCountryList.php"), {}, completion, stop);
}

void ServerRequest::getListOfRegionForCountry(
    const QString &country, const ListCompletion &completion, const StopToken &stop) const
{
    fetchList(QStringLiteral("api/getRegionList.php"), { { QStringLiteral("sCountryName"), country } },
        completion, stop);
}

void ServerRequest::getListOfClubForCountry(const QString &country, const QString &region,
    const ListCompletion &completion, const StopToken &stop) const
{
    Query query { { QStringLiteral("sCountryName"), country } };
    // With an empty region the query holds only the country.
    if (!region.isEmpty())
        query.append({ QStringLiteral("sRegionName"), region });
    fetchList(QStringLiteral("api/getClubsByParam.php"), query, completion, stop);
}

bool ServerRequest::success(const ZRDataItem::Ptr &reply)
{
    // A missing reply is never a success; otherwise the reply's "statuscode" must be 0.
    return reply && reply->integerProperty(QStringLiteral("statuscode")) == 0;
}

qint64 ServerRequest::detailcode(const ZRDataItem::Ptr &reply)
{
    // 0 when there is no reply at all.
    return reply ? reply->integerProperty(QStringLiteral("detailcode")) : 0;
}

QString ServerRequest::validateElement(const QString &name)
{
    if (name == QStringLiteral("channel"))
        return QStringLiteral("container");
    if (name == QStringLiteral("message"))
        return QStringLiteral("item");
    return name;
}
