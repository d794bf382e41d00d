#pragma once

#include <QString>

// Which photo of the gallery is shown and what its buttons allow: Previous
// and Next page through the photos and stop at either end; the counter reads
// "position/count". Threads: any.
class GalleryState
{
public:
    GalleryState(int index, int count);

    int index() const { return m_index; }
    int count() const { return m_count; }

    // The page about to be shown becomes current.
    void show(int index);
    // False (nothing changes) at the first or last photo, or with one photo.
    bool previous();
    bool next();

    bool previousEnabled() const { return m_count > 1 && m_index > 0; }
    bool nextEnabled() const { return m_count > 1 && m_index + 1 < m_count; }
    QString counterText() const;

private:
    int m_index = 0;
    int m_count = 0;
};
