// "/directory/": the club and course web service, from the sample clubs in
// data/directory/clubs/*.json (one file per club with its courses, tees,
// holes and green positions) and the logos in data/directory/logos/.
//
// Endpoints below /directory/Quarn-App-Suite/ answer XML as the service
// does: a <container> with one <item> per record. Besides the shared failure
// switches, replies the shared ones cannot make are switched here:
//   POST /directory/_control {"mode": "...", "endpoint": "<part of the path>", "times": n}
// with the modes "emptyContainer" (<container/>), "wrongContent" (an HTML
// page), "errorWithXml" (status 500 with a normal XML body), "rss" (the
// records inside <rss><channel>), "hostileIds" (the records' ids replaced
// by "../x", "1/2" and ""), "truncatedXml" (the first half of the XML,
// complete as an HTTP reply) and "reset" (clears these switches and the
// log).
//   GET /directory/_log gives every request's raw target (path and query as
// sent), oldest first, as a JSON array of texts.

#include "LoopbackService.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// kSuite is the prefix of every XML endpoint; for example, kSuite + "ws/golfCourses.php" is one
// route. kPrefix also carries the control, log and logo routes.
const std::string kPrefix = "/directory/";
const std::string kSuite = "/directory/Quarn-App-Suite/";
// With this mean radius, one degree of latitude comes to about 3958.8 * π / 180 ≈ 69.1 miles.
constexpr double kEarthRadiusMiles = 3958.8;
constexpr int kNearestLimit = 10;

// Every club item carries these elements in this order. A key the club lacks still appears, as an
// empty element.
const char *const kClubKeys[] = { "id", "full_official_name", "thumbnail", "address_1", "address_2",
    "address_3", "zip_code", "city_town", "city_place_state", "state_province", "country", "phone", "email",
    "website", "nTotal_Holes", "latitude", "longitude" };

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The value is escaped and the name is not, so only fixed names pass through. For example,
// ("city_town", "A&B") gives "<city_town>A&amp;B</city_town>".
QString element(const QString &name, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(name, escaped(value));
}

QString param(const httplib::Request &request, const char *name)
{
    // A missing parameter gives a null QString, which compares equal to an empty one.
    return request.has_param(name) ? QString::fromStdString(request.get_param_value(name)) : QString();
}

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

