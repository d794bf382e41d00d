/*
 * Checks that WatchFrame encodes a frame as a single newline-terminated line which parse reads
 * back with its kind, ids, payload types and binary data intact. It also checks that parse refuses
 * malformed lines and fills in an error text, and how hello and reachability frames report
 * reachable. The reader tests feed byte chunks to WatchFrameReader, which splits them into lines,
 * skips empty ones and drops any line longer than its cap while holding no more than the cap.
 */
#include "WatchFrame.h"
#include "WatchFrameReader.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// An unparsable text gives an empty object, because object() of a null document is empty.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

TEST(WatchFrameTest, EncodesOneLineThatReadsBackWithItsTypes)
{
    WatchFrame frame;
    frame.kind = WatchFrame::Kind::Message;
    frame.id = 7;
    // A newline inside a text must not end the frame.
    frame.payload = json(R"({"flag": true, "count": 1, "text": "a\nb"})");
    const QByteArray bytes = frame.encode();
    ASSERT_TRUE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes.count('\n'), 1);

    // The reader hands out lines without their newline, so the test strips it the same way before
    // parsing.
    const std::optional<WatchFrame> back = WatchFrame::parse(bytes.chopped(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, WatchFrame::Kind::Message);
    EXPECT_EQ(back->id, 7);
    EXPECT_FALSE(back->replyTo);
    // JSON has a single number type, so count comes back as a double; the bool must stay a bool
    // and not become a number.
    EXPECT_TRUE(back->payload.value("flag").isBool());
    EXPECT_TRUE(back->payload.value("count").isDouble());
    EXPECT_EQ(back->payload, frame.payload);

    WatchFrame data;
    data.kind = WatchFrame::Kind::Reply;
    data.replyTo = 3;
    // Two bytes, a NUL and 0xff, that are not text; the explicit length keeps the NUL, which the
    // literal alone would end at.
    data.data = QByteArray("\x00\xff", 2);
    const std::optional<WatchFrame> dataBack = WatchFrame::parse(data.encode().chopped(1));
    ASSERT_TRUE(dataBack && dataBack->data);
    EXPECT_EQ(*dataBack->data, QByteArray("\x00\xff", 2));
    EXPECT_EQ(dataBack->replyTo, 3);
}

TEST(WatchFrameTest, RefusesMalformedFrames)
{
    // Each line must fail and also leave an error. The cases cover a non-object top level, a
    // missing or unknown kind, and an id that is a string, fractional, negative or too large. They
    // also cover a non-object payload, a reply without replyTo, data that is not a base64 string,
    // and a reachable flag that is not a bool.
    const char *const cases[] = {
        "",
        "not json",
        "[1, 2]",
        R"({"id": 1})",
        R"({"kind": "shout"})",
        R"({"kind": 3})",
        R"({"kind": "message", "id": "1"})",
        R"({"kind": "message", "id": 1.5})",
        R"({"kind": "message", "id": -1})",
        R"({"kind": "message", "id": 1e300})",
        R"({"kind": "message", "payload": [1]})",
        R"({"kind": "message", "payload": "x"})",
        R"({"kind": "reply", "payload": {}})",
        R"({"kind": "reply", "replyTo": 1, "dataB64": "***"})",
        R"({"kind": "reply", "replyTo": 1, "dataB64": 5})",
        R"({"kind": "data", "id": 1})",
        R"({"kind": "reachability"})",
        R"({"kind": "reachability", "payload": {"reachable": 1}})",
        R"({"kind": "hello", "payload": {"reachable": "yes"}})",
    };
    for (const char *line : cases) {
        QString error;
        EXPECT_FALSE(WatchFrame::parse(line, &error)) << line;
        EXPECT_FALSE(error.isEmpty()) << line;
    }
}

TEST(WatchFrameTest, HelloIsReachableUnlessItSaysOtherwise)
{
    // A hello with no payload counts as reachable; only an explicit false turns it off.
    EXPECT_TRUE(WatchFrame::parse(R"({"kind": "hello"})")->reachable());
    EXPECT_FALSE(WatchFrame::parse(R"({"kind": "hello", "payload": {"reachable": false}})")->reachable());
    EXPECT_FALSE(
        WatchFrame::parse(R"({"kind": "reachability", "payload": {"reachable": false}})")->reachable());
}

TEST(WatchFrameReaderTest, SplitsLinesAcrossChunksAndSkipsEmptyOnes)
{
    WatchFrameReader reader(64);
    EXPECT_TRUE(reader.feed("ab").isEmpty());
    // "ab" waits for its newline and is joined with "c"; the empty line is skipped, and "f" stays
    // held until the next chunk brings "\n".
    EXPECT_EQ(reader.feed("c\n\nde\nf"), (QList<QByteArray> { "abc", "de" }));
    EXPECT_EQ(reader.feed("\n"), (QList<QByteArray> { "f" }));
    EXPECT_EQ(reader.droppedLines(), 0);
}

TEST(WatchFrameReaderTest, DropsAnOverlongLineWholeWithoutHoldingIt)
{
    WatchFrameReader reader(10);
    // Exactly the cap is kept.
    EXPECT_EQ(reader.feed("0123456789\n"), (QList<QByteArray> { "0123456789" }));
    // A line that grows past the cap over many chunks is never held whole.
    EXPECT_TRUE(reader.feed("01234").isEmpty());
    // 1000 chunks of 100 bytes, plus the 5 already fed, would be 100005 bytes; the buffer must
    // never hold more than the cap of 10.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(reader.feed(QByteArray(100, 'x')).isEmpty());
        EXPECT_LE(reader.bufferedBytes(), 10);
    }
    // The overlong line counts once, however many chunks it spanned.
    EXPECT_EQ(reader.droppedLines(), 1);
    // Its tail up to the newline goes too; the next line is read.
    EXPECT_EQ(reader.feed("tail\nnext\n"), (QList<QByteArray> { "next" }));
    // A long line inside one chunk, between two good ones.
    EXPECT_EQ(reader.feed("a\n" + QByteArray(50, 'y') + "\nb\n"), (QList<QByteArray> { "a", "b" }));
    // The first overlong line plus the 50-byte line make 2.
    EXPECT_EQ(reader.droppedLines(), 2);
}
