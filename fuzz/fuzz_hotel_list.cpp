// The hotel list as its download delivers it: any bytes must give the
// club's hotels in order or none, never a crash or a hang; the records are
// then read back as the hotels tab reads them.

#include "FuzzSupport.h"
#include "HotelList.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    for (const QString &clubId : { QStringLiteral("1042"), QString() }) {
        const std::optional<ZRDataItem::Ptr> hotels = HotelList::filterHotels(bytes, clubId);
        if (!hotels)
            continue;
        qint64 previous = std::numeric_limits<qint64>::min();
        for (const ZRDataItem::Ptr &hotel : (*hotels)->children()) {
            const qint64 order = hotel->integerProperty(QStringLiteral("sort_order"));
            // The list comes ordered; anything else is a fault worth a crash.
            if (order < previous)
                __builtin_trap();
            previous = order;
            hotel->stringProperty(QStringLiteral("hotel_name"));
            hotel->stringProperty(QStringLiteral("logo_image"));
        }
    }
    return 0;
}
