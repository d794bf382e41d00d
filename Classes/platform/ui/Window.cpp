#include "Window.h"

#include "SystemSettingsDialog.h"
#include "Transition.h"
#include "ViewController.h"

#include <QResizeEvent>
#include <QShortcut>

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
    // The desktop's way to the app's settings, which a phone keeps in its
    // system settings.
    auto *preferences = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    connect(preferences, &QShortcut::activated, this, [this] { SystemSettingsDialog::open(this); });
    if (!key())
        key() = this;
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
        if (old->isViewLoaded())
            old->view()->hide();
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

void Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setGeometry(rect());
}
