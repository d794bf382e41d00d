#include "Window.h"
#include "AlertController.h"
#include "Animations.h"
#include "FocusMarkedButton.h"
#include "KeyEvents.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "TabBarController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "ViewController.h"

#include "PointerEvents.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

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

// A screen of two buttons that count their presses, and a main button
// Return presses when no control takes it. A form whose first button is
// not what Return should press keeps the keys itself when it appears.
class Form : public ViewController
{
public:
    explicit Form(bool keepsKeys = false)
        : m_keepsKeys(keepsKeys)
    { }

    bool confirmByKey() override
    {
        ++confirmed;
        return true;
    }
    bool givesFirstControlTheKeys() const override { return !m_keepsKeys; }

    FocusMarkedButton<QPushButton> *first = nullptr;
    FocusMarkedButton<QPushButton> *second = nullptr;
    int firstPresses = 0;
    int secondPresses = 0;
    int confirmed = 0;
    std::function<void()> onSecond;

protected:
    void viewDidLoad() override
    {
        auto *layout = new QVBoxLayout(view());
        first = new FocusMarkedButton<QPushButton>("First", view());
        second = new FocusMarkedButton<QPushButton>("Second", view());
        layout->addWidget(first);
        layout->addWidget(second);
        QObject::connect(first, &QPushButton::clicked, [this] { ++firstPresses; });
        QObject::connect(second, &QPushButton::clicked, [this] {
            ++secondPresses;
            if (onSecond)
                onSecond();
        });
    }

private:
    bool m_keepsKeys;
};

} // namespace

// A screen that appears gives its first control the keys, so that Return
// and the arrow keys act at once: pushed, popped back to, shown as the
// window's root, presented. Where the keys were in use the control shows the
// focus mark; after a click it does not, but Return still presses it, and
// the first Tab marks it. A form whose main button Return presses keeps the
// keys when it says so.
TEST(WindowTest, AScreenThatAppearsGivesItsFirstControlTheKeys)
{
    Animations::setEnabled(false);
    Window window;
    auto *start = new Form;
    auto *navigation = new NavigationController(start);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    ASSERT_TRUE(KeyEvents::activate(&window));
    QApplication::processEvents();
    const auto press = [&](int key) {
        KeyEvents::press(&window, key);
        QApplication::processEvents();
    };
    // The form's first control has the keys, framed or not, and Return
    // presses it.
    const auto firstTakesReturn = [&](Form *form, bool framed) {
        EXPECT_EQ(QApplication::focusWidget(), form->first);
        EXPECT_EQ(form->first->showsFocusMark(), framed);
        const int before = form->firstPresses;
        press(Qt::Key_Return);
        EXPECT_EQ(form->firstPresses, before + 1);
    };
    // Shown as the root before any key: the keys are there, unmarked.
    EXPECT_EQ(QApplication::focusWidget(), start->first);
    EXPECT_FALSE(start->first->showsFocusMark());

    // Pushed by a key: framed.
    auto *next = new Form;
    start->onSecond = [&] { navigation->pushViewController(next, false); };
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), start->second);
    press(Qt::Key_Return);
    ASSERT_EQ(navigation->topViewController(), next);
    firstTakesReturn(next, true);

    // Back by Escape: the screen below has its first control framed.
    press(Qt::Key_Escape);
    ASSERT_EQ(navigation->topViewController(), start);
    firstTakesReturn(start, true);

    // Pushed by a click: the keys go along unmarked.
    auto *clicked = new Form;
    start->onSecond = [&] { navigation->pushViewController(clicked, false); };
    const QPointF centre = start->second->rect().center();
    PointerEvents::mouse(start->second, QEvent::MouseButtonPress, centre);
    PointerEvents::mouse(start->second, QEvent::MouseButtonRelease, centre);
    QApplication::processEvents();
    ASSERT_EQ(navigation->topViewController(), clicked);
    EXPECT_EQ(QApplication::focusWidget(), clicked->first);
    EXPECT_FALSE(clicked->first->showsFocusMark());
    // The first Tab then marks it, where it would have gone from nowhere.
    press(Qt::Key_Tab);
    firstTakesReturn(clicked, true);

    // A form that keeps the keys: Return presses its main button.
    auto *form = new Form(true);
    clicked->onSecond = [&] { navigation->pushViewController(form, false); };
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    ASSERT_EQ(navigation->topViewController(), form);
    EXPECT_NE(QApplication::focusWidget(), form->first);
    EXPECT_NE(QApplication::focusWidget(), form->second);
    press(Qt::Key_Return);
    EXPECT_EQ(form->confirmed, 1);
    EXPECT_EQ(form->firstPresses, 0);

    // Presented over the app, and a new root of the window, by a key.
    auto *presented = new Form;
    form->onSecond = [&] { navigation->presentViewController(presented, false); };
    ASSERT_TRUE(KeyEvents::tabTo(&window, form->second));
    press(Qt::Key_Return);
    ASSERT_EQ(navigation->presentedViewController(), presented);
    EXPECT_EQ(QApplication::focusWidget(), presented->first);
    EXPECT_TRUE(presented->first->showsFocusMark());
    auto *home = new Form;
    presented->onSecond = [&] { window.setRootViewController(new NavigationController(home)); };
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    ASSERT_EQ(window.rootViewController()->childViewControllers().value(0), home);
    firstTakesReturn(home, true);
}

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
    navigation->pushViewController(
        screen("Golfclub Schloss Hohenfreudenberg-Wittelsbach am Ammersee"), false);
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
