#pragma once

#include "RuleSearch.h"
#include "StopToken.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DatabaseDAO;

// Answers a screen's rule search without holding up a key press. When the
// store's search index can answer, the hits come at once, as keys whose rows
// are read when shown. Until a worker has
// prepared the index (a new install, content or translations just changed),
// only a read of every rule can answer, which takes tens of milliseconds for
// the sample content and far more for a large store: that read runs on the
// executor, over a connection of its own to the store file, and the rows
// come back on the main thread.
//
// Only the newest search is answered. A search asked for while the worker
// reads waits for it, replacing any other waiting search; rows of a search
// that a newer one replaced are dropped.
//
// Threads: main thread only. The answer is called on the main thread. A
// worker still reading when the runner goes, or when the app quits, stops
// after the read of one store and answers nothing.
class RuleSearchRunner
{
public:
    using Answer = std::function<void(RuleHits hits)>;

    explicit RuleSearchRunner(Answer answer);
    ~RuleSearchRunner();
    RuleSearchRunner(const RuleSearchRunner &) = delete;
    RuleSearchRunner &operator=(const RuleSearchRunner &) = delete;

    // RuleSearch::search over the DAO's store. The answer may come before
    // this returns. `translate` is called on a worker too, so it must be
    // callable on any thread.
    void search(DatabaseDAO &dao, int edition, int gameType, const QString &text,
        RuleSearch::Translator translate, const QByteArray &translationStamp);
    // Drops the answer of every search asked for so far.
    void cancel();
    // True while the newest search waits for its worker.
    bool isSearching() const { return m_pending.has_value() || m_running; }

private:
    struct Query
    {
        quint64 ticket = 0;
        QString storePath;
        int edition = 0;
        int gameType = 0;
        QString text;
        RuleSearch::Translator translate;
    };
    struct Worker;
    struct Shared;

    void start(Query query);
    void finished(quint64 ticket, std::optional<RuleHits> hits);

    Answer m_answer;
    quint64 m_ticket = 0;
    bool m_running = false;
    std::optional<Query> m_pending;
    // The worker's connection and what it read, kept between searches.
    std::shared_ptr<Worker> m_worker;
    // Tells a worker's answer whether the runner still exists.
    std::shared_ptr<Shared> m_shared;
    StopSource m_stop;
};
