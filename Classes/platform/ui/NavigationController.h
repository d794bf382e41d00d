#pragma once

#include "GuardedDelegate.h"
#include "ViewController.h"

class ContainerView;
class NavigationBar;
class NavigationController;

// Told before and after a navigation controller shows a screen on top.
class NavigationControllerDelegate
{
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShow(
        NavigationController *navigation, ViewController *screen, bool animated)
    { }
    virtual void navigationControllerDidShow(
        NavigationController *navigation, ViewController *screen, bool animated)
    { }
};

// A stack of screens under a navigation bar; the top one is shown. Push and
// pop follow the appearance order of ViewController. The delegate is
// non-owning and guarded (see GuardedDelegate). Popped screens the stack
// adopted are deleted later. Main thread only.
class NavigationController : public ViewController
{
    Q_OBJECT

public:
    explicit NavigationController(ViewController *root = nullptr, QObject *parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController *screen, bool animated);
    // The popped screen (deleted later when the stack owned it), or nullptr
    // when only the root is left.
    ViewController *popViewController(bool animated);
    QList<ViewController *> popToRootViewController(bool animated);
    QList<ViewController *> popToViewController(ViewController *screen, bool animated);
    void setViewControllers(const QList<ViewController *> &screens, bool animated = false);
    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;
    // The screen presented by the top one, else the top one.
    ViewController *visibleViewController() const;

    // Goes back one screen, as Escape does; false when only the root shows.
    bool goBack();

    // Exists from the start; styling it does not load the view.
    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    NavigationControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(NavigationControllerDelegate *delegate) { m_delegate.set(delegate); }

Q_SIGNALS:
    // Besides the delegate, for containers that need to follow the stack.
    void willShowViewController(ViewController *screen);
    void didShowViewController(ViewController *screen);

protected:
    void loadView() override;
    QList<ViewController *> appearanceChildren() const override;

private:
    void transition(ViewController *from, ViewController *to, bool forward, bool animated,
        const QList<ViewController *> &removed);
    void updateBar();

    QList<QPointer<ViewController>> m_stack;
    ContainerView *m_content = nullptr;
    QPointer<NavigationBar> m_bar;
    bool m_barHidden = false;
    GuardedDelegate<NavigationControllerDelegate> m_delegate;
};
