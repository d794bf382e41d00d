#include "TestSandbox.h"

#include "AppConfig.h"
#include "Keychain.h"
#include "MainQueue.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundDC.h"
#include "Sandbox.h"
#include "SyncLists.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const ConfigKey kSetting { "test", "planted_setting", "from the defaults" };

class PlantedPipesTest : public TestSandbox
{
protected:
    static void plantPipe(const QString &path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    }

    // Runs the read on a worker while this thread serves the main queue.
    // The bound only turns a hang into a failure: a reader stuck in the
    // pipe's open is then let go by a writer that opens and closes it.
    static bool answers(const QString &pipe, const std::function<void()> &read)
    {
        std::atomic<bool> done { false };
        std::thread worker([&] {
            read();
            done = true;
        });
        const QDeadlineTimer deadline(30000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool answered = done;
        if (!answered) {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        worker.join();
        return answered;
    }
};

} // namespace

// A named pipe planted at any of the files the app reads at start or when
// it synchronises: the read answers at once with what a missing file gives,
// the console names the file, and the next save puts a plain file there.
TEST_F(PlantedPipesTest, EachFileOfTheHomeReadsAsMissingAndIsNamed)
{
    const QString data = Sandbox::documents() + "/data/";
    struct Case
    {
        const char *name;
        QString path;
        std::function<void()> expectDefaults;
        std::function<void()> save; // empty: the app does not write it
    };
    const std::vector<Case> cases = {
        { "favourite players", data + "favoredPeoples.data",
            [] { EXPECT_EQ(SyncLists::read(SyncLists::List::Players)->numberOfChilds(), 0); },
            [] {
                const ZRDataItem::Ptr player = ZRDataItem::create();
                player->addStringProperty("name", "Anna");
                MainQueue::sync(
                    [&] { EXPECT_TRUE(SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player)); });
            } },
        { "round archive", data + "gameArchive.data",
            [] { EXPECT_EQ(SCRoundArchiveDC::sharedInstanceOf().numberOfRecords(), 0); }, {} },
        { "active round", data + "$game$.data",
            [] { EXPECT_FALSE(SCRoundDC::sharedInstanceOf().hasActiveRound()); }, {} },
        { "keychain", Keychain::path(),
            [] { EXPECT_TRUE(Keychain::password("service", "account").isNull()); },
            [] { EXPECT_TRUE(Keychain::setPassword("service", "account", "token")); } },
        { "settings", AppConfig::filePath(),
            [] {
                AppConfig::shared().reload();
                EXPECT_EQ(AppConfig::shared().value(kSetting), "from the defaults");
            },
            {} },
        { "user defaults", Sandbox::preferences() + "/defaults.plist",
            [] { EXPECT_FALSE(UserDefaults::standard().objectForKey("UserEmailId").isValid()); },
            [] {
                UserDefaults::standard().setObject("ann@example.org", "UserEmailId");
                EXPECT_TRUE(UserDefaults::standard().synchronize());
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(plantPipe(c.path));
        ConsoleCapture console;
        EXPECT_TRUE(answers(c.path, c.expectDefaults)) << "the read waited on the pipe";
        EXPECT_TRUE(console.contains(c.path + " is a named pipe"))
            << console.lines().join('\n').toStdString();
        if (c.save) {
            EXPECT_TRUE(answers(c.path, c.save)) << "the save waited on the pipe";
            EXPECT_TRUE(QFileInfo(c.path).isFile());
        }
    }
}
