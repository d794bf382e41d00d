/*
 * Fakes the app shell's outside services on the shared server: remote configuration from a sample
 * file, a realtime JSON tree read by plain or event-stream requests and written through control
 * endpoints, a cloud file store, and translations. Registration builds one Database and one
 * Storage and shares them by pointer with the handler lambdas, which run on the server's worker
 * threads, so each object guards its state with its own mutex. A write to the tree raises its
 * version and wakes every waiting stream, and each stream then rereads its own path and sends a
 * put only if that value changed.
 */
#include "LoopbackService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <unistd.h>

// The app shell's outside services, from the sample data in data/shell/:
//
// Remote configuration
//   GET  /config/config.json             data/shell/remote-config.json
// Realtime database (the tree starts as {"2023": the sample rule book of
//   Resources/pinlore-content.json, ".info": {"connected": true}})
//   GET  /db/<path>.json                 the value at the path (null when none)
//   GET  /db/<path>.json with "Accept: text/event-stream": server-sent events,
//        "event: put" / "data: {"path": "/", "data": <value>}" at once and at
//        every change of the value, "event: keep-alive" every 5 s
//   POST /db/_control/set?path=<path>    body: the new JSON value; pushed to
//        every stream of that path
//   POST /db/_control/load?path=<path>&file=<name>  the same with a file of
//        data/shell/ (e.g. content-changed.json's "2023")
// Cloud file store ("rules_assets/<archive>", "images/<picture>")
//   GET  /storage/meta/<path>            {"name", "size", "updated"}
//   GET  /storage/url/<path>             {"downloadUrl": <base>/storage/files/<path>}
//   GET  /storage/files/<path>           the bytes
//   POST /storage/_control/touch?path=<path>  the file's date becomes now
//   Files come from data/shell/storage/<path>, else the build's drawn
//   pictures: archives from <build>/Resources, single pictures from
//   <build>/tools/rulepictures/images.
// Translations
//   GET  /translations/<project>/<language>.json  data/shell/translations/<language>.json;
//        401 without an "X-Api-Token" header

namespace {

// A JSON tree shared by every /db handler, with a version counter that each set raises so streams
// can wait for a change without comparing trees.
class Database
{
public:
    QJsonValue value(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        return valueAt(path);
    }

    quint64 version()
    {
        std::lock_guard lock(m_mutex);
        return m_version;
    }

    void set(const QString &path, const QJsonValue &value)
    {
        {
            // The lock is released before notify_all so woken streams can take it at once. The
            // version rises even when the new value equals the old one, so waiters wake and then
            // find no change.
            std::lock_guard lock(m_mutex);
            m_root = setAt(m_root, segments(path), value);
            ++m_version;
        }
        m_changed.notify_all();
    }

    // Waits for a change after `seen` (at most the time given); the new version.
    quint64 wait(quint64 seen, std::chrono::milliseconds time)
    {
        std::unique_lock lock(m_mutex);
        // The predicate covers spurious wake-ups and a change made before the wait began: if the
        // version already differs from seen, the wait returns at once. On time-out the unchanged
        // version comes back.
        m_changed.wait_for(lock, time, [&] { return m_version != seen; });
        return m_version;
    }

private:
    static QStringList segments(const QString &path)
    {
        // Empty segments are dropped, so "/a//b/" and "a/b" name the same node, and "" or "/"
        // names the root.
        return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }

    QJsonValue valueAt(const QString &path) const
    {
        QJsonValue current = m_root;
        for (const QString &segment : segments(path)) {
            // Objects step by key and arrays by index. A step into a scalar or past an array's end
            // yields null, as "list/3" does on a three-element array.
            if (current.isObject())
                current = current.toObject().value(segment);
            else if (current.isArray() && segment.toInt() >= 0 && segment.toInt() < current.toArray().size())
                current = current.toArray().at(segment.toInt());
            else
                return QJsonValue::Null;
        }
        // A missing key gives Undefined, which is returned as null so an absent path reads as JSON
        // null.
        return current.isUndefined() ? QJsonValue(QJsonValue::Null) : current;
    }

    // Rebuilds the path from the leaf upward and returns the new node. Any node on the way that is
    // not an object, arrays included, becomes an object holding only the new branch: setting "a/b"
    // to 1 on {"a": 5} gives {"a": {"b": 1}}.
    static QJsonValue setAt(const QJsonValue &node, QStringList path, const QJsonValue &value)
    {
        if (path.isEmpty())
            return value;
        const QString head = path.takeFirst();
        QJsonObject object = node.toObject();
        object.insert(head, setAt(object.value(head), path, value));
        return object;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QJsonValue m_root = QJsonObject();
    quint64 m_version = 0;
};

QString buildFolder()
{
    char link[4096];
    // readlink writes no terminating zero, so the returned length bounds the path, and one byte of
    // the buffer stays spare.
    const ssize_t size = ::readlink("/proc/self/exe", link, sizeof(link) - 1);
    if (size <= 0)
        return QString();
    // <build>/tools/loopback/pinlore-loopback
    return QFileInfo(QString::fromLocal8Bit(link, size))
        .absoluteDir()
        .absoluteFilePath(QStringLiteral("../.."));
}

// Accepts only relative paths made of plain segments. It refuses empty text, a leading "/",
// backslashes, empty segments from a doubled or trailing "/", and "." or "..": "images/../x" fails
// and "images/a.png" passes.
bool isSafePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

// The mutex guards only touched, which the touch handler writes and updated reads.
struct Storage
{
    QString dataFolder;
    QString build;
    std::mutex mutex;
    std::map<QString, QDateTime> touched;

