#pragma once

#include "ViewController.h"

class ImageView;

// The screen shown while start-up runs: one full-screen picture chosen by
// the screen type ("LaunchViewController"). Portrait only. Main thread only.
class LaunchViewController : public ViewController
{
    Q_OBJECT

public:
    explicit LaunchViewController(QObject *parent = nullptr);

    ImageView *launchImageView();
    // "QS_Loading_Screen_<size>" for screen types 0 to 6, else "".
    static QString imageNameForScreenType(int type);
    QPixmap getImageForCurrentScreenType() const;
    unsigned supportedOrientations() const { return 2; }

protected:
    void loadView() override;

private:
    ImageView *m_image = nullptr;
};
