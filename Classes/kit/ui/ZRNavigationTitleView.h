#pragma once

#include <QWidget>

class QLabel;

// A navigation bar title: 200 x 40 with a centred white bold 18-point label
// of 200 x 30, 5 points from the top. Main thread only.
class ZRNavigationTitleView : public QWidget
{
    Q_OBJECT

public:
    explicit ZRNavigationTitleView(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QLabel *titleLabel() const { return m_label; }

private:
    void prepare();

    QLabel *m_label = nullptr;
    bool m_prepared = false;
};
