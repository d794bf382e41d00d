#pragma once

#include <QWidget>

class Button;
class QLabel;

// What a previous/next control asks of its owner (also the type of the
// rules toolbar's delegate).
class ZRNextPreviousControlDelegate
{
public:
    virtual ~ZRNextPreviousControlDelegate() = default;
    virtual void nextPreviousControlGoToPrevious() = 0;
    virtual void nextPreviousControlGoToNext() = 0;
    virtual bool nextPreviousControlCanGoToPrevious() = 0;
    virtual bool nextPreviousControlCanGoToNext() = 0;
};

// An 80 x 40 control: "NavPrev" and "NavNext" picture buttons around a
// title; each button is enabled exactly when the delegate says it can go
// that way. The delegate is not owned. Main thread only.
class ZRNextPreviousControl : public QWidget
{
    Q_OBJECT

public:
    explicit ZRNextPreviousControl(QWidget *parent = nullptr);

    ZRNextPreviousControlDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZRNextPreviousControlDelegate *delegate) { m_delegate = delegate; }
    void setTitle(const QString &title);
    void update();
    void left();
    void right();

    Button *leftButton() const { return m_left; }
    Button *rightButton() const { return m_right; }
    QLabel *titleLabel() const { return m_title; }

private:
    void prepare();

    ZRNextPreviousControlDelegate *m_delegate = nullptr;
    Button *m_left = nullptr;
    Button *m_right = nullptr;
    QLabel *m_title = nullptr;
    bool m_prepared = false;
};
