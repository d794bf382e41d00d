/*
 * Builds a map from each img address in a scorecard's HTML to a picture held on this device. The
 * addresses are pulled out of the markup and compared, in a normalized URL form, first with the
 * maker-logo setting and then with each known club's logo address. A matched address leaves the
 * wanted list, so a later club can't take it again. Clubs are tried in a fixed order: the active
 * round's club first, then the club-*.data files sorted by name.
 */
#include "ScorecardPictures.h"

#include "Bundle.h"
#include "ClubPictures.h"
#include "PlainFile.h"
#include "SCDocGenerator.h"
#include "SCRoundDC.h"
#include "Sandbox.h"
#include "ScorecardModel.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Empty for a null club, which makes clubLogo return a null image.
QString clubId(const ZRDataItem::Ptr &club)
{
    return club ? club->stringProperty(QStringLiteral("id")) : QString();
}

// The addresses in the document's img tags, as the browser reads them.
QStringList imageAddresses(const QString &html)
{
    // Only double-quoted src attributes are matched; group 1 is the raw address.
    static const QRegularExpression source(
        QStringLiteral(R"re(<img\s[^>]*src="([^"]*)")re"), QRegularExpression::CaseInsensitiveOption);
    QStringList addresses;
    for (auto it = source.globalMatch(html); it.hasNext();) {
        QString address = it.next().captured(1);
        // The markup escapes & as &amp;, but the renderer asks for the unescaped address, so the
        // map keys must be unescaped too.
        address.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // A logo repeated on every player's page is looked up once.
        if (!address.isEmpty() && !addresses.contains(address))
            addresses.append(address);
    }
    return addresses;
}

// One spelling of an address, whichever way it was written.
QString normalized(const QString &address)
{
    // Makes "a b" and "a%20b", or addresses with surrounding spaces, compare equal.
    return QUrl(address.trimmed(), QUrl::TolerantMode).toString(QUrl::FullyEncoded);
}

// Takes the document's address that is `address` out of `wanted`; empty
// when the document doesn't name it.
QString takeAddress(QStringList &wanted, const QString &address)
{
    if (address.trimmed().isEmpty())
        return {};
    const QString key = normalized(address);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // The document's own spelling is returned, not the normalized one, because the renderer
        // looks pictures up by the exact text it read.
        if (normalized(wanted.at(i)) == key)
            return wanted.takeAt(i);
    }
    return {};
}

} // namespace

QImage ScorecardPictures::clubLogo(const ZRDataItem::Ptr &club)
{
    const QString id = clubId(club);
    // An id with a slash or ".." would leave the data directory in the path below, so it gives no
    // logo.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QStringLiteral("..")))
        return {};
    const QString path
        = Sandbox::documents() + QStringLiteral("/data/thumbnail-") + id + QStringLiteral(".jpg");
    // A missing or unreadable thumbnail file decodes to a null image, and the next source is
    // tried.
    QImage logo = QImage::fromData(PlainFile::read(path).bytes);
    if (logo.isNull() && ClubPictures::holdsPicture(club))
        logo = ClubPictures::decode(ClubPictures::pictureBytes(club));
    if (logo.isNull())
        logo = ClubPictures::cachedThumbnail(id);
    return logo;
}

QImage ScorecardPictures::makerLogo()
{
    const QString path = Bundle::pathForPicture(QStringLiteral("Scorecard_View_Logo"));
    return path.isEmpty() ? QImage() : QImage(path);
}

QHash<QString, QImage> ScorecardPictures::forDocument(const QString &html)
{
    QHash<QString, QImage> pictures;
    QStringList wanted = imageAddresses(html);
    if (wanted.isEmpty())
        return pictures;
    // Taking the maker's address out first keeps a club whose logo setting equals it from claiming
    // it.
    const QString maker = takeAddress(wanted, AppConfig::shared().value(SCDocGenerator::kMakerLogoUrl));
    if (!maker.isEmpty()) {
        const QImage logo = makerLogo();
        if (!logo.isNull())
            pictures.insert(maker, logo);
    }
    // The clubs this device knows, the round's own first.
    ZRDataItem::List clubs;
    if (const ZRDataItem::Ptr club = SCRoundDC::sharedInstanceOf().club())
        clubs.push_back(club);
    const QDir data(Sandbox::documents() + QStringLiteral("/data"));
    // Loading stops once every wanted address is matched; the round's club alone may already cover
    // them.
    for (const QString &file : data.entryList({ QStringLiteral("club-*.data") }, QDir::Files, QDir::Name)) {
        if (wanted.isEmpty())
            break;
        // "club-12.data" becomes the name "club-12" with the "data" extension.
        if (const ZRDataItem::Ptr club = ZRDataItem::load(file.chopped(5), QStringLiteral("data")))
            clubs.push_back(club);
    }
    for (const ZRDataItem::Ptr &club : clubs) {
        const QStringList before = wanted;
        const QString address = takeAddress(wanted, ScorecardModel::clubLogoUrlOf(club));
        if (address.isEmpty())
            continue;
        const QImage logo = clubLogo(club);
        if (logo.isNull())
            wanted = before; // another record of the club may hold its picture
        else
            pictures.insert(address, logo);
    }
    return pictures;
}
