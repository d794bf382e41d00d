#pragma once

#include <QWidget>

class ImageView;
class QLabel;

// One page of the paging relief slider: an axis item's picture with its
// text under it. Main thread only.
class ReliefSliderViewCell : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kReuseIdentifier = QStringLiteral("kReliefCellId");

    explicit ReliefSliderViewCell(QWidget *parent = nullptr);

    // The text, and the downloaded rule picture of that name.
    void setReliefContentWithTitle(const QString &title, const QString &imageName);

    QLabel *titleLabel() const { return m_title; }
    ImageView *imageView() const { return m_image; }

private:
    QLabel *m_title = nullptr;
    ImageView *m_image = nullptr;
};
