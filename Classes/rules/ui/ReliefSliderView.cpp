/*
 * Pages through relief items in a scroll area whose strip holds one page per item, each page as
 * large as the viewport and laid side by side. A page's cell is made only when that page first
 * comes into view. The data source gives the count and fills the cells; it is either an outside
 * object such as ReliefSlider or the view itself after configurewithType, and replacing it
 * rebuilds every page. Resizes and scrolls go through layoutPages and showVisibleCells, and the
 * arrow buttons step one page at a time.
 */
#include "ReliefSliderView.h"

#include "Animations.h"
#include "Image.h"
#include "ImageView.h"
#include "Localization.h"
#include "ReliefSliderViewCell.h"
#include "ResizeWatcher.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Each arrow, with the clear button over it, covers a column this wide at one edge.
constexpr int kArrowWidth = 30;
// The arrows take presses again this long after a move began.
constexpr int kArrowPauseMs = 200;
constexpr int kPageMoveMs = 250;

} // namespace

ReliefSliderView::ReliefSliderView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReliefSliderView"));
    m_collectionView = new QScrollArea(this);
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionView->setFrameShape(QFrame::NoFrame);
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Off, because layoutPages sizes the strip itself to hold all pages side by side.
    m_collectionView->setWidgetResizable(false);
    // A clear collection: the screen's background shows.
    m_collectionView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_collectionView->viewport()->setAutoFillBackground(false);
    m_strip = new QWidget;
    m_strip->setAutoFillBackground(false);
    m_collectionView->setWidget(m_strip);
    // Any scroll, by hand or by an arrow's animation, can bring a page into view and create its
    // cell.
    connect(m_collectionView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        &ReliefSliderView::showVisibleCells);
    // The pages follow the size of the strip's view.
    ResizeWatcher::watch(m_collectionView->viewport(), this, [this](const QRect &) { layoutPages(); });

    const auto makeArrow = [this](const QString &picture, const QString &name) {
        auto *arrow = new ImageView(this);
        arrow->setObjectName(name);
        arrow->setContentMode(ImageView::ContentMode::Center);
        arrow->setImage(Image::named(picture));
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        return arrow;
    };
    m_leftArrow = makeArrow(QStringLiteral("TabPrev.png"), QStringLiteral("leftArrow"));
    m_rightArrow = makeArrow(QStringLiteral("TabNext.png"), QStringLiteral("rightArrow"));
    const auto makeButton = [this](const QString &name) {
        auto *button = new QPushButton(this);
        button->setObjectName(name);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        return button;
    };
    m_leftButton = makeButton(QStringLiteral("leftButton"));
    m_rightButton = makeButton(QStringLiteral("rightButton"));
    connect(m_leftButton, &QPushButton::clicked, this, &ReliefSliderView::onLeftButtonPressed);
    connect(m_rightButton, &QPushButton::clicked, this, &ReliefSliderView::onRightButtonPressed);
    m_leftArrow->hide();
}

ReliefSliderView *ReliefSliderView::createReliefSliderForView(
    QWidget *container, ReliefSliderDataSource *dataSource)
{
    auto *view = new ReliefSliderView(container);
    view->setDataSource(dataSource);
    // Pinned to the container's four edges.
    auto *pin = container->layout() ? nullptr : new QVBoxLayout(container);
    if (pin) {
        pin->setContentsMargins(0, 0, 0, 0);
        pin->addWidget(view);
    } else {
        container->layout()->addWidget(view);
    }
    view->show();
    return view;
}

void ReliefSliderView::configurewithType(
    qint64 type, ReliefSliderViewDelegate *delegate, const std::vector<rules::QuickReliefItem> &items)
{
    m_type = type;
    m_delegate = delegate;
    m_items = items;
    setDataSource(this);
}

void ReliefSliderView::activateCollectionDelegates(bool activate)
{
    setDataSource(activate ? this : nullptr);
}

void ReliefSliderView::setDataSource(ReliefSliderDataSource *dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void ReliefSliderView::reloadData()
{
    // Deleting a page also deletes the cell it parents, so the cell map and the shown indices are
    // cleared along with the pages.
    for (QWidget *page : m_pages)
        delete page;
    m_pages.clear();
    m_cells.clear();
    m_shown.clear();
    const int count = m_dataSource ? std::max(0, m_dataSource->numberOfItems()) : 0;
    for (int i = 0; i < count; ++i) {
        auto *page = new QWidget(m_strip);
        page->setObjectName(QStringLiteral("page%1").arg(i));
        m_pages.push_back(page);
    }
    m_collectionView->horizontalScrollBar()->setValue(0);
    layoutPages();
}

void ReliefSliderView::invalidateLayout()
{
    layoutPages();
}

QWidget *ReliefSliderView::page(int index) const
{
    return index >= 0 && index < numberOfPages() ? m_pages[size_t(index)] : nullptr;
}

ReliefSliderViewCell *ReliefSliderView::cellAt(int index) const
{
    const auto found = m_cells.find(index);
    return found == m_cells.end() ? nullptr : found->second.data();
}

int ReliefSliderView::firstVisibleIndex() const
{
    // Width is at least 1 so that a view not yet laid out does not divide by zero. The offset
    // rounds to the nearest page, so an offset of 380 in a 200-wide view gives page 2.
    const int width = std::max(1, m_collectionView->viewport()->width());
    return int(std::lround(double(m_collectionView->horizontalScrollBar()->value()) / width));
}

void ReliefSliderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_collectionView->setGeometry(rect());
    m_leftArrow->setGeometry(0, 0, kArrowWidth, height());
    m_rightArrow->setGeometry(width() - kArrowWidth, 0, kArrowWidth, height());
    m_leftButton->setGeometry(m_leftArrow->geometry());
    m_rightButton->setGeometry(m_rightArrow->geometry());
    for (QWidget *over : { static_cast<QWidget *>(m_leftArrow), static_cast<QWidget *>(m_rightArrow),
             static_cast<QWidget *>(m_leftButton), static_cast<QWidget *>(m_rightButton) })
        over->raise();
    layoutPages();
}

