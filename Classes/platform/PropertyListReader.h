#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Turns the bytes of a property list (binary "bplist00" or XML) into Qt
// values without recursing on the file's structure, so that no file can
// exhaust the stack. Nesting deeper than maxDepth, or more than maxValues
// values in all (shared references in a binary list count each time they
// are reached), make the file unreadable instead of slow. Dictionary keys
// must be texts without NUL characters. Stateless: any thread.
class PropertyListReader
{
public:
    // Far above any settings or package file, far below what the stack or
    // the memory of a phone-sized device would notice.
    static constexpr int maxDepth = 512;
    static constexpr qint64 maxValues = 250000;

    // An invalid QVariant, and the reason in error, when the bytes are not
    // a property list within the limits.
    static QVariant read(const QByteArray &data, QString *error = nullptr);

private:
    static QVariant readBinary(const QByteArray &data, QString &error);
    static QVariant readXml(const QByteArray &data, QString &error);
};
