/*
 * Checks the HTML documents. The screen and print documents are compared with golden files and
 * with chosen fragments, and the column builders of SCHTMLDocGenerator are fed a ScorecardModel
 * taken from the round. The SCDocGenetatorHelper functions for colours, entities, escaping, image
 * addresses and name shortening are also tested. The fixture reads a fragment back with regular
 * expressions as rows of cell texts or of cell colours, so each expectation reads like a small
 * table.
 */
#include "SCDocGenerator.h"

#include "AppConfig.h"
#include "DocumentRounds.h"
#include "DocumentTestSupport.h"
#include "SCDocGenetatorHelper.h"
#include "SCHTMLDocGenerator.h"

#include <QRegularExpression>

namespace {

class SCDocGeneratorHtmlTest : public DocumentRounds
{
protected:
    // Builds a fresh model from the round on each call, so it must be called after the round has
    // been played.
    static ScorecardModel model() { return ScorecardModel::fromRound(round()); }

    // The cells of each row of a piece of the document, read as a browser
    // shows them: markup dropped, entities read, a blank ("&nbsp;") empty.
    static QList<QStringList> cellTexts(const QString &html) { return cells(html, false); }
    // The colour of each cell ("" for none), by the same rows.
    static QList<QStringList> cellColours(const QString &html) { return cells(html, true); }

private:
    // Both patterns are non-greedy and let '.' match line breaks, so each row or cell ends at the
    // first closing tag even when it spans lines.
    static QList<QStringList> cells(const QString &html, bool colours)
    {
        static const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cell(QStringLiteral("<td([^>]*)>(.*?)</td>"),
            QRegularExpression::DotMatchesEverythingOption);
        // Reads bgcolor from the td attributes only; a colour set on the tr is not seen here. A
        // cell without one yields the empty QString from a failed match.
        static const QRegularExpression colour(QStringLiteral("bgcolor=\"([^\"]*)\""));
        static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
        QList<QStringList> rows;
        for (const QRegularExpressionMatch &r : row.globalMatch(html)) {
            QStringList texts;
            for (const QRegularExpressionMatch &c : cell.globalMatch(r.captured(1))) {
                if (colours) {
                    texts << colour.match(c.captured(1)).captured(1);
                    continue;
                }
                QString text = c.captured(2);
                // Markup goes first, so a "<" decoded from "&lt;" below is not taken for a tag.
                // "&amp;" is decoded last, so "&amp;lt;" ends as "&lt;" and not "<".
                text.remove(markup);
                // A blank cell written as "&nbsp;" compares as "".
                text.replace(QStringLiteral("&nbsp;"), QString());
                text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
                text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
                text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
                text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
                texts << text;
            }
            rows << texts;
        }
        return rows;
    }
};

using Rows = QList<QStringList>;

} // namespace

