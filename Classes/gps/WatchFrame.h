#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// One frame of the watch link's wire: a JSON object on one line, ended by a
// newline. JSON keeps booleans, numbers and texts apart, as the watch
// expects them.
//   {"kind": "hello", "payload": {"reachable": true}}        watch -> app
//   {"kind": "reachability", "payload": {"reachable": false}}
//   {"kind": "message", "id": 7, "payload": {...}}            "id" only when a reply is wanted
//   {"kind": "reply", "replyTo": 7, "payload": {...}}         or "dataB64" for a data reply
//   {"kind": "data", "id": 8, "dataB64": "..."}
//   {"kind": "context", "payload": {...}}
// Threads: a value type; any thread.
struct WatchFrame
{
    enum class Kind { Hello, Reachability, Message, Reply, Data, Context };

    Kind kind = Kind::Message;
    std::optional<qint64> id;
    std::optional<qint64> replyTo;
    QJsonObject payload;
    // Data messages and data replies.
    std::optional<QByteArray> data;

    // The frame's bytes, newline included.
    QByteArray encode() const;
    // One line without its newline. A line that is not a well-formed frame
    // (not JSON, unknown kind, values of the wrong type, a reply without
    // replyTo) gives nothing, and `error` says why.
    static std::optional<WatchFrame> parse(const QByteArray &line, QString *error = nullptr);

    static QString kindName(Kind kind);
    // "reachable" of a hello (true when missing) or reachability frame.
    bool reachable() const;
};
