/*
 * A near-black overlay over its parent, built once and refilled by updateContent from the public
 * sInfo and sAdditionalInfo. updateContent shows or hides the labels and Next, lays them out and
 * hands the keys to Next through the FocusFence. layoutContent runs again on every resize, and the
 * parent's resizes are followed through the event filter. Next runs btnLogo_Click, which picks one
 * of the delegate's two calls by isBeforeSignature. Set the fields, then call updateContent.
 */
#include "DarkScreenView.h"

#include "Button.h"
#include "DocumentTexts.h"
#include "FocusFence.h"
#include "Fonts.h"
#include "Image.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Next is a square 125 wide whose centre sits 150 above the bottom edge.
constexpr int kButtonSide = 125;
constexpr int kButtonAboveBottom = 150;
constexpr double kOpacity = 0.9;

// A large bold wrapped label in the given colour that lets clicks through to the overlay.
QLabel *whiteLabel(QWidget *parent, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::boldSystem(25));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

DarkScreenView::DarkScreenView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DarkScreenView"));
    m_fence = new FocusFence(this);
    m_info = whiteLabel(this, Qt::white);
    m_info->setObjectName(QStringLiteral("darkScreenInfo"));
    m_additional = whiteLabel(this, Qt::red);
    m_additional->setObjectName(QStringLiteral("darkScreenAdditionalInfo"));
    m_next = new Button(this);
    m_next->setObjectName(QStringLiteral("darkScreenNext"));
    m_next->setAccessibleName(DocumentTexts::text(QStringLiteral("284-ButtonNext")));
    // The packaged "weiter", touched or not.
    const QPixmap next = Image::named(QStringLiteral("weiter"));
    m_next->setImage(next);
    m_next->setImage(next, Button::Highlighted);
    connect(m_next, &Button::clicked, this, [this] { btnLogo_Click(); });
    m_caption = whiteLabel(this, Qt::white);
    m_caption->setText(DocumentTexts::text(QStringLiteral("284-ButtonNext")));
    m_caption->setAlignment(Qt::AlignCenter);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    // Runs with empty texts, so Next, its caption and the red text start hidden.
    updateContent();
}

void DarkScreenView::updateContent()
{
    m_info->setText(sInfo);
    m_next->setVisible(!sInfo.isEmpty());
    m_caption->setVisible(!sInfo.isEmpty());
    m_additional->setText(sAdditionalInfo);
    m_additional->setVisible(!sAdditionalInfo.isEmpty());
    layoutContent();
    // The overlay covers the screen: Return (or Space) presses its Next.
    if (m_next->isVisibleTo(this))
        m_fence->takeKeys(m_next);
}

void DarkScreenView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_next->isVisibleTo(this))
        m_fence->takeKeys(m_next);
}

bool DarkScreenView::focusNextPrevChild(bool next)
{
    return m_fence->focusNextPrevChild(next);
}

// Does nothing without a delegate.
void DarkScreenView::btnLogo_Click()
{
    if (!delegate)
        return;
    if (isBeforeSignature)
        delegate->hide_DarkScreen_Show_SignatureView();
    else
        delegate->hide_DarkScreen_Show_Scorecard();
}

// With the instruction alone, it is centred in the room above Next, at least 10 from the top. With
// the red text too, the space left over becomes three equal gaps. Example: height 800, instruction
// 100 high, red text 60 high: room 615, gap 151, instruction at y 151, red text at y 402.
void DarkScreenView::layoutContent()
{
    const int w = width();
    const int textWidth = std::max(0, w - 20);
    // Heights are capped at the given most, and a label with no height-for-width counts as 0.
    const auto heightOf = [textWidth](QLabel *label, int most) {
        return std::min(most, label->heightForWidth(textWidth) > 0 ? label->heightForWidth(textWidth) : 0);
    };
    const int infoHeight = heightOf(m_info, 500);
    const int additionalHeight = m_additional->isVisible() ? heightOf(m_additional, 200) : 0;
    // The area above the Next control.
    const int room = height() - 185;
    if (!m_additional->isVisible()) {
        m_info->setGeometry(10, std::max(10, room / 2 - infoHeight / 2), textWidth, infoHeight);
    } else {
        const int gap = std::max(0, (room - infoHeight - additionalHeight) / 3);
        m_info->setGeometry(10, gap, textWidth, infoHeight);
        m_additional->setGeometry(10, infoHeight + 2 * gap, textWidth, additionalHeight);
    }
    const int buttonCentreY = height() - kButtonAboveBottom;
    // Example: width 400 and height 800 put Next at (138, 588) and its caption from y 713.
    m_next->setGeometry(w / 2 - kButtonSide / 2, buttonCentreY - kButtonSide / 2, kButtonSide, kButtonSide);
    // The caption's centre lies 25 points below the control.
    m_caption->setGeometry(w / 2 - kButtonSide / 2, m_next->geometry().bottom() + 1, kButtonSide, 50);
}

// Only follows the parent's size; the new size reaches layoutContent through resizeEvent.
bool DarkScreenView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DarkScreenView::paintEvent(QPaintEvent *)
{
    // Black at 90% opacity over the whole overlay.
    QPainter painter(this);
    QColor black(Qt::black);
    black.setAlphaF(kOpacity);
    painter.fillRect(rect(), black);
}

void DarkScreenView::mousePressEvent(QMouseEvent *event)
{
    // Touches on the overlay go nowhere.
    event->accept();
}

void DarkScreenView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}
