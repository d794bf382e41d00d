/*
 * Builds a paged strip of ZRTabSliderButtons in a scroll area between two arrow buttons, each
 * arrow as wide as the control is tall. A page is the width left between the arrows, and each
 * button fills one page. m_currentButtonIndex holds the 1-based tag of the button in view. The
 * arrows step that index and scroll. A drag on the viewport snaps to a page, and swipeEnded then
 * reads the tag back from the offset. Either way, refreshViewForContentOffSet tells the delegate
 * which button is now shown and refreshes the arrows.
 */
#include "ZRTabSliderControl.h"

#include "Animations.h"
#include "Image.h"
#include "ImageView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

namespace {

constexpr int kPreviousTag = 1234;
constexpr int kNextTag = 4321;
// This is the duration of an arrow step and of a swipe settling onto its page; kShowButtonMs is
// the slower scroll used by showButton.
constexpr int kArrowAnimationMs = 300;
constexpr int kShowButtonMs = 1500;

} // namespace

// ---- button -----------------------------------------------------------------

ZRTabSliderButton::ZRTabSliderButton(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const int h = frame.height();
    m_imageView = new ImageView(this);
    m_imageView->setContentMode(ImageView::ContentMode::AspectFit);
    // The picture is a square as tall as the button, 3 points in from the left, and the label
    // starts just after it.
    m_imageView->setGeometry(3, 0, h, h);
    m_label = new QLabel(this);
    m_label->setGeometry(h + 3, 0, frame.width() - h, h);
    QFont font = m_label->font();
    font.setPointSize(16);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    setAttribute(Qt::WA_AcceptTouchEvents);
}

// Recomputes both frames from the current size; the control calls this after it resizes the
// button.
void ZRTabSliderButton::relayout()
{
    const int h = height();
    m_imageView->setGeometry(3, 0, h, h);
    m_label->setGeometry(h + 3, 0, width() - h, h);
}

void ZRTabSliderButton::setTitle(const QString &title)
{
    // Up to two lines: the label wraps within its height.
    m_label->setText(title);
}

QString ZRTabSliderButton::title() const
{
    return m_label->text();
}

void ZRTabSliderButton::setImage(const QPixmap &image)
{
    m_imageView->setImage(image);
}

QPixmap ZRTabSliderButton::image() const
{
    return m_imageView->image();
}

// Forwards the press to the control that addButton set; a button with no control ignores the
// press.
void ZRTabSliderButton::pressButton()
{
    if (m_parentControl)
        m_parentControl->buttonPressed(this);
}

// ---- control ----------------------------------------------------------------

ZRTabSliderControl::ZRTabSliderControl(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const int w = frame.width();
    const int h = frame.height();
    // Example: a 320 x 40 frame gives 40-point arrows, a scroll view 240 wide at x 40, and pages
    // of 240.
    m_navigationButtonWidth = h;
    const int n = m_navigationButtonWidth;

    m_scrollView = new QScrollArea(this);
    m_scrollView->setGeometry(n, 0, w - 2 * n, h);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scrollView->viewport()->setAutoFillBackground(false);
    // The filter takes the viewport's mouse and wheel events to drive the paging drag.
    m_scrollView->viewport()->installEventFilter(this);

    m_contentView = new QWidget;
    // The content starts zero wide; addButton widens it by one page for each button.
    m_contentView->setGeometry(0, 0, 0, h);
    m_contentView->setAutoFillBackground(false);
    m_scrollView->setWidget(m_contentView);

    auto makeArrow = [this](const QString &picture, int tag) {
        auto *arrow = new QPushButton(this);
        arrow->setFlat(true);
        arrow->setIcon(Image::named(picture));
        arrow->setProperty("tag", tag);
        arrow->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        return arrow;
    };
    m_previous = makeArrow(QStringLiteral("TabPrev.png"), kPreviousTag);
    // The previous arrow is 10 points narrower than its slot. It starts hidden because the strip
    // starts on its first page.
    m_previous->setGeometry(0, 0, qMax(0, n - 10), h);
    m_previous->setIconSize(m_previous->size());
    m_previous->hide();
    connect(m_previous, &QPushButton::clicked, this, &ZRTabSliderControl::slideBack);
    m_next = makeArrow(QStringLiteral("TabNext.png"), kNextTag);
    m_next->setGeometry(w - n, 0, n, h);
    m_next->setIconSize(m_next->size());
    connect(m_next, &QPushButton::clicked, this, &ZRTabSliderControl::slideForward);
}

