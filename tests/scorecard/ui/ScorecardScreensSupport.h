#pragma once

#include "AlertController.h"
#include "Animations.h"
#include "Localization.h"
#include "NavigationController.h"
#include "SCContactsFolder.h"
#include "SCStartVC.h"
#include "ScorecardScreens.h"
#include "ScreenShot.h"
#include "TestSandbox.h"
#include "Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <functional>

// The scorecard tab in a window: the start screen as the root of its
// navigation, as the shell builds it.
class ScorecardScreenTest
{
protected:
    void openTab()
    {
        Animations::setEnabled(false);
        ScorecardScreens::registerModuleScreens();
        m_window = new Window;
        m_start = new SCStartVC;
        m_navigation = new NavigationController(m_start);
        m_window->setRootViewController(m_navigation);
        m_window->resize(390, 844);
        m_window->makeKeyAndVisible();
        settle();
        m_start->applyInformation();
    }

    // A contacts folder under `root` with two vCards, Anna Berg (3.0) and
    // Carl Adams (4.0), made the one the contacts screen reads; false when
    // it could not be written.
    static bool useTeamContacts(const QString &root)
    {
        const QString contacts = root + QStringLiteral("/contacts");
        QDir().mkpath(contacts);
        QFile file(contacts + QStringLiteral("/team.vcf"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna\r\nEND:VCARD\r\n"
                   "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Adams;Carl;;;\r\nFN:Carl Adams\r\nEND:VCARD\r\n");
        SCContactsFolder::setLocation(contacts);
        return true;
    }

    void closeTab()
    {
        delete m_window;
        m_window = nullptr;
        QApplication::processEvents();
    }

    static void settle(int milliseconds = 30)
    {
        const QDeadlineTimer deadline(milliseconds);
        do
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        while (!deadline.hasExpired());
    }

    static bool waitUntil(const std::function<bool()> &done, int milliseconds = 10000)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    template <typename T> T *top() const { return qobject_cast<T *>(m_navigation->topViewController()); }

    // The alert shown now over the screen (presentations go over the
    // screen's root container), or nullptr.
    static AlertController *alertOver(ViewController *screen)
    {
        ViewController *root = screen;
        while (root && root->parentViewController())
            root = root->parentViewController();
        ViewController *shown = root ? root->presentedViewController() : nullptr;
        while (shown && shown->presentedViewController())
            shown = shown->presentedViewController();
        return qobject_cast<AlertController *>(shown);
    }

    // Expects the alert over the screen to say `key`'s text, then closes it.
    static void expectMessage(ViewController *screen, const QString &key)
    {
        waitUntil([screen] { return alertOver(screen) != nullptr; });
        AlertController *alert = alertOver(screen);
        ASSERT_TRUE(alert) << "no message; expected " << key.toStdString();
        EXPECT_EQ(alert->message(), Localization::text(key));
        alert->tapButton(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0, false);
        // Closing finishes on the event loop; the next step must not find
        // this alert still up, however busy the machine.
        EXPECT_TRUE(waitUntil([screen] { return alertOver(screen) == nullptr; })) << key.toStdString();
    }

    static void expectNoMessage(ViewController *screen)
    {
        AlertController *alert = alertOver(screen);
        EXPECT_FALSE(alert) << (alert ? alert->message().toStdString() : std::string());
    }

    // Taps the action of the sheet with the key's title.
    static void tapAction(AlertController *sheet, const QString &key)
    {
        ASSERT_TRUE(sheet);
        const int index = int(sheet->buttonTitles().indexOf(Localization::text(key)));
        ASSERT_GE(index, 0) << key.toStdString();
        sheet->tapButton(index, false);
        settle();
    }

    QPointer<Window> m_window;
    QPointer<SCStartVC> m_start;
    QPointer<NavigationController> m_navigation;
};
