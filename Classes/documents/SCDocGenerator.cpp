/*
 * Builds the shared round's scorecard as three documents: a CSV for spreadsheets, an on-screen
 * HTML table, and a print HTML with one page per player plus signature cells. Per-hole figures and
 * sums come from SheetArithmetic::compute, and lengths and pars from its tee sums. In the CSV each
 * row lays every player out as a group of columns side by side. The instance methods read the
 * shared round, the static ones take a ready model, and writeDocuments writes all three files.
 */
#include "SCDocGenerator.h"

#include "Bundle.h"
#include "Console.h"
#include "DocumentTexts.h"
#include "AtomicFile.h"
#include "NumberText.h"
#include "SCDocGenetatorHelper.h"
#include "SCHTMLDocGenerator.h"
#include "SCRoundDC.h"
#include "SheetArithmetic.h"

#include <QFile>

namespace {

using H = SCDocGenetatorHelper;

// kBlank is an unquoted one-space cell and kQuotedBlank a quoted one; both stand in cells that
// carry no value.
const QString kBlank = QStringLiteral(" ");
const QString kQuotedBlank = QStringLiteral("\" \"");

QString quoted(const QString &value)
{
    return u'"' + value + u'"';
}

// Our own texts (labels): quoted, inner quotes doubled so a translation
// can never break the row.
QString label(const char *key)
{
    QString text = DocumentTexts::text(QLatin1String(key));
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return quoted(text);
}

QString quotedNumber(qint64 n)
{
    return quoted(NumberText::fromInt(n));
}

// A marked number is written in brackets inside the quotes, e.g. 7 marked gives "[7]".
QString marked(qint64 n, bool isMarked)
{
    return isMarked ? quoted(u'[' + NumberText::fromInt(n) + u']') : quotedNumber(n);
}

int groupWidth(const ScorecardPlayer &p)
{
    // Eight fixed columns per player (length, par, hole handicap, strokes, gross, net points,
    // gross Stableford, adjusted), plus one for each statistic the player keeps.
    return 8 + p.statisticsCount();
}

// A group of blanks with one value at the middle position.
QStringList middleGroup(const ScorecardPlayer &p, const QString &value)
{
    QStringList cells(groupWidth(p), kBlank);
    // Example: with two statistics the group is 10 wide and the value sits at index 4; with none
    // it is 8 wide and the value sits at index 3.
    cells[groupWidth(p) / 2 - 1] = value;
    return cells;
}

QStringList sumGroup(const ScorecardPlayer &p, const SheetSums &sums, qint64 length, qint64 par)
{
    // Uses the same eight columns as a hole row, with the hole-handicap column an unquoted blank
    // and the strokes column a quoted one. Statistic sums follow only for the statistics the
    // player keeps, in Statistic order, so they line up with the hole rows.
    QStringList cells = { quotedNumber(length), quotedNumber(par), kBlank, kQuotedBlank,
        marked(sums.gross, sums.grossMarked), quotedNumber(sums.netPoints),
        quotedNumber(sums.grossStableford), quotedNumber(sums.adjusted) };
    for (int s = 0; s < kStatisticCount; ++s)
        if (p.statistics[s])
            cells.append(marked(sums.statistics[s], sums.statisticsMarked[s]));
    return cells;
}

QStringList holeGroup(const ScorecardPlayer &p, const SheetHole &hole, qsizetype i)
{
    const TeeHoleInfo &tee = p.teeHoles.at(i);
    // The stroke count is the length of the hole's strokes text; zero gives a quoted blank.
    const qsizetype strokes = p.strokesTexts.value(i).size();
    QStringList cells = { quotedNumber(tee.length), quotedNumber(tee.par), quotedNumber(tee.hcp),
        strokes > 0 ? quotedNumber(strokes) : kQuotedBlank };
    const QString adjusted = NumberText::fromInt(hole.adjusted);
    // A played hole shows its values. A struck hole shows "X" and zero points but keeps its
    // adjusted score. An empty hole shows "--" and zeros.
    switch (hole.kind) {
    case SheetHole::Kind::Played:
        cells << quotedNumber(hole.gross) << quotedNumber(hole.netPoints)
              << NumberText::fromInt(hole.grossStableford) << adjusted;
        break;
    case SheetHole::Kind::Struck:
        cells << QStringLiteral("X") << QStringLiteral("0") << QStringLiteral("0") << adjusted;
        break;
    case SheetHole::Kind::Empty:
        cells << QStringLiteral("--") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0");
        break;
    }
    for (int s = 0; s < kStatisticCount; ++s) {
        if (!p.statistics[s])
            continue;
        const std::optional<qint64> &v = hole.statistics[s];
        // Fairway and green values are written unquoted and the other statistics quoted; a missing
        // value is "--".
        const bool yesNo = s == int(Statistic::Fairway) || s == int(Statistic::Green);
        cells.append(!v ? QStringLiteral("--") : yesNo ? NumberText::fromInt(*v) : quotedNumber(*v));
    }
    return cells;
}

// One row: the first cell, then every player's group.
template <typename Group> QString row(const QString &first, const ScorecardModel &m, Group group)
{
    // The label cell comes first, then each player's group in model order, joined by commas with
    // none trailing.
    QStringList cells = { first };
    for (qsizetype k = 0; k < m.players.size(); ++k)
        cells += group(k);
    return cells.join(u',');
}

bool writeText(const QString &path, const QString &text)
{
    return AtomicFile::write(path, text.toUtf8()); // reports a failure
}

} // namespace

