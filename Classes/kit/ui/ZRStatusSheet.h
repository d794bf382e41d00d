#pragma once

#include <QWidget>

// A half-transparent cover: 320 x 480 white at 0.5 when made without a
// parent, the whole view in black at 0.5 when made over one. Main thread
// only.
class ZRStatusSheet : public QWidget
{
    Q_OBJECT

public:
    ZRStatusSheet();
    explicit ZRStatusSheet(QWidget *cover);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
