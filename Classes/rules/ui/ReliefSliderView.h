#pragma once

#include "RulesContent.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class ImageView;
class QPushButton;
class QScrollArea;
class ReliefSliderViewCell;

// What the paging relief slider tells; a delegate overrides what it
// answers, the rest stay silent.
class ReliefSliderViewDelegate
{
public:
    virtual ~ReliefSliderViewDelegate() = default;
    virtual void updateCurrentIndex(qint64 index, qint64 type)
    {
        Q_UNUSED(index);
        Q_UNUSED(type);
    }
    virtual void didChangeReliefItemWithItem(const rules::QuickReliefItem &item, qint64 type)
    {
        Q_UNUSED(item);
        Q_UNUSED(type);
    }
};

// Fills the pages of a paging relief slider, and hears when one is about to
// show.
class ReliefSliderDataSource
{
public:
    virtual ~ReliefSliderDataSource() = default;
    virtual int numberOfItems() = 0;
    virtual void configureCell(ReliefSliderViewCell *cell, int index) = 0;
    virtual void willDisplayCell(ReliefSliderViewCell *cell, int index)
    {
        Q_UNUSED(cell);
        Q_UNUSED(index);
    }
};

// A second design of the relief finder's slider, which no screen uses: a
// strip of pages, one per relief item and each as large as the strip, with
// arrows to the previous and next page. Its pages come from a data source
// (a ReliefSlider), or from the view itself once configured with items;
// then it keeps the index of the page it filled last and the item shown,
// and tells its delegate. Main thread only.
class ReliefSliderView : public QWidget, public ReliefSliderDataSource
{
    Q_OBJECT

public:
    explicit ReliefSliderView(QWidget *parent = nullptr);

    // A view filling the container (edges pinned), with its pages from the
    // data source (not owned).
    static ReliefSliderView *createReliefSliderForView(QWidget *container, ReliefSliderDataSource *dataSource);

    // The view becomes its own data source over the items, and reloads.
    void configurewithType(qint64 type, ReliefSliderViewDelegate *delegate,
        const std::vector<rules::QuickReliefItem> &items);
    // On: the view fills its own pages; off: no data source, no pages.
    void activateCollectionDelegates(bool activate);
    void setDataSource(ReliefSliderDataSource *dataSource);
    void reloadData();
    // The pages take the strip's size again.
    void invalidateLayout();

    void onLeftButtonPressed();
    void onRightButtonPressed();
    // One page back (-1) or on (+1), animated, when there is one.
    void scrollCollectionViewTo(int step);

    std::optional<rules::QuickReliefItem> getSelectedReliefItem() const { return m_selectedReliefItem; }
    qint64 currentIndex() const { return m_currentIndex; }
    qint64 type() const { return m_type; }

    int numberOfPages() const { return int(m_pages.size()); }
    QWidget *page(int index) const;
    // The page's cell, once the page has been shown.
    ReliefSliderViewCell *cellAt(int index) const;
    // The index of the first page in view.
    int firstVisibleIndex() const;
    QScrollArea *collectionView() const { return m_collectionView; }
    ImageView *leftArrow() const { return m_leftArrow; }
    ImageView *rightArrow() const { return m_rightArrow; }
    QPushButton *leftButton() const { return m_leftButton; }
    QPushButton *rightButton() const { return m_rightButton; }

    // As its own data source.
    int numberOfItems() override;
    void configureCell(ReliefSliderViewCell *cell, int index) override;
    void willDisplayCell(ReliefSliderViewCell *cell, int index) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPages();
    void showVisibleCells();
    void updateArrows(int index);
    void setArrowButtonsEnabled(bool enabled);

    QScrollArea *m_collectionView = nullptr;
    QWidget *m_strip = nullptr;
    ImageView *m_leftArrow = nullptr;
    ImageView *m_rightArrow = nullptr;
    QPushButton *m_leftButton = nullptr;
    QPushButton *m_rightButton = nullptr;
    ReliefSliderDataSource *m_dataSource = nullptr;
    ReliefSliderViewDelegate *m_delegate = nullptr;
    std::vector<QWidget *> m_pages;
    std::map<int, QPointer<ReliefSliderViewCell>> m_cells;
    std::vector<int> m_shown;
    std::vector<rules::QuickReliefItem> m_items;
    std::optional<rules::QuickReliefItem> m_selectedReliefItem;
    qint64 m_type = 0;
    qint64 m_currentIndex = 0;
};
