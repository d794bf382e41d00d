/*
 * Writes numbers with std::to_chars and reads them with a hand-written scanner or std::from_chars,
 * none of which consults the locale. The readers share skipSpace, take one optional sign
 * themselves and stop at the first character that does not fit rather than failing; intValue and
 * floatValue narrow what integerValue and doubleValue return.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace NumberText {

namespace {

qsizetype skipSpace(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

} // namespace

QString fromInt(qint64 value)
{
    return QString::number(value);
}

QString fixed(double value, int decimals)
{
    if (std::isnan(value))
        return std::signbit(value) ? QStringLiteral("-nan") : QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Holds the largest finite double with no decimals (309 digits); a precision that does not fit
    // makes to_chars fail and gives an empty string. fixed(0.125, 2) gives "0.12", the tie rounded
    // to even.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString shortest(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

qint64 integerValue(QStringView text)
{
    qsizetype i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Accumulate as a negative number so that the minimum fits exactly.
    qint64 value = 0;
    bool saturated = false;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        if (!saturated) {
            // Tests value*10 - digit >= min without overflowing; the division truncates toward
            // zero, which for negatives rounds up. In "-9223372036854775808" the last 8 meets
            // (min+8)/10 = -922337203685477580, equal to value, so value becomes exactly min; a 9
            // there saturates.
            if (value < (min + digit) / 10)
                saturated = true;
            else
                value = value * 10 - digit;
        }
    }
    if (saturated)
        return negative ? min : std::numeric_limits<qint64>::max();
    if (negative)
        return value;
    // A positive text of exactly 2^63 accumulates to min, whose negation would overflow, so it
    // gives max.
    return value == min ? std::numeric_limits<qint64>::max() : -value;
}

int intValue(QStringView text)
{
    const qint64 value = integerValue(text);
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

double doubleValue(QStringView text)
{
    qsizetype i = skipSpace(text);
    std::string ascii;
    ascii.reserve(text.size() - i);
    bool negative = false;
    // The sign is taken off before from_chars, which rejects '+'; a second sign, as in "+-1",
    // parses as -1 but fails the leading-character check and gives 0.
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c > 0x7f)
            break;
        ascii.push_back(char(c));
    }
    double value = 0;
    const char *begin = ascii.data();
    const auto result = std::from_chars(begin, begin + ascii.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Follow strtod: overflow gives infinity, underflow zero.
        const bool tiny = ascii.find_first_of("eE") != std::string::npos
            && ascii.find('-', ascii.find_first_of("eE")) != std::string::npos;
        // A minus after the exponent letter, as in "1e-400", is taken as underflow; "1e400" gives
        // infinity.
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc() || result.ptr == begin) {
        return 0;
    }
    // "inf" and "nan" are words, not numbers, in the platform's reading.
    if (!ascii.empty() && !(std::isdigit(static_cast<unsigned char>(ascii[0])) || ascii[0] == '.'))
        return 0;
    return negative ? -value : value;
}

float floatValue(QStringView text)
{
    return static_cast<float>(doubleValue(text));
}

bool boolValue(QStringView text)
{
    qsizetype i = skipSpace(text);
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    // Only zeros or nothing after the sign read as false: "  -000" is false, "-007" reaches 7 and
    // is true.
    if (i >= text.size())
        return false;
    const char16_t c = text.at(i).unicode();
    return (c >= u'1' && c <= u'9') || c == u'Y' || c == u'y' || c == u'T' || c == u't';
}

} // namespace NumberText
