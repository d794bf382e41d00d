#include "AlertController.h"
#include "Clock.h"
#include "FocusMarkedButton.h"
#include "KeyEvents.h"
#include "Localization.h"
#include "MainQueue.h"
#include "ScreenShot.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>

namespace {

using Style = AlertAction::Style;

struct IndexCase
{
    const char *name;
    AlertController::Style style;
    QList<QPair<QString, Style>> added;
    QStringList shown;
    int cancelIndex;
    int destructiveIndex;
};

// The order in which the platform lists buttons, and so their indexes.
TEST(AlertControllerTest, ButtonIndexesFollowThePlatformsOrder)
{
    const QList<IndexCase> cases {
        { "two-button alert: cancel at the left", AlertController::Style::Alert,
            { { "Go", Style::Default }, { "Stop", Style::Cancel } }, { "Stop", "Go" }, 0, -1 },
        { "three-button alert: cancel last", AlertController::Style::Alert,
            { { "Stop", Style::Cancel }, { "A", Style::Default }, { "B", Style::Default } },
            { "A", "B", "Stop" }, 2, -1 },
        { "two default buttons keep their order", AlertController::Style::Alert,
            { { "Act", Style::Default }, { "Back", Style::Default } }, { "Act", "Back" }, -1, -1 },
        { "yes/no sheet: destructive first, cancel last", AlertController::Style::ActionSheet,
            { { "No", Style::Cancel }, { "Yes", Style::Destructive } }, { "Yes", "No" }, 1, 0 },
        { "sheet with extra buttons", AlertController::Style::ActionSheet,
            { { "No", Style::Cancel }, { "One", Style::Default }, { "Two", Style::Default } },
            { "One", "Two", "No" }, 2, -1 },
    };
    for (const IndexCase &c : cases) {
        AlertController alert("t", "m", c.style);
        for (const auto &[title, style] : c.added)
            alert.addAction(title, style);
        EXPECT_EQ(alert.buttonTitles(), c.shown) << c.name;
        EXPECT_EQ(alert.cancelButtonIndex(), c.cancelIndex) << c.name;
        EXPECT_EQ(alert.destructiveButtonIndex(), c.destructiveIndex) << c.name;
    }
}

TEST(AlertControllerTest, ATapRunsOnlyThatButtonsHandlerOnce)
{
    AlertController alert("t", "m", AlertController::Style::ActionSheet);
    QStringList ran;
    alert.addAction("No", Style::Cancel, [&] { ran << "No"; });
    alert.addAction("Yes", Style::Destructive, [&] { ran << "Yes"; });
    alert.tapButton(0);
    alert.tapButton(1);
    EXPECT_EQ(ran, QStringList { "Yes" });
}

TEST(AlertControllerTest, AnAutomaticAlertClosesItselfAfterItsDelay)
{
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    AlertController alert("t", "m");
    int taps = -2;
    QObject::connect(&alert, &AlertController::buttonTapped, [&](int index) { taps = index; });
    alert.dismissAfter(2.0);
    MainQueue::drain();
    clock->advance(1.999);
    MainQueue::drain();
    EXPECT_EQ(taps, -2);
    clock->advance(0.001);
    MainQueue::drain();
    EXPECT_EQ(taps, 0);
    Clock::setCurrent(nullptr);
}

TEST(AlertControllerTest, TextsFromOutsideAreShownAsWrittenNotAsMarkup)
{
    AlertController alert("<b>Club & Co</b>", "<img src=x> 3 < 4");
    alert.addAction("OK", Style::Default);
    auto *title = alert.view()->findChild<QLabel *>("alertTitle");
    auto *message = alert.view()->findChild<QLabel *>("alertMessage");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), "<img src=x> 3 < 4");
}

