/*
 * Builds one list row: a content view holding a picture and a text and detail label, plus a Delete
 * button and a round delete control that start hidden. Each setter stores its flag and then calls
 * layoutContent, update, or both. layoutContent narrows the content view from the left for the
 * delete control and from the right for the revealed Delete button or the accessory, and for the
 * grip. paintEvent draws the accessory and grip in exactly the strips that layoutContent left
 * free. A left-button press followed by a release inside the row becomes the tapped signal.
 */
#include "TableViewCell.h"

#include "FocusMark.h"
#include "Fonts.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
// Strip kept free at the right for the accessory; paintEvent centres the arrow or check 4 px in
// from the right edge of this strip.
constexpr int kAccessoryWidth = 34;
// The revealed Delete button fills this width at full row height, in place of the accessory strip.
constexpr int kDeleteWidth = 74;
constexpr int kGripWidth = 40;
// Column at the left for the round delete control; the content view starts here while the control
// is shown.
constexpr int kDeleteControlWidth = 38;
} // namespace

TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier)
{
    m_content = new QWidget(this);
    m_image = new ImageView(m_content);
    m_image->hide();
    // Rows show names from outside (clubs, players): never as markup, and
    // ending in "…" where the row is too narrow.
    m_text = new Label(m_content);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Fonts::system(17));
    m_detail = new Label(m_content);
    m_detail->setTextFormat(Qt::PlainText);
    // Subtitle puts a smaller detail line under the text; the other styles use the text's size.
    m_detail->setFont(Fonts::system(style == Style::Subtitle ? 12 : 17));
    QPalette detailPalette = m_detail->palette();
    detailPalette.setColor(
        QPalette::WindowText, style == Style::Value1 ? QColor(142, 142, 147) : QColor(Qt::black));
    m_detail->setPalette(detailPalette);
    m_detail->setAlignment(
        style == Style::Value1 ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    // Default shows no detail, and layoutContent gives the detail label no frame in that style.
    m_detail->setVisible(style != Style::Default);
    m_delete = new QPushButton(Localization::text(QStringLiteral("Delete")), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(255,59,48); color: white; border: none; }"));
    m_delete->hide();
    // The cell never removes itself; it only reports the click to whoever listens.
    connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT deleteRequested(this); });
    // A red disc with a white bar, as a phone draws it while a list edits.
    m_deleteControl = new QPushButton(QStringLiteral("\u2212"), this);
    m_deleteControl->setObjectName(QStringLiteral("deleteControl"));
    m_deleteControl->setAccessibleName(Localization::text(QStringLiteral("Delete")));
    m_deleteControl->setFocusPolicy(Qt::NoFocus);
    m_deleteControl->setStyleSheet(QStringLiteral("QPushButton { background: rgb(255,59,48); color: white; "
                                                  "border: none; border-radius: 11px; font-weight: bold; }"));
    m_deleteControl->hide();
    // Only a signal: the listener decides what follows.
    connect(m_deleteControl, &QPushButton::clicked, this, [this] { Q_EMIT deleteControlClicked(this); });
}

void TableViewCell::setAccessoryType(Accessory accessory)
{
    m_accessory = accessory;
    // The accessory changes the width kept at the right, unless a revealed Delete button already
    // takes that strip.
    layoutContent();
    update();
}

void TableViewCell::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

// Virtual, and the mouse handlers go through it, so an override also sees highlights from taps.
void TableViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void TableViewCell::setFocusMarked(bool marked)
{
    // An unchanged mark costs no repaint.
    if (marked == m_focusMarked)
        return;
    m_focusMarked = marked;
    update();
}

void TableViewCell::setEditing(bool editing, bool canDelete)
{
    m_editing = editing;
    m_canDelete = canDelete;
    // The round control shows only while editing a row that may be deleted.
    m_deleteControl->setVisible(editing && canDelete);
    // A row that may no longer be deleted also loses a revealed Delete button, which keeps the
    // rule that setDeleteRevealed enforces.
    if (!canDelete)
        m_revealed = false;
    m_delete->setVisible(m_revealed);
    layoutContent();
    update();
}

void TableViewCell::setDeleteRevealed(bool revealed)
{
    // A row without delete permission never reveals: with m_canDelete false, true becomes false,
    // and if nothing was revealed the method returns before any layout.
    revealed = revealed && m_canDelete;
    if (revealed == m_revealed)
        return;
    m_revealed = revealed;
    m_delete->setVisible(revealed);
    layoutContent();
    update();
}

void TableViewCell::setShowsReorderControl(bool shows)
{
    m_reorder = shows;
    layoutContent();
    update();
}

void TableViewCell::setSeparatorVisible(bool visible)
{
    m_separator = visible;
    update();
}

void TableViewCell::prepareForReuse()
{
    m_highlighted = false;
    m_pressed = false;
    m_revealed = false;
    m_delete->hide();
}

void TableViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Frames depend on the width, so they are recomputed after each resize.
    layoutContent();
}

