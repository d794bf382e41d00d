#include "Label.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// The drawn pixel with the most ink (furthest from white).
QColor strongestInk(QWidget *widget)
{
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QColor strongest = Qt::white;
    auto ink = [](const QColor &c) { return 3 * 255 - c.red() - c.green() - c.blue(); };
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (ink(shot.pixelColor(x, y)) > ink(strongest))
                strongest = shot.pixelColor(x, y);
        }
    }
    return strongest;
}

} // namespace

// Qt paints a label's text from the colour slot that the nearest background
// role above it names: a button's or a list's, not the label's own. The
// colour a screen gives a label must show wherever the label sits.
TEST(LabelTest, DrawsInItsOwnColourInsideButtonsAndLists)
{
    struct Host
    {
        const char *name;
        std::function<std::pair<QWidget *, QWidget *>()> make; // (window, label parent)
    };
    const std::vector<Host> hosts {
        { "plain widget", [] { auto *w = new QWidget; return std::make_pair(w, w); } },
        { "button", [] { auto *b = new QPushButton; return std::make_pair<QWidget *, QWidget *>(b, b); } },
        { "list",
            [] {
                auto *area = new QAbstractScrollArea;
                return std::make_pair<QWidget *, QWidget *>(area, area->viewport());
            } },
    };
    const QColor red(200, 0, 0);
    for (const Host &host : hosts) {
        auto [window, parent] = host.make();
        std::unique_ptr<QWidget> owner(window);
        window->resize(200, 60);
        auto *label = new Label(QStringLiteral("MMMM"), parent);
        label->setGeometry(0, 0, 200, 60);
        label->setTextColor(red);
        window->show();
        const QColor drawn = strongestInk(window);
        EXPECT_LE(std::abs(drawn.red() - red.red()) + drawn.green() + drawn.blue(), 30)
            << host.name << ": " << qPrintable(drawn.name());
    }
}
