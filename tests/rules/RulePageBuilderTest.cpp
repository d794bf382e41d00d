#include "TestPaths.h"
#include "TestSandbox.h"

#include "DatabaseFactory.h"
#include "Localization.h"
#include "RulePageBuilder.h"
#include "RulesTestSupport.h"
#include "RulesYearManager.h"
#include "SampleRulePictures.h"
#include "Sandbox.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace rulestest;

namespace {

// Embedded pictures are replaced by their pixel size, so a page compares as
// text and a test sees which picture went where.
QString readable(QString html)
{
    static const QRegularExpression data(QStringLiteral("data:image/png;base64,([A-Za-z0-9+/=\\r\\n]+)"));
    QString out;
    qsizetype at = 0;
    for (auto it = data.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        const QByteArray png = QByteArray::fromBase64(match.captured(1).remove('\r').remove('\n').toLatin1());
        QImage image;
        image.loadFromData(png, "PNG");
        out += html.mid(at, match.capturedStart() - at);
        out += QStringLiteral("[png %1x%2]").arg(image.width()).arg(image.height());
        at = match.capturedEnd();
    }
    return out + html.mid(at);
}

} // namespace

class RulePageBuilderTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        writeSampleRulePictures(Sandbox::pictures());
        m_env = RulePageBuilder::Environment::app();
        m_env.nonce = [] { return QStringLiteral("N0NCE"); };
        m_env.increased = [](double size, double percent) { return size + size * percent / 100; };
        m_env.prioritize = [this](const QStringList &names) { m_prioritized << names; };
        m_env.edition = 2;
        static Localization english(QStringLiteral("en"));
        m_env.translate = [](const QString &key) { return english.localizedString(key); };
    }

    // The sample 2023 rule book from the packaged feed, in a store of its own.
    std::optional<rules::BookItem> rule2023(qint64 id)
    {
        if (!m_dao) {
            m_store = RulesStore::open(documents() + "/r23.sqlite");
            m_dao = std::make_unique<DatabaseDAO>(m_store);
            fillFrom2023Feed(*m_dao, Sandbox::resources());
        }
        return m_dao->bookItemForId(id);
    }

    QString page(const rules::BookItem &item, int gameType, bool landscape = false, int module = 0)
    {
        return RulePageBuilder::build(item, { gameType, module, landscape, 320, {} }, m_env);
    }

    void expectGolden(const QString &html, const QString &name)
    {
        const QString path = TestPaths::fixturesDir() + QStringLiteral("/rulepages/") + name;
        const QString expected = QString::fromUtf8(fileBytes(path));
        ASSERT_FALSE(expected.isEmpty()) << path.toStdString();
        EXPECT_EQ(readable(html).toStdString(), expected.toStdString()) << name.toStdString();
    }

    RulePageBuilder::Environment m_env;
    QStringList m_prioritized;
    std::shared_ptr<RulesStore> m_store;
    std::unique_ptr<DatabaseDAO> m_dao;
};

TEST_F(RulePageBuilderTest, SampleRulesMatchTheirGoldenPages)
{
    expectGolden(page(*rule2023(3), 2), "rule3_stroke_portrait.html");
    expectGolden(page(*rule2023(13), 2, true), "rule13_stroke_landscape.html");
    expectGolden(page(*rule2023(20), 1), "rule20_match_portrait.html");
    expectGolden(page(*rule2023(48), 2), "rule48_stroke_portrait.html");
}

