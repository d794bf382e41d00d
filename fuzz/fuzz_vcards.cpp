// Contact files read for the player entry: any bytes must give a list of
// names (possibly empty), never a crash, a hang or unbounded growth, and no
// name longer than the reader keeps.

#include "FuzzSupport.h"
#include "VCardReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QList<VCardReader::Contact> contacts = VCardReader::read(FuzzSupport::bytes(data, size));
    if (contacts.size() > VCardReader::kMaxContacts)
        __builtin_trap();
    for (const VCardReader::Contact &contact : contacts) {
        // Names carry no control characters and no outer blanks.
        for (const QString &name : { contact.givenName, contact.familyName, contact.formattedName }) {
            if (name != name.trimmed() || name.size() > VCardReader::kMaxNameLength)
                __builtin_trap();
            for (const QChar c : name) {
                if (!c.isPrint())
                    __builtin_trap();
            }
        }
    }
    return 0;
}
