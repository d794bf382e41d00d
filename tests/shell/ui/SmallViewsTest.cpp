#include "BarButtonItem.h"
#include "ButtonView.h"
#include "EditTextFieldController.h"
#include "ListViewController.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "SettingsTableViewCell.h"
#include "TestSandbox.h"
#include "Window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

using SmallViewsTest = TestSandbox;

void touch(QWidget *view, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}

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
    editor->navigationItem()->leftBarButtonItem()->trigger();
    EXPECT_EQ(stored, "new@example.org");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SmallViewsTest, SettingsCellCheckMarkComesAndGoes)
{
    SettingsTableViewCell cell(TableViewCell::Style::Default, "Settings");
    cell.setLabel("Metres");
    EXPECT_EQ(cell.label()->geometry(), QRect(20, 4, 240, 25));
    cell.setCheckmark(true);
    EXPECT_EQ(cell.accessoryType(), TableViewCell::Accessory::Checkmark);
    cell.setCheckmark(false);
    EXPECT_EQ(cell.accessoryType(), TableViewCell::Accessory::None);
}

TEST_F(SmallViewsTest, LoadingPanelShownTwiceAndHiddenOnceIsGone)
{
    ListViewController list;
    list.showDataLoadingView();
    list.showInfoView(true);
    EXPECT_TRUE(list.isDataLoadingViewShown());
    list.hideDataLoadingView();
    EXPECT_FALSE(list.isDataLoadingViewShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.view()->findChildren<QWidget *>("DataLoadingView").isEmpty());
}

} // namespace
