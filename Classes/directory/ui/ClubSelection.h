#pragma once

#include "StopToken.h"
#include "ZRDataItem.h"

#include <QPointer>

#include <functional>

class ViewController;

// The steps from a chosen club to its course choice that the club screen
// and the club preview share. Main thread only.
namespace ClubSelection {

// A new record with the favourite courses of the club, in the store's order.
ZRDataItem::Ptr favouriteCoursesOf(const QString &clubId);

// Pushes the course choice of the courses onto the screen's navigation.
void openCourseChoice(ViewController *from, const ZRDataItem::Ptr &courses, int module, bool isFavorites);

// Sends the download event and runs `download` on the application's
// executor; `done` gets its courses on the main thread while `owner` is
// alive and its work was not stopped. False when the app is quitting.
using Download = std::function<ZRDataItem::Ptr(const StopToken &stop)>;
bool startDownload(QObject *owner, const StopToken &ownerToken, const ZRDataItem::Ptr &club, int module,
    Download download, std::function<void(const ZRDataItem::Ptr &courses)> done);

} // namespace ClubSelection
