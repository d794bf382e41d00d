#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

// A row of segments of which one is selected, as the directory's course
// choice and club screen use it: the selected segment on white, the others
// on light grey with bold blue titles. valueChanged() follows a tap only,
// never setSelectedSegmentIndex(). Main thread only.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(QWidget *parent = nullptr);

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
};
