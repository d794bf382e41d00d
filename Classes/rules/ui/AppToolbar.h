#pragma once

#include <QWidget>

class Button;

// The bar across the top of a rule page: back at the left, the stroke /
// match play switch in the middle (hidden for tips), previous and next at
// the right. Its layout follows the orientation and the module; the values
// are exposed for tests. Main thread only.
class AppToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit AppToolbar(QWidget *parent = nullptr);

    void setEnablePrev(bool enable);
    void setEnableNext(bool enable);
    // 0 stroke play, 1 match play.
    void setGameTypeSegment(int segment);
    int gameTypeSegment() const;
    // Module 0: the rules colours; other modules keep theirs.
    void setRuleBar(int module);
    void changeSubviewsLayout(bool tipsModule);
    void adjustToobar(bool tipsModule);

    // Landscape means the device lies on its side; the page body tells.
    void setLandscape(bool landscape) { m_landscape = landscape; }
    bool isLandscape() const { return m_landscape; }

    // The layout values in force.
    int segmentOffset() const { return m_segmentOffset; }
    int nextInset() const { return m_nextInset; }
    int backInset() const { return m_backInset; }
    int nextOffset() const { return m_nextOffset; }
    bool isSegmentVisible() const;
    bool isPrevVisible() const;
    bool isNextVisible() const;
    Button *prevButton() const { return m_prevButton; }
    Button *nextButton() const { return m_nextButton; }

    // What the buttons do; tests call them.
    void backAction() { Q_EMIT back(); }
    void prevAction() { Q_EMIT prev(); }
    void nextAction() { Q_EMIT next(); }
    void selectSegment(int segment);

Q_SIGNALS:
    void back();
    void prev();
    void next();
    // The user chose another segment.
    void segmentChanged(int segment);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QWidget *m_segment = nullptr;
    Button *m_nextButton = nullptr;
    Button *m_prevButton = nullptr;
    Button *m_backButton = nullptr;
    QColor m_background { 30, 54, 81 };
    bool m_landscape = false;
    bool m_prevShown = true;
    bool m_nextShown = true;
    bool m_segmentShown = true;
    int m_segmentOffset = 25;
    int m_nextInset = 16;
    int m_backInset = 16;
    int m_nextOffset = 0;
};
