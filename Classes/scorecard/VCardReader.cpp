#include "VCardReader.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

struct Property
{
    QByteArray name; // upper case, without group
    QList<QByteArray> parameters; // upper case
    QByteArray value;
};

// Splits the bytes into unfolded logical lines. A line starting with a blank
// continues the previous one; a quoted-printable line ending in "=" (a soft
// line break) continues on the next raw line. Linear in the input: whether a
// logical line is quoted-printable is kept up to date from the text each raw
// line adds, never by searching the whole line again. A logical line keeps
// at most kMaxLineBytes: the rest of a longer one (a photo, a hostile name)
// is skipped unread, so no line costs more memory than that.
QList<QByteArray> logicalLines(const QByteArray &bytes)
{
    static const QByteArray kQuotedPrintable("QUOTED-PRINTABLE");
    QList<QByteArray> lines;
    bool lastIsQuotedPrintable = false;
    // The last raw line of a quoted-printable logical line ended in "=".
    bool softBreak = false;
    // Whether the line now holds the marker, looking only at what `added`
    // bytes appended (and the bytes before them that a match could start in).
    const auto holdsMarker = [](const QByteArray &line, qsizetype added) {
        const qsizetype from = std::max<qsizetype>(0, line.size() - added - (kQuotedPrintable.size() - 1));
        return QByteArrayView(line).sliced(from).toByteArray().toUpper().contains(kQuotedPrintable);
    };
    // Appends at most what the line's cap leaves room for; how much it took.
    const auto appendCapped = [](QByteArray &line, QByteArrayView part) {
        const qsizetype room = std::max<qsizetype>(0, VCardReader::kMaxLineBytes - line.size());
        const QByteArrayView taken = part.first(std::min(room, part.size()));
        line.append(taken);
        return taken.size();
    };
    const QByteArrayView all(bytes);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        const bool folded = !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t');
        if (!lines.isEmpty() && (folded || softBreak)) {
            QByteArray &previous = lines.last();
            const bool full = previous.size() >= VCardReader::kMaxLineBytes;
            if (folded)
                line = line.sliced(1);
            else if (!full)
                previous.chop(1); // the soft line break
            if (!full) {
                const qsizetype added = appendCapped(previous, line);
                lastIsQuotedPrintable = lastIsQuotedPrintable || holdsMarker(previous, added);
            }
        } else if (!line.isEmpty()) {
            lines.append(QByteArray());
            const qsizetype added = appendCapped(lines.last(), line);
            lastIsQuotedPrintable = holdsMarker(lines.last(), added);
        } else {
            continue;
        }
        softBreak = lastIsQuotedPrintable && line.endsWith('=');
    }
    return lines;
}

// Splits at `separator` outside double quotes (parameter values may quote).
QList<QByteArray> splitUnquoted(const QByteArray &text, char separator)
{
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else
            current.append(c);
    }
    parts.append(current);
    return parts;
}

std::optional<Property> parse(const QByteArray &line)
{
    // The colon that ends the name and parameters lies outside quotes.
    int colon = -1;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        else if (line.at(i) == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return std::nullopt;
    QList<QByteArray> head = splitUnquoted(line.left(colon), ';');
    Property property;
    QByteArray name = head.takeFirst().trimmed().toUpper();
    const int dot = name.lastIndexOf('.');
    property.name = dot >= 0 ? name.mid(dot + 1) : name;
    for (const QByteArray &parameter : head)
        property.parameters.append(parameter.trimmed().toUpper());
    property.value = line.mid(colon + 1);
    return property;
}

bool hasParameter(const Property &property, const QByteArray &needle)
{
    for (const QByteArray &parameter : property.parameters) {
        // 2.1 writes a bare "QUOTED-PRINTABLE"; 3.0 "ENCODING=QUOTED-PRINTABLE".
        if (parameter == needle || parameter.endsWith("=" + needle))
            return true;
    }
    return false;
}

QByteArray charsetOf(const Property &property)
{
    for (const QByteArray &parameter : property.parameters) {
        if (parameter.startsWith("CHARSET="))
            return parameter.mid(8).replace('"', QByteArray());
    }
    return "UTF-8";
}

QByteArray decodeQuotedPrintable(const QByteArray &value)
{
    QByteArray out;
    out.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '=' && i + 2 < value.size()) {
            bool ok = false;
            const int byte = value.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QString decodeText(const QByteArray &bytes, const QByteArray &charset)
{
    if (charset == "ISO-8859-1" || charset == "LATIN1" || charset == "WINDOWS-1252")
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// One component of a structured value: splits at unescaped ";" and undoes
// the escapes "\;", "\,", "\\" and "\n".
QStringList components(const QString &value)
{
    QStringList parts;
    QString current;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            current.append(
                next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(QLatin1Char(' ')) : next);
        } else if (c == QLatin1Char(';')) {
            parts.append(current);
            current.clear();
        } else
            current.append(c);
    }
    parts.append(current);
    return parts;
}

QString valueText(const Property &property)
{
    QByteArray raw = property.value;
    if (hasParameter(property, "QUOTED-PRINTABLE"))
        raw = decodeQuotedPrintable(raw);
    return decodeText(raw, charsetOf(property));
}

// Names keep no control characters and no surrounding blanks, and at most
// kMaxNameLength characters.
QString cleaned(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out.append(c.isPrint() ? c : QChar(QLatin1Char(' ')));
    out = out.simplified();
    if (out.size() > VCardReader::kMaxNameLength) {
        out = out.left(VCardReader::kMaxNameLength).trimmed();
    }
    return out;
}

} // namespace

QList<VCardReader::Contact> VCardReader::read(const QByteArray &bytes)
{
    QList<Contact> contacts;
    std::optional<Contact> current;
    for (const QByteArray &line : logicalLines(bytes.left(kMaxBytes))) {
        const std::optional<Property> property = parse(line);
        if (!property)
            continue;
        const QByteArray upperValue = property->value.trimmed().toUpper();
        if (property->name == "BEGIN" && upperValue == "VCARD") {
            current = Contact();
        } else if (property->name == "END" && upperValue == "VCARD") {
            if (current
                && !(current->givenName.isEmpty() && current->familyName.isEmpty()
                    && current->formattedName.isEmpty()))
                contacts.append(*current);
            current.reset();
            if (contacts.size() >= kMaxContacts)
                break;
        } else if (current && property->name == "N") {
            const QStringList parts = components(valueText(*property));
            current->familyName = cleaned(parts.value(0));
            current->givenName = cleaned(parts.value(1));
        } else if (current && property->name == "FN") {
            current->formattedName = cleaned(components(valueText(*property)).join(QLatin1Char(';')));
        }
    }
    return contacts;
}
