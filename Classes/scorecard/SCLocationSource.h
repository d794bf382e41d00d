#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

// What the round screen needs of the position service: start, stop and
// fixes with their horizontal accuracy. The GPS module installs its service
// here; until then there is none and the round plays without positions.
// Main thread only.
class SCLocationSource
{
public:
    struct Fix
    {
        double latitude = 0;
        double longitude = 0;
        double horizontalAccuracy = 0; // metres
    };

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void location(const Fix &fix) = 0;
        virtual void locationError(const QString &error) = 0;
    };

    virtual ~SCLocationSource() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // One delegate at a time; nullptr clears it.
    virtual void setDelegate(Delegate *delegate) = 0;

    // The installed service, or nullptr (not owned).
    static SCLocationSource *shared();
    static void install(SCLocationSource *source);
};

// The round screen's burst of positions: the service runs for one fix,
// stops 0.1 s after it and starts again 3 s later, each only while the round
// is started. Unlike a bare timer, the pending restart is cancelled when the
// screen goes away (stop()), so positions are not kept running behind other
// screens. Main thread only.
class SCLocationDutyCycle : public QObject
{
    Q_OBJECT

public:
    // `roundStarted` is asked when each step falls due.
    SCLocationDutyCycle(std::function<bool()> roundStarted, QObject *parent = nullptr);
    ~SCLocationDutyCycle() override;

    // Starts the service for `delegate` (the screen appeared).
    void begin(SCLocationSource::Delegate *delegate);
    // A fix arrived: schedule the stop and the restart.
    void fixReceived();
    // Stops the service, clears its delegate and cancels pending steps.
    void end();

    bool isRestartPending() const { return m_restart.isActive(); }

    static constexpr int kStopDelayMs = 100;
    static constexpr int kRestartDelayMs = 3000;

private:
    std::function<bool()> m_roundStarted;
    SCLocationSource::Delegate *m_delegate = nullptr;
    QTimer m_stop;
    QTimer m_restart;
};