TEST_F(RulePageBuilderTest, BigPicturesFeedTheSlideshow)
{
    const QString html = readable(page(*rule2023(3), 2));
    // Width 320: the 960×504 "@3x" pictures scale to 320×168; the portrait
    // page does not use a portrait variant that is not there.
    EXPECT_TRUE(html.contains("data-images=\"[png 320x168]|[png 320x168]|[png 320x168]\""));
    EXPECT_TRUE(html.contains("id=\"bigImage\" src=\"[png 320x168]\" style='width:320px;height:168px;'"));
    EXPECT_TRUE(html.contains("label[label.length] = \"The player's bag\";\n"
                              "label[label.length] = \"A bent shaft\\u003cbr /\\u003eand a new grip\";\n"
                              "label[label.length] = \"Back in play\";\n"));
    EXPECT_TRUE(html.contains("interval[interval.length] = 3*1000;\ninterval[interval.length] = 5*1000;\n"
                              "interval[interval.length] = 7*1000;\n"));
    // Controls sit at half the last picture's height minus 20; the label is
    // 20 narrower than the page.
    EXPECT_TRUE(html.contains("top: 64.000000px;"));
    EXPECT_TRUE(html.contains("width: 300.000000px;"));
    EXPECT_TRUE(html.contains("data-height=\"168px\""));
    // Two small pictures in portrait: the scrolling fragment, by file name,
    // the "@3x" file shown at the plain file's size.
    EXPECT_EQ(html.count("display: inline-block"), 2);
    EXPECT_LT(html.indexOf("First view"), html.indexOf("Second view"));
    EXPECT_EQ(html.count("src=\"[png 300x180]\" style='width:100px;height:60px;'"), 2);
    // Every picture of the page is asked for first, small ones first.
    EXPECT_EQ(m_prioritized,
        (QStringList {
            "small_003-1.png", "small_003-2.png", "big_003-1.png", "big_003-2.png", "big_003-3.png" }));
    // The stroke picture text is "[blank]": shown empty.
    EXPECT_FALSE(html.contains("[blank]"));
}

TEST_F(RulePageBuilderTest, ServedPicturesShowWhatTheEmbeddedOnesShow)
{
    // Served from the page's origin, the drawn pictures leave the page as it
    // was, address for address; the policy allows that origin and no other.
    for (const bool landscape : { false, true }) {
        const rules::BookItem item = *rule2023(3);
        RulePageBuilder::Layout layout { 2, 0, landscape, 320, {} };
        const QString embedded = RulePageBuilder::build(item, layout, m_env);
        layout.picturePath = QStringLiteral("/rulepage-7/");
        RulePageBuilder::Pictures served;
        QString html = RulePageBuilder::build(item, layout, m_env, &served);
        ASSERT_EQ(served.size(), 3);
        EXPECT_FALSE(html.contains("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAUA")); // none 320 wide
        for (auto it = served.constBegin(); it != served.constEnd(); ++it) {
            EXPECT_TRUE(it.key().startsWith("/rulepage-7/")) << it.key().toStdString();
            EXPECT_EQ(it.value().size(), QSize(320, 168));
            html.replace(it.key(), RulePageBuilder::dataAddress(it.value()));
        }
        EXPECT_EQ(html, embedded);
        EXPECT_TRUE(html.contains("img-src data: pinlore-page://playvideo;"));
    }
}

TEST_F(RulePageBuilderTest, PortraitVariantAndMissingPictures)
{
    // Rule 1 has a "_PORTRAIT" file: used in portrait only.
    EXPECT_TRUE(readable(page(*rule2023(1), 2)).contains("src=\"[png 320x240]\""));
    EXPECT_TRUE(readable(page(*rule2023(1), 2, true)).contains("src=\"[png 320x168]\""));
    // Rule 48's pictures in file-name order; the last is in no cache: an
    // empty source, and the text margin comes from it (zero). The arrows
    // stay halfway down the pictures there are (168 / 2 - 20), not above
    // the slideshow on the title.
    const QString html = readable(page(*rule2023(48), 2));
    EXPECT_TRUE(html.contains("data-images=\"[png 320x168]|[png 320x168]|\""));
    EXPECT_TRUE(html.contains("top: 64.000000px;"));
    EXPECT_TRUE(html.contains("data-height=\"0px\""));
    // A picture name that is not a bare file name is never read.
    rules::BookItem item = *rule2023(1);
    item.bigimages_stroke[0].filename = "../outside.png";
    QFile::copy(Sandbox::pictures() + "/big_001-1@3x.png", Sandbox::caches() + "/outside@3x.png");
    EXPECT_FALSE(readable(page(item, 2)).contains("[png 320x"));
}

