#pragma once

#include "AppViewController.h"

class Button;
class Label;
class SCWheelView;

// The handicap index from two wheels (whole number with four plus rows, and
// tenths). Every turn writes the rows and the index into the player; Next
// stores the player as a favourite, computes the playing handicap for the
// chosen tee and shows it. Main thread only.
class SCExactHandicapSettings : public AppViewController
{
    Q_OBJECT

public:
    explicit SCExactHandicapSettings(QObject *parent = nullptr);

    void setItem(const ZRDataItem::Ptr &item) { setData(item); }
    void btn_Clicked();
    // Return presses Next (also while a wheel has the focus).
    bool confirmByKey() override
    {
        btn_Clicked();
        return true;
    }
    void pickerDidSelect(int row, int component);

    SCWheelView *wholeWheel() const { return m_whole; }
    SCWheelView *tenthWheel() const { return m_tenth; }
    double handicap() const { return m_handicap; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void applyRows();

    SCWheelView *m_whole = nullptr;
    SCWheelView *m_tenth = nullptr;
    Button *m_next = nullptr;
    int m_handicapIndex1 = 0;
    int m_handicapIndex2 = 0;
    double m_handicap = 0;
};
