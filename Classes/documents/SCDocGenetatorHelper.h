#pragma once

#include "SheetArithmetic.h"

#include <QString>

// Text and colour helpers of the HTML scorecard documents. Any thread.
class SCDocGenetatorHelper
{
public:
    // A tee colour name (any letter case) as "#RRGGBB"; white for a name
    // outside the palette.
    static QString hexColorForName(const QString &name);
    // The accented letters as named character references; nothing else.
    static QString replaceSpacialCharacter(const QString &text);
    // &, <, > and " as character references, so that text from users and
    // the directory cannot add markup to a document.
    static QString escapeHtml(const QString &text);
    // Fill of a gross score cell, without "#", by the score against par:
    // the same on the sheet and in the documents.
    static QString getPlayerScoreBGColor(const SheetHole &hole);
    // "8D8C8C" for "X", else "".
    static QString getPlayerDefaultBGColorText(const QString &text);
    // A player's name as documents and mails carry it (subject, file name):
    // at most kMaxNameLength characters, a longer one ending in "…".
    static QString shortName(const QString &name);
    // The short name with break chances inside long words, so that the
    // printed name cell wraps and every column stays on the page. Not
    // escaped.
    static QString documentName(const QString &name);
    static constexpr qsizetype kMaxNameLength = 64;
    // The logo address when it is an https address, else "" (documents
    // load nothing else from the network). Quotes and ampersands escaped.
    static QString safeImageSource(const QString &url);
};
