/*
 * Tests the share tab: pushing a ShareViewController onto the navigation opens one ShareSheet with
 * the app recommendation, and saving, cancelling or mailing ends it. Each test starts from a
 * window whose NavigationController holds a plain list ViewController, and showShareTab pushes a
 * new share screen over it. Once the sheet ends, the navigation's top is the list again. Saves go
 * to a folder under the sandbox root, set in SetUp, and the language is chosen per test or per
 * round before the tab is shown.
 */
#include "TestSandbox.h"

#include "AlertController.h"
#include "Localization.h"
#include "MailComposeDialog.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "SaveFailureNotice.h"
#include "ScreenShot.h"
#include "ShareSheet.h"
#include "ShareViewController.h"
#include "StoreLinks.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

class ShareViewControllerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        Localization::shared().setLanguage(QStringLiteral("en"));
        // Points saves into the sandbox, so files written by the sheet stay under root(). TearDown
        // clears this setting again.
        ShareSheet::setSaveFolder(root() + QStringLiteral("/Documents-of-the-user"));
        window = std::make_unique<Window>();
        // The plain screen under the share tab; the tests expect it back on top once the sheet
        // ends.
        list = new ViewController;
        navigation = new NavigationController(list);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The window and its screens go first, before the save folder is cleared and the sandbox
        // is torn down.
        window.reset();
        ShareSheet::setSaveFolder(QString());
        TestSandbox::TearDown();
    }

    // Each call pushes a new share screen, and pushing it is what opens its sheet.
    ShareViewController *showShareTab()
    {
        auto *share = new ShareViewController;
        navigation->pushViewController(share, false);
        return share;
    }

    std::unique_ptr<Window> window;
    ViewController *list = nullptr;
    NavigationController *navigation = nullptr;
};

TEST_F(ShareViewControllerTest, ShowingTheTabOpensOneSheetWithTheRecommendation)
{
    ShareViewController *share = showShareTab();
    ASSERT_TRUE(share->controlOpened());
    ShareSheet *sheet = share->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->text(), StoreLinks::recommendationText());
    EXPECT_EQ(sheet->subject(), Localization::text(QStringLiteral("3976-AppRecommendation")));
    ScreenShot::save(sheet, QStringLiteral("ShareSheet"));

    // Shown again while the sheet is up: no second sheet.
    share->showActivityController();
    // A second request while the sheet is up returns the same sheet instead of opening another.
    EXPECT_EQ(share->sheet(), sheet);

    // Saving finishes the sheet: back at the list, and the text is on disk.
    sheet->saveButton()->click();
    EXPECT_FALSE(share->controlOpened());
    EXPECT_EQ(navigation->topViewController(), list);
    const QString path = root() + QStringLiteral("/Documents-of-the-user/Pinlore.txt");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()).trimmed(), StoreLinks::recommendationText());
}

