#pragma once

#include <QObject>

class QWidget;

// The seam between the app's window and Qt's OpenGL widgets (the
// "pinlore_glsurface" plugin, loaded by a window that needs it): programs
// that never show a window on a GPU platform (the offscreen platform of the
// tests and of start-up measurements) map no OpenGL library.
// Main thread only.
class GpuSurfaceFactory
{
public:
    virtual ~GpuSurfaceFactory() = default;

    // A hidden child of window drawn through the GPU. Made before the
    // window is first shown, it gives the window a GPU surface from the
    // start, which web pages need.
    virtual QWidget *createHiddenSurface(QWidget *window) = 0;
};

#define PinloreGpuSurfaceFactory_iid "org.pinlore.GpuSurfaceFactory/1"
Q_DECLARE_INTERFACE(GpuSurfaceFactory, PinloreGpuSurfaceFactory_iid)
