#pragma once

#include "ViewController.h"

// The loading panel of list screens ("DataLoadingView"): a dark translucent
// cover with a spinner. Main thread only.
class DataLoadingView : public ViewController
{
    Q_OBJECT

public:
    explicit DataLoadingView(QObject *parent = nullptr);

protected:
    void loadView() override;
};
