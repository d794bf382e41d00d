/*
 * Hashes the text's UTF-8 bytes with QCryptographicHash and returns the digest as lower-case
 * hexadecimal. An embedded zero byte ends the input.
 */
#include "StringMD5.h"

#include <QCryptographicHash>

QString StringMD5::stringFromMD5(const QString &text)
{
    if (text.isEmpty())
        return {};
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
