#pragma once

#include "AppConfig.h"
#include "ScorecardModel.h"

#include <QString>

class SCRoundDC;

// The scorecard documents of the active round: the CSV for spreadsheets,
// the screen HTML (all players side by side) and the print HTML (one page
// per player with signature lines). The static forms take a model and are
// pure; the others read the shared round. Main thread for the forms that
// read the round (like the round itself); the static forms on any thread.
class SCDocGenerator
{
public:
    // An https address; the path ends in "tarnwick/logo.png".
    static inline const ConfigKey kMakerLogoUrl { "documents", "maker_logo_url",
        "https://assets.pinlore.example/tarnwick/logo.png" };

    // Reads the round without reloading it.
    QString createCSVForScoreCard() const;
    // Reloads the round from its file first, so the document shows the
    // round as saved.
    QString createHtml() const;
    // Reads the round as it is in memory; always today's date.
    QString createHtmlForPrint() const;

    static QString createCSVForScoreCard(const ScorecardModel &model);
    static QString createHtml(const ScorecardModel &model);
    static QString createHtmlForPrint(const ScorecardModel &model);

    // Writes "<base>.csv", "<base>.html" and "<base>_Print.html" (UTF-8,
    // atomically) into `folder`: the CSV first, then the screen HTML, then
    // the print HTML. A failed write is logged with the file and the reason
    // and gives false; the other files are still written.
    static bool writeDocuments(const QString &folder, const QString &baseName);

    // The style sheet and document head of both HTML documents.
    static QString styleSheet();
    // Text for a CSV cell from outside (names, dates): quoted, inner quotes
    // doubled, and a leading =, +, - or @ (also after leading tabs and line
    // breaks) defused with an apostrophe.
    static QString csvText(const QString &text);
};
