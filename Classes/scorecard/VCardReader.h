#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the names out of vCard files (versions 2.1, 3.0 and 4.0): folded
// lines, property groups, parameters, quoted-printable values with soft
// line breaks, UTF-8 or Latin-1 text, and the escapes of 3.0/4.0. Only the
// name properties N and FN are kept. Bounded: at most kMaxBytes are read,
// a logical line keeps at most kMaxLineBytes, a name at most kMaxNameLength
// characters (far beyond any real name) and kMaxContacts are returned, so a
// hostile file costs bounded time and memory; anything malformed is skipped,
// never fatal.
// Stateless: any thread.
class VCardReader
{
public:
    struct Contact
    {
        QString givenName;
        QString familyName;
        QString formattedName; // FN
    };

    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxContacts = 10000;
    static constexpr qsizetype kMaxLineBytes = 16 * 1024;
    static constexpr qsizetype kMaxNameLength = 256;

    static QList<Contact> read(const QByteArray &bytes);
};
