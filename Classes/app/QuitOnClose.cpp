/*
 * Makes closing the given window, or pressing the platform's Quit shortcut anywhere in the app,
 * end the event loop with status 0.
 */
#include "QuitOnClose.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {

class CloseWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Seen before the window handles it; the window closes either way.
        if (event->type() == QEvent::Close)
            QCoreApplication::exit(0);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void QuitOnClose::install(QWidget *window)
{
    window->installEventFilter(new CloseWatcher(window));
    // With an application-wide context the shortcut fires whichever window has focus, not only
    // this one; it is parented to the window and goes away with it.
    auto *shortcut = new QShortcut(QKeySequence::Quit, window);
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [] { QCoreApplication::exit(0); });
}
