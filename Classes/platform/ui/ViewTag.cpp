/*
 * Stores an integer tag as a dynamic property on a widget and finds tagged widgets in a tree; a
 * null widget or an untagged one reads as 0.
 */
#include "ViewTag.h"

#include <QWidget>

namespace {
const char *const kTag = "pinloreTag";
}

void ViewTag::set(QWidget *widget, int tag)
{
    if (widget)
        widget->setProperty(kTag, tag);
}

int ViewTag::of(const QWidget *widget)
{
    return widget ? widget->property(kTag).toInt() : 0;
}

QWidget *ViewTag::findChildByTag(QWidget *root, int tag)
{
    if (!root)
        return nullptr;
    // The root is checked first, then each child widget recursively, depth first; children that
    // are not widgets are skipped.
    if (of(root) == tag)
        return root;
    for (QObject *child : root->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            if (QWidget *found = findChildByTag(widget, tag))
                return found;
        }
    }
    return nullptr;
}
