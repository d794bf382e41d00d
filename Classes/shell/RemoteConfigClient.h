#pragma once

#include <QString>

#include <functional>
#include <optional>

// The remote-configuration service: fetched values become visible after
// activate(). Implementations may call the fetch completion on any thread,
// at most once.
class RemoteConfigClient
{
public:
    enum class FetchStatus { Success, Failure, Throttled };
    using FetchCompletion = std::function<void(FetchStatus status, const QString &error)>;

    virtual ~RemoteConfigClient() = default;

    // A cached configuration younger than the expiration is used without
    // asking the service.
    virtual void fetch(int expirationSeconds, FetchCompletion completion) = 0;
    // Makes the last fetched values the active ones.
    virtual void activate() = 0;
    // The active text value of the key ("" when none).
    virtual QString stringValue(const QString &key) const = 0;
    // The active value of the key only when the service sent it as text;
    // none for a missing key or one of another type.
    virtual std::optional<QString> textValue(const QString &key) const = 0;
};
