/*
 * Runs the picture downloads as operations in one shared queue, worked by up to kMaxConcurrent
 * executor threads. Requests lock the State and create the queue on demand. Before a sync starts,
 * a request appends operations, and addOperations starts the workers; after it starts, a request
 * only raises the named operations and makes the rest depend on them. Each worker picks the best
 * ready operation under the lock, runs it unlocked and hands it to finished(), which drops the
 * queue once only cancelled operations remain. cancelSync detaches the queue, so the next request
 * builds a fresh one while the old workers drain.
 */
#include "SynchronizeManager.h"

#include "Executor.h"
#include "FirebaseManager.h"
#include "MainQueue.h"
#include "NetworkState.h"
#include "NotificationCenter.h"
#include "ResourceManager.h"
#include "SharedInstance.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

struct SynchronizeManager::Operation
{
    QString name;
    std::function<void()> work;
    // Set for operations named in the latest priority request. A worker prefers these over all
    // others, whatever their order.
    bool veryHigh = false;
    bool running = false;
    bool finished = false;
    bool cancelled = false;
    // Insertion sequence within its queue. Among operations of equal priority the lowest runs
    // first, so the queue is first-in first-out.
    quint64 order = 0;
    std::vector<std::shared_ptr<Operation>> dependencies;

    // True when every dependency has finished or been cancelled. An operation without dependencies
    // is always ready.
    bool isReady() const
    {
        return std::all_of(dependencies.begin(), dependencies.end(),
            [](const std::shared_ptr<Operation> &other) { return other->finished || other->cancelled; });
    }
};

struct SynchronizeManager::Queue
{
    std::vector<std::shared_ptr<Operation>> operations;
    std::condition_variable changed;
    // running counts the operations executing on this queue. workers counts the threads started
    // for it, which addOperations never raises above kMaxConcurrent.
    int running = 0;
    int workers = 0;
    quint64 nextOrder = 0;
    bool cancelled = false;
};

// What the manager and its workers share; the workers keep it alive.
struct SynchronizeManager::State
{
    void ensureQueue();
    void addOperations(std::vector<std::shared_ptr<Operation>> operations, const StopToken &owner);
    void sortSyncArrayWithArray(const QStringList &names);
    void updatePriorityForOperations(const QStringList &names);
    void updateDependency();
    void work(const std::shared_ptr<Queue> &queue, const StopToken &stop);
    void finished(const std::shared_ptr<Queue> &queue, const std::shared_ptr<Operation> &operation);
    void cancelSync();

    // Lets addOperations hand each worker a shared_ptr to this state. That reference keeps the
    // state alive after the manager is destroyed.
    std::weak_ptr<State> self;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::shared_ptr<Queue> m_syncQueue;
    std::vector<std::shared_ptr<Operation>> m_currentPriorityOps;
    bool m_isSyncStarted = false;
    // Counts the workers alive across all queues, detached ones included. waitUntilIdle waits for
    // this to reach zero.
    int m_workers = 0;
};

namespace {

// How long an idle worker waits for a dependency to end before it looks
// again (and at its stop token); the downloads themselves end within the
// HTTP time-outs, or at once when stopped.
constexpr auto kWorkerWait = std::chrono::milliseconds(100);

} // namespace

SynchronizeManager &SynchronizeManager::sharedManager()
{
    static SharedInstance<SynchronizeManager> instance;
    return instance.get([] { return std::make_unique<SynchronizeManager>(); });
}

SynchronizeManager::SynchronizeManager()
    : m_state(std::make_shared<State>())
{
    m_state->self = m_state;
}

SynchronizeManager::~SynchronizeManager()
{
    // The workers hold the shared state, not the manager: they see the
    // queue cancelled and their downloads stopped, and end on their own.
    m_state->cancelSync();
    m_work.requestStop();
}

bool SynchronizeManager::isSyncStarted() const
{
    std::lock_guard lock(m_state->m_mutex);
    return m_state->m_isSyncStarted;
}

