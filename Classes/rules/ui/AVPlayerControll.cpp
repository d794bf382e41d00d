#include "AVPlayerControll.h"

#include "Animations.h"
#include "Bundle.h"
#include "Localization.h"
#include "VideoPlayer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// The controls float over the video's frames, bright or dark: light
// symbols on a dark plate stay readable over any of them (the style's own
// symbols are drawn dark, for light window backgrounds).
const QColor kSymbol(255, 255, 255);
const QColor kSymbolDisabled(150, 150, 150);
constexpr int kSymbolSize = 22;

enum class Symbol { Play, Pause, Backward, Forward, Aspect };

QPixmap drawSymbol(Symbol symbol, const QColor &colour)
{
    constexpr qreal ratio = 2;
    QPixmap pixmap(QSize(kSymbolSize, kSymbolSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal s = kSymbolSize;
    const auto triangle = [&](qreal left, qreal right) {
        // Pointing from left to right (right < left points back).
        painter.drawPolygon(
            QPolygonF { QPointF(left, s * 0.2), QPointF(right, s * 0.5), QPointF(left, s * 0.8) });
    };
    switch (symbol) {
    case Symbol::Play:
        triangle(s * 0.25, s * 0.8);
        break;
    case Symbol::Pause:
        painter.drawRect(QRectF(s * 0.25, s * 0.2, s * 0.18, s * 0.6));
        painter.drawRect(QRectF(s * 0.57, s * 0.2, s * 0.18, s * 0.6));
        break;
    case Symbol::Backward:
        triangle(s * 0.5, s * 0.1);
        triangle(s * 0.9, s * 0.5);
        break;
    case Symbol::Forward:
        triangle(s * 0.1, s * 0.5);
        triangle(s * 0.5, s * 0.9);
        break;
    case Symbol::Aspect:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, 2));
        painter.drawRect(QRectF(s * 0.15, s * 0.25, s * 0.7, s * 0.5));
        break;
    }
    return pixmap;
}

QIcon symbolIcon(Symbol symbol)
{
    QIcon icon;
    icon.addPixmap(drawSymbol(symbol, kSymbol), QIcon::Normal);
    icon.addPixmap(drawSymbol(symbol, kSymbolDisabled), QIcon::Disabled);
    return icon;
}

QPushButton *barButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setIconSize(QSize(kSymbolSize, kSymbolSize));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; "
                                         "padding: 4px 8px; }"
                                         "QPushButton:disabled { color: rgb(150, 150, 150); }"));
    return button;
}

QWidget *bar(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("videoBar"));
    // The plate: opaque black, so that the light symbols stand out over a
    // white frame too. Not see-through: over the rule page's web view a
    // translucent plate is not drawn at all on X11, and the bars with their
    // Done button would vanish. Its own background only:
    // a background rule reaching the sliders would leave them without their
    // track, drawing the handle alone.
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(QStringLiteral("#videoBar { background: rgb(0, 0, 0); }"
                                         "QLabel { color: white; background: transparent; }"));
    return widget;
}

// A light track on the dark plate: the played part white, the rest grey,
// under the round thumb picture.
void styleSlider(QSlider *slider)
{
    const QString thumb = Bundle::pathForResource(QStringLiteral("round"), QStringLiteral("png"));
    slider->setStyleSheet(QStringLiteral(
        "QSlider { background: transparent; min-height: 22px; }"
        "QSlider::groove:horizontal { height: 4px; border-radius: 2px;"
        " background: rgba(255, 255, 255, 90); }"
        "QSlider::sub-page:horizontal { border-radius: 2px; background: white; }"
        "QSlider::add-page:horizontal { border-radius: 2px; background: rgba(255, 255, 255, 90); }"
        "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -7px 0;"
        " image: url(%1); }")
                              .arg(thumb));
}

