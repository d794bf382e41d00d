/*
 * Turns WatchFrame values into one compact JSON line and back. encode() writes the kind, the
 * optional ids, the payload and base64 data; parse() refuses, with a reason through fail(),
 * anything that is not a JSON object with a known kind, whole-number ids in range, an object
 * payload and decodable base64, then checks the fields each kind needs.
 */
#include "WatchFrame.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <utility>

namespace {

const QString kKind = QStringLiteral("kind");
const QString kId = QStringLiteral("id");
const QString kReplyTo = QStringLiteral("replyTo");
const QString kPayload = QStringLiteral("payload");
const QString kData = QStringLiteral("dataB64");
const QString kReachable = QStringLiteral("reachable");

// Both kindName() and parse() walk this table, so a kind without a row here is written with an
// empty kind name and never parses.
const std::array<std::pair<WatchFrame::Kind, const char *>, 6> kKinds { {
    { WatchFrame::Kind::Hello, "hello" },
    { WatchFrame::Kind::Reachability, "reachability" },
    { WatchFrame::Kind::Message, "message" },
    { WatchFrame::Kind::Reply, "reply" },
    { WatchFrame::Kind::Data, "data" },
    { WatchFrame::Kind::Context, "context" },
} };

// Message ids are whole numbers that JSON carries exactly.
constexpr double kMaxId = 9007199254740991.0;

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool readId(const QJsonObject &object, const QString &key, std::optional<qint64> &out, QString *error)
{
    const QJsonValue value = object.value(key);
    // A missing id is allowed and leaves `out` untouched.
    if (value.isUndefined())
        return true;
    const double number = value.toDouble(-1);
    if (!value.isDouble() || !(number >= 0 && number <= kMaxId) || std::trunc(number) != number)
        return fail(error, QStringLiteral("\"%1\" is not a whole number").arg(key));
    out = qint64(number);
    return true;
}

} // namespace

QString WatchFrame::kindName(Kind kind)
{
    for (const auto &[value, name] : kKinds) {
        if (value == kind)
            return QString::fromLatin1(name);
    }
    return QString();
}

bool WatchFrame::reachable() const
{
    // A missing or non-boolean value counts as reachable.
    return payload.value(kReachable).toBool(true);
}

QByteArray WatchFrame::encode() const
{
    QJsonObject object { { kKind, kindName(kind) } };
    if (id)
        object.insert(kId, double(*id));
    if (replyTo)
        object.insert(kReplyTo, double(*replyTo));
    // The payload is written for every frame without data, even when empty, and for data frames
    // only when it holds something.
    if (!data || !payload.isEmpty())
        object.insert(kPayload, payload);
    if (data)
        object.insert(kData, QString::fromLatin1(data->toBase64()));
    // Compact JSON escapes every newline inside texts: one frame, one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<WatchFrame> WatchFrame::parse(const QByteArray &line, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(error, QStringLiteral("not JSON (%1)").arg(parseError.errorString()));
        return std::nullopt;
    }
    if (!document.isObject()) {
        fail(error, QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    const QJsonObject object = document.object();

    WatchFrame frame;
    const QString kind = object.value(kKind).toString();
    bool known = false;
    for (const auto &[value, name] : kKinds) {
        if (kind == QLatin1String(name)) {
            frame.kind = value;
            known = true;
        }
    }
    if (!known) {
        fail(error, QStringLiteral("no known \"kind\""));
        return std::nullopt;
    }
    if (!readId(object, kId, frame.id, error) || !readId(object, kReplyTo, frame.replyTo, error))
        return std::nullopt;

    const QJsonValue payload = object.value(kPayload);
    if (!payload.isUndefined() && !payload.isObject()) {
        fail(error, QStringLiteral("\"payload\" is not an object"));
        return std::nullopt;
    }
    frame.payload = payload.toObject();

    const QJsonValue data = object.value(kData);
    if (!data.isUndefined()) {
        // AbortOnBase64DecodingErrors makes any non-base64 character fail the decode instead of
        // being skipped; a non-string value reads as empty text, so isString() is checked as well.
        const auto decoded = QByteArray::fromBase64Encoding(
            data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!data.isString() || !decoded) {
            fail(error, QStringLiteral("\"dataB64\" is not base64 text"));
            return std::nullopt;
        }
        frame.data = decoded.decoded;
    }

    const QJsonValue reachable = frame.payload.value(kReachable);
    switch (frame.kind) {
    case Kind::Hello:
    case Kind::Reachability:
        // For hello a missing flag is fine (reachable() then gives true); for reachability it must
        // be present, and in both it must be a boolean when given.
        if (reachable.isUndefined() ? frame.kind == Kind::Reachability : !reachable.isBool()) {
            fail(error, QStringLiteral("\"reachable\" is not a boolean"));
            return std::nullopt;
        }
        break;
    case Kind::Reply:
        // replyTo pairs a reply with the id of the message that asked for it.
        if (!frame.replyTo) {
            fail(error, QStringLiteral("a reply without \"replyTo\""));
            return std::nullopt;
        }
        break;
    case Kind::Data:
        if (!frame.data) {
            fail(error, QStringLiteral("a data message without \"dataB64\""));
            return std::nullopt;
        }
        break;
    case Kind::Message:
    case Kind::Context:
        break;
    }
    return frame;
}
