// The bare Qt Widgets program that start-up benchmarks compare the app
// with: one empty window of the app's size, built with the project's flags,
// reporting its first paint the same way (--quit-after-first-paint).
#include "FirstPaintReport.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstPaintReport::installIfAsked(app);
    QWidget window;
    window.resize(390, 844);
    window.show();
    return app.exec();
}
