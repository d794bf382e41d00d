#pragma once

#include "ZRDataItem.h"

#include <QHash>
#include <QImage>
#include <QString>

// The pictures of the scorecard documents from what this device holds, so
// that the drawn sheet, the signed card and the printed pages show the
// club's and the maker's logos without going to the network.
namespace ScorecardPictures {

// The club's logo: the directory's file Documents/data/thumbnail-<id>.jpg,
// else the picture the club record holds, else the club search's cached
// thumbnail; null when there is none. Any thread (files and the record's
// own lock).
QImage clubLogo(const ZRDataItem::Ptr &club);

// The packaged "Scorecard_View_Logo"; null when the package lacks it. Any
// thread.
QImage makerLogo();

// The pictures an HTML scorecard document names, by the address in its
// img tags: the maker's logo for its setting's address, a club's logo for
// that club's address (the active round's club, then the clubs stored in
// Documents/data). Addresses without a local picture are left out. Main
// thread (reads the active round).
QHash<QString, QImage> forDocument(const QString &html);

} // namespace ScorecardPictures
