// The pictures a scorecard document names, read from a document that may
// have come from another device: any text is read to its end, and every
// picture handed to the printer is one the document names.
#include "FuzzSupport.h"
#include "Sandbox.h"
#include "ScorecardPictures.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    static const bool sandbox = [] {
        Sandbox::setRoot(FuzzSupport::scratchFolder());
        return true;
    }();
    (void)sandbox;
    const QString html = QString::fromUtf8(FuzzSupport::bytes(data, size));
    QString unescaped = html;
    unescaped.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    const QHash<QString, QImage> pictures = ScorecardPictures::forDocument(html);
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        if (it.key().isEmpty() || !unescaped.contains(it.key()) || it.value().isNull())
            std::abort();
    }
    return 0;
}
