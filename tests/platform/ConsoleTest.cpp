#include "Console.h"

#include <gtest/gtest.h>

TEST(ConsoleTest, OutsideTextIsLoggedOnOneLine)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        { QStringLiteral("tarnwickrules://rule/3"), QStringLiteral("tarnwickrules://rule/3") },
        { QStringLiteral("tarnwickrules:x\nError: forged line"),
            QStringLiteral("tarnwickrules:x\\nError: forged line") },
        { QStringLiteral("a\r\nb\tc"), QStringLiteral("a\\r\\nb\\tc") },
        { QStringLiteral("back\\slash\\n"), QStringLiteral("back\\\\slash\\\\n") },
        { QStringLiteral("esc\x1b[2Jbell\x07"), QStringLiteral("esc\\u001b[2Jbell\\u0007") },
        { QStringLiteral("next\u0085line\u2028sep"), QStringLiteral("next\\u0085line\\u2028sep") },
        { QStringLiteral("Søren"), QStringLiteral("Søren") },
    };
    for (const auto &c : cases) {
        const QString logged = Console::escaped(c.in);
        EXPECT_EQ(logged, c.out) << c.in.toStdString();
        EXPECT_FALSE(logged.contains(QLatin1Char('\n')) || logged.contains(QLatin1Char('\r')));
    }
}
