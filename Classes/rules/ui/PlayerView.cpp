/*
 * Builds a rule page's video surface as a stacked layout that shows all of its widgets at once:
 * the control panel, an error label and the player's video widget. The constructor wires the
 * panel's buttons and the player's signals. playFile hides any earlier error, opens the file,
 * prepares and starts the panel, then hides the controls after four seconds. A playback error lays
 * its message over the video and keeps the panel on top. The panel reports its bars hiding or
 * showing through hideNavigation, which passes them on to the delegate.
 */
#include "PlayerView.h"

#include "VideoPlayer.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>

namespace {

constexpr int kHideAfterStartMs = 4000;

} // namespace

PlayerView::PlayerView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlayerView"));
    setStyleSheet(QStringLiteral("background: black; color: white;"));
    m_player = new VideoPlayer(this);
    auto *stack = new QStackedLayout(this);
    // StackAll shows every widget together, so the order of raise() calls decides which one lies
    // on top.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_controls = new AVPlayerControll(this);
    m_controls->setPlayer(m_player);
    m_controls->setDelegate(this);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("videoError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->hide();
    stack->addWidget(m_controls);
    stack->addWidget(m_error);
    stack->addWidget(m_player->videoWidget(this));
    stack->setCurrentWidget(m_controls);

    connect(m_controls->doneButton(), &QPushButton::clicked, this, &PlayerView::doneClicked);
    connect(m_controls->aspectButton(), &QPushButton::clicked, this, [this] {
        // Each press switches between fill and fit.
        m_fill = !m_fill;
        m_player->setAspectFill(m_fill);
    });
    connect(m_player, &VideoPlayer::finished, m_controls, &AVPlayerControll::videoFinished);
    connect(m_player, &VideoPlayer::finished, this, &PlayerView::finished);
    connect(m_player, &VideoPlayer::errorOccurred, this, [this](const QString &message) {
        m_controls->videoFailed();
        m_error->setText(message);
        m_error->show();
        m_error->raise();
        m_controls->raise();
    });
}

void PlayerView::playFile(const QString &path)
{
    m_error->hide();
    m_player->open(path);
    m_controls->setPlayerControllItems();
    m_controls->playVideoFromControls();
    m_controls->raise();
    QTimer::singleShot(kHideAfterStartMs, m_controls, &AVPlayerControll::hideControlls);
}

void PlayerView::hideNavigation(bool hidden)
{
    if (PlayerViewDelegate *delegate = m_delegate.get())
        delegate->hideNavigation(hidden);
}

void PlayerView::stop()
{
    m_controls->pauseVideo();
}
