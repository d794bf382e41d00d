/*
 * Pins down NumberText's conversions between numbers and text: fixed-point output that rounds like
 * printf and ignores the C locale, lenient reading of a leading number or flag, clamping of
 * integers that overflow, and shortest text for a double.
 */
#include "NumberText.h"
#include "TestSandbox.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

TEST(NumberTextTest, FixedFollowsPrintfRounding)
{
    struct Case
    {
        double value;
        int decimals;
        const char *text;
    };
    // 0.125 is exact in binary, so "0.12" shows a true tie going to even; -0.04 keeps its minus
    // sign after rounding to zero.
    const Case cases[] = {
        { 47.5, 6, "47.500000" },
        { 0.1, 6, "0.100000" },
        { -3.0, 1, "-3.0" },
        { 2.5, 0, "2" }, // ties go to even, as printf does
        { 3.5, 0, "4" },
        { 0.125, 2, "0.12" },
        { -0.04, 1, "-0.0" },
        { 12.100000001490116, 6, "12.100000" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberText::fixed(c.value, c.decimals).toStdString(), c.text) << c.value;
}

TEST(NumberTextTest, FixedIgnoresTheCLibraryLocale)
{
    const GermanLocale german;
    // Skipped when this machine can't activate the locale.
    if (!german.active())
        GTEST_SKIP() << GermanLocale::missingReason();
    EXPECT_EQ(NumberText::fixed(47.5), QStringLiteral("47.500000"));
    EXPECT_DOUBLE_EQ(NumberText::doubleValue(u"47.5"), 47.5);
}

TEST(NumberTextTest, ReadsLikeThePlatformsStringValues)
{
    struct Case
    {
        const char16_t *text;
        qint64 integer;
        double real;
        bool flag;
    };
    // Reading skips leading spaces and a sign and stops at the first character that can't continue
    // the number: "47,5" gives 47, and "1e3" gives 1 as an integer but 1000 as a double. "0.5" is
    // a false flag while "007" and " -0009" are true, and "inf" is not read as infinity.
    const Case cases[] = {
        { u"", 0, 0, false },
        { u"  42abc", 42, 42, true },
        { u"-7", -7, -7, true },
        { u"+3.75", 3, 3.75, true },
        { u"abc", 0, 0, false },
        { u"0.5", 0, 0.5, false },
        { u"007", 7, 7, true },
        { u"YES", 0, 0, true },
        { u"no", 0, 0, false },
        { u"true", 0, 0, true },
        { u" -0009", -9, -9, true },
        { u"1e3", 1, 1000, true },
        { u"47,5", 47, 47, true },
        { u"inf", 0, 0, false },
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(NumberText::integerValue(text), c.integer) << text.toStdString();
        EXPECT_DOUBLE_EQ(NumberText::doubleValue(text), c.real) << text.toStdString();
        EXPECT_EQ(NumberText::boolValue(text), c.flag) << text.toStdString();
    }
}

TEST(NumberTextTest, IntegersSaturate)
{
    // Out-of-range text clamps to the qint64 limits instead of wrapping, and the exact minimum
    // still reads without overflow.
    EXPECT_EQ(NumberText::integerValue(u"99999999999999999999"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(NumberText::integerValue(u"-99999999999999999999"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(NumberText::integerValue(u"-9223372036854775808"), std::numeric_limits<qint64>::min());
    // intValue clamps to int's range as well, so 3000000000 becomes 2147483647.
    EXPECT_EQ(NumberText::intValue(u"3000000000"), std::numeric_limits<int>::max());
}

TEST(NumberTextTest, ShortestRoundTrips)
{
    // A whole number prints with no decimal point or exponent.
    EXPECT_EQ(NumberText::shortest(320), QStringLiteral("320"));
    EXPECT_EQ(NumberText::shortest(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(NumberText::shortest(-2.5), QStringLiteral("-2.5"));
}