QString SCDocGenerator::csvText(const QString &text)
{
    QString value = text;
    // A spreadsheet skips leading tabs and line breaks before it looks for a
    // formula sign.
    qsizetype first = 0;
    // Example: "\n=1" becomes "'\n=1"; the quote goes at the very front, not before the sign.
    while (first < value.size() && (value[first] == u'\t' || value[first] == u'\r' || value[first] == u'\n'))
        ++first;
    if (first < value.size()
        && (value[first] == u'=' || value[first] == u'+' || value[first] == u'-' || value[first] == u'@'))
        value.prepend(u'\'');
    // Inner quotes are doubled after the sign check, so the whole value stays one quoted field.
    value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return quoted(value);
}

QString SCDocGenerator::styleSheet()
{
    // Read once and kept for the process; an unreadable file is logged once and gives an empty
    // style sheet from then on.
    static const QString css = [] {
        QFile file(Bundle::pathForResource(QStringLiteral("SC_CSS"), QStringLiteral("html")));
        if (!file.open(QIODevice::ReadOnly)) {
            Console::warning(lcDocuments,
                QStringLiteral("Scorecard style sheet SC_CSS.html not readable: ") + file.errorString());
            return QString();
        }
        return QString::fromUtf8(file.readAll());
    }();
    return css;
}

