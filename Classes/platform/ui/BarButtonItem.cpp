/*
 * Turns bar items into widgets and back. fillRow walks a list of items and, by kind, adds fixed
 * spacing, a stretch, a borrowed custom view (marked with a dynamic property) or a freshly made
 * button. clearRow drains the row again: custom views are detached and made buttons are deleted
 * later. A made button is the local tool button below, drawn in the item's tint or the bar's; its
 * click calls trigger, which emits triggered and then runs the action. Every setter here stores
 * the value and emits changed.
 */
#include "BarButtonItem.h"

#include "FocusMarkedButton.h"
#include "Fonts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {

// A bar's button: its title (and picture) in the bar's tint on nothing, a
// faded grey when disabled, 6 points of room at either side. Drawn here
// rather than by a style sheet, which would load Qt's style sheet engine
// for the first screen's bar.
class BarButton : public QToolButton
{
public:
    // The tint is fixed for the button's life; a tint change reaches the screen only through a new
    // button from makeWidget.
    BarButton(const QColor &tint, QWidget *parent)
        : QToolButton(parent)
        , m_tint(tint)
    { }

    QSize sizeHint() const override
    {
        // As a tool button measures its content: the picture, 4 points, and
        // the title with a space's room at either end.
        int width = 0;
        int height = 0;
        // The picture counts unless the style is text only.
        if (toolButtonStyle() != Qt::ToolButtonTextOnly) {
            width = iconSize().width();
            height = iconSize().height();
        }
        if (toolButtonStyle() != Qt::ToolButtonIconOnly) {
            const QFontMetrics metrics = fontMetrics();
            const QSize title = metrics.size(Qt::TextShowMnemonic, text())
                + QSize(2 * metrics.horizontalAdvance(QLatin1Char(' ')), 0);
            // Beside the picture the width is picture, gap and title: a 24-point picture and a
            // 40-point title give 68, and the return adds 12 + 3 for 83. Any other style with a
            // title takes the title's width alone.
            width = toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? width + 4 + title.width()
                                                                      : title.width();
            height = std::max(height, title.height());
        }
        // The 3 points a style sheet adds to a tool button, which the bars
        // were laid out with.
        return { width + 2 * kRoom + 3, height + 3 };
    }
    // The minimum equals the hint, so a crowded row cannot squeeze the button below its content.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The same 6 points at either side that sizeHint adds.
        QRect titleArea = rect().adjusted(kRoom, 0, -kRoom, 0);
        int alignment = Qt::AlignCenter;
        if (toolButtonStyle() != Qt::ToolButtonTextOnly && !icon().isNull()) {
            QRect pictureArea = titleArea;
            if (toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
                // The picture takes its own width plus the 4-point gap, and the title starts just
                // after it, left-aligned; in other styles both are centred in the whole area.
                pictureArea.setWidth(iconSize().width() + 4);
                titleArea.setLeft(pictureArea.right() + 1);
                alignment = Qt::AlignLeft | Qt::AlignVCenter;
            }
            // The pixmap is chosen by the enabled state, so the faded Disabled copy that
            // makeWidget registers is the one drawn.
            const QPixmap picture = icon().pixmap(
                iconSize(), devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
            style()->drawItemPixmap(&painter, pictureArea, Qt::AlignCenter, picture);
        }
        if (toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        // Disabled titles are mid grey with alpha 160 rather than the tint.
        painter.setPen(isEnabled() ? m_tint : QColor(128, 128, 128, 160));
        painter.drawText(titleArea, alignment | Qt::TextShowMnemonic | Qt::TextHideMnemonic, text());
    }

private:
    static constexpr int kRoom = 6;
    QColor m_tint;
};

} // namespace

