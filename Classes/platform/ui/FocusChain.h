#pragma once

class QWidget;

// Qt's Tab order, kept within one part of a window (a screen, an overlay).
// Main thread only.
namespace FocusChain {

// Whether Tab can give the widget the keys now: shown, enabled, taking the
// focus by Tab.
bool takesTab(const QWidget *widget);

// The first control in Tab order inside `scope` (itself excluded), or null.
QWidget *firstControl(QWidget *scope);
// The control Tab (forward) or Shift+Tab gives the keys to from the one that
// has them, going round within `scope`: after its last control comes its
// first. From outside `scope` the first (or the last) control. Null when
// `scope` has none.
QWidget *nextWithin(QWidget *scope, bool forward);

} // namespace FocusChain
