#pragma once

#include <QString>

// The MD5 digest of a text, as the device identifiers use it. Stateless:
// any thread.
class StringMD5
{
public:
    // 32 lower-case hexadecimal digits of the digest of the text's UTF-8
    // bytes up to the first zero byte; a null text for an empty text.
    static QString stringFromMD5(const QString &text);
};
