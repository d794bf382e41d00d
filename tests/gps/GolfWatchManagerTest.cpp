/*
 * Tests GolfWatchManager against a LocalSocketWatchSession that listens on a socket in the test's
 * sandbox, with a WatchPeerProcess playing the watch as a separate program. The fixture builds the
 * session and manager and points the manager at a RecordingDelegate. Each test drives the peer
 * with text commands and reads, in order, the frames the peer received through nextFrame. Delegate
 * calls arrive through the main loop, so waitFor and settle pump it. Replies to the watch are read
 * without pumping it, which shows they do not wait for the main thread.
 */
#include "GolfWatchManager.h"
#include "AppLifecycle.h"
#include "LocalSocketWatchSession.h"
#include "NotificationCenter.h"
#include "TestSandbox.h"
#include "WatchPeerProcess.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>

namespace {

// Turns each delegate callback into a line of text, so a test can check both what arrived and in
// what order with one list comparison.
class RecordingDelegate : public QObject, public WatchLinkDelegate
{
public:
    void didReceiveChangeHoleMessageWithHoleNumber(qint64 hole) override
    {
        // The watch may spell a hole as 12, "12", 12.7 or " 12 ", and each one arrives here as 12
        // (see the hole-request test), so each records "hole 12".
        calls.append(QStringLiteral("hole %1").arg(hole));
    }
    void didReceiveWatchConnectMessage() override { calls.append(QStringLiteral("connected")); }

    QStringList calls;
};

// QJsonDocument gives an empty object for unparsable or non-object text, so a typo in an expected
// literal compares as {} rather than failing here.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Runs the main loop until `done` holds, for at most twenty seconds: a
// peer process starts slowly on a busy machine.
bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each round lets queued events run for up to 10 ms, then sleeps 2 ms so the wait does not
        // spin while the peer process works.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Lets whatever the main loop has queued run.
void settle()
{
    // Always takes the full 200 ms, so a wrongly queued extra delegate call has time to land
    // before a test checks that nothing more arrived.
    QDeadlineTimer deadline(200);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QJsonObject payloadOf(const std::optional<QJsonObject> &frame)
{
    // A missing frame yields an empty object, so the comparison fails with a readable difference
    // instead of dereferencing an empty optional.
    return frame ? frame->value("payload").toObject() : QJsonObject();
}

} // namespace

class GolfWatchManagerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // One socket per sandbox keeps tests from meeting each other's peers.
        m_path = root() + QStringLiteral("/watch.sock");
    }

    // The frame limit is passed to the session; only the overlong-frame test lowers it, to 1024.
    void makeManager(qsizetype maxFrameBytes = WatchFrameReader::kDefaultMaxLineBytes)
    {
        m_session = std::make_shared<LocalSocketWatchSession>(m_path, maxFrameBytes);
        ASSERT_TRUE(m_session->isListening()) << m_session->listenError().toStdString();
        m_manager = std::make_unique<GolfWatchManager>(m_session);
        // Tests that install another delegate replace this one, so m_delegate then stays empty.
        m_manager->setDelegate(&m_delegate);
    }

    // A reachable watch on an activated link, past the activation frames.
    void connectActiveWatch()
    {
        makeManager();
        ASSERT_TRUE(m_peer.start(m_path));
        // Waiting for reachability before activating makes the peer receive the three activation
        // frames (wakeup, data, context), which the loop below discards.
        ASSERT_TRUE(waitFor([this] { return m_session->isReachable(); }));
        m_manager->activateSession();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_peer.nextFrame());
    }

    // The peer asks; the answer is read while the main loop is not running.
    void expectReceivedReply()
    {
        // The main loop is not pumped while reading, so this reply can only have come from the
        // session's own thread.
        const std::optional<QJsonObject> reply = m_peer.nextFrame();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->value("kind"), "reply");
        // replyTo carries the numeric id of the request being answered.
        EXPECT_TRUE(reply->value("replyTo").isDouble());
        EXPECT_EQ(reply->value("payload").toObject(), json(R"({"received": true})"));
    }

    // The AppLifecycle notifications posted here reach the watch as context frames with
    // isIOSActive true or false.
    void post(const QString &name) { NotificationCenter::defaultCenter().post(name); }

    QString m_path;
    RecordingDelegate m_delegate;
    std::shared_ptr<LocalSocketWatchSession> m_session;
    std::unique_ptr<GolfWatchManager> m_manager;
    WatchPeerProcess m_peer;
};