QString SCDocGenerator::createCSVForScoreCard(const ScorecardModel &m)
{
    QList<PlayerSheet> sheets;
    QList<SheetArithmetic::TeeSums> tees;
    for (const ScorecardPlayer &p : m.players) {
        // sheets and tees are indexed like players, so the k in each row lambda picks the matching
        // entries.
        sheets.append(SheetArithmetic::compute(p, m.isEighteen()));
        tees.append(SheetArithmetic::teeSums(p));
    }
    QStringList rows;
    // Three one-cell title rows: club, course, date.
    rows << csvText(m.clubName) << csvText(m.courseName) << csvText(m.dateText);
    rows << row(
        kQuotedBlank, m, [&](qsizetype k) { return middleGroup(m.players[k], csvText(m.players[k].name)); });
    rows << row(kQuotedBlank, m, [&](qsizetype k) {
        const ScorecardPlayer &p = m.players[k];
        return middleGroup(p,
            quoted(u'(' + NumberText::fixed(p.handicapIndex, 1) + u'/' + NumberText::fixed(p.playingHcp, 0)
                + u')'));
    });
    rows << row(label("93-ScorecardHole"), m, [&](qsizetype k) {
        const ScorecardPlayer &p = m.players[k];
        QStringList cells(groupWidth(p), kBlank);
        // The tee name goes over the first column, the score title over the fifth (gross), and the
        // statistics title over the ninth, the first statistic column.
        cells[0] = csvText(p.teeName);
        cells[4] = label("1109-TextScore");
        if (p.statisticsCount() > 0)
            cells[8] = label("1108-TextStatistics");
        return cells;
    });
    const auto outRow = [&] {
        return row(label("95-ScorecardOut"), m, [&](qsizetype k) {
            return sumGroup(m.players[k], sheets[k].out, tees[k].outLength, tees[k].outPar);
        });
    };
    // The Out row follows the ninth hole, or the last hole when there are fewer than nine. With no
    // holes front is 0, and the Out row still comes once, right after the headers.
    const qsizetype front = std::min<qsizetype>(9, m.holeNumbers.size());
    for (qsizetype i = 0; i < m.holeNumbers.size(); ++i) {
        rows << row(NumberText::fromInt(m.holeNumbers[i]), m,
            [&](qsizetype k) { return holeGroup(m.players[k], sheets[k].holes.at(i), i); });
        if (i + 1 == front)
            rows << outRow();
    }
    if (front == 0)
        rows << outRow();
    // Eighteen holes get In, then Out again, before Total. Nine holes instead get a row with the
    // nine-hole extra points in the sixth column, the net-points column.
    if (m.isEighteen()) {
        rows << row(label("94-ScorecardIn"), m, [&](qsizetype k) {
            return sumGroup(m.players[k], sheets[k].in, tees[k].inLength, tees[k].inPar);
        });
        rows << outRow();
    } else {
        rows << row(label("1100-9HoleText"), m, [&](qsizetype k) {
            QStringList cells(groupWidth(m.players[k]), kBlank);
            cells[5] = NumberText::fromInt(SheetArithmetic::kNineHoleExtraPoints);
            return cells;
        });
    }
    rows << row(label("96-ScorecardTotal"), m, [&](qsizetype k) {
        return sumGroup(m.players[k], sheets[k].total, tees[k].totalLength, tees[k].totalPar);
    });
    // Each differential closes the cell before it with " ," (the layout
    // spreadsheets were given so far).
    QString differentials = label("ScoreDifferential") + u',';
    for (qsizetype k = 0; k < m.players.size(); ++k) {
        if (k > 0)
            differentials += QStringLiteral(" ,");
        // Seven blanks plus one per statistic, so each player's differential lands in the last
        // column of their group.
        differentials += QStringLiteral(" ,").repeated(7 + m.players[k].statisticsCount());
        differentials += SheetArithmetic::differentialText(sheets[k].differential);
    }
    rows << differentials;
    return rows.join(u'\n');
}

QString SCDocGenerator::createHtml(const ScorecardModel &m)
{
    // Logo addresses go through safeImageSource before landing in src. Club and course names are
    // escaped and then passed through replaceSpacialCharacter, while the date is only escaped.
    const QString logo = H::safeImageSource(m.clubLogoUrl);
    QString html = styleSheet() + QStringLiteral("<body>");
    html += QStringLiteral("<img src=\"") + logo
        + QStringLiteral("\" alt=\"\" height=\"70\" width=\"100\"></br>");
    html += QStringLiteral("<strong>") + H::replaceSpacialCharacter(H::escapeHtml(m.clubName))
        + QStringLiteral("</strong></br>");
    html += QStringLiteral("<strong>") + H::replaceSpacialCharacter(H::escapeHtml(m.courseName))
        + QStringLiteral("</strong></br>");
    html += QStringLiteral("<strong>") + H::escapeHtml(m.dateText) + QStringLiteral("</strong></br>");
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
        + SCHTMLDocGenerator::holeColumn(m, 70);
    for (const ScorecardPlayer &p : m.players)
        html += SCHTMLDocGenerator::playerColumns(m, p, 70);
    html += QStringLiteral("</tr></table><p>")
        + H::replaceSpacialCharacter(DocumentTexts::text(QStringLiteral("3229-ScorecardLogoText")))
        + QStringLiteral("</p><img src=\"") + H::safeImageSource(AppConfig::shared().value(kMakerLogoUrl))
        + QStringLiteral("\" alt=\"\" height=\"47\" width=\"221\"></body>");
    return html;
}

