#pragma once

#include "GpuSurfaceFactory.h"

#include <QObject>

// The window's GPU surface through QOpenGLWidget.
// Threads: the main thread only.
class GlSurfacePlugin : public QObject, public GpuSurfaceFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinloreGpuSurfaceFactory_iid)
    Q_INTERFACES(GpuSurfaceFactory)

public:
    QWidget *createHiddenSurface(QWidget *window) override;
};
