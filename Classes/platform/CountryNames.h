#pragma once

#include <QString>
#include <QStringList>

// Countries by their names in the app's language, as the localisation
// tables hold them ("Region-DE": "Allemagne"), and lists of names in the
// app language's order (its collation: "Écosse" among the E, not after
// "Zambie"). The directory's web service names countries in English; those
// names map back to their codes. Stateless: any thread.
namespace CountryNames {

// A country's name in the app's language, by its two-letter code ("DE") or
// a part of one ("GB-SCT"); the locale's English name for a country the
// tables lack, else the code itself.
QString name(const QString &code);

// The code of a country named in English ("Germany", "scotland": "DE",
// "GB-SCT"), by the English table and the locale's English names; an empty
// text for a name neither knows.
QString codeForEnglishName(const QString &englishName);

// A country named in English as the app's language names it; a name
// codeForEnglishName does not know stays as it is.
QString fromEnglish(const QString &englishName);

// The indexes of `names` in the app language's alphabetical order.
QList<qsizetype> collatedOrder(const QStringList &names);

} // namespace CountryNames
