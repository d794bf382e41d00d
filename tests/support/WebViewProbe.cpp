// A program with one web view and one generated page, for tests that need
// the engine to start in a process of its own (with its own environment):
// prints "loaded=<0|1> text=<the page's text>", "message=<the text shown in
// place of the page>" when there is one, and "still running" at the end.
#include "WebView.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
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
