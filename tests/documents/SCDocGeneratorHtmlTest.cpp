#include "SCDocGenerator.h"

#include "AppConfig.h"
#include "DocumentRounds.h"
#include "DocumentTestSupport.h"
#include "SCDocGenetatorHelper.h"
#include "SCHTMLDocGenerator.h"

namespace {

class SCDocGeneratorHtmlTest : public DocumentRounds
{
protected:
    static ScorecardModel model() { return ScorecardModel::fromRound(round()); }
};

} // namespace

TEST_F(SCDocGeneratorHtmlTest, NineHolePiecesAsSpecifiedCellByCell)
{
    playNineHoleRound();
    const ScorecardModel m = model();
    QString holes = QStringLiteral("<tr><td height=\"50\" class=\"bor_bottom\">Hole</td></tr>");
    for (int h = 1; h <= 9; ++h)
        holes += QStringLiteral("<tr><td class=\"bor_bottom\">%1</td></tr>").arg(h);
    holes += QStringLiteral("<tr><td class=\"bor_bottom\"><strong>Out</strong></td></tr>"
                            "<tr><td class=\"bor_bottom\"><strong>9 holes</strong></td></tr>"
                            "<tr><td class=\"bor_bottom\"><strong>Total</strong></td></tr>"
                            "<tr><td ><strong>Score differential</strong></td></tr>");
    EXPECT_EQ(SCHTMLDocGenerator::holeHTML(m), holes);

    QString tee;
    const int pars[9] = { 4, 4, 3, 5, 4, 4, 3, 4, 5 };
    for (int h = 1; h <= 9; ++h)
        tee += QStringLiteral("<tr bgcolor=\"#FFEA59\"><td class=\"bor_bottom_right\">%1</td><td "
                              "class=\"bor_bottom_right\">%2</td>"
                              "<td class=\"bor_bottom\">%3</td></tr>")
                   .arg(300 + h)
                   .arg(pars[h - 1])
                   .arg(2 * h - 1);
    const QString sums = QStringLiteral(
        "<tr bgcolor=\"#FFEA59\"><td class=\"bor_bottom_right\"><strong>2745</strong></td>"
        "<td class=\"bor_bottom_right\"><strong>36</strong></td><td class=\"bor_bottom\">&nbsp;</td></tr>");
    tee += sums
        + QStringLiteral("<tr bgcolor=\"#FFEA59\"><td class=\"bor_bottom_right\">&nbsp;</td><td "
                         "class=\"bor_bottom_right\">&nbsp;</td>"
                         "<td class=\"bor_bottom\">&nbsp;</td></tr>")
        + sums + QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>");
    EXPECT_EQ(SCHTMLDocGenerator::deductionHTML(m, m.players[0]), tee);

    // Eva: bogeys (blue), hole 9 struck.
    const PlayerSheet eva = SheetArithmetic::compute(m.players[0], false);
    const QString score = SCHTMLDocGenerator::scoreHTML(m, m.players[0], eva);
    EXPECT_TRUE(
        score.startsWith(QStringLiteral("<td align=\"left\" valign=\"top\" class=\"bor_right\"><table "
                                        "width=\"100%\" border=\"0\" cellspacing=\"0\" "
                                        "cellpadding=\"0\" ><tr><td height=\"70\" colspan=\"5\" "
                                        "class=\"bor_bottom\">Score</td></tr><tr><td height=\"50\" "
                                        "class=\"bor_bottom_right\">Strokes</td><td "
                                        "class=\"bor_bottom_right\">Gross</td><td class=\"bor_bottom_right\">"
                                        "Stbf net</td><td class=\"bor_bottom_right\">Stbf gross</td><td "
                                        "class=\"bor_bottom\">Score</td></tr>")));
    EXPECT_TRUE(score.contains(QStringLiteral(
        "<tr><td class=\"bor_bottom_right\">/</td><td class=\"bor_bottom_right\" bgcolor=\"75A5E7\">5</td>"
        "<td class=\"bor_bottom_right\">2</td><td class=\"bor_bottom_right\">1</td><td "
        "class=\"bor_bottom\">5</td></tr>")));
    EXPECT_TRUE(score.contains(
        QStringLiteral("<tr><td class=\"bor_bottom_right\">&nbsp;</td><td class=\"bor_bottom_right\" "
                       "bgcolor=\"8D8C8C\">X</td>"
                       "<td class=\"bor_bottom_right\">0</td><td class=\"bor_bottom_right\">0</td><td "
                       "class=\"bor_bottom\">7</td></tr>")));
    const QString out = QStringLiteral("<tr><td class=\"bor_bottom_right\">&nbsp;</td><td "
                                       "class=\"bor_bottom_right\"><strong>(39)</strong></td>"
                                       "<td class=\"bor_bottom_right\"><strong>13</strong></td><td "
                                       "class=\"bor_bottom_right\"><strong>8</strong></td>"
                                       "<td class=\"bor_bottom\"><strong>46</strong></td></tr>");
    const QString nineHoleRow = QStringLiteral(
        "<tr><td class=\"bor_bottom_right\">&nbsp;</td><td class=\"bor_bottom_right\">&nbsp;</td>"
        "<td class=\"bor_bottom_right\"><strong>18</strong></td><td class=\"bor_bottom_right\">&nbsp;</td>"
        "<td class=\"bor_bottom\">&nbsp;</td></tr>");
    const QString total = QStringLiteral("<tr><td class=\"bor_bottom_right\">&nbsp;</td><td "
                                         "class=\"bor_bottom_right\"><strong>(39)</strong></td>"
                                         "<td class=\"bor_bottom_right\"><strong>31</strong></td><td "
                                         "class=\"bor_bottom_right\"><strong>8</strong></td>"
                                         "<td class=\"bor_bottom\"><strong>46</strong></td></tr>");
    const QString differential
        = QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td class=\"bor_right\">"
                         "&nbsp;</td><td><strong>20.7</strong></td></tr></table></td>");
    EXPECT_TRUE(score.endsWith(out + nineHoleRow + total + differential)) << score.toStdString();

    // Finn: green and putts; putts is the bottom cell; hole 4 not entered.
    const PlayerSheet finn = SheetArithmetic::compute(m.players[1], false);
    const QString stats = SCHTMLDocGenerator::statisticsHTML(m, m.players[1], finn);
    EXPECT_TRUE(stats.startsWith(
        QStringLiteral("<td align=\"left\" valign=\"top\"><table width=\"100%\" border=\"0\" "
                       "cellspacing=\"0\" cellpadding=\"0\" >"
                       "<tr><td height=\"70\" colspan=\"4\" class=\"bor_bottom\">Statistics</td></tr><tr><td "
                       "class=\"bor_bottom_right\">"
                       "Green</td><td class=\"bor_bottom\">Putts</td></tr>")));
    EXPECT_TRUE(stats.contains(
        QStringLiteral("<tr><td class=\"bor_bottom_right\">1</td><td class=\"bor_bottom\">--</td></tr>")));
    EXPECT_TRUE(stats.endsWith(QStringLiteral("<tr><td class=\"bor_bottom_right\"><strong>9</strong></td><td "
                                              "class=\"bor_bottom\"><strong>(16)</strong></td></tr>"
                                              "</table></td></tr>")));
    EXPECT_EQ(SCHTMLDocGenerator::statisticsHTML(m, m.players[0], eva), QString());
}

