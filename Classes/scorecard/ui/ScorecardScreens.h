#pragma once

#include "ZRDataItem.h"

#include <QColor>
#include <QString>

class BarButtonItem;
class Button;
class NavigationController;
class QWidget;
class ViewController;

// The scorecard's screens as the shell reaches them ("SCStart" as the
// scorecard tab's root, "SCStart.start" when the module is opened from the
// start screen) and the little the set-up screens share. Main thread only.
namespace ScorecardScreens {

// Registers the screens with the shell's module registry.
void registerModuleScreens();

// White at alpha 0.9, the background of the set-up screens' buttons.
QColor buttonBackground();
// The app's blue title colour RGB (0, 122, 255).
QColor blue();
// The dark blue background of the scorecard's screens, and the view's name.
void styleScreen(QWidget *root, const QString &objectName);
// A button in the set-up screens' look.
Button *makeButton(const QString &title, const QString &objectName);
// The back item of the set-up screens, which returns to the start screen.
BarButtonItem *backArrow(const QString &title, ViewController *owner, std::function<void()> action);

// The end of the tee and handicap chain: the player joins the round (or, when
// already listed, the edited record is saved with the round), is stored as a
// favourite, and the set-up returns to the start screen.
void finishPlayerChain(const ZRDataItem::Ptr &player, NavigationController *navigation);

// A text trimmed of spaces and tabs at both ends (other white space stays).
QString trimmedName(const QString &text);

} // namespace ScorecardScreens
