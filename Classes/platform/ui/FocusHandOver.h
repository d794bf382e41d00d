#pragma once

#include <Qt>

class QWidget;
class ViewController;

// When a screen goes away while it holds the keyboard's focus, the focus
// goes to the screen that takes its place. Left to itself, Qt would hand it
// to the next control in the window as if Tab had been pressed: that
// control would show the focus mark after a click, and Return would press
// it. Called before the outgoing view is hidden. Main thread only.
namespace FocusHandOver {

// To `incoming` itself (Tab goes on from there to its first control),
// unless that widget gave it to a control of its own already. `incoming`
// may be a control that had the focus before the outgoing screen came (a
// presented screen going away gives it back): with a popup's reason it
// keeps its focus mark.
void fromTo(QWidget *outgoing, QWidget *incoming, Qt::FocusReason reason = Qt::OtherFocusReason);

// To the screen that appears: when the focus was in `outgoing`, or nowhere
// in the window, the first control of the screen in front inside
// `incoming` takes it, so that Return and the arrow keys act at once (with
// the focus mark while the keys are in use). A screen that keeps the keys
// (ViewController::givesFirstControlTheKeys), or one without controls,
// takes it itself.
void toScreen(QWidget *outgoing, ViewController *incoming);

} // namespace FocusHandOver
