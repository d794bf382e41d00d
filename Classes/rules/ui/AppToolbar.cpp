/*
 * A top bar for a rule page that draws itself as an opaque panel and lays out four children by
 * hand: a back button with a title at the left, a two-part stroke/match switch centred
 * horizontally, and previous/next arrows at the right. The layout methods only store insets and
 * offsets and then call place(), which turns them into positions for the current size; resizeEvent
 * calls place() too, so callers set the orientation and module first and the geometry follows. A
 * choice in the switch reaches the bar as selectSegment, which marks it and emits segmentChanged.
 */
#include "AppToolbar.h"

#include "Button.h"
#include "Image.h"
#include "Localization.h"

#include <QMouseEvent>

#include <algorithm>
#include <QPainter>

namespace {

constexpr int kButtonSize = 24;
constexpr int kSegmentWidth = 240;
constexpr int kSegmentHeight = 24;

// Every arrow has a fixed 24 by 24 size and a clear background, so only its image shows over the
// bar's own paint.
Button *arrowButton(const QString &picture, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setImage(Image::named(picture));
    button->setBackgroundColor(Qt::transparent);
    button->setFixedSize(kButtonSize, kButtonSize);
    return button;
}

// Two segments side by side: the chosen one white with black text, the
// other clear with white text, in a white frame.
class SegmentControl : public QWidget
{
public:
    // The control never changes its own selection on a click; it reports the index through
    // `chosen`, and the toolbar marks it back with setSelected.
    SegmentControl(const QStringList &titles, QWidget *parent)
        : QWidget(parent)
        , m_titles(titles)
    { }

    int selected() const { return m_selected; }
    void setSelected(int segment)
    {
        m_selected = segment;
        update();
    }
    // Called with the index under a mouse release; unset means clicks do nothing.
    std::function<void(int)> chosen;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        // Inset by half a pixel so the one-pixel frame and divider strokes fall on pixel centres;
        // each part is then frame width over count, e.g. 239 / 2 = 119.5 for the 240-wide control.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double half = frame.width() / m_titles.size();
        // Opaque: the page's web view runs under the bar.
        painter.fillRect(rect(), QColor(15, 27, 40));
        for (int i = 0; i < m_titles.size(); ++i) {
            const QRectF part(frame.left() + i * half, frame.top(), half, frame.height());
            if (i == m_selected)
                painter.fillRect(part, Qt::white);
            painter.setPen(i == m_selected ? Qt::black : Qt::white);
            painter.drawText(part, Qt::AlignCenter, m_titles[i]);
        }
        painter.setPen(Qt::white);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 4, 4);
        for (int i = 1; i < m_titles.size(); ++i)
            painter.drawLine(QPointF(frame.left() + i * half, frame.top()),
                QPointF(frame.left() + i * half, frame.bottom()));
    }

    // The index is the release's x scaled by the count over the width, e.g. x = 130 on 240 wide
    // with two titles gives 260 / 240 = 1; x at or past the width gives 2 and is dropped by the
    // bound check. qMax guards a zero width.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int segment = int(event->position().x() * m_titles.size() / qMax(1, width()));
        if (segment >= 0 && segment < m_titles.size() && chosen)
            chosen(segment);
    }

private:
    QStringList m_titles;
    // Starts on the second segment, match play.
    int m_selected = 1;
};

} // namespace

AppToolbar::AppToolbar(QWidget *parent)
    : QWidget(parent)
{
    auto *segment = new SegmentControl({ Localization::text(QStringLiteral("242-ButtonStrokePlay")),
                                           Localization::text(QStringLiteral("243-ButtonMatchPlay")) },
        this);
    segment->setFixedSize(kSegmentWidth, kSegmentHeight);
    // Routed through selectSegment so the drawn selection and the signal stay in step.
    segment->chosen = [this](int chosen) { selectSegment(chosen); };
    m_segment = segment;

    m_nextButton = arrowButton(QStringLiteral("arrow_Next"), this);
    m_prevButton = arrowButton(QStringLiteral("arrow_Prev"), this);
    m_backButton = arrowButton(QStringLiteral("arrow_left_blue"), this);
    // The arrow alone reads as "previous rule": the back button names where
    // it goes, as the screen's back title does.
    const QString back = Localization::text(QStringLiteral("253-ButtonBack"));
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setTitle(back);
    m_backButton->setTitleColor(QColor(0, 122, 255));
    m_backButton->setAccessibleName(back);
    m_backButton->setToolTip(back);
    connect(m_nextButton, &QAbstractButton::clicked, this, &AppToolbar::nextAction);
    connect(m_prevButton, &QAbstractButton::clicked, this, &AppToolbar::prevAction);
    connect(m_backButton, &QAbstractButton::clicked, this, &AppToolbar::backAction);
    // Sets the portrait, non-tips values (segment offset 25, back and next insets 16) and places
    // the children for the current size.
    changeSubviewsLayout(false);
}

