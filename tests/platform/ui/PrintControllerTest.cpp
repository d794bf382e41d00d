/*
 * Tests the process-wide PrintController with a renderer that numbers its pages and records the
 * rects it is handed. The PDF test prints to a file, checks the page count and geometry the
 * renderer saw, and counts the file's pages with the pdfinfo tool. It then expects printTo to fail
 * with zero pages and with no renderer. The dialog test cancels the print dialog. Renderer and
 * print info outlive a test on the shared instance, so TearDown drops the renderer.
 */
#include "PrintController.h"

#include "TestSandbox.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

namespace {

// Pages that say their number; records what it was given.
class NumberedPages : public PrintPageRenderer
{
public:
    int numberOfPages(const QRectF &paper, const QRectF &printable) override
    {
        m_paper = paper;
        m_printable = printable;
        // m_pages is read on each call, so a test can change it between prints, as the zero-page
        // case below does.
        return m_pages;
    }
    void drawPageAtIndex(QPainter &painter, int index, const QRectF &, const QRectF &printable) override
    {
        painter.drawText(printable, Qt::AlignCenter, QStringLiteral("Page %1").arg(index + 1));
        ++m_drawn;
    }

    int m_pages = 2;
    int m_drawn = 0;
    QRectF m_paper;
    QRectF m_printable;
};

class PrintControllerTest : public TestSandbox
{
protected:
    void TearDown() override
    {
        PrintController::shared().setPageRenderer(nullptr);
        TestSandbox::TearDown();
    }
};

} // namespace

TEST_F(PrintControllerTest, PrintsEveryPageOfTheRendererToPdf)
{
    auto renderer = std::make_shared<NumberedPages>();
    PrintController &controller = PrintController::shared();
    controller.setPrintInfo(
        { PrintController::OutputType::General, QStringLiteral("Job"), QPageLayout::Portrait });
    controller.setPageRenderer(renderer);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(root() + QStringLiteral("/job.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    QString error;
    ASSERT_TRUE(controller.printTo(printer, &error)) << error.toStdString();
    // m_pages starts at 2, so two calls of drawPageAtIndex mean every announced page was drawn.
    EXPECT_EQ(renderer->m_drawn, 2);
    // Points, paper corner at the origin, the job's margins inside.
    EXPECT_NEAR(renderer->m_paper.width(), 595.28, 0.5);
    EXPECT_NEAR(renderer->m_printable.left(), PrintController::kPaperMargin, 0.01);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { root() + QStringLiteral("/job.pdf") });
    // pdfinfo has ten seconds to finish; its output must hold a "Pages:" line giving 2.
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));

    // The same printer again: a renderer announcing no pages must make printTo return false and
    // fill in error.
    renderer->m_pages = 0;
    EXPECT_FALSE(controller.printTo(printer, &error));
    EXPECT_FALSE(error.isEmpty());
    controller.setPageRenderer(nullptr);
    EXPECT_FALSE(controller.printTo(printer, &error));
}

TEST_F(PrintControllerTest, CancellingTheDialogReportsNotPrinted)
{
    PrintController &controller = PrintController::shared();
    controller.setPageRenderer(std::make_shared<NumberedPages>());
    QWidget window;
    window.show();
    int calls = 0;
    bool printed = true;
    controller.present(&window, [&](bool done, const QString &) {
        ++calls;
        printed = done;
    });
    // Looked up right after present returns, so present must already have made the dialog a child
    // of window; rejecting it must call the callback once with false.
    QPrintDialog *dialog = window.findChild<QPrintDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(printed);
}
