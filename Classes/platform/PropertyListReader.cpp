/*
 * Parses a property list's bytes into QVariants without recursion. read chooses the binary or the
 * XML path from the first bytes. Both paths feed begin, key, value and end events into a
 * ValueBuilder, which keeps open containers on its own stack, enforces the depth, count and key
 * rules, and records only the first failure. readBinary keeps a parallel stack of frames holding
 * each open container's entry references, while readXml follows the element stream. Either path
 * returns a value only when the builder holds exactly one finished top value and no open
 * container.
 */
#include "PropertyListReader.h"

#include "BinaryPlistReader.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01 (UTC).
constexpr double kReferenceDateOffset = 978307200.0;

// Collects values into nested containers on an explicit stack. Values that
// a property list cannot name (a binary null) are left out, as writers
// leave out what they cannot hold.
class ValueBuilder
{
public:
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // If a container is opened after the top value is attached, the stack is non-empty again, so
    // the read is not done.
    bool done() const { return m_done && m_stack.empty(); }
    QVariant result() const { return m_root; }
    bool inDictionary() const { return !m_stack.empty() && m_stack.back().dict; }

    // Only the first reason is kept. Returning false lets callers write return fail(...).
    bool fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }

    // A container counts as one value before it opens. Inside a dictionary it needs a pending key,
    // and that key stays pending until end attaches the finished container under it. With 512
    // levels open, the 513th begin fails.
    bool begin(bool dict)
    {
        if (!count())
            return false;
        if (m_stack.size() >= size_t(PropertyListReader::maxDepth))
            return fail(QStringLiteral("nests deeper than %1 levels").arg(PropertyListReader::maxDepth));
        if (!m_stack.empty() && m_stack.back().dict && !m_stack.back().haveKey)
            return fail(QStringLiteral("a dictionary value without a key"));
        m_stack.push_back(Level { dict, {}, {}, {}, false });
        return true;
    }

    // Only one key may wait, so two keys in a row, or a key inside an array or at top level, fail.
    // NUL is refused because PropertyList hands keys to libplist as C strings, which would end at
    // the NUL.
    bool key(const QString &key)
    {
        if (!inDictionary() || m_stack.back().haveKey)
            return fail(QStringLiteral("a key outside a dictionary"));
        if (key.contains(QChar(0)))
            return fail(QStringLiteral("a dictionary key holds a NUL character"));
        m_stack.back().key = key;
        m_stack.back().haveKey = true;
        return true;
    }

    bool add(const QVariant &value) { return count() && attach(value); }

    // The closing kind must match the innermost open container, so an array end inside a
    // dictionary fails. The finished list or map moves out of its level and is attached like any
    // other value.
    bool end(bool dict)
    {
        if (m_stack.empty() || m_stack.back().dict != dict)
            return fail(QStringLiteral("a container ends that never began"));
        if (dict && m_stack.back().haveKey)
            return fail(QStringLiteral("a dictionary key without a value"));
        Level level = std::move(m_stack.back());
        m_stack.pop_back();
        return attach(dict ? QVariant(std::move(level.map)) : QVariant(std::move(level.list)));
    }

private:
    // dict selects whether list or map collects the entries. key and haveKey hold a dictionary's
    // pending key between key() and its value.
    struct Level
    {
        bool dict;
        QVariantList list;
        QVariantMap map;
        QString key;
        bool haveKey;
    };

    // Every value is counted, containers included, so the 250001st value fails.
    bool count()
    {
        if (++m_values > PropertyListReader::maxValues)
            return fail(QStringLiteral("holds more than %1 values").arg(PropertyListReader::maxValues));
        return true;
    }

    // A value with no open container becomes the root, and only once. An invalid value, such as a
    // binary null, is dropped. In a dictionary it still uses up the key, so the whole pair
    // vanishes and the next entry needs a new key.
    bool attach(const QVariant &value)
    {
        if (m_stack.empty()) {
            if (m_done)
                return fail(QStringLiteral("more than one top value"));
            m_root = value;
            m_done = true;
            return true;
        }
        Level &level = m_stack.back();
        if (level.dict) {
            if (!level.haveKey)
                return fail(QStringLiteral("a dictionary value without a key"));
            if (value.isValid())
                level.map.insert(level.key, value);
            level.haveKey = false;
        } else if (value.isValid()) {
            level.list.append(value);
        }
        return true;
    }

    std::vector<Level> m_stack;
    QVariant m_root;
    bool m_done = false;
    qint64 m_values = 0;
    QString m_error;
};

