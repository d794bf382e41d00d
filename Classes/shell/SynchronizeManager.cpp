#include "SynchronizeManager.h"

#include "FirebaseManager.h"
#include "MainQueue.h"
#include "NetworkState.h"
#include "NotificationCenter.h"
#include "ResourceManager.h"
#include "SharedInstance.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

struct SynchronizeManager::Operation
{
    QString name;
    std::function<void()> work;
    bool veryHigh = false;
    bool running = false;
    bool finished = false;
    bool cancelled = false;
    quint64 order = 0;
    std::vector<std::shared_ptr<Operation>> dependencies;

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
    int running = 0;
    int workers = 0;
    quint64 nextOrder = 0;
    bool cancelled = false;
};

namespace {

// How long an idle worker waits for a dependency to end before it looks
// again; the downloads themselves end within the HTTP time-outs.
constexpr auto kWorkerWait = std::chrono::milliseconds(500);

} // namespace

SynchronizeManager &SynchronizeManager::sharedManager()
{
    static SharedInstance<SynchronizeManager> instance;
    return instance.get([] { return std::make_unique<SynchronizeManager>(); });
}

SynchronizeManager::~SynchronizeManager()
{
    cancelSync();
    // Workers hold the manager; let them end before it goes.
    waitUntilIdle(120000);
}

bool SynchronizeManager::isSyncStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_isSyncStarted;
}

void SynchronizeManager::ensureQueue()
{
    if (m_syncQueue)
        return;
    m_syncQueue = std::make_shared<Queue>();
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
    std::lock_guard lock(m_mutex);
    ensureQueue();
    addOperations({ archive(ResourceManager::kNormalArchive), archive(ResourceManager::kRetinaArchive) });
    m_isSyncStarted = true;
}

void SynchronizeManager::updatePriorityForImages(const QStringList &names)
{
    if (names.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    ensureQueue();
    if (m_isSyncStarted) {
        sortSyncArrayWithArray(names);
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
    addOperations(std::move(operations));
    m_isSyncStarted = true;
}

void SynchronizeManager::addOperations(std::vector<std::shared_ptr<Operation>> operations)
{
    const std::shared_ptr<Queue> queue = m_syncQueue;
    for (auto &operation : operations) {
        operation->order = queue->nextOrder++;
        queue->operations.push_back(std::move(operation));
    }
    while (queue->workers < kMaxConcurrent && queue->workers < int(queue->operations.size())) {
        ++queue->workers;
        ++m_workers;
        std::thread([this, queue] { work(queue); }).detach();
    }
    queue->changed.notify_all();
}

void SynchronizeManager::sortSyncArrayWithArray(const QStringList &names)
{
    if (!names.isEmpty()) {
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

void SynchronizeManager::updatePriorityForOperations(const QStringList &names)
{
    for (const auto &operation : m_syncQueue->operations) {
        for (const QString &name : names) {
            if (operation->name != name || operation->finished || operation->cancelled)
                continue;
            operation->dependencies.clear();
            operation->veryHigh = true;
            m_currentPriorityOps.push_back(operation);
        }
    }
}

void SynchronizeManager::updateDependency()
{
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

void SynchronizeManager::work(std::shared_ptr<Queue> queue)
{
    std::unique_lock lock(m_mutex);
    while (true) {
        std::shared_ptr<Operation> next;
        bool pending = false;
        for (const auto &operation : queue->operations) {
            if (operation->running || operation->finished || operation->cancelled)
                continue;
            pending = true;
            if (!operation->isReady())
                continue;
            if (!next || (operation->veryHigh && !next->veryHigh)
                || (operation->veryHigh == next->veryHigh && operation->order < next->order))
                next = operation;
        }
        if (!next) {
            if (!pending || queue->cancelled)
                break;
            queue->changed.wait_for(lock, kWorkerWait);
            continue;
        }
        next->running = true;
        ++queue->running;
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

void SynchronizeManager::finished(
    const std::shared_ptr<Queue> &queue, const std::shared_ptr<Operation> &operation)
{
    operation->running = false;
    operation->finished = true;
    auto &operations = queue->operations;
    operations.erase(std::remove(operations.begin(), operations.end(), operation), operations.end());
    queue->changed.notify_all();
    // Operations cancelled while waiting leave with the last one.
    const bool empty = std::none_of(operations.begin(), operations.end(),
        [](const std::shared_ptr<Operation> &other) { return !other->cancelled; });
    if (empty && queue->running == 0 && m_syncQueue == queue) {
        m_syncQueue.reset();
        m_currentPriorityOps.clear();
        m_isSyncStarted = false;
        m_idle.notify_all();
    }
}

void SynchronizeManager::cancelSync()
{
    std::lock_guard lock(m_mutex);
    if (!m_syncQueue)
        return;
    m_syncQueue->cancelled = true;
    for (const auto &operation : m_syncQueue->operations) {
        if (!operation->running)
            operation->cancelled = true;
    }
    m_syncQueue->changed.notify_all();
    m_syncQueue.reset();
    m_currentPriorityOps.clear();
    m_isSyncStarted = false;
    m_idle.notify_all();
}

bool SynchronizeManager::waitUntilIdle(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(
        lock, std::chrono::milliseconds(milliseconds), [this] { return !m_syncQueue && m_workers == 0; });
}
