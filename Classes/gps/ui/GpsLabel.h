#pragma once

#include "Label.h"

// The GPS screens' labels: white, centred text over the course pictures.
inline Label *gpsLabel(const QString &name, const QFont &font, QWidget *parent)
{
    auto *label = new Label(parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextColor(Qt::white);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
