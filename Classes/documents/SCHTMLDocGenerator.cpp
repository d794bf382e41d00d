/*
 * Builds the HTML table pieces of a scorecard as strings, with no state. holeColumn wraps the
 * hole-number rows, and playerColumns puts together one player's name cell, tee column, score
 * columns and statistics columns. It computes the player's PlayerSheet once and hands it to
 * scoreHTML and statisticsHTML. Every column emits its rows in the same sequence so they line up
 * side by side: the hole rows, then the front sum after the ninth or last hole, then In, Out and
 * Total for 18 holes or a filler row and Total for fewer, and finally the differential row. Fixed
 * labels come from DocumentTexts with accented letters turned into entities.
 */
#include "SCHTMLDocGenerator.h"

#include "DocumentTexts.h"
#include "NumberText.h"
#include "ProgramEntry.h"
#include "SCDocGenetatorHelper.h"

namespace {

using H = SCDocGenetatorHelper;

// Only accented letters are replaced; markup characters in the looked-up text pass through
// unchanged.
QString esc(const char *key)
{
    return H::replaceSpacialCharacter(DocumentTexts::text(QLatin1String(key)));
}

QString num(qint64 n)
{
    return NumberText::fromInt(n);
}

QString rightCell(const QString &content)
{
    // rightCell is used for every column of a table except the last, which takes bottomCell.
    return QStringLiteral("<td class=\"bor_bottom_right\">") + content + QStringLiteral("</td>");
}

QString bottomCell(const QString &content)
{
    return QStringLiteral("<td class=\"bor_bottom\">") + content + QStringLiteral("</td>");
}

QString bold(qint64 n)
{
    return QStringLiteral("<strong>") + num(n) + QStringLiteral("</strong>");
}

QString boldOrBracketed(qint64 n, bool marked)
{
    // A marked sum is wrapped in brackets, so 42 becomes "<strong>(42)</strong>".
    return marked ? QStringLiteral("<strong>(") + num(n) + QStringLiteral(")</strong>") : bold(n);
}

QString boldLabelRow(const char *key)
{
    return QStringLiteral("<tr><td class=\"bor_bottom\"><strong>") + esc(key)
        + QStringLiteral("</strong></td></tr>");
}

QString holeRow(qint64 number)
{
    return QStringLiteral("<tr><td class=\"bor_bottom\">") + num(number) + QStringLiteral("</td></tr>");
}

// Empty cells hold a non-breaking space so they keep their height and borders.
const QString kNbsp = QStringLiteral("&nbsp;");

// The front nine (the first nine holes in play) and the back nine.
qsizetype frontCount(const ScorecardModel &model)
{
    // Example: 18 holes give 9, 9 holes give 9, and 6 holes give 6, so the sum row follows the
    // sixth hole. With no holes the result is 0, which the callers' front == 0 branches handle.
    return std::min<qsizetype>(9, model.holeNumbers.size());
}

QString scoreSumRow(const SheetSums &sums)
{
    // There are five cells, one per score column: the strokes column stays blank, then come gross
    // (bracketed when marked), net points, gross Stableford and adjusted.
    return QStringLiteral("<tr>") + rightCell(kNbsp)
        + rightCell(boldOrBracketed(sums.gross, sums.grossMarked)) + rightCell(bold(sums.netPoints))
        + rightCell(bold(sums.grossStableford)) + bottomCell(bold(sums.adjusted)) + QStringLiteral("</tr>");
}

QString statisticsSumRow(const ScorecardPlayer &player, const SheetSums &sums)
{
    QString row = QStringLiteral("<tr>");
    // Only the statistics the player shows are emitted, in the fixed order, so the cells stay
    // under their headers. Putts closes the row with bottomCell, as it does in the header.
    for (int s = 0; s < kStatisticCount; ++s) {
        if (!player.statistics[s])
            continue;
        const QString value = boldOrBracketed(sums.statistics[s], sums.statisticsMarked[s]);
        row += s == int(Statistic::Putts) ? bottomCell(value) : rightCell(value);
    }
    return row + QStringLiteral("</tr>");
}

QString teeSumRow(const QString &colour, qint64 length, qint64 par)
{
    // A tee-coloured row holds the length sum, the par sum and an empty handicap cell.
    return QStringLiteral("<tr bgcolor=\"") + colour + QStringLiteral("\">") + rightCell(bold(length))
        + rightCell(bold(par)) + bottomCell(kNbsp) + QStringLiteral("</tr>");
}

} // namespace

QString SCHTMLDocGenerator::tableStart(bool spaced)
{
    return spaced ? QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" >")
                  : QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">");
}

