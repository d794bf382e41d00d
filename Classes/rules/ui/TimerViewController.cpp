/*
 * Runs a countdown screen over a BallSearchTimer. The 1 s countdown QTimer calls timerChange,
 * which shows the timer's text or, once the timer is due, calls endCountdown. endCountdown returns
 * the buttons to idle and, when asked for an alarm, plays it with a done alert. The alarm is
 * either a vibration repeated each second or a sound ended by a single-shot timer. stopAlarm ends
 * either kind early and is reached from the alert, a press on the view, Start, the alarm-type row,
 * a shell notification or destruction. Shell notifications also schedule a local notification when
 * the app resigns and resync the display. viewDidLoad creates the timers, so it must precede the
 * button and alarm methods.
 */
#include "TimerViewController.h"

#include "AlertController.h"
#include "Fonts.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "RulesShell.h"
#include "UserDefaults.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Keys are Latin-1; the localized text is returned.
QString text(const char *key)
{
    return Localization::text(QString::fromLatin1(key));
}

// A bold 17 pt button at least 50 high. The background is a hex string without "#" and the
// foreground a colour name. While pressed it keeps the background and turns the text gray.
QPushButton *coloured(const QString &background, const QString &foreground, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 17));
    button->setMinimumHeight(50);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #%1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 8px 16px; } QPushButton:pressed { background: #%1; color: gray; }")
                              .arg(background, foreground));
    return button;
}

} // namespace

TimerViewController::TimerViewController(QObject *parent)
    : ZRViewController(parent)
{
}

TimerViewController::~TimerViewController()
{
    // Leaving the screen drops the countdown and its alarm.
    stopAlarm();
    // Drops every observer registered with this as owner, so no lambda capturing this runs after
    // destruction.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void TimerViewController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("TimerView"));
    // Autofill is needed for the palette's Window colour to be painted.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
    view->setPalette(palette);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 30, 20, 20);
    layout->setSpacing(16);

    m_lblTimerTime = new QLabel(view);
    m_lblTimerTime->setObjectName(QStringLiteral("lblTimerTime"));
    m_lblTimerTime->setAlignment(Qt::AlignCenter);
    m_lblTimerTime->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Light"), 80));
    layout->addWidget(m_lblTimerTime);

    auto *buttons = new QHBoxLayout;
    m_btnStart = coloured(QStringLiteral("5dd55d"), QStringLiteral("white"), view);
    m_btnPauseContinue = coloured(QStringLiteral("cccccc"), QStringLiteral("black"), view);
    m_btnCancel = coloured(QStringLiteral("df5e5e"), QStringLiteral("white"), view);
    // Left to right: cancel, pause/continue, start.
    for (QPushButton *button : { m_btnCancel, m_btnPauseContinue, m_btnStart })
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // The alarm-type row: a caption and the chosen type, tapped as one.
    m_btnTimerEnd = new QPushButton(view);
    m_btnTimerEnd->setMinimumHeight(50);
    m_btnTimerEnd->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,204); border: none; }"));
    auto *row = new QHBoxLayout(m_btnTimerEnd);
    row->setContentsMargins(12, 0, 12, 0);
    m_lblTimerEnd = new QLabel(m_btnTimerEnd);
    m_lblTimerEnd->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_lblTimerEnd->setStyleSheet(QStringLiteral("color: black;"));
    m_lblAlarmType = new QLabel(m_btnTimerEnd);
    m_lblAlarmType->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_lblAlarmType->setStyleSheet(QStringLiteral("color: rgb(0,122,255);"));
    m_lblAlarmType->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The labels pass mouse events through, so a press anywhere on the row reaches m_btnTimerEnd.
    for (QLabel *label : { m_lblTimerEnd, m_lblAlarmType })
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_lblTimerEnd, 1);
    row->addWidget(m_lblAlarmType, 1);
    layout->addWidget(m_btnTimerEnd);
    layout->addStretch(1);
    // Lets eventFilter stop the alarm on any press on the view.
    view->installEventFilter(this);
    setView(view);
}

