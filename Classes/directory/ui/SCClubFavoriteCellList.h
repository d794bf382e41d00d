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
    // The club the row shows, and the club whose logo it shows: a reused
    // row keeps the logo of its previous club until the new one arrives.
    QString clubId() const { return m_clubId; }
    QString logoClubId() const { return m_logoClubId; }

    void prepareForReuse() override;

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
    QString m_logoClubId;
};
