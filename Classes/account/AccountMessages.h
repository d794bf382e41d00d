#pragma once

#include <QString>

// Which message the account screens show for a backend answer, by the
// backend's error code. Keys of the localisation tables. Threads: any.
namespace AccountMessages {

// A message of an alert; the title is empty for the one-button alert.
struct Message
{
    QString titleKey;
    QString messageKey;

    bool operator==(const Message &other) const = default;
};

// The backend answers an unknown address and a wrong password alike, so
// both get the same message.
QString loginFailure(int code);
QString registrationFailure(int code);
// The e-mail change: an address another user has (202, 203) is told apart
// from a refused password or save.
QString emailChangeFailure(int code);
Message passwordReset(bool success, int code);

} // namespace AccountMessages
