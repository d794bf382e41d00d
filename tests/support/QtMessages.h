#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>

// What reaches Qt's logging (the terminal) while it lives: no console sink
// takes the texts, so warnings and detail keep their levels and categories.
// One at a time.
class QtMessages
{
public:
    QtMessages()
    {
        std::lock_guard lock(s_mutex);
        s_messages.clear();
        m_previous = qInstallMessageHandler(record);
    }
    ~QtMessages()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QtMessages(const QtMessages &) = delete;
    QtMessages &operator=(const QtMessages &) = delete;

    // "<type> <category> <text>", type W for warnings and worse, D for debug.
    QStringList all() const
    {
        std::lock_guard lock(s_mutex);
        return s_messages;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        std::lock_guard lock(s_mutex);
        s_messages.append(QStringLiteral("%1 %2 %3")
                              .arg(type == QtDebugMsg ? QStringLiteral("D") : QStringLiteral("W"),
                                  QString::fromUtf8(context.category), text));
    }

    static inline std::mutex s_mutex;
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};
