#pragma once

#include <QString>
#include <QWidget>

class Button;
class FocusFence;
class QLabel;

class DarkScreenDelegate
{
public:
    virtual ~DarkScreenDelegate() = default;
    virtual void hide_DarkScreen_Show_Scorecard() = 0;
    virtual void hide_DarkScreen_Show_SignatureView() = 0;
};

// The nearly black overlay over a signing screen: an instruction in large
// white type, an optional red additional text and a large Next control
// (hidden with an empty instruction). Other touches on it do nothing, and
// the keys stay on it (Return or Space press its Next). It follows its
// parent's size. Main thread only.
class DarkScreenView : public QWidget
{
    Q_OBJECT

public:
    explicit DarkScreenView(QWidget *parent);

    QString sInfo;
    QString sAdditionalInfo;
    // The overlay stands before a signature: Next goes on to the capture.
    bool isBeforeSignature = false;
    DarkScreenDelegate *delegate = nullptr; // not owned

    void updateContent();
    // The Next control (also for tests).
    void btnLogo_Click();

    QLabel *infoLabel() const { return m_info; }
    QLabel *additionalLabel() const { return m_additional; }
    Button *nextButton() const { return m_next; }
    QLabel *nextCaption() const { return m_caption; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutContent();

    QLabel *m_info = nullptr;
    QLabel *m_additional = nullptr;
    Button *m_next = nullptr;
    QLabel *m_caption = nullptr;
    FocusFence *m_fence = nullptr;
};
