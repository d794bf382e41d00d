#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

class QProgressBar;

// A half-transparent sheet with a progress bar. Made without a parent it is
// 320 x 480 white at opacity 0.5; made over a view it covers it in black at
// 0.5. A sheet becomes the current one when it is shown. Progress 100 or
// more removes it. Main thread only; the class-wide setProgress may be
// called from any thread.
class ZRProgressSheet : public QWidget
{
    Q_OBJECT

public:
    ZRProgressSheet();
    explicit ZRProgressSheet(QWidget *cover);
    ~ZRProgressSheet() override;

    // Shows the number's integer value as a percentage; 100 or more
    // removes the sheet and empties the current one.
    void setProgress(const QVariant &number);
    // Hands the value to the current sheet on the main thread and waits;
    // nothing without a current sheet.
    static void setProgress(qint32 value);
    static ZRProgressSheet *current();

    QProgressBar *progressBar() const { return m_progress; }
    double opacity() const { return 0.5; }

protected:
    void setVisible(bool visible) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();

    QColor m_color;
    QProgressBar *m_progress = nullptr;
};