// The rows correspond one to one with the rows of the tee, score and statistics columns. Fewer
// than 18 holes lists holeNumbers as stored, then Out, the nine-hole text and Total. Eighteen
// holes numbers 1 to 9, Out, 10 to 18, then In, Out again and Total, without reading holeNumbers.
QString SCHTMLDocGenerator::holeHTML(const ScorecardModel &model)
{
    QString html = QStringLiteral("<tr><td height=\"50\" class=\"bor_bottom\">") + esc("93-ScorecardHole")
        + QStringLiteral("</td></tr>");
    // This closing part ends the cell and the row that each branch opens just before it.
    const QString differential = QStringLiteral("<strong>")
        + DocumentTexts::text(QStringLiteral("ScoreDifferential")) + QStringLiteral("</strong></td></tr>");
    if (!model.isEighteen()) {
        for (qint64 h : model.holeNumbers)
            html += holeRow(h);
        html += boldLabelRow("95-ScorecardOut") + boldLabelRow("1100-9HoleText")
            + boldLabelRow("96-ScorecardTotal");
        return html + QStringLiteral("<tr><td >") + differential;
    }
    for (int h = 1; h <= 9; ++h)
        html += holeRow(h);
    html += boldLabelRow("95-ScorecardOut");
    for (int h = 10; h <= 18; ++h)
        html += holeRow(h);
    html += boldLabelRow("94-ScorecardIn") + boldLabelRow("95-ScorecardOut")
        + boldLabelRow("96-ScorecardTotal");
    return html + QStringLiteral("<tr><td>") + differential;
}

QString SCHTMLDocGenerator::deductionHTML(const ScorecardModel &model, const ScorecardPlayer &player)
{
    const QString colour = H::hexColorForName(player.teeColourName);
    const QString rowStart = QStringLiteral("<tr bgcolor=\"") + colour + QStringLiteral("\">");
    const SheetArithmetic::TeeSums sums = SheetArithmetic::teeSums(player);
    // The front-nine sum row is inserted right after this many tee holes, in step with the score
    // and statistics columns.
    const qsizetype front = frontCount(model);
    QString html;
    for (qsizetype i = 0; i < player.teeHoles.size(); ++i) {
        const TeeHoleInfo &h = player.teeHoles.at(i);
        html += rowStart + rightCell(num(h.length)) + rightCell(num(h.par)) + bottomCell(num(h.hcp))
            + QStringLiteral("</tr>");
        if (i + 1 == front)
            html += teeSumRow(colour, sums.outLength, sums.outPar);
    }
    // With no holes the front sum row still appears, with zeros, so the column keeps the same row
    // count as the others.
    if (front == 0)
        html += teeSumRow(colour, 0, 0);
    // Eighteen holes add In and a repeated Out, matching the hole column's labels. Otherwise a
    // blank row stands beside the nine-hole text.
    if (model.isEighteen())
        html += teeSumRow(colour, sums.inLength, sums.inPar) + teeSumRow(colour, sums.outLength, sums.outPar);
    else
        html += rowStart + rightCell(kNbsp) + rightCell(kNbsp) + bottomCell(kNbsp) + QStringLiteral("</tr>");
    html += teeSumRow(colour, sums.totalLength, sums.totalPar);
    // A blank last row stands beside the differential label.
    return html + QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>");
}

