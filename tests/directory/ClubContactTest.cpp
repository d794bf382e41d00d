/*
 * Tests for `ClubContact`, which turns a club record's values into tel: and web links, builds the
 * detail rows in a fixed order, and fills "%@" markers. The local `club` helper builds a record
 * from key and value pairs. The link tests are tables, where an invalid URL counts as an empty
 * string, so "" means no link is produced.
 */
#include "ClubContact.h"
#include "Localization.h"
#include "TestSandbox.h"

#include <gtest/gtest.h>

namespace {

// Adds the pairs as string properties in the given order, so a test sets exactly the keys it
// lists.
ZRDataItem::Ptr club(const QList<QPair<QString, QString>> &values)
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    for (const auto &[key, value] : values)
        record->addStringProperty(key, value);
    return record;
}

} // namespace

class ClubContactTest : public TestSandbox
{
};

TEST_F(ClubContactTest, TelephoneLinksKeepOnlyWhatADiallerTakes)
{
    // Only digits, "+", "*" and "#" survive, wherever they stand. For example "0511?x=1&y=2" keeps
    // 0511, 1 and 2 to give 051112. Text without such characters gives no link.
    const QList<QPair<QString, QString>> cases {
        { "+49 511 123 456", "tel:+49511123456" },
        { "(0511) 12-34/56", "tel:0511123456" },
        // "#" travels percent-encoded, as tel: addresses carry it.
        { "*31#", "tel:*31%23" },
        // Nothing else of the text reaches the dialler.
        { "+41 44;phone-context=evil.example", "tel:+4144" },
        { "0511?x=1&y=2", "tel:051112" },
        { "call us", "" },
        { "", "" },
    };
    for (const auto &[number, expected] : cases) {
        SCOPED_TRACE(number.toStdString());
        const QUrl url = ClubContact::telephoneUrl(number);
        // Comparing an invalid URL as an empty string lets the no-link cases expect "".
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), expected);
    }
}

TEST_F(ClubContactTest, WebLinksGetAPrefixOnlyWithoutAScheme)
{
    const QList<QPair<QString, QString>> cases {
        { "www.alder.example", "http://www.alder.example" },
        { "https://orchard.example", "https://orchard.example" },
        { "HTTP://kiefernwald.example", "http://kiefernwald.example" },
        // "http" inside the name is no scheme.
        { "httpclub.example", "http://httpclub.example" },
        { "www.example/http-info", "http://www.example/http-info" },
        { "  www.alder.example  ", "http://www.alder.example" },
        // Other schemes never open: a broken address opens nothing, anything
        // else becomes a web address.
        { "javascript:alert(1)", "" },
        { "file:///etc/passwd", "http://file///etc/passwd" },
        { "", "" },
    };
    for (const auto &[address, expected] : cases) {
        SCOPED_TRACE(address.toStdString());
        const QUrl url = ClubContact::webUrl(address);
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), expected);
        if (url.isValid()) {
            // Whatever the input, a link that opens uses only http or https.
            EXPECT_TRUE(url.scheme() == "http" || url.scheme() == "https");
        }
    }
}

TEST_F(ClubContactTest, RowsFollowTheClubsValues)
{
    // The language is set so that the holes row reads "Holes: 27" in English.
    Localization::shared().setLanguage("en");
    const ZRDataItem::Ptr full = club({ { "nTotal_Holes", "27" }, { "address_1", " Heath Road 12 " },
        { "zip_code", "30159" }, { "city_town", "Hannover\n" }, { "phone", "+49 511" },
        { "email", "a@b.example" }, { "website", "www.b.example" } });
    const std::vector<ClubContact::DetailRow> rows = ClubContact::buildClubDetailRows(full);
    // Of the seven values, phone, email and website each give a row, while holes and the three
    // address parts give two more, five in all.
    ASSERT_EQ(rows.size(), 5u);
    const ClubContact::DetailRow::Kind order[]
        = { ClubContact::DetailRow::Holes, ClubContact::DetailRow::Address, ClubContact::DetailRow::Telephone,
              ClubContact::DetailRow::Email, ClubContact::DetailRow::Website };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].kind, order[i]);
    EXPECT_EQ(rows[0].text, "Holes: 27");
    // "%@\n%@ %@" with each part trimmed.
    EXPECT_EQ(rows[1].text, "Heath Road 12\n30159 Hannover");
    // The two-line address row is given height 60.
    EXPECT_EQ(rows[1].height, 60);
    EXPECT_EQ(rows[2].text, "+49 511");

    // Only an address: one row; no values at all: the format's own text,
    // trimmed to nothing.
    const std::vector<ClubContact::DetailRow> addressOnly
        = ClubContact::buildClubDetailRows(club({ { "address_1", "Dune 1" }, { "city_town", "Leiden" } }));
    ASSERT_EQ(addressOnly.size(), 1u);
    // Without a zip code the "%@ %@" part leaves a space before the city, and only the outer ends
    // are trimmed.
    EXPECT_EQ(addressOnly[0].text, "Dune 1\n Leiden");
    const std::vector<ClubContact::DetailRow> empty = ClubContact::buildClubDetailRows(ZRDataItem::create());
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].text, "");
}

TEST_F(ClubContactTest, FormatFillsEachMarkerOnce)
{
    // Inserted text is not scanned again, so "a%@" stays literal. A marker without an argument
    // becomes empty, and extra arguments are ignored.
    EXPECT_EQ(ClubContact::format("%@ and %@", { "a%@", "b" }), "a%@ and b");
    EXPECT_EQ(ClubContact::format("%@-%@", { "x" }), "x-");
    EXPECT_EQ(ClubContact::format("none", { "x" }), "none");
}
