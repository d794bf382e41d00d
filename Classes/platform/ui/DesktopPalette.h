#pragma once

#include <QPalette>

// The desktop's own colours, every role set, for dialogs that open over the
// phone-shaped window: a child widget otherwise takes its parent's colours
// (the window's black). Main thread only.
namespace DesktopPalette {

QPalette resolved();

} // namespace DesktopPalette
