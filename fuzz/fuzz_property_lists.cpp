// Property lists as the app reads them from defaults.plist and its package.
#include "FuzzSupport.h"
#include "PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    QString error;
    const QVariant value = PropertyList::fromData(FuzzSupport::bytes(data, size), &error);
    if (value.isValid()) {
        // What was read can be written and read again.
        (void)PropertyList::fromData(PropertyList::toBinary(value));
        (void)PropertyList::fromData(PropertyList::toXml(value));
    }
    return 0;
}
