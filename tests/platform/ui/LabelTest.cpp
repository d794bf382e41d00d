#include "Label.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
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

// A one-line label shows what fits and ends in "…", and never asks its
// layout for the width of its whole text: a long name beside buttons leaves
// the buttons in the window. Texts that fit, several lines and a label with
// its own line breaks are shown as written.
TEST(LabelTest, OneLineEndsInAnEllipsisAndLeavesRoomForItsNeighbours)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *name = new Label(QString(2000, QLatin1Char('W')), &row);
    name->setStyleSheet(QStringLiteral("border: 1.5px solid black; padding: 2px 6px;"));
    auto *plus = new QPushButton(QStringLiteral("+"), &row);
    plus->setMinimumWidth(64);
    layout->addWidget(name);
    layout->addWidget(plus);
    row.resize(390, 60);
    row.show();
    QApplication::processEvents();
    EXPECT_LE(plus->geometry().right(), row.width() - 1);
    EXPECT_GE(plus->width(), 64);
    EXPECT_LE(row.minimumSizeHint().width(), 390);
    const QString shown = name->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("WWW")));
    EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->contentsRect().width());
    // Drawn as shown: ink in the label's last third (the "…" near the end).
    const QImage drawn = name->grab().toImage();
    bool inkAtTheEnd = false;
    for (int x = drawn.width() * 2 / 3; x < drawn.width() - 10 && !inkAtTheEnd; ++x) {
        for (int y = 5; y < drawn.height() - 5 && !inkAtTheEnd; ++y)
            inkAtTheEnd = qGray(drawn.pixel(x, y)) < 100;
    }
    EXPECT_TRUE(inkAtTheEnd);

    const struct
    {
        QString text;
        int lines;
        bool elided;
    } cases[] = {
        { QStringLiteral("Anna"), 1, false },
        { QString(2000, QLatin1Char('W')), 1, true },
        { QString(2000, QLatin1Char('W')), 0, false },
        { QStringLiteral("first line\nsecond line that is long enough to pass the edge"), 1, false },
    };
    for (const auto &c : cases) {
        Label label(c.text);
        label.setNumberOfLines(c.lines);
        label.resize(120, 40);
        EXPECT_EQ(label.shownText() != c.text, c.elided) << c.text.left(20).toStdString();
    }
}