void TimerViewController::viewDidLoad()
{
    ZRViewController::viewDidLoad();
    m_countdown = new QTimer(this);
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, &TimerViewController::timerChange);
    m_vibration = new QTimer(this);
    m_vibration->setInterval(1000);
    connect(m_vibration, &QTimer::timeout, this, &TimerViewController::vibrateDevice);
    m_alarmEnd = new QTimer(this);
    m_alarmEnd->setSingleShot(true);
    // 20 × 1000 ms: the single shot ends the alarm sound after 20 s.
    m_alarmEnd->setInterval(kAlarmSeconds * 1000);
    connect(m_alarmEnd, &QTimer::timeout, this, &TimerViewController::stopAlarm);

    // Starts with only Start visible and the timer's current text.
    showIdle();
    m_btnCancel->setText(text("131-ButtonCANCEL"));
    m_btnStart->setText(text("3496-ButtonStart"));
    m_btnPauseContinue->setText(text("TimerButtonPause"));
    connect(m_btnStart, &QPushButton::clicked, this, &TimerViewController::btnStartClick);
    connect(m_btnPauseContinue, &QPushButton::clicked, this, &TimerViewController::btnPauseContinueClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TimerViewController::btnCancelClick);
    connect(m_btnTimerEnd, &QPushButton::clicked, this, &TimerViewController::btnTimerEndClick);

    RulesShell &shell = RulesShell::current();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // All three observers use this as owner, so the destructor's single removeObserver covers
    // them.
    center.addObserver(this, shell.stopAlarmNotification(), [this](const Notification &) { stopAlarm(); });
    center.addObserver(
        this, shell.appResignActiveNotification(), [this](const Notification &) { addLocalNotification(); });
    center.addObserver(this, shell.updateTimerNotification(), [this](const Notification &notification) {
        // Minutes and seconds arrive as strings under "min" and "sec". A missing or non-numeric
        // value reads as 0, so an empty payload reads as 0:0 and ends a started countdown
        // silently.
        const QVariantMap time = notification.object.toMap();
        updateTimer(time.value(QStringLiteral("min")).toString().toInt(),
            time.value(QStringLiteral("sec")).toString().toInt());
    });
}

void TimerViewController::viewWillAppear(bool animated)
{
    ZRViewController::viewWillAppear(animated);
    // Only a stored value equal to the current localized vibration text means vibration. A missing
    // or other value means the alarm sound. The shell is told so that playAlarm uses the type the
    // label shows.
    const QVariant stored = UserDefaults::standard().objectForKey(BallSearchTimer::kAlarmType);
    const QString vibration = text("3566-TextAlarmTypeVibration");
    const bool isVibration = stored.isValid() && stored.toString() == vibration;
    RulesShell::current().setAlarmTypeVibration(isVibration);
    m_lblAlarmType->setText(isVibration ? stored.toString() : text("3567-TextAlarmTypeAlarm"));
    m_lblTimerEnd->setText(text("3565-TextEndTimer"));
}

void TimerViewController::showIdle()
{
    // Also resets the pause button's title, so a later start never shows "Continue".
    m_btnCancel->hide();
    m_btnPauseContinue->hide();
    m_btnPauseContinue->setText(text("TimerButtonPause"));
    m_btnStart->show();
    showTime();
}

void TimerViewController::showTime()
{
    m_lblTimerTime->setText(m_timer.displayText());
}

void TimerViewController::timerChange()
{
    // A due timer ends the countdown with the alarm instead of showing one more time.
    if (m_timer.isDue()) {
        endCountdown(true);
        return;
    }
    showTime();
}

void TimerViewController::runCountdown()
{
    // Ticks once at once, so the display updates without waiting a second.
    timerChange();
    m_countdown->start();
    m_btnStart->hide();
    m_btnPauseContinue->show();
    m_btnCancel->show();
}

void TimerViewController::btnStartClick()
{
    // Silences an alarm still playing from the previous run.
    stopAlarm();
    m_timer.start();
    runCountdown();
}

void TimerViewController::btnPauseContinueClick()
{
    // The button toggles on the timer's own paused state. Resuming goes through runCountdown,
    // which restarts the tick and refreshes the buttons.
    if (m_timer.isPaused()) {
        m_timer.resume();
        m_btnPauseContinue->setText(text("TimerButtonPause"));
        runCountdown();
        return;
    }
    m_timer.pause();
    m_btnPauseContinue->setText(text("3495-ButtonContinue"));
    // With the tick stopped, the display stays at the paused time.
    m_countdown->stop();
}

void TimerViewController::btnCancelClick()
{
    // Returns to idle with no alarm and no alert.
    m_countdown->stop();
    m_timer.cancel();
    showIdle();
}

