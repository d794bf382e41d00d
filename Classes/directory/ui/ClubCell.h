#pragma once

#include "StopToken.h"
#include "TableViewCell.h"
#include "ZRDataItem.h"

#include <memory>

class ImageView;
class Label;

// A row of the clubs-nearby list: the club's logo (fetched again each time
// the row is filled, on the executor; a new filling or the row leaving the
// screen stops a fetch on its way; "thumbnail-default" when there is
// none), its name, its distance and its number of holes. Main thread only.
class ClubCell : public TableViewCell
{
    Q_OBJECT

public:
    static constexpr int kContainerHeight = 75;

    ClubCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    // Logo, name and number of holes.
    void applyCellData(const ZRDataItem::Ptr &club);

    ImageView *clubImageView() const { return m_clubImageView; }
    Label *lblName() const { return m_lblName; }
    Label *lblDistance() const { return m_lblDistance; }
    Label *lblTotal() const { return m_lblTotal; }
    // Whether the logo for the current club has been set (tests).
    bool hasLogo() const { return m_logoSet; }

protected:
    void layoutContent() override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fetchLogo();

    QWidget *m_container = nullptr;
    ImageView *m_clubImageView = nullptr;
    QWidget *m_divider = nullptr;
    Label *m_lblName = nullptr;
    Label *m_lblDistance = nullptr;
    Label *m_lblTotal = nullptr;
    ImageView *m_arrow = nullptr;
    QVariant m_thumbnail;
    quint64 m_fill = 0;
    bool m_logoSet = false;
    // The logo fetch of the current filling; a new filling (the row reused)
    // or the cell's end stops it.
    std::unique_ptr<StopSource> m_fetch;
};
