#pragma once

#include "TableViewCell.h"

class ImageView;
class Label;

// One hotel of the hotels tab as a white card: the logo at the left, the
// name and the distance, and an arrow at the right; the card leaves a
// 10-point gap below it. It has no behaviour of its own: the tab fills it.
// Main thread only.
class HotelCell : public TableViewCell
{
    Q_OBJECT

public:
    static constexpr int kCardHeight = 80;
    static constexpr int kGap = 10;

    explicit HotelCell(QWidget *parent = nullptr);

    ImageView *logoImageView() const { return m_logo; }
    Label *titleLabel() const { return m_title; }
    Label *detailLabel() const { return m_detail; }
    // The logo address the cell waits for, so that a reused cell takes only
    // its own hotel's logo.
    QString logoKey() const { return m_logoKey; }
    void setLogoKey(const QString &key) { m_logoKey = key; }

protected:
    void layoutContent() override;

private:
    QWidget *m_card = nullptr;
    ImageView *m_logo = nullptr;
    Label *m_title = nullptr;
    Label *m_detail = nullptr;
    ImageView *m_arrow = nullptr;
    QString m_logoKey;
};
