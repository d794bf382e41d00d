#include "QuitOnClose.h"

#include "WindowCloseRequest.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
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

// A modal dialog (the mail composer) shadows the window's shortcuts: there
// the Quit key arrives as a plain key press, seen here by the application.
class QuitKeyWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && isQuitKey(*static_cast<QKeyEvent *>(event))) {
            QCoreApplication::exit(0);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The platform's Quit key, and Ctrl+Q where the platform names none
    // (the offscreen one).
    static bool isQuitKey(const QKeyEvent &key)
    {
        return key.matches(QKeySequence::Quit)
            || (key.key() == Qt::Key_Q && key.modifiers() == Qt::ControlModifier);
    }
};

} // namespace

void QuitOnClose::install(QWidget *window)
{
    window->installEventFilter(new CloseWatcher(window));
    // The window manager's close while a dialog blocks the window: Qt drops
    // it before any close event, so it is seen as it comes.
    WindowCloseRequest::watch(window, [] { QCoreApplication::exit(0); });
    auto *shortcut = new QShortcut(QKeySequence::Quit, window);
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [] { QCoreApplication::exit(0); });
    // Goes with the window.
    QCoreApplication::instance()->installEventFilter(new QuitKeyWatcher(window));
}
