#include "RuleSearchIndexBuilder.h"

#include "BookItemTextIndex.h"
#include "Executor.h"
#include "MainQueue.h"
#include "NotificationCenter.h"
#include "RulesStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <mutex>
#include <numeric>
#include <optional>

namespace {

struct Request
{
    RuleSearchIndexBuilder::Translator translate;
    QByteArray stamp;
};

struct StoreState
{
    bool running = false;
    QByteArray runningStamp;
    std::optional<Request> queued;
    // The store file and stamp of the last preparation that failed.
    QByteArray failedFor;
};

struct Rows
{
    QByteArray identity;
    std::shared_ptr<BookItemTextIndex> list;
};

struct State
{
    std::mutex mutex;
    QHash<QString, StoreState> stores; // by index path
    QHash<QString, Rows> rows; // by index path
    std::atomic<quint64> generation { 0 };
};

State &state()
{
    static State instance;
    return instance;
}

// One preparation at a time for each index, however its store's path is
// spelled (the index is named after the store's absolute path).
QString indexKey(const QString &storePath)
{
    return RuleSearchIndex::pathForStore(storePath);
}

// Cheap enough to ask on every key press: a failed preparation is retried
// only once the store file or the translation moved on.
QByteArray attemptKey(const QString &storePath, const QByteArray &stamp)
{
    const QFileInfo info(storePath);
    return QByteArray::number(info.size()) + '|'
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '|' + stamp;
}

struct Outcome
{
    bool done = false;
    QString indexPath;
    Rows rows;
};

Outcome prepareNow(const QString &storePath, const Request &request, const StopToken &stop)
{
    Outcome outcome;
    outcome.indexPath = RuleSearchIndex::pathForStore(storePath);
    if (!QFileInfo(storePath).isFile())
        return outcome;
    auto store = RulesStore::open(storePath);
    if (!store->isOpen())
        return outcome;
    const auto stopped = [&stop] { return stop.stopRequested(); };
    auto index = RuleSearchIndex::open(*store, outcome.indexPath, stopped);
    if (index && !request.stamp.isEmpty() && index->translationStamp() != request.stamp) {
        index.reset();
        if (RuleSearchIndex::indexTranslations(
                *store, outcome.indexPath, request.translate, request.stamp, stopped))
            index = RuleSearchIndex::openExisting(*store, outcome.indexPath);
    }
    if (!index || stopped())
        return outcome;
    std::vector<qint64> every(size_t(index->ruleCount()));
    std::iota(every.begin(), every.end(), 0);
    if (auto rows = index->summaries(every)) {
        outcome.rows.identity = index->identity();
        outcome.rows.list = BookItemTextIndex::fromSummaries(std::move(*rows));
    }
    outcome.done = true;
    return outcome;
}

void start(const QString &storePath, Request request)
{
    const bool started = Executor::shared().run([storePath, request](const StopToken &stop) {
        // The content this preparation reads; a failure is not tried again
        // for it, but is as soon as the store moved on.
        const QByteArray tried = attemptKey(storePath, request.stamp);
        Outcome outcome = prepareNow(storePath, request, stop);
        const bool changedMeanwhile = !outcome.done && attemptKey(storePath, request.stamp) != tried;
        State &s = state();
        std::optional<Request> next;
        {
            std::lock_guard lock(s.mutex);
            StoreState &store = s.stores[indexKey(storePath)];
            store.failedFor = outcome.done || stop.stopRequested() ? QByteArray() : tried;
            if (outcome.rows.list)
                s.rows.insert(outcome.indexPath, std::move(outcome.rows));
            // A store written while it was read (an import at a first
            // start) is prepared again with what it holds now.
            if (changedMeanwhile && !store.queued)
                store.queued = request;
            next = std::move(store.queued);
            store.queued.reset();
            store.running = next.has_value() && !stop.stopRequested();
            store.runningStamp = store.running ? next->stamp : QByteArray();
        }
        s.generation.fetch_add(1);
        if (outcome.done && !stop.stopRequested()) {
            MainQueue::async([storePath] {
                NotificationCenter::defaultCenter().post(RuleSearchIndexBuilder::kPreparedNotification, storePath);
            });
        }
        if (next && !stop.stopRequested())
            start(storePath, std::move(*next));
    });
    if (!started) {
        State &s = state();
        std::lock_guard lock(s.mutex);
        StoreState &store = s.stores[indexKey(storePath)];
        store.running = false;
        store.queued.reset();
    }
}

} // namespace

void RuleSearchIndexBuilder::prepare(const QString &storePath, Translator translate, QByteArray translationStamp)
{
    if (storePath.isEmpty())
        return;
    if (translationStamp.isEmpty() || !translate) {
        translationStamp.clear();
        translate = {};
    }
    const QByteArray key = attemptKey(storePath, translationStamp);
    State &s = state();
    {
        std::lock_guard lock(s.mutex);
        StoreState &store = s.stores[indexKey(storePath)];
        if (!store.failedFor.isEmpty() && store.failedFor == key)
            return;
        if (store.running) {
            // A request for what is being done adds nothing; another
            // translation, or a store that changed meanwhile, runs after.
            if (!store.queued && (translationStamp.isEmpty() || translationStamp == store.runningStamp))
                return;
            store.queued = Request { std::move(translate), std::move(translationStamp) };
            return;
        }
        store.running = true;
        store.runningStamp = translationStamp;
    }
    start(storePath, Request { std::move(translate), std::move(translationStamp) });
}

quint64 RuleSearchIndexBuilder::generation()
{
    return state().generation.load();
}

bool RuleSearchIndexBuilder::isPreparing(const QString &storePath)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    const auto found = s.stores.constFind(indexKey(storePath));
    return found != s.stores.constEnd() && found->running;
}

std::shared_ptr<BookItemTextIndex> RuleSearchIndexBuilder::takeRows(
    const QString &indexPath, const QByteArray &identity)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    const auto found = s.rows.find(indexPath);
    if (found == s.rows.end())
        return nullptr;
    std::shared_ptr<BookItemTextIndex> list;
    if (found->identity == identity)
        list = std::move(found->list);
    s.rows.erase(found);
    return list;
}
