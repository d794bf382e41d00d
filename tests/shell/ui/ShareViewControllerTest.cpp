#include "TestSandbox.h"

#include "Localization.h"
#include "MailComposeDialog.h"
#include "NavigationController.h"
#include "ScreenShot.h"
#include "ShareSheet.h"
#include "ShareViewController.h"
#include "StoreLinks.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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
        ShareSheet::setSaveFolder(root() + QStringLiteral("/Documents-of-the-user"));
        window = std::make_unique<Window>();
        list = new ViewController;
        navigation = new NavigationController(list);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window.reset();
        ShareSheet::setSaveFolder(QString());
        TestSandbox::TearDown();
    }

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
    EXPECT_EQ(share->sheet(), sheet);

    // Saving finishes the sheet: back at the list, and the text is on disk.
    sheet->saveButton()->click();
    EXPECT_FALSE(share->controlOpened());
    EXPECT_EQ(navigation->topViewController(), list);
    QFile saved(root() + QStringLiteral("/Documents-of-the-user/Pinlore.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()).trimmed(), StoreLinks::recommendationText());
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
    auto *compose = window->findChild<MailComposeDialog *>();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->subjectField()->text(), Localization::text(QStringLiteral("3976-AppRecommendation")));
    EXPECT_EQ(compose->attachmentList()->count(), 1);
    compose->cancel();
    EXPECT_FALSE(share->controlOpened());
}

} // namespace
