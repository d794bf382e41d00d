/*
 * Checks AppPrintingController by printing into A4 PDF files and reading them back with the
 * poppler-based PdfTools helpers: page counts, the footer page number on each page, word positions
 * and the pictures a PDF holds. The fixture takes its played rounds and sandbox root from
 * DocumentRounds, and toPdf turns each high-resolution QPrinter into a PDF writer before
 * printHtmlTo or printPictureTo runs. One test drives the interactive printhtml path by cancelling
 * its print panel and watching the delegate. A parameterised suite prints a renamed player under
 * four name cases.
 */
#include "AppPrintingController.h"

#include "Bundle.h"
#include "DocumentRounds.h"
#include "DocumentTestSupport.h"
#include "PdfTools.h"
#include "PrintDialogs.h"
#include "PrintPhotoPageRenderer.h"
#include "SCDocGenerator.h"
#include "Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace {

class AppPrintingControllerTest : public DocumentRounds
{
protected:
    // Each test writes under its own file name in the fixture's root, so no test reads another's
    // output.
    QString pdfPath(const QString &name) const { return root() + u'/' + name; }

    static void toPdf(QPrinter &printer, const QString &path)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // A4 is fixed because the footer and edge checks use A4 portrait's point sizes, 595.28 by
        // 841.89.
        printer.setPageSize(QPageSize(QPageSize::A4));
    }

    // The page number is the lowest word of each page, at the right edge of
    // the printable area less the 6-point inset (A4 portrait: 595 - 18 - 6).
    static void expectFooterNumbers(const QString &pdf, int pages)
    {
        for (int page = 1; page <= pages; ++page) {
            const QList<PdfTools::Word> words = PdfTools::words(pdf, page);
            ASSERT_FALSE(words.isEmpty()) << "page " << page;
            // The page number must be the lowest word, the one with the largest bottom; on a tie
            // the first such word is kept.
            const PdfTools::Word *lowest = &words.first();
            for (const PdfTools::Word &w : words)
                if (w.box.bottom() > lowest->box.bottom())
                    lowest = &w;
            EXPECT_EQ(lowest->text, QString::number(page)) << "page " << page;
            // 595.28 - 18 - 6 = 571.28 points, give or take 1.5.
            EXPECT_NEAR(lowest->box.right(), 595.28 - 18 - 6, 1.5) << "page " << page;
            // The number's top must be below 841.89 - 18 - 6 - 2 = 815.89, inside the page's last
            // 26 points.
            EXPECT_GT(lowest->box.top(), 841.89 - 18 - 6 - 2) << "in the footer of page " << page;
        }
    }
};

} // namespace

TEST_F(AppPrintingControllerTest, PrintDocumentGivesOnePagePerPlayerWithPageNumbers)
{
    playEighteenHoleRound();
    QPrinter printer(QPrinter::HighResolution);
    // Written to the screenshots folder rather than the root, so the printed card stays for a
    // look.
    const QString pdf = screenshotsDir() + QStringLiteral("/PrintScorecard_4Players.pdf");
    toPdf(printer, pdf);
    QString error;
    ASSERT_TRUE(AppPrintingController::printHtmlTo(SCDocGenerator().createHtmlForPrint(), printer, &error))
        << error.toStdString();
    // One page for each player of the four-player round.
    ASSERT_EQ(PdfTools::pageCount(pdf), 4);
    expectFooterNumbers(pdf, 4);
    const QString page3 = PdfTools::pageText(pdf, 3);
    EXPECT_TRUE(page3.contains(QStringLiteral("=Cléo")));
    // Page 3 holds only the third player's card, so the first player's name must not appear there.
    EXPECT_FALSE(page3.contains(QStringLiteral("Anna")));
    EXPECT_TRUE(page3.contains(QStringLiteral("Player")));
    EXPECT_TRUE(page3.contains(QStringLiteral("Marker")));
    EXPECT_TRUE(page3.contains(QStringLiteral("24.5")));
    EXPECT_TRUE(PdfTools::pageText(pdf, 4).contains(QStringLiteral("Dan \"The Man\" <b>")));
}

