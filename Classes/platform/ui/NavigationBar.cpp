#include "NavigationBar.h"

#include "BarButtonItem.h"
#include "FocusMarkedButton.h"
#include "Fonts.h"
#include "Localization.h"
#include "NavigationItem.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    m_left = new QWidget(this);
    m_right = new QWidget(this);
    for (QWidget *box : { m_left, m_right }) {
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->setSpacing(4);
    }
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Fonts::boldSystem(17));
    setAttribute(Qt::WA_OpaquePaintEvent);
    rebuild();
}

void NavigationBar::setItems(NavigationItem *top, NavigationItem *back)
{
    if (m_top)
        disconnect(m_top, nullptr, this, nullptr);
    if (m_back)
        disconnect(m_back, nullptr, this, nullptr);
    m_top = top;
    m_back = back;
    if (top)
        connect(top, &NavigationItem::changed, this, &NavigationBar::rebuild);
    if (back)
        connect(back, &NavigationItem::changed, this, &NavigationBar::rebuild);
    rebuild();
}

void NavigationBar::setBarStyle(BarStyle style)
{
    m_barStyle = style;
    rebuild();
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    m_barTint = color;
    rebuild();
}

void NavigationBar::setTintColor(const QColor &color)
{
    m_tint = color;
    rebuild();
}

void NavigationBar::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    rebuild();
}

QString NavigationBar::titleText() const
{
    return m_title->isVisible() || !m_titleView ? m_fullTitle : QString();
}

void NavigationBar::rebuild()
{
    BarButtonItem::clearRow(static_cast<QHBoxLayout *>(m_left->layout()));
    BarButtonItem::clearRow(static_cast<QHBoxLayout *>(m_right->layout()));
    if (m_titleView && (!m_top || m_top->titleView() != m_titleView)) {
        m_titleView->hide();
        m_titleView->setParent(nullptr);
    }
    m_titleView = nullptr;
    m_backButton = nullptr;

    const QColor titleColor = m_titleColor.isValid()
        ? m_titleColor
        : (m_barStyle == BarStyle::Black ? QColor(Qt::white) : QColor(Qt::black));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, titleColor);
    m_title->setPalette(palette);

    if (m_top) {
        QList<BarButtonItem *> left = m_top->leftBarButtonItems();
        if (left.isEmpty() && m_back && !m_top->hidesBackButton()) {
            const QString backTitle = !m_back->backButtonTitle().isEmpty()
                ? m_back->backButtonTitle()
                : (m_back->title().isEmpty() ? Localization::text(QStringLiteral("Back")) : m_back->title());
            auto *button = new FocusMarkedButton<QToolButton>(m_left);
            button->setAutoRaise(true);
            button->setFont(Fonts::system(17));
            // A long title of the screen below (a club's name) ends in "…"
            // within a third of the bar, leaving room for this screen's title.
            const int room = std::max(width(), 320) / 3;
            button->setText(QStringLiteral("\u2039 ")
                + QFontMetrics(button->font()).elidedText(backTitle, Qt::ElideRight, room));
            button->setToolTip(backTitle);
            button->setStyleSheet(
                QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                    .arg(m_tint.name()));
            connect(button, &QToolButton::clicked, this, &NavigationBar::backRequested);
            m_left->layout()->addWidget(button);
            // Shown now, so that the row's size (and the title's place) counts it.
            button->show();
            m_backButton = button;
        } else {
            BarButtonItem::fillRow(static_cast<QHBoxLayout *>(m_left->layout()), left, m_tint, m_left);
        }
        BarButtonItem::fillRow(
            static_cast<QHBoxLayout *>(m_right->layout()), m_top->rightBarButtonItems(), m_tint, m_right);
        m_titleView = m_top->titleView();
        m_fullTitle = m_top->title();
    } else {
        m_fullTitle.clear();
    }
    if (m_titleView) {
        m_titleView->setParent(this);
        m_titleView->show();
        m_title->hide();
    } else {
        m_title->show();
    }
    placeTitle();
    update();
}

void NavigationBar::placeTitle()
{
    const int leftWidth = m_left->sizeHint().width();
    const int rightWidth = m_right->sizeHint().width();
    m_left->setGeometry(0, 0, leftWidth, height());
    m_right->setGeometry(width() - rightWidth, 0, rightWidth, height());
    // The title sits in the middle of the bar while it fits there; a longer
    // one moves into the room the button rows leave, and is shortened with an
    // ellipsis to that room rather than running under the buttons.
    const int freeLeft = leftWidth;
    const int freeWidth = std::max(0, width() - rightWidth - leftWidth);
    const QFontMetrics metrics(m_title->font());
    const QString shown = metrics.elidedText(m_fullTitle, Qt::ElideRight, freeWidth);
    const int titleWidth = std::min(metrics.horizontalAdvance(shown), freeWidth);
    const int centred = (width() - titleWidth) / 2;
    const int left = std::clamp(centred, freeLeft, freeLeft + freeWidth - titleWidth);
    m_title->setText(shown);
    m_title->setGeometry(left, 0, titleWidth, height());
    if (m_titleView) {
        const QSize size = m_titleView->size().isEmpty() ? m_titleView->sizeHint() : m_titleView->size();
        m_titleView->setGeometry(QRect(QPoint(0, 0), size.boundedTo(QSize(width(), height())))
                                     .translated((width() - std::min(size.width(), width())) / 2,
                                         (height() - std::min(size.height(), height())) / 2));
    }
}

bool NavigationBar::event(QEvent *event)
{
    // The button rows have no layout above them: a button shown after the
    // rebuild (new buttons show on the next event loop pass) or a custom view
    // that changes its size only reaches us as a layout request.
    if (event->type() == QEvent::LayoutRequest)
        placeTitle();
    return QWidget::event(event);
}

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTitle();
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background = m_barTint.isValid()
        ? m_barTint
        : (m_barStyle == BarStyle::Black ? QColor(Qt::black) : QColor(247, 247, 247));
    painter.fillRect(rect(), background);
    // The hairline as a one-row fill: a translucent line is drawn pixel by
    // pixel, which has Qt start its drawing threads for the window's first
    // paint.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 60));
}
