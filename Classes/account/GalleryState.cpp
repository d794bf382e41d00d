/*
 * Holds the shown photo's position, which the constructor and show() clamp into 0..count-1, while
 * previous() and next() step by one inside that range.
 */
#include "GalleryState.h"

#include <algorithm>

GalleryState::GalleryState(int index, int count)
    : m_count(std::max(count, 0))
{
    show(index);
}

void GalleryState::show(int index)
{
    // Count 5: show(9) gives 4, show(-2) gives 0.
    m_index = m_count == 0 ? 0 : std::clamp(index, 0, m_count - 1);
}

bool GalleryState::previous()
{
    if (m_count <= 1 || m_index == 0)
        return false;
    --m_index;
    return true;
}

bool GalleryState::next()
{
    if (m_count <= 1 || m_index + 1 >= m_count)
        return false;
    ++m_index;
    return true;
}

QString GalleryState::counterText() const
{
    return QStringLiteral("%1/%2").arg(m_count == 0 ? 0 : m_index + 1).arg(m_count);
}
