#pragma once

#include "TableViewCell.h"

// The row of the club screen's table: a white band at 0.9 opacity, as wide
// as the screen and 45 points high, over the cell. The club table has no
// rows, so the screen never shows one. Main thread only.
class ClubVCCell : public TableViewCell
{
    Q_OBJECT

public:
    static constexpr int kBackgroundHeight = 45;
    static inline const QString kReuseIdentifier = QStringLiteral("ClubVCCell");

    explicit ClubVCCell(Style style = Style::Default, const QString &reuseIdentifier = kReuseIdentifier,
        QWidget *parent = nullptr);

    QWidget *backgroundView() const { return m_backgroundView; }

private:
    QWidget *m_backgroundView = nullptr;
};
