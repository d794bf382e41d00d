#include "Sandbox.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    Sandbox::init();
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Pinlore"));
    label.show();
    return app.exec();
}
