#pragma once

#include "AccountBackendTest.h"

#include "AccountShell.h"
#include "AccountViewController.h"
#include "AlertController.h"
#include "Animations.h"
#include "Button.h"
#include "MainQueue.h"
#include "ScreenShot.h"
#include "UserInfoDelegate.h"
#include "Window.h"

#include <QApplication>

// Stands in for the application delegate: it receives the user id and, as
// the launch does, replaces the window's root with the start screen; and it
// answers the shell's part of a logout.
class TestAppShell : public AccountShell, public UserInfoDelegate
{
public:
    explicit TestAppShell(Window &window)
        : m_window(window)
    { }

    void doneWithUserId(const QString &userId) override
    {
        doneIds << userId;
        auto *start = new ViewController;
        start->setTitle(QStringLiteral("Start"));
        m_window.setRootViewController(start);
    }
    void cancelSync() override { ++cancelSyncCalls; }
    UserInfoDelegate *userInfoDelegate() override { return this; }
    void updateUserCountryAndLanguage() override { ++countryUpdates; }

    QStringList doneIds;
    int cancelSyncCalls = 0;
    int countryUpdates = 0;

private:
    Window &m_window;
};

// Screens on the offscreen platform in a phone-shaped window, with
// animations off so transitions finish within the call.
class AccountScreenTest : public AccountBackendTest
{
protected:
    void SetUp() override
    {
        AccountBackendTest::SetUp();
        Animations::setEnabled(false);
        m_window = std::make_unique<Window>();
        m_shell = std::make_shared<TestAppShell>(*m_window);
        AccountShell::setCurrent(m_shell);
        m_window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        m_window.reset();
        AccountShell::setCurrent(nullptr);
        AccountBackendTest::TearDown();
    }

    // Runs queued main-thread work (overlays, alerts, dismissals) until none
    // is left, however many turns that takes (bounded against a loop that
    // feeds itself).
    static void settle()
    {
        for (int round = 0; round < 1000; ++round) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (MainQueue::drain() == 0)
                return;
        }
        ADD_FAILURE() << "main-thread work did not settle";
    }

    // The message of the alert a screen shows, once it is up.
    template <typename Screen> static QString alertMessage(Screen *screen)
    {
        EXPECT_TRUE(waitUntil([&] { return screen->currentAlert() != nullptr; }));
        return screen->currentAlert() ? screen->currentAlert()->message() : QString();
    }

    // Taps the alert's only button and waits until it is gone.
    template <typename Screen> static void closeAlert(Screen *screen)
    {
        if (AlertController *alert = screen->currentAlert())
            alert->tapButton(0);
        EXPECT_TRUE(waitUntil([&] { return screen->currentAlert() == nullptr; }));
    }

    static QString text(const char *key) { return AccountViewController::text(QString::fromLatin1(key)); }

    std::unique_ptr<Window> m_window;
    std::shared_ptr<TestAppShell> m_shell;
};