void TimerViewController::endCountdown(bool withAlarm)
{
    m_countdown->stop();
    m_timer.finish();
    showIdle();
    if (!withAlarm)
        return;
    playAlarm();
    // The alert's OK stops the alarm. m_doneAlert is a QPointer, so it clears if the alert is
    // deleted elsewhere.
    auto *alert = new AlertController(QString(), text("3653-TextTimerDone"));
    alert->addAction(text("275-OK"), AlertAction::Style::Default, [this] { stopAlarm(); });
    m_doneAlert = alert;
    // The alert is presented on top if possible, else from this controller, and is deleted here
    // only when both fail.
    if (!alert->presentOnTop(true) && !presentViewController(alert, true))
        delete alert;
}

void TimerViewController::playAlarm()
{
    m_alarmPlaying = true;
    // The type is fixed when the alarm starts, so stopAlarm stops the kind actually playing even
    // if the user changes the type meanwhile.
    m_alarmIsVibration = RulesShell::current().isAlarmTypeVibration();
    if (m_alarmIsVibration) {
        // The count starts at 1 for the immediate vibration; vibrateDevice continues from there.
        m_vibrationCount = 1;
        m_vibration->start();
        RulesShell::current().vibrate();
        return;
    }
    RulesShell::current().startAlarmSound();
    // The sound ends when m_alarmEnd fires, unless stopAlarm comes first.
    m_alarmEnd->start();
}

void TimerViewController::vibrateDevice()
{
    RulesShell::current().vibrate();
    // The tick that finds the count at kAlarmSeconds vibrates and stops. With 20, that is one
    // immediate vibration plus 20 ticks.
    if (m_vibrationCount == kAlarmSeconds) {
        m_alarmPlaying = false;
        m_vibration->stop();
        return;
    }
    ++m_vibrationCount;
}

void TimerViewController::stopAlarm()
{
    // Repeated calls do nothing once the alarm is off.
    if (!m_alarmPlaying)
        return;
    m_alarmPlaying = false;
    if (m_alarmIsVibration) {
        // The null checks cover calls made before viewDidLoad created the timers.
        if (m_vibration)
            m_vibration->stop();
    } else {
        if (m_alarmEnd)
            m_alarmEnd->stop();
        RulesShell::current().stopAlarmSound();
    }
}

void TimerViewController::btnTimerEndClick()
{
    stopAlarm();
    // A cancel action and the two alarm types. Each choice sets the shell's type and the label
    // together.
    auto *sheet = new AlertController(QString(), QString(), AlertController::Style::ActionSheet);
    sheet->addAction(text("131-ButtonCANCEL"), AlertAction::Style::Cancel);
    sheet->addAction(text("3566-TextAlarmTypeVibration"), AlertAction::Style::Default, [this] {
        RulesShell::current().setAlarmTypeVibration(true);
        m_lblAlarmType->setText(text("3566-TextAlarmTypeVibration"));
    });
    sheet->addAction(text("3567-TextAlarmTypeAlarm"), AlertAction::Style::Default, [this] {
        RulesShell::current().setAlarmTypeVibration(false);
        m_lblAlarmType->setText(text("3567-TextAlarmTypeAlarm"));
    });
    if (!presentViewController(sheet, true))
        delete sheet;
}

void TimerViewController::addLocalNotification()
{
    // Only a running countdown schedules a notification; paused or idle ones schedule none.
    if (m_timer.state() != BallSearchTimer::State::Running)
        return;
    QVariantMap userInfo;
    // Vibration is marked with "V" = "YES", otherwise the sound file is named.
    if (RulesShell::current().isAlarmTypeVibration())
        userInfo.insert(QStringLiteral("V"), QStringLiteral("YES"));
    else
        userInfo.insert(QStringLiteral("sound"), QStringLiteral("Ballsuchtimer-Alarm.wav"));
    // The notification fires after the timer's remaining seconds, with the done text.
    RulesShell::current().scheduleLocalNotification(
        QStringLiteral("alarm"), m_timer.secondsLeft(), text("3653-TextTimerDone"), userInfo);
}

void TimerViewController::updateTimer(int minutes, int seconds)
{
    // Ignored until a countdown has started.
    if (!m_timer.isStarted())
        return;
    // Minutes and seconds only detect the zero case; any other values just refresh from the timer.
    if (minutes == 0 && seconds == 0) {
        // The end passed while the app was away: back to the start, silently.
        endCountdown(false);
        return;
    }
    // The display follows the stored end, which already holds the time away.
    timerChange();
}

bool TimerViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse press on the root view stops the alarm, and the event is still passed on.
    if (watched == view() && event->type() == QEvent::MouseButtonPress)
        stopAlarm();
    return ZRViewController::eventFilter(watched, event);
}
