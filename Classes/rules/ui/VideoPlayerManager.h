#pragma once

#include "AppDataLoadingView.h"
#include "VideoPlayer.h"
#include "ViewController.h"

#include <QObject>
#include <QPointer>
#include <QString>

// A stand-alone presenter of one video: over the whole key window it fades
// in the dark loading cover ("ProgressViewLoading") in 0.5 s and plays the
// video, whose frames take the cover's place once they come; at the end of
// playback it takes everything down again. No screen of the app uses it. A
// desktop window keeps its orientation, so the presenter turns nothing.
// Main thread only.
class VideoPlayerManager : public QObject
{
    Q_OBJECT

public:
    // Keeps both and shows the video at once. The parent screen is not
    // owned.
    VideoPlayerManager(const QString &videoURL, ViewController *parentViewController, QObject *parent = nullptr);
    ~VideoPlayerManager() override;

    QString videoURL() const { return m_videoURL; }
    ViewController *parentViewController() const { return m_parentViewController; }
    AppDataLoadingView *loadingView() const { return m_loadingView; }
    VideoPlayer *videoPlayer() const { return m_videoPlayer; }
    // The frames, over the loading cover once the video plays.
    QWidget *videoSurface() const { return m_videoSurface; }

    void showVideo();
    // Without an address: "Video not found <address>" in the log, nothing
    // else. Otherwise, once: the cover and the player.
    void performShowVideo();
    void destroyPlayer();
    void videoPlaybackDidFinish();

Q_SIGNALS:
    // The player and the cover are gone.
    void playerDestroyed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_videoURL;
    QPointer<ViewController> m_parentViewController;
    QPointer<AppDataLoadingView> m_loadingView;
    QPointer<VideoPlayer> m_videoPlayer;
    QPointer<QWidget> m_videoSurface;
};