// The four columns of a nine-hole card, cell by cell, against the sums
// worked out by hand in DocumentRounds.
TEST_F(SCDocGeneratorHtmlTest, NineHoleColumnsShowEachHoleAndTheWorkedOutSums)
{
    playNineHoleRound();
    const ScorecardModel m = model();
    // 14 rows: the header, nine holes, Out, the 9-holes row, Total and the differential.
    EXPECT_EQ(cellTexts(SCHTMLDocGenerator::holeHTML(m)),
        (Rows { { "Hole" }, { "1" }, { "2" }, { "3" }, { "4" }, { "5" }, { "6" }, { "7" }, { "8" }, { "9" },
            { "Out" }, { "9 holes" }, { "Total" }, { "Score differential" } }));

    // Eva's yellow tee: length, par and stroke index; the sums twice (out
    // and total) with a blank row between.
    const QString tee = SCHTMLDocGenerator::deductionHTML(m, m.players[0]);
    // 2745 is the sum of 301 to 309.
    EXPECT_EQ(cellTexts(tee),
        (Rows { { "301", "4", "1" }, { "302", "4", "3" }, { "303", "3", "5" }, { "304", "5", "7" },
            { "305", "4", "9" }, { "306", "4", "11" }, { "307", "3", "13" }, { "308", "4", "15" },
            { "309", "5", "17" }, { "2745", "36", "" }, { "", "", "" }, { "2745", "36", "" }, { "", "", "" } }));
    EXPECT_EQ(tee.count(QStringLiteral("<tr bgcolor=\"#FFEA59\">")), 12);

    // Eva: strokes on holes 1-5, bogeys (blue), hole 9 struck (grey, its
    // score capped at 7).
    const PlayerSheet eva = SheetArithmetic::compute(m.players[0], false);
    const QString score = SCHTMLDocGenerator::scoreHTML(m, m.players[0], eva);
    // Gross is 5+5+4+6+5+5+4+5 = 39, shown in parentheses because hole 9 is struck. Adjusted is 39
    // + 7 = 46. Net points are 5 x 2 + 3 x 1 = 13, and the total is 13 + 18 = 31.
    EXPECT_EQ(cellTexts(score),
        (Rows { { "Score" }, { "Strokes", "Gross", "Stbf net", "Stbf gross", "Score" },
            { "/", "5", "2", "1", "5" }, { "/", "5", "2", "1", "5" }, { "/", "4", "2", "1", "4" },
            { "/", "6", "2", "1", "6" }, { "/", "5", "2", "1", "5" }, { "", "5", "1", "1", "5" },
            { "", "4", "1", "1", "4" }, { "", "5", "1", "1", "5" }, { "", "X", "0", "0", "7" },
            { "", "(39)", "13", "8", "46" }, { "", "", "18", "", "" }, { "", "(39)", "31", "8", "46" },
            { "", "", "", "", "20.7" } }));
    const Rows colours = cellColours(score);
    // 15 rows: title, header, nine holes, Out, the 9-holes row, Total and differential.
    ASSERT_EQ(colours.size(), 15);
    for (int hole = 1; hole <= 9; ++hole)
        EXPECT_EQ(colours.at(hole + 1).value(1), hole == 9 ? "8D8C8C" : "75A5E7") << hole;

    // Finn: green and putts; hole 4's putts not entered, so the sums of
    // putts are bracketed (incomplete). Out, the 9-hole row (blank) and
    // the total, as in the score column.
    const PlayerSheet finn = SheetArithmetic::compute(m.players[1], false);
    const QString stats = SCHTMLDocGenerator::statisticsHTML(m, m.players[1], finn);
    // Nine greens of 1 give 9. Eight entered putts of 2 give 16, in parentheses because hole 4 has
    // none.
    EXPECT_EQ(cellTexts(stats),
        (Rows { { "Statistics" }, { "Green", "Putts" }, { "1", "2" }, { "1", "2" }, { "1", "2" },
            { "1", "--" }, { "1", "2" }, { "1", "2" }, { "1", "2" }, { "1", "2" }, { "1", "2" },
            { "9", "(16)" }, { "", "" }, { "9", "(16)" } }));
    // Eva has no statistics column.
    EXPECT_EQ(SCHTMLDocGenerator::statisticsHTML(m, m.players[0], eva), QString());
}

