#pragma once

#include "SCScorecardSheet.h"

#include <QWidget>

// Shows a drawn scorecard sheet at its size in points (a scroll area
// around it gives the room). Main thread only.
class SCScorecardSheetView : public QWidget
{
public:
    explicit SCScorecardSheetView(SCScorecardSheet sheet, QWidget *parent = nullptr);

    void setSheet(SCScorecardSheet sheet);
    const SCScorecardSheet &sheet() const { return m_sheet; }
    QSize sizeHint() const override { return m_sheet.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SCScorecardSheet m_sheet;
};