void ReliefSliderView::layoutPages()
{
    // Every page as large as the strip's view, side by side, line spacing 0:
    // one page shows at a time.
    const int index = firstVisibleIndex();
    // The page in view is read before resizing so that the same page stays in view: on page 2, a
    // viewport going from 200 to 300 wide moves the offset from 400 to 600.
    const QSize size = m_collectionView->viewport()->size();
    m_strip->resize(size.width() * numberOfPages(), size.height());
    for (int i = 0; i < numberOfPages(); ++i) {
        m_pages[size_t(i)]->setGeometry(i * size.width(), 0, size.width(), size.height());
        if (ReliefSliderViewCell *cell = cellAt(i))
            cell->setGeometry(m_pages[size_t(i)]->rect());
    }
    // Clamped so that an index past the end, or an empty strip, still gives a valid offset (0 when
    // there are no pages).
    m_collectionView->horizontalScrollBar()->setValue(std::clamp(index, 0, std::max(0, numberOfPages() - 1))
        * size.width());
    showVisibleCells();
}

void ReliefSliderView::showVisibleCells()
{
    if (!m_dataSource || m_pages.empty())
        return;
    const int width = m_collectionView->viewport()->width();
    if (width <= 0)
        return;
    const int left = m_collectionView->horizontalScrollBar()->value();
    // first and last are the pages the viewport overlaps: width 200 and offset 150 give first 0
    // and last (150 + 199) / 200 = 1. On a page boundary they are equal.
    const int first = std::clamp(left / width, 0, numberOfPages() - 1);
    const int last = std::clamp((left + width - 1) / width, 0, numberOfPages() - 1);
    std::vector<int> shown;
    for (int i = first; i <= last; ++i) {
        shown.push_back(i);
        // Pages already in view at the last call are skipped, so willDisplayCell fires only when a
        // page newly enters view.
        if (std::find(m_shown.begin(), m_shown.end(), i) != m_shown.end())
            continue;
        // Made when first shown, as a collection view asks for its cells.
        ReliefSliderViewCell *cell = cellAt(i);
        // A cell is made and configured once per page and is reused when the page comes back into
        // view.
        if (!cell) {
            cell = new ReliefSliderViewCell(m_pages[size_t(i)]);
            cell->setGeometry(m_pages[size_t(i)]->rect());
            m_dataSource->configureCell(cell, i);
            cell->show();
            m_cells[i] = cell;
        }
        m_dataSource->willDisplayCell(cell, i);
    }
    m_shown = shown;
}

int ReliefSliderView::numberOfItems()
{
    return int(m_items.size());
}

void ReliefSliderView::configureCell(ReliefSliderViewCell *cell, int index)
{
    const rules::QuickReliefItem &item = m_items.at(size_t(index));
    cell->setReliefContentWithTitle(Localization::text(item.label), item.filename);
    // Records the page filled most recently. Since each cell is filled only once, in the order
    // pages first show, this need not be the page in view.
    m_currentIndex = index;
    if (m_delegate)
        m_delegate->updateCurrentIndex(index, m_type);
}

void ReliefSliderView::willDisplayCell(ReliefSliderViewCell *, int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    // The item of the page that last came into view becomes the selected item.
    m_selectedReliefItem = m_items[size_t(index)];
    if (m_delegate)
        m_delegate->didChangeReliefItemWithItem(*m_selectedReliefItem, m_type);
    updateArrows(index);
}

void ReliefSliderView::updateArrows(int index)
{
    // With one page both arrows are hidden; on the last page only the left one shows.
    m_leftArrow->setVisible(index > 0);
    m_rightArrow->setVisible(index < numberOfPages() - 1);
}

void ReliefSliderView::setArrowButtonsEnabled(bool enabled)
{
    m_leftButton->setEnabled(enabled);
    m_rightButton->setEnabled(enabled);
}

void ReliefSliderView::onLeftButtonPressed()
{
    scrollCollectionViewTo(-1);
}

void ReliefSliderView::onRightButtonPressed()
{
    scrollCollectionViewTo(1);
}

void ReliefSliderView::scrollCollectionViewTo(int step)
{
    // Counted from the page nearest the current offset, so a press late in a move steps from
    // wherever the strip is.
    const int target = firstVisibleIndex() + step;
    if (target < 0 || target >= numberOfPages())
        return;
    // The buttons stay disabled for kArrowPauseMs, which is shorter than the move, and the arrows
    // already show the state of the target page.
    setArrowButtonsEnabled(false);
    updateArrows(target);
    QScrollBar *bar = m_collectionView->horizontalScrollBar();
    const int offset = m_pages[size_t(target)]->x();
    if (Animations::enabled()) {
        // Animating the scroll bar's value emits valueChanged on each frame, so cells are made as
        // their pages slide in. The animation deletes itself when it ends.
        auto *move = new QPropertyAnimation(bar, "value", this);
        move->setDuration(kPageMoveMs);
        move->setStartValue(bar->value());
        move->setEndValue(offset);
        move->setEasingCurve(QEasingCurve::OutCubic);
        move->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        bar->setValue(offset);
    }
    const QPointer<ReliefSliderView> self(this);
    QTimer::singleShot(kArrowPauseMs, this, [self] {
        if (self)
            self->setArrowButtonsEnabled(true);
    });
}