void SynchronizeManager::State::ensureQueue()
{
    if (m_syncQueue)
        return;
    m_syncQueue = std::make_shared<Queue>();
    // Raised operations belong to the previous queue, so a new queue starts with none.
    m_currentPriorityOps.clear();
}

void SynchronizeManager::updateRulesImages()
{
    auto archive = [](const QString &name) {
        auto operation = std::make_shared<Operation>();
        operation->name = name;
        operation->work = [name] {
            if (!NetworkState::isReachable())
                return;
            const std::optional<QString> file = FirebaseManager::shared().downloadRulesImagesNow(name);
            if (file)
                ResourceManager::unzipAndDeleteFile(QUrl::fromLocalFile(*file),
                    [name] { FirebaseManager::shared().noteArchiveUnpacked(name); });
        };
        return operation;
    };
    State &state = *m_state;
    std::lock_guard lock(state.m_mutex);
    state.ensureQueue();
    state.addOperations(
        { archive(ResourceManager::kNormalArchive), archive(ResourceManager::kRetinaArchive) },
        m_work.token());
    state.m_isSyncStarted = true;
}

void SynchronizeManager::updatePriorityForImages(const QStringList &names)
{
    if (names.isEmpty())
        return;
    State &state = *m_state;
    std::lock_guard lock(state.m_mutex);
    state.ensureQueue();
    // While a sync runs, names that are not already queued are ignored; no new operations are made
    // for them.
    if (state.m_isSyncStarted) {
        state.sortSyncArrayWithArray(names);
        return;
    }
    std::vector<std::shared_ptr<Operation>> operations;
    for (const QString &name : names) {
        auto operation = std::make_shared<Operation>();
        operation->name = name;
        operation->work = [name] {
            if (!NetworkState::isReachable())
                return;
            if (FirebaseManager::shared().downloadFileNow(FirebaseManager::RulePicture, name))
                MainQueue::async([name] { NotificationCenter::defaultCenter().post(name); });
        };
        operations.push_back(std::move(operation));
    }
    state.addOperations(std::move(operations), m_work.token());
    state.m_isSyncStarted = true;
}

void SynchronizeManager::State::addOperations(
    std::vector<std::shared_ptr<Operation>> operations, const StopToken &owner)
{
    const std::shared_ptr<Queue> queue = m_syncQueue;
    for (auto &operation : operations) {
        operation->order = queue->nextOrder++;
        queue->operations.push_back(std::move(operation));
    }
    // Workers are capped by both the limit and the queue's length: two queued operations start two
    // workers, five start three. Workers already running count against the cap.
    while (queue->workers < kMaxConcurrent && queue->workers < int(queue->operations.size())) {
        const bool started = Executor::shared().run(
            [state = self.lock(), queue](const StopToken &stop) { state->work(queue, stop); }, owner);
        if (!started)
            break; // the app is quitting
        ++queue->workers;
        ++m_workers;
    }
    queue->changed.notify_all();
}

void SynchronizeManager::State::sortSyncArrayWithArray(const QStringList &names)
{
    if (!names.isEmpty()) {
        // Operations raised by the previous request lose their priority before the new names are
        // raised, so only the latest request runs first.
        for (const auto &operation : m_currentPriorityOps) {
            if (!operation->cancelled && !operation->finished)
                operation->veryHigh = false;
        }
        m_currentPriorityOps.clear();
    }
    updatePriorityForOperations(names);
    updateDependency();
    m_syncQueue->changed.notify_all();
}

void SynchronizeManager::State::updatePriorityForOperations(const QStringList &names)
{
    for (const auto &operation : m_syncQueue->operations) {
        for (const QString &name : names) {
            if (operation->name != name || operation->finished || operation->cancelled)
                continue;
            // A raised operation must not wait on anything, or it could wait on operations that
            // now wait on it.
            operation->dependencies.clear();
            operation->veryHigh = true;
            m_currentPriorityOps.push_back(operation);
        }
    }
}