QString SCDocGenerator::createHtmlForPrint(const ScorecardModel &m)
{
    const QString logo = H::safeImageSource(m.clubLogoUrl);
    const QString makerLogo = H::safeImageSource(AppConfig::shared().value(kMakerLogoUrl));
    const QString closing = QStringLiteral("<p>")
        + H::replaceSpacialCharacter(DocumentTexts::text(QStringLiteral("3229-ScorecardLogoText")))
        + QStringLiteral("</p><img src=\"") + makerLogo
        + QStringLiteral("\" alt=\"\" height=\"47\" width=\"221\">");
    const QString title = QStringLiteral("<table><tr><td><img src=\"") + logo
        + QStringLiteral("\" alt=\"\" height=\"80\" width=\"105\"></br></td><td class=\"bor_top\"><strong>")
        + H::replaceSpacialCharacter(H::escapeHtml(m.clubName)) + QStringLiteral("</strong></br><strong>")
        + H::replaceSpacialCharacter(H::escapeHtml(m.courseName)) + QStringLiteral("</strong></br><strong>")
        + H::escapeHtml(m.todayText) + QStringLiteral("</strong></br></td></tr></table>");
    const QString signatureCell
        = QStringLiteral("<td height=\"50\"  align=\"left\" class=\"bor_bottom_last\">&nbsp;");
    const QString signatures
        = QStringLiteral("</tr><tr><table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
        + signatureCell + H::replaceSpacialCharacter(DocumentTexts::text(QStringLiteral("3577-TextPlayer")))
        + QStringLiteral("</td>") + signatureCell
        + H::replaceSpacialCharacter(DocumentTexts::text(QStringLiteral("3578-TextCounter")))
        + QStringLiteral("</td></tr></table></tr></table>");
    QString html = styleSheet() + QStringLiteral("<body>");
    // Each player gets a whole page: the title, the hole column with only their own columns, the
    // signature row and the closing. A page break goes between pages, never after the last one.
    for (qsizetype i = 0; i < m.players.size(); ++i) {
        html += title
            + QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\"><tr>")
            + SCHTMLDocGenerator::holeColumn(m, 50) + SCHTMLDocGenerator::playerColumns(m, m.players[i], 50)
            + signatures + closing;
        if (i + 1 < m.players.size())
            html += QStringLiteral("<p style=\"page-break-after: always\"></p>");
    }
    return html + QStringLiteral("</body>");
}

QString SCDocGenerator::createCSVForScoreCard() const
{
    // createHtml loads the shared round first; the CSV and print versions take it as it stands.
    return createCSVForScoreCard(ScorecardModel::fromRound(SCRoundDC::sharedInstanceOf()));
}

QString SCDocGenerator::createHtml() const
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    round.load();
    return createHtml(ScorecardModel::fromRound(round));
}

QString SCDocGenerator::createHtmlForPrint() const
{
    return createHtmlForPrint(ScorecardModel::fromRound(SCRoundDC::sharedInstanceOf()));
}

bool SCDocGenerator::writeDocuments(const QString &folder, const QString &baseName)
{
    const SCDocGenerator generator;
    // Writes baseName.csv, baseName.html and baseName_Print.html inside folder.
    const QString base = folder + u'/' + baseName;
    bool ok = writeText(base + QStringLiteral(".csv"), generator.createCSVForScoreCard());
    // The write comes before "&& ok", so each file is still attempted after an earlier one failed.
    ok = writeText(base + QStringLiteral(".html"), generator.createHtml()) && ok;
    ok = writeText(base + QStringLiteral("_Print.html"), generator.createHtmlForPrint()) && ok;
    return ok;
}
