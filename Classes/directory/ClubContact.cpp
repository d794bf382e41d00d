/*
 * Builds the texts and links that the club screens show from a club record. format() fills "%@"
 * markers in order and serves both the address text and the holes row. buildClubDetailRows() gives
 * rows with fixed heights: 60 for the address and 40 for the others. The link builders accept only
 * dialler characters or an http(s) address with a host.
 */
#include "ClubContact.h"

#include "DirectoryKeys.h"
#include "Localization.h"

namespace {

// Trims blanks and line breaks.
QString trimmed(const QString &text)
{
    return text.trimmed();
}

} // namespace

QString ClubContact::format(const QString &format, const QStringList &arguments)
{
    QString result;
    result.reserve(format.size());
    qsizetype next = 0;
    qsizetype from = 0;
    const QString marker = QStringLiteral("%@");
    // "from" is the position just after the last marker. Text after an argument is never searched,
    // so an argument that holds "%@" is not expanded. With "%@ %@" and {"Holes:", "18"} the result
    // is "Holes: 18". With only {"a"} the result is "a ".
    for (qsizetype at = format.indexOf(marker); at >= 0; at = format.indexOf(marker, from)) {
        result += QStringView(format).mid(from, at - from);
        if (next < arguments.size())
            result += arguments.at(next);
        ++next;
        from = at + marker.size();
    }
    result += QStringView(format).mid(from);
    return result;
}

QString ClubContact::addressText(const ZRDataItem::Ptr &club)
{
    if (!club)
        return QString();
    return trimmed(format(Localization::text(QStringLiteral("63-PlaceAdressFormat")),
        { trimmed(club->stringProperty(kAddress1)), trimmed(club->stringProperty(kZipCode)),
            trimmed(club->stringProperty(kCityTown)) }));
}

std::vector<ClubContact::DetailRow> ClubContact::buildClubDetailRows(const ZRDataItem::Ptr &club)
{
    // A null club gives empty values, so only the address row is built, and its text is empty.
    const auto value = [&club](const QString &key) { return club ? club->stringProperty(key) : QString(); };
    std::vector<DetailRow> rows;
    const QString holes = value(DirectoryKeys::kTotalHoles);
    if (!holes.isEmpty())
        rows.push_back({ DetailRow::Holes,
            format(QStringLiteral("%@ %@"),
                { Localization::text(QStringLiteral("3959-LabelTotalHoles")), holes }),
            40 });
    rows.push_back({ DetailRow::Address, addressText(club), 60 });
    const std::pair<DetailRow::Kind, QString> contacts[] = { { DetailRow::Telephone, kPhone },
        { DetailRow::Email, kEmail }, { DetailRow::Website, kWebsite } };
    for (const auto &[kind, key] : contacts) {
        const QString text = value(key);
        if (!text.isEmpty())
            rows.push_back({ kind, text, 40 });
    }
    return rows;
}

QUrl ClubContact::telephoneUrl(const QString &number)
{
    QString dialled;
    bool hasDigit = false;
    // "+1 (555) 010" becomes "+1555010". "+*#" keeps its characters but has no digit, so it yields
    // an empty URL.
    for (const QChar c : number) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            dialled += c;
            hasDigit = true;
        } else if (c == QLatin1Char('+') || c == QLatin1Char('*') || c == QLatin1Char('#')) {
            dialled += c;
        }
    }
    if (!hasDigit)
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(dialled);
    return url;
}

QUrl ClubContact::webUrl(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return QUrl();
    const bool hasScheme = text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const QUrl url(hasScheme ? text : QStringLiteral("http://") + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}
