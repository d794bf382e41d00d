#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts (the file, print and colour dialogs, the buttons of its
// message boxes, the menus of text fields) in the app's language, from the
// translations Qt installs beside itself (Debian: qt6-translations-l10n).
// A language Qt has no translation for keeps Qt's English, and so does a
// machine without the package. Main thread only.
class QtTranslations
{
public:
    // Installs the translation for `language` ("de") on the application;
    // false when there is none. A second call replaces the first.
    static bool install(QCoreApplication &application, const QString &language);
};
