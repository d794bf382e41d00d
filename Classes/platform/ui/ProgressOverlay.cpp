/*
 * A child widget of the covered view, kept the size of the view's rect by a ResizeWatcher. It
 * paints a translucent dim over all of the view and a darker rounded box in the middle. The box is
 * 160 wide, and 100 tall without text or 130 with it. resizeEvent and paintEvent use the same
 * formula, so the spinner and label stay inside the painted box. Overlays are found as direct
 * children of the view, and hideOverlay() marks one with a property so overlaysOn() skips it
 * before its deferred deletion.
 */
#include "ProgressOverlay.h"

#include "ActivityIndicator.h"
#include "Fonts.h"
#include "ResizeWatcher.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

ProgressOverlay::ProgressOverlay(QWidget *view)
    : QWidget(view)
{
    setObjectName(QStringLiteral("ProgressOverlay"));
    m_spinner = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, this);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(Fonts::boldSystem(16));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    // The watcher is a child of the overlay, so the watch ends when the overlay is deleted.
    ResizeWatcher::watch(view, this, [this](const QRect &area) { setGeometry(area); });
    setGeometry(view->rect());
    m_spinner->startAnimating();
}

ProgressOverlay *ProgressOverlay::showOn(QWidget *view, const QString &text, Input input)
{
    if (!view)
        return nullptr;
    auto *overlay = new ProgressOverlay(view);
    overlay->setText(text);
    // Qt passes a click by a widget so marked, and by all it holds, on to
    // what lies beneath.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, input == Input::PassesThrough);
    overlay->show();
    overlay->raise();
    return overlay;
}

QList<ProgressOverlay *> ProgressOverlay::overlaysOn(QWidget *view)
{
    QList<ProgressOverlay *> result;
    if (!view)
        return result;
    for (QObject *child : view->children()) {
        auto *overlay = qobject_cast<ProgressOverlay *>(child);
        if (overlay && !overlay->property("pinloreHiding").toBool())
            result.append(overlay);
    }
    return result;
}

void ProgressOverlay::setText(const QString &text)
{
    m_label->setText(text);
    m_label->setVisible(!text.isEmpty());
    // Runs the layout at once: showing or hiding the label changes the box height, and no resize
    // event follows.
    resizeEvent(nullptr);
}

void ProgressOverlay::hideOverlay()
{
    setProperty("pinloreHiding", true);
    hide();
    deleteLater();
}

void ProgressOverlay::resizeEvent(QResizeEvent *)
{
    const QSize box(160, m_label->isVisible() ? 130 : 100);
    const QPoint origin((width() - box.width()) / 2, (height() - box.height()) / 2);
    // A 400 by 300 view with text puts the box at (120, 85), the 37-pixel spinner at (181, 109),
    // and the label at (128, 155), 144 wide.
    m_spinner->setGeometry(origin.x() + (box.width() - 37) / 2, origin.y() + 24, 37, 37);
    m_label->setGeometry(origin.x() + 8, origin.y() + 70, box.width() - 16, 50);
}

void ProgressOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Alpha 60 dims the whole view lightly; the box's alpha 190 is nearly opaque.
    painter.fillRect(rect(), QColor(0, 0, 0, 60));
    const QSize box(160, m_label->isVisible() ? 130 : 100);
    QPainterPath path;
    path.addRoundedRect(
        QRectF(QPointF((width() - box.width()) / 2.0, (height() - box.height()) / 2.0), box), 10, 10);
    painter.fillPath(path, QColor(0, 0, 0, 190));
}
