#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QVariantAnimation;
#include "VideoPlayer.h"

// Told when the panel's bars were hidden (true) or shown (false).
class AVPLayerControllDelegate
{
public:
    virtual ~AVPLayerControllDelegate() = default;
    virtual void hideNavigation(bool hidden) = 0;
};

// The control panel over a rule video: play/pause, 10 s jumps, a progress
// slider that starts playback when moved, volume, elapsed and remaining
// times, Done and fit/fill on a top and a bottom bar. A tap on the panel
// shows or hides the bars; they hide by themselves only while the video
// plays. Times on the panel are whole seconds.
// Main thread only.
class AVPlayerControll : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kJumpSeconds = 10;
    static constexpr int kHideAfterTapMs = 3000;
    static constexpr int kBottomBarHeight = 40;
    // The phone's duration for showing or hiding a bar.
    static constexpr int kBarShowHideMs = 330;

    explicit AVPlayerControll(QWidget *parent = nullptr);

    void setPlayer(VideoPlayer *player) { m_player = player; }
    VideoPlayer *player() const { return m_player; }
    void setDelegate(AVPLayerControllDelegate *delegate) { m_delegate = delegate; }

    void setPlayerControllItems();
    void playVideoFromControls();
    void playVideoWithTime(qint64 positionMs);
    void pauseVideo();
    void seekForword();
    void seekBackword();
    void sliderValueChanged(int seconds);
    void volumeSliderValueChanged(int percent);
    void monitorVideoPlayback();
    void handleTapGesture();
    void hideControlls();
    void videoFinished();
    // The player can't play its video: the panel shows the stop, its clock
    // and its knob stand still at the start, and play, the jumps and the
    // bar do nothing until the next video.
    void videoFailed();
    // The player can play: the play and jump buttons react again.
    void playerReadyToPLay();
    // Folds the bottom bar to no height (true) or unfolds it to its own
    // (false) with the platform's bar duration, easing out, then hides or
    // shows it. At once while animations are off.
    void hideBottomBar(bool hide);

    // "%02d:%02d" of whole seconds, minutes modulo 60 (hours are not shown).
    static QString elapsedText(qint64 seconds);
    // "-" and the same of duration minus elapsed, never below 0.
    static QString remainingText(qint64 durationSeconds, qint64 elapsedSeconds);

    bool isPlaying() const { return m_isPlaying; }
    bool isControllHide() const { return m_isControllHide; }
    bool isTicking() const;
    QPushButton *playButton() const { return m_btnPlay; }
    QPushButton *forwardButton() const { return m_btnForward; }
    QPushButton *backwardButton() const { return m_btnBackward; }
    QPushButton *doneButton() const { return m_btnDone; }
    QPushButton *aspectButton() const { return m_btnAspectStyle; }
    QSlider *slider() const { return m_slider; }
    QSlider *volumeSlider() const { return m_sliderVolume; }
    QLabel *currentTimeLabel() const { return m_lblCurrentTime; }
    QLabel *remainingTimeLabel() const { return m_lblRemainingTime; }
    QWidget *topBar() const { return m_topBar; }
    QWidget *bottomBar() const { return m_bottomBar; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showBars(bool shown);
    // The player's position moved: the knob follows it.
    void positionMoved(qint64 positionMs);
    // The player learnt the video's length: the slider's maximum, and the
    // times when the tick does not run.
    void durationKnown();
    // Elapsed and remaining; the remaining reads "--:--" while the length
    // is not known.
    void showTimes(qint64 currentSeconds);
    void setPlayPicture(bool playing);
    qint64 durationSeconds() const;
    qint64 currentSeconds() const;

    QPointer<VideoPlayer> m_player;
    AVPLayerControllDelegate *m_delegate = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_btnPlay = nullptr;
    QPushButton *m_btnForward = nullptr;
    QPushButton *m_btnBackward = nullptr;
    QPushButton *m_btnDone = nullptr;
    QPushButton *m_btnAspectStyle = nullptr;
    QSlider *m_slider = nullptr;
    QSlider *m_sliderVolume = nullptr;
    QLabel *m_lblCurrentTime = nullptr;
    QLabel *m_lblRemainingTime = nullptr;
    QTimer *m_durationTimer = nullptr;
    QPointer<QVariantAnimation> m_bottomBarAnimation;
    bool m_isPlaying = false;
    bool m_isControllHide = false;
    bool m_sliderMaximumSet = false;
    // Ended and rewound: the clock shows "00:00" for both times until the
    // video plays or is moved again.
    bool m_finished = false;
};
