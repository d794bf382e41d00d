#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QWidget;

// Draws the pages of one print job, in points (1/72 inch) with the origin at
// the paper's top left corner.
class PrintPageRenderer
{
public:
    virtual ~PrintPageRenderer() = default;
    // Called once before drawing, with the paper and the printable area.
    virtual int numberOfPages(const QRectF &paperRect, const QRectF &printableRect) = 0;
    virtual void drawPageAtIndex(
        QPainter &painter, int index, const QRectF &paperRect, const QRectF &printableRect)
        = 0;
};

// The app's one print controller: the job's print information and page
// renderer, the print dialog (from the "pinlore_print" plugin), and printing
// to any paged device (tests print to PDF files). One job at a time; a new job replaces the information and
// the renderer of the last. Main thread only.
class PrintController
{
public:
    enum class OutputType { General = 0, Photo = 1 };
    struct PrintInfo
    {
        OutputType outputType = OutputType::General;
        QString jobName; // empty: the printer's default
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
    };
    // Called once when the dialog closed: printed (true) or not, and the
    // error of a failed job.
    using Completion = std::function<void(bool completed, const QString &error)>;

    static PrintController &shared();

    void setPrintInfo(const PrintInfo &info) { m_info = info; }
    const PrintInfo &printInfo() const { return m_info; }
    void setPageRenderer(std::shared_ptr<PrintPageRenderer> renderer) { m_renderer = std::move(renderer); }
    PrintPageRenderer *pageRenderer() const { return m_renderer.get(); }

    // Shows the print dialog over `parent` and prints when the user agrees;
    // without the printing plugin, completion says why at once.
    void present(QWidget *parent, Completion completion);

    // Prints the job to `printer` (a QPrinter, a QPdfWriter) without a
    // dialog; false with the reason when nothing could be printed.
    bool printTo(QPagedPaintDevice &printer, QString *error = nullptr) const;

    // The margins every job leaves on the paper, in points.
    static constexpr double kPaperMargin = 18;

private:
    PrintInfo m_info;
    std::shared_ptr<PrintPageRenderer> m_renderer;
};
