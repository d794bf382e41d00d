/*
 * Keeps one process-wide state behind a mutex: a first-in-first-out queue for immediate tasks and
 * a time-ordered map for delayed ones. async and sync append to the queue and post a single queued
 * pump call to the application object. after fills the map and arms a single-shot timer on the
 * main thread, which runs what is due and rearms. shutdown closes the state and drops everything,
 * releasing sync callers with false; a registered reset reopens it for tests.
 */
#include "MainQueue.h"

#include "Clock.h"
#include "Console.h"
#include "SingletonRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Captured while static objects are built, on the thread that runs main().
const std::thread::id g_startThread = std::this_thread::get_id();

// Shared by a sync caller and its queued entry. finished ends the wait; ran tells the caller
// whether the task ran or was dropped.
struct Waiter
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;

    void finish(bool hasRun)
    {
        std::lock_guard lock(mutex);
        finished = true;
        ran = hasRun;
        done.notify_all();
    }
};

struct Entry
{
    MainQueue::Task task;
    std::shared_ptr<Waiter> waiter;
};

struct State
{
    std::mutex mutex;
    std::deque<Entry> queue;
    // Ordered by due time, then by the order of the calls.
    std::multimap<QDateTime, MainQueue::Task> delayed;
    // At most one pump call is posted at a time. pump clears this first, so tasks queued while it
    // runs post the next one.
    bool pumpPosted = false;
    bool registered = false;
    // After shutdown() the event loop is gone: nothing queued would run.
    bool closed = false;
    QPointer<QTimer> timer;
};

State &state()
{
    // Never destroyed: queued work holds objects whose destructors use
    // other statics, gone by then at the process's end.
    static State &instance = *new State;
    return instance;
}

// Stops drain when tasks keep queuing more, such as a task that calls async on itself, which would
// otherwise loop for ever.
constexpr int kDrainLimit = 100000;

void runEntry(Entry &entry)
{
    if (entry.task)
        entry.task();
    if (entry.waiter)
        entry.waiter->finish(true);
}

bool popQueued(Entry &entry)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (s.queue.empty())
        return false;
    // The entry is taken out under the lock and run outside it, so a task can queue more work
    // without blocking on the same mutex.
    entry = std::move(s.queue.front());
    s.queue.pop_front();
    return true;
}

bool popDue(MainQueue::Task &task)
{
    State &s = state();
    const QDateTime now = Clock::now();
    std::lock_guard lock(s.mutex);
    // The first element is the earliest due. Equal due times keep the order of insertion, because
    // a multimap adds equal keys after the existing ones.
    if (s.delayed.empty() || s.delayed.begin()->first > now)
        return false;
    task = std::move(s.delayed.begin()->second);
    s.delayed.erase(s.delayed.begin());
    return true;
}

// One turn: the tasks that were queued when it started; later ones get
// the next turn, so that the event loop runs in between.
void pump()
{
    size_t count = 0;
    {
        State &s = state();
        std::lock_guard lock(s.mutex);
        s.pumpPosted = false;
        // Example: with 3 entries queued, the first of which adds 2 more, this turn runs 3. The 2
        // new entries wait for the pump their own async posted.
        count = s.queue.size();
    }
    Entry entry;
    for (size_t i = 0; i < count && popQueued(entry); ++i)
        runEntry(entry);
}

// Called with the state's mutex held.
void postPumpLocked()
{
    State &s = state();
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object nothing is posted; the work stays queued until wake().
    if (s.pumpPosted || !app)
        return;
    s.pumpPosted = true;
    QMetaObject::invokeMethod(app, &pump, Qt::QueuedConnection);
}

void armTimer();

void runDue()
{
    MainQueue::Task task;
    // Each task runs outside the lock. A task that adds a delay already due is run in this same
    // loop.
    while (popDue(task))
        task();
    armTimer();
}

