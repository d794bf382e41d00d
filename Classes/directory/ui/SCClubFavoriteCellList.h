#pragma once

#include "TableViewCell.h"
#include "ZRDataItem.h"

#include <QPixmap>
#include <QString>

class ImageView;
class Label;

// A club row of the directory's lists: the club's logo, a vertical line,
// the club's name, a status text and an arrow. The favourite row finds the
// logo in Documents/data/thumbnail-<id>.jpg, else in the record's picture
// bytes or at its "thumbnail" address (read on a worker thread), else shows
// "thumbnail-default". Main thread only.
class SCClubFavoriteCellList : public TableViewCell
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 75;

    explicit SCClubFavoriteCellList(QWidget *parent = nullptr);

    void applyFavouriteCellData(const ZRDataItem::Ptr &club);
    void applySearchCellData(const ZRDataItem::Ptr &club);
    void applyClubIcon(const QPixmap &picture);

    ImageView *clubLogo() const { return m_clubLogo; }
    Label *clubName() const { return m_clubName; }
    Label *clubStatus() const { return m_clubStatus; }
    // The club whose logo the row waits for or shows.
    QString clubId() const { return m_clubId; }

    void prepareForReuse() override;

Q_SIGNALS:
    // The logo of the row's club is on screen (from any source).
    void logoShown();

protected:
    void layoutContent() override;

private:
    void loadLogo(const ZRDataItem::Ptr &club);

    QWidget *m_cellBackgroundView = nullptr;
    ImageView *m_clubLogo = nullptr;
    QWidget *m_verticalLine = nullptr;
    ImageView *m_rightArrow = nullptr;
    Label *m_clubName = nullptr;
    Label *m_clubStatus = nullptr;
    QString m_clubId;
};
