#pragma once

#include "ParseError.h"

#include <QByteArray>
#include <QJsonObject>

// What one REST exchange with the backend gave: the HTTP status, the reply's
// JSON object on success, or the error. Reading never trusts the reply:
// anything but a JSON object under a 2xx status is an error, and an error
// reply's code and text are taken only when they have the right types.
struct ParseReply
{
    long httpStatus = 0;
    QJsonObject object;
    ParseError error;

    bool ok() const { return !error.isError(); }
    // The backend refused the request as one too many (its rate limit).
    bool isRateLimited() const { return httpStatus == 429; }

    // `transportError` is the HTTP client's error (empty when an HTTP answer
    // arrived).
    static ParseReply read(
        long httpStatus, const QByteArray &body, const QString &transportError = QString());
};
