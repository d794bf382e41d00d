// The package's legacy XML content files read and written into a content
// store as the first opening of a module does: any bytes must give records
// or none and a store that opens, never a crash or a hang.

#include "DataImporter.h"
#include "FuzzSupport.h"
#include "Sandbox.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QString folder = FuzzSupport::scratchFolder();
    Sandbox::setResources(folder);
    // The import marks itself done in the user defaults: keep them here too.
    Sandbox::setRoot(folder);
    // The first byte picks the module (rules or tips, whose picture rules
    // differ); the rest stands in for every one of the four files.
    const int module = size > 0 && (data[0] & 1) ? 3 : 0;
    const QByteArray bytes = size > 0 ? FuzzSupport::bytes(data + 1, size - 1) : QByteArray();
    for (const char *part : { "locations", "data", "subtitles", "quick_relief" }) {
        QFile file(folder + QStringLiteral("/%1_%2_english.xml").arg(module).arg(QLatin1String(part)));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    DataImporter(module, 1, folder + QStringLiteral("/store.sqlite")).import();
    return 0;
}
