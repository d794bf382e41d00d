/*
 * Turns names, colours and addresses into text that the HTML documents and the painted sheet can
 * use, through static functions with no shared state. shortName caps a name's length, and
 * documentName builds on it by adding break chances. Both rely on cuttableAt, so they never split
 * a surrogate pair or part a combining mark from its letter. The score fill and the tee colour are
 * taken from the scoring rules, so the sheet and the HTML documents show the same colours.
 */
#include "SCDocGenetatorHelper.h"

#include "SCScoring.h"

#include <QUrl>

#include <utility>

// QColor::name with HexRgb gives "#rrggbb"; toUpper turns the hex digits into capitals.
QString SCDocGenetatorHelper::hexColorForName(const QString &name)
{
    // The round's tee palette, so the documents and the sheet agree.
    return SCScoring::colorForName(name).name(QColor::HexRgb).toUpper();
}

namespace {

// Whether a text may be cut or broken before position i: never inside a
// surrogate pair or before a combining mark.
bool cuttableAt(const QString &text, qsizetype i)
{
    // Excluding 0 and the end means a cut keeps at least one character and stays inside the text.
    // A low surrogate is the second half of a pair, and a mark belongs to the letter before it, so
    // neither may start the part after a cut.
    return i > 0 && i < text.size() && !text.at(i).isLowSurrogate() && !text.at(i).isMark();
}

} // namespace

QString SCDocGenetatorHelper::shortName(const QString &name)
{
    if (name.size() <= kMaxNameLength)
        return name;
    // There is room for 63 characters plus "…", so the result is at most kMaxNameLength long.
    // Example: a 70-letter ASCII name becomes its first 63 letters and "…". If position 63 holds a
    // low surrogate, end steps back to 62 and the whole pair is dropped. If no position can be
    // cut, end reaches 0 and only "…" remains.
    qsizetype end = kMaxNameLength - 1;
    while (end > 0 && !cuttableAt(name, end))
        --end;
    // trimmed drops a space that the cut leaves before the ellipsis.
    return name.left(end).trimmed() + QChar(0x2026);
}

QString SCDocGenetatorHelper::documentName(const QString &name)
{
    const QString kept = shortName(name);
    // A zero-width space is a line break chance that prints nothing: a word
    // longer than kLongWord characters may break after every kLongWord.
    constexpr int kLongWord = 12;
    QString result;
    // There is at most one break per kLongWord characters, so the reserve avoids regrowing the
    // string.
    result.reserve(kept.size() + kept.size() / kLongWord + 1);
    // run counts the non-space characters since the last space or inserted break.
    int run = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QChar c = kept.at(i);
        // Example: a 30-letter word gets a break before its 13th and its 25th letter, giving parts
        // of 12, 12 and 6. A break that falls on a mark or a low surrogate waits for the next
        // position that can be cut.
        if (run >= kLongWord && !c.isSpace() && cuttableAt(kept, i)) {
            result.append(QChar(0x200B));
            run = 0;
        }
        result.append(c);
        run = c.isSpace() ? 0 : run + 1;
    }
    return result;
}

