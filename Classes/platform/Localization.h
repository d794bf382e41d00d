#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>

// Texts shown to the user, by key, from the packaged tables
// Resources/Localization/<language>.json (one JSON object of key -> text),
// joined by the modules' own tables in Resources/Localization/<language>/.
// A lookup tries the overlay (translations received at run time), then the
// app language's table, then English, then gives the key itself. An entry
// that is present but empty gives the empty text.
// Threads: any thread; tables, overlay and language are guarded by the
// instance's lock.
class Localization
{
public:
    // The app's instance; its language is the first entry of the user
    // defaults' "AppleLanguages", read on first use.
    static Localization &shared();
    // The user-defaults key of the app's language list; the program entry
    // writes it before the first text is looked up.
    static inline const QString kAppleLanguagesKey = QStringLiteral("AppleLanguages");
    // Shorthand for shared().localizedString(key).
    static QString text(const QString &key);

    // The eleven app languages by index 1-11 ("en", "da", "de", "es", "fr",
    // "it", "nl", "nb", "sv", "fi", "vi"); any other index gives "".
    static QString languageCode(qint64 index);
    static const QStringList &languageCodes();

    Localization() = default;
    explicit Localization(const QString &language);

    QString localizedString(const QString &key) const;

    // The word that goes with a count, in the form the language asks for:
    // the entry "<key>#one" or "<key>#other" (as the count's plural
    // category in the language is), else the key's plain entry. Vietnamese
    // has one form for every count; French counts 0 and 1 as one.
    QString pluralString(const QString &key, qint64 count) const;
    // Shorthand for shared().pluralString(key, count).
    static QString plural(const QString &key, qint64 count);
    // The plural category of a whole count in a language: "one" or "other".
    static QString pluralCategory(const QString &language, qint64 count);

    // The language whose table is used ("en" when none is set or it has no
    // table).
    QString language() const;
    void setLanguage(const QString &language);

    // Translations that take precedence over the packaged tables. The
    // client that fetches them decides which language they are for.
    void setOverlay(const QHash<QString, QString> &table);
    void clearOverlay();

    // Names the texts that lookups give now: another language, overlay or
    // table file gives another fingerprint, the same texts the same one in
    // every run, so that data derived from the texts can be kept on disk.
    QByteArray fingerprint() const;

private:
    using Table = QHash<QString, QString>;
    // Called with m_mutex held.
    const Table *tableFor(const QString &language) const;
    // The overlay's or the language's own entry; called with m_mutex held.
    const QString *ownEntry(const QString &language, const QString &key) const;

    mutable std::mutex m_mutex;
    QString m_language;
    Table m_overlay;
    QByteArray m_overlayDigest;
    mutable QHash<QString, Table> m_tables;
    mutable QHash<QString, QByteArray> m_tableDigests; // of the files each table was read from
};
