#include "SCScorecardSheet.h"

#include "DocumentRounds.h"
#include "DocumentTestSupport.h"
#include "DocumentTexts.h"
#include "Localization.h"
#include "SCScorecardSheetView.h"
#include "ScreenShot.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

class SCScorecardSheetTest : public DocumentRounds
{
protected:
    void TearDown() override
    {
        Localization::shared().setLanguage(QStringLiteral("en"));
        DocumentRounds::TearDown();
    }

    static QString pixel(const QImage &image, int x, int y)
    {
        return QColor(image.pixel(x, y)).name().toUpper();
    }
};

} // namespace

TEST_F(SCScorecardSheetTest, FourPlayersSizeColoursAndGrid)
{
    playEighteenHoleRound();
    const SCScorecardSheet sheet = SCScorecardSheet::forRound(round());
    // 10 + 35 + (370 + 2 x 50) + 370 + (370 + 4 x 50) + (370 + 50) + 10; 710 + 95.
    EXPECT_EQ(sheet.size(), QSize(1885, 805));
    const QImage image = sheet.renderImage();
    ASSERT_EQ(image.size(), QSize(1885, 805));
    ASSERT_TRUE(image.save(screenshotsDir() + QStringLiteral("/ScorecardSheet_4Players.png")));

    // Gross cells (second score column, x + 170) in row k at y 250 + 20k,
    // sampled inside the cell away from its text and lines.
    const int anna = 45, ben = 515, cleo = 885, dan = 1455;
    EXPECT_EQ(pixel(image, anna + 175, 254), QStringLiteral("#75A5E7")); // bogey
    EXPECT_EQ(pixel(image, anna + 175, 294), QStringLiteral("#8D8C8C")); // hole 3 struck
    EXPECT_EQ(pixel(image, anna + 175, 254 + 20 * 12), QStringLiteral("#8D8C8C")); // hole 12, +5
    EXPECT_EQ(pixel(image, ben + 175, 254), QStringLiteral("#FFFFFF")); // par
    EXPECT_EQ(pixel(image, cleo + 175, 254), QStringLiteral("#FFEA59")); // eagle
    EXPECT_EQ(pixel(image, cleo + 175, 254 + 20 * 18), QStringLiteral("#FFEA59")); // hole 18 below In
    EXPECT_EQ(pixel(image, cleo + 175, 274), QStringLiteral("#8D8C8C")); // double bogey
    EXPECT_EQ(pixel(image, dan + 175, 254 + 20 * 7), QStringLiteral("#DF5E5E")); // birdie on hole 8
    // Sum rows are not filled.
    EXPECT_EQ(pixel(image, anna + 175, 254 + 20 * 9), QStringLiteral("#FFFFFF"));
    // Tee columns in the tee's colour.
    EXPECT_EQ(pixel(image, anna + 5, 175), QStringLiteral("#FFEA59"));
    EXPECT_EQ(pixel(image, cleo + 5, 175), QStringLiteral("#DF5E5E"));
    // Grid lines across the sheet, and the last one at H.
    for (int y : { 130, 170, 220, 250, 270, 690, 710 })
        EXPECT_EQ(pixel(image, 300, y), QStringLiteral("#000000")) << y;
    EXPECT_EQ(pixel(image, 300, 260), QStringLiteral("#FFFFFF"));
    // Column lines of the score column: x + 120 + 50.
    EXPECT_EQ(pixel(image, anna + 170, 300), QStringLiteral("#000000"));
}

TEST_F(SCScorecardSheetTest, OnePlayerAndNineHoles)
{
    playNineHoleRound();
    const ScorecardModel model = ScorecardModel::fromRound(round());
    // Eva without statistics: 425 wide; 510 + 95 high.
    const SCScorecardSheet one = SCScorecardSheet::forPlayer(model, 0);
    EXPECT_EQ(one.size(), QSize(425, 605));
    // Finn shows two statistics, but not on the signed card.
    EXPECT_EQ(SCScorecardSheet::forPlayer(model, 1).size(), QSize(525, 605));
    SheetOptions signature;
    signature.isFromSignature = true;
    EXPECT_EQ(SCScorecardSheet::forPlayer(model, 1, signature).size(), QSize(425, 605));

    SCScorecardSheetView view(one);
    EXPECT_EQ(view.sizeHint(), QSize(425, 605));
    ASSERT_FALSE(ScreenShot::save(&view, QStringLiteral("ScorecardSheet_1Player")).isEmpty());
    const QImage image = one.renderImage();
    EXPECT_EQ(QColor(image.pixel(45 + 175, 254 + 20 * 8)).name().toUpper(),
        QStringLiteral("#8D8C8C")); // struck 9th
    EXPECT_EQ(QColor(image.pixel(45 + 175, 254)).name().toUpper(), QStringLiteral("#75A5E7"));
    EXPECT_EQ(QColor(image.pixel(300, 510)).name().toUpper(), QStringLiteral("#000000"));
    EXPECT_EQ(QColor(image.pixel(300, 530)).name().toUpper(), QStringLiteral("#FFFFFF")); // below the grid
    // Twice the scale, twice the pixels.
    EXPECT_EQ(one.renderImage(2.0).size(), QSize(850, 1210));
}

