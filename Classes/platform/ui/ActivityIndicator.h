/*
 * Declares the spinner widget; its style picks only the starting colour (gray or white) and the
 * size hint, 37 by 37 for WhiteLarge, else 20 by 20.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// The spinning busy indicator; hidden while stopped unless told otherwise.
// Main thread only.
class ActivityIndicator : public QWidget
{
    Q_OBJECT

public:
    enum class Style { Gray, White, WhiteLarge };

    explicit ActivityIndicator(Style style = Style::Gray, QWidget *parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    void setHidesWhenStopped(bool hides);
    void setColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QColor m_color;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    // Index 0 to 11 of the faintest spoke.
    int m_step = 0;
    QTimer *m_timer = nullptr;
};
