#pragma once

#include "BinaryPlistWriter.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Small property lists built to break a careless reader: each must load as
// unreadable, quickly, without taking the process down.
namespace HostilePlists {

// A dictionary whose UTF-16 key holds U+0000.
inline QByteArray nulKey()
{
    BinaryPlistWriter writer;
    const BinaryPlistWriter::Ref key
        = writer.addString(QStringLiteral("k\u00e9") + QChar(0) + QStringLiteral("x"));
    const BinaryPlistWriter::Ref value = writer.addInteger(1);
    const BinaryPlistWriter::Ref keys[] = { key };
    const BinaryPlistWriter::Ref values[] = { value };
    return writer.finish(writer.addDict(keys, values));
}

// Arrays nested `levels` deep, each holding the next.
inline QByteArray deepBinary(int levels)
{
    BinaryPlistWriter writer;
    BinaryPlistWriter::Ref inner = writer.addString("bottom");
    for (int i = 0; i < levels; ++i) {
        const BinaryPlistWriter::Ref entries[] = { inner };
        inner = writer.addArray(entries);
    }
    return writer.finish(inner);
}

inline QByteArray deepXml(int levels)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i)
        xml += "<array>";
    xml += "<string>bottom</string>";
    for (int i = 0; i < levels; ++i)
        xml += "</array>";
    xml += "</plist>\n";
    return xml;
}

// `levels` arrays, each holding the next one twice: a few hundred bytes that
// expand to 2^levels values when shared references are followed.
inline QByteArray fanOut(int levels)
{
    BinaryPlistWriter writer;
    BinaryPlistWriter::Ref inner = writer.addString("leaf");
    for (int i = 0; i < levels; ++i) {
        const BinaryPlistWriter::Ref entries[] = { inner, inner };
        inner = writer.addArray(entries);
    }
    return writer.finish(inner);
}

} // namespace HostilePlists
