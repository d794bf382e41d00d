// Replies of the geocoding web service: any bytes give a position on the
// earth or none, never a crash or a hang.

#include "FuzzSupport.h"
#include "GeocodingClient.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const auto position = GeocodingClient::parseReply(FuzzSupport::bytes(data, size));
    if (position && !position->isValid())
        std::abort();
    return 0;
}
