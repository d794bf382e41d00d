// Record files (keyed archives of record trees), as read from Documents.
#include "FuzzSupport.h"
#include "KeyedArchive.h"
#include "ZRDataItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    if (const ZRDataItem::Ptr item = ZRDataItem::fromData(bytes)) {
        // Every reader of a loaded tree, and writing it back.
        (void)item->toXML();
        for (const QString &key : item->properties()) {
            (void)item->stringProperty(key);
            (void)item->dateProperty(key);
            (void)item->rectProperty(key);
        }
        KeyedArchiver archiver;
        archiver.encodeRootObject("211067", item.get());
        (void)ZRDataItem::fromData(archiver.finish());
    }
    // Plain values under any root key.
    KeyedUnarchiver unarchiver(bytes);
    (void)unarchiver.decodeRootValue("root");
    return 0;
}
