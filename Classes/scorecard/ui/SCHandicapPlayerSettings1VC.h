#pragma once

#include "AppViewController.h"

class Button;
class Label;

// The computed playing handicap of the player: Next adds the player to the
// round; the second button sets the playing handicap by hand. Main thread
// only.
class SCHandicapPlayerSettings1VC : public AppViewController
{
    Q_OBJECT

public:
    explicit SCHandicapPlayerSettings1VC(QObject *parent = nullptr);

    void setItem(const ZRDataItem::Ptr &item) { setData(item); }
    void btnNext_Click();
    // Return presses Next.
    bool confirmByKey() override
    {
        btnNext_Click();
        return true;
    }
    void btnHandicap_Click();

    Label *countLabel() const { return m_count; }
    Label *nameLabel() const { return m_name; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    Label *m_name = nullptr;
    Label *m_count = nullptr;
};

// The playing handicap set by hand on a wheel ("+9" to "70"). The wheel
// starts on the computed value, which is not a choice; Next without a
// choice keeps the computed one. Main thread only.
class SCHandicapPlayerSettings2VC : public AppViewController
{
    Q_OBJECT

public:
    explicit SCHandicapPlayerSettings2VC(QObject *parent = nullptr);

    void setItem(const ZRDataItem::Ptr &item) { setData(item); }
    void pickerDidSelect(int row);
    void btnNext_Click();
    // Return presses Next.
    bool confirmByKey() override
    {
        btnNext_Click();
        return true;
    }

    class SCWheelView *wheel() const { return m_wheel; }
    qint64 chosenValue() const { return m_value; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    class SCWheelView *m_wheel = nullptr;
    qint64 m_value = 999;
};