TEST_F(RulePageBuilderTest, GameTypeChoosesTextsPicturesAndVideo)
{
    // Stroke-only rule in match play: the match title, but stroke pictures.
    const QString rule20 = readable(page(*rule2023(20), 1));
    EXPECT_TRUE(rule20.contains("<h1>Sample 2023 rule 20: Provisional ball (match)</h1>"));
    EXPECT_TRUE(rule20.contains("Announcing it"));
    EXPECT_FALSE(rule20.contains("Match picture"));
    // Rule 21 has no match text: the stroke text; rule 22 has no match
    // title key: the stroke title.
    EXPECT_TRUE(page(*rule2023(21), 1).contains("Free relief from a Sprinkler head"));
    EXPECT_TRUE(page(*rule2023(22), 1).contains("<h1>Sample 2023 rule 22: Embedded ball</h1>"));
    // Rule 12 has a video: the button links to it in both game types.
    for (int gameType : { 1, 2 })
        EXPECT_TRUE(page(*rule2023(12), gameType).contains("<a href=\"playVideo=12\">")) << gameType;
    // Rule 48 has one too, but not in match play.
    EXPECT_TRUE(page(*rule2023(48), 2).contains("id=\"videocontrol\""));
    EXPECT_FALSE(page(*rule2023(48), 1).contains("id=\"videocontrol\""));
    EXPECT_FALSE(page(*rule2023(1), 2).contains("id=\"videocontrol\""));
}

TEST_F(RulePageBuilderTest, PageWithoutBigPicturesUsesTheSmallSizes)
{
    const QString html = readable(page(*rule2023(13), 2, true));
    // p = 10 in landscape: title 22, text 19.8; no slideshow.
    EXPECT_TRUE(html.contains("h1 { font-size: 22.000000px;"));
    EXPECT_TRUE(html.contains(".text { font-size: 19.800000px;"));
    EXPECT_TRUE(html.contains("top: -20.000000px;"));
    EXPECT_FALSE(html.contains("id=\"slideshow\""));
    EXPECT_FALSE(html.contains('$')) << "every placeholder is filled";
    // The text's list carries the text size, and the hand is a picture.
    EXPECT_TRUE(
        html.contains("<ul><li style='font-family:Helvetica;font-size:19.800000px'> ball marks </ul></li>"));
    EXPECT_TRUE(html.contains("<img style='width:28px;height:14px;' src='[png 56x28]'>"));
}

TEST_F(RulePageBuilderTest, TipsUsePackagedPicturesWithoutStyleOrVideo)
{
    const QString english = QStringLiteral("en");
    m_store = RulesStore::open(Sandbox::resources() + "/QuarnSuite_3_1.sqlite");
    DatabaseDAO tips(m_store);
    const auto tip = tips.bookItemForId(101);
    ASSERT_TRUE(tip.has_value());
    m_env.hasVideo = [](qint64) { return true; };
    const QString html = readable(RulePageBuilder::build(*tip, { 2, 3, false, 320, {} }, m_env));
    // Three small pictures by ordering, 120×80 as packaged, no style.
    EXPECT_EQ(html.count("src=\"[png 120x80]\"  alt=\"\""), 3);
    EXPECT_LT(html.indexOf("First"), html.indexOf("Second"));
    // Big tips pictures are packaged too, drawn to the page width.
    EXPECT_TRUE(html.contains("data-images=\"[png 320x168]|[png 320x168]\""));
    EXPECT_FALSE(html.contains("videocontrol"));
}