void SynchronizeManager::State::updateDependency()
{
    // Each pending operation that is not running and not raised gets every raised operation as a
    // dependency. Example: with A, B and C queued and B raised, A and C both wait until B finishes
    // or is cancelled.
    for (const auto &raised : m_currentPriorityOps) {
        for (const auto &operation : m_syncQueue->operations) {
            if (operation->finished || operation->cancelled || operation->running)
                continue;
            if (std::find(m_currentPriorityOps.begin(), m_currentPriorityOps.end(), operation)
                != m_currentPriorityOps.end())
                continue;
            operation->dependencies.push_back(raised);
        }
    }
}

void SynchronizeManager::State::work(const std::shared_ptr<Queue> &queue, const StopToken &stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stopRequested()) {
        std::shared_ptr<Operation> next;
        bool pending = false;
        for (const auto &operation : queue->operations) {
            if (operation->running || operation->finished || operation->cancelled)
                continue;
            pending = true;
            if (!operation->isReady())
                continue;
            // A raised operation wins over an ordinary one; otherwise the lower order wins. With A
            // (order 0) and a raised B (order 1) both ready, B is picked.
            if (!next || (operation->veryHigh && !next->veryHigh)
                || (operation->veryHigh == next->veryHigh && operation->order < next->order))
                next = operation;
        }
        if (!next) {
            // The worker ends when nothing is left to run or the queue was cancelled. Otherwise
            // only operations waiting on running dependencies remain, so it waits up to
            // kWorkerWait for a change.
            if (!pending || queue->cancelled)
                break;
            queue->changed.wait_for(lock, kWorkerWait);
            continue;
        }
        next->running = true;
        ++queue->running;
        // The work runs without the lock, so other workers and new requests go on during a
        // download.
        lock.unlock();
        next->work();
        lock.lock();
        --queue->running;
        finished(queue, next);
    }
    --queue->workers;
    --m_workers;
    m_idle.notify_all();
}

void SynchronizeManager::State::finished(
    const std::shared_ptr<Queue> &queue, const std::shared_ptr<Operation> &operation)
{
    operation->running = false;
    operation->finished = true;
    auto &operations = queue->operations;
    // Operations that depend on this one keep their own shared_ptr to it and read its finished
    // flag.
    operations.erase(std::remove(operations.begin(), operations.end(), operation), operations.end());
    queue->changed.notify_all();
    // Operations cancelled while waiting leave with the last one.
    const bool empty = std::none_of(operations.begin(), operations.end(),
        [](const std::shared_ptr<Operation> &other) { return !other->cancelled; });
    // The comparison keeps a worker of a queue already detached by cancelSync from resetting a
    // newer queue.
    if (empty && queue->running == 0 && m_syncQueue == queue) {
        m_syncQueue.reset();
        m_currentPriorityOps.clear();
        m_isSyncStarted = false;
        m_idle.notify_all();
    }
}

void SynchronizeManager::cancelSync()
{
    m_state->cancelSync();
}

void SynchronizeManager::State::cancelSync()
{
    std::lock_guard lock(m_mutex);
    if (!m_syncQueue)
        return;
    m_syncQueue->cancelled = true;
    for (const auto &operation : m_syncQueue->operations) {
        // Running operations are left to finish, and their worker passes them to finished() as
        // usual.
        if (!operation->running)
            operation->cancelled = true;
    }
    m_syncQueue->changed.notify_all();
    // Detaching the queue lets the next request build a new one. The workers still hold this queue
    // and leave once they find nothing they can run.
    m_syncQueue.reset();
    m_currentPriorityOps.clear();
    m_isSyncStarted = false;
    m_idle.notify_all();
}

bool SynchronizeManager::waitUntilIdle(int milliseconds)
{
    State &state = *m_state;
    std::unique_lock lock(state.m_mutex);
    // Idle means no current queue and no workers left, including those of detached queues. Returns
    // false if the time runs out first.
    return state.m_idle.wait_for(lock, std::chrono::milliseconds(milliseconds),
        [&state] { return !state.m_syncQueue && state.m_workers == 0; });
}
