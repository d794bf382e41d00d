/*
 * Without X11 no close request is watched: watch always returns false.
 */
#include "WindowCloseRequest.h"

bool WindowCloseRequest::watch(QWidget *, std::function<void()>)
{
    return false;
}
