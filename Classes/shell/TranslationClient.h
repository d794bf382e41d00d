#pragma once

#include <QString>

// The over-the-air translation client: it keeps downloaded translations and
// sets the language every text lookup answers in. Safe from any thread.
class TranslationClient
{
public:
    enum class UpdateResult { NoChange, Updated, Failed };

    virtual ~TranslationClient() = default;

    // The project id and token of the service; the client routes the app's
    // text lookups through itself from now on.
    virtual void configure(const QString &projectId, const QString &token) = 0;
    // Asks for newer translations (blocking; call from a worker thread).
    virtual UpdateResult checkUpdates(QString *error) = 0;
    // The language ("de") the lookups answer in.
    virtual void setLocale(const QString &languageCode) = 0;
    virtual QString locale() const = 0;
};
