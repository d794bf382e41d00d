/*
 * Tracks one current progress sheet in a guarded pointer. Showing a sheet makes it current;
 * finishing or destroying it empties the pointer, but only while the pointer still refers to that
 * sheet. The static setProgress reaches the current sheet from any thread by running on the main
 * queue and waiting.
 */
#include "ZRProgressSheet.h"

#include "MainQueue.h"

#include <QPainter>
#include <QProgressBar>

#include <mutex>

namespace {

// The current sheet; read on any thread, used on the main thread only.
std::mutex g_mutex;
QPointer<ZRProgressSheet> g_current;

} // namespace

ZRProgressSheet::ZRProgressSheet()
    : m_color(255, 255, 255, 128)
{
    setGeometry(0, 0, 320, 480);
    build();
}

ZRProgressSheet::ZRProgressSheet(QWidget *cover)
    : QWidget(cover)
    , m_color(0, 0, 0, 128)
{
    if (cover)
        setGeometry(cover->rect());
    build();
}

ZRProgressSheet::~ZRProgressSheet()
{
    // The pointer is compared with this, so deleting an older sheet leaves a newer current one in
    // place.
    std::lock_guard lock(g_mutex);
    if (g_current == this)
        g_current = nullptr;
}

void ZRProgressSheet::build()
{
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(20, height() / 2 - 5, width() - 40, 10);
}

void ZRProgressSheet::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // Shown (even inside a view not on screen yet), it is the current one.
    if (visible) {
        std::lock_guard lock(g_mutex);
        g_current = this;
    }
}

ZRProgressSheet *ZRProgressSheet::current()
{
    std::lock_guard lock(g_mutex);
    return g_current;
}

void ZRProgressSheet::setProgress(const QVariant &number)
{
    const int value = number.toInt();
    // The bar shows a clamped value: 150 shows 100 and -5 shows 0. The removal test below uses the
    // unclamped value.
    m_progress->setValue(std::clamp(value, 0, 100));
    if (value >= 100) {
        {
            // The pointer is emptied first, so calls that arrive before deleteLater runs find no
            // current sheet.
            std::lock_guard lock(g_mutex);
            if (g_current == this)
                g_current = nullptr;
        }
        hide();
        // The sheet leaves the covered view at once and is deleted later.
        setParent(nullptr);
        deleteLater();
    }
}

void ZRProgressSheet::setProgress(qint32 value)
{
    // The early check skips the wait when no sheet is current. The main-thread closure checks
    // again, since the sheet may be gone by then.
    if (!current())
        return;
    MainQueue::sync([value] {
        if (ZRProgressSheet *sheet = current())
            sheet->setProgress(QVariant(value));
    });
}

void ZRProgressSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}
