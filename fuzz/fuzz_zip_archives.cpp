// Zip archives, as downloaded content packages are unpacked.
#include "FuzzSupport.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QString zip
        = FuzzSupport::writeScratchFile(QStringLiteral("input.zip"), FuzzSupport::bytes(data, size));
    const QString target = QFileInfo(zip).absolutePath() + QStringLiteral("/out");
    (void)ZipArchive::extract(zip, target);
    return 0;
}