TEST_F(GolfWatchManagerTest, ActivationSendsWakeupThenEmptyDataThenEmptyContextEvenWhenUnreachable)
{
    makeManager();
    ASSERT_TRUE(m_peer.start(m_path, { QStringLiteral("--unreachable") }));
    // An unreachable peer is still connected; waiting only for hasPeer lets activation run while
    // it cannot take messages.
    ASSERT_TRUE(waitFor([this] { return m_session->hasPeer(); }));
    m_manager->activateSession();

    // No reply is asked for the wakeup.
    EXPECT_EQ(m_peer.nextFrame(), json(R"({"kind": "message", "payload": {"action": "wakeup"}})"));
    const std::optional<QJsonObject> data = m_peer.nextFrame();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->value("kind"), "data");
    // The data frame carries an empty base64 body but still a numeric id.
    EXPECT_EQ(data->value("dataB64"), "");
    EXPECT_TRUE(data->value("id").isDouble());
    EXPECT_EQ(m_peer.nextFrame(), json(R"({"kind": "context", "payload": {}})"));
    EXPECT_EQ(m_session->activationState(), WatchSession::ActivationState::Activated);
}

TEST_F(GolfWatchManagerTest, OutgoingMessagesAreTheExactDictionaries)
{
    connectActiveWatch();
    const QVariantList holes { WatchLink::holeRecord("131", "112", "120", "1"),
        WatchLink::holeRecord("---", "95", "103", "2"), WatchLink::holeRecord("NA", "NA", "NA", "3") };
    // Each case pairs one send call with the exact payload dictionary the watch must see.
    const struct
    {
        std::function<void(GolfWatchManager &)> send;
        const char *expected;
    } cases[] = {
        { [](GolfWatchManager &m) { m.sendGpsIsInactive(true); },
            R"({"SCWatchApp_Message_GPSInactive": true})" },
        { [](GolfWatchManager &m) { m.sendGpsIsInactive(false); },
            R"({"SCWatchApp_Message_GPSInactive": false})" },
        { [&](GolfWatchManager &m) { m.sendHoleInfoWith(holes, "2", "18"); },
            R"({"SCWatchApp_Message_StatusChange": true,
                "SCWatchApp_HoleInfo": [
                  {"SCWatchApp_Hole_Back": "131", "SCWatchApp_Hole_Front": "112", "SCWatchApp_Hole_Center": "120", "SCWatchApp_CurrentHole": "1"},
                  {"SCWatchApp_Hole_Back": "---", "SCWatchApp_Hole_Front": "95", "SCWatchApp_Hole_Center": "103", "SCWatchApp_CurrentHole": "2"},
                  {"SCWatchApp_Hole_Back": "NA", "SCWatchApp_Hole_Front": "NA", "SCWatchApp_Hole_Center": "NA", "SCWatchApp_CurrentHole": "3"}],
                "SCWatchApp_CurrentHole": "2", "SCWatchApp_TotalHole": "18"})" },
        // Arguments in the order back, front, centre.
        { [](GolfWatchManager &m) { m.sendDistanceBack("130", "110", "120", "7"); },
            R"({"SCWatchApp_Message_LocationChange": {"SCWatchApp_Hole_Back": "130", "SCWatchApp_Hole_Front": "110",
                "SCWatchApp_Hole_Center": "120", "SCWatchApp_CurrentHole": "7"}})" },
        { [](GolfWatchManager &m) { m.sendChangeHoleTo("14"); },
            R"({"SCWatchApp_Message_HoleChange": "14"})" },
        { [](GolfWatchManager &m) { m.sendAccuracy(2, 15); }, R"({"SCWatchApp_GPSAccuracy": "2,15"})" },
    };
    // Every send is followed by reading exactly the next frame, so an extra or missing frame
    // shifts the sequence and fails the later cases.
    for (const auto &c : cases) {
        c.send(*m_manager);
        const std::optional<QJsonObject> frame = m_peer.nextFrame();
        ASSERT_TRUE(frame) << c.expected;
        EXPECT_EQ(frame->value("kind"), "message");
        // Interactive messages want a reply.
        EXPECT_TRUE(frame->value("id").isDouble());
        EXPECT_EQ(payloadOf(frame), json(c.expected)) << c.expected;
    }
}

