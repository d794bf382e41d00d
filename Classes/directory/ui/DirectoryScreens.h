#pragma once

#include "ZRDataItem.h"

#include <QColor>

class ViewController;

// Steps the directory's screens share. Main thread only.
namespace DirectoryScreens {

// The analytics action naming the module: "Scorecard Module" (1), "GPS
// Module" (2), else empty.
QString moduleAction(int module);

// The bar tint of the directory's modal navigation.
QColor modalBarTint();

// The support form for a missing club or course, presented modally in a
// navigation of its own with the directory's bar tint.
void presentMissingReport(ViewController *from);

// Pushes the club screen for the club onto the screen's navigation.
void openClub(ViewController *from, const ZRDataItem::Ptr &club, int callingModule, bool isFavorites);

} // namespace DirectoryScreens
