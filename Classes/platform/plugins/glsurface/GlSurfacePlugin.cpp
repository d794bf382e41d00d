/*
 * Makes a hidden 1×1 QOpenGLWidget in the window that lets mouse events pass through.
 */
#include "GlSurfacePlugin.h"

#include <QOpenGLWidget>

QWidget *GlSurfacePlugin::createHiddenSurface(QWidget *window)
{
    auto *surface = new QOpenGLWidget(window);
    surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    surface->setGeometry(0, 0, 1, 1);
    surface->hide();
    return surface;
}