// The app's alert texts in a phone-sized window, in English and German
// (the long one): every alert kind shows its whole text and every button; a
// text taller than the window scrolls while the buttons stay in sight.
TEST(AlertControllerTest, EveryKindShowsAllOfItsTextAndButtons)
{
    struct Case
    {
        const char *name;
        AlertController::Style style;
        const char *title;
        const char *message;
        QStringList buttons; // keys; "131-ButtonCANCEL" is the cancel button
        bool field;
        bool scrolls;
    };
    const QList<Case> cases {
        { "AlertOneButton", AlertController::Style::Alert, nullptr, "3777-TextPasswordResetSuccess",
            { "275-OK" }, false, false },
        { "AlertTwoButtons", AlertController::Style::Alert, "3776-TextResetPassword",
            "3777-TextPasswordResetSuccess", { "131-ButtonCANCEL", "333-ButtonSettings" }, false, false },
        { "AlertThreeButtons", AlertController::Style::Alert, "3910-AlertUnitTitle",
            "1871-AlertDeactivatedGPS", { "333-ButtonSettings", "275-OK", "131-ButtonCANCEL" }, false,
            false },
        { "AlertTextField", AlertController::Style::Alert, "3768-ButtonRegisterEmailAddress",
            "3777-TextPasswordResetSuccess", { "131-ButtonCANCEL", "275-OK" }, true, false },
        { "ActionSheet", AlertController::Style::ActionSheet, "3910-AlertUnitTitle",
            "3777-TextPasswordResetSuccess",
            { "97-ScorecardMeter", "3158-ScorecardYards", "131-ButtonCANCEL" }, false, false },
        { "AlertWithAPath", AlertController::Style::Alert, nullptr, "MailComposeSaved", { "275-OK" }, false,
            false },
        { "AlertLongerThanTheWindow", AlertController::Style::Alert, "2023RuleChangesButton",
            "3777-TextPasswordResetSuccess", { "131-ButtonCANCEL", "275-OK" }, false, true },
        // The longest messages of the app, with what they quote.
        { "AlertSavedInOutbox", AlertController::Style::Alert, "TextSCNotSentTitle", "TextSCSavedInOutbox",
            { "275-OK" }, false, false },
        { "AlertSaveFailed", AlertController::Style::Alert, nullptr, "SaveFailed-Many", { "275-OK" }, false,
            false },
        { "AlertRouteNotOpened", AlertController::Style::Alert, nullptr, "ClubRouteNotOpened",
            { "ClubLinkCopy", "275-OK" }, false, false },
        { "AlertLinkNotOpened", AlertController::Style::Alert, nullptr, "ClubLinkNotOpened",
            { "ClubLinkCopy", "275-OK" }, false, false },
    };
    const QString outbox = "/tmp/pinlore_platform_ui_tests-QWEZxz/Documents/Outbox";
    for (const char *language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + language);
            const QString title = c.title ? Localization::text(c.title) : QString();
            QString text = Localization::text(c.message);
            if (c.scrolls)
                text = QStringList(30, text).join(' ');
            if (QLatin1String(c.message) == QLatin1String("MailComposeSaved"))
                text
                    += " /tmp/pinlore_platform_ui_tests-QWEZxz/Documents/Outbox/20261214-163140-2d0247eb.eml";
            if (QLatin1String(c.message) == QLatin1String("TextSCSavedInOutbox"))
                text.replace("%@", outbox);
            if (QLatin1String(c.message) == QLatin1String("SaveFailed-Many"))
                text = text.arg("12",
                    "/tmp/pinlore_platform_ui_tests-QWEZxz/Documents/data/scorecard-1801.data",
                    "No space left on device");
            if (QLatin1String(c.message) == QLatin1String("ClubRouteNotOpened"))
                text = text.arg("Golfplatzstra\u00dfe 1\n8126 Zumikon-Waltikon-Sonnenberg\nSwitzerland");
            if (QLatin1String(c.message) == QLatin1String("ClubLinkNotOpened"))
                text = text.arg("https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&route="
                                "47.31821234%2C8.58412345%3B47.3182%2C8.584%2CZumikonWaltikonSonnenberg");
            Window window;
            window.resize(Window::kDefaultWidth, Window::kDefaultHeight);
            auto *root = new ViewController;
            window.setRootViewController(root);
            window.show();
            auto *alert = new AlertController(title, text, c.style);
            for (const QString &key : c.buttons)
                alert->addAction(
                    Localization::text(key), key == "131-ButtonCANCEL" ? Style::Cancel : Style::Default);
            if (c.field)
                alert->addTextField([](QLineEdit *field) { field->setText("ann@example.org"); });
            ASSERT_TRUE(root->presentViewController(alert, false));
            QCoreApplication::processEvents();
            ScreenShot::save(&window, QStringLiteral("Alert_%1_%2").arg(c.name, language));

            QWidget *box = alert->view()->findChild<QWidget *>("alertBox");
            auto *scroll = alert->view()->findChild<QScrollArea *>("alertScroll");
            auto *message = alert->view()->findChild<QLabel *>("alertMessage");
            ASSERT_TRUE(box && scroll && message);
            const QRect inWindow(box->mapTo(&window, QPoint(0, 0)), box->size());
            EXPECT_TRUE(window.rect().contains(inWindow)) << inWindow.y() << "+" << inWindow.height();
            // Every line of the texts wraps inside the box's width.
            for (auto *label : alert->view()->findChildren<QLabel *>()) {
                if (label->text().isEmpty() || !label->wordWrap())
                    continue;
                const QRect wrapped = label->fontMetrics().boundingRect(
                    QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, label->text());
                EXPECT_LE(wrapped.width(), label->width()) << label->text().toStdString();
                const QRect labelInBox(label->mapTo(box, QPoint(0, 0)), label->size());
                EXPECT_LE(labelInBox.right(), box->width()) << label->text().toStdString();
            }
            // All of the text is in the scroll area's view, unless it scrolls.
            EXPECT_GE(message->height(), message->heightForWidth(message->width()));
            EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls);
            // Every button is whole, inside the box, and wide enough for its title.
            for (int i = 0; i < c.buttons.size(); ++i) {
                auto *button
                    = alert->view()->findChild<QPushButton *>(QStringLiteral("alertButton%1").arg(i));
                ASSERT_NE(button, nullptr);
                const QRect buttonInBox(button->mapTo(box, QPoint(0, 0)), button->size());
                EXPECT_TRUE(box->rect().contains(buttonInBox)) << button->text().toStdString();
                EXPECT_GE(button->height(), 44);
                EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
            }
        }
    }
    Localization::shared().setLanguage("en");
}