TEST_F(GolfWatchManagerTest, AnUnreachableWatchGetsNoMessagesThenOrLaterButTheContext)
{
    connectActiveWatch();
    m_peer.command("reachable off");
    ASSERT_TRUE(waitFor([this] { return !m_session->isReachable(); }));

    // These five messages are dropped while the watch is unreachable; none of them is held back
    // for later.
    m_manager->sendGpsIsInactive(true);
    m_manager->sendHoleInfoWith({ WatchLink::holeRecord("1", "2", "3", "1") }, "1", "18");
    m_manager->sendDistanceBack("1", "2", "3", "1");
    m_manager->sendChangeHoleTo("2");
    m_manager->sendAccuracy(4, 2);
    // The context frame is still delivered while unreachable, so it serves as a marker that
    // nothing went out before it.
    post(AppLifecycle::kDidBecomeActiveNotification);
    // Had any message gone out, it would have come before the context.
    EXPECT_EQ(m_peer.nextFrame(), json(R"({"kind": "context", "payload": {"isIOSActive": true}})"));

    m_peer.command("reachable on");
    ASSERT_TRUE(waitFor([this] { return m_session->isReachable(); }));
    // Only this distance arrives after reachability returns, which shows the earlier distance was
    // not queued.
    m_manager->sendDistanceBack("140", "120", "130", "3");
    EXPECT_EQ(payloadOf(m_peer.nextFrame()),
        json(
            R"({"SCWatchApp_Message_LocationChange": {"SCWatchApp_Hole_Back": "140", "SCWatchApp_Hole_Front": "120",
                  "SCWatchApp_Hole_Center": "130", "SCWatchApp_CurrentHole": "3"}})"));
    post(AppLifecycle::kWillResignActiveNotification);
    EXPECT_EQ(m_peer.nextFrame(), json(R"({"kind": "context", "payload": {"isIOSActive": false}})"));
}

TEST_F(GolfWatchManagerTest, OnlyTheLatestContextReachesAWatchThatConnectsLater)
{
    makeManager();
    // The activation's empty context, made on the session's thread, does
    // not overtake the app's state that follows it.
    m_manager->activateSession();
    post(AppLifecycle::kDidBecomeActiveNotification);
    post(AppLifecycle::kWillResignActiveNotification);
    ASSERT_TRUE(m_peer.start(m_path));
    // Two later contexts replaced the activation's empty one; only the last state, inactive,
    // reaches the peer.
    EXPECT_EQ(m_peer.nextFrame(), json(R"({"kind": "context", "payload": {"isIOSActive": false}})"));
    EXPECT_TRUE(m_peer.quiet());
}

TEST_F(GolfWatchManagerTest, AHoleRequestIsAnsweredBeforeTheDelegateRunsOnTheMainThread)
{
    connectActiveWatch();
    // Four spellings of hole 12: a number, a string, a fraction and a padded string.
    for (const char *request : { "hole 12", "hole \"12\"", "hole 12.7", "hole \" 12 \"" }) {
        m_delegate.calls.clear();
        m_peer.command(request);
        expectReceivedReply();
        // The answer came while the main loop was held: it did not wait for
        // the handling.
        EXPECT_TRUE(m_delegate.calls.isEmpty()) << request;
        ASSERT_TRUE(waitFor([this] { return !m_delegate.calls.isEmpty(); })) << request;
        EXPECT_EQ(m_delegate.calls, QStringList { "hole 12" }) << request;
    }
}

TEST_F(GolfWatchManagerTest, BothKeysGiveTheHoleChangeFirst)
{
    connectActiveWatch();
    // One message carrying both keys yields "hole 5" before "connected"; the separate connected
    // command then adds a second "connected".
    m_peer.command(
        R"(send {"SCWatchApp_Message_WatchAppConnected": "yes", "SCWatchApp_Message_HoleChange": 5})");
    expectReceivedReply();
    m_peer.command("connected");
    expectReceivedReply();
    ASSERT_TRUE(waitFor([this] { return m_delegate.calls.size() == 3; }));
    EXPECT_EQ(m_delegate.calls, (QStringList { "hole 5", "connected", "connected" }));
}

TEST_F(GolfWatchManagerTest, MalformedRequestsAreAnsweredThenDroppedAndLogged)
{
    ConsoleCapture console;
    connectActiveWatch();
    // Non-numeric, boolean, null, array, empty, 0, 100 and -3 are all rejected; each still gets
    // its reply before being dropped.
    const char *const requests[] = { R"(hole "abc")", "hole true", "hole 0", "hole 100", "hole null",
        R"(hole "12abc")", "hole [12]", "hole -3", R"(hole "")" };
    for (const char *request : requests) {
        m_peer.command(request);
        expectReceivedReply();
    }
    // Not asking for a reply, it is not handled at all.
    m_peer.command(R"(tell {"SCWatchApp_Message_HoleChange": 6})");
    // The link goes on.
    m_peer.command("hole 4");
    expectReceivedReply();
    ASSERT_TRUE(waitFor([this] { return !m_delegate.calls.isEmpty(); }));
    // Gives any wrongly accepted earlier request time to reach the delegate before the exact
    // comparison.
    settle();
    EXPECT_EQ(m_delegate.calls, QStringList { "hole 4" });
    // One log line per rejected request: nine, not counting the one that wanted no reply.
    EXPECT_EQ(console.lines().filter("Dropped a message from the watch").size(), int(std::size(requests)));
    // The log quotes the offending value.
    EXPECT_TRUE(console.contains("\"abc\""));
}

