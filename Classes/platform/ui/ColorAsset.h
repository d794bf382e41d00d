#pragma once

#include <QColor>
#include <QString>

// Named colours of the app package (Resources/Colors.json: name -> six hex
// digits, or "r,g,b" on 0 to 255), read once. An unknown name gives an
// invalid colour. Main thread only.
class ColorAsset
{
public:
    static QColor named(const QString &name);
};