// Without a title or message the box is only its buttons (a sheet), or the
// field and the buttons: no empty strip above them, none of them cut off.
TEST(AlertControllerTest, AlertsWithoutTextsShowOnlyTheirFieldsAndButtons)
{
    for (const bool field : { false, true }) {
        SCOPED_TRACE(field ? "field only" : "buttons only");
        Window window;
        window.resize(Window::kDefaultWidth, Window::kDefaultHeight);
        auto *root = new ViewController;
        window.setRootViewController(root);
        window.show();
        auto *alert = new AlertController(QString(), QString(),
            field ? AlertController::Style::Alert : AlertController::Style::ActionSheet);
        alert->addAction("Metres", Style::Default);
        alert->addAction("Cancel", Style::Cancel);
        if (field)
            alert->addTextField();
        ASSERT_TRUE(root->presentViewController(alert, false));
        QCoreApplication::processEvents();

        auto *scroll = alert->view()->findChild<QScrollArea *>("alertScroll");
        QWidget *box = alert->view()->findChild<QWidget *>("alertBox");
        auto *button = alert->view()->findChild<QPushButton *>("alertButton0");
        ASSERT_TRUE(scroll && box && button);
        if (field) {
            auto *edit = alert->view()->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            EXPECT_GE(scroll->height(), edit->sizeHint().height());
            EXPECT_GE(edit->height(), edit->minimumSizeHint().height());
        } else {
            EXPECT_EQ(scroll->height(), 0);
            EXPECT_EQ(button->mapTo(box, QPoint(0, 0)).y(), 0);
        }
    }
}

