#pragma once

#include "ZRViewController.h"

class WebView;

// Shows one local file in a web view; the page may not read other local
// files. It never shows the log button itself. The web engine starts only
// when a viewer's view is made. Main thread only.
class ZRDocumentViewer : public ZRViewController
{
    Q_OBJECT

public:
    explicit ZRDocumentViewer(QObject *parent = nullptr);

    void showDocument(const QString &path, const QString &title);
    void close();
    void activateLog() override { }
    QString filename() const { return m_filename; }
    WebView *webView();

protected:
    void loadView() override;
    // A subclass with a layout of its own gives the web view the document
    // is shown in (made before the view is set).
    void setWebView(WebView *webView);
    // Called when the page has loaded; a hook for subclasses.
    virtual void navigationFinished(bool ok) { }

private:
    WebView *m_webView = nullptr;
    QString m_filename;
};
