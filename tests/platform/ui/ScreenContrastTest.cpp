#include "ScreenContrast.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kNavy(0x1e, 0x36, 0x51);

// A plain area in one colour, painted by hand as the app's bands are.
class Band : public QWidget
{
public:
    explicit Band(const QColor &colour, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_colour(colour)
    { }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

QLabel *label(const QString &text, const QColor &colour, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QList<ScreenContrast::Text> measure(QWidget *widget)
{
    widget->resize(390, widget->sizeHint().height() + 20);
    widget->show();
    QApplication::processEvents();
    return ScreenContrast::measure(widget, widget->grab().toImage());
}

const ScreenContrast::Text *find(const QList<ScreenContrast::Text> &texts, const QString &text)
{
    for (const ScreenContrast::Text &measured : texts) {
        if (measured.text == text)
            return &measured;
    }
    return nullptr;
}

} // namespace

// The ratios of WCAG's own examples and of the app's colours, by hand:
// relative luminance L = 0.2126 R + 0.7152 G + 0.0722 B of the linear
// channels, ratio (L1 + 0.05) / (L2 + 0.05).
TEST(ScreenContrastTest, RatiosAreThoseOfRelativeLuminance)
{
    EXPECT_DOUBLE_EQ(ScreenContrast::ratio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ScreenContrast::ratio(Qt::white, Qt::white), 1.0);
    EXPECT_NEAR(ScreenContrast::ratio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    // Navy 30, 54, 81: L = 0.0351.
    EXPECT_NEAR(ScreenContrast::ratio(Qt::black, kNavy), 1.70, 0.01);
    EXPECT_NEAR(ScreenContrast::ratio(Qt::white, kNavy), 12.34, 0.01);
    EXPECT_NEAR(ScreenContrast::ratio(QColor(0, 122, 255), kNavy), 3.07, 0.01);
}

// Texts of several sizes, thin and bold, measured from their drawn pixels:
// anti-aliased edges do not pull a text's ratio down.
TEST(ScreenContrastTest, MeasuresEachTextAgainstWhatIsBehindIt)
{
    const struct
    {
        const char *text;
        QColor colour;
        QColor background;
        int pixelSize;
        bool bold;
        double ratio;
    } cases[] {
        { "Grey eleven", QColor(0x76, 0x76, 0x76), Qt::white, 11, false, 4.54 },
        { "Grey thirteen", QColor(0x76, 0x76, 0x76), Qt::white, 13, false, 4.54 },
        { "On the green", Qt::white, kNavy, 18, true, 12.34 },
        { "Back", QColor(0, 122, 255), kNavy, 17, false, 3.07 },
        { "Black on navy", Qt::black, kNavy, 18, true, 1.70 },
    };
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    for (const auto &c : cases) {
        auto *band = new Band(c.background, &screen);
        auto *row = new QVBoxLayout(band);
        row->addWidget(label(QLatin1String(c.text), c.colour, c.pixelSize, c.bold, band));
        column->addWidget(band);
    }
    const QList<ScreenContrast::Text> texts = measure(&screen);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const ScreenContrast::Text *text = find(texts, QLatin1String(c.text));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->colour.rgb(), c.colour.rgb());
        EXPECT_EQ(text->background.rgb(), c.background.rgb());
        EXPECT_NEAR(text->ratio, c.ratio, 0.01);
        EXPECT_EQ(text->widget, QStringLiteral("QLabel"));
    }
}

// A label in a list's viewport paints in the list's text colour, whatever
// colour its palette holds: the drawn black is measured, not the white asked
// for.
TEST(ScreenContrastTest, ReadsTheDrawnColourNotThePalettes)
{
    QAbstractScrollArea list;
    list.resize(390, 100);
    auto *band = new Band(kNavy, list.viewport());
    band->setGeometry(0, 0, 390, 60);
    QLabel *title = label(QStringLiteral("Videos"), Qt::white, 18, true, band);
    title->move(10, 10);
    list.show();
    QApplication::processEvents();
    const QList<ScreenContrast::Text> texts = ScreenContrast::measure(&list, list.grab().toImage());
    ASSERT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    const ScreenContrast::Text *text = find(texts, QStringLiteral("Videos"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->colour.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(text->ratio, 1.70, 0.01);
}

// What the user can't see is not asked to stand out: a text under later
// paint (a black panel over black text) and a disabled control's text.
TEST(ScreenContrastTest, LeavesOutHiddenTextsAndDisabledControls)
{
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    auto *hiddenRow = new Band(Qt::white, &screen);
    hiddenRow->setMinimumHeight(60);
    QLabel *hidden = label(QStringLiteral("Under the panel"), Qt::black, 18, true, hiddenRow);
    hidden->move(10, 10);
    auto *panel = new Band(Qt::black, hiddenRow);
    panel->setGeometry(0, 0, 390, 60);
    panel->raise();
    column->addWidget(hiddenRow);
    auto *disabled = new QPushButton(QStringLiteral("Disabled"), &screen);
    disabled->setStyleSheet(
        QStringLiteral("QPushButton { color: #eeeeee; background: white; border: none; }"));
    disabled->setEnabled(false);
    column->addWidget(disabled);
    column->addWidget(label(QStringLiteral("Shown"), Qt::black, 18, true, &screen));
    const QList<ScreenContrast::Text> texts = measure(&screen);
    EXPECT_EQ(find(texts, QStringLiteral("Under the panel")), nullptr);
    EXPECT_EQ(find(texts, QStringLiteral("Disabled")), nullptr);
    EXPECT_NE(find(texts, QStringLiteral("Shown")), nullptr);
}

// A failure names the screen, the text and the ratio; an exception lets the
// same text pass on its own screens only, and says so.
TEST(ScreenContrastTest, ReportsFailuresByScreenAndExceptionsAloud)
{
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    auto *start = new QPushButton(QStringLiteral("Start"), &screen);
    start->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: #5dd55d; border: none; padding: 8px; }"));
    column->addWidget(start);
    screen.resize(390, 100);
    screen.show();
    QApplication::processEvents();
    const QImage drawn = screen.grab().toImage();
    // White on 5dd55d: L = 0.507, (1.05) / (0.557) = 1.88.
    EXPECT_NONFATAL_FAILURE(ScreenContrast::check(&screen, drawn, QStringLiteral("Elsewhere")),
        "Screen Elsewhere: text \"Start\" (QPushButton) 1.88:1, #ffffff on #5dd55d");
    testing::internal::CaptureStdout();
    ScreenContrast::check(&screen, drawn, QStringLiteral("TimerView-check"));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Contrast exception on screen TimerView-check: text \"Start\""), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("allowed because"), std::string::npos) << printed;
}

namespace {

// A control on a face of its own that draws a frame of `frame` colour, 3
// pixels wide, while it has the focus (a text cursor, 1 pixel wide, when
// `caret`).
class Framed : public QWidget
{
public:
    Framed(const QColor &face, const QColor &frame, bool caret, QWidget *parent)
        : QWidget(parent)
        , m_face(face)
        , m_frame(frame)
        , m_caret(caret)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_face);
        if (!hasFocus())
            return;
        if (m_caret) {
            painter.fillRect(QRect(10, 5, 1, height() - 10), m_frame);
            return;
        }
        painter.setPen(QPen(m_frame, 3));
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }

private:
    QColor m_face, m_frame;
    bool m_caret;
};

} // namespace

