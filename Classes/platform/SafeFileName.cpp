#include "SafeFileName.h"

namespace SafeFileName {

QString make(const QString &name, const QString &fallback)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Separators and control characters could move the file elsewhere or
        // break a header line that carries the name.
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c == QChar(0x7f))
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