    // The readable file for a store path, or empty text when the path is refused or no file
    // exists.
    QString file(const QString &path) const
    {
        if (!isSafePath(path))
            return QString();
        const QString own = dataFolder + QStringLiteral("/storage/") + path;
        if (QFileInfo(own).isFile())
            return own;
        // The fallback uses only the last segment, so "images/sub/a.png" looks for a.png directly
        // in the pictures folder. Any other prefix leaves drawn empty, and nothing is found.
        const QString name = path.section(QLatin1Char('/'), -1);
        QString drawn;
        if (path.startsWith(QLatin1String("rules_assets/")))
            drawn = build + QStringLiteral("/Resources/") + name;
        else if (path.startsWith(QLatin1String("images/")))
            drawn = build + QStringLiteral("/tools/rulepictures/images/") + name;
        return QFileInfo(drawn).isFile() ? drawn : QString();
    }

    QDateTime updated(const QString &path)
    {
        std::lock_guard lock(mutex);
        const auto it = touched.find(path);
        // Sample files keep one fixed date until a test touches them.
        return it != touched.end() ? it->second : QDateTime(QDate(2023, 6, 1), QTime(0, 0), Qt::UTC);
    }
};

QString decoded(const std::string &text)
{
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(text));
}

void sendJson(httplib::Response &response, const QJsonValue &value)
{
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A document holds only an object or an array, so a scalar is wrapped in a one-element
        // array and the brackets are cut off: 5 gives "[5]" and then "5", and null gives "null".
        body = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        body = body.mid(1, body.size() - 2);
    }
    response.set_content(body.toStdString(), "application/json");
}

// Each event reports the value as a replacement at the stream's root path "/", and the blank line
// ends the event.
std::string putEvent(const QJsonValue &value)
{
    const QJsonObject put { { QStringLiteral("path"), QStringLiteral("/") },
        { QStringLiteral("data"), value } };
    return "event: put\ndata: " + QJsonDocument(put).toJson(QJsonDocument::Compact).toStdString() + "\n\n";
}

// A missing file gives null bytes that fail to parse. That, and a scalar document, both yield
// Undefined.
QJsonValue readJson(const QString &path)
{
    const QByteArray bytes = Loopback::readFile(path);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue::Undefined;
}

