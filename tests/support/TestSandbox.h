#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>
#include <string>

// Base fixture: every test runs in its own temporary sandbox root with
// fresh shared instances, so no test sees the machine's home folder or the
// state another test left behind.
class TestSandbox : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return m_dir.path(); }
    QString documents() const;

private:
    QTemporaryDir m_dir;
};

// Collects what the app writes to the console while it is alive.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();

    QStringList lines() const;
    bool contains(const QString &text) const;

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// Switches the C library to the German locale (decimal comma) for the
// calling test, and back when it goes. Tests that show that numbers never
// take the locale's comma skip when the locale is missing: GTEST_SKIP() <<
// GermanLocale::missingReason().
class GermanLocale
{
public:
    GermanLocale();
    ~GermanLocale();
    GermanLocale(const GermanLocale &) = delete;
    GermanLocale &operator=(const GermanLocale &) = delete;

    bool active() const { return m_active; }
    static const char *missingReason();

private:
    std::string m_previous;
    bool m_active = false;
};

// Sets (or, given nullptr, clears) an environment variable for one scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const char *value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_previous;
};
