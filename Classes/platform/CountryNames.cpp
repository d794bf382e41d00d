/*
 * Maps between country codes and country names. name looks up "Region-<code>" in the current
 * localisation, then falls back to QLocale's name for the territory, then to the code itself. A
 * lower-cased map from English names to codes is built once and read by codeForEnglishName and
 * fromEnglish. collatedOrder sorts indexes with a collator for the app's language.
 */
#include "CountryNames.h"

#include "Localization.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

const QString kKeyPrefix = QStringLiteral("Region-");

// The parts of the United Kingdom that golf directories list as countries
// of their own.
const QStringList kCountryParts = { QStringLiteral("GB-ENG"), QStringLiteral("GB-NIR"),
    QStringLiteral("GB-SCT"), QStringLiteral("GB-WLS") };

// English names, folded to lower case, to codes: the English table's names
// first, then the locale's (which differ for a few: "Czechia", "Türkiye").
const QHash<QString, QString> &codesByEnglishName()
{
    // The map is built on the first call; C++ makes this static initialisation happen once even
    // when several threads call at the same time.
    static const QHash<QString, QString> codes = [] {
        QHash<QString, QString> byName;
        const Localization english(QStringLiteral("en"));
        QStringList known = kCountryParts;
        // Counting from 1 skips AnyTerritory, and only two-letter codes are kept.
        for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
            const QString code = QLocale::territoryToCode(QLocale::Territory(t));
            if (code.size() == 2)
                known.append(code);
        }
        for (const QString &code : std::as_const(known)) {
            const QString key = kKeyPrefix + code;
            const QString table = english.localizedString(key);
            // The lookup gives back the key itself when the table lacks it; both that case and an
            // empty entry are skipped.
            if (table != key && !table.isEmpty())
                byName.insert(table.toLower(), code);
        }
        for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
            const auto territory = QLocale::Territory(t);
            const QString code = QLocale::territoryToCode(territory);
            const QString locale = QLocale::territoryToString(territory).toLower();
            // The locale's names never overwrite a table name; they only fill names the table
            // lacks.
            if (code.size() == 2 && !locale.isEmpty() && !byName.contains(locale))
                byName.insert(locale, code);
        }
        return byName;
    }();
    return codes;
}

} // namespace

namespace CountryNames {

QString name(const QString &code)
{
    const QString key = kKeyPrefix + code;
    const QString text = Localization::text(key);
    // A text equal to the key means the table has no entry for the code.
    if (text != key)
        return text;
    const QLocale::Territory territory = QLocale::codeToTerritory(code);
    // A code QLocale does not know comes back unchanged.
    return territory == QLocale::AnyTerritory ? code : QLocale::territoryToString(territory);
}

QString codeForEnglishName(const QString &englishName)
{
    // Both the keys and the lookup are lower-cased and trimmed, so " SCOTLAND " finds the same
    // entry as "Scotland".
    return codesByEnglishName().value(englishName.trimmed().toLower());
}

QString fromEnglish(const QString &englishName)
{
    const QString code = codeForEnglishName(englishName);
    // An unknown name is returned exactly as given, not trimmed.
    return code.isEmpty() ? englishName : name(code);
}

QList<qsizetype> collatedOrder(const QStringList &names)
{
    QCollator collator { QLocale(Localization::shared().language()) };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // stable_sort keeps names that compare equal in their input order. For {"b", "A", "a"} the
    // result is {1, 2, 0}, because "A" and "a" are equal when case is ignored.
    std::stable_sort(order.begin(), order.end(),
        [&](qsizetype a, qsizetype b) { return collator.compare(names.at(a), names.at(b)) < 0; });
    return order;
}

} // namespace CountryNames
