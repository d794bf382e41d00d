#pragma once

#include "RulesContent.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

// Builds the HTML page of one rule item (or tip) from the packaged
// templates: title, text, small pictures with captions, the slideshow of big
// pictures, the arrow pictures and the video button. The picture files are
// embedded as PNG data addresses; the big pictures drawn at the page's width
// too, unless the caller serves them from the page's own origin (encoding
// them again inside the page cost most of a build). Plain C++ without a web
// engine; the rule page shows the result.
//
// The page runs only its own scripts: the template's Content-Security-Policy
// names a nonce that changes with every page, the page's texts come in as
// markup, and captions go into the script as JSON string literals.
//
// Any thread may build pages; the environment's functions are called on the
// building thread.
class RulePageBuilder
{
public:
    // Where a page build gets what it does not hold itself.
    struct Environment
    {
        // A packaged template by name ("bookitem"); empty when missing.
        std::function<QString(const QString &name)> readTemplate;
        // The bytes of a rule picture in the cache folder, by bare file name;
        // empty when the file is not there (yet).
        std::function<QByteArray(const QString &name)> readCachedPicture;
        // The bytes of a packaged picture ("hand", or a tip's file name).
        std::function<QByteArray(const QString &name)> readPackagePicture;
        std::function<QString(const QString &key)> translate;
        // The item has a packaged video.
        std::function<bool(qint64 id)> hasVideo;
        // increased(a, p): a + a × p / 100 on the large phone screens.
        std::function<double(double size, double percent)> increased;
        // Asked with the page's picture names, so they are fetched first.
        std::function<void(const QStringList &names)> prioritize;
        // The script nonce of one page.
        std::function<QString()> nonce;
        // The rule edition (2 = 2023: texts are translation keys).
        int edition = 2;

        // The app's own: package and cache folders, the shared translations,
        // the packaged videos list, the device's screen.
        static Environment app();
    };

    struct Layout
    {
        int gameType = 2; // 2 stroke play, 1 match play
        int module = 0; // 0 rules, 3 tips
        bool landscape = false;
        double width = 375; // the page's width in pixels
        // Where the caller serves the drawn big pictures: a path on the
        // page's origin ending in "/"; empty to embed them.
        QString picturePath;
    };

    // The drawn big pictures a page names, by their address path.
    using Pictures = QHash<QString, QImage>;

    // Big pictures are drawn at the page's width once and kept (16 MB at
    // most, least recently used go first) for the next build that shows
    // the same bytes at that width.
    // With `served` and a picture path, the page names its drawn big
    // pictures by address and `served` gets them.
    static QString build(const rules::BookItem &item, const Layout &layout, const Environment &env,
        Pictures *served = nullptr);
    // Drops the kept pictures (benchmarks time a first build with it).
    static void forgetDrawnPictures();

    // The match-play text: in the 2023 edition the stroke text's translation
    // unless the match key has a translation of its own; otherwise the match
    // text unless it is empty.
    static QString validateGameType(const QString &stroke, const QString &match, int edition,
        const std::function<QString(const QString &)> &translate);
    // Each marker opens a list item that the next "<br />" (or the end of
    // the text) closes.
    static QString stringListByReplacingMarkers(const QString &marker, const QString &text);
    // "data:image/png;base64," and the PNG in lines of 64 characters
    // (CRLF between them); empty for a null picture.
    static QString dataAddress(const QImage &image);
    // A JavaScript string literal (JSON) that cannot end its script element.
    static QString scriptLiteral(const QString &text);
    // The packaged videos list: item ids (as text) to the video's file name.
    static bool videoListHas(const QString &videosPlistPath, qint64 id);
};
