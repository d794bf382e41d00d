#pragma once

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

// How many times files in a folder were opened (not the folder itself), as
// the kernel saw it (inotify). Threads: the test's.
class FileOpenCount
{
public:
    explicit FileOpenCount(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~FileOpenCount()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpenCount(const FileOpenCount &) = delete;
    FileOpenCount &operator=(const FileOpenCount &) = delete;
    bool valid() const { return m_fd >= 0; }

    // The opens since the last call.
    int take()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *at = buffer; at < buffer + length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR))
                    ++opens;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    int m_fd;
};
