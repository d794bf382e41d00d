#include "AppToolbar.h"

#include "Button.h"
#include "Image.h"
#include "Localization.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kButtonSize = 24;
constexpr int kSegmentWidth = 240;
constexpr int kSegmentHeight = 24;

Button *arrowButton(const QString &picture, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setImage(Image::named(picture));
    button->setBackgroundColor(Qt::transparent);
    button->setFixedSize(kButtonSize, kButtonSize);
    return button;
}

QPushButton *segmentButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setCheckable(true);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px "
                                         "solid white; padding: 0 6px; font-size: 12px; }"
                                         "QPushButton:checked { color: black; background: white; }"));
    return button;
}

} // namespace

AppToolbar::AppToolbar(QWidget *parent)
    : QWidget(parent)
{
    m_segment = new QWidget(this);
    auto *row = new QHBoxLayout(m_segment);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_stroke = segmentButton(Localization::text(QStringLiteral("242-ButtonStrokePlay")), m_segment);
    m_match = segmentButton(Localization::text(QStringLiteral("243-ButtonMatchPlay")), m_segment);
    row->addWidget(m_stroke);
    row->addWidget(m_match);
    m_segment->setFixedSize(kSegmentWidth, kSegmentHeight);
    m_match->setChecked(true);
    connect(m_stroke, &QPushButton::clicked, this, [this] { selectSegment(0); });
    connect(m_match, &QPushButton::clicked, this, [this] { selectSegment(1); });

    m_nextButton = arrowButton(QStringLiteral("arrow_Next"), this);
    m_prevButton = arrowButton(QStringLiteral("arrow_Prev"), this);
    m_backButton = arrowButton(QStringLiteral("arrow_left_blue"), this);
    connect(m_nextButton, &QAbstractButton::clicked, this, &AppToolbar::nextAction);
    connect(m_prevButton, &QAbstractButton::clicked, this, &AppToolbar::prevAction);
    connect(m_backButton, &QAbstractButton::clicked, this, &AppToolbar::backAction);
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
    m_stroke->setChecked(segment == 0);
    m_match->setChecked(segment != 0);
}

int AppToolbar::gameTypeSegment() const
{
    return m_stroke->isChecked() ? 0 : 1;
}

void AppToolbar::selectSegment(int segment)
{
    setGameTypeSegment(segment);
    Q_EMIT segmentChanged(segment);
}

void AppToolbar::setRuleBar(int module)
{
    if (module != 0)
        return;
    m_background = QColor(30, 54, 81);
    update();
}

void AppToolbar::changeSubviewsLayout(bool tipsModule)
{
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
    const int centreY = height() / 2;
    m_segment->move((width() - kSegmentWidth) / 2, centreY + m_segmentOffset - kSegmentHeight / 2);
    const int buttonY = centreY + m_nextOffset - kButtonSize / 2;
    m_nextButton->move(width() - m_nextInset - kButtonSize, buttonY);
    m_prevButton->move(m_nextButton->x() - 8 - kButtonSize, buttonY);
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