// The grid's lines end at the last player's right border (10 + 35 + 370 +
// 470 = 885 for Eva and Finn with two statistics), which closes the table;
// the 10 points of margin after it stay white, as in the mailed picture.
TEST_F(SCScorecardSheetTest, TheGridEndsAtTheLastPlayersBorder)
{
    playNineHoleRound();
    const QImage image = SCScorecardSheet::forRound(round()).renderImage();
    ASSERT_EQ(image.size(), QSize(895, 605));
    for (int y = 131; y < 510; y += 7)
        EXPECT_EQ(pixel(image, 884, y), QStringLiteral("#000000")) << "border at y " << y;
    for (int y : { 130, 170, 220, 250, 270, 490, 510 }) {
        EXPECT_EQ(pixel(image, 880, y), QStringLiteral("#000000")) << y;
        for (int x = 886; x < 895; ++x)
            EXPECT_EQ(pixel(image, x, y), QStringLiteral("#FFFFFF")) << x << "," << y;
    }
}

TEST(SCScorecardSheetLayout, CentringOfCellTexts)
{
    // round(x0 + (w - (7n - (n - 1))) / 2): one digit in a 50 column at 0 -> 22;
    // two -> 19; "(41)" marked counts 5: 9.5 -> 10; a length of three digits
    // in the tee column: -1 + (40.8 - 19) / 2 = 9.9 -> 10.
    EXPECT_EQ(SCScorecardSheet::calculateOffset(1, 0, 50), 22);
    EXPECT_EQ(SCScorecardSheet::calculateOffset(2, 0, 50), 19);
    EXPECT_EQ(SCScorecardSheet::calculateOffset(5, 0, 50), 10);
    EXPECT_EQ(SCScorecardSheet::calculateOffset(3, -1, 40.8), 10);
}

TEST_F(SCScorecardSheetTest, HoleColumnLabelsFitTheirColumnInEveryLanguage)
{
    // The row labels of the 35-point hole column; the longest translation of
    // each across the app's languages must fit between the column's lines.
    const QStringList keys = { QStringLiteral("95-ScorecardOut"), QStringLiteral("94-ScorecardIn"),
        QStringLiteral("1100-9HoleText"), QStringLiteral("96-ScorecardTotal") };
    QFont sheetFont(QStringLiteral("Liberation Sans"));
    sheetFont.setPixelSize(12);
    sheetFont.setBold(true);
    const QFontMetricsF fullSize(sheetFont);
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        QString longest;
        QString language;
        for (const QString &code : Localization::languageCodes()) {
            Localization::shared().setLanguage(code);
            const QString text = DocumentTexts::text(key);
            if (fullSize.horizontalAdvance(text) > fullSize.horizontalAdvance(longest)) {
                longest = text;
                language = code;
            }
        }
        const QFont font = SCScorecardSheet::holeColumnLabelFont(longest);
        SCOPED_TRACE((language + QStringLiteral(": ") + longest).toStdString());
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(longest), 35.0);
        EXPECT_TRUE(font.bold());
    }
    Localization::shared().setLanguage(QStringLiteral("de"));
    EXPECT_LT(SCScorecardSheet::holeColumnLabelFont(DocumentTexts::text(QStringLiteral("1100-9HoleText")))
                  .pixelSize(),
        12); // "9 Löcher" needs a smaller font
    // Short labels keep the sheet's 12 pixels.
    EXPECT_EQ(SCScorecardSheet::holeColumnLabelFont(QStringLiteral("In")).pixelSize(), 12);
    EXPECT_EQ(SCScorecardSheet::holeColumnLabelFont(QStringLiteral("Out")).pixelSize(), 12);

    // The German nine-hole sheet, for a look at the shrunk label.
    playNineHoleRound();
    SCScorecardSheetView view(SCScorecardSheet::forRound(round()));
    ASSERT_FALSE(ScreenShot::save(&view, QStringLiteral("ScorecardSheet_9Holes_de")).isEmpty());
    Localization::shared().setLanguage(QStringLiteral("en"));
    view.update();
    ASSERT_FALSE(ScreenShot::save(&view, QStringLiteral("ScorecardSheet_9Holes_en")).isEmpty());
}
