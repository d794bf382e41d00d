#include "Button.h"
#include "Fonts.h"
#include "ScreenShot.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

namespace {

// Width in pixels of the red title ink in a picture of the button.
int inkWidth(Button &button)
{
    const QImage picture = button.grab().toImage();
    int left = picture.width();
    int right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.red() > 150 && pixel.green() < 130 && pixel.blue() < 130) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < left ? 0 : right - left + 1;
}

struct Case
{
    const char *name;
    QFont font;
    QString normal;
    QString selected;
    bool withImage;
};

} // namespace

// A button at the width it asks for shows every state's whole title: the
// measure and the painting agree on font, picture gap and insets.
TEST(ButtonTest, AtItsOwnSizeEveryStateShowsTheWholeTitle)
{
    QPixmap picture(20, 20);
    picture.fill(Qt::blue);
    const QList<Case> cases {
        { "plain", Fonts::system(15), QStringLiteral("Next"), QString(), false },
        { "bold", Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 17), QStringLiteral("Next"), QString(),
            false },
        { "picture", Fonts::named(QStringLiteral("HelveticaNeue"), 17),
            QStringLiteral("Update my course list"), QString(), true },
        { "light", Fonts::named(QStringLiteral("HelveticaNeue-Light"), 20), QStringLiteral("Rules of Golf"),
            QString(), false },
        // A state with a longer title than the normal one.
        { "selected", Fonts::system(15), QStringLiteral("Next"), QStringLiteral("Next hole"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Button button;
        button.setFont(c.font);
        button.setBackgroundColor(Qt::white);
        button.setTitleColor(Qt::red);
        button.setTitle(c.normal);
        if (!c.selected.isEmpty())
            button.setTitle(c.selected, Button::Selected);
        if (c.withImage)
            button.setImage(picture);
        button.resize(button.sizeHint());

        for (bool selected : { false, true }) {
            button.setSelected(selected);
            const QString title = selected && !c.selected.isEmpty() ? c.selected : c.normal;
            EXPECT_EQ(button.shownTitle().toStdString(), title.toStdString());
            // What is painted is the whole title, not an elided one.
            const int whole = QFontMetrics(c.font).tightBoundingRect(title).width();
            EXPECT_GE(inkWidth(button), whole - 2) << title.toStdString();
        }
    }
}

// At the width of the screen a title that fits is shown whole; only a
// button too narrow for it elides.
TEST(ButtonTest, ElidesOnlyWhenTheTitleDoesNotFit)
{
    Button button;
    button.setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    button.setBackgroundColor(Qt::white);
    button.setTitleColor(Qt::red);
    button.setTitle(QStringLiteral("Update my course list"));
    button.resize(390, 50);
    EXPECT_EQ(button.shownTitle(), QStringLiteral("Update my course list"));
    EXPECT_FALSE(ScreenShot::save(&button, QStringLiteral("Button")).isEmpty());

    button.resize(80, 50);
    const QString shown = button.shownTitle();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), button.title().size());
}
