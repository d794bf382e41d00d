// Raw HTTP replies through the whole transport the app uses: a server on
// 127.0.0.1 answers each request with the input's bytes, read by the HTTP
// client (header checks, decompression, the body limit) and then by the
// directory's record builder, and once more as a file download. Whatever
// the bytes, each call ends with data or an error within the limits:
// never a crash, a hang or a body past the cap.

#include "FuzzSupport.h"
#include "HttpClient.h"
#include "RawReplyServer.h"
#include "Sandbox.h"
#include "ZRDataItemDownloader.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

constexpr qint64 kLimit = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    static const bool sandboxed = [] {
        Sandbox::setRoot(FuzzSupport::scratchFolder());
        return true;
    }();
    (void)sandboxed;

    RawReplyServer server(FuzzSupport::bytes(data, size));
    const QString address = server.url(QStringLiteral("/Quarn-App-Suite/ws/golfCourses.php?golf_clubs_id=1"));

    HttpRequest request;
    request.url = QUrl(address);
    request.timeoutSeconds = 5;
    request.maxBodyBytes = kLimit;
    const HttpResponse response = HttpClient::request(request);
    if (response.body.size() > kLimit)
        std::abort();
    if (response.isSuccess() && (response.stopped || response.tooLarge))
        std::abort();

    // The directory's path: the same transport, then the XML reader.
    (void)ZRDataItemDownloader::download(address, {}, 5, kLimit);

    const QString target = FuzzSupport::scratchFolder() + QStringLiteral("/download.bin");
    const HttpResponse file = HttpClient::download(request, target);
    if (file.isSuccess() && QFileInfo(target).size() > kLimit)
        std::abort();
    return 0;
}