// The position bar: a click on its track puts the knob where the click is
// and goes on as a drag from there, as a finger on a phone's bar does. Qt's
// own slider would step a page (ten seconds) toward the click instead, past
// the end of a short video.
class PositionSlider : public QSlider
{
public:
    explicit PositionSlider(QWidget *parent)
        : QSlider(Qt::Horizontal, parent)
    { }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && maximum() > minimum()) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle
                = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            const QPoint at = event->position().toPoint();
            if (!handle.contains(at)) {
                const QRect groove
                    = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
                const int span = groove.width() - handle.width();
                const int offset = at.x() - groove.x() - handle.width() / 2;
                setValue(QStyle::sliderValueFromPosition(
                    minimum(), maximum(), std::clamp(offset, 0, std::max(0, span)), span, option.upsideDown));
            }
        }
        // The knob is under the pointer now: the press takes it for a drag.
        QSlider::mousePressEvent(event);
    }
};

// Shown for the remaining time while the player does not know the video's
// length yet: "00:00" or "-00:00" there would read as a video of no length.
const QString kUnknownRemaining = QStringLiteral("--:--");

} // namespace

AVPlayerControll::AVPlayerControll(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AVPlayerControll"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_topBar = bar(this);
    auto *top = new QHBoxLayout(m_topBar);
    m_btnDone = barButton(m_topBar);
    m_btnAspectStyle = barButton(m_topBar);
    m_btnAspectStyle->setIcon(symbolIcon(Symbol::Aspect));
    m_lblCurrentTime = new QLabel(m_topBar);
    m_slider = new PositionSlider(m_topBar);
    m_lblRemainingTime = new QLabel(m_topBar);
    top->addWidget(m_btnDone);
    top->addWidget(m_lblCurrentTime);
    top->addWidget(m_slider, 1);
    top->addWidget(m_lblRemainingTime);
    top->addWidget(m_btnAspectStyle);
    layout->addWidget(m_topBar);
    layout->addStretch(1);

    m_bottomBar = bar(this);
    m_bottomBar->setFixedHeight(kBottomBarHeight);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    m_btnBackward = barButton(m_bottomBar);
    m_btnBackward->setIcon(symbolIcon(Symbol::Backward));
    m_btnPlay = barButton(m_bottomBar);
    m_btnForward = barButton(m_bottomBar);
    m_btnForward->setIcon(symbolIcon(Symbol::Forward));
    m_sliderVolume = new QSlider(Qt::Horizontal, m_bottomBar);
    m_sliderVolume->setRange(0, 100);
    m_sliderVolume->setMaximumWidth(120);
    styleSlider(m_slider);
    styleSlider(m_sliderVolume);
    bottom->addStretch(1);
    bottom->addWidget(m_btnBackward);
    bottom->addWidget(m_btnPlay);
    bottom->addWidget(m_btnForward);
    bottom->addStretch(1);
    bottom->addWidget(m_sliderVolume);
    layout->addWidget(m_bottomBar);
    setPlayPicture(false);

    m_durationTimer = new QTimer(this);
    m_durationTimer->setInterval(1000);
    connect(m_durationTimer, &QTimer::timeout, this, &AVPlayerControll::monitorVideoPlayback);
    connect(m_btnPlay, &QPushButton::clicked, this, &AVPlayerControll::playVideoFromControls);
    connect(m_btnForward, &QPushButton::clicked, this, &AVPlayerControll::seekForword);
    connect(m_btnBackward, &QPushButton::clicked, this, &AVPlayerControll::seekBackword);
    connect(m_slider, &QSlider::valueChanged, this, &AVPlayerControll::sliderValueChanged);
    connect(m_sliderVolume, &QSlider::valueChanged, this, &AVPlayerControll::volumeSliderValueChanged);
}

