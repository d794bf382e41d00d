#include "TestSandbox.h"

#include "Console.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"

void TestSandbox::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    SingletonRegistry::resetAll();
    Sandbox::setRoot(m_dir.path());
    ASSERT_TRUE(Sandbox::createStandardFolders());
}

void TestSandbox::TearDown()
{
    SingletonRegistry::resetAll();
}

QString TestSandbox::documents() const
{
    return Sandbox::documents();
}

ConsoleCapture::ConsoleCapture()
{
    Console::setSink([this](const QString &text) {
        std::lock_guard lock(m_mutex);
        m_lines.append(text);
    });
}

ConsoleCapture::~ConsoleCapture()
{
    Console::setSink({});
}

QStringList ConsoleCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool ConsoleCapture::contains(const QString &text) const
{
    std::lock_guard lock(m_mutex);
    for (const QString &line : m_lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}