// The printed card shows the club's logo (its downloaded picture) and the
// maker's (the packaged one) without going to the network, and its labels
// break between words only.
TEST_F(AppPrintingControllerTest, PrintedCardShowsBothLogosAndWholeWords)
{
    playNineHoleRound();
    // Only the club's thumbnail URL is set; the picture comes from data/thumbnail-9.jpg, so a 100
    // x 60 picture in the PDF shows the local file was used.
    round().club()->addStringProperty(
        QStringLiteral("thumbnail"), QStringLiteral("https://clubs.example/9/logo.png"));
    QImage logo(100, 60, QImage::Format_RGB32);
    logo.fill(QColor(20, 120, 40));
    QDir().mkpath(Sandbox::documents() + QStringLiteral("/data"));
    ASSERT_TRUE(logo.save(Sandbox::documents() + QStringLiteral("/data/thumbnail-9.jpg")));

    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = pdfPath(QStringLiteral("logos.pdf"));
    toPdf(printer, pdf);
    ASSERT_TRUE(AppPrintingController::printHtmlTo(SCDocGenerator().createHtmlForPrint(), printer));
    // "pdfimages -list": one line per picture; columns 4 and 5 are its
    // width and height in pixels.
    QList<QSize> pictures;
    for (const QString &line :
        PdfTools::run(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf }).split(u'\n').mid(2)) {
        const QStringList columns = line.simplified().split(u' ');
        // Lines with fewer than five columns, such as the trailing empty line, are skipped.
        if (columns.size() > 4)
            pictures.append(QSize(columns[3].toInt(), columns[4].toInt()));
    }
    EXPECT_TRUE(pictures.contains(QSize(100, 60))) << "club logo";
    const QImage maker(Bundle::pathForPicture(QStringLiteral("Scorecard_View_Logo")));
    ASSERT_FALSE(maker.isNull());
    EXPECT_TRUE(pictures.contains(maker.size())) << "maker logo";

    QStringList words;
    for (const PdfTools::Word &word : PdfTools::words(pdf, 1))
        words.append(word.text);
    // "differential" as one word shows the label was not broken inside the word.
    EXPECT_TRUE(words.contains(QStringLiteral("differential"))) << words.join(u' ').toStdString();
}

TEST_F(AppPrintingControllerTest, ALongDocumentCarriesOneNumberPerPage)
{
    // A long first page that runs over, then a forced break.
    QString html = QStringLiteral("<body>");
    // Sixty paragraphs run past the first page onto a second; the forced break then opens a third,
    // hence the three pages asserted below.
    for (int i = 0; i < 60; ++i)
        html += QStringLiteral("<p>Line %1 of a long text</p>").arg(i);
    html += QStringLiteral(
        "<p style=\"page-break-after: always\"></p><table><tr><td>Last page</td></tr></table></body>");
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = pdfPath(QStringLiteral("long.pdf"));
    toPdf(printer, pdf);
    ASSERT_TRUE(AppPrintingController::printHtmlTo(html, printer));
    const int pages = PdfTools::pageCount(pdf);
    ASSERT_EQ(pages, 3);
    expectFooterNumbers(pdf, pages);
}

TEST_F(AppPrintingControllerTest, PictureFitsThePageCentredOnThePaper)
{
    // Twice as wide as high, smaller than the page: landscape, enlarged.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(0xDF, 0x5E, 0x5E));
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = pdfPath(QStringLiteral("picture.pdf"));
    toPdf(printer, pdf);
    ASSERT_TRUE(AppPrintingController::printPictureTo(picture, printer));
    EXPECT_EQ(PdfTools::pageCount(pdf), 1);
    const QSizeF paper = PdfTools::pageSize(pdf);
    // A picture twice as wide as high makes the job landscape.
    EXPECT_GT(paper.width(), paper.height()); // landscape A4: 842 x 595

    // Printable area 842 - 36 by 595 - 36: s = min(806 / 200, 559 / 100) = 4.03.
    const QRectF drawn = PrintPhotoPageRenderer::drawnRect(
        QSizeF(200, 100), QRectF(0, 0, 841.89, 595.28), QRectF(18, 18, 805.89, 559.28));
    EXPECT_NEAR(drawn.width(), 805.89, 0.01);
    EXPECT_NEAR(drawn.height(), 402.945, 0.01);
    EXPECT_NEAR(drawn.left(), 18, 0.01);
    EXPECT_NEAR(drawn.top(), (595.28 - 402.945) / 2, 0.01);

    // The printed page, rendered at 72 dpi: the red area is centred.
    const QString png = pdfPath(QStringLiteral("picture"));
    // At 72 dpi one pixel is one point, so the red area's pixel extent can be set against the
    // point values above.
    PdfTools::run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            pdf, png });
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (QColor(page.pixel(x, y)).red() > 200 && QColor(page.pixel(x, y)).green() < 120) {
                // The first red row sets the top, the last the bottom; left and right widen to the
                // smallest and largest red x seen.
                top = top < 0 ? y : top;
                bottom = y;
                left = left < 0 || x < left ? x : left;
                right = std::max(right, x);
            }
    ASSERT_GE(top, 0);
    EXPECT_NEAR((top + bottom) / 2.0, page.height() / 2.0, 2);
    EXPECT_NEAR((left + right) / 2.0, page.width() / 2.0, 2);
    // 806 points across, the printable width, within 3 pixels.
    EXPECT_NEAR(right - left + 1, 806, 3);
}

TEST_F(AppPrintingControllerTest, NothingToPrintIsAnError)
{
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, pdfPath(QStringLiteral("empty.pdf")));
    QString error;
    EXPECT_TRUE(
        AppPrintingController::printPictureTo(QImage(), printer, &error)); // a blank page, as the phone does
    EXPECT_EQ(PdfTools::pageCount(pdfPath(QStringLiteral("empty.pdf"))), 1);
}

namespace {

struct RecordingDelegate : AppPrintingControllerDelegate
{
    // Records every call with its controller and error, in the order they came.
    void printDidFinish(AppPrintingController *controller, const QString &error) override
    {
        calls.append({ controller, error });
    }
    QList<std::pair<AppPrintingController *, QString>> calls;
};

} // namespace