QString SCDocGenetatorHelper::replaceSpacialCharacter(const QString &text)
{
    static const std::pair<const char16_t *, const char *> kEntities[] = {
        { u"á", "&aacute;" },
        { u"Á", "&Aacute;" },
        { u"à", "&agrave;" },
        { u"À", "&Agrave;" },
        { u"â", "&acirc;" },
        { u"Â", "&Acirc;" },
        { u"å", "&aring;" },
        { u"Å", "&Aring;" },
        { u"ã", "&atilde;" },
        { u"Ã", "&Atilde;" },
        { u"ä", "&auml;" },
        { u"Ä", "&Auml;" },
        { u"æ", "&aelig;" },
        { u"Æ", "&AElig;" },
        { u"ç", "&ccedil;" },
        { u"Ç", "&Ccedil;" },
        { u"é", "&eacute;" },
        { u"É", "&Eacute;" },
        { u"è", "&egrave;" },
        { u"È", "&Egrave;" },
        { u"ê", "&ecirc;" },
        { u"Ê", "&Ecirc;" },
        { u"ë", "&euml;" },
        { u"Ë", "&Euml;" },
        { u"í", "&iacute;" },
        { u"Í", "&Iacute;" },
        { u"ì", "&igrave;" },
        { u"Ì", "&Igrave;" },
        { u"î", "&icirc;" },
        { u"Î", "&Icirc;" },
        { u"ï", "&iuml;" },
        { u"Ï", "&Iuml;" },
        { u"ñ", "&ntilde;" },
        { u"Ñ", "&Ntilde;" },
        { u"ó", "&oacute;" },
        { u"Ó", "&Oacute;" },
        { u"ò", "&ograve;" },
        { u"Ò", "&Ograve;" },
        { u"ô", "&ocirc;" },
        { u"Ô", "&Ocirc;" },
        { u"ø", "&oslash;" },
        { u"Ø", "&Oslash;" },
        { u"õ", "&otilde;" },
        { u"Õ", "&Otilde;" },
        { u"ö", "&ouml;" },
        { u"Ö", "&Ouml;" },
        { u"ß", "&szlig;" },
        { u"ú", "&uacute;" },
        { u"Ú", "&Uacute;" },
        { u"ù", "&ugrave;" },
        { u"Ù", "&Ugrave;" },
        { u"û", "&ucirc;" },
        { u"Û", "&Ucirc;" },
        { u"ü", "&uuml;" },
        { u"Ü", "&Uuml;" },
        { u"ÿ", "&yuml;" },
    };
    QString out;
    out.reserve(text.size() + 16);
    // One pass gives the same result as replacing letter after letter, since
    // no replacement holds a letter of the list.
    for (const QChar c : text) {
        // No letter in the table lies below U+00C0, so lower characters are copied without a
        // search. Higher ones are compared with each entry's single UTF-16 unit, and characters
        // missing from the table pass through unchanged.
        if (c.unicode() < 0xc0) {
            out.append(c);
            continue;
        }
        bool replaced = false;
        for (const auto &[letter, entity] : kEntities) {
            if (c.unicode() == letter[0]) {
                out.append(QLatin1String(entity));
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out.append(c);
    }
    return out;
}

QString SCDocGenetatorHelper::escapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    // All four characters are replaced in one pass, so an "&" that already starts a reference in
    // the text also becomes "&amp;".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out.append(QLatin1String("&amp;"));
            break;
        case '<':
            out.append(QLatin1String("&lt;"));
            break;
        case '>':
            out.append(QLatin1String("&gt;"));
            break;
        case '"':
            out.append(QLatin1String("&quot;"));
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QString SCDocGenetatorHelper::getPlayerScoreBGColor(const SheetHole &hole)
{
    // Struck is tested before the score, so a struck hole gets this fill whatever its gross. Empty
    // gives "", and callers then leave the cell unfilled.
    if (hole.kind == SheetHole::Kind::Struck)
        return QStringLiteral("8D8C8C");
    if (hole.kind == SheetHole::Kind::Empty)
        return {};
    // Example: -2 and -3 take the second branch, -5 the first, and +3 falls through to the last.
    const qint64 d = hole.grossToPar;
    if (d <= -4)
        return QStringLiteral("FFFF00");
    if (d <= -2)
        return QStringLiteral("FFEA59"); // eagle, albatross
    if (d == -1)
        return QStringLiteral("DF5E5E");
    if (d == 0)
        return QStringLiteral("FFFFFF");
    if (d == 1)
        return QStringLiteral("75A5E7");
    return QStringLiteral("8D8C8C"); // double bogey and worse
}

QString SCDocGenetatorHelper::getPlayerDefaultBGColorText(const QString &text)
{
    // This matches only the exact one-letter text "X", with its letter case.
    return text == QLatin1String("X") ? QStringLiteral("8D8C8C") : QString();
}

QString SCDocGenetatorHelper::safeImageSource(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    // An address that is not valid, not https, or has no host gives "", so no image source is
    // written at all.
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty())
        return {};
    // FullyEncoded percent-encodes the characters outside URL syntax. escapeHtml then turns the
    // remaining "&" and quotes into references, so the address fits a quoted attribute.
    return escapeHtml(parsed.toString(QUrl::FullyEncoded));
}
