// Replies of the club and course web service read into records: any bytes
// must give a record tree or none, never a crash, a hang or unbounded growth.

#include "Console.h"
#include "ServerRequest.h"
#include "ZRDataItemDownloader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = [] {
        Console::setSink([](const QString &) {});
        return true;
    }();
    (void)silenced;

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // As the requests read them, and with the service's renaming.
    if (const ZRDataItem::Ptr root = ZRDataItemDownloader::parse(bytes, {})) {
        // Walk the tree as a reader of the reply would.
        for (const ZRDataItem::Ptr &item : root->children()) {
            (void)item->stringProperty(QStringLiteral("id"));
            (void)item->numberOfChilds();
        }
    }
    (void)ZRDataItemDownloader::parse(bytes, &ServerRequest::validateElement);
    return 0;
}
