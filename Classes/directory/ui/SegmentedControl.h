#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

// A row of segments of which one is selected. Its looks: the club screen's
// tab strip (the selected segment a full-height white tab with grey text and
// a blue bar on top, open towards the rows below; the others lower, on light
// grey with bold blue titles and a line under them), the standard switch (the selected
// segment a white plate with dark bold text on a grey track), and the
// standard switch on a dark bar (white title on a lighter plate, grey
// titles beside it). valueChanged() follows a tap only, never
// setSelectedSegmentIndex(). Main thread only.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    enum class Look { TabStrip, Standard, StandardOnDark };

    explicit SegmentedControl(QWidget *parent = nullptr);

    void setLook(Look look);
    Look look() const { return m_look; }

    void insertSegment(const QString &title, int index);
    void removeSegment(int index);
    int numberOfSegments() const { return int(m_buttons.size()); }
    QString titleForSegment(int index) const;
    // -1 when none is selected.
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    // What a tap on the segment does.
    void tapSegment(int index);

Q_SIGNALS:
    void valueChanged(int index);

private:
    void restyle();

    QHBoxLayout *m_row = nullptr;
    QList<QPushButton *> m_buttons;
    int m_selected = -1;
    Look m_look = Look::TabStrip;
};