// The focused control's frame is measured against what it is drawn over: a
// white frame on a light grey face hardly shows and fails, a dark one
// passes; a text cursor is no frame, and a screen without the focus has
// none. The control keeps the focus after the measure.
TEST(ScreenContrastTest, MeasuresTheFocusFrameAgainstWhatItIsDrawnOver)
{
    const struct
    {
        const char *name;
        QColor frame;
        bool caret;
        bool measured;
        bool standsOut;
    } cases[] = {
        { "white on light grey", QColor(Qt::white), false, true, false },
        { "black on light grey", QColor(Qt::black), false, true, true },
        { "a text cursor", QColor(Qt::black), true, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Band screen(kNavy);
        screen.resize(390, 200);
        auto *control = new Framed(QColor(0xee, 0xee, 0xee), c.frame, c.caret, &screen);
        control->setGeometry(40, 40, 200, 60);
        auto *other = new QPushButton(QStringLiteral("Other"), &screen);
        other->setGeometry(40, 120, 100, 30);
        screen.show();
        screen.activateWindow();
        QApplication::setActiveWindow(&screen);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus());
        const std::optional<ScreenContrast::FocusFrame> frame
            = ScreenContrast::measureFocusFrame(&screen, screen.grab().toImage());
        EXPECT_TRUE(control->hasFocus()) << "the measure kept the focus";
        ASSERT_EQ(frame.has_value(), c.measured);
        if (!frame)
            continue;
        EXPECT_EQ(frame->area, QRect(40, 40, 200, 60));
        EXPECT_EQ(frame->standingOut >= frame->needed, c.standsOut)
            << frame->standingOut << " of " << frame->needed << ", " << frame->ratio << ":1";
        if (c.standsOut)
            ScreenContrast::check(&screen, screen.grab().toImage(), QStringLiteral("Framed"));
        else
            EXPECT_NONFATAL_FAILURE(
                ScreenContrast::check(&screen, screen.grab().toImage(), QStringLiteral("Framed")),
                "Screen Framed: the focus frame of QWidget");
    }
}
