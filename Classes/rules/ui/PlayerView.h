#pragma once

#include "AVPlayerControll.h"

#include <QWidget>

class QLabel;
class VideoPlayer;

// The video surface of a rule page: the frames of its player under the
// control panel. A video that can't be played shows why instead of a black
// surface. Main thread only.
class PlayerView : public QWidget, public AVPLayerControllDelegate
{
    Q_OBJECT

public:
    explicit PlayerView(QWidget *parent = nullptr);

    VideoPlayer *player() const { return m_player; }
    AVPlayerControll *conttrollView() const { return m_controls; }
    QLabel *errorLabel() const { return m_error; }

    // Opens the file, prepares the panel and starts playing.
    void playFile(const QString &path);
    void stop();

    void hideNavigation(bool hidden) override { Q_UNUSED(hidden); }

Q_SIGNALS:
    void doneClicked();
    // The video played to its end (the panel has rewound it).
    void finished();

private:
    VideoPlayer *m_player = nullptr;
    AVPlayerControll *m_controls = nullptr;
    QLabel *m_error = nullptr;
    bool m_fill = false;
};