TEST_F(GolfWatchManagerTest, MalformedAndOverlongFramesAreDroppedAndTheLinkGoesOn)
{
    ConsoleCapture console;
    makeManager(1024);
    ASSERT_TRUE(m_peer.start(m_path));
    ASSERT_TRUE(waitFor([this] { return m_session->isReachable(); }));
    m_manager->activateSession();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_peer.nextFrame());

    // Broken JSON and a message with a string id are the two frames counted as malformed below;
    // neither reaches the delegate.
    m_peer.command("raw {not json");
    m_peer.command(R"(raw {"kind": "message", "id": "1", "payload": {"SCWatchApp_Message_HoleChange": 2}})");
    // Both floods exceed the 1024-byte limit and each produces one "longer than" log line, after
    // which the reader recovers for the next frame.
    m_peer.command("flood 5000");
    m_peer.command("flood 300000");
    m_peer.command("hole 4");
    expectReceivedReply();
    ASSERT_TRUE(waitFor([this] { return !m_delegate.calls.isEmpty(); }));
    settle();
    EXPECT_EQ(m_delegate.calls, QStringList { "hole 4" });
    EXPECT_EQ(console.lines().filter("Dropped a malformed frame from the watch").size(), 2);
    EXPECT_EQ(console.lines().filter("longer than 1024 bytes").size(), 2);
}

TEST_F(GolfWatchManagerTest, TheLastDelegateSetWinsAndAGoneOneIsNotCalled)
{
    connectActiveWatch();
    RecordingDelegate first;
    auto second = std::make_unique<RecordingDelegate>();
    m_manager->setDelegate(&first);
    // Only the last delegate set receives calls; neither first nor m_delegate does.
    m_manager->setDelegate(second.get());
    m_peer.command("hole 3");
    expectReceivedReply();
    ASSERT_TRUE(waitFor([&] { return !second->calls.isEmpty(); }));
    EXPECT_EQ(second->calls, QStringList { "hole 3" });

    // Once destroyed, the delegate must not be called; the test only passes if the manager
    // tolerates this without touching freed memory.
    second.reset();
    m_peer.command("hole 4");
    expectReceivedReply();
    settle();
    EXPECT_TRUE(first.calls.isEmpty());
    EXPECT_TRUE(m_delegate.calls.isEmpty());
}

TEST_F(GolfWatchManagerTest, OneWatchAtATime)
{
    ConsoleCapture console;
    connectActiveWatch();
    WatchPeerProcess second;
    ASSERT_TRUE(second.start(m_path));
    // The refused peer is told it is disconnected, while the first peer keeps the link, as the
    // next request shows.
    EXPECT_EQ(second.nextLine(), "disconnected");
    EXPECT_TRUE(console.contains("A second watch peer was refused"));

    m_peer.command("hole 2");
    expectReceivedReply();
    ASSERT_TRUE(waitFor([this] { return !m_delegate.calls.isEmpty(); }));
    EXPECT_EQ(m_delegate.calls, QStringList { "hole 2" });
}

