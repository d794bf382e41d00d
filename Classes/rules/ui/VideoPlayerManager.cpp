/*
 * Plays one video over the app's key window. The constructor starts it at once. performShowVideo
 * puts a loading cover over the window and creates a VideoPlayer child whose video widget waits,
 * hidden, on that cover. The widget is revealed only when playingChanged reports true. An event
 * filter on the window keeps the cover and the surface at the window's size. Both the player's
 * finished signal and the destructor lead to destroyPlayer, which takes down the player and the
 * cover, removes the filter and emits playerDestroyed. The three QPointer members become null once
 * their objects are deleted, so every step checks them first.
 */
#include "VideoPlayerManager.h"

#include "AppDataLoadingView.h"
#include "Animations.h"
#include "Console.h"
#include "Localization.h"
#include "VideoPlayer.h"
#include "ViewController.h"
#include "Window.h"
#include "ZRLogging.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QUrl>

VideoPlayerManager::VideoPlayerManager(
    const QString &videoURL, ViewController *parentViewController, QObject *parent)
    : QObject(parent)
    , m_videoURL(videoURL)
    , m_parentViewController(parentViewController)
{
    showVideo();
}

VideoPlayerManager::~VideoPlayerManager()
{
    destroyPlayer();
}

void VideoPlayerManager::showVideo()
{
    performShowVideo();
}

void VideoPlayerManager::performShowVideo()
{
    // An empty or whitespace-only address is only logged, to the console and the log. No cover and
    // no player are made.
    if (m_videoURL.trimmed().isEmpty()) {
        const QString message = QStringLiteral("Video not found %1").arg(m_videoURL);
        Console::warning(lcRules, message);
        ZRLogging::error(message);
        return;
    }
    // A second call while a player exists does nothing, so a manager never holds more than one
    // player.
    if (m_videoPlayer)
        return;
    Window *window = Window::keyWindow();
    // Without a key window no cover is made. The player below still opens and plays, but it gets
    // no surface and no error display from here.
    if (!m_loadingView && window) {
        m_loadingView = AppDataLoadingView::dataLoadingViewWithStyle(0, window);
        m_loadingView->setGeometry(window->rect());
        m_loadingView->showLoadingMessage(Localization::text(QStringLiteral("ProgressViewLoading")));
        // Follows the window's size as its child.
        window->installEventFilter(this);
        m_loadingView->show();
        m_loadingView->raise();
        // The effect and the animation are children of the cover, so they go away with it.
        auto *fade = new QGraphicsOpacityEffect(m_loadingView);
        m_loadingView->setGraphicsEffect(fade);
        // With animations on, the opacity runs from 0 to 1 over 500 ms. DeleteWhenStopped frees
        // the animation when it ends.
        if (Animations::enabled()) {
            fade->setOpacity(0);
            auto *fadeIn = new QPropertyAnimation(fade, "opacity", m_loadingView);
            fadeIn->setObjectName(QStringLiteral("kVideoLoadingFadeInAnimation"));
            fadeIn->setDuration(500);
            fadeIn->setStartValue(0.0);
            fadeIn->setEndValue(1.0);
            fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            fade->setOpacity(1);
        }
    }
    auto *player = new VideoPlayer(this);
    m_videoPlayer = player;
    if (AppDataLoadingView *cover = m_loadingView) {
        // The frames show on the cover once the video plays; until then the
        // cover says it is loading.
        m_videoSurface = player->videoWidget(cover);
        m_videoSurface->setGeometry(cover->rect());
        // The surface stays hidden so the loading message shows until the first
        // playingChanged(true).
        m_videoSurface->hide();
        connect(player, &VideoPlayer::playingChanged, this, [this](bool playing) {
            // The pointers are checked because the cover or the surface may already be deleted
            // when the signal arrives.
            if (playing && m_videoSurface && m_loadingView) {
                m_videoSurface->setGeometry(m_loadingView->rect());
                m_videoSurface->show();
                m_videoSurface->raise();
            }
        });
        // An error only changes the cover's message. The cover stays up until destroyPlayer runs.
        connect(player, &VideoPlayer::errorOccurred, this, [this](const QString &message) {
            if (m_loadingView)
                m_loadingView->showErrorMessage(message);
        });
    }
    connect(player, &VideoPlayer::finished, this, &VideoPlayerManager::videoPlaybackDidFinish);
    const QUrl address(m_videoURL);
    player->open(address.isLocalFile() ? address.toLocalFile() : m_videoURL);
    player->play();
}

bool VideoPlayerManager::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the cover's parent, the window the filter was installed on, are handled. The
    // surface then follows the cover.
    if (event->type() == QEvent::Resize && m_loadingView && watched == m_loadingView->parentWidget()) {
        m_loadingView->setGeometry(static_cast<QWidget *>(watched)->rect());
        if (m_videoSurface)
            m_videoSurface->setGeometry(m_loadingView->rect());
    }
    // The event is never consumed, so the window still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void VideoPlayerManager::videoPlaybackDidFinish()
{
    destroyPlayer();
}

void VideoPlayerManager::destroyPlayer()
{
    // When nothing is left to take down, playerDestroyed is not emitted again. This happens, for
    // example, when the destructor runs after playback already finished.
    if (!m_videoPlayer && !m_loadingView)
        return;
    if (VideoPlayer *player = m_videoPlayer) {
        // Disconnecting first keeps the lambdas and videoPlaybackDidFinish from running during
        // teardown.
        disconnect(player, nullptr, this, nullptr);
        player->pause();
        // Deletion is deferred because this can run from inside the player's own finished signal.
        player->deleteLater();
        m_videoPlayer = nullptr;
    }
    if (AppDataLoadingView *cover = m_loadingView) {
        if (QWidget *window = cover->parentWidget())
            window->removeEventFilter(this);
        cover->hide();
        cover->deleteLater();
        m_loadingView = nullptr;
    }
    // The surface is a child of the cover and goes with it.
    m_videoSurface = nullptr;
    Q_EMIT playerDestroyed();
}