int ZRTabSliderControl::pageWidth() const
{
    return width() - 2 * m_navigationButtonWidth;
}

QPoint ZRTabSliderControl::contentOffset() const
{
    return QPoint(m_scrollView->horizontalScrollBar()->value(), 0);
}

void ZRTabSliderControl::addButton(const QString &title, const Picture &image, std::any key)
{
    // Tags count from 1 in the order buttons are added; the slide methods, swipeEnded and
    // showButton all map tags to pages by that order.
    ++m_index;
    const int p = pageWidth();
    auto *button = new ZRTabSliderButton(QRect(m_offset, 0, p, height()), m_contentView);
    button->setTitle(title);
    // A picture given by name is looked up only when m_namedPicturesAvailable is set and returns
    // true; otherwise the button has no picture.
    if (const QString *name = std::get_if<QString>(&image)) {
        if (m_namedPicturesAvailable && m_namedPicturesAvailable())
            button->setImage(Image::cached(*name));
    } else {
        button->setImage(std::get<QPixmap>(image));
    }
    button->setKey(std::move(key));
    button->setParentControl(this);
    button->setTag(m_index);
    button->show();
    m_buttons.push_back(button);

    m_offset += p;
    m_contentView->resize(m_contentView->width() + p, height());
    // Every add scrolls the strip back to its first page.
    m_scrollView->horizontalScrollBar()->setValue(0);
}

void ZRTabSliderControl::clearButtons()
{
    // The views go with the list that points at them; the strip starts
    // again at x 0 so that a new first button fills the first page exactly.
    for (ZRTabSliderButton *button : std::exchange(m_buttons, {}))
        delete button;
    m_offset = 0;
    m_index = 0;
    // Index 1 is the first page, matching the scroll offset of 0 set below.
    m_currentButtonIndex = 1;
    m_contentView->resize(0, height());
    m_scrollView->horizontalScrollBar()->setValue(0);
    refreshArrows();
}

void ZRTabSliderControl::scrollTo(int x, int durationMs)
{
    QScrollBar *bar = m_scrollView->horizontalScrollBar();
    // Jumps straight to x when animations are off or no positive duration is given; the scroll bar
    // keeps the value within its range.
    if (!Animations::enabled() || durationMs <= 0) {
        bar->setValue(x);
        return;
    }
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(durationMs);
    animation->setStartValue(bar->value());
    animation->setEndValue(x);
    // The animation deletes itself once it stops.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZRTabSliderControl::slideBack()
{
    if (isLowestPosition())
        return;
    --m_currentButtonIndex;
    // A button's x is one page for each button before it: with pages of 240, stepping back from
    // button 3 to button 2 scrolls to 240.
    const int x = pageWidth() * (m_currentButtonIndex - 1);
    scrollTo(x, kArrowAnimationMs);
    // The delegate hears of the new button as the strip starts to move.
    refreshViewForContentOffSet(QPoint(x, 0));
}

void ZRTabSliderControl::slideForward()
{
    if (isHighestPosition())
        return;
    ++m_currentButtonIndex;
    const int x = pageWidth() * (m_currentButtonIndex - 1);
    scrollTo(x, kArrowAnimationMs);
    refreshViewForContentOffSet(QPoint(x, 0));
}

void ZRTabSliderControl::refreshViewForContentOffSet(const QPoint &offset)
{
    // The index is 1-based. An index of 0, which swipeEnded sets when no button lies under the
    // offset, or one past the end of the list, tells no one and leaves the arrows as they are.
    const int position = m_currentButtonIndex - 1;
    if (position < 0 || position >= int(m_buttons.size()))
        return;
    if (m_delegate)
        m_delegate->buttonMoved(m_buttons[size_t(position)]);
    refreshArrows(offset);
}

void ZRTabSliderControl::refreshArrows(const QPoint &)
{
    m_previous->setVisible(!isLowestPosition());
    m_next->setVisible(!isHighestPosition());
}

ZRTabSliderButton *ZRTabSliderControl::getButtonForPoint(const QPoint &point) const
{
    // Offsets are in content coordinates, and the point one to the right of the offset is tested.
    // With pages of 240, offset 480 tests 481 and finds the third button, which spans x 480 to
    // 719.
    const QPoint probe = point + QPoint(1, 0);
    for (ZRTabSliderButton *button : m_buttons) {
        if (button->geometry().contains(probe))
            return button;
    }
    return nullptr;
}

void ZRTabSliderControl::showButton(int index)
{
    for (ZRTabSliderButton *button : m_buttons) {
        // index counts from 0 and tags count from 1. Only the strip scrolls here; the current
        // index and the delegate are left as they are.
        if (button->tag() == index + 1) {
            scrollTo(button->x(), kShowButtonMs);
            return;
        }
    }
}

void ZRTabSliderControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int n = m_navigationButtonWidth;
    const int h = height();
    m_scrollView->setGeometry(n, 0, qMax(0, width() - 2 * n), h);
    m_previous->setGeometry(0, 0, qMax(0, n - 10), h);
    m_next->setGeometry(width() - n, 0, n, h);
    const int p = pageWidth();
    // Every button goes back to one page per slot, so the strip stays exactly as wide as its
    // buttons at the new page width.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        ZRTabSliderButton *button = m_buttons[i];
        button->setGeometry(int(i) * p, 0, p, h);
        button->relayout();
    }
    m_offset = int(m_buttons.size()) * p;
    m_contentView->resize(m_offset, h);
    // Keeps the current button in view without animation: with a new page width of 320 and button
    // 2 current, the offset becomes 320. An index of 0 maps to offset 0.
    m_scrollView->horizontalScrollBar()->setValue(qMax(0, m_currentButtonIndex - 1) * p);
}

