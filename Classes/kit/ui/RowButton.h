#pragma once

#include "Button.h"

#include <QSize>

class ImageView;
class Label;

// A full-width row button: a 22 x 22 icon 16 points from the left, a
// 10 x 18 arrow 16 points from the right and the title between them, on
// white at 0.9. Main thread only.
class RowButton : public Button
{
    Q_OBJECT

public:
    explicit RowButton(QWidget *parent = nullptr);

    void setupValuesWithIconImage(const QString &icon, const QString &arrow, const QString &title);

    ImageView *iconImageView() const { return m_icon; }
    ImageView *arrowImageView() const { return m_arrow; }
    Label *lblTitle() const { return m_title; }
    QSize iconSize() const { return m_iconSize; }
    QSize arrowSize() const { return m_arrowSize; }

private:
    ImageView *m_icon = nullptr;
    ImageView *m_arrow = nullptr;
    Label *m_title = nullptr;
    QSize m_iconSize { 22, 22 };
    QSize m_arrowSize { 10, 18 };
};
