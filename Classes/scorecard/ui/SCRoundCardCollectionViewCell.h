#pragma once

#include "SCCardSlider.h"
#include "SCPlayerCollectionViewCell.h"

class SCRoundCardCollectionViewCell;

// What the score card reports to its page.
class SCRoundCardCollectionViewCellDelegate
{
public:
    virtual ~SCRoundCardCollectionViewCellDelegate() = default;
    virtual void didUpdateRoundCell(SCRoundCardCollectionViewCell *cell, qint64 gross) = 0;
    virtual void didPressOnSliderButton(SCPlayerCollectionViewCell *cell) = 0;
};

// The score card: the gross of one player on one hole, stepped down and up
// with two buttons around the slider, with the hole's par, stroke index,
// maximum, received strokes, points and score term and the player's running
// totals. The slider button turns it into the statistics card. Main thread
// only.
class SCRoundCardCollectionViewCell : public SCPlayerCollectionViewCell
{
    Q_OBJECT

public:
    explicit SCRoundCardCollectionViewCell(QWidget *parent = nullptr);

    void setDelegate(SCRoundCardCollectionViewCellDelegate *delegate) { m_delegate = delegate; }
    bool isStatisticsCard() const override { return false; }
    QList<QWidget *> tabStops() const override;
    QWidget *focusTarget() const override;

    void setPlayerViewWithColor(const QColor &color) override;
    void setPlayerName(const QString &name) override;
    void setPlayerIndex(qint64 index) { m_playerIndex = index; }
    void setHoleIndex(qint64 index) { m_holeIndex = index; }
    qint64 playerIndex() const { return m_playerIndex; }
    qint64 holeIndex() const { return m_holeIndex; }
    void setStfd(qint64 points);
    void setOverPar(double overPar);
    void setPar(double par);
    void setHcp(double hcp);
    void setMax(double max);
    void setPoints(double points);
    void setShortVorgabe(double strokes);
    void setPointText(const QString &text);
    // Sets the slider from the hole's gross (below 0: nothing entered).
    void setGross(double gross);

    void onLeftButtonPressed();
    void onRightButtonPressed();
    void onSliderButtonPressed();

    const SCScoreCardState &state() const { return m_state; }
    QString sliderText() const;
    Label *stfdLabel() const { return m_stfd; }
    Label *overParLabel() const { return m_overPar; }
    Label *pointsLabel() const { return m_points; }
    Label *pointTextLabel() const { return m_pointText; }
    Label *allowLabel() const { return m_allow; }
    Label *nameLabel() const { return m_name; }
    Button *leftButton() const { return m_left; }
    Button *rightButton() const { return m_right; }
    Button *sliderButton() const { return m_slider; }

private:
    void showSlider();

    SCRoundCardCollectionViewCellDelegate *m_delegate = nullptr;
    SCScoreCardState m_state;
    bool m_struckOut = false;
    qint64 m_playerIndex = 0;
    qint64 m_holeIndex = 0;
    Label *m_name = nullptr;
    Label *m_stfd = nullptr;
    Label *m_overPar = nullptr;
    Label *m_par = nullptr;
    Label *m_hcp = nullptr;
    Label *m_max = nullptr;
    Label *m_points = nullptr;
    Label *m_pointText = nullptr;
    Label *m_allow = nullptr;
    Button *m_left = nullptr;
    Button *m_right = nullptr;
    Button *m_slider = nullptr;
};