// State goes out only when it changes, so a watch that connects mid-round
// gets the latest hole list (with the hole changed since), distances and
// accuracy once it is reachable, after the context and only once; GPS
// turning inactive forgets them.
TEST_F(GolfWatchManagerTest, AWatchConnectingMidRoundGetsTheLatestCourseDistancesAndAccuracy)
{
    makeManager();
    m_manager->activateSession();
    // Superseded by the next hole list; the late watch never sees it.
    m_manager->sendHoleInfoWith({ WatchLink::holeRecord("1", "2", "3", "1") }, "1", "9");
    m_manager->sendHoleInfoWith(
        { WatchLink::holeRecord("131", "112", "120", "1"), WatchLink::holeRecord("95", "80", "88", "2") },
        "1", "2");
    // The hole change updates the remembered list's current hole to "2" instead of going out as
    // its own message.
    m_manager->sendChangeHoleTo("2");
    // Superseded by the next distance, so only 95/80/88 is remembered.
    m_manager->sendDistanceBack("99", "70", "80", "1");
    m_manager->sendDistanceBack("95", "80", "88", "2");
    m_manager->sendAccuracy(3, 2);
    const QJsonObject expected[] = {
        json(R"({"kind": "context", "payload": {}})"),
        json(R"({"SCWatchApp_Message_StatusChange": true,
                 "SCWatchApp_HoleInfo": [
                   {"SCWatchApp_Hole_Back": "131", "SCWatchApp_Hole_Front": "112", "SCWatchApp_Hole_Center": "120", "SCWatchApp_CurrentHole": "1"},
                   {"SCWatchApp_Hole_Back": "95", "SCWatchApp_Hole_Front": "80", "SCWatchApp_Hole_Center": "88", "SCWatchApp_CurrentHole": "2"}],
                 "SCWatchApp_CurrentHole": "2", "SCWatchApp_TotalHole": "2"})"),
        json(
            R"({"SCWatchApp_Message_LocationChange": {"SCWatchApp_Hole_Back": "95", "SCWatchApp_Hole_Front": "80",
                 "SCWatchApp_Hole_Center": "88", "SCWatchApp_CurrentHole": "2"}})"),
        json(R"({"SCWatchApp_GPSAccuracy": "3,2"})"),
    };

    // Reachable from its hello, or only later: either way it gets them when
    // it can take them, and a later change of reachability repeats nothing.
    for (const bool reachableAtHello : { true, false }) {
        SCOPED_TRACE(reachableAtHello ? "reachable at hello" : "reachable later");
        auto peer = std::make_unique<WatchPeerProcess>();
        ASSERT_TRUE(peer->start(m_path, reachableAtHello ? QStringList() : QStringList { "--unreachable" }));
        EXPECT_EQ(peer->nextFrame(), expected[0]);
        if (!reachableAtHello) {
            EXPECT_TRUE(peer->quiet());
            peer->command("reachable on");
        }
        for (qsizetype i = 1; i < qsizetype(std::size(expected)); ++i) {
            const std::optional<QJsonObject> frame = peer->nextFrame();
            ASSERT_TRUE(frame) << i;
            EXPECT_EQ(frame->value("kind"), "message");
            EXPECT_EQ(payloadOf(frame), expected[i]);
        }
        // Toggling reachability after the replay must send nothing again.
        peer->command("reachable off");
        peer->command("reachable on");
        EXPECT_TRUE(peer->quiet());
        peer.reset();
        // The next round starts only after the session has noticed this peer leave.
        ASSERT_TRUE(waitFor([this] { return !m_session->hasPeer(); }));
    }

    // With no peer connected this message goes nowhere, but it clears the remembered course,
    // distance and accuracy, so the late peer gets only the context.
    m_manager->sendGpsIsInactive(true);
    WatchPeerProcess late;
    ASSERT_TRUE(late.start(m_path));
    EXPECT_EQ(late.nextFrame(), expected[0]);
    EXPECT_TRUE(late.quiet());
}

// A watch that goes away is noticed at once (nothing is sent to it any
// more); the next watch then connects and speaks over the same socket.
TEST_F(GolfWatchManagerTest, AWatchThatGoesAwayIsNoticedAndTheNextOneConnects)
{
    connectActiveWatch();
    m_peer.command("quit");
    // Waits up to 20 seconds for the peer program to exit after quit.
    ASSERT_TRUE(m_peer.process().waitForFinished(20000));
    ASSERT_TRUE(waitFor([this] { return !m_session->hasPeer(); }));
    EXPECT_FALSE(m_session->isReachable());
    // The error comes on the session's thread.
    std::mutex mutex;
    QString failure;
    // No reply handler is given; the error callback runs on the session's thread, so the mutex
    // guards failure against the main thread's predicate.
    m_session->sendMessage(QVariantMap { { "question", 1 } }, nullptr, [&](const QString &why) {
        std::lock_guard lock(mutex);
        failure = why;
    });
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return !failure.isEmpty();
    }));
    // Sending with no peer fails with this exact text rather than being queued.
    EXPECT_EQ(failure, "no watch is connected");

    WatchPeerProcess next;
    ASSERT_TRUE(next.start(m_path));
    ASSERT_TRUE(waitFor([this] { return m_session->isReachable(); }));
    // Its hello brings the context back.
    EXPECT_EQ(next.nextFrame().value_or(QJsonObject()).value("kind"), "context");
    next.command("hole 4");
    const std::optional<QJsonObject> reply = next.nextFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("kind"), "reply");
    EXPECT_EQ(reply->value("payload").toObject(), json(R"({"received": true})"));
    ASSERT_TRUE(waitFor([this] { return !m_delegate.calls.isEmpty(); }));
    EXPECT_EQ(m_delegate.calls, QStringList { "hole 4" });
}