void AppToolbar::setEnablePrev(bool enable)
{
    m_prevShown = enable;
    m_prevButton->setVisible(enable);
}

void AppToolbar::setEnableNext(bool enable)
{
    m_nextShown = enable;
    m_nextButton->setVisible(enable);
}

bool AppToolbar::isSegmentVisible() const
{
    return m_segmentShown;
}

bool AppToolbar::isPrevVisible() const
{
    return m_prevShown;
}

bool AppToolbar::isNextVisible() const
{
    return m_nextShown;
}

void AppToolbar::setGameTypeSegment(int segment)
{
    // Any value but 0 selects the second segment.
    static_cast<SegmentControl *>(m_segment)->setSelected(segment == 0 ? 0 : 1);
}

int AppToolbar::gameTypeSegment() const
{
    return static_cast<SegmentControl *>(m_segment)->selected();
}

void AppToolbar::selectSegment(int segment)
{
    setGameTypeSegment(segment);
    Q_EMIT segmentChanged(segment);
}

void AppToolbar::setRuleBar(int module)
{
    // Other modules leave m_background as it is; module 0 sets the same colour the field starts
    // with.
    if (module != 0)
        return;
    m_background = QColor(30, 54, 81);
    update();
}

void AppToolbar::changeSubviewsLayout(bool tipsModule)
{
    // In landscape the segment sits on the centre line and the back button moves in to 48; in
    // portrait the segment drops 25 below the centre. Tips move the arrows with the segment; other
    // modules move only the next inset.
    m_segmentOffset = m_landscape ? 0 : 25;
    m_backInset = m_landscape ? 48 : 16;
    if (tipsModule)
        m_nextOffset = m_landscape ? 0 : 25;
    else
        m_nextInset = m_landscape ? 48 : 16;
    place();
}

void AppToolbar::adjustToobar(bool tipsModule)
{
    // Tips hide the switch and pull the arrows in to 48 whatever the orientation; other modules
    // use 16.
    m_segmentShown = !tipsModule;
    m_segment->setVisible(!tipsModule);
    m_nextInset = tipsModule ? 48 : 16;
    if (tipsModule)
        m_nextOffset = m_landscape ? 0 : 25;
    place();
}

void AppToolbar::place()
{
    if (!m_backButton)
        return; // still being built
    // Each child is centred on the bar's middle plus its offset: in a 90-high portrait bar the
    // segment's top is 45 + 25 - 12 = 58 and the buttons' top is 45 - 12 = 33.
    const int centreY = height() / 2;
    m_segment->move((width() - kSegmentWidth) / 2, centreY + m_segmentOffset - kSegmentHeight / 2);
    const int buttonY = centreY + m_nextOffset - kButtonSize / 2;
    m_nextButton->move(width() - m_nextInset - kButtonSize, buttonY);
    // Previous sits 8 to the left of next, whether or not either is visible.
    m_prevButton->move(m_nextButton->x() - 8 - kButtonSize, buttonY);
    // As wide as arrow and title need, up to the first thing beside it: the
    // segment where it stands on the same height (in portrait it sits lower),
    // else the arrows (the title elides beyond that).
    const QRect segment = m_segment->geometry();
    // A vertical overlap test, with QRect::bottom() one short of top plus height: in portrait 33 +
    // 24 = 57 is not past the segment's top 58, so the arrows bound the back button; in a 30-high
    // landscape bar both start at 3 and the segment bounds it.
    const bool besideSegment
        = !m_segment->isHidden() && buttonY < segment.bottom() && buttonY + kButtonSize > segment.top();
    const int limit = besideSegment ? segment.left() : m_prevButton->x();
    // The title's natural width, at least one button wide and at most the room up to the limit
    // less the inset and an 8 gap, e.g. segment left 280 with inset 48 allows 224; max keeps the
    // clamp's bounds ordered when space runs out.
    m_backButton->setFixedWidth(std::clamp(
        m_backButton->sizeHint().width(), kButtonSize, std::max(kButtonSize, limit - m_backInset - 8)));
    m_backButton->move(m_backInset, buttonY);
}

void AppToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AppToolbar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    // Black at half opacity over the background colour.
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}
