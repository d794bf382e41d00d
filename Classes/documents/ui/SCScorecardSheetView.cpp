/*
 * Keeps the widget's fixed size equal to the sheet's size, both in the constructor and on every
 * setSheet, and paints the sheet over white.
 */
#include "SCScorecardSheetView.h"

#include <QPainter>

SCScorecardSheetView::SCScorecardSheetView(SCScorecardSheet sheet, QWidget *parent)
    : QWidget(parent)
    , m_sheet(std::move(sheet))
{
    setObjectName(QStringLiteral("SCScorecardSheetView"));
    setFixedSize(m_sheet.size());
}

void SCScorecardSheetView::setSheet(SCScorecardSheet sheet)
{
    m_sheet = std::move(sheet);
    setFixedSize(m_sheet.size());
    // This repaints even when the new sheet has the same size.
    update();
}

void SCScorecardSheetView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_sheet.paint(painter);
}
