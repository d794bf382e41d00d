#pragma once

#include <QObject>

class QWidget;

// Keeps the keyboard on an overlay laid over a screen (a dialog, an
// instruction over the whole screen) while it shows: Tab and Shift+Tab go
// round its own controls, and keys that land on the screen beneath (given
// back by an alert that closed, say) come back to it, so that Return never
// presses a control the overlay hides. An alert or a screen presented over
// it, or another overlay above it, keeps the keys it takes. The overlay's
// parent widget is the screen beneath. Main thread only.
class FocusFence : public QObject
{
    Q_OBJECT

public:
    // Owned by the overlay.
    explicit FocusFence(QWidget *overlay);

    // For the overlay's focusNextPrevChild: Tab or Shift+Tab among its own
    // controls. Always true (the keys stay).
    bool focusNextPrevChild(bool next);
    // Gives `control` of the overlay (its first control when null) the
    // keys, unless they are in front of the overlay.
    void takeKeys(QWidget *control = nullptr);

private:
    void focusChanged(QWidget *now);
    // On the screen beneath, under the overlay (the screen itself too).
    bool isBeneath(const QWidget *widget) const;

    QWidget *m_overlay;
};
