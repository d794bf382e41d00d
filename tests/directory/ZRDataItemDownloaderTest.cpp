/*
 * Runs ZRDataItemDownloader's asynchronous download and a ZRXmlParser subclass's URL reading
 * against the loopback service. downloadAsync hands the downloader a callback that stores root,
 * error and its own thread id in an Outcome under its mutex, then notifies. The test thread blocks
 * in Outcome::wait until that happens or 20 seconds pass. Faults and control switches are armed
 * before each download to produce a refusal or an unparsable reply.
 */
#include "ZRDataItemDownloader.h"
#include "DirectoryTestSupport.h"
#include "ServerRequest.h"
#include "ZRXmlParser.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Shared by the worker's callback and the test thread; every field is read or written under the
// mutex.
struct Outcome
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    ZRDataItem::Ptr root;
    QString error;
    std::thread::id thread;

    bool wait()
    {
        std::unique_lock lock(mutex);
        // The predicate covers a notify that comes before the wait; false means 20 seconds passed
        // without a result.
        return done.wait_for(lock, std::chrono::seconds(20), [this] { return finished; });
    }
};

} // namespace

// Downloads of the record builder against the loopback directory service.
class ZRDataItemDownloaderTest : public DirectoryServiceTest
{
protected:
    QString clubAddress(const QString &id) const
    {
        // Builds the same single-club lookup address the request class uses.
        return ServerRequest::address("ws/getGolfClubById.php", { { "id", id }, { "module", "1" } });
    }

    void downloadAsync(const QString &address, Outcome &outcome)
    {
        // The callback holds the Outcome by reference, so the caller must wait on it before it
        // goes out of scope.
        ZRDataItemDownloader::download(
            address, {},
            [&outcome](ZRDataItem::Ptr root, const QString &error) {
                std::lock_guard lock(outcome.mutex);
                outcome.root = root;
                outcome.error = error;
                outcome.thread = std::this_thread::get_id();
                // Set under the lock before notifying, so the waiting predicate cannot miss it.
                outcome.finished = true;
                outcome.done.notify_all();
            },
            2);
    }
};

TEST_F(ZRDataItemDownloaderTest, TheAsynchronousFormCompletesOnAWorkerThread)
{
    Outcome ok;
    downloadAsync(clubAddress("1047"), ok);
    ASSERT_TRUE(ok.wait());
    ASSERT_TRUE(ok.root);
    EXPECT_TRUE(ok.error.isEmpty());
    // The callback ran on a thread other than the test's.
    EXPECT_NE(ok.thread, std::this_thread::get_id());
    EXPECT_EQ(ok.root->childrenAtIndex(0)->stringProperty("full_official_name"),
        QString::fromUtf8("Golfklub Øresund (Prøve)"));

    // Started before the faults, so it also captures the later parse message.
    ConsoleCapture console;
    ASSERT_TRUE(server().setFault(suite(), "status", 404, 0, 1));
    Outcome refused;
    downloadAsync(clubAddress("1047"), refused);
    ASSERT_TRUE(refused.wait());
    EXPECT_FALSE(refused.root);
    EXPECT_EQ(refused.error, "HTTP status 404");

    // A reply that does not parse: none and no transport error.
    ASSERT_TRUE(control("wrongContent", "", 1));
    Outcome broken;
    downloadAsync(clubAddress("1047"), broken);
    ASSERT_TRUE(broken.wait());
    EXPECT_FALSE(broken.root);
    EXPECT_TRUE(broken.error.isEmpty());
    EXPECT_TRUE(console.contains("Data was not parsed properly: " + clubAddress("1047")));
}

TEST_F(ZRDataItemDownloaderTest, AReaderCanReadAnAddress)
{
    class Counter : public ZRXmlParser
    {
    public:
        int items = 0;

    protected:
        void startOfElement(const QString &name, const Attributes &, const QString &) override
        {
            // The comparison adds 1 for each element named "item" and 0 for any other.
            items += name == "item";
        }
    } counter;
    EXPECT_TRUE(counter.parseWithContentOfUrl(clubAddress("1047")));
    EXPECT_EQ(counter.items, 1);

    ConsoleCapture console;
    ASSERT_TRUE(server().setFault(suite(), "status", 500, 0, 1));
    EXPECT_FALSE(counter.parseWithContentOfUrl(clubAddress("1047")));
    // An HTTP failure marks the parser as failed and logs the status.
    EXPECT_TRUE(counter.isParsingFailed());
    EXPECT_TRUE(console.contains("HTTP status 500"));
}
