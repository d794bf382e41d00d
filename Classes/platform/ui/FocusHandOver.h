#pragma once

#include <Qt>

class QWidget;

// When a screen goes away while it holds the keyboard's focus, the focus
// goes to the screen that takes its place: to that screen's view itself
// (Tab goes on from there to its first control), unless that screen gave it
// to a control of its own already. Left to itself, Qt would hand it to the
// next control in the window as if Tab had been pressed: that control would
// show the focus mark after a click, and Return would press it. Called
// before the outgoing view is hidden. Main thread only.
namespace FocusHandOver {

// `incoming` may be a control that had the focus before the outgoing screen
// came (a presented screen going away gives it back): with a popup's reason
// it keeps its focus mark.
void fromTo(QWidget *outgoing, QWidget *incoming, Qt::FocusReason reason = Qt::OtherFocusReason);

} // namespace FocusHandOver