// Behind the sheet the tab shows the app's background, not a black view;
// saving says where the file went, or that it could not be written.
TEST_F(ShareViewControllerTest, TheSheetSitsOnTheAppsBackgroundAndTheSaveSaysWhere)
{
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(QLatin1String(language));
        ShareViewController *share = showShareTab();
        ShareSheet *sheet = share->sheet();
        ASSERT_NE(sheet, nullptr);
        QApplication::processEvents();
        // The middle of the tab, where the sheet's own window stands over it.
        const QImage behind = share->view()->grab().toImage();
        ASSERT_FALSE(behind.isNull());
        const QColor middle = behind.pixelColor(behind.width() / 2, behind.height() / 2);
        // QColor lightness runs from 0 to 255, so a black view (0) fails and the app's lighter
        // background passes.
        EXPECT_GT(middle.lightness(), 60) << middle.name().toStdString();
        ScreenShot::save(window.get(), QStringLiteral("ShareTab-%1").arg(QLatin1String(language)));
        ScreenShot::save(sheet, QStringLiteral("ShareSheet-%1").arg(QLatin1String(language)));

        sheet->saveButton()->click();
        QApplication::processEvents();
        auto *alert = qobject_cast<AlertController *>(window->topMostViewController());
        ASSERT_NE(alert, nullptr);
        // Both rounds save to the same folder: "en" writes Pinlore.txt first, so "de" finds that
        // name taken and writes Pinlore-2.txt instead of overwriting it.
        const QString written
            = QDir(root() + QStringLiteral("/Documents-of-the-user"))
                  .filePath(QLatin1String(language) == QLatin1String("en") ? QStringLiteral("Pinlore.txt")
                                                                           : QStringLiteral("Pinlore-2.txt"));
        EXPECT_TRUE(QFile::exists(written));
        // The localized message's placeholder is filled with the full path that was written.
        EXPECT_EQ(alert->message(), Localization::text(QStringLiteral("ShareSheet-Saved")).arg(written));
        ScreenShot::save(window.get(), QStringLiteral("ShareSaved-%1").arg(QLatin1String(language)));
        // Dismisses the alert so the next round starts with no alert on top.
        alert->tapButton(0, false);
        QApplication::processEvents();
    }

    // A folder that cannot be made: the user is told the save failed, by
    // this screen alone (the app's notice of failed saves stays away).
    const SaveFailureNotice notice;
    // A regular file at not-a-folder means "not-a-folder/inside" cannot be made as a directory, so
    // the save fails.
    QFile blocker(root() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ShareSheet::setSaveFolder(blocker.fileName() + QStringLiteral("/inside"));
    ShareViewController *share = showShareTab();
    ASSERT_NE(share->sheet(), nullptr);
    share->sheet()->saveButton()->click();
    QApplication::processEvents();
    auto *alert = qobject_cast<AlertController *>(window->topMostViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(),
        Localization::text(QStringLiteral("ShareSheet-SaveFailed"))
            .arg(blocker.fileName() + QStringLiteral("/inside")));
    // Runs queued main-queue work, so a notice posted later would already be showing when the next
    // lines check.
    MainQueue::drain();
    QApplication::processEvents();
    EXPECT_EQ(window->topMostViewController(), alert);
    EXPECT_EQ(notice.alert(), nullptr);
}

// The sheet's title shows whole, inside the sheet and in a title bar beside
// its buttons (a narrow sheet showed "Recomm…Pinlore"), in every language.
TEST_F(ShareViewControllerTest, TheSheetShowsItsWholeTitle)
{
    for (const QString &language : Localization::languageCodes()) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        ShareViewController *share = showShareTab();
        ShareSheet *sheet = share->sheet();
        ASSERT_NE(sheet, nullptr);
        QApplication::processEvents();
        const QString title = Localization::text(QStringLiteral("3976-AppRecommendation"));
        EXPECT_EQ(sheet->windowTitle(), title);
        auto *heading = sheet->findChild<QLabel *>(QStringLiteral("shareTitle"));
        ASSERT_NE(heading, nullptr);
        EXPECT_TRUE(heading->isVisible());
        EXPECT_EQ(heading->text(), title);
        EXPECT_LE(heading->fontMetrics().horizontalAdvance(title), heading->contentsRect().width()) << "cut";
        // A title bar's bold title beside its close, maximise and minimise
        // buttons.
        QFont bar = sheet->font();
        bar.setBold(true);
        // Room for a bold title plus three 40 px buttons and two 20 px margins: a title 200 px
        // wide needs a sheet at least 360 px wide.
        EXPECT_GE(sheet->width(), QFontMetrics(bar).horizontalAdvance(title) + 3 * 40 + 2 * 20);
        // Screenshots are kept for three languages only, while every language is checked.
        if (language == QLatin1String("en") || language == QLatin1String("de")
            || language == QLatin1String("fr"))
            ScreenShot::save(sheet, QStringLiteral("ShareSheet_Title_") + language);
        // Cancels so the next language opens a fresh sheet.
        sheet->cancelButton()->click();
        QApplication::processEvents();
    }
}

TEST_F(ShareViewControllerTest, CancelAndMailEndTheSheetToo)
{
    ShareViewController *share = showShareTab();
    share->sheet()->cancelButton()->click();
    EXPECT_FALSE(share->controlOpened());
    EXPECT_EQ(navigation->topViewController(), list);

    Localization::shared().setLanguage(QStringLiteral("de"));
    share = showShareTab();
    ScreenShot::save(share->sheet(), QStringLiteral("ShareSheet-de"));
    share->sheet()->mailButton()->click();
    // The compose dialog is found among the window's descendants.
    auto *compose = window->findChild<MailComposeDialog *>();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->subjectField()->text(), Localization::text(QStringLiteral("3976-AppRecommendation")));
    EXPECT_EQ(compose->attachmentList()->count(), 1);
    compose->cancel();
    // Cancelling the mail also ends the sheet that opened it.
    EXPECT_FALSE(share->controlOpened());
}

} // namespace
