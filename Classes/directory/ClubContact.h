#pragma once

#include "ZRDataItem.h"

#include <QString>
#include <QUrl>

#include <vector>

// A club's contact data as the club screens show and use it: the address
// text, the rows of the club information, and the links for the telephone
// and the web site. Pure; any thread.
namespace ClubContact {

// Club record keys of the postal address and the contact data.
inline const QString kAddress1 = QStringLiteral("address_1");
inline const QString kZipCode = QStringLiteral("zip_code");
inline const QString kCityTown = QStringLiteral("city_town");
inline const QString kPhone = QStringLiteral("phone");
inline const QString kEmail = QStringLiteral("email");
inline const QString kWebsite = QStringLiteral("website");

// `format` with each "%@" replaced, in order, by the next argument (in one
// pass, so an argument holding "%@" stays as it is); missing arguments
// leave their "%@" empty.
QString format(const QString &format, const QStringList &arguments);

// "63-PlaceAdressFormat" with the first address line, the zip code and the
// town, each trimmed, and the whole trimmed again.
QString addressText(const ZRDataItem::Ptr &club);

// The rows of the club information, in order; the address row always, the
// others only when the club has the value.
struct DetailRow
{
    enum Kind { Holes = 0, Address = 1, Telephone = 2, Email = 3, Website = 4 };
    Kind kind;
    QString text;
    int height;
};
std::vector<DetailRow> buildClubDetailRows(const ZRDataItem::Ptr &club);

// The telephone link of a number: only "+", digits, "*" and "#" are kept,
// so nothing else in the text can reach the dialler. Invalid (empty) when
// no digit is left.
QUrl telephoneUrl(const QString &number);

// The web link of an address from the directory's data: an address that
// starts with "http://" or "https://" (in any letter case) is kept, any
// other gets "http://" in front. Invalid (empty) when the result is no
// http(s) address with a host, so that no other scheme can be opened.
QUrl webUrl(const QString &address);

} // namespace ClubContact
