#include "QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcQtTranslations, "pinlore.platform.translations", QtWarningMsg)

QPointer<QTranslator> &installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

bool QtTranslations::install(QCoreApplication &application, const QString &language)
{
    if (QTranslator *old = installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    // English is Qt's own; a code that names files only as letters.
    const QString code = language.section(QLatin1Char('-'), 0, 0).toLower();
    if (code.isEmpty() || code == QLatin1String("en") || code.size() > 3
        || !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }))
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&application);
    // The base module's catalogue holds every dialog the app shows; where
    // only the older all-in-one catalogue exists (Swedish), that one.
    for (const QString &name : { QStringLiteral("qtbase_"), QStringLiteral("qt_") }) {
        if (QFileInfo::exists(folder + u'/' + name + code + QStringLiteral(".qm"))
            && translator->load(name + code, folder) && !translator->isEmpty()) {
            QCoreApplication::installTranslator(translator);
            installed() = translator;
            qCDebug(lcQtTranslations) << "Qt's texts from" << translator->filePath();
            return true;
        }
    }
    qCDebug(lcQtTranslations) << "no translation of Qt's texts for" << code << "in" << folder;
    delete translator;
    return false;
}
