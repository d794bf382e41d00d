#pragma once

#include <QUrl>

// Where Help opens: the setting "help/url" when an installation names its
// own page ("{language}" in it becomes the app's language, "en", "de",
// ...), else the localised "3985-HelpWebScreenUrl". The run command points
// the setting at the help page of the loopback services.
// Any thread.
class HelpPage
{
public:
    static QUrl address();
};
