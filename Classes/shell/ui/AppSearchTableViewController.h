#pragma once

#include "ZRSearchTableViewController.h"

// The app's search screens: clear table over the blurred background
// picture. Main thread only.
class AppSearchTableViewController : public ZRSearchTableViewController
{
    Q_OBJECT

public:
    explicit AppSearchTableViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