void TableViewCell::layoutContent()
{
    // right starts at the full width and loses each strip reserved at the right.
    int right = width();
    int contentLeft = 0;
    // isHidden, not isVisible: a cell told to edit before it is on screen
    // must place its delete control all the same.
    if (!m_deleteControl->isHidden()) {
        constexpr int side = 22;
        // A 22 px disc centred in the 38 px column and moved 4 px right: x = (38 - 22) / 2 + 4 =
        // 12, vertically centred.
        m_deleteControl->setGeometry((kDeleteControlWidth - side) / 2 + 4, (height() - side) / 2, side, side);
        contentLeft = kDeleteControlWidth;
    }
    // Delete and accessory never both take space: at width 320, a revealed Delete leaves right at
    // 246, and an accessory alone leaves 286.
    if (!m_delete->isHidden()) {
        m_delete->setGeometry(width() - kDeleteWidth, 0, kDeleteWidth, height());
        right -= kDeleteWidth;
    } else if (m_accessory != Accessory::None) {
        right -= kAccessoryWidth;
    }
    // A revealed Delete button takes the grip's place, as on a phone.
    if (m_editing && m_reorder && !m_revealed)
        right -= kGripWidth;
    // std::max keeps the width at zero, never negative, when a narrow cell has less room than its
    // strips.
    m_content->setGeometry(contentLeft, 0, std::max(0, right - contentLeft), height());
    const int h = height();
    int left = 15;
    // The picture is square, the row height less 8, at most 40: in a 44 px row it is 36 px, and
    // the text starts at 15 + 36 + 12 = 63.
    if (!m_image->image().isNull()) {
        const int side = std::min(h - 8, 40);
        m_image->setGeometry(left, (h - side) / 2, side, side);
        m_image->show();
        left += side + 12;
    } else {
        m_image->hide();
    }
    // The text keeps an 8 px margin before the content view's right edge.
    const int textWidth = std::max(0, m_content->width() - left - 8);
    switch (m_style) {
    case Style::Default:
        m_text->setGeometry(left, 0, textWidth, h);
        break;
    case Style::Subtitle:
        // Text sits just above the middle and detail just below: for h = 44, the text runs from 0
        // to 22 and the detail from 22 to 40.
        m_text->setGeometry(left, h / 2 - 22, textWidth, 22);
        m_detail->setGeometry(left, h / 2, textWidth, 18);
        break;
    case Style::Value1:
        // Halves of an odd width give the extra pixel to the detail: 201 becomes 100 and 101.
        m_text->setGeometry(left, 0, textWidth / 2, h);
        m_detail->setGeometry(left + textWidth / 2, 0, textWidth - textWidth / 2, h);
        break;
    }
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Background first, then the grey highlight over it, except for selection style None.
    painter.fillRect(rect(), m_background);
    if (m_highlighted && m_selectionStyle != SelectionStyle::None)
        painter.fillRect(rect(), QColor(217, 217, 217));
    painter.setRenderHint(QPainter::Antialiasing);
    // Centre of the accessory strip: at width 320, cx = 320 - 17 - 4 = 299.
    const int cx = width() - kAccessoryWidth / 2 - 4;
    const int cy = height() / 2;
    // Same rule as layoutContent: a revealed Delete button covers the accessory, so it is not
    // drawn.
    if (m_delete->isHidden()) {
        if (m_accessory == Accessory::DisclosureIndicator) {
            painter.setPen(QPen(QColor(199, 199, 204), 2));
            painter.drawPolyline(
                QPolygon({ QPoint(cx - 3, cy - 6), QPoint(cx + 3, cy), QPoint(cx - 3, cy + 6) }));
        } else if (m_accessory == Accessory::Checkmark) {
            painter.setPen(QPen(QColor(0, 122, 255), 2));
            painter.drawPolyline(
                QPolygon({ QPoint(cx - 6, cy), QPoint(cx - 2, cy + 5), QPoint(cx + 6, cy - 6) }));
        }
    }
    if (m_editing && m_reorder && !m_revealed) {
        // Three short lines: the row can be dragged.
        const int gripX = m_content->geometry().right() + 1 + kGripWidth / 2;
        painter.setPen(QPen(QColor(199, 199, 204), 2));
        for (int dy : { -6, 0, 6 })
            painter.drawLine(gripX - 9, cy + dy, gripX + 9, cy + dy);
    }
    if (m_separator) {
        // Antialiasing off keeps the 1 px line sharp; it starts at 15 to line up with the text
        // inset.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QColor(200, 199, 204));
        painter.drawLine(15, height() - 1, width(), height() - 1);
    }
    // Drawn last so that it lies over everything else.
    if (m_focusMarked)
        FocusMark::paint(painter, rect());
}

void TableViewCell::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts a press; m_pressed makes a release without that press do
    // nothing.
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    setHighlighted(true);
}

void TableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    setHighlighted(false);
    // A release outside the row drops the highlight without a tap, so dragging off cancels.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped(this);
}
