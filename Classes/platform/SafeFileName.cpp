#include "SafeFileName.h"

namespace {

// Marks and embeddings that change the direction text is shown in, so that
// "evil\u202Egnp.exe" would look like "evilexe.png".
bool isDirectionControl(QChar c)
{
    const char16_t code = c.unicode();
    return code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069) || code == 0x061C;
}

} // namespace

namespace SafeFileName {

QString make(const QString &name, const QString &fallback)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Separators and control characters could move the file elsewhere or
        // break a header line that carries the name.
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c == QChar(0x7f)
            || isDirectionControl(c))
            continue;
        out.append(c);
    }
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("."));
    out = out.trimmed();
    // A name of dots only, or a hidden-file dot, would not be a plain file.
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    if (out.isEmpty())
        return fallback;
    return out;
}

} // namespace SafeFileName
