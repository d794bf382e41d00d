#pragma once

#include "StopToken.h"

#include <QString>
#include <QStringList>

#include <memory>

// Downloads the 2023 rule book's pictures into Caches in the background:
// the two picture archives after the content arrived, and the pictures a
// screen is about to show, those first. One queue of operations runs at
// most three at a time on worker threads of its own; a request while it
// runs only raises the named operations, and every other pending operation
// waits until the raised ones ended. Each downloaded picture is announced by
// a notification named like its file, posted on the main thread.
//
// The requests are made on the main thread and never wait; the queue's
// state is kept under one lock, and every wait inside the queue has a
// time-out, so a lost answer cannot stall it. The workers run on the
// application's executor and share that state with the manager, never the
// manager itself: destroying the manager cancels the queue and stops its
// downloads without waiting for them.
class SynchronizeManager
{
public:
    static SynchronizeManager &sharedManager();
    SynchronizeManager();
    ~SynchronizeManager();

    static constexpr int kMaxConcurrent = 3;

    void updateRulesImages();
    void updatePriorityForImages(const QStringList &names);
    void cancelSync();

    bool isSyncStarted() const;
    // Tests and benchmarks: waits (at most the time given) until no queue
    // runs and every worker has ended; true when that happened.
    bool waitUntilIdle(int milliseconds);

    struct Operation;
    struct Queue;
    struct State;

private:
    const std::shared_ptr<State> m_state;
    // Stops the workers' downloads when the manager goes.
    StopSource m_work;
};
