#pragma once

#include <QWidget>

class ImageView;
class QVBoxLayout;

// A screen's view: a picture that fills it, with a column of controls over
// it. Main thread only.
class BackgroundView : public QWidget
{
public:
    explicit BackgroundView(const QString &imageName, QWidget *parent = nullptr);

    ImageView *backgroundImageView() const { return m_background; }
    QVBoxLayout *column() const { return m_column; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ImageView *m_background = nullptr;
    QVBoxLayout *m_column = nullptr;
};
