#pragma once

#include "AppViewController.h"

#include <QList>

class Button;
class QScrollArea;

// The tee choice: one coloured button per tee of the round's course, the
// women's tees first. Choosing one stores it on the player, drops a playing
// handicap set by hand, and goes on to the handicap index. Main thread only.
class SCPlayerDiscountVC : public AppViewController
{
    Q_OBJECT

public:
    explicit SCPlayerDiscountVC(QObject *parent = nullptr);

    void setItem(const ZRDataItem::Ptr &item) { setData(item); }
    // A tee button: tag 4000 + i (women's list) or 5000 + i (men's list).
    void btn_Clicked(int tag);
    // The buttons in screen order.
    QList<Button *> teeButtons() const { return m_buttons; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<int> m_women; // tee indexes
    QList<int> m_men;
    QList<Button *> m_buttons;
    QScrollArea *m_scroll = nullptr;
};