QVariant dateFromSeconds(double seconds)
{
    // Binary dates are seconds from 2001. For example, 0.5 becomes round(978307200.5 * 1000) =
    // 978307200500 ms, which is 2001-01-01T00:00:00.500 UTC. NaN or infinite seconds fail the
    // finiteness test and give an invalid QVariant.
    const double msecs = std::round((seconds + kReferenceDateOffset) * 1000.0);
    // Dates beyond what QDateTime holds are damage, not dates.
    if (!std::isfinite(msecs) || std::fabs(msecs) > 8.0e15)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC);
}

} // namespace

QVariant PropertyListReader::read(const QByteArray &data, QString *error)
{
    QString reason;
    QVariant result;
    // Any data without the "bplist" prefix goes to the XML reader, even data that is not XML, and
    // that reader's failure then gives the reason.
    if (data.isEmpty())
        reason = QStringLiteral("the file is empty");
    else if (data.startsWith("bplist"))
        result = readBinary(data, reason);
    else
        result = readXml(data, reason);
    if (!result.isValid() && reason.isEmpty())
        reason = QStringLiteral("not a property list");
    // A successful read clears error, so a reused string never keeps an old reason.
    if (error)
        *error = result.isValid() ? QString() : reason;
    return result;
}

QVariant PropertyListReader::readBinary(const QByteArray &data, QString &error)
{
    using Ref = BinaryPlistReader::Ref;
    using Type = BinaryPlistReader::Type;
    const BinaryPlistReader reader(data);
    // Passing this check does not guarantee every object is sound: each typed accessor below can
    // still fail on a damaged object and end the read.
    if (!reader.isValid()) {
        error = QStringLiteral("not a binary property list, or a damaged one");
        return {};
    }
    ValueBuilder builder;
    // Containers being read: their entries and the next one to visit.
    struct Frame
    {
        bool dict;
        std::vector<Ref> keys;
        std::vector<Ref> values;
        size_t next = 0;
    };
    // frames runs alongside the builder's stack: each pushed frame matches one begin, and each
    // exhausted frame is closed with one end.
    std::vector<Frame> frames;

    // A leaf goes to the builder at once. A container fetches its entry references, opens a
    // builder level and pushes a frame for the loop to walk, so deep nesting grows heap vectors
    // instead of the call stack.
    auto visit = [&](Ref ref) -> bool {
        switch (reader.type(ref)) {
        case Type::Null:
            return builder.add(QVariant());
        case Type::Bool: {
            bool flag = false;
            return reader.boolValue(ref, flag) ? builder.add(flag)
                                               : builder.fail(QStringLiteral("damaged value"));
        }
        case Type::Integer: {
            qint64 number = 0;
            return reader.integer(ref, number) ? builder.add(number)
                                               : builder.fail(QStringLiteral("damaged value"));
        }
        case Type::Uid: {
            uint64_t uid = 0;
            // A UID reads as a plain integer, the same as an integer value.
            return reader.uid(ref, uid) ? builder.add(qint64(uid))
                                        : builder.fail(QStringLiteral("damaged value"));
        }
        case Type::Real: {
            double number = 0;
            return reader.real(ref, number) ? builder.add(number)
                                            : builder.fail(QStringLiteral("damaged value"));
        }
        case Type::Date: {
            double seconds = 0;
            if (!reader.real(ref, seconds))
                return builder.fail(QStringLiteral("damaged value"));
            const QVariant date = dateFromSeconds(seconds);
            return date.isValid() ? builder.add(date) : builder.fail(QStringLiteral("a date out of range"));
        }
        case Type::Data: {
            QByteArray bytes;
            return reader.data(ref, bytes) ? builder.add(bytes)
                                           : builder.fail(QStringLiteral("damaged value"));
        }
        case Type::String: {
            QString text;
            return reader.string(ref, text) ? builder.add(text)
                                            : builder.fail(QStringLiteral("damaged value"));
        }
        case Type::Array:
        // A set reads as an array, in stored order.
        case Type::Set: {
            Frame frame { false, {}, {}, 0 };
            if (!reader.arrayEntries(ref, frame.values))
                return builder.fail(QStringLiteral("damaged array"));
            if (!builder.begin(false))
                return false;
            frames.push_back(std::move(frame));
            return true;
        }
        case Type::Dict: {
            Frame frame { true, {}, {}, 0 };
            if (!reader.dictEntries(ref, frame.keys, frame.values))
                return builder.fail(QStringLiteral("damaged dictionary"));
            if (!builder.begin(true))
                return false;
            frames.push_back(std::move(frame));
            return true;
        }
        case Type::Invalid:
            break;
        }
        return builder.fail(QStringLiteral("an object of unknown type"));
    };

    // The top object is visited first. When it is a container, the loop then drains the frames
    // depth first.
    if (!visit(reader.top()))
        return {};
    while (!frames.empty()) {
        Frame &frame = frames.back();
        // When every entry of a frame has been visited, its builder level is closed. If that end
        // fails, the loop stops with frames left over that nothing reads.
        if (frame.next == frame.values.size()) {
            const bool dict = frame.dict;
            frames.pop_back();
            if (!builder.end(dict))
                break;
            continue;
        }
        const size_t i = frame.next++;
        // dictEntries fills keys and values in parallel, so both are found at index i.
        const Ref value = frame.values[i];
        if (frame.dict) {
            QString key;
            // A key must be a string object; an integer or data key fails instead of being
            // converted.
            if (reader.type(frame.keys[i]) != Type::String || !reader.string(frame.keys[i], key)) {
                builder.fail(QStringLiteral("a dictionary key is not a text"));
                break;
            }
            if (!builder.key(key))
                break;
        }
        // frame may move once visit pushes a new one; nothing below uses it.
        if (!visit(value))
            break;
    }
    // Every break leaves the builder failed or not done. Both cases end here, with the builder's
    // reason or a generic one.
    if (builder.failed() || !builder.done()) {
        error = builder.failed() ? builder.error() : QStringLiteral("damaged property list");
        return {};
    }
    return builder.result();
}

