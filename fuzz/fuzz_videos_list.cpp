// videos.json in Documents, as the rules read the list of rule videos and
// write an update of it back.
#include "FuzzSupport.h"
#include "ResourceManager.h"
#include "Sandbox.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    (void)FuzzSupport::appHome();
    if (!FuzzSupport::writeAppFile(ResourceManager::applicationDocumentsDirectory() + QLatin1Char('/')
                + ResourceManager::kVideosFile,
            FuzzSupport::bytes(data, size)))
        return 0;
    const QVariantMap videos = ResourceManager::getVideosListJson();
    for (auto it = videos.constBegin(); it != videos.constEnd(); ++it)
        (void)it.value().toString();
    ResourceManager::updateVideosListJson(videos);
    (void)ResourceManager::getVideosListJson();
    return 0;
}
