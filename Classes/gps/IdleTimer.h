#pragma once

// Whether the display may blank and the machine lock while the app runs.
// The measuring screen keeps the display on while a shot is measured. On
// this desktop build the request is recorded (and logged in detail) but not
// passed to a screen saver. Main thread only.
class IdleTimer
{
public:
    static void setDisabled(bool disabled);
    static bool isDisabled();
};
