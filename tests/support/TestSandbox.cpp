/*
 * Base fixture and scoped helpers for the tests. TestSandbox resets the executor and the shared
 * instances, points the sandbox at its own temporary folder and fixes the device and network facts
 * before each test, then resets again afterwards. ConsoleCapture, GermanLocale and
 * ScopedEnvironment each change one piece of process-wide state in their constructor and undo it
 * in their destructor, so the change holds only while the owning scope lives. ConsoleCapture
 * clears the console sink rather than restoring an earlier one.
 */
#include "TestSandbox.h"

#include "Console.h"
#include "DeviceInfo.h"
#include "Executor.h"
#include "NetworkState.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"

#include <clocale>

void TestSandbox::SetUp()
{
    // A failed ASSERT in SetUp ends the test before its body runs, so no test writes outside a
    // valid temporary root.
    ASSERT_TRUE(m_dir.isValid());
    // Work a test left running ends before the instances it uses go.
    Executor::resetForTests();
    SingletonRegistry::resetAll();
    // The root must be set before the standard folders are created, because they are made beneath
    // it.
    Sandbox::setRoot(m_dir.path());
    ASSERT_TRUE(Sandbox::createStandardFolders());

    // A fixed device, so that no test reads the machine's locale or network.
    DeviceFacts device;
    device.preferredLanguages = { QStringLiteral("en-GB") };
    device.countryCode = QStringLiteral("GB");
    device.countryName = QStringLiteral("United Kingdom");
    device.nativeScreenHeight = 2436;
    device.idiom = DeviceFacts::Idiom::Phone;
    device.systemVersion = QStringLiteral("13.0");
    device.machine = QStringLiteral("iPhone10,3");
    device.macAddress = QByteArray::fromHex("02005e10a0b1");
    DeviceInfo::setCurrent(device);
    NetworkState::setForcedLevel(NetworkState::WiFi);
}

void TestSandbox::TearDown()
{
    Executor::resetForTests();
    SingletonRegistry::resetAll();
}

QString TestSandbox::documents() const
{
    return Sandbox::documents();
}

ConsoleCapture::ConsoleCapture()
{
    // The lock is needed because the app may write to the console from more than one thread while
    // the test reads the lines.
    Console::setSink([this](const QString &text) {
        std::lock_guard lock(m_mutex);
        m_lines.append(text);
    });
}

ConsoleCapture::~ConsoleCapture()
{
    // Clearing the sink stops later console output from reaching a lambda whose captured object is
    // gone.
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

GermanLocale::GermanLocale()
    : m_previous(std::setlocale(LC_ALL, nullptr))
{
    // The spellings are tried in order and the first one that succeeds stops the chain. If none
    // succeeds, the locale stays as it was and active() reports false.
    m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8")
        || std::setlocale(LC_ALL, "de_DE");
}

GermanLocale::~GermanLocale()
{
    std::setlocale(LC_ALL, m_previous.c_str());
}

const char *GermanLocale::missingReason()
{
    return "the German locale de_DE.UTF-8 is not installed, so this test cannot show that numbers "
           "ignore the locale's decimal comma; generate it with scripts/test-locale.sh (needs root "
           "for locale-gen)";
}

ScopedEnvironment::ScopedEnvironment(const char *name, const char *value)
    : m_name(name)
    , m_had(qEnvironmentVariableIsSet(name))
    , m_previous(qgetenv(name))
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_had)
        qputenv(m_name, m_previous);
    else
        qunsetenv(m_name);
}
