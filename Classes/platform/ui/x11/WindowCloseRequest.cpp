/*
 * Watches one widget's X11 close requests through an application-wide native event filter. watch
 * looks up the two protocol atoms on the app's xcb connection, then makes a filter parented to the
 * widget, so that the filter and its registration end with the widget. The filter runs the
 * callback for a matching client message and always passes the event on to Qt.
 */
#include "WindowCloseRequest.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    // xcb allocates the reply and the unique_ptr frees it; a failed request gives a null reply and
    // so XCB_ATOM_NONE.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A window manager asks a window to close with a WM_PROTOCOLS client
// message carrying WM_DELETE_WINDOW (ICCCM 4.2.8.1).
class DeleteWindowFilter : public QObject, public QAbstractNativeEventFilter
{
public:
    DeleteWindowFilter(
        QWidget *window, xcb_atom_t protocols, xcb_atom_t deleteWindow, std::function<void()> requested)
        : QObject(window)
        , m_window(window)
        , m_protocols(protocols)
        , m_deleteWindow(deleteWindow)
        , m_requested(std::move(requested))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~DeleteWindowFilter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The high bit marks an event that another client sent, as a window manager's close
        // request is; masking it off lets those events match.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        // The window's own id, asked now: Qt may have made it anew.
        const QWindow *handle = m_window->windowHandle();
        // data32[0] holds the protocol being asked for. A null handle means the widget has no
        // native window at the moment, so no message can be meant for it.
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_deleteWindow
            || !handle || client->window != xcb_window_t(handle->winId()))
            return false;
        // Qt goes on to handle it as ever (a close event when no dialog
        // blocks the window).
        m_requested();
        return false;
    }

private:
    QWidget *m_window;
    const xcb_atom_t m_protocols;
    const xcb_atom_t m_deleteWindow;
    const std::function<void()> m_requested;
};

} // namespace

bool WindowCloseRequest::watch(QWidget *window, std::function<void()> requested)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_atom_t protocols = internAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
    // Both atoms are needed to recognise the message; without either, no filter is made and the
    // caller learns that no watch exists.
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE)
        return false;
    new DeleteWindowFilter(window, protocols, deleteWindow, std::move(requested));
    return true;
}
