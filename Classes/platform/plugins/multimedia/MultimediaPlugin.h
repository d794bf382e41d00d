/*
 * Declares a Qt plugin that implements MultimediaFactory, creating sound-effect and video-player
 * backends through Qt Multimedia.
 */
#pragma once

#include "MediaBackend.h"

#include <QObject>

// Sounds and video through Qt Multimedia.
class MultimediaPlugin : public QObject, public MultimediaFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinloreMultimediaFactory_iid)
    Q_INTERFACES(MultimediaFactory)

public:
    SoundEffectBackend *createSoundEffect(const QUrl &wavFile) override;
    VideoPlayerBackend *createVideoPlayer(VideoPlayerBackend::Listener *listener) override;
};
