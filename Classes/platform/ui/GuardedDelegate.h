#pragma once

#include <QObject>
#include <QPointer>

// A non-owning delegate link that never dangles: when the delegate is also a
// QObject its destruction empties the link, and the fallback (a delegate
// that lives for the whole run, such as the application delegate) answers
// from then on. Main thread only.
template <typename Delegate> class GuardedDelegate
{
public:
    void set(Delegate *delegate)
    {
        m_delegate = delegate;
        m_guard = dynamic_cast<QObject *>(delegate);
        m_guarded = m_guard != nullptr;
    }
    void setFallback(Delegate *fallback) { m_fallback = fallback; }
    Delegate *get() const
    {
        if (m_delegate && (!m_guarded || m_guard))
            return m_delegate;
        return m_fallback;
    }
    Delegate *fallback() const { return m_fallback; }

private:
    Delegate *m_delegate = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
    Delegate *m_fallback = nullptr;
};