// Typing goes into the alert's field at once, as the phone's keyboard does.
TEST(AlertControllerTest, TheFirstTextFieldHasTheFocusWhenShown)
{
    Window window;
    auto *root = new ViewController;
    window.setRootViewController(root);
    window.show();
    window.activateWindow();
    const auto settled = [](const std::function<bool()> &done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    ASSERT_TRUE(settled([&] { return QApplication::activeWindow() == &window; }));
    auto *alert = new AlertController(QString(), "Adresse");
    alert->addAction("OK", Style::Default);
    alert->addTextField();
    alert->addTextField();
    ASSERT_TRUE(root->presentViewController(alert, true));
    settled([&] { return QApplication::focusWidget() == alert->textFields().first(); });
    EXPECT_EQ(QApplication::focusWidget(), alert->textFields().first());
}

// Desktop keys: Return presses the action, Escape the cancel button, also
// from the alert's text field.
TEST(AlertControllerTest, ReturnPressesTheActionAndEscapeCancels)
{
    for (const int key : { int(Qt::Key_Return), int(Qt::Key_Escape) }) {
        Window window;
        auto *root = new ViewController;
        window.setRootViewController(root);
        window.show();
        auto *alert = new AlertController("E-Mail-Adresse ändern", "Neue Adresse");
        alert->addAction("Abbrechen", Style::Cancel);
        alert->addAction("Speichern", Style::Default);
        alert->addTextField();
        int tapped = -1;
        QObject::connect(alert, &AlertController::buttonTapped, [&](int index) { tapped = index; });
        ASSERT_TRUE(root->presentViewController(alert, false));
        QCoreApplication::processEvents();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(alert->textFields().first(), &press);
        // Two buttons: the cancel button at the left (0).
        EXPECT_EQ(tapped, key == Qt::Key_Return ? 1 : 0);
    }
}

// A window whose screen has a button, beneath the alert a test presents.
struct ScreenBeneath
{
    ScreenBeneath()
    {
        window.setRootViewController(root);
        beneath = new QPushButton("Beneath", root->view());
    }
    Window window;
    ViewController *root = new ViewController;
    QPushButton *beneath = nullptr;
};

// Events until the alert has gone from the screen.
void waitGone(const QPointer<AlertController> &alert)
{
    QElapsedTimer waited;
    waited.start();
    while (alert && alert->isVisible() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Escape and Return reach an alert wherever the focus is: on a control of
// the screen beneath (which took it back after a dialog closed), or nowhere.
// When the alert goes, the focus goes back to that control, never to the
// next control beneath.
TEST(AlertControllerTest, KeysReachTheAlertWhereverTheFocusIs)
{
    struct Case
    {
        const char *name;
        int key;
        bool focusBeneath;
        bool withCancel;
        int tapped;
    };
    const Case cases[] = {
        { "Escape, focus beneath", Qt::Key_Escape, true, true, 0 },
        { "Escape, no focus", Qt::Key_Escape, false, true, 0 },
        { "Return, focus beneath", Qt::Key_Return, true, true, 1 },
        // "OK" beside "Next" and no cancel button: Escape is the OK, which
        // only closes the alert.
        { "Escape, no cancel button", Qt::Key_Escape, true, false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenBeneath screen;
        Window &window = screen.window;
        ViewController *root = screen.root;
        QPushButton *beneath = screen.beneath;
        auto *field = new QLineEdit(root->view());
        field->move(0, 60);
        window.show();
        ASSERT_TRUE(KeyEvents::activate(&window));
        if (c.focusBeneath)
            beneath->setFocus(Qt::TabFocusReason);
        QPointer<AlertController> alert
            = new AlertController("Nicht gesendet", "Die Karte liegt im Postausgang.");
        bool nextRan = false;
        if (c.withCancel) {
            alert->addAction("Abbrechen", Style::Cancel);
            alert->addAction("OK", Style::Default);
        } else {
            alert->addAction("OK", Style::Default);
            alert->addAction("Weiter", Style::Default, [&nextRan] { nextRan = true; });
        }
        int tapped = -1;
        QObject::connect(alert, &AlertController::buttonTapped, [&](int index) { tapped = index; });
        ASSERT_TRUE(root->presentViewController(alert, false));
        QCoreApplication::processEvents();
        // As a dialog that closed would leave it: the focus back beneath.
        if (c.focusBeneath)
            beneath->setFocus(Qt::ActiveWindowFocusReason);
        else if (QWidget *focus = window.focusWidget())
            focus->clearFocus();
        QWidget *target = window.focusWidget() ? window.focusWidget() : &window;
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        EXPECT_EQ(tapped, c.tapped);
        EXPECT_FALSE(nextRan);
        waitGone(alert);
        EXPECT_FALSE(field->hasFocus());
        if (c.focusBeneath) {
            EXPECT_TRUE(beneath->hasFocus());
        }
    }
}

// Return in a field that opens an alert (a name refused) goes on to the
// window once the field has used it: it opens the alert and does not answer
// it as well, so the alert stays to be read. The next Return answers it.
TEST(AlertControllerTest, TheKeyThatOpensAnAlertDoesNotAnswerIt)
{
    ScreenBeneath screen;
    auto *field = new QLineEdit(screen.root->view());
    field->move(0, 60);
    QPointer<AlertController> alert;
    int tapped = -1;
    QObject::connect(field, &QLineEdit::returnPressed, field, [&] {
        alert = new AlertController("Achtung", "Bitte Vor- und Nachnamen eingeben.");
        alert->addAction("Ignorieren", Style::Default, [] {});
        alert->addAction("OK", Style::Default);
        QObject::connect(alert, &AlertController::buttonTapped, [&](int index) { tapped = index; });
        ASSERT_TRUE(screen.root->presentViewController(alert, false));
    });
    screen.window.show();
    ASSERT_TRUE(KeyEvents::activate(&screen.window));
    field->setFocus(Qt::TabFocusReason);
    KeyEvents::press(&screen.window, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(tapped, -1) << "the opening Return answered the alert";
    KeyEvents::press(&screen.window, Qt::Key_Return);
    EXPECT_EQ(tapped, 0);
    waitGone(alert);
}

// Closing an alert hands the focus back to the control that had it before,
// and to no other control when none had it (a field beneath would take a
// focus handed on as the user's and start editing).
TEST(AlertControllerTest, ClosingGivesTheFocusBack)
{
    for (const bool hadFocus : { true, false }) {
        SCOPED_TRACE(hadFocus ? "a control had the focus" : "none had it");
        Window window;
        auto *root = new ViewController;
        window.setRootViewController(root);
        auto *send = new QPushButton("Send", root->view());
        auto *field = new QLineEdit(root->view());
        field->move(0, 60);
        window.show();
        ASSERT_TRUE(KeyEvents::activate(&window));
        if (hadFocus)
            send->setFocus(Qt::MouseFocusReason);
        else if (QWidget *focus = window.focusWidget())
            focus->clearFocus();
        QPointer<AlertController> alert = new AlertController(QString(), "Gespeichert");
        alert->addAction("OK", Style::Default);
        ASSERT_TRUE(root->presentViewController(alert, false));
        QCoreApplication::processEvents();
        ASSERT_TRUE(
            alert->view()->isAncestorOf(window.focusWidget()) || alert->view() == window.focusWidget());
        alert->tapButton(0, false);
        waitGone(alert);
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(send->hasFocus(), hadFocus);
    }
}

} // namespace

namespace {

// The button with the keyboard's focus and its frame, or nothing.
int framedButton(AlertController *alert)
{
    const QList<QPushButton *> buttons = alert->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->hasFocus())
            return i;
    }
    return -1;
}

} // namespace

// An action sheet from the keyboard: the first Tab or arrow frames the first
// entry (Shift+Tab the last), the arrows and Tab go on from the framed one
// round the sheet and never to the screen beneath, and Return presses the
// framed entry; without a frame Return presses the preferred button, else
// the first that is not the cancel button.
TEST(AlertControllerTest, TabAndArrowsFrameTheEntriesAndReturnPressesTheFramedOne)
{
    struct Case
    {
        const char *name;
        QList<int> keys; // before Return
        int framed; // -1: none
        int tapped;
        int preferred = -1; // in the order added
    };
    // Entries: "Favourites" (0), "Contacts" (1), "Enter name" (2), "Cancel" (3).
    const Case cases[] = {
        { "Tab Down Down", { Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down }, 2, 2 },
        { "Down first", { Qt::Key_Down }, 0, 0 },
        { "Up first", { Qt::Key_Up }, 0, 0 },
        { "Shift+Tab first", { Qt::Key_Backtab }, 3, 3 },
        { "round the sheet", { Qt::Key_Tab, Qt::Key_Up }, 3, 3 },
        { "Tab Tab Tab Tab Tab", { Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab }, 0, 0 },
        { "no key", {}, -1, 0 },
        { "no key, preferred", {}, -1, 2, 2 },
        { "framed over preferred", { Qt::Key_Tab, Qt::Key_Down }, 1, 1, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScreenBeneath screen;
        Window &window = screen.window;
        window.show();
        ASSERT_TRUE(KeyEvents::activate(&window));
        screen.beneath->setFocus(Qt::TabFocusReason);
        QPointer<AlertController> sheet
            = new AlertController(QString(), QString(), AlertController::Style::ActionSheet);
        int ran = -1;
        const QStringList titles { "Favourites", "Contacts", "Enter name" };
        for (int i = 0; i < titles.size(); ++i)
            sheet->addAction(titles.at(i), Style::Default, [&ran, i] { ran = i; });
        sheet->addAction("Cancel", Style::Cancel, [&ran] { ran = 3; });
        if (c.preferred >= 0)
            sheet->setPreferredAction(c.preferred);
        ASSERT_TRUE(screen.root->presentViewController(sheet, false));
        QCoreApplication::processEvents();
        for (const int key : c.keys) {
            if (key == Qt::Key_Backtab)
                KeyEvents::press(&window, Qt::Key_Tab, Qt::ShiftModifier);
            else
                KeyEvents::press(&window, key);
            QCoreApplication::processEvents();
            EXPECT_FALSE(screen.beneath->hasFocus()) << "the key left the sheet";
        }
        EXPECT_EQ(framedButton(sheet), c.framed);
        if (c.framed >= 0) {
            auto *framed = static_cast<FocusMarkedButton<QPushButton> *>(sheet->buttons().at(c.framed));
            EXPECT_TRUE(framed->showsFocusMark()) << "no frame";
        }
        KeyEvents::press(&window, Qt::Key_Return);
        QElapsedTimer waited;
        waited.start();
        while (ran < 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(ran, c.tapped);
        waitGone(sheet);
    }
}
