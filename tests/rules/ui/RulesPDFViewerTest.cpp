/*
 * Tests that RulesPDFViewer finds a rules PDF for a language in the resources folder, and shows it
 * or a message when it can't. documentPath(n) looks for New_Rules_of_Golf_2016_n.pdf and falls
 * back to the _1 file. The fixture points Sandbox resources at temporary folders, so SetUp saves
 * the shipped folder and TearDown restores it. open() sets the language provider, then builds the
 * window and viewer.
 */
#include "TestSandbox.h"

#include "DatabaseFactory.h"
#include "Localization.h"
#include "NavigationController.h"
#include "PdfView.h"
#include "RulesPDFViewer.h"
#include "Sandbox.h"
#include "ScreenShot.h"
#include "Window.h"

#include <QDir>
#include <QFile>

namespace {

class RulesPDFViewerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Saved before any test redirects resources; TearDown puts it back so later tests see the
        // shipped package.
        m_shipped = Sandbox::resources();
    }
    void TearDown() override
    {
        Sandbox::setResources(m_shipped);
        TestSandbox::TearDown();
    }

    RulesPDFViewer *open(int language)
    {
        // Set before the viewer is created, so the viewer's database lookups get this language.
        DatabaseFactory::sharedInstance().setLanguageProvider([language](int) { return language; });
        m_window = std::make_unique<Window>();
        auto *viewer = new RulesPDFViewer;
        m_window->setRootViewController(viewer);
        m_window->makeKeyAndVisible();
        // Asks for the view so it exists before pdfView() is inspected.
        viewer->view();
        return viewer;
    }

    QString m_shipped;
    std::unique_ptr<Window> m_window;
};

TEST_F(RulesPDFViewerTest, TheLanguagesDocumentOrElseTheEnglishOne)
{
    const QString package = root() + QStringLiteral("/Package");
    QDir().mkpath(package);
    Sandbox::setResources(package);
    // With neither file present, even the fallback finds nothing and the result is empty.
    EXPECT_TRUE(RulesPDFViewer::documentPath(3).isEmpty());
    for (int language : { 1, 3 }) {
        QFile file(package + QStringLiteral("/New_Rules_of_Golf_2016_%1.pdf").arg(language));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(RulesPDFViewer::documentPath(3), package + QStringLiteral("/New_Rules_of_Golf_2016_3.pdf"));
    // No _5 file exists, so language 5 falls back to _1; language 0 does the same.
    EXPECT_EQ(RulesPDFViewer::documentPath(5), package + QStringLiteral("/New_Rules_of_Golf_2016_1.pdf"));
    EXPECT_EQ(RulesPDFViewer::documentPath(0), package + QStringLiteral("/New_Rules_of_Golf_2016_1.pdf"));
}

TEST_F(RulesPDFViewerTest, ThePackagedDocumentsOpenAndPage)
{
    for (int language : { 1, 3 }) {
        // Language 3 is paired with German texts and language 1 with English.
        Localization::shared().setLanguage(language == 3 ? QStringLiteral("de") : QStringLiteral("en"));
        RulesPDFViewer *viewer = open(language);
        PdfView *pdf = viewer->pdfView();
        ASSERT_FALSE(pdf->showsMessage()) << pdf->message().toStdString();
        EXPECT_EQ(pdf->pageCount(), 2);
        pdf->goToPage(1);
        ScreenShot::save(m_window.get(), language == 3 ? QStringLiteral("RulesPDFViewer-de") : QStringLiteral("RulesPDFViewer"));
    }
}

TEST_F(RulesPDFViewerTest, ADocumentThatCannotBeReadShowsWhy)
{
    const QString package = root() + QStringLiteral("/Package");
    QDir().mkpath(package);
    QFile file(package + QStringLiteral("/New_Rules_of_Golf_2016_1.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only a PDF header, so the viewer opens the file but can't read it and shows a message.
    file.write("%PDF-1.4 but nothing else");
    file.close();
    Sandbox::setResources(package);
    RulesPDFViewer *viewer = open(1);
    EXPECT_TRUE(viewer->pdfView()->showsMessage());
    EXPECT_TRUE(viewer->pdfView()->message().startsWith(Localization::text(QStringLiteral("PdfViewUnavailable"))));
}

} // namespace