QString SCHTMLDocGenerator::scoreHTML(
    const ScorecardModel &model, const ScorecardPlayer &player, const PlayerSheet &sheet)
{
    QString html = QStringLiteral("<td align=\"left\" valign=\"top\" class=\"bor_right\">") + tableStart(true)
        + QStringLiteral("<tr><td height=\"70\" colspan=\"5\" class=\"bor_bottom\">")
        + DocumentTexts::text(QStringLiteral("1109-TextScore"))
        + QStringLiteral("</td></tr><tr><td height=\"50\" class=\"bor_bottom_right\">")
        + esc("299-ScorecardVorgabe") + QStringLiteral("</td>") + rightCell(esc("300-ScorecardSchlage"))
        + rightCell(esc("301-ScorecardStfdnetto")) + rightCell(esc("302-ScorecardStfdbrutto"))
        + bottomCell(esc("1109-TextScore")) + QStringLiteral("</tr>");
    const qsizetype front = frontCount(model);
    for (qsizetype i = 0; i < sheet.holes.size(); ++i) {
        const SheetHole &hole = sheet.holes.at(i);
        // QList::value gives "" for a missing index, which then shows as a non-breaking space.
        const QString strokes = player.strokesTexts.value(i);
        html += QStringLiteral("<tr>") + rightCell(strokes.isEmpty() ? kNbsp : strokes);
        // Played shows gross on the par-based fill with its points; Struck shows "X" on its own
        // fill with zero points; Empty shows "--" with zero points and no fill.
        switch (hole.kind) {
        case SheetHole::Kind::Played:
            html += QStringLiteral("<td class=\"bor_bottom_right\" bgcolor=\"")
                + H::getPlayerScoreBGColor(hole) + QStringLiteral("\">") + num(hole.gross)
                + QStringLiteral("</td>") + rightCell(num(hole.netPoints))
                + rightCell(num(hole.grossStableford));
            break;
        case SheetHole::Kind::Struck:
            html += QStringLiteral("<td class=\"bor_bottom_right\" bgcolor=\"")
                + H::getPlayerDefaultBGColorText(QStringLiteral("X")) + QStringLiteral("\">X</td>")
                + rightCell(QStringLiteral("0")) + rightCell(QStringLiteral("0"));
            break;
        case SheetHole::Kind::Empty:
            html += rightCell(QStringLiteral("--")) + rightCell(QStringLiteral("0"))
                + rightCell(QStringLiteral("0"));
            break;
        }
        // The adjusted score is written whatever the hole's kind.
        html += bottomCell(num(hole.adjusted)) + QStringLiteral("</tr>");
        if (i + 1 == front)
            html += scoreSumRow(sheet.out);
    }
    if (front == 0)
        html += scoreSumRow(sheet.out);
    if (model.isEighteen()) {
        html += scoreSumRow(sheet.in) + scoreSumRow(sheet.out);
    } else {
        // The nine-hole extra points go in the net points column, level with the nine-hole text of
        // the hole column.
        html += QStringLiteral("<tr>") + rightCell(kNbsp) + rightCell(kNbsp)
            + rightCell(bold(SheetArithmetic::kNineHoleExtraPoints)) + rightCell(kNbsp) + bottomCell(kNbsp)
            + QStringLiteral("</tr>");
    }
    // The differential's cell sits under the adjusted-score column, after four blank cells, the
    // last of which closes the column group with a right border.
    html += scoreSumRow(sheet.total);
    return html
        + QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td "
                         "class=\"bor_right\">&nbsp;</td><td><strong>")
        + SheetArithmetic::differentialText(sheet.differential)
        + QStringLiteral("</strong></td></tr></table></td>");
}

QString SCHTMLDocGenerator::statisticsHTML(
    const ScorecardModel &model, const ScorecardPlayer &player, const PlayerSheet &sheet)
{
    // With no statistics the result is "", so playerColumns emits no statistics cell.
    if (player.statisticsCount() == 0)
        return {};
    // The headers are indexed by the statistic's number, in the same fixed order as
    // player.statistics.
    static const char *const kHeaders[kStatisticCount]
        = { "437-TextFairway", "438-TextGrun", "439-TextStrafe", "440-TextPutts" };
    const auto shown = [&](Statistic s) { return player.statistics[int(s)]; };
    QString html = QStringLiteral("<td align=\"left\" valign=\"top\">") + tableStart(true)
        + QStringLiteral("<tr><td height=\"70\" colspan=\"4\" class=\"bor_bottom\">")
        + esc("1108-TextStatistics") + QStringLiteral("</td></tr><tr>");
    // Only the Fairway header cell carries the 50-point height.
    if (shown(Statistic::Fairway))
        html += QStringLiteral("<td height=\"50\" class=\"bor_bottom_right\">") + esc(kHeaders[0])
            + QStringLiteral("</td>");
    if (shown(Statistic::Green))
        html += rightCell(esc(kHeaders[1]));
    if (shown(Statistic::Penalty))
        html += rightCell(esc(kHeaders[2]));
    if (shown(Statistic::Putts))
        html += bottomCell(esc(kHeaders[3]));
    html += QStringLiteral("</tr>");
    const qsizetype front = frontCount(model);
    for (qsizetype i = 0; i < sheet.holes.size(); ++i) {
        const SheetHole &hole = sheet.holes.at(i);
        html += QStringLiteral("<tr>");
        for (int s = 0; s < kStatisticCount; ++s) {
            if (!player.statistics[s])
                continue;
            // A hole without a value for that statistic shows "--".
            const QString value = hole.statistics[s] ? num(*hole.statistics[s]) : QStringLiteral("--");
            html += s == int(Statistic::Putts) ? bottomCell(value) : rightCell(value);
        }
        html += QStringLiteral("</tr>");
        if (i + 1 == front)
            html += statisticsSumRow(player, sheet.out);
    }
    if (front == 0)
        html += statisticsSumRow(player, sheet.out);
    // The sum rows follow the same sequence as the score column: In and Out for 18 holes, or blank
    // cells beside the nine-hole text.
    if (model.isEighteen()) {
        html += statisticsSumRow(player, sheet.in) + statisticsSumRow(player, sheet.out);
    } else {
        html += QStringLiteral("<tr>");
        for (int s = 0; s < kStatisticCount; ++s)
            if (player.statistics[s])
                html += s == int(Statistic::Putts) ? bottomCell(kNbsp) : rightCell(kNbsp);
        html += QStringLiteral("</tr>");
    }
    html += statisticsSumRow(player, sheet.total);
    return html + QStringLiteral("</table></td></tr>");
}

