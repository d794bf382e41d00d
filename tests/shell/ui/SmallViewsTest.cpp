/*
 * Tests small views: the button view's touch handling and text elision, the text editor saving
 * through three callbacks, a settings cell's layout and check mark, the list's loading panel, and
 * the label view's drawn title. Touches are synthetic mouse events sent straight to a view, so no
 * window needs to be shown for them. The label test paints onto a coloured parent and checks the
 * drawn pixels against font metrics.
 */
#include "BarButtonItem.h"
#include "ButtonView.h"
#include "EditTextFieldController.h"
#include "Fonts.h"
#include "LabelView.h"
#include "ListViewController.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SettingsTableViewCell.h"
#include "TestSandbox.h"
#include "Window.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

using SmallViewsTest = TestSandbox;

// Builds a left-button mouse event at a point in the view's own coordinates, holding the button
// only for a press, and delivers it synchronously.
void touch(QWidget *view, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}

// Target that counts each buttonClick call.
class Clicks : public ButtonViewTarget
{
public:
    int count = 0;
    void buttonClick(ButtonView *) override { ++count; }
};

TEST_F(SmallViewsTest, ButtonViewClicksWhereverTheTouchEndsAndElidesByState)
{
    ButtonView view;
    view.resize(120, 40);
    view.setMargins(0, 10, 10);
    view.setLabel("Procedure for taking relief from an abnormal course condition");
    // Without a target a touch only redraws.
    touch(&view, QEvent::MouseButtonPress, QPoint(5, 5));
    touch(&view, QEvent::MouseButtonRelease, QPoint(5, 5));

    Clicks clicks;
    view.setTarget(&clicks);
    touch(&view, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_TRUE(view.isPressed());
    // Pressed: cut at the end.
    EXPECT_TRUE(view.shownText().startsWith("Procedure"));
    EXPECT_TRUE(view.shownText().endsWith(QChar(0x2026)));
    // The release lands far outside the 120x40 view and still counts as a click.
    touch(&view, QEvent::MouseButtonRelease, QPoint(500, 300));
    EXPECT_EQ(clicks.count, 1);
    // Released: cut in the middle.
    EXPECT_TRUE(view.shownText().startsWith("Pro"));
    EXPECT_TRUE(view.shownText().contains(QChar(0x2026)));
    EXPECT_TRUE(view.shownText().endsWith("on"));
}

TEST_F(SmallViewsTest, SaveWritesTheFieldBackAndLeaves)
{
    Window window;
    QString stored = "old@example.org";
    int saves = 0;
    auto *root = new ViewController;
    auto *navigation = new NavigationController(root);
    window.setRootViewController(navigation);
    auto *editor = new EditTextFieldController;
    editor->setKey("email");
    // Three callbacks in order: read the value for a key (only "email" has one), write it back,
    // and count the saves.
    editor->setTarget({ [&](const QString &key) { return key == "email" ? stored : QString(); },
        [&](const QString &key, const QString &text) {
            if (key == "email")
                stored = text;
        },
        [&] { ++saves; } });
    navigation->pushViewController(editor, false);
    EXPECT_EQ(editor->textField()->text(), "old@example.org");
    ASSERT_NE(editor->navigationItem()->leftBarButtonItem(), nullptr);
    editor->textField()->setText("new@example.org");
    // The left bar button saves: the text is written through the setter, save runs once, and the
    // editor is popped back to the root.
    editor->navigationItem()->leftBarButtonItem()->trigger();
    EXPECT_EQ(stored, "new@example.org");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SmallViewsTest, SettingsCellCheckMarkComesAndGoes)
{
    SettingsTableViewCell cell(TableViewCell::Style::Default, "Settings");
    cell.setLabel("Metres");
    // The label gets the fixed frame at x 20, y 4, 240 by 25.
    EXPECT_EQ(cell.label()->geometry(), QRect(20, 4, 240, 25));
    cell.setCheckmark(true);
    EXPECT_EQ(cell.accessoryType(), TableViewCell::Accessory::Checkmark);
    cell.setCheckmark(false);
    EXPECT_EQ(cell.accessoryType(), TableViewCell::Accessory::None);
}

TEST_F(SmallViewsTest, LoadingPanelShownTwiceAndHiddenOnceIsGone)
{
    ListViewController list;
    // Shown twice over two calls, yet one hide below removes it.
    list.showDataLoadingView();
    list.showInfoView(true);
    EXPECT_TRUE(list.isDataLoadingViewShown());
    list.hideDataLoadingView();
    EXPECT_FALSE(list.isDataLoadingViewShown());
    // The panel is deleted later, so deferred deletes are delivered before checking that no child
    // named DataLoadingView is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.view()->findChildren<QWidget *>("DataLoadingView").isEmpty());
}

// The title as drawn over a dark screen: white, bold 17, centred in the
// view both ways, whatever the view's size; around it the screen shows
// through.
TEST_F(SmallViewsTest, LabelViewCentresAWhiteTitle)
{
    const QColor screenColour(30, 54, 81);
    QWidget screen;
    screen.resize(320, 80);
    screen.setAutoFillBackground(true);
    QPalette palette = screen.palette();
    palette.setColor(QPalette::Window, screenColour);
    screen.setPalette(palette);
    auto *view = new LabelView(&screen);
    view->setTitle(QStringLiteral("Rules"));
    screen.show();
    const QFontMetrics metrics(Fonts::boldSystem(17));
    // The glyphs' ink, from the baseline; the line (ascent and descent) is
    // what is centred.
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("Rules"));
    // Two frames of different size and place, to show the centring holds whatever the geometry.
    for (const QRect &frame : { QRect(40, 10, 200, 40), QRect(10, 20, 300, 56) }) {
        view->setGeometry(frame);
        const QImage shot = screen.grab().toImage();
        QRect drawn;
        int whitest = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            for (int x = frame.left(); x <= frame.right(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                if (pixel == screenColour)
                    continue;
                // The smallest box around every pixel that differs from the screen colour, that
                // is, everything the label drew.
                drawn |= QRect(x, y, 1, 1);
                // Keeps the highest lowest-channel value over the drawn pixels, so 250 or more
                // means at least one pixel is near white.
                whitest = std::max(whitest, std::min({ pixel.red(), pixel.green(), pixel.blue() }));
            }
        }
        ASSERT_FALSE(drawn.isEmpty()) << frame.width();
        EXPECT_GE(whitest, 250) << "white text";
        EXPECT_NEAR(drawn.width(), ink.width(), 2) << "bold 17";
        EXPECT_NEAR(drawn.height(), ink.height(), 2) << "bold 17";
        EXPECT_NEAR(drawn.left() - frame.left(), frame.right() - drawn.right(), 3) << "centred across";
        // Where the text line starts when centred: for the frame at y 10 and 40 tall with a
        // 20-pixel line, the line starts at 10 + 10 = 20, and the ink's top lies ascent plus
        // ink.top below that.
        const double lineTop = frame.top() + (frame.height() - metrics.height()) / 2.0;
        EXPECT_NEAR(drawn.top(), lineTop + metrics.ascent() + ink.top(), 2) << "centred down";
        // The frame's corner still shows the screen colour, so the label fills no background.
        EXPECT_EQ(shot.pixelColor(frame.topLeft()), screenColour) << "clear background";
    }
}

} // namespace
