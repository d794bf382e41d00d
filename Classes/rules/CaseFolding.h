#pragma once

#include <QString>

// Unicode case folding for the rule search. Any thread may call it.
class CaseFolding
{
public:
    // The same text as QString::toCaseFolded, many times faster on text that
    // is mostly ASCII, and folded in place when the text is not shared.
    static QString folded(QString text);
};
