#pragma once

// Screen tests leave a picture of the screen they tested:
//     ScreenShot::save(window, "StartView");
// writes <build folder>/screenshots/StartView.png. Header-only, so any test
// program with Qt Widgets can include it. The widget is shown (on the
// offscreen platform in tests) and laid out before it is grabbed.

#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace ScreenShot {

inline QString folder()
{
    return TestPaths::buildDir() + QStringLiteral("/screenshots");
}

// The path written, or an empty text when the picture could not be saved.
inline QString save(QWidget *widget, const QString &name)
{
    if (!widget || name.isEmpty())
        return {};
    if (!widget->isVisible())
        widget->show();
    if (QLayout *layout = widget->layout())
        layout->activate();
    QApplication::processEvents();
    QDir().mkpath(folder());
    const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace ScreenShot
