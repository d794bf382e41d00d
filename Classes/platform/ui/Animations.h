#pragma once

// The switch for screen transitions (push, pop, present, dismiss) and
// overlay fades. With animations off every transition completes within the
// call that starts it, so tests see the final state at once. The start value
// comes from the environment: PINLORE_ANIMATIONS=off (or 0) switches them off.
// Main thread only.
class Animations
{
public:
    static bool enabled();
    static void setEnabled(bool enabled);
    // Shorthand for "animated and animations are on".
    static bool active(bool animated) { return animated && enabled(); }
};
