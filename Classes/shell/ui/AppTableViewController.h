#pragma once

#include "ZRDataTableViewController.h"

class ImageView;
class QWidget;

// The app's list screens: clear table without separator lines over the
// blurred background picture. Main thread only.
class AppTableViewController : public ZRDataTableViewController
{
    Q_OBJECT

public:
    explicit AppTableViewController(QObject *parent = nullptr);

    // Puts the blurred background picture behind everything in the view:
    // at y 0 under a hidden navigation bar, at -64 under a shown one.
    static ImageView *insertBlurredBackground(ViewController *screen);

protected:
    void viewDidLoad() override;
};
