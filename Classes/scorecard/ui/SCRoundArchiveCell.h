#pragma once

#include "ZRDataTableViewCell.h"

// A row of the round archive, 70 high: club, course and date on three
// lines; two lines (the name there is, then the date) when the club or the
// course name is missing. The layout is decided from the record each time
// the row lays out, so a reused row switches back. Main thread only.
class SCRoundArchiveCell : public ZRDataTableViewCell
{
    Q_OBJECT

public:
    explicit SCRoundArchiveCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    // The top of the date line of three; its 21 points end above the row's
    // separator.
    static constexpr int kDateTop = 48;

    void applyData(const ZRDataItem::Ptr &record) override;

protected:
    void layoutContent() override;

private:
    // The archiving day in the app's language; the stored "info" text where
    // the record has no archiving moment.
    static QString dateText(const ZRDataItem::Ptr &record);
};