TEST_F(SCDocGeneratorHtmlTest, ScreenDocumentOfFourPlayers)
{
    playEighteenHoleRound();
    const QString html = SCDocGenerator().createHtml();
    // The golden file holds what follows the style sheet.
    ASSERT_TRUE(html.startsWith(SCDocGenerator::styleSheet()));
    expectGolden(QStringLiteral("eighteen_hole_round.html"), html.mid(SCDocGenerator::styleSheet().size()));

    EXPECT_TRUE(html.startsWith(SCDocGenerator::styleSheet()
        + QStringLiteral("<body><img src=\"\" alt=\"\" height=\"70\" width=\"100\"></br>")));
    EXPECT_FALSE(SCDocGenerator::styleSheet().isEmpty());
    // Names from outside can't add markup; the club keeps its entity table.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<strong>Golf &lt;Club&gt; "
        "&quot;Nord&quot;</strong></br><strong>Championship</strong></br><strong>15/06/2026</strong></br>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Dan &quot;The Man&quot; &lt;b&gt;<br />(9.0/9)</td>")));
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
    for (const char *d : { "20.0", "0.1", "24.5", "1.0" })
        EXPECT_TRUE(
            html.contains(QStringLiteral("<td class=\"bor_right\">&nbsp;</td><td><strong>%1</strong></td>")
                              .arg(QLatin1String(d))))
            << d;
    // Statistics tables for Anna, Cléo and Dan, none for Ben.
    EXPECT_EQ(html.count(QStringLiteral("colspan=\"4\"")), 3);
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
    round().save();
    // Changed in memory only: the screen document shows the round as saved.
    round().course()->addStringProperty(QStringLiteral("long_name"), QStringLiteral("Unsaved name"));
    const QString html = SCDocGenerator().createHtml();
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
    EXPECT_EQ(html.count(QStringLiteral("<p style=\"page-break-after: always\"></p>")), 3);
    EXPECT_EQ(html.count(QStringLiteral(
                  "<td class=\"bor_top\"><strong>Golf &lt;Club&gt; &quot;Nord&quot;</strong></br>")),
        4);
    EXPECT_EQ(html.count(QStringLiteral(
                  "<td height=\"50\"  align=\"left\" class=\"bor_bottom_last\">&nbsp;Player</td>"
                  "<td height=\"50\"  align=\"left\" class=\"bor_bottom_last\">&nbsp;Marker</td>")),
        4);
    EXPECT_EQ(html.count(QStringLiteral(
                  "<td height=\"50\" align=\"center\" valign=\"middle\" class=\"bor_bottom\">")),
        8);
    EXPECT_EQ(html.count(QStringLiteral("height=\"80\" width=\"105\"")), 4);
    EXPECT_TRUE(html.endsWith(QStringLiteral("height=\"47\" width=\"221\"></body>")));
    // Each page carries only its player's statistics.
    EXPECT_EQ(html.count(QStringLiteral("colspan=\"4\"")), 3);
}

