#include "Window.h"

#include "FocusHandOver.h"
#include "FocusMark.h"
#include "GpuSurfaceFactory.h"
#include "KeyboardUse.h"
#include "NavigationController.h"
#include "PlatformPlugin.h"
#include "SystemSettingsDialog.h"
#include "TabBarController.h"
#include "Transition.h"
#include "ViewController.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QShortcut>

#include <algorithm>

namespace {
QPointer<Window> &key()
{
    static QPointer<Window> window;
    return window;
}
} // namespace

Window::Window(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Window"));
    setWindowTitle(QStringLiteral("Pinlore"));
    resize(kDefaultWidth, kDefaultHeight);
    setMinimumSize(240, 400);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    m_owner = new QObject(this);
    new KeyboardUse(this);
    prepareSurfaceForWebPages();
    // The desktop's way to the app's settings, which a phone keeps in its
    // system settings.
    auto *preferences = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    connect(preferences, &QShortcut::activated, this, [this] { SystemSettingsDialog::open(this); });
    if (!key())
        key() = this;
}

void Window::prepareSurfaceForWebPages()
{
    // Web pages draw through the GPU into the window. A window made for
    // plain widgets must be destroyed and made again when the first page
    // arrives: it gets a new native id and the desktop may place it
    // elsewhere. A hidden GL widget, there before the window is first made,
    // gives it the right kind of surface from the start; it loads GL (from
    // a plugin), not the web engine. Platforms without GL (offscreen,
    // minimal) need none and map no GL library.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    // Without the plugin (its failure is logged) the first web page makes
    // the window again.
    auto *factory = PlatformPlugin::load<GpuSurfaceFactory>(QStringLiteral("pinlore_glsurface"));
    if (!factory)
        return;
    QWidget *surface = factory->createHiddenSurface(this);
    surface->setObjectName(QStringLiteral("webSurface"));
}

Window::~Window()
{
    // The root's view is one of our children; the root goes first so that
    // it never holds a deleted view.
    if (m_root && m_root->parent() == m_owner)
        delete m_root.data();
}

Window *Window::keyWindow()
{
    return key();
}

void Window::makeKey()
{
    key() = this;
}

void Window::makeKeyAndVisible()
{
    makeKey();
    show();
}

void Window::setRootViewController(ViewController *root)
{
    if (root == m_root)
        return;
    Transition::finishAll();
    ViewController *old = m_root;
    if (old) {
        // What it presented would cover the new root: it goes first.
        if (old->presentedViewController())
            old->dismissViewController(false);
        old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) {
            // The keys go to the window until the new root gives them out.
            FocusHandOver::fromTo(old->view(), nullptr);
            old->view()->hide();
        }
        old->endAppearanceTransition();
    }
    m_root = root;
    if (root) {
        if (!root->parent())
            root->setParent(m_owner);
        QWidget *view = root->view();
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
        view->lower();
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
        // The keys were taken from the old root: the new one's first
        // control has them.
        FocusHandOver::toScreen(nullptr, root);
    }
    // A replaced root stays alive: the application delegate shows it again
    // later (the start navigation after the tab bar, and back).
}

ViewController *Window::topMostViewController() const
{
    ViewController *top = m_root;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

QList<ViewController *> Window::screensInFront() const
{
    QList<ViewController *> chain;
    for (ViewController *screen = topMostViewController(); screen;) {
        chain.prepend(screen);
        if (auto *navigation = qobject_cast<NavigationController *>(screen))
            screen = navigation->topViewController();
        else if (auto *tabs = qobject_cast<TabBarController *>(screen))
            screen = tabs->selectedViewController();
        else
            screen = nullptr;
    }
    return chain;
}

bool Window::confirmByKey()
{
    const QList<ViewController *> chain = screensInFront();
    return std::any_of(chain.begin(), chain.end(), [](ViewController *screen) { return screen->confirmByKey(); });
}

bool Window::goBackByKey()
{
    const QList<ViewController *> chain = screensInFront();
    for (ViewController *screen : chain) {
        if (screen->goBackByKey())
            return true;
        if (auto *navigation = qobject_cast<NavigationController *>(screen); navigation && navigation->goBack())
            return true;
    }
    // Nothing could go back: a screen presented over the app, at the root
    // of its own navigation, closes (the outermost of the chain is the
    // presented one).
    return !chain.isEmpty() && chain.constLast()->dismissByKey();
}

void Window::keyPressEvent(QKeyEvent *event)
{
    // Escape reaches the window when no widget in it used the key (an
    // alert, a list hiding its Delete button, a field): it goes back.
    // Return likewise presses the main button of the screen in front.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape && plain && goBackByKey())
        return;
    if (FocusMark::isReturn(event) && !event->isAutoRepeat() && confirmByKey())
        return;
    QWidget::keyPressEvent(event);
}

void Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setGeometry(rect());
}
