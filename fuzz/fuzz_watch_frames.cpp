// The bytes a watch peer sends: split into lines under a small cap (fed in
// two pieces split at the first byte's value), each line read as a frame,
// each message read as the phone's request. A frame that reads must write
// out as a frame that reads again.
#include "FuzzSupport.h"
#include "GolfWatchManager.h"
#include "WatchFrame.h"
#include "WatchFrameReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const qsizetype split = size ? qsizetype(data[0]) % (bytes.size() + 1) : 0;
    WatchFrameReader reader(512);
    for (const QByteArray &piece : { bytes.left(split), bytes.mid(split) }) {
        for (const QByteArray &line : reader.feed(piece)) {
            if (line.size() > 512)
                std::abort();
            const std::optional<WatchFrame> frame = WatchFrame::parse(line);
            if (!frame)
                continue;
            const std::optional<WatchFrame> again = WatchFrame::parse(frame->encode().chopped(1));
            if (!again || again->kind != frame->kind || again->id != frame->id || again->replyTo != frame->replyTo
                || again->data != frame->data)
                std::abort();
            if (frame->kind == WatchFrame::Kind::Message)
                (void)GolfWatchManager::readRequest(frame->payload.toVariantMap());
        }
    }
    if (reader.bufferedBytes() > 512)
        std::abort();
    return 0;
}