double milesBetween(double lat1, double lon1, double lat2, double lon2)
{
    // This is the haversine formula: inputs are in degrees and the result is the great-circle
    // distance in miles.
    const double dLat = radians(lat2 - lat1);
    const double dLon = radians(lon2 - lon1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusMiles * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// One queued reply switch. It applies to every endpoint whose name contains the endpoint text.
// With times n > 0 it is removed after n uses; with 0 it stays until reset.
struct Switch
{
    QString mode;
    QString endpoint;
    int times = 0;
};

class DirectoryService
{
public:
    // Clubs are loaded once, in file-name order, and that order is the order of every list reply.
    // A file that is not a JSON object parses to an empty object and is skipped.
    DirectoryService(const LoopbackContext &context)
        : m_baseUrl(context.baseUrl)
        , m_folder(context.dataFolder(QStringLiteral("directory")))
    {
        const QDir clubs(m_folder + QStringLiteral("/clubs"));
        for (const QString &name : clubs.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name)) {
            const QJsonObject club
                = QJsonDocument::fromJson(Loopback::readFile(clubs.filePath(name))).object();
            if (!club.isEmpty())
                m_clubs.append(club);
        }
    }

    // The routes capture this, so the service must outlive the server.
    void install(httplib::Server &server)
    {
        server.Post(
            kPrefix + "_control", [this](const httplib::Request &request, httplib::Response &response) {
                control(request, response);
            });
        server.Get(kPrefix + "_log", [this](const httplib::Request &, httplib::Response &response) {
            // Handlers append to the log from the server's worker threads, so it is read under the
            // same mutex.
            std::lock_guard lock(m_mutex);
            response.set_content(
                QJsonDocument(m_log).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        });
        // Only names made of digits match, so this route reaches only digit-named files in the
        // logos folder.
        server.Get(kPrefix + R"(logos/(\d+)\.jpg)",
            [this](const httplib::Request &request, httplib::Response &response) {
                Loopback::sendFile(response,
                    m_folder + QStringLiteral("/logos/") + QString::fromStdString(request.matches[1])
                        + QStringLiteral(".jpg"),
                    "image/jpeg");
            });
        answer(server, "ws/golfClubsSearch.php", [this](const httplib::Request &r) { return search(r); });
        answer(server, "ws/getGolfClubById.php", [this](const httplib::Request &r) {
            // A request without an id matches clubs whose id is empty or missing.
            return clubList(clubsWhere([&](const QJsonObject &club) { return id(club) == param(r, "id"); }));
        });
        answer(server, "ws/golfCourses.php",
            [this](const httplib::Request &r) { return courses(param(r, "golf_clubs_id")); });
        answer(server, "ws/golfCourses-Meter-Par-HC.php",
            [this](const httplib::Request &r) { return scorecard(param(r, "golf_courses_id")); });
        answer(server, "ws/golfCoursesHolesGPS.php",
            [this](const httplib::Request &r) { return gps(param(r, "golf_courses_id")); });
        answer(server, "ws/nearestGolfClubsSearch.php",
            [this](const httplib::Request &r) { return nearest(r); });
        answer(server, "api/getCountryList.php", [this](const httplib::Request &) { return countries(); });
        answer(server, "api/getRegionList.php",
            [this](const httplib::Request &r) { return regions(param(r, "sCountryName")); });
        answer(server, "api/getClubsByParam.php", [this](const httplib::Request &r) {
            const QString country = param(r, "sCountryName");
            const QString region = param(r, "sRegionName");
            return clubList(clubsWhere([&](const QJsonObject &club) {
                // The country is compared without regard to case. An empty region lists every club
                // of that country.
                return club.value("country").toString().compare(country, Qt::CaseInsensitive) == 0
                    && (region.isEmpty()
                        || club.value("state_province").toString().compare(region, Qt::CaseInsensitive) == 0);
            }));
        });
    }

private:
    using Records = std::vector<QString>; // one <item>...</item> each
    using Handler = std::function<Records(const httplib::Request &)>;

    // Every XML endpoint passes through here. It logs the raw target, builds the records, then
    // lets at most one switch change the reply.
    void answer(httplib::Server &server, const char *endpoint, Handler handler)
    {
        const QString name = QString::fromLatin1(endpoint);
        server.Get(kSuite + endpoint,
            [this, name, handler](const httplib::Request &request, httplib::Response &response) {
                {
                    std::lock_guard lock(m_mutex);
                    // The target is logged before anything else, so requests whose replies a
                    // switch spoils are logged too.
                    Loopback::appendToLog(m_log, QString::fromStdString(request.target));
                }
                // The handler runs outside the mutex. It reads only m_clubs, which is filled
                // before any route exists.
                Records records = handler(request);
                // Taking the switch uses up one of its times, even when the mode changes nothing
                // for this reply.
                const QString mode = takeSwitch(name);
                if (mode == QLatin1String("wrongContent")) {
                    response.set_content(
                        "<html><head><title>Maintenance</title></head><body>Back soon<br></body></html>",
                        "text/html");
                    return;
                }
                // The container and its statuscode element remain; only the records go.
                if (mode == QLatin1String("emptyContainer"))
                    records.clear();
                if (mode == QLatin1String("hostileIds"))
                    records = hostile(records);
                QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
                // In rss mode the same statuscode and items sit inside <rss><channel>.
                const QString open = mode == QLatin1String("rss")
                    ? QStringLiteral("<rss version=\"2.0\"><channel>\n")
                    : QStringLiteral("<container>\n");
                const QString close = mode == QLatin1String("rss") ? QStringLiteral("</channel></rss>\n")
                                                                   : QStringLiteral("</container>\n");
                body += open + QStringLiteral("  <statuscode>0</statuscode>\n");
                for (const QString &record : records)
                    body += QStringLiteral("  ") + record + QLatin1Char('\n');
                body += close;
                if (mode == QLatin1String("errorWithXml"))
                    response.status = 500;
                // The cut is made after the document is complete and counts QString characters
                // before UTF-8 encoding. A 400-character body keeps its first 200. set_content
                // sizes the reply to what is left, so the HTTP reply is still complete.
                if (mode == QLatin1String("truncatedXml"))
                    body.truncate(body.size() / 2);
                response.set_content(body.toUtf8().toStdString(), "text/xml; charset=utf-8");
            });
    }

    void control(const httplib::Request &request, httplib::Response &response)
    {
        // Invalid JSON yields an empty object, hence an empty mode, which is refused with 400. A
        // missing "times" becomes 0.
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        Switch s { object.value("mode").toString(), object.value("endpoint").toString(),
            object.value("times").toInt(0) };
        static const QStringList modes { "emptyContainer", "wrongContent", "errorWithXml", "rss",
            "hostileIds", "truncatedXml", "reset" };
        if (!modes.contains(s.mode)) {
            response.status = 400;
            return;
        }
        std::lock_guard lock(m_mutex);
        // reset clears the switches of every endpoint and the log together.
        if (s.mode == QLatin1String("reset")) {
            m_switches.clear();
            m_log = QJsonArray();
        } else {
            // Switches are appended, so an earlier switch that matches the same endpoint is used
            // first until it runs out.
            m_switches.push_back(s);
        }
        response.set_content("{}", "application/json");
    }

    QString takeSwitch(const QString &endpoint)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_switches.begin(); it != m_switches.end(); ++it) {
            // This is a substring test. "golfCourses" matches both golfCourses.php and
            // golfCourses-Meter-Par-HC.php, and an empty endpoint matches every endpoint.
            if (!endpoint.contains(it->endpoint))
                continue;
            const QString mode = it->mode;
            // With times 2, the first use leaves 1 and the second erases the switch. A switch with
            // times 0 is never counted down. The mode is copied before the erase, and the loop
            // ends there.
            if (it->times > 0 && --it->times == 0)
                m_switches.erase(it);
            return mode;
        }
        return QString();
    }

    static Records hostile(const Records &records)
    {
        // Ids cycle by record index: records 0, 1, 2 and 3 get "../x", "1/2", "" and "../x".
        static const QStringList ids { QStringLiteral("../x"), QStringLiteral("1/2"), QString() };
        Records changed;
        for (size_t i = 0; i < records.size(); ++i) {
            QString record = records[i];
            const qsizetype start = record.indexOf(QStringLiteral("<id>"));
            const qsizetype end = record.indexOf(QStringLiteral("</id>"), start);
            // Only the first <id> of each record is replaced; a record without one is passed on
            // unchanged. The 4 skips the opening tag.
            if (start >= 0 && end > start)
                record.replace(start + 4, end - start - 4, escaped(ids[int(i % ids.size())]));
            changed.push_back(record);
        }
        return changed;
    }

    static QString id(const QJsonObject &object) { return object.value("id").toString(); }

    // Returns copies of the matching clubs, in load order.
    template <typename Test> std::vector<QJsonObject> clubsWhere(Test test) const
    {
        std::vector<QJsonObject> found;
        for (const QJsonValue &value : m_clubs) {
            if (test(value.toObject()))
                found.push_back(value.toObject());
        }
        return found;
    }

    QString thumbnailAddress(const QString &stored) const
    {
        // Logos are named relative to the service; anything else is sent as
        // it is (an empty or broken address is part of the sample).
        if (stored.startsWith(QStringLiteral("logos/")))
            return m_baseUrl + QString::fromStdString(kPrefix) + stored;
        return stored;
    }

    QString clubItem(const QJsonObject &club, const QString &distance) const
    {
        QString item = QStringLiteral("<item>");
        for (const char *key : kClubKeys) {
            const QString value = club.value(key).toString();
            item += element(QString::fromLatin1(key),
                QLatin1String(key) == QLatin1String("thumbnail") ? thumbnailAddress(value) : value);
        }
        // A null distance omits the element. clubList passes QString(), while nearest passes a
        // formatted number.
        if (!distance.isNull())
            item += element(QStringLiteral("distance"), distance);
        return item + QStringLiteral("</item>");
    }

    Records clubList(const std::vector<QJsonObject> &clubs) const
    {
        Records records;
        for (const QJsonObject &club : clubs)
            records.push_back(clubItem(club, QString()));
        return records;
    }

    Records search(const httplib::Request &request) const
    {
        // Every text contains the empty string, so an empty or blank keyword lists every club.
        const QString keyword = param(request, "search_keyword").trimmed();
        return clubList(clubsWhere([&](const QJsonObject &club) {
            for (const char *key : { "full_official_name", "city_town", "country" }) {
                if (club.value(key).toString().contains(keyword, Qt::CaseInsensitive))
                    return true;
            }
            return false;
        }));
    }

    Records nearest(const httplib::Request &request) const
    {
        bool okLong = false;
        bool okLat = false;
        const double longitude = param(request, "long").toDouble(&okLong);
        const double latitude = param(request, "lat").toDouble(&okLat);
        // Both "long" and "lat" must parse as numbers; otherwise the reply has no records.
        if (!okLong || !okLat)
            return {};
        std::vector<std::pair<double, QJsonObject>> found;
        for (const QJsonValue &value : m_clubs) {
            const QJsonObject club = value.toObject();
            bool okA = false;
            bool okB = false;
            // Coordinates are read as texts. A club that stores them as JSON numbers, or as text
            // that is not a number, is left out.
            const double lat = club.value("latitude").toString().toDouble(&okA);
            const double lon = club.value("longitude").toString().toDouble(&okB);
            if (okA && okB)
                found.emplace_back(milesBetween(latitude, longitude, lat, lon), club);
        }
        // Sorted by ascending distance; the loop below keeps the first kNearestLimit.
        std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        Records records;
        for (const auto &[miles, club] : found) {
            if (int(records.size()) == kNearestLimit)
                break;
            // One decimal place: 12.46 miles becomes "12.5".
            records.push_back(clubItem(club, QString::number(miles, 'f', 1)));
        }
        return records;
    }

    // The club and course of a course id, or empty objects.
    std::pair<QJsonObject, QJsonObject> findCourse(const QString &courseId) const
    {
        // The first club in load order with a course of that id wins.
        for (const QJsonValue &value : m_clubs) {
            const QJsonObject club = value.toObject();
            for (const QJsonValue &course : club.value("courses").toArray()) {
                if (id(course.toObject()) == courseId)
                    return { club, course.toObject() };
            }
        }
        return {};
    }

    Records courses(const QString &clubId) const
    {
        Records records;
        // Every club with the requested id contributes its courses, and golf_clubs_id echoes the
        // id as it was requested.
        for (const QJsonObject &club : clubsWhere([&](const QJsonObject &c) { return id(c) == clubId; })) {
            for (const QJsonValue &value : club.value("courses").toArray()) {
                const QJsonObject course = value.toObject();
                QString item = QStringLiteral("<item>");
                for (const char *key : { "id", "name", "long_name" })
                    item += element(QString::fromLatin1(key), course.value(key).toString());
                item += element(QStringLiteral("golf_clubs_id"), clubId);
                item += element(
                    QStringLiteral("full_official_name"), club.value("full_official_name").toString());
                for (const char *key : { "gps_active", "scorecard_active", "measured_in" })
                    item += element(QString::fromLatin1(key), course.value(key).toString());
                records.push_back(item + QStringLiteral("</item>"));
            }
        }
        return records;
    }

    Records scorecard(const QString &courseId) const
    {
        const QJsonObject course = findCourse(courseId).second;
        // The scorecard is given only when scorecard_active is the text "1". Otherwise the reply
        // is an empty container.
        if (course.isEmpty() || course.value("scorecard_active").toString() != QLatin1String("1"))
            return {};
        const QJsonArray pars = course.value("pars").toArray();
        const QJsonArray hcps = course.value("hcps").toArray();
        // For example, 9 pars with listedHoles 18 gives 18 holes. Holes 10 to 18 reuse pars and
        // hcps 1 to 9, and with 9 lengths their meter element is empty.
        const int listed = std::max<int>(course.value("listedHoles").toInt(0), int(pars.size()));
        Records records;
        for (const QJsonValue &value : course.value("tees").toArray()) {
            const QJsonObject tee = value.toObject();
            const QJsonArray lengths = tee.value("lengths").toArray();
            QString item = QStringLiteral("<item>");
            for (const char *key : { "property", "colour", "course_rating", "slope_rating" })
                item += element(QString::fromLatin1(key), tee.value(key).toString());
            for (int n = 0; n < listed; ++n) {
                const int i = n % int(pars.size());
                // Holes beyond the course's own are listed without a length.
                const QString meter = n < lengths.size() ? QString::number(lengths.at(n).toInt()) : QString();
                item += QStringLiteral("<item>") + element(QStringLiteral("number"), QString::number(n + 1))
                    + element(QStringLiteral("par"), QString::number(pars.at(i).toInt()))
                    + element(QStringLiteral("hcp"), QString::number(hcps.at(i).toInt()))
                    + element(QStringLiteral("meter"), meter) + QStringLiteral("</item>");
            }
            records.push_back(item + QStringLiteral("</item>"));
        }
        return records;
    }

    Records gps(const QString &courseId) const
    {
        const QJsonObject course = findCourse(courseId).second;
        // Hole positions are given only when gps_active is the text "1".
        if (course.isEmpty() || course.value("gps_active").toString() != QLatin1String("1"))
            return {};
        // One record in all: the course id followed by one nested item per hole.
        QString list = QStringLiteral("<item>") + element(QStringLiteral("golf_courses_id"), courseId);
        for (const QJsonValue &value : course.value("gps").toArray()) {
            const QJsonObject hole = value.toObject();
            list += QStringLiteral("<item>");
            for (const char *point : { "front", "center", "back" }) {
                const QJsonArray pair = hole.value(point).toArray();
                // A point that is not a two-number pair is left out, and that hole's item lacks
                // both its latitude and longitude for it.
                if (pair.size() != 2)
                    continue;
                list += element(QStringLiteral("lat_gps_") + QLatin1String(point),
                    QString::number(pair.at(0).toDouble(), 'f', 6));
                list += element(QStringLiteral("long_gps_") + QLatin1String(point),
                    QString::number(pair.at(1).toDouble(), 'f', 6));
            }
            list += QStringLiteral("</item>");
        }
        return { list + QStringLiteral("</item>") };
    }

    // The distinct values of a club key, sorted, each as <item><name>.
    template <typename Test> Records distinctNames(const char *key, Test test) const
    {
        QStringList names;
        for (const QJsonValue &value : m_clubs) {
            const QJsonObject club = value.toObject();
            const QString name = club.value(key).toString();
            // The test runs first. A repeated name is kept once, and clubs without the key
            // contribute one empty name.
            if (test(club) && !names.contains(name))
                names.append(name);
        }
        // QStringList::sort compares with case by default, so upper-case names come before
        // lower-case ones.
        names.sort();
        Records records;
        for (const QString &name : names)
            records.push_back(
                QStringLiteral("<item>") + element(QStringLiteral("name"), name) + QStringLiteral("</item>"));
        return records;
    }

    Records countries() const
    {
        return distinctNames("country", [](const QJsonObject &) { return true; });
    }

    Records regions(const QString &country) const
    {
        return distinctNames("state_province", [&](const QJsonObject &club) {
            return club.value("country").toString().compare(country, Qt::CaseInsensitive) == 0;
        });
    }

    QString m_baseUrl;
    QString m_folder;
    // Filled only by the constructor and read afterwards without the lock. m_mutex guards
    // m_switches and m_log.
    QJsonArray m_clubs;
    std::mutex m_mutex;
    std::vector<Switch> m_switches;
    QJsonArray m_log;
};

} // namespace

static void registerDirectory(httplib::Server &server, const LoopbackContext &context)
{
    // Lives as long as the program.
    static std::unique_ptr<DirectoryService> service;
    service = std::make_unique<DirectoryService>(context);
    service->install(server);
}

LOOPBACK_SERVICE(directory, registerDirectory)