QString AVPlayerControll::elapsedText(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2")
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString AVPlayerControll::remainingText(qint64 durationSeconds, qint64 elapsedSeconds)
{
    return QLatin1Char('-') + elapsedText(std::max<qint64>(0, durationSeconds - elapsedSeconds));
}

qint64 AVPlayerControll::durationSeconds() const
{
    return m_player ? m_player->duration() / 1000 : 0;
}

qint64 AVPlayerControll::currentSeconds() const
{
    return m_player ? m_player->position() / 1000 : 0;
}

bool AVPlayerControll::isTicking() const
{
    return m_durationTimer->isActive();
}

void AVPlayerControll::setPlayPicture(bool playing)
{
    m_btnPlay->setIcon(symbolIcon(playing ? Symbol::Pause : Symbol::Play));
    m_btnPlay->setObjectName(playing ? QStringLiteral("pause") : QStringLiteral("play"));
}

void AVPlayerControll::showBars(bool shown)
{
    m_isControllHide = !shown;
    m_topBar->setVisible(shown);
    m_bottomBar->setVisible(shown);
}

void AVPlayerControll::setPlayerControllItems()
{
    showBars(true);
    m_btnDone->setText(Localization::text(QStringLiteral("307-ButtonOK")));
    m_sliderMaximumSet = false;
    m_finished = false;
    m_btnPlay->setEnabled(true);
    m_slider->setEnabled(true);
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(0, 0);
        m_slider->setValue(0);
    }
    {
        const QSignalBlocker quiet(m_sliderVolume);
        m_sliderVolume->setValue(m_player ? int(std::lround(m_player->volume() * 100)) : 0);
    }
    if (m_player) {
        connect(m_player, &VideoPlayer::durationChanged, this, &AVPlayerControll::durationKnown,
            Qt::UniqueConnection);
        connect(m_player, &VideoPlayer::positionChanged, this, &AVPlayerControll::positionMoved,
            Qt::UniqueConnection);
    }
    m_lblCurrentTime->setText(QStringLiteral("00:00"));
    m_lblRemainingTime->setText(kUnknownRemaining);
    if (durationSeconds() > 0)
        durationKnown();
}

void AVPlayerControll::durationKnown()
{
    const qint64 duration = durationSeconds();
    if (duration <= 0)
        return;
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setMaximum(int(duration));
    }
    // Paused or not yet ticking, the panel shows the length at once.
    if (!isTicking())
        showTimes(currentSeconds());
}

void AVPlayerControll::positionMoved(qint64 positionMs)
{
    // The knob and the clock stand where the video is, between ticks and
    // while paused too; never under the user's finger, and not for a video
    // that can't be played (its knob stays at the start).
    if (m_slider->isSliderDown() || !m_slider->isEnabled())
        return;
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(positionMs / 1000));
    }
    // At the end the panel shows "00:00" twice while it rewinds.
    if (!m_finished)
        showTimes(positionMs / 1000);
}

void AVPlayerControll::showTimes(qint64 current)
{
    const qint64 duration = durationSeconds();
    m_lblCurrentTime->setText(elapsedText(current));
    m_lblRemainingTime->setText(duration > 0 ? remainingText(duration, current) : kUnknownRemaining);
}

void AVPlayerControll::playVideoFromControls()
{
    if (m_isPlaying) {
        pauseVideo();
        return;
    }
    playVideoWithTime(m_player ? m_player->position() : 0);
    m_isControllHide = false;
}

void AVPlayerControll::playVideoWithTime(qint64 positionMs)
{
    // A video that can't be played stays stopped: no pause symbol and no
    // clock running over a black picture.
    if (m_player && m_player->hasFailed()) {
        videoFailed();
        return;
    }
    m_finished = false;
    setPlayPicture(true);
    m_durationTimer->start();
    if (m_player) {
        // The player keeps a position within the video.
        m_player->seek(std::max<qint64>(0, positionMs));
        m_player->play();
    }
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setMinimum(0);
        if (durationSeconds() > 0)
            m_slider->setMaximum(int(durationSeconds()));
    }
    m_isPlaying = true;
    for (QPushButton *button : { m_btnPlay, m_btnBackward, m_btnForward })
        button->setEnabled(true);
}

void AVPlayerControll::videoFailed()
{
    // The player is left alone: asked to pause, the engine tries the file
    // again and fails once more.
    setPlayPicture(false);
    m_durationTimer->stop();
    m_isPlaying = false;
    // Nothing to move through: the knob rests at the start under a clock
    // at 00:00, and neither the bar nor the jumps take a press.
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(0);
    }
    m_slider->setEnabled(false);
    m_btnForward->setEnabled(false);
    m_btnBackward->setEnabled(false);
    showTimes(0);
}

void AVPlayerControll::pauseVideo()
{
    setPlayPicture(false);
    m_durationTimer->stop();
    if (m_player)
        m_player->pause();
    m_isPlaying = false;
    m_btnPlay->setEnabled(true);
    m_btnForward->setEnabled(false);
    m_btnBackward->setEnabled(true);
    // The tick stopped: the times and the knob stay where playback did.
    positionMoved(m_player ? m_player->position() : 0);
    showTimes(currentSeconds());
}

