#pragma once

#include "ZRDataItem.h"

#include <QUrl>

#include <functional>

class ViewController;

// Where the club screens send a club's contact data: the desktop (tel: and
// web addresses), the mail composer, the in-app browser and the club map.
// Main thread only.
namespace ClubLinks {

// Hands a tel: or web address to the desktop; true when it took it.
using UrlOpener = std::function<bool(const QUrl &url)>;
// Tests: where addresses go instead of the desktop (empty: the desktop).
void setUrlOpener(UrlOpener opener);
// Nothing for an invalid address.
bool openUrl(const QUrl &url);
// Opens the address; when no program of the desktop takes it, tells the
// user so over `from` (the text of `messageKey`, with `shown` for "%1") and
// offers to copy `shown` (the number or address as the user reads it).
// True when a program took it.
bool openOrOffer(ViewController *from, const QUrl &url, const QString &shown,
    const QString &messageKey = QStringLiteral("ClubLinkNotOpened"));

// A mail to the address, or the "mail is not set up" alert.
void composeMail(ViewController *from, const QString &address);

// The page in the in-app browser, in a navigation of its own presented by
// `from`; nothing for an invalid address.
void presentWebPage(ViewController *from, const QUrl &url, const QString &name);

// Pushes the club map ("SCPlaceMapController") on the screen's navigation:
// mode 0 one club at its address (`clubs` is the club), mode 1 the clubs of
// a list (`clubs` holds them); `mapType` 0 standard, 1 satellite.
void openMap(ViewController *from, const ZRDataItem::Ptr &clubs, int mode, int mapType = 0);

} // namespace ClubLinks
