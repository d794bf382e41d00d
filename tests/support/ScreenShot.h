#pragma once

// Screen tests leave a picture of the screen they tested:
//     ScreenShot::save(window, "StartView");
// writes <build folder>/screenshots/StartView.png. The widget is shown (on
// the offscreen platform in tests) and laid out before it is grabbed. Every
// text in the picture is then measured against what is drawn behind it
// (ScreenContrast): a text that can't be read fails the test.

#include "ScreenContrast.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QImage>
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
    const QImage drawn = widget->grab().toImage();
    ScreenContrast::check(widget, drawn, name);
    return drawn.save(path, "PNG") ? path : QString();
}

} // namespace ScreenShot
