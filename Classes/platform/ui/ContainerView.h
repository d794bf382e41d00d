#pragma once

#include <QWidget>

// The area of a container screen that holds its children's views: every
// direct child widget covers it whole and follows its size. Main thread only.
class ContainerView : public QWidget
{
    Q_OBJECT

public:
    explicit ContainerView(QWidget *parent = nullptr);

    // Reparents the view into the area at full size.
    void adopt(QWidget *view);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
