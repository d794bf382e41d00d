#pragma once

#include <atomic>
#include <memory>

// A flag that a worker polls to learn that it should give up. Copies share
// one flag. A token may be joined to another (its parent): it then also
// reads true once the parent does, so a task sees both its owner going away
// and the application quitting. Workers hold a token (or a copy of what they
// need), never a raw pointer to an object that can be destroyed first.
//
// Threads: any thread may copy, read and request stop.
class StopToken
{
public:
    StopToken() : m_state(std::make_shared<State>()) { }

    // A new token that reads true when this one or `other` does.
    StopToken joinedWith(const StopToken &other) const
    {
        StopToken token;
        token.m_state->parents[0] = m_state;
        token.m_state->parents[1] = other.m_state;
        return token;
    }

    bool stopRequested() const { return m_state->requested(); }
    void requestStop() const { m_state->flag.store(true, std::memory_order_release); }

private:
    struct State
    {
        std::atomic<bool> flag { false };
        std::shared_ptr<State> parents[2];

        bool requested() const
        {
            if (flag.load(std::memory_order_acquire))
                return true;
            for (const auto &parent : parents) {
                if (parent && parent->requested())
                    return true;
            }
            return false;
        }
    };

    std::shared_ptr<State> m_state;
};

// A stop source tied to an owner: the owner keeps one as a member, so that
// its destruction stops the work it started; the work holds the token.
class StopSource
{
public:
    StopSource() = default;
    StopSource(const StopSource &) = delete;
    StopSource &operator=(const StopSource &) = delete;
    ~StopSource() { m_token.requestStop(); }

    StopToken token() const { return m_token; }
    void requestStop() const { m_token.requestStop(); }
    bool stopRequested() const { return m_token.stopRequested(); }

private:
    StopToken m_token;
};