TEST_F(SCDocGeneratorHtmlTest, ScreenDocumentOfFourPlayers)
{
    playEighteenHoleRound();
    const QString html = SCDocGenerator().createHtml();
    // The golden file holds what follows the style sheet.
    ASSERT_TRUE(html.startsWith(SCDocGenerator::styleSheet()));
    // Leaving the style sheet out of the golden file means a style change does not touch it.
    expectGolden(QStringLiteral("eighteen_hole_round.html"), html.mid(SCDocGenerator::styleSheet().size()));

    EXPECT_TRUE(html.startsWith(SCDocGenerator::styleSheet()
        + QStringLiteral("<body><img src=\"\" alt=\"\" height=\"70\" width=\"100\"></br>")));
    EXPECT_FALSE(SCDocGenerator::styleSheet().isEmpty());
    // Names from outside can't add markup; the club keeps its entity table.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<strong>Golf &lt;Club&gt; "
        "&quot;Nord&quot;</strong></br><strong>Championship</strong></br><strong>15/06/2026</strong></br>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Dan &quot;The Man&quot; &lt;b&gt;<br />(9.0/9)</td>")));
    // The leading "=" stays as it is in HTML; the apostrophe is only added for CSV.
    EXPECT_TRUE(html.contains(QStringLiteral(">=Cléo<br />(30.0/36)</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    // Score colours by the score against par.
    EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=\"FFEA59\">2</td>"))); // Cléo's eagle
    EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=\"FFEA59\">1</td>"))); // and albatross
    EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=\"DF5E5E\">3</td>"))); // Dan's birdie
    EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=\"8D8C8C\">X</td>"))); // Anna's struck hole
    EXPECT_TRUE(html.contains(QStringLiteral("<tr bgcolor=\"#DF5E5E\"><td height=\"70\" colspan=\"3\" "
                                             "class=\"bor_bottom\">Women <br/> Red</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr bgcolor=\"#FFEA59\"><td height=\"70\" colspan=\"3\" "
                                             "class=\"bor_bottom\">Men <br/> Yellow</td>")));
    // Each differential follows a blank cell with a right border.
    for (const char *d : { "20.0", "0.1", "24.5", "1.0" })
        EXPECT_TRUE(
            html.contains(QStringLiteral("<td class=\"bor_right\">&nbsp;</td><td><strong>%1</strong></td>")
                              .arg(QLatin1String(d))))
            << d;
    // Statistics tables for Anna, Cléo and Dan, none for Ben.
    EXPECT_EQ(html.count(QStringLiteral("colspan=\"4\"")), 3);
    // Equal counts of opening and closing table and cell tags.
    EXPECT_EQ(html.count(QStringLiteral("<table")), html.count(QStringLiteral("</table>")));
    EXPECT_EQ(html.count(QStringLiteral("<td")), html.count(QStringLiteral("</td>")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</tr></table><p>Scorecard made with Pinlore</p><img "
                                             "src=\"https://assets.pinlore.example/tarnwick/logo.png\" "
                                             "alt=\"\" height=\"47\" width=\"221\"></body>")));
}

TEST_F(SCDocGeneratorHtmlTest, ScreenDocumentReloadsTheRoundAndShowsItsDate)
{
    playNineHoleRound();
    round().scorecard()->addDateProperty(
        QStringLiteral("$scorecardDate$"), QDateTime(QDate(2026, 5, 2), QTime(12, 0), QTimeZone::utc()));
    // createHtml reloads the saved round, so the name set after saving must not appear.
    round().save();
    // Changed in memory only: the screen document shows the round as saved.
    round().course()->addStringProperty(QStringLiteral("long_name"), QStringLiteral("Unsaved name"));
    const QString html = SCDocGenerator().createHtml();
    // Accented letters of the club's name come through the entity table, and "&" is escaped as
    // "&amp;".
    EXPECT_TRUE(html.contains(
        QStringLiteral("<strong>Golfclub &Aring;r&oslash;sund &amp; Co</strong></br><strong>Nine "
                       "Course</strong></br><strong>02/05/2026</strong></br>")));
    // The print document always carries today's date.
    EXPECT_TRUE(
        SCDocGenerator().createHtmlForPrint().contains(QStringLiteral("<strong>15/06/2026</strong>")));
}

