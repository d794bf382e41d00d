#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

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
// time-out, so a lost answer cannot stall it.
class SynchronizeManager
{
public:
    static SynchronizeManager &sharedManager();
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

private:
    void ensureQueue();
    void addOperations(std::vector<std::shared_ptr<Operation>> operations);
    void sortSyncArrayWithArray(const QStringList &names);
    void updatePriorityForOperations(const QStringList &names);
    void updateDependency();
    void work(std::shared_ptr<Queue> queue);
    void finished(const std::shared_ptr<Queue> &queue, const std::shared_ptr<Operation> &operation);

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::shared_ptr<Queue> m_syncQueue;
    std::vector<std::shared_ptr<Operation>> m_currentPriorityOps;
    bool m_isSyncStarted = false;
    int m_workers = 0;
};
