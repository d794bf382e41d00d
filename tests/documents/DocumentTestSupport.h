/*
 * Helpers for golden-file tests. goldenPath builds a fixture path, readGolden loads it as UTF-8,
 * and expectGolden compares produced text with it, or overwrites it when the update variable is 1.
 * screenshotsDir returns a build folder it creates first.
 */
#pragma once

#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Golden files live in tests/fixtures/documents. PINLORE_UPDATE_GOLDEN=1
// writes the produced text instead, for review before it is committed.
inline QString goldenPath(const QString &name)
{
    return TestPaths::fixturesDir() + QStringLiteral("/documents/") + name;
}

inline QString readGolden(const QString &name)
{
    QFile file(goldenPath(name));
    // A missing file gives a marker text, not an empty one, so the comparison fails and names the
    // file.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing golden file %1>").arg(name);
    return QString::fromUtf8(file.readAll());
}

inline void expectGolden(const QString &name, const QString &actual)
{
    // Only the value 1 switches to writing, and that run then passes without comparing anything.
    if (qEnvironmentVariableIntValue("PINLORE_UPDATE_GOLDEN") == 1) {
        QFile file(goldenPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual.toUtf8());
        return;
    }
    EXPECT_EQ(actual.toStdString(), readGolden(name).toStdString()) << name.toStdString();
}

inline QString screenshotsDir()
{
    const QString dir = TestPaths::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

// Readable failures for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
