#include "Window.h"
#include "AlertController.h"
#include "Animations.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "TabBarController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "ViewController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// Escape as the keyboard gives it: to the focused widget, else the window.
void pressEscape(Window &window)
{
    QWidget *focus = QApplication::focusWidget();
    QWidget *target = focus && focus->window() == &window ? focus : &window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
}

ViewController *screen(const QString &title)
{
    auto *made = new ViewController;
    made->setTitle(title);
    return made;
}

// A screen with a back button of its own, which Escape presses.
class OwnBack : public ViewController
{
public:
    bool goBackByKey() override
    {
        ++presses;
        return true;
    }
    int presses = 0;
};

// A list whose rows may all be deleted, with the keyboard's focus.
class Rows : public TableViewDataSource
{
public:
    int numberOfRows(TableView *) override { return 3; }
    bool canEditRow(TableView *, int) override { return true; }
    TableViewCell *cellForRow(TableView *table, int) override
    {
        TableViewCell *cell = table->dequeueReusableCell("Row");
        return cell ? cell : new TableViewCell(TableViewCell::Style::Default, "Row");
    }
};

} // namespace

// Escape goes back on every pushed screen, whether its navigation bar shows
// or not and wherever the focus is; a widget that uses Escape itself (a
// list hiding its revealed Delete button) takes it first; a screen with its
// own way back goes that way; the root stays.
TEST(WindowTest, EscapeGoesBackOnEveryPushedScreen)
{
    Animations::setEnabled(false);
    Window window;
    auto *root = screen("Clubs");
    auto *navigation = new NavigationController(root);
    auto *tabs = new TabBarController;
    tabs->setViewControllers({ navigation, screen("Rules") });
    window.setRootViewController(tabs);
    window.makeKeyAndVisible();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();

    pressEscape(window);
    EXPECT_EQ(navigation->topViewController(), root) << "the root stays";

    // The back item names the screen it returns to.
    navigation->pushViewController(screen("Club"), false);
    auto *back = qobject_cast<QAbstractButton *>(navigation->navigationBar()->backButton());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->text().endsWith("Clubs"));
    pressEscape(window);
    EXPECT_EQ(navigation->topViewController(), root);

    navigation->pushViewController(screen("Map"), false);
    navigation->setNavigationBarHidden(true);
    pressEscape(window);
    EXPECT_EQ(navigation->topViewController(), root) << "without a bar";
    navigation->setNavigationBarHidden(false);

    auto *list = screen("List");
    Rows rows;
    auto *table = new TableView(list->view());
    table->resize(320, 200);
    table->setDataSource(&rows);
    table->reloadData();
    navigation->pushViewController(list, false);
    QApplication::processEvents();
    table->setFocus();
    table->revealDelete(1);
    pressEscape(window);
    EXPECT_EQ(table->revealedDeleteRow(), -1);
    EXPECT_EQ(navigation->topViewController(), list) << "the list took the key";
    pressEscape(window);
    EXPECT_EQ(navigation->topViewController(), root);

    // A long title below ends in "…" on the back item.
    navigation->pushViewController(screen("Golfclub Schloss Hohenfreudenberg-Wittelsbach am Ammersee"), false);
    navigation->pushViewController(screen("Map"), false);
    QApplication::processEvents();
    back = qobject_cast<QAbstractButton *>(navigation->navigationBar()->backButton());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(back->text().contains("Golfclub"));
    pressEscape(window);
    pressEscape(window);
    EXPECT_EQ(navigation->topViewController(), root);

    auto *own = new OwnBack;
    navigation->pushViewController(own, false);
    pressEscape(window);
    EXPECT_EQ(own->presses, 1);
    EXPECT_EQ(navigation->topViewController(), own);
}

// A screen presented over the app closes with Escape once it stands at the
// root of its own navigation (pushed screens in it go back first), alone or
// in a navigation of its own; the screen beneath stays. An alert whose
// buttons all do something is not closed by the key.
TEST(WindowTest, EscapeClosesAScreenPresentedAtTheRootOfItsNavigation)
{
    Animations::setEnabled(false);
    Window window;
    auto *root = screen("Clubs");
    auto *navigation = new NavigationController(root);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();

    auto *browser = screen("Hotel");
    auto *sheet = new NavigationController(browser);
    ASSERT_TRUE(navigation->presentViewController(sheet, false));
    sheet->pushViewController(screen("Page"), false);
    QApplication::processEvents();
    // The focus on a control of the presented screen, as after a click.
    auto *field = new QLineEdit(browser->view());
    field->setFocus();
    pressEscape(window);
    EXPECT_EQ(sheet->topViewController(), browser) << "the pushed page goes back first";
    EXPECT_EQ(navigation->presentedViewController(), sheet);
    field->setFocus();
    pressEscape(window);
    EXPECT_EQ(navigation->presentedViewController(), nullptr) << "the sheet closes at its root";
    EXPECT_EQ(navigation->topViewController(), root);

    auto *settings = screen("Settings");
    ASSERT_TRUE(navigation->presentViewController(settings, false));
    QApplication::processEvents();
    pressEscape(window);
    EXPECT_EQ(navigation->presentedViewController(), nullptr) << "a screen presented alone";

    QPointer<AlertController> alert = new AlertController(QString(), "Submit the card?");
    bool next = false;
    alert->addAction("Mail", AlertAction::Style::Default, [&next] { next = true; });
    alert->addAction("Print", AlertAction::Style::Default, [&next] { next = true; });
    ASSERT_TRUE(navigation->presentViewController(alert, false));
    QApplication::processEvents();
    pressEscape(window);
    EXPECT_EQ(navigation->presentedViewController(), alert.data()) << "the alert stays";
    EXPECT_FALSE(next);
    alert->tapButton(0, false);
    QApplication::processEvents();

    // At the window's root nothing is closed.
    pressEscape(window);
    EXPECT_EQ(window.rootViewController(), navigation);
    EXPECT_EQ(navigation->topViewController(), root);
}