QString SCHTMLDocGenerator::holeColumn(const ScorecardModel &model, int titleHeight)
{
    // The blank title cell of titleHeight lines up with the player name cells, and the 70-high
    // blank row lines up with the tee title row.
    return QStringLiteral("<td width=\"10%\" align=\"left\" valign=\"top\">") + tableStart(false)
        + QStringLiteral("<tr><td height=\"") + num(titleHeight)
        + QStringLiteral(
            "\" align=\"center\" valign=\"middle\" class=\"bor_bottom\">&nbsp;</td></tr><tr><td>")
        + tableStart(true) + QStringLiteral("<tr><td height=\"70\" class=\"bor_bottom\">&nbsp;</td></tr>")
        + holeHTML(model) + QStringLiteral("</table></td></tr></table></td>");
}

QString SCHTMLDocGenerator::playerColumns(
    const ScorecardModel &model, const ScorecardPlayer &player, int nameHeight)
{
    // The sheet is computed once and shared by the score and statistics tables, so both show the
    // same sums.
    const PlayerSheet sheet = SheetArithmetic::compute(player, model.isEighteen());
    // Escaping happens after documentName, because the zero-width spaces it adds are not markup.
    // The handicap index and playing handicap follow in brackets, separated by a slash.
    const QString nameLine = H::escapeHtml(H::documentName(player.name)) + QStringLiteral("<br />(")
        + NumberText::fixed(player.handicapIndex, 1) + u'/' + NumberText::fixed(player.playingHcp, 0) + u')';
    const QString teeTitle
        = H::replaceSpacialCharacter(DocumentTexts::text(player.mensTee ? QStringLiteral("3532-TextMen")
                                                                        : QStringLiteral("3533-TextWomen"))
            + QStringLiteral(" <br/> ") + player.teeColourTitle);
    QString unit;
    // An empty setting or meters gives the meter heading and yards gives the yard heading; any
    // other setting leaves the heading empty.
    if (model.unitSetting.isEmpty() || model.unitSetting == ProgramEntry::kMeter)
        unit = DocumentTexts::text(QStringLiteral("97-ScorecardMeter"));
    else if (model.unitSetting == ProgramEntry::kYard)
        unit = DocumentTexts::text(QStringLiteral("3158-ScorecardYards"));
    const QString colourRow
        = QStringLiteral("<tr bgcolor=\"") + H::hexColorForName(player.teeColourName) + QStringLiteral("\">");
    // The player cell nests a table that holds the name row and then one row of three cells: the
    // tee table, the score cell and the statistics cell.
    return QStringLiteral("<td align=\"left\" valign=\"top\">") + tableStart(false)
        + QStringLiteral("<tr><td height=\"") + num(nameHeight)
        + QStringLiteral("\" align=\"center\" valign=\"middle\" class=\"bor_bottom\">") + nameLine
        + QStringLiteral("</td></tr><tr><td>") + tableStart(false)
        + QStringLiteral("<tr><td align=\"left\" valign=\"top\" class=\"bor_right\">") + tableStart(false)
        + colourRow + QStringLiteral("<td height=\"70\" colspan=\"3\" class=\"bor_bottom\">") + teeTitle
        + QStringLiteral("</td></tr>") + colourRow
        + QStringLiteral("<td height=\"50\" class=\"bor_bottom_right\">") + unit + QStringLiteral("</td>")
        + rightCell(esc("99-ScorecardPar")) + bottomCell(esc("98-ScorecardHcp")) + QStringLiteral("</tr>")
        + deductionHTML(model, player) + QStringLiteral("</table></td>") + scoreHTML(model, player, sheet)
        + statisticsHTML(model, player, sheet) + QStringLiteral("</table></td></tr></table></td>");
}
