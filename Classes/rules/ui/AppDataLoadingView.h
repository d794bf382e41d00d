#pragma once

#include <QWidget>

class ActivityIndicator;
class QLabel;

// A cover over a whole window with a large spinner and up to two lines of
// text under it: dark (style 0: black with white text) or light (any other
// style: white with light grey text). It is made only with a style; there
// is no plain or frame-only way to make one. The stand-alone video
// presenter shows it while its video loads. Main thread only.
class AppDataLoadingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLabelHeight = 70;

    explicit AppDataLoadingView(qint32 style, QWidget *parent = nullptr);
    static AppDataLoadingView *dataLoadingViewWithStyle(qint32 style, QWidget *parent = nullptr);

    qint32 style() const { return m_style; }
    QLabel *textLabel() const { return m_textLabel; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }

    // The text, with the spinner shown and turning.
    void showLoadingMessage(const QString &message);
    // The text, with the spinner stopped and hidden.
    void showErrorMessage(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContents();

    const qint32 m_style;
    QLabel *m_textLabel = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
};