TEST_F(SCDocGeneratorHtmlTest, PrintDocumentHasOnePagePerPlayerWithSignatureLines)
{
    playEighteenHoleRound();
    const QString html = SCDocGenerator().createHtmlForPrint();
    ASSERT_TRUE(html.startsWith(SCDocGenerator::styleSheet()));
    expectGolden(
        QStringLiteral("eighteen_hole_round_Print.html"), html.mid(SCDocGenerator::styleSheet().size()));
    // Four pages need three breaks between them.
    EXPECT_EQ(html.count(QStringLiteral("<p style=\"page-break-after: always\"></p>")), 3);
    EXPECT_EQ(html.count(QStringLiteral(
                  "<td class=\"bor_top\"><strong>Golf &lt;Club&gt; &quot;Nord&quot;</strong></br>")),
        4);
    EXPECT_EQ(html.count(QStringLiteral(
                  "<td height=\"50\"  align=\"left\" class=\"bor_bottom_last\">&nbsp;Player</td>"
                  "<td height=\"50\"  align=\"left\" class=\"bor_bottom_last\">&nbsp;Marker</td>")),
        4);
    // Two signature cells on each of the four pages.
    EXPECT_EQ(html.count(QStringLiteral(
                  "<td height=\"50\" align=\"center\" valign=\"middle\" class=\"bor_bottom\">")),
        8);
    // One image of this size on each page.
    EXPECT_EQ(html.count(QStringLiteral("height=\"80\" width=\"105\"")), 4);
    EXPECT_TRUE(html.endsWith(QStringLiteral("height=\"47\" width=\"221\"></body>")));
    // Each page carries only its player's statistics.
    EXPECT_EQ(html.count(QStringLiteral("colspan=\"4\"")), 3);
}

TEST_F(SCDocGeneratorHtmlTest, PrintDocumentWithoutPlayers)
{
    ScorecardModel empty;
    // With no players, the document has no page, break or footer: only the style sheet and an
    // empty body.
    EXPECT_EQ(SCDocGenerator::createHtmlForPrint(empty),
        SCDocGenerator::styleSheet() + QStringLiteral("<body></body>"));
}

