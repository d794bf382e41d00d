#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as fits and ends it with
// "…" when it is cut, so that a long name never widens its screen or runs
// under its neighbours. Main thread only.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString fullText() const { return m_text; }
    // The text as shown at the label's present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_text;
};
