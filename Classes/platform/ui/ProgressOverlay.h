#pragma once

#include <QWidget>

class ActivityIndicator;
class QLabel;

// A translucent panel over a view with a spinner and an optional text, that
// blocks touches while shown, unless it only tells of work the controls
// beneath do not wait for. Several may be stacked on one view; each hides
// on its own. Main thread only.
class ProgressOverlay : public QWidget
{
    Q_OBJECT

public:
    enum class Input {
        // Clicks stop at the overlay: the screen waits for the work.
        Blocked,
        // Clicks reach the controls beneath: a visible, enabled control is
        // answered while the work goes on (content refreshed at start-up).
        PassesThrough,
    };

    // A new overlay covering the view, shown at once.
    static ProgressOverlay *showOn(
        QWidget *view, const QString &text = QString(), Input input = Input::Blocked);
    // The overlays on the view, newest last.
    static QList<ProgressOverlay *> overlaysOn(QWidget *view);

    void setText(const QString &text);
    // Removes the overlay (deleted later).
    void hideOverlay();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit ProgressOverlay(QWidget *view);

    ActivityIndicator *m_spinner = nullptr;
    QLabel *m_label = nullptr;
};