QVariant PropertyListReader::readXml(const QByteArray &data, QString &error)
{
    QXmlStreamReader xml(data);
    ValueBuilder builder;
    bool inPlist = false;
    // text reads through the element's end tag, so the EndElement branch never sees the ends of
    // key, string or other leaf elements. A child element inside a leaf is an XML error, which
    // makes atEnd true.
    auto text = [&xml]() { return xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement); };

    // The builder calls below ignore their results; any failure stops the loop through failed().
    while (!xml.atEnd() && !builder.failed()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"dict" || name == u"array")
                builder.end(name == u"dict");
            else if (name == u"plist")
                inPlist = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == u"plist") {
            // A second plist element fails, whether it is nested or comes after a finished value.
            if (inPlist || builder.done()) {
                builder.fail(QStringLiteral("a nested plist element"));
                break;
            }
            inPlist = true;
        } else if (name == u"dict" || name == u"array") {
            builder.begin(name == u"dict");
        } else if (name == u"key") {
            builder.key(text());
        } else if (name == u"string") {
            builder.add(text());
        } else if (name == u"integer") {
            const QString digits = text().trimmed();
            bool ok = false;
            // A value above the qint64 range parses as unsigned and keeps its bits. For example,
            // "18446744073709551615" reads as -1, the bits PropertyList writes for -1.
            qint64 number = digits.toLongLong(&ok);
            if (!ok)
                number = qint64(digits.toULongLong(&ok)); // past the signed range: the bits, as written
            if (ok)
                builder.add(number);
            else
                builder.fail(QStringLiteral("an integer that is not a number"));
        } else if (name == u"real") {
            const QString digits = text().trimmed().toLower();
            bool ok = false;
            double number = digits.toDouble(&ok); // always the C locale
            if (!ok && (digits == u"nan" || digits.endsWith(u"inf") || digits.endsWith(u"infinity"))) {
                ok = true;
                number = digits == u"nan" ? std::nan("") : digits.startsWith(u'-') ? -HUGE_VAL : HUGE_VAL;
            }
            if (ok)
                builder.add(number);
            else
                builder.fail(QStringLiteral("a real that is not a number"));
        } else if (name == u"true" || name == u"false") {
            // The text of true and false is read only to move past the end tag.
            text();
            builder.add(name == u"true");
        } else if (name == u"date") {
            // With Qt::ISODate, text without an offset is taken as local time, so toUTC shifts it.
            // Text with an offset or Z keeps its instant.
            QDateTime date = QDateTime::fromString(text().trimmed(), Qt::ISODate);
            if (date.isValid())
                builder.add(date.toUTC());
            else
                builder.fail(QStringLiteral("a date that cannot be read"));
        } else if (name == u"data") {
            // The Base64 decoder skips characters outside its alphabet, so the line breaks and
            // indentation inside data elements do not matter.
            builder.add(QByteArray::fromBase64(text().toLatin1()));
        } else {
            builder.fail(QStringLiteral("an unknown element <%1>").arg(name));
        }
    }
    // An XML error is reported only when the builder has not already failed, so the builder's own
    // reason wins.
    if (!builder.failed() && xml.hasError())
        builder.fail(QStringLiteral("not well-formed XML: %1").arg(xml.errorString()));
    // A document with no value, such as an empty plist element, is not done and reads as not a
    // property list.
    if (builder.failed() || !builder.done()) {
        error = builder.failed() ? builder.error() : QStringLiteral("not a property list");
        return {};
    }
    return builder.result();
}