TEST_F(SCDocGeneratorHtmlTest, PrintDocumentWithoutPlayers)
{
    ScorecardModel empty;
    EXPECT_EQ(SCDocGenerator::createHtmlForPrint(empty),
        SCDocGenerator::styleSheet() + QStringLiteral("<body></body>"));
}

TEST(SCDocGenetatorHelper, ColoursEntitiesAndSafeAddresses)
{
    EXPECT_EQ(SCDocGenetatorHelper::hexColorForName(QStringLiteral("Gold")), QStringLiteral("#F0D186"));
    EXPECT_EQ(SCDocGenetatorHelper::hexColorForName(QStringLiteral("ROSE")), QStringLiteral("#FF99FF"));
    EXPECT_EQ(SCDocGenetatorHelper::hexColorForName(QStringLiteral("Purple")), QStringLiteral("#FFFFFF"));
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
    for (const auto &c : colours) {
        SheetHole hole;
        hole.kind = SheetHole::Kind::Played;
        hole.grossToPar = c.toPar;
        EXPECT_EQ(SCDocGenetatorHelper::getPlayerScoreBGColor(hole), QLatin1String(c.colour)) << c.toPar;
    }
    EXPECT_EQ(
        SCDocGenetatorHelper::safeImageSource(QStringLiteral("https://club.example/logo.png?a=1&b=\"2\"")),
        QStringLiteral("https://club.example/logo.png?a=1&amp;b=%222%22"));
    EXPECT_EQ(
        SCDocGenetatorHelper::safeImageSource(QStringLiteral("http://club.example/logo.png")), QString());
    EXPECT_EQ(SCDocGenetatorHelper::safeImageSource(QStringLiteral("javascript:alert(1)")), QString());
    EXPECT_EQ(SCDocGenetatorHelper::safeImageSource(QStringLiteral("file:///etc/passwd")), QString());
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
