/*
 * Turns one HTTP exchange into a ParseReply. Transport failures, oversized bodies and success
 * bodies that are not a JSON object all become kConnectionFailed. A 2xx JSON object becomes the
 * reply's object, and other statuses take Parse's code and message when these are well formed.
 */
#include "ParseReply.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Replies larger than this are not Parse answers to the account's requests.
constexpr qsizetype kMaxReplyBytes = 16 * 1024 * 1024;

ParseReply failure(long status, int code, const QString &message)
{
    ParseReply reply;
    reply.httpStatus = status;
    reply.error = { code, message };
    return reply;
}

} // namespace

ParseReply ParseReply::read(long httpStatus, const QByteArray &body, const QString &transportError)
{
    // Status 0 without any transport error text also counts as no answer.
    if (!transportError.isEmpty() || httpStatus == 0)
        return failure(httpStatus, ParseError::kConnectionFailed,
            transportError.isEmpty() ? QStringLiteral("No answer from the server") : transportError);
    if (body.size() > kMaxReplyBytes)
        return failure(
            httpStatus, ParseError::kConnectionFailed, QStringLiteral("The server's answer is too large"));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const bool isObject = parseError.error == QJsonParseError::NoError && document.isObject();
    const QJsonObject object = isObject ? document.object() : QJsonObject();

    if (httpStatus >= 200 && httpStatus < 300) {
        if (!isObject)
            return failure(httpStatus, ParseError::kConnectionFailed,
                QStringLiteral("The server's answer is not readable"));
        ParseReply reply;
        reply.httpStatus = httpStatus;
        reply.object = object;
        return reply;
    }

    // Parse answers failures as {"code": n, "error": "text"}; anything else
    // (a proxy's page, an empty body) is a failure of the connection.
    const QJsonValue code = object.value(QStringLiteral("code"));
    const QJsonValue text = object.value(QStringLiteral("error"));
    if (code.isDouble()) {
        const double value = code.toDouble();
        // The code must be a whole number from 1 to 1e6: 209.0 gives 209, while 0, 2.5 or a string
        // fall through to kConnectionFailed. The int cast runs only after the range check, so it
        // cannot overflow.
        if (value >= 1 && value <= 1e6 && value == static_cast<int>(value))
            return failure(
                httpStatus, static_cast<int>(value), text.isString() ? text.toString() : QString());
    }
    // For example, a 502 HTML page gives "The server answered with status 502".
    return failure(httpStatus, ParseError::kConnectionFailed,
        QStringLiteral("The server answered with status %1").arg(httpStatus));
}