TEST(RulePageBuilderText, MatchTextFallbacks)
{
    const QHash<QString, QString> table { { "S", "stroke" }, { "M", "match" }, { "E", "" } };
    const auto translate = [&](const QString &key) { return table.value(key, key); };
    struct Case
    {
        int edition;
        QString stroke, match, expected;
    };
    const Case cases[] = {
        { 2, "S", "M", "match" },
        { 2, "S", "", "stroke" },
        { 2, "S", "E", "stroke" },
        { 2, "S", "untranslated", "stroke" },
        { 2, "", "untranslated", "" },
        { 1, "plain stroke", "plain match", "plain match" },
        { 1, "plain stroke", "", "plain stroke" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RulePageBuilder::validateGameType(c.stroke, c.match, c.edition, translate), c.expected)
            << c.edition << " " << c.match.toStdString();
    }
}

TEST(RulePageBuilderText, ListMarkers)
{
    const QString open = "<ul><li style='font-family:Helvetica;font-size:$SIZE_OF_TEXT$'>";
    struct Case
    {
        QString text, expected;
    };
    const Case cases[] = {
        { "first[bullet]second<br />third", "first" + open + "second</ul></li>third" },
        { "a[bullet]b[bullet]c", "a" + open + "b</ul></li>" + open + "c</ul></li>" },
        { "[bullet]x<br />y<br />z", open + "x</ul></li>y<br />z" },
        { "no marker<br />", "no marker<br />" },
        { "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(RulePageBuilder::stringListByReplacingMarkers("[bullet]", c.text), c.expected)
            << c.text.toStdString();
    EXPECT_TRUE(RulePageBuilder::stringListByReplacingMarkers("[bullet]", QString()).isNull());
    EXPECT_EQ(RulePageBuilder::stringListByReplacingMarkers("", "a[bullet]"), "a[bullet]");
}

TEST(RulePageBuilderText, CaptionsCannotLeaveTheScript)
{
    EXPECT_EQ(RulePageBuilder::scriptLiteral("It's"), "\"It's\"");
    EXPECT_EQ(RulePageBuilder::scriptLiteral("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(RulePageBuilder::scriptLiteral("</script><script>alert(1)</script>"),
        "\"\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e\"");
    EXPECT_EQ(RulePageBuilder::scriptLiteral(QString("x\ny") + QChar(0x2028)), "\"x\\ny\\u2028\"");
    // What the literal says is the caption, read back as JSON.
    const QString tricky = "<!-- '\" \u2029 </SCRIPT>";
    const QJsonDocument back
        = QJsonDocument::fromJson(("[" + RulePageBuilder::scriptLiteral(tricky) + "]").toUtf8());
    EXPECT_EQ(back.array().at(0).toString(), tricky);
}

TEST(RulePageBuilderText, DataAddressIsBase64InLinesOf64)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString address = RulePageBuilder::dataAddress(image);
    ASSERT_TRUE(address.startsWith("data:image/png;base64,"));
    const QStringList lines = address.mid(22).split("\r\n");
    ASSERT_GE(lines.size(), 2);
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 64);
    EXPECT_LE(lines.last().size(), 64);
    QImage back;
    ASSERT_TRUE(back.loadFromData(QByteArray::fromBase64(lines.join("").toLatin1()), "PNG"));
    EXPECT_EQ(back.size(), QSize(40, 30));
    EXPECT_EQ(back.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(RulePageBuilder::dataAddress(QImage()), "");
}

TEST_F(RulePageBuilderTest, BigPicturesDrawnBeforeFollowTheirFile)
{
    const auto rule = rule2023(3);
    ASSERT_TRUE(rule.has_value());
    const QString first = page(*rule, 2);
    EXPECT_EQ(page(*rule, 2), first); // built again from the pictures drawn for the first
    // A picture file replaced by a newer download is drawn anew.
    paintPicture(Sandbox::pictures() + "/" + RulesYearManager::actualImageName("big_003-1.png", 0), 960, 720,
        Qt::red, 1);
    EXPECT_TRUE(
        readable(page(*rule, 2)).contains("data-images=\"[png 320x240]|[png 320x168]|[png 320x168]\""));
    EXPECT_TRUE(readable(page(*rule, 2, true)).contains("[png 320x240]"));
}