// On the main thread: the timer fires when the earliest delayed task is due.
void armTimer()
{
    // With a test clock no timer is used; drain() runs what is due.
    if (!Clock::isSystem())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    State &s = state();
    qint64 wait = -1;
    {
        std::lock_guard lock(s.mutex);
        if (!s.delayed.empty())
            wait = std::max<qint64>(0, Clock::now().msecsTo(s.delayed.begin()->first));
    }
    if (!s.timer) {
        if (wait < 0)
            return;
        // Made on first need and parented to the application, so it lives on the main thread.
        s.timer = new QTimer(app);
        s.timer->setSingleShot(true);
        s.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(s.timer, &QTimer::timeout, &runDue);
    }
    if (wait < 0)
        s.timer->stop();
    else
        s.timer->start(static_cast<int>(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

void dropAll()
{
    std::deque<Entry> dropped;
    QPointer<QTimer> timer;
    {
        State &s = state();
        std::lock_guard lock(s.mutex);
        // Swapped out under the lock; waiters are released and task captures destroyed after the
        // lock is let go.
        dropped.swap(s.queue);
        s.delayed.clear();
        s.pumpPosted = false;
        timer = s.timer;
        s.timer.clear();
    }
    for (Entry &entry : dropped) {
        if (entry.waiter)
            entry.waiter->finish(false);
    }
    if (timer)
        timer->deleteLater();
}

// Tests start the next run with an open queue.
void reopen()
{
    dropAll();
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.closed = false;
}

void ensureRegistered()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (s.registered)
        return;
    s.registered = true;
    SingletonRegistry::registerReset(&reopen);
}

} // namespace

bool MainQueue::isMainThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    // Before the application object exists, compares against the thread that built the statics.
    return std::this_thread::get_id() == g_startThread;
}

void MainQueue::async(Task task)
{
    ensureRegistered();
    State &s = state();
    std::unique_lock lock(s.mutex);
    if (s.closed) {
        lock.unlock(); // what the task holds is released outside the lock
        return;
    }
    s.queue.push_back({ std::move(task), nullptr });
    postPumpLocked();
}

bool MainQueue::sync(Task task)
{
    if (isMainThread()) {
        if (task)
            task();
        return true;
    }
    ensureRegistered();
    auto waiter = std::make_shared<Waiter>();
    {
        State &s = state();
        std::lock_guard lock(s.mutex);
        // Closed: returns false at once instead of blocking.
        if (s.closed)
            return false;
        s.queue.push_back({ std::move(task), waiter });
        postPumpLocked();
    }
    std::unique_lock lock(waiter->mutex);
    // The predicate guards against spurious wake-ups. The wait ends when runEntry or dropAll
    // finishes the waiter.
    waiter->done.wait(lock, [&] { return waiter->finished; });
    return waiter->ran;
}

void MainQueue::performOnMain(Task task, bool wait)
{
    if (wait)
        sync(std::move(task));
    else
        async(std::move(task));
}

void MainQueue::after(double seconds, Task task)
{
    ensureRegistered();
    // Example: 1.2 s gives 1200 ms, 0.0004 s rounds to 0 ms, and a negative delay is treated as 0.
    const QDateTime due = Clock::now().addMSecs(static_cast<qint64>(std::max(0.0, seconds) * 1000.0 + 0.5));
    {
        State &s = state();
        std::lock_guard lock(s.mutex);
        if (s.closed)
            return;
        s.delayed.emplace(due, std::move(task));
    }
    // The timer may only be touched on the main thread, so other threads post armTimer there.
    if (isMainThread())
        armTimer();
    else if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &armTimer, Qt::QueuedConnection);
}

int MainQueue::drain()
{
    int ran = 0;
    for (;;) {
        Entry entry;
        Task task;
        if (popQueued(entry)) {
            runEntry(entry);
        } else if (popDue(task)) {
            task();
        } else {
            break;
        }
        // Immediate and delayed tasks count together against the limit.
        if (++ran >= kDrainLimit) {
            Console::warning(lcPlatform, QStringLiteral("Main queue: drain stopped after %1 tasks").arg(ran));
            break;
        }
    }
    // Rearms for whatever is still delayed, since drain may have run the task the timer was
    // waiting for.
    armTimer();
    return ran;
}

void MainQueue::wake()
{
    State &s = state();
    {
        std::lock_guard lock(s.mutex);
        if (!s.queue.empty())
            postPumpLocked();
    }
    if (isMainThread())
        armTimer();
}

void MainQueue::shutdown()
{
    ensureRegistered();
    {
        State &s = state();
        std::lock_guard lock(s.mutex);
        // Closed before dropping, so work arriving from another thread meanwhile is refused
        // instead of queued after the drop.
        s.closed = true;
    }
    dropAll();
}
