/*
 * Copies the application palette's brush for each colour role into a new palette, for the active,
 * inactive and disabled groups, so every role is set explicitly and none falls back to the
 * parent's colours.
 */
#include "DesktopPalette.h"

#include <QApplication>

QPalette DesktopPalette::resolved()
{
    QPalette palette;
    const QPalette desktop = QApplication::palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = QPalette::ColorRole(role);
        if (colorRole == QPalette::NoRole)
            continue;
        for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            palette.setBrush(group, colorRole, desktop.brush(group, colorRole));
    }
    return palette;
}
