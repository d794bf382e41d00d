/*
 * Tests that KPXLabel chooses a point size at which its text fits a box. fontSizeWithFont is
 * checked directly against heights and widths measured with QFontMetricsF. Labels set to adjust
 * their font size are checked after setText: a wrapping one is re-fitted and keeps its size and
 * box from before fitting. A label aligned on top keeps its geometry until it gets a text, then
 * shrinks to that text's height.
 */
#include "KPXLabel.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <limits>

namespace {

QFont faceAt(qreal points)
{
    // The helpers and the label get this same face, so their measurements can be compared.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    return font;
}

qreal wrappedHeight(const QString &text, qreal points, qreal width)
{
    // A height of float's maximum leaves the box unbounded, so the result is the height of every
    // wrapped line; two wrapped lines give about twice one line's height.
    return QFontMetricsF(faceAt(points))
        .boundingRect(QRectF(0, 0, width, std::numeric_limits<float>::max()), Qt::TextWordWrap, text)
        .height();
}

qreal oneLineWidth(const QString &text, qreal points)
{
    return QFontMetricsF(faceAt(points)).horizontalAdvance(text);
}

TEST(KPXLabelTest, ATextThatFitsKeepsTheFontsSize)
{
    KPXLabel label;
    label.setText(QStringLiteral("Par"));
    EXPECT_EQ(label.fontSizeWithFont(faceAt(12), QSizeF(200, 40)), 12);
}

TEST(KPXLabelTest, TwoWrappedWordsShrinkUntilTheyFitOnOneLine)
{
    const QString text = QStringLiteral("Marker Signature");
    // The box is one line of 12 points high and narrower than the text.
    const qreal lineHeight = QFontMetricsF(faceAt(12)).height();
    // At 70% of its one-line width the text must wrap at 12 points, which the assertion below
    // confirms before anything depends on it.
    const qreal width = oneLineWidth(text, 12) * 0.7;
    ASSERT_GT(wrappedHeight(text, 12, width), lineHeight);

    KPXLabel label;
    label.setText(text);
    const qreal size = label.fontSizeWithFont(faceAt(12), QSizeF(width, lineHeight));
    // The largest whole step down from 12 at which the text no longer wraps
    // past the box, and no further (each word fits the width there).
    EXPECT_LE(wrappedHeight(text, size, width), lineHeight);
    // Together these pin the size to one whole point: if 10 fits and 11 wraps past the box, only
    // 10 passes.
    EXPECT_GT(wrappedHeight(text, size + 1, width), lineHeight);
    EXPECT_LT(size, 12);
}

TEST(KPXLabelTest, AWordWiderThanTheBoxShrinksUntilItFits)
{
    const QString word = QStringLiteral("Zählspielwettspielbedingungen");
    // Half the word's width at 12 points, so no wrapping can make it fit at that size.
    const qreal width = oneLineWidth(word, 12) / 2;
    KPXLabel label;
    label.setText(word);
    // A tall box: the height never forces a step, only the word's width.
    const qreal size = label.fontSizeWithFont(faceAt(12), QSizeF(width, 1000));
    EXPECT_LE(oneLineWidth(word, size), width);
    // The word at one point larger must overflow, so the size is the largest whole step that fits.
    EXPECT_GT(oneLineWidth(word, size + 1), width);
}

TEST(KPXLabelTest, ASingleLineLabelKeepsItsFontWhenItsTextChanges)
{
    KPXLabel label;
    label.setFont(faceAt(12));
    label.resize(40, 20);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setText(QStringLiteral("A rather long name for a small label"));
    // Without word wrap the label stays at 12 points.
    EXPECT_EQ(label.font().pointSizeF(), 12);

    // A wrapping label of the same kind is re-fitted.
    KPXLabel wrapping;
    wrapping.setFont(faceAt(12));
    wrapping.setWordWrap(true);
    wrapping.resize(40, 20);
    wrapping.setAdjustsFontSizeToFitWidth(true);
    wrapping.setText(QStringLiteral("A rather long name for a small label"));
    EXPECT_LT(wrapping.font().pointSizeF(), 12);
    // The point size and box from before the fit are kept.
    EXPECT_EQ(wrapping.originalPointSize(), 12);
    EXPECT_EQ(wrapping.originalSize(), QSizeF(40, 20));
}

TEST(KPXLabelTest, AligningOnTopWithoutATextWaitsForTheNextText)
{
    KPXLabel label;
    label.setFont(faceAt(10));
    label.setWordWrap(true);
    label.setGeometry(5, 7, 200, 100);
    label.setAlignTextOnTop(true);
    EXPECT_TRUE(label.alignTextOnTop());
    EXPECT_EQ(label.geometry(), QRect(5, 7, 200, 100));

    label.setText(QStringLiteral("One line"));
    // The expected height is measured in the label's own 200 by 100 box.
    const qreal expected = QFontMetricsF(faceAt(10)).boundingRect(QRectF(0, 0, 200, 100), Qt::TextWordWrap, QStringLiteral("One line")).height();
    EXPECT_EQ(label.geometry().topLeft(), QPoint(5, 7));
    // Heights are whole pixels, so a text of 14.3 pixels gives a label 15 high.
    EXPECT_EQ(label.height(), qCeil(expected));
    EXPECT_LT(label.height(), 100);
}

} // namespace
