#pragma once

#include "SCCardSlider.h"
#include "SCPlayerCollectionViewCell.h"

class ImageView;

class SCStatCardCollectionViewCell;

// What the statistics card reports to its page.
class SCStatCardCollectionViewCellDelegate
{
public:
    virtual ~SCStatCardCollectionViewCellDelegate() = default;
    virtual void didPressOnOkButton(SCStatCardCollectionViewCell *cell) = 0;
    virtual void didUpdateSliderValueForCell(SCStatCardCollectionViewCell *cell, qint64 value, int statistic)
        = 0;
    virtual void didChangeSliderForCell(SCStatCardCollectionViewCell *cell, int statistic) = 0;
};

// The statistics card: fairway and green (yes/no) and penalty strokes and
// putts (counts) of one player on one hole; OK returns to the score card.
// Main thread only.
class SCStatCardCollectionViewCell : public SCPlayerCollectionViewCell
{
    Q_OBJECT

public:
    explicit SCStatCardCollectionViewCell(QWidget *parent = nullptr);

    void setDelegate(SCStatCardCollectionViewCellDelegate *delegate) { m_delegate = delegate; }
    bool isStatisticsCard() const override { return true; }
    QList<QWidget *> tabStops() const override;
    QWidget *focusTarget() const override;

    void setPlayerViewWithColor(const QColor &color) override;
    void setPlayerName(const QString &name) override;
    // Shows the stored value of statistic s (0 fairway .. 3 putts).
    void setInitialSlidersValue(qint64 value, int statistic);
    // Chooses the statistic without telling the delegate.
    void setSelectedSliderTypeButtonWithIndex(int statistic);

    void onStatisticButtonPressed(int statistic);
    void onQuickSelectionButtonPressed();
    void onLeftButtonPressed();
    void onRightButtonPressed();
    void onOkButtonPressed();

    const SCStatCardState &state() const { return m_state; }
    QString sliderText() const;
    // "imgYes" or "imgNO" beside a yes/no answer; empty otherwise.
    QString sliderPictureName() const;
    ImageView *sliderPicture() const { return m_sliderPicture; }
    Button *quickSelectionButton() const { return m_quick; }
    Button *statisticButton(int statistic) const { return m_statButtons.value(statistic); }
    Button *leftButton() const { return m_left; }
    Button *rightButton() const { return m_right; }
    Button *okButton() const { return m_ok; }

private:
    void showChoice();
    void showSlider();

    SCStatCardCollectionViewCellDelegate *m_delegate = nullptr;
    SCStatCardState m_state;
    Label *m_name = nullptr;
    Label *m_slider = nullptr;
    ImageView *m_sliderPicture = nullptr;
    QList<Button *> m_statButtons;
    Button *m_quick = nullptr;
    Button *m_left = nullptr;
    Button *m_right = nullptr;
    Button *m_ok = nullptr;
};
