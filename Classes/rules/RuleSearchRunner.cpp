#include "RuleSearchRunner.h"

#include "DatabaseDAO.h"
#include "Executor.h"
#include "MainQueue.h"
#include "RulesStore.h"

#include <QFileInfo>

// Used by one task at a time: a runner starts its next task only once the
// last one answered.
struct RuleSearchRunner::Worker
{
    std::shared_ptr<RulesStore> store;
};

struct RuleSearchRunner::Shared
{
    RuleSearchRunner *runner = nullptr;
};

RuleSearchRunner::RuleSearchRunner(Answer answer)
    : m_answer(std::move(answer))
    , m_shared(std::make_shared<Shared>(Shared { this }))
{ }

namespace {

// What a worker read for a large store takes a while to free: never on the
// main thread. A task dropped at quitting frees it where it is.
template <class Worker> void releaseOnWorker(std::shared_ptr<Worker> worker)
{
    if (worker)
        Executor::shared().run([worker = std::move(worker)](const StopToken &) mutable { worker.reset(); });
}

} // namespace

RuleSearchRunner::~RuleSearchRunner()
{
    releaseOnWorker(std::move(m_worker));
}

void RuleSearchRunner::search(DatabaseDAO &dao, int edition, int gameType, const QString &text,
    RuleSearch::Translator translate, const QByteArray &translationStamp)
{
    ++m_ticket;
    m_pending.reset();
    if (auto hits = RuleSearch::hitsInIndex(dao, edition, gameType, text, translate, translationStamp)) {
        // The index is ready from now on: what the worker read can go.
        releaseOnWorker(std::move(m_worker));
        m_answer(std::move(*hits));
        return;
    }
    const std::shared_ptr<RulesStore> store = dao.managedObjectContext();
    // Writes not yet committed are seen by this connection only.
    if (!store || !store->isOpen() || store->inTransaction() || !QFileInfo(store->path()).isFile()) {
        m_answer(RuleSearch::hitsOfEveryRule(dao, edition, gameType, text, translate));
        return;
    }
    Query query { m_ticket, store->path(), edition, gameType, text, std::move(translate) };
    if (m_running)
        m_pending = std::move(query);
    else
        start(std::move(query));
}

void RuleSearchRunner::cancel()
{
    ++m_ticket;
    m_pending.reset();
}

void RuleSearchRunner::start(Query query)
{
    if (!m_worker)
        m_worker = std::make_shared<Worker>();
    m_running = true;
    const std::weak_ptr<Shared> shared = m_shared;
    const bool queued = Executor::shared().run(
        [worker = m_worker, shared, query = std::move(query)](const StopToken &stop) {
            std::optional<RuleHits> hits;
            // A store file removed meanwhile holds nothing.
            if (!QFileInfo(query.storePath).isFile()) {
                hits.emplace();
            } else if (!stop.stopRequested()) {
                if (!worker->store || worker->store->path() != query.storePath)
                    worker->store = RulesStore::open(query.storePath);
                DatabaseDAO dao(worker->store);
                // Never from the index: a worker must not take the rows
                // its builder read ahead for the screen's next key press.
                hits = RuleSearch::hitsOfEveryRule(dao, query.edition, query.gameType, query.text, query.translate);
            }
            if (stop.stopRequested())
                hits.reset();
            MainQueue::async([shared, ticket = query.ticket, hits = std::move(hits)]() mutable {
                if (const auto alive = shared.lock())
                    alive->runner->finished(ticket, std::move(hits));
            });
        },
        m_stop.token());
    if (!queued) {
        // The app is quitting.
        m_running = false;
        m_pending.reset();
    }
}

void RuleSearchRunner::finished(quint64 ticket, std::optional<RuleHits> hits)
{
    m_running = false;
    if (m_pending) {
        Query next = std::move(*m_pending);
        m_pending.reset();
        start(std::move(next));
    }
    if (ticket == m_ticket && hits)
        m_answer(std::move(*hits));
}
