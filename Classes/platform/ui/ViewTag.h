#pragma once

class QWidget;

// Numeric tags on widgets, as screens built from interface files use them
// (for example 1010 marks a status-bar backdrop). Main thread only.
namespace ViewTag {

void set(QWidget *widget, int tag);
int of(const QWidget *widget);
// The widget itself when it carries the tag, else the first descendant that
// does (depth first), or nullptr.
QWidget *findChildByTag(QWidget *root, int tag);

} // namespace ViewTag