void AVPlayerControll::seekForword()
{
    const qint64 target = currentSeconds() + kJumpSeconds;
    if (m_player)
        m_player->seek(target * 1000);
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(target));
    }
    // The player keeps the position within the video; so does the clock.
    const qint64 duration = durationSeconds();
    showTimes(duration > 0 ? std::min(target, duration) : target);
}

void AVPlayerControll::seekBackword()
{
    const qint64 target = currentSeconds() - kJumpSeconds;
    if (m_player)
        m_player->seek(std::max<qint64>(0, target * 1000));
    // Below the start the slider rests at its minimum.
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(target));
    }
    showTimes(std::max<qint64>(0, target));
}

void AVPlayerControll::sliderValueChanged(int seconds)
{
    // The knob at the end of the bar asks for the end of the video, which
    // would end it and close the player: the bar plays at most the last
    // second that starts within the video.
    qint64 target = qint64(seconds) * 1000;
    if (const qint64 duration = m_player ? m_player->duration() : 0; duration > 0)
        target = std::min(target, (duration - 1) / 1000 * 1000);
    // The clock reads the knob's time as it moves, before the player gets
    // there.
    showTimes(target / 1000);
    // The bar plays from the chosen time, paused before or not.
    playVideoWithTime(target);
}

void AVPlayerControll::volumeSliderValueChanged(int percent)
{
    if (m_player)
        m_player->setVolume(float(percent) / 100.0f);
}

void AVPlayerControll::monitorVideoPlayback()
{
    const qint64 duration = durationSeconds();
    const qint64 current = currentSeconds();
    const QSignalBlocker quiet(m_slider);
    if (duration > 0 && !m_sliderMaximumSet) {
        m_sliderMaximumSet = true;
        m_slider->setMaximum(int(duration));
    }
    m_slider->setValue(int(current));
    showTimes(current);
}

void AVPlayerControll::handleTapGesture()
{
    if (m_isControllHide) {
        showBars(true);
        if (m_delegate)
            m_delegate->hideNavigation(false);
        QTimer::singleShot(kHideAfterTapMs, this, &AVPlayerControll::hideControlls);
        return;
    }
    showBars(false);
    if (m_delegate)
        m_delegate->hideNavigation(true);
}

void AVPlayerControll::hideControlls()
{
    // Paused, the controls stay: hidden, the next tap on play would only
    // bring them back.
    if (m_isControllHide || !m_isPlaying)
        return;
    showBars(false);
    if (m_delegate)
        m_delegate->hideNavigation(true);
}

void AVPlayerControll::videoFinished()
{
    showBars(false);
    if (m_delegate)
        m_delegate->hideNavigation(true);
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(0);
    }
    m_durationTimer->stop();
    m_isPlaying = false;
    m_finished = true;
    if (m_player) {
        m_player->seek(0);
        m_player->pause();
    }
    setPlayPicture(false);
    m_lblCurrentTime->setText(QStringLiteral("00:00"));
    m_lblRemainingTime->setText(QStringLiteral("00:00"));
}

void AVPlayerControll::playerReadyToPLay()
{
    for (QPushButton *button : { m_btnPlay, m_btnForward, m_btnBackward })
        button->setEnabled(true);
}

void AVPlayerControll::hideBottomBar(bool hide)
{
    if (m_bottomBarAnimation)
        m_bottomBarAnimation->stop();
    const int height = hide ? 0 : kBottomBarHeight;
    const auto finish = [this, hide, height] {
        m_bottomBar->setFixedHeight(height);
        m_bottomBar->setHidden(hide);
    };
    if (!Animations::enabled()) {
        finish();
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(m_bottomBar->maximumHeight());
    animation->setEndValue(height);
    animation->setDuration(kBarShowHideMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(animation, &QVariantAnimation::valueChanged, m_bottomBar,
        [this](const QVariant &value) { m_bottomBar->setFixedHeight(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, finish);
    m_bottomBarAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AVPlayerControll::mousePressEvent(QMouseEvent *event)
{
    // A tap on the panel itself, not on a bar's control.
    if (childAt(event->position().toPoint()) == nullptr)
        handleTapGesture();
    QWidget::mousePressEvent(event);
}