TEST(SCDocGenetatorHelper, ColoursEntitiesAndSafeAddresses)
{
    // Name lookup ignores case ("ROSE"), and an unknown name gives white.
    EXPECT_EQ(SCDocGenetatorHelper::hexColorForName(QStringLiteral("Gold")), QStringLiteral("#F0D186"));
    EXPECT_EQ(SCDocGenetatorHelper::hexColorForName(QStringLiteral("ROSE")), QStringLiteral("#FF99FF"));
    EXPECT_EQ(SCDocGenetatorHelper::hexColorForName(QStringLiteral("Purple")), QStringLiteral("#FFFFFF"));
    // Only letters are turned into entities; "&" and "<" pass through, which is why escapeHtml is
    // tested apart.
    EXPECT_EQ(SCDocGenetatorHelper::replaceSpacialCharacter(QStringLiteral("äé ø Æß & <")),
        QStringLiteral("&auml;&eacute; &oslash; &AElig;&szlig; & <"));
    EXPECT_EQ(SCDocGenetatorHelper::escapeHtml(QStringLiteral("<a href=\"x\">&</a>")),
        QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"));
    const struct
    {
        qint64 toPar;
        const char *colour;
    } colours[] = { { -5, "FFFF00" }, { -4, "FFFF00" }, { -3, "FFEA59" }, { -2, "FFEA59" }, { -1, "DF5E5E" },
        { 0, "FFFFFF" }, { 1, "75A5E7" }, { 2, "8D8C8C" }, { 3, "8D8C8C" }, { 5, "8D8C8C" } };
    // The table runs from -4 or lower to FFFF00, -3 and -2 to FFEA59, -1 to DF5E5E, 0 to white and
    // +1 to blue, then grey from +2 up.
    for (const auto &c : colours) {
        SheetHole hole;
        hole.kind = SheetHole::Kind::Played;
        hole.grossToPar = c.toPar;
        EXPECT_EQ(SCDocGenetatorHelper::getPlayerScoreBGColor(hole), QLatin1String(c.colour)) << c.toPar;
    }
    // Only https passes: "&" becomes "&amp;" and quotes become %22. Other schemes give an empty
    // string.
    EXPECT_EQ(
        SCDocGenetatorHelper::safeImageSource(QStringLiteral("https://club.example/logo.png?a=1&b=\"2\"")),
        QStringLiteral("https://club.example/logo.png?a=1&amp;b=%222%22"));
    EXPECT_EQ(
        SCDocGenetatorHelper::safeImageSource(QStringLiteral("http://club.example/logo.png")), QString());
    EXPECT_EQ(SCDocGenetatorHelper::safeImageSource(QStringLiteral("javascript:alert(1)")), QString());
    EXPECT_EQ(SCDocGenetatorHelper::safeImageSource(QStringLiteral("file:///etc/passwd")), QString());
}

// Names in documents end in "…" after 63 characters and may break inside
// long words; nothing is cut inside a character.
TEST(SCDocGenetatorHelper, NamesAreShortenedAndBreakable)
{
    // Zero-width spaces mark where a long word may break.
    const QChar zwsp(0x200B);
    const QChar ellipsis(0x2026);
    const QString sixtyFour(64, u'a');
    const struct
    {
        QString name;
        QString shortName;
    } cases[] = {
        { QStringLiteral("Eva Berg"), QStringLiteral("Eva Berg") },
        { sixtyFour, sixtyFour },
        { sixtyFour + u'b', QString(63, u'a') + ellipsis },
        // A blank before the cut goes.
        { QString(62, u'a') + QStringLiteral(" bbbb"), QString(62, u'a') + ellipsis },
        // The cut would split the smiley's surrogate pair: it goes whole.
        { QString(62, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("cc"),
            QString(62, u'a') + ellipsis },
        // A combining accent stays with its letter.
        { QString(62, u'a') + QStringLiteral("e\u0301cc"), QString(62, u'a') + ellipsis },
    };
    // 64 characters stay whole, while 65 are cut to 63 plus the ellipsis. A blank, a surrogate
    // pair or a letter with its combining accent at the cut is dropped whole.
    for (const auto &c : cases)
        EXPECT_EQ(SCDocGenetatorHelper::shortName(c.name), c.shortName) << c.name.toStdString();

    EXPECT_EQ(SCDocGenetatorHelper::documentName(QStringLiteral("Anna Maria Lund")),
        QStringLiteral("Anna Maria Lund"));
    // A zero-width space follows every 12 characters of a word: 30 becomes 12 + 12 + 6.
    EXPECT_EQ(SCDocGenetatorHelper::documentName(QString(30, u'x')),
        QString(12, u'x') + zwsp + QString(12, u'x') + zwsp + QString(6, u'x'));
    // The count starts again after each blank, so "Ann" is not broken and the 13-character word
    // breaks after 12.
    EXPECT_EQ(SCDocGenetatorHelper::documentName(QStringLiteral("Ann ") + QString(13, u'x')),
        QStringLiteral("Ann ") + QString(12, u'x') + zwsp + u'x');
    const QString longest = SCDocGenetatorHelper::documentName(QString(32767, u'y'));
    // The name is shortened before the breaks go in, so with them removed only 63 characters and
    // the ellipsis are left.
    EXPECT_EQ(QString(longest).remove(zwsp), QString(63, u'y') + ellipsis);
}

TEST_F(SCDocGeneratorHtmlTest, YardUserOnAMetreCourse)
{
    playNineHoleRound();
    ZRSettings::sharedInstanceOf()->addStringProperty(QStringLiteral("unitSetting"), QStringLiteral("Yard"));
    const ScorecardModel m = model();
    // 301 m x 1.0936133 = 329.18 -> 329; each hole truncated, then summed.
    EXPECT_EQ(m.players[0].teeHoles[0].length, 329);
    // 329 + 330 + 331 + 332 + 333 + 334 + 335 + 336 + 337.
    const int sum = 2997;
    const QString html = SCDocGenerator::createHtml(m);
    EXPECT_TRUE(html.contains(QStringLiteral("<td height=\"50\" class=\"bor_bottom_right\">Yards</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"bor_bottom_right\">329</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<strong>%1</strong>").arg(sum)));
    EXPECT_TRUE(SCDocGenerator::createCSVForScoreCard(m).contains(QStringLiteral("\"Out\",\"%1\"").arg(sum)));
}
