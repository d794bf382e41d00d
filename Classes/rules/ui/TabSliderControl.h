#pragma once

#include "ZRTabSliderControl.h"

// The relief finder's slider: a picture given by name is the downloaded
// rule picture of that name while the 2023 rule edition is active.
// Main thread only.
class TabSliderControl : public ZRTabSliderControl
{
    Q_OBJECT

public:
    explicit TabSliderControl(const QRect &frame, QWidget *parent = nullptr);
};