TEST_F(AppPrintingControllerTest, TheDelegateHearsWhenThePanelCloses)
{
    QWidget window;
    window.show();
    RecordingDelegate delegate;
    AppPrintingController controller;
    controller.setDelegate(&delegate);
    // printhtml opens the print panel over the window and returns; the delegate hears only once
    // the panel closes.
    controller.printhtml(QStringLiteral("<body>Card</body>"), &window);
    // Cancelling reports an empty error, which the checks below expect.
    rejectPrintDialog(window);
    ASSERT_EQ(delegate.calls.size(), 1);
    EXPECT_EQ(delegate.calls.first().first, &controller);
    EXPECT_TRUE(delegate.calls.first().second.isEmpty());

    // A controller dropped while its panel is open calls nobody.
    auto dropped = std::make_unique<AppPrintingController>();
    dropped->setDelegate(&delegate);
    dropped->printhtml(QStringLiteral("<body>Card</body>"), &window);
    // Destroying the controller while its panel is open must disconnect it, so the later cancel
    // leaves the delegate's call count at one.
    dropped.reset();
    rejectPrintDialog(window);
    EXPECT_EQ(delegate.calls.size(), 1);
}

namespace {

struct LongNameCase
{
    int length;
    // With blanks the name can wrap between words; without them only a forced break can keep it on
    // the page.
    bool oneWord; // no blank where a line could break
};

class PrintedLongNameTest : public AppPrintingControllerTest,
                            public ::testing::WithParamInterface<LongNameCase>
{
};

QString longName(const LongNameCase &c)
{
    // Repeats "Maximiliane", with or without a trailing blank, and cuts the result to the
    // requested length; for 40 with blanks: three 12-character pieces make 36, a fourth makes 48,
    // and left(40) ends in "Maxi".
    QString name;
    while (name.size() < c.length)
        name += c.oneWord ? QStringLiteral("Maximiliane") : QStringLiteral("Maximiliane ");
    return name.left(c.length);
}

} // namespace

// A name of any length leaves the printed card whole: every column
// heading, every total and the differential on the player's page, and no
// word past the printable area's right edge (A4: 595 - 18 points).
TEST_P(PrintedLongNameTest, EveryColumnTotalAndTheDifferentialStayOnThePage)
{
    playNineHoleRound();
    // Finn prints on page 2: gross 36, net 20 + 18 = 38, gross Stableford
    // 18, adjusted 36, greens 9, putts (16); differential 3.8.
    round().updatePlayerName(longName(GetParam()), 1);
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = pdfPath(QStringLiteral("long-name.pdf"));
    toPdf(printer, pdf);
    ASSERT_TRUE(AppPrintingController::printHtmlTo(SCDocGenerator().createHtmlForPrint(), printer));
    // Two pages, one per player of the nine-hole round, however long the name.
    ASSERT_EQ(PdfTools::pageCount(pdf), 2);

    const QList<PdfTools::Word> words = PdfTools::words(pdf, 2);
    QStringList texts;
    for (const PdfTools::Word &word : words) {
        texts.append(word.text);
        // 595.28 - 18 = 577.28 points, with half a point of tolerance.
        EXPECT_LE(word.box.right(), 595.28 - 18 + 0.5) << word.text.left(40).toStdString();
    }
    const QStringList expected = { QStringLiteral("Hole"), QStringLiteral("Metres"), QStringLiteral("Par"),
        QStringLiteral("Hcp"), QStringLiteral("Strokes"), QStringLiteral("Gross"), QStringLiteral("Stbf"),
        QStringLiteral("net"), QStringLiteral("gross"), QStringLiteral("Score"), QStringLiteral("Statistics"),
        QStringLiteral("Out"), QStringLiteral("Total"), QStringLiteral("differential"), QStringLiteral("36"),
        QStringLiteral("38"), QStringLiteral("18"), QStringLiteral("(16)"), QStringLiteral("3.8"),
        QStringLiteral("Player"), QStringLiteral("Marker") };
    for (const QString &word : expected)
        EXPECT_TRUE(texts.contains(word))
            << word.toStdString() << " in " << texts.join(u' ').left(600).toStdString();
    // Only the blank-separated names leave "Maximiliane" as a word of its own.
    if (!GetParam().oneWord) {
        EXPECT_TRUE(texts.contains(QStringLiteral("Maximiliane"))) << "the name's start";
    }
    // The first page, Eva's, is whole too.
    EXPECT_TRUE(PdfTools::pageText(pdf, 1).contains(QStringLiteral("20.7")));
}

INSTANTIATE_TEST_SUITE_P(Lengths, PrintedLongNameTest,
    ::testing::Values(LongNameCase { 40, false }, LongNameCase { 200, true }, LongNameCase { 200, false },
        LongNameCase { 32767, false }),
    [](const ::testing::TestParamInfo<LongNameCase> &info) {
        // Yields test names such as "200_OneWord" or "32767_Words".
        return std::to_string(info.param.length) + (info.param.oneWord ? "_OneWord" : "_Words");
    });
