#pragma once

#include <QWidget>

class QLabel;

// A centred white bold 17-point title that fills the view. Main thread only.
class LabelView : public QWidget
{
    Q_OBJECT

public:
    explicit LabelView(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QLabel *label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_label = nullptr;
};