void registerShell(httplib::Server &server, const LoopbackContext &context)
{
    const QString data = context.dataFolder(QStringLiteral("shell"));
    const QString baseUrl = context.baseUrl;

    server.Get("/config/config.json", [data](const httplib::Request &, httplib::Response &response) {
        Loopback::sendFile(response, data + QStringLiteral("/remote-config.json"), "application/json");
    });

    auto database = std::make_shared<Database>();
    const QString sampleBook
        = QStringLiteral(PINLORE_LOOPBACK_DATA "/../../../Resources/pinlore-content.json");
    const QString ownBook = data + QStringLiteral("/content.json");
    const QJsonValue book = readJson(QFileInfo::exists(ownBook) ? ownBook : sampleBook);
    // If the book has no such member, inserting Undefined leaves the key absent, and reads of it
    // answer null.
    database->set(QStringLiteral("2023"), book.toObject().value(QStringLiteral("2023")));
    database->set(QStringLiteral(".info/connected"), true);

    server.Post("/db/_control/set", [database](const httplib::Request &request, httplib::Response &response) {
        const QString path = decoded(request.get_param_value("path"));
        // The brackets let any JSON value parse, so "42" becomes [42]. An empty body gives [] and
        // "1,2" gives two elements, and the size check refuses both with 400.
        const QJsonDocument body
            = QJsonDocument::fromJson("[" + QByteArray::fromStdString(request.body) + "]");
        if (path.isEmpty() || !body.isArray() || body.array().size() != 1) {
            response.status = 400;
            return;
        }
        database->set(path, body.array().at(0));
        response.set_content("ok", "text/plain");
    });
    server.Post(
        "/db/_control/load", [database, data](const httplib::Request &request, httplib::Response &response) {
            const QString path = decoded(request.get_param_value("path"));
            const QString file = decoded(request.get_param_value("file"));
            // The file name must pass isSafePath, so it stays inside data/shell, and only a file
            // holding an object is accepted.
            const QJsonValue value
                = isSafePath(file) ? readJson(data + QLatin1Char('/') + file) : QJsonValue::Undefined;
            if (path.isEmpty() || !value.isObject()) {
                response.status = 400;
                return;
            }
            // The file holds the whole tree below the root; take the path's part.
            QJsonValue part = value;
            // Walks down by key only. A missing step gives Undefined, which is stored as null.
            for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
                part = part.toObject().value(segment);
            database->set(path, part.isUndefined() ? QJsonValue::Null : part);
            response.set_content("ok", "text/plain");
        });
    server.Get(R"(/db/(.+)\.json)", [database](const httplib::Request &request, httplib::Response &response) {
        const QString path = decoded(request.matches[1]);
        if (request.get_header_value("Accept").find("text/event-stream") == std::string::npos) {
            sendJson(response, database->value(path));
            return;
        }
        // All ones marks a stream that has sent nothing yet. last starts as Undefined, which
        // value() never returns, so the first call always sends a put with the current value.
        auto seen = std::make_shared<quint64>(~quint64(0));
        auto last = std::make_shared<QJsonValue>(QJsonValue::Undefined);
        // Takes the stream off the in-flight count, so a stop does not wait for it.
        Loopback::streamStarted();
        response.set_header("Cache-Control", "no-cache");
        response.set_chunked_content_provider(
            "text/event-stream", [database, path, seen, last](size_t, httplib::DataSink &sink) {
                // Later calls block for up to five seconds until anything in the tree changes,
                // while the first call reads the version without waiting.
                if (*seen != ~quint64(0))
                    *seen = database->wait(*seen, std::chrono::seconds(5));
                else
                    *seen = database->version();
                const QJsonValue value = database->value(path);
                std::string event;
                // A change elsewhere in the tree, or a time-out, leaves this path's value equal to
                // last and sends a keep-alive instead.
                if (value != *last) {
                    *last = value;
                    event = putEvent(value);
                } else {
                    event = "event: keep-alive\ndata: null\n\n";
                }
                // Returning false ends the stream once the client is gone or a write fails.
                return sink.is_writable() && sink.write(event.data(), event.size());
            });
    });

    auto storage = std::make_shared<Storage>();
    storage->dataFolder = data;
    storage->build = buildFolder();
    server.Get(
        R"(/storage/meta/(.+))", [storage](const httplib::Request &request, httplib::Response &response) {
            const QString path = decoded(request.matches[1]);
            const QString file = storage->file(path);
            if (file.isEmpty()) {
                response.status = 404;
                return;
            }
            // JSON numbers are doubles, hence the size's cast.
            sendJson(response,
                QJsonObject { { QStringLiteral("name"), path.section(QLatin1Char('/'), -1) },
                    { QStringLiteral("size"), double(QFileInfo(file).size()) },
                    { QStringLiteral("updated"), storage->updated(path).toString(Qt::ISODateWithMs) } });
        });
    server.Get(R"(/storage/url/(.+))",
        [storage, baseUrl](const httplib::Request &request, httplib::Response &response) {
            // The still-encoded capture goes into the link, so the files route decodes it back to
            // the same path.
            const std::string raw = request.matches[1];
            if (storage->file(decoded(raw)).isEmpty()) {
                response.status = 404;
                return;
            }
            sendJson(response,
                QJsonObject { { QStringLiteral("downloadUrl"),
                    baseUrl + QStringLiteral("/storage/files/") + QString::fromStdString(raw) } });
        });
    server.Get(
        R"(/storage/files/(.+))", [storage](const httplib::Request &request, httplib::Response &response) {
            const QString file = storage->file(decoded(request.matches[1]));
            if (file.isEmpty()) {
                response.status = 404;
                return;
            }
            Loopback::sendFile(response, file, "application/octet-stream");
        });
    server.Post(
        "/storage/_control/touch", [storage](const httplib::Request &request, httplib::Response &response) {
            // Any path may be touched, whether or not a file exists. The lock pairs with the one
            // in Storage::updated.
            std::lock_guard lock(storage->mutex);
            storage->touched[decoded(request.get_param_value("path"))] = QDateTime::currentDateTimeUtc();
            response.set_content("ok", "text/plain");
        });

    server.Get(R"(/translations/([^/]+)/([a-z]{2})\.json)",
        [data](const httplib::Request &request, httplib::Response &response) {
            // Only the header's presence is checked, and the file is chosen by the language
            // capture alone.
            if (request.get_header_value("X-Api-Token").empty()) {
                response.status = 401;
                return;
            }
            Loopback::sendFile(response,
                data + QStringLiteral("/translations/") + QString::fromStdString(request.matches[2])
                    + QStringLiteral(".json"),
                "application/json");
        });
}

} // namespace

LOOPBACK_SERVICE(shell, registerShell)
