/*
 * Adds, after the view loads, a round information button that opens the log file in a document
 * viewer, and sets navigation titles from a resource or from given text. Both title setters
 * install a fresh ZRNavigationTitleView that is deleted along with the controller.
 */
#include "ZRViewController.h"

#include "Localization.h"
#include "NavigationItem.h"
#include "ZRDocumentViewer.h"
#include "ZRLogging.h"
#include "ZRNavigationTitleView.h"
#include "ZRScreenResource.h"

#include <QToolButton>

ZRViewController::ZRViewController(QObject *parent)
    : ViewController(parent)
{ }

void ZRViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The base viewDidLoad runs first so the view exists before the button is put on it.
    activateLog();
}

void ZRViewController::activateLog()
{
    // Returns early when logging is off or the button already exists, so repeated calls add at
    // most one button.
    if (!ZRLogging::isLoggingEnabled() || m_logButton)
        return;
    auto *button = new QToolButton(view());
    button->setObjectName(QStringLiteral("logButton"));
    button->setText(QStringLiteral("i"));
    // A 20 by 20 box with a 10-pixel border radius draws as a circle, one pixel in from the top
    // left corner.
    button->setGeometry(1, 1, 20, 20);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: white; border: 1px solid white; border-radius: 10px;"
                       " background: transparent; font-weight: bold; }"));
    connect(button, &QToolButton::clicked, this, &ZRViewController::showLog);
    button->show();
    // Raised over the view's current children so content laid out earlier does not hide it.
    button->raise();
    m_logButton = button;
}

void ZRViewController::showLog()
{
    auto *viewer = new ZRDocumentViewer;
    // The document is loaded only when presentation succeeds; a refused viewer is deleted here so
    // it does not leak.
    if (presentViewController(viewer, true))
        viewer->showDocument(ZRLogging::pathOfLogFile(), QStringLiteral("Log"));
    else
        delete viewer;
}

void ZRViewController::setResource(
    const QString &resourceKey, const QString &tabTitleKey, const QString &tabIcon)
{
    ZRScreenResource::apply(this, resourceKey, tabTitleKey, tabIcon);
    // The navigation title set by apply is read back so the title view shows the same text.
    const QString resourceText = navigationItem()->title();
    auto *titleView = new ZRNavigationTitleView;
    titleView->setTitle(resourceText);
    // The title view is created without a parent, so it is tied to this controller's destruction.
    connect(this, &QObject::destroyed, titleView, &QObject::deleteLater);
    navigationItem()->setTitleView(titleView);
}

void ZRViewController::setResourceText(const QString &text, const QString &tabTitle)
{
    // Unlike setResource, the title view shows the tab title, while text goes only to the
    // navigation item's plain title.
    setTitle(tabTitle);
    navigationItem()->setTitle(text);
    auto *titleView = new ZRNavigationTitleView;
    titleView->setTitle(tabTitle);
    connect(this, &QObject::destroyed, titleView, &QObject::deleteLater);
    navigationItem()->setTitleView(titleView);
}