// Only for spaces and custom views, through the static makers.
BarButtonItem::BarButtonItem(Kind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{ }

BarButtonItem::BarButtonItem(const QString &title, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_action(std::move(action))
{ }

BarButtonItem::BarButtonItem(const QPixmap &image, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_image(image)
    , m_action(std::move(action))
{ }

// The width is kept as a double; fillRow truncates it, so 8.7 gives 8 points.
BarButtonItem *BarButtonItem::fixedSpace(double width, QObject *parent)
{
    auto *item = new BarButtonItem(Kind::FixedSpace, parent);
    item->m_width = width;
    return item;
}

BarButtonItem *BarButtonItem::flexibleSpace(QObject *parent)
{
    return new BarButtonItem(Kind::FlexibleSpace, parent);
}

BarButtonItem *BarButtonItem::customView(QWidget *view, QObject *parent)
{
    auto *item = new BarButtonItem(Kind::CustomView, parent);
    item->m_view = view;
    return item;
}

void BarButtonItem::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT changed();
}

void BarButtonItem::setImage(const QPixmap &image)
{
    m_image = image;
    Q_EMIT changed();
}

void BarButtonItem::setStyle(Style style)
{
    m_style = style;
    Q_EMIT changed();
}

void BarButtonItem::setTintColor(const QColor &color)
{
    m_tint = color;
    Q_EMIT changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    Q_EMIT changed();
}

void BarButtonItem::trigger()
{
    // A disabled item ignores taps and calls alike: no signal and no action.
    if (!m_enabled)
        return;
    Q_EMIT triggered(this);
    if (m_action)
        m_action();
}

QWidget *BarButtonItem::makeWidget(const QColor &barTint, QWidget *parent) const
{
    // The stored view may be null once that widget is gone, since it is held by a QPointer.
    if (m_kind == Kind::CustomView)
        return m_view;
    // Fixed and flexible spaces have no widget.
    if (m_kind != Kind::Button)
        return nullptr;
    // The item's own tint wins when it is valid; otherwise the bar's tint is used.
    auto *button = new FocusMarkedButton<BarButton>(m_tint.isValid() ? m_tint : barTint, parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setEnabled(m_enabled);
    // The Done style differs only in weight: bold 17 against regular 17.
    button->setFont(m_style == Style::Done ? Fonts::boldSystem(17) : Fonts::system(17));
    if (!m_image.isNull()) {
        // The style's own greying keeps a white picture white, so on a dark
        // bar a disabled button would look usable: it fades instead.
        QIcon icon(m_image);
        // The faded copy keeps the picture's size and pixel ratio, starts transparent and is drawn
        // at 35% opacity.
        QPixmap faded(m_image.size());
        faded.setDevicePixelRatio(m_image.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.35);
        painter.drawPixmap(0, 0, m_image);
        painter.end();
        icon.addPixmap(faded, QIcon::Disabled);
        button->setIcon(icon);
        // Each side is capped on its own: a 40×20 picture is shown at 30×20.
        button->setIconSize(m_image.size().boundedTo(QSize(30, 30)));
    }
    if (!m_title.isEmpty())
        button->setText(m_title);
    // A picture alone gives an icon-only button, a title alone a text-only one, and both give the
    // picture beside the title.
    button->setToolButtonStyle(m_image.isNull()
            ? Qt::ToolButtonTextOnly
            : (m_title.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon));
    // makeWidget is const, but the connection needs a mutable receiver. With the item as the
    // connection's context, the link ends when the item is destroyed.
    auto *self = const_cast<BarButtonItem *>(this);
    QObject::connect(button, &QToolButton::clicked, self, [self] { self->trigger(); });
    return button;
}

void BarButtonItem::fillRow(
    QHBoxLayout *row, const QList<BarButtonItem *> &items, const QColor &tint, QWidget *parent)
{
    for (BarButtonItem *item : items) {
        switch (item->kind()) {
        case Kind::FixedSpace:
            row->addSpacing(int(item->width()));
            break;
        case Kind::FlexibleSpace:
            row->addStretch(1);
            break;
        case Kind::CustomView:
            if (QWidget *view = item->view()) {
                // The property is how clearRow later tells a borrowed view from a made button.
                view->setProperty("pinloreCustomBarView", true);
                row->addWidget(view);
                view->show();
            }
            break;
        case Kind::Button: {
            QWidget *button = item->makeWidget(tint, parent);
            row->addWidget(button);
            // A hidden widget adds nothing to the row's size: the bar would
            // measure its sides without it and leave it no room.
            button->show();
            break;
        }
        }
    }
}

void BarButtonItem::clearRow(QHBoxLayout *row)
{
    // takeAt(0) until it returns null drains every entry, spacings and stretches included.
    while (QLayoutItem *entry = row->takeAt(0)) {
        if (QWidget *widget = entry->widget()) {
            widget->hide();
            // A borrowed view goes back without a parent, so the item's owner can reuse it.
            if (widget->property("pinloreCustomBarView").toBool())
                widget->setParent(nullptr);
            else
                widget->deleteLater();
        }
        // Only the layout entry is deleted here; its widget was handled above.
        delete entry;
    }
}
