/*
 * Checks that QtTranslations::install loads Qt's own catalogue for a language, so Qt's file dialog
 * and the PrintController's print dialog label their buttons in it. install returns whether a
 * catalogue was loaded: false for English, for a language Qt has no texts for, and for a code
 * naming no file. Each case installs its language, opens both dialogs, compares button texts and
 * dismisses them. TearDown installs English again.
 */
#include "QtTranslations.h"

#include "PrintController.h"
#include "ScreenShot.h"
#include "TestSandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QWidget>

namespace {

class NoPages : public PrintPageRenderer
{
public:
    int numberOfPages(const QRectF &, const QRectF &) override { return 1; }
    void drawPageAtIndex(QPainter &, int, const QRectF &, const QRectF &) override { }
};

QStringList buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

class QtTranslationsTest : public TestSandbox
{
protected:
    void TearDown() override
    {
        QtTranslations::install(*qApp, QStringLiteral("en"));
        PrintController::shared().setPageRenderer(nullptr);
        TestSandbox::TearDown();
    }
};

} // namespace

// Qt's own dialogs, the file chooser and the print dialog, speak the app's
// language; English is Qt's own, and a language Qt has no texts for (or a
// code that names no file) keeps it.
TEST_F(QtTranslationsTest, QtsDialogsSpeakTheAppsLanguage)
{
    // Without the German catalogue the German case cannot pass, so the test is skipped rather than
    // failed.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    EXPECT_FALSE(QtTranslations::install(*qApp, "vi"));
    EXPECT_FALSE(QtTranslations::install(*qApp, "../de"));
    EXPECT_TRUE(QtTranslations::install(*qApp, "sv")); // the older all-in-one catalogue

    struct Case
    {
        const char *language;
        QString open;
        QString cancel;
        QString print;
    };
    const Case cases[] = {
        { "en", "Open", "Cancel", "Print" },
        { "de", "Öffnen", "Abbrechen", "Drucken" },
    };
    PrintController::shared().setPageRenderer(std::make_shared<NoPages>());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The result is true for "de" and false for "en", which loads nothing; the English texts
        // are Qt's defaults.
        EXPECT_EQ(QtTranslations::install(*qApp, c.language), QString(c.language) != "en");
        QWidget window;
        window.resize(390, 844);
        window.show();

        QFileDialog files(&window, QString(), root());
        // Qt's own widget dialog, whose buttons are QAbstractButton children that buttonTexts can
        // read.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptOpen);
        files.show();
        QApplication::processEvents();
        EXPECT_TRUE(buttonTexts(&files).contains(c.open)) << buttonTexts(&files).join(", ").toStdString();
        EXPECT_TRUE(buttonTexts(&files).contains(c.cancel)) << buttonTexts(&files).join(", ").toStdString();
        ScreenShot::save(&files, QStringLiteral("QFileDialog_") + c.language);
        files.reject();

        bool answered = false;
        PrintController::shared().present(&window, [&](bool, const QString &) { answered = true; });
        QPrintDialog *print = window.findChild<QPrintDialog *>();
        ASSERT_NE(print, nullptr);
        QApplication::processEvents();
        EXPECT_TRUE(buttonTexts(print).contains(c.print)) << buttonTexts(print).join(", ").toStdString();
        EXPECT_TRUE(buttonTexts(print).contains(c.cancel)) << buttonTexts(print).join(", ").toStdString();
        ScreenShot::save(print, QStringLiteral("QPrintDialog_") + c.language);
        print->reject();
        QApplication::processEvents();
        EXPECT_TRUE(answered);
    }
}
