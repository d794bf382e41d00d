#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class QWidget;

// A screen: it owns one widget, its view, made on the first access of
// view() (loadView, then viewDidLoad). Containers and the presentation tell
// it when it appears and disappears, in the phone's order:
//   push, present, tab switch:  old viewWillDisappear, new viewWillAppear,
//                               old viewDidDisappear, new viewDidAppear
//   pop, dismiss:               top viewWillDisappear, below viewWillAppear,
//                               top viewDidDisappear, below viewDidAppear
// (a screen shown over the full screen, such as an alert, leaves the screen
// below it appeared). A container passes each call on to the child it shows.
//
// Ownership: a container or presenter adopts a screen that has no QObject
// parent and deletes it (deleteLater) once it pops or dismisses it; a screen
// with a parent stays its parent's. Main thread only.
class ViewController : public QObject
{
    Q_OBJECT

public:
    enum class PresentationStyle { FullScreen, OverFullScreen };

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // Loads the view on first access.
    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    QString title() const { return m_title; }
    // Also the navigation item's and the tab item's title, as on the phone.
    void setTitle(const QString &title);
    NavigationItem *navigationItem();
    TabBarItem *tabBarItem();

    ViewController *parentViewController() const { return m_parent; }
    QList<ViewController *> childViewControllers() const;
    // The nearest navigation / tab bar controller above this screen.
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;

    // Presents a screen over this one's root container (or, when that is
    // already presenting, refuses: a warning on the console and false).
    // The completion runs once the presented screen has appeared.
    bool presentViewController(ViewController *screen, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presented, or when it presents nothing,
    // this screen itself from its presenter.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const { return m_presented; }
    ViewController *presentingViewController() const { return m_presenting; }
    PresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(PresentationStyle style) { m_presentationStyle = style; }

    // Between viewWillAppear and viewWillDisappear.
    bool isVisible() const
    {
        return m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing;
    }

    // Escape was pressed while this screen shows: true when the screen went
    // back its own way (a screen with its own back button); false lets its
    // navigation go back.
    virtual bool goBackByKey() { return false; }
    // Escape was pressed while this screen, presented over the app, shows
    // at the root of its own navigation and nothing in it went back: true
    // when it closed. The default dismisses it, as the close or back button
    // of such a screen does; a screen that must not close by the key (an
    // alert whose buttons all do something) answers false.
    virtual bool dismissByKey();
    // Return was pressed while this screen shows and no control used it:
    // true when the screen pressed its main button (a form's Next).
    virtual bool confirmByKey() { return false; }
    // Whether the screen gives its first control the keys when it appears
    // (so that Return and the arrow keys act at once). A screen whose main
    // button Return presses keeps them itself when that control is a
    // button, which Return would press instead.
    virtual bool givesFirstControlTheKeys() const { return true; }

    // For containers: add or remove a child (no appearance calls).
    void addChildViewController(ViewController *child);
    void removeChildViewController(ViewController *child);
    // For containers and presentation: the appearance calls.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Deletes a screen this one adopted (see ownership above), later.
    void releaseIfOwned(ViewController *child);

protected:
    // Makes the view; the default is a plain widget. Call setView from an
    // override.
    virtual void loadView();
    void setView(QWidget *view);

    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated) { }
    virtual void viewDidAppear(bool animated) { }
    virtual void viewWillDisappear(bool animated) { }
    virtual void viewDidDisappear(bool animated) { }
    virtual void titleDidChange() { }

    // The children that appear and disappear with this screen.
    virtual QList<ViewController *> appearanceChildren() const { return {}; }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController *rootContainer();

    QPointer<QWidget> m_view;
    // The control with the keyboard's focus when this screen was presented.
    QPointer<QWidget> m_focusBefore;
    bool m_loading = false;
    QString m_title;
    NavigationItem *m_navigationItem = nullptr;
    TabBarItem *m_tabBarItem = nullptr;
    QPointer<ViewController> m_parent;
    QList<QPointer<ViewController>> m_children;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    PresentationStyle m_presentationStyle = PresentationStyle::FullScreen;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_transitionAnimated = false;
    // A full-screen presentation made this screen disappear.
    bool m_covered = false;
    QList<QPointer<ViewController>> m_transitionChildren;
};
