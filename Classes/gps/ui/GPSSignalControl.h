#pragma once

#include <QWidget>

class ImageView;

// The GPS accuracy indicator: one of five pictures for levels 1 (worst) to 5
// (best); a new indicator shows level 0 with the level-5 picture. Each level
// that differs from the last one forwarded (the application state's
// prevAccuracy) goes to the watch as "level,hole" with the round's current
// hole. Main thread only.
class GPSSignalControl : public QWidget
{
    Q_OBJECT

public:
    explicit GPSSignalControl(QWidget *parent = nullptr);

    void setLevel(int level);
    int level() const { return m_level; }

    // Copy what another indicator shows (the hole slide's pictures).
    void setImageView(const ImageView *view);
    ImageView *getImageView(QWidget *parent) const;

    static QString pictureName(int level);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepare();

    ImageView *m_backgroundView = nullptr;
    ImageView *m_imageView = nullptr;
    int m_level = 0;
};
