/*
 * Builds, as a byte array, an XML reply of `count` club items under a container with status code
 * 0, each item a fixed set of elements whose values vary with the club's index.
 */
#pragma once

// A club search reply of the directory service with many clubs, as the
// benchmarks read it.

#include <QByteArray>

namespace BenchClubReply {

// The value goes in exactly as given, with no escaping, so callers pass text that is already
// XML-escaped (the country's "&amp;").
inline QByteArray element(const char *name, const QByteArray &value)
{
    return QByteArray("<") + name + ">" + value + "</" + name + ">";
}

// `count` clubs whose "thumbnail" is the prefix followed by "<id>.jpg".
inline QByteArray clubs(int count, const QByteArray &thumbnailPrefix)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container>\n<statuscode>0</statuscode>\n";
    for (int n = 0; n < count; ++n) {
        // Club n gets id 10000 + n: n = 3 gives "10003", which also appears in the name,
        // thumbnail, email and website.
        const QByteArray id = QByteArray::number(10000 + n);
        // Every third club, from n = 0, has the escaped two-country name; even n has 9 holes, odd
        // n has 18.
        xml += "<item>" + element("id", id) + element("full_official_name", "Sample Golf Club Number " + id)
            + element("thumbnail", thumbnailPrefix + id + ".jpg")
            + element("address_1", "Fairway Road " + QByteArray::number(n % 200)) + element("address_2", "")
            + element("address_3", "") + element("zip_code", QByteArray::number(10000 + n % 89999))
            + element("city_town", "Sampleton") + element("city_place_state", "12345 Sampleton")
            + element("state_province", "North")
            + element("country", n % 3 ? "Germany" : "Sverige &amp; Norge")
            + element("phone", "+49 511 123 456") + element("email", "office" + id + "@golf.example")
            + element("website", "www.golf" + id + ".example") + element("nTotal_Holes", n % 2 ? "18" : "9")
            + element("latitude", "52.375900") + element("longitude", "9.732000")
            + element("distance", QByteArray::number(n % 97) + ".4") + "</item>\n";
    }
    // With count 0 the reply holds only the header and the status code.
    return xml + "</container>\n";
}

} // namespace BenchClubReply