void ZRTabSliderControl::swipeEnded()
{
    const QPoint offset = contentOffset();
    ZRTabSliderButton *button = getButtonForPoint(offset);
    // A tag of 0 is set when no button is found, and refreshViewForContentOffSet then ignores it.
    m_currentButtonIndex = button ? button->tag() : 0;
    refreshViewForContentOffSet(offset);
}

bool ZRTabSliderControl::eventFilter(QObject *watched, QEvent *event)
{
    // Events for anything other than the viewport go to the base class.
    if (watched != m_scrollView->viewport())
        return QWidget::eventFilter(watched, event);
    QScrollBar *bar = m_scrollView->horizontalScrollBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_dragging = true;
        m_dragStartX = int(mouse->position().x());
        m_dragStartOffset = bar->value();
        // The press is consumed and starts a drag from the current offset.
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        // Only sideways: the strip never moves vertically.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The offset moves against the pointer: dragging 30 points right lowers the offset by 30.
        bar->setValue(m_dragStartOffset - (int(mouse->position().x()) - m_dragStartX));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging)
            return false;
        m_dragging = false;
        const int p = pageWidth();
        // A page width of zero would divide by zero below; the release is still consumed.
        if (p <= 0)
            return true;
        // Paging: a swipe of a fifth of a page or more turns one page.
        const int moved = bar->value() - m_dragStartOffset;
        // Example with pages of 240: a drag that began at 480 starts from page 2. Moving 48 or
        // more forward turns to page 3 (target 720), moving 48 or more back turns to page 1, and
        // anything less stays on page 2.
        int page = m_dragStartOffset / p;
        if (moved >= p / 5)
            ++page;
        else if (moved <= -p / 5)
            --page;
        // The target is bounded to the strip, so a swipe past either end settles on the first or
        // last page.
        const int target = qBound(0, page * p, bar->maximum());
        if (!Animations::enabled()) {
            bar->setValue(target);
            // Without animation the page is set and read back at once; otherwise swipeEnded waits
            // until the animation finishes.
            swipeEnded();
            return true;
        }
        auto *animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(kArrowAnimationMs);
        animation->setStartValue(bar->value());
        animation->setEndValue(target);
        connect(animation, &QPropertyAnimation::finished, this, &ZRTabSliderControl::swipeEnded);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        return true;
    }
    case QEvent::Wheel:
        // A wheel would scroll the strip between pages.
        return true;
    // Other viewport events pass through untouched.
    default:
        return false;
    }
}
