#pragma once

#include "AVPlayerControll.h"
#include "GuardedDelegate.h"

#include <QWidget>

class QLabel;
class VideoPlayer;

// Told when the video's control bars were hidden (true) or shown (false).
class PlayerViewDelegate
{
public:
    virtual ~PlayerViewDelegate() = default;
    virtual void hideNavigation(bool hidden) = 0;
};

// The video surface of a rule page: the frames of its player under the
// control panel. A video that can't be played shows why instead of a black
// surface. Main thread only.
class PlayerView : public QWidget, public AVPLayerControllDelegate
{
    Q_OBJECT

public:
    explicit PlayerView(QWidget *parent = nullptr);

    VideoPlayer *player() const { return m_player; }
    AVPlayerControll *conttrollView() const { return m_controls; }
    QLabel *errorLabel() const { return m_error; }

    // Opens the file, prepares the panel and starts playing.
    void playFile(const QString &path);
    void stop();

    // Not owned; a QObject delegate that goes away is forgotten.
    void setDelegate(PlayerViewDelegate *delegate) { m_delegate.set(delegate); }
    PlayerViewDelegate *delegate() const { return m_delegate.get(); }

    // The panel's bars were hidden or shown: passed on to the delegate.
    void hideNavigation(bool hidden) override;

Q_SIGNALS:
    void doneClicked();
    // The video played to its end (the panel has rewound it).
    void finished();

private:
    VideoPlayer *m_player = nullptr;
    AVPlayerControll *m_controls = nullptr;
    QLabel *m_error = nullptr;
    bool m_fill = false;
    GuardedDelegate<PlayerViewDelegate> m_delegate;
};
