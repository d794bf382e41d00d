#pragma once

#include "FocusMark.h"

#include <QListWidget>

// A picker wheel: one column of rows, one of them chosen. A row the user
// picks (a click, or the arrow keys once Tab gave the wheel the focus) is
// reported with rowSelected; turning the wheel from code is not. The focus
// mark frames the wheel while the keys turn it. Main thread only.
class SCWheelView : public QListWidget
{
    Q_OBJECT

public:
    explicit SCWheelView(const QStringList &rows, QWidget *parent = nullptr);

    // Turns the wheel to the row without reporting it.
    void selectRow(int row);
    int selectedRow() const { return currentRow(); }
    // What a user's pick does; tests call it.
    void pick(int row);

Q_SIGNALS:
    void rowSelected(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_userTurning = false;
    FocusMark m_focusMark;
};
