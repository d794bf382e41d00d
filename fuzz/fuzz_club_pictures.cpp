// Club logos and search thumbnails as the directory service's addresses
// deliver them: any bytes must give a picture or none, never a crash or a
// hang; a picture is then scaled and encoded as the thumbnail cache does.

#include "ClubPictures.h"
#include "FuzzSupport.h"

#include <QBuffer>
#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QImage picture = ClubPictures::decode(FuzzSupport::bytes(data, size));
    if (picture.isNull())
        return 0;
    const QImage row = picture.scaled(60, 60, Qt::KeepAspectRatio);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    row.save(&buffer, "JPEG", 100);
    return 0;
}
