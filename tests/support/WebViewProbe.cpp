// A program with one web view and one generated page, for tests that need
// the engine to start in a process of its own (with its own environment):
// prints "loaded=<0|1> text=<the page's text>", "message=<the text shown in
// place of the page>" when there is one, and "still running" at the end.
//
// With the argument "--window" the page opens inside the app's window, which
// was shown first (as the club map or a rule page opens in the running app),
// and the window's native id and frame are printed before and after:
// "before id=<id> x=<x> y=<y> w=<w> h=<h>", then "after ...".
#include "WebView.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <cstdio>

namespace {

void printWindow(const char *when, const QWidget &window)
{
    const QRect frame = window.geometry();
    std::printf("%s id=%llu x=%d y=%d w=%d h=%d\n", when, static_cast<unsigned long long>(window.winId()),
        frame.x(), frame.y(), frame.width(), frame.height());
    std::fflush(stdout);
}

// Runs then once the window shows on screen.
void whenExposed(QWidget &window, std::function<void()> then)
{
    auto *poll = new QTimer(&window);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, then = std::move(then)] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        poll->deleteLater();
        poll->stop();
        then();
    });
    poll->start();
}

int windowProbe(QApplication &app)
{
    Window window;
    window.move(137, 91);
    window.show();
    QTimer::singleShot(45000, &app, [&app] { app.exit(2); });
    whenExposed(window, [&] {
        printWindow("before", window);
        auto *view = new WebView(&window);
        view->setGeometry(window.rect());
        QObject::connect(view, &WebView::loadFinished, &app, [&](bool) {
            whenExposed(window, [&] {
                printWindow("after", window);
                app.quit();
            });
        });
        view->show();
        view->displayHtml(QStringLiteral("<html><body>probe</body></html>"));
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--window")))
        return windowProbe(app);
    WebView view;
    view.resize(390, 300);
    view.show();
    bool loaded = false;
    QObject::connect(&view, &WebView::loadFinished, &app, [&](bool ok) {
        loaded = ok;
        view.runJavaScript(
            QStringLiteral("document.body ? document.body.textContent : ''"), [&](const QVariant &text) {
                std::printf("loaded=%d text=%s\n", loaded ? 1 : 0, qPrintable(text.toString()));
                if (QLabel *message = view.failureMessage(); message && message->isVisible())
                    std::printf("message=%s\n", qPrintable(message->text()));
                std::printf("still running\n");
                std::fflush(stdout);
                app.quit();
            });
    });
    view.displayHtml(QStringLiteral("<html><body>probe</body></html>"));
    QTimer::singleShot(45000, &app, [&app] { app.exit(2); });
    return app.exec();
}
