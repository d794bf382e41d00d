#pragma once

#include <QPointer>
#include <QWidget>

class ViewController;

// The phone-shaped top-level window (390 x 844 by default, resizable) that
// shows one root screen; presented screens cover it. The last window made
// key is the key window, from whose top-most screen alerts are presented.
// Main thread only.
class Window : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDefaultWidth = 390;
    static constexpr int kDefaultHeight = 844;

    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    static Window *keyWindow();
    void makeKey();
    void makeKeyAndVisible();

    ViewController *rootViewController() const { return m_root; }
    // The old root disappears and the new one appears, in that order. A root
    // without a parent is adopted and lives as long as the window, also
    // after it was replaced, so that it can be shown again.
    void setRootViewController(ViewController *root);
    // The end of the chain of screens presented from the root, or the root.
    ViewController *topMostViewController() const;
    // What Escape does: the screen in front goes back its own way, else the
    // nearest navigation with a screen pushed pops it, else a screen
    // presented over the app closes. False when nothing could go back.
    bool goBackByKey();
    // What Return does when no control used it: the screen in front presses
    // its main button. False when it has none.
    bool confirmByKey();
    // The screens in front, innermost first: the presented chain's end,
    // then out through its containers.
    QList<ViewController *> screensInFront() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void prepareSurfaceForWebPages();

    QPointer<ViewController> m_root;
    QObject *m_owner = nullptr;
};
