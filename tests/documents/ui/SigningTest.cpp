// Signing a scorecard: the full-name rule, the capture pad, the signed
// card and its PDF, and the whole flow on the sheet screen with one, two
// and three players, ending in a mail to the club through a loopback SMTP
// server. Real widgets, real files, real PDF pages (poppler's tools).
#include "../../scorecard/ui/ScorecardScreensSupport.h"
#include "DocumentRounds.h"
#include "DocumentTestSupport.h"
#include "PdfTools.h"
#include "PrintDialogs.h"

#include "AppConfig.h"
#include "AppState.h"
#include "Button.h"
#include "CustomAlertView.h"
#include "DarkScreenView.h"
#include "DocumentScreens.h"
#include "DocumentTexts.h"
#include "FocusMarkedButton.h"
#include "FullNameRule.h"
#include "KeyEvents.h"
#include "Label.h"
#include "MailComposeDialog.h"
#include "MailComposer.h"
#include "MailReader.h"
#include "MailSettings.h"
#include "MainQueue.h"
#include "ModuleScreens.h"
#include "PrintController.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRecordKeys.h"
#include "SCScorecardVC.h"
#include "SCSignatureVC.h"
#include "Sandbox.h"
#include "SignaturePad.h"
#include "SignatureView.h"
#include "SignedScorecard.h"
#include "SmtpSink.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "Toolbar.h"
#include "ZoomView.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QToolButton>

namespace {

// Input as the platform delivers it: events sent to the widget.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, const QPoint &at)
{
    mouse(widget, QEvent::MouseButtonPress, at);
    mouse(widget, QEvent::MouseButtonRelease, at);
}

void clickCentre(QWidget *widget)
{
    click(widget, widget->rect().center());
}

void drag(QWidget *widget, const QList<QPoint> &points)
{
    mouse(widget, QEvent::MouseButtonPress, points.first());
    for (const QPoint &point : points.mid(1))
        mouse(widget, QEvent::MouseMove, point);
    mouse(widget, QEvent::MouseButtonRelease, points.last());
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

const QString kClubMail = QStringLiteral("office@nine.example");

// Dark pixels (any channel under 100, opaque) inside `box`.
int darkPixels(const QImage &image, const QRect &box)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 127 && c.red() < 100 && c.green() < 100 && c.blue() < 100)
                ++count;
        }
    return count;
}

// The first page of a PDF as poppler draws it at 72 dpi: one pixel a point.
QImage renderedPage(const QString &pdf)
{
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            pdf, prefix });
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// A signature as a finger leaves it: one thick stroke across the pad.
QImage strokeSignature()
{
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 40, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(40, 100, 360, 100);
    return image;
}

class SigningTest : public DocumentRounds, public ScorecardScreenTest
{
protected:
    using ScorecardScreenTest::settle;

    void SetUp() override
    {
        DocumentRounds::SetUp();
        m_clock
            = std::make_shared<ManualClock>(QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc()));
        Clock::setCurrent(m_clock);
        Localization::shared().setLanguage(QStringLiteral("en"));
        DocumentScreens::registerModuleScreens();
    }

    void TearDown() override
    {
        closeTab();
        AppConfig::shared().clearOverrides();
        ModuleScreens::reset();
        DocumentRounds::TearDown();
    }

    // A 9-hole round on a course with a yellow (0) and a red (1) tee, its
    // club with an e-mail address; every player is also a favourite.
    void playRound(const QList<std::pair<QString, int>> &players)
    {
        using namespace CourseFixture;
        writeScorecard(QStringLiteral("901"),
            { tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"), holes(9, 1, 9)),
                tee(QStringLiteral("VORDERE_ABSCHLAEGE_DAMEN"), QStringLiteral("Red"), holes(9, 1, 9),
                    QStringLiteral("120"), QStringLiteral("73.0")) });
        const ZRDataItem::Ptr club = ZRDataItem::create();
        club->addStringProperty(QStringLiteral("id"), QStringLiteral("9"));
        club->addStringProperty(QStringLiteral("full_official_name"), QStringLiteral("Golfclub Nord"));
        club->addStringProperty(QStringLiteral("email"), kClubMail);
        ASSERT_TRUE(club->save(QStringLiteral("club-9")));
        round().addCourse(
            courseRecord(QStringLiteral("901"), QStringLiteral("9"), QStringLiteral("Nine Course")));
        for (const auto &[name, tee] : players) {
            const ZRDataItem::Ptr p = player(name, tee, 10.0);
            ASSERT_TRUE(round().addPlayer(p));
            SCPlayerFavoritesDC::sharedInstanceOf().addRecord(p);
        }
        round().playersSortedWithIndex();
        round().startRound();
        for (int h = 1; h <= 9; ++h)
            for (int p = 0; p < players.size(); ++p)
                gross(p, h, 4);
        DocumentRounds::settle();
    }

    // The sheet screen over the start screen, its menu's last entry chosen.
    SCSignatureVC *openSigning()
    {
        openTab();
        m_sheet = new SCScorecardVC;
        EXPECT_TRUE(m_start->presentViewController(m_sheet, false));
        settle();
        return signFromSheet();
    }

    SCSignatureVC *signFromSheet()
    {
        m_sheet->alertClicked(QStringLiteral("3624-TextSignatureEdit"));
        settle();
        return qobject_cast<SCSignatureVC *>(m_sheet->presentedViewController());
    }

    static QStringList rowTexts(CustomAlertView *dialog)
    {
        QStringList rows;
        for (int row = 0; row < dialog->playerList()->rowCount(); ++row) {
            TableViewCell *cell = dialog->playerList()->cellForRow(row);
            rows.append(cell ? cell->textLabel()->text() : QString());
        }
        return rows;
    }

    static void tapContinue(CustomAlertView *dialog)
    {
        ASSERT_TRUE(dialog);
        clickCentre(dialog->continueButton());
        settle();
    }

    static void typeName(CustomAlertView *dialog, const QString &name)
    {
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->nameField()->isVisible());
        dialog->nameField()->clear();
        typeText(dialog->nameField(), name);
        tapContinue(dialog);
    }

    static void tapOverlayNext(DarkScreenView *overlay)
    {
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(overlay->nextButton()->isVisible());
        clickCentre(overlay->nextButton());
        settle();
    }

    // The capture screen over the signing screen: its overlay's Next, a
    // stroke with the mouse, then its Next.
    void signOnCaptureScreen(SCSignatureVC *signing, const QString &overlayKeyText)
    {
        auto *capture = qobject_cast<SignatureView *>(signing->presentedViewController());
        ASSERT_TRUE(capture) << "no capture screen";
        ASSERT_TRUE(capture->darkScreen());
        EXPECT_EQ(capture->darkScreen()->sInfo, overlayKeyText);
        tapOverlayNext(capture->darkScreen());
        EXPECT_FALSE(capture->darkScreen());
        SignaturePad *pad = capture->drawImage();
        ASSERT_GT(pad->width(), 200);
        QList<QPoint> stroke;
        for (int x = 30; x <= 200; x += 10)
            stroke.append(QPoint(x, 40 + (x % 40)));
        drag(pad, stroke);
        EXPECT_FALSE(pad->image().isNull());
        EXPECT_FALSE(capture->instructionLabel()->isVisible());
        capture->next();
        settle();
        EXPECT_FALSE(signing->presentedViewController());
    }

    // Closes the mail dialog's own notice; the alert that follows it.
    // The one alert after the signed card's mail: the signing screen tells
    // where the card went, the mail dialog nothing of its own.
    static AlertController *alertAfterMail(SCSignatureVC *signing)
    {
        waitUntil([&] { return alertOver(signing) != nullptr; });
        return alertOver(signing);
    }

    // The signed card submitted by mail: Send pressed, the dialog gone
    // (false when it stays within `milliseconds`).
    static bool sendSignedCard(SCSignatureVC *signing, int milliseconds = 10000)
    {
        signing->next();
        settle();
        tapAction(signing->submitMenu(), QStringLiteral("3640-TextSubmitDigital"));
        QPointer<MailComposeDialog> mail = signing->mailDialog();
        if (!mail)
            return false;
        mail->send();
        return waitUntil([&] { return !mail; }, milliseconds);
    }

    // From the player choice of a round whose one player has a full name:
    // the player checks the card and signs; the marker's dialog is up.
    void signAsThePlayer(SCSignatureVC *signing, const QString &player)
    {
        tapContinue(signing->dialog());
        tapOverlayNext(signing->darkScreen());
        signing->next();
        settle();
        signOnCaptureScreen(signing, format(QStringLiteral("3630-TextSignScorecard"), { player }));
        passMarkerDelay();
    }

    // From the hand-over to the named marker: the marker signs, and the two
    // completion texts are read; the signed card waits to be submitted.
    void signAsTheMarker(SCSignatureVC *signing, const QString &player, const QString &marker)
    {
        tapOverlayNext(signing->darkScreen());
        signing->next();
        settle();
        signOnCaptureScreen(
            signing, format(QStringLiteral("3647-TextSignScorecardForCounter"), { marker, player }));
        tapOverlayNext(signing->darkScreen());
        tapOverlayNext(signing->darkScreen());
    }

    // One key as the keyboard gives it, and what it set off.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        KeyEvents::press(m_window, k, modifiers);
        settle();
    }

    // The marker's dialog follows the player's signature half a second later.
    void passMarkerDelay()
    {
        m_clock->advance(0.6);
        MainQueue::drain();
        settle();
    }

    static QString text(const QString &key) { return DocumentTexts::text(key); }
    static QString format(const QString &key, const QStringList &arguments)
    {
        return DocumentTexts::format(key, arguments);
    }

    std::shared_ptr<ManualClock> m_clock;
    QPointer<SCScorecardVC> m_sheet;
};

} // namespace

TEST(FullNameRule, FirstNameAndSurnamePassOthersFail)
{
    const struct
    {
        const char *name;
        bool passes;
    } cases[] = {
        { "Anna Berg", true },
        { "Anna Maria Berg", true },
        { " Anna", true }, // a leading space, then a word of two or more
        { "Anna", false },
        { "Anna B", false },
        { "Anna  Berg", false }, // two spaces after the first word
        { "Anna ", false },
        { "", false },
        { " A", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(FullNameRule::passes(QString::fromUtf8(c.name)), c.passes) << c.name;
}

TEST_F(SigningTest, PadDrawsRoundDotsAndStrokesInBlack)
{
    SignaturePad pad;
    pad.resize(300, 150);
    pad.show();
    EXPECT_TRUE(pad.image().isNull());
    click(&pad, QPoint(50, 50));
    const QImage dot = pad.image();
    ASSERT_EQ(dot.size(), QSize(300, 150));
    EXPECT_EQ(dot.pixelColor(50, 50), QColor(0, 0, 0));
    // A disc 5 points across: about 20 pixels, nothing 4 points away.
    const int inked = darkPixels(dot, dot.rect());
    EXPECT_GE(inked, 12);
    EXPECT_LE(inked, 32);
    for (const QPoint &outside : { QPoint(54, 50), QPoint(46, 50), QPoint(50, 54), QPoint(50, 46) })
        EXPECT_EQ(dot.pixelColor(outside).alpha(), 0) << outside.x() << "," << outside.y();

    drag(&pad, { QPoint(100, 100), QPoint(200, 100) });
    const QImage stroke = pad.image();
    EXPECT_EQ(stroke.pixelColor(50, 50), QColor(0, 0, 0)) << "the dot stays";
    EXPECT_EQ(stroke.pixelColor(150, 100), QColor(0, 0, 0));
    EXPECT_EQ(stroke.pixelColor(150, 98), QColor(0, 0, 0));
    EXPECT_EQ(stroke.pixelColor(150, 104).alpha(), 0);
    pad.clear();
    EXPECT_TRUE(pad.image().isNull());
}

TEST_F(SigningTest, OverlayShowsNextOnlyWithAnInstruction)
{
    QWidget screen;
    screen.resize(390, 700);
    screen.show();
    DarkScreenView overlay(&screen);
    overlay.show();
    overlay.updateContent();
    EXPECT_FALSE(overlay.nextButton()->isVisible());
    EXPECT_FALSE(overlay.nextCaption()->isVisible());
    EXPECT_FALSE(overlay.additionalLabel()->isVisible());
    overlay.sInfo = QStringLiteral("Sign here");
    overlay.sAdditionalInfo = QStringLiteral("Then submit");
    overlay.updateContent();
    EXPECT_TRUE(overlay.nextButton()->isVisible());
    EXPECT_TRUE(overlay.nextCaption()->isVisible());
    EXPECT_TRUE(overlay.additionalLabel()->isVisible());
    EXPECT_LT(overlay.infoLabel()->geometry().bottom(), overlay.additionalLabel()->geometry().top());
    EXPECT_EQ(overlay.geometry(), screen.rect()) << "it covers the screen";
}

TEST_F(SigningTest, StripCaptionsShareOneSizeAndDropTheColonWithoutName)
{
    SignStrip strip;
    EXPECT_EQ(strip.playerCaption(), QStringLiteral("Player"));
    EXPECT_EQ(strip.counterCaption(), QStringLiteral("Marker"));
    strip.playerName = QStringLiteral("Eva Berg");
    strip.counterName = QStringLiteral("Maximilian Alexander von Hohenberg-Sternfeld");
    EXPECT_EQ(strip.playerCaption(), QStringLiteral("Player: Eva Berg"));
    // The long marker caption shrinks, and the player's with it.
    const int shared = strip.captionPixelSize(SignStrip::kWidth);
    EXPECT_LT(shared, 12);
    strip.counterName = QStringLiteral("Max Muster");
    EXPECT_EQ(strip.captionPixelSize(SignStrip::kWidth), 12);
    EXPECT_EQ(strip.shownCaptions(SignStrip::kWidth),
        QStringList({ QStringLiteral("Player: Eva Berg"), QStringLiteral("Marker: Max Muster") }));
    // A name too long even at the smallest size ends in "…" within its box.
    strip.counterName
        = QStringLiteral("Maximiliane Alexandra Konstanze von Hohenberg-Sternfeld zu Ravensburg");
    EXPECT_EQ(strip.captionPixelSize(SignStrip::kWidth), 8);
    const QStringList shown = strip.shownCaptions(SignStrip::kWidth);
    EXPECT_EQ(shown.at(0), QStringLiteral("Player: Eva Berg"));
    EXPECT_TRUE(shown.at(1).startsWith(QStringLiteral("Marker: Maximiliane"))) << shown.at(1).toStdString();
    EXPECT_TRUE(shown.at(1).endsWith(QChar(0x2026))) << shown.at(1).toStdString();
}

// French sets a no-break space before the colon and the question mark: the
// strip reads "Joueur : Eva Berg", and the marker's question keeps its "?"
// on the line of the name before it, whatever the name's length.
TEST_F(SigningTest, FrenchCaptionsAndTheMarkerQuestionKeepTheirSpace)
{
    Localization::shared().setLanguage(QStringLiteral("fr"));
    SignStrip strip;
    strip.playerName = QStringLiteral("Eva Berg");
    strip.counterName = QStringLiteral("Max Muster");
    EXPECT_EQ(strip.playerCaption(), QStringLiteral("Joueur\u00a0: Eva Berg"));
    EXPECT_EQ(strip.counterCaption(), QStringLiteral("Marqueur\u00a0: Max Muster"));

    playRound({ { QStringLiteral("Eva Berg"), 0 } });
    SCSignatureVC *signing = openSigning();
    ASSERT_TRUE(signing);
    signAsThePlayer(signing, QStringLiteral("Eva Berg"));
    CustomAlertView *dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    QLabel *message = dialog->messageLabel();
    EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_MarkerEntry_fr").isEmpty());
    // The message as the label lays it out, for names of every length up
    // to a few lines: no line starts with the question mark.
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    for (int extra = 0; extra < 60; ++extra) {
        const QString name = QStringLiteral("Eva Berg") + QString(extra, QLatin1Char('e'));
        const QString text = format(QStringLiteral("3635-EnterFullCounterName"), { name });
        QTextLayout layout(text, message->font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(message->contentsRect().width());
            const QString start = text.mid(line.textStart(), 1);
            EXPECT_NE(start, QStringLiteral("?")) << text.toStdString();
        }
        layout.endLayout();
    }
    Localization::shared().setLanguage(QStringLiteral("en"));
}

TEST_F(SigningTest, SignedCardPdfHasTheCardsPageSizeAndTheSignatureDrawn)
{
    const struct
    {
        bool eighteen;
        QSizeF page;
    } cases[] = { { false, QSizeF(425, 650) }, { true, QSizeF(425, 850) } };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.eighteen ? "18 holes" : "9 holes");
        if (round().hasActiveRound())
            round().finishRound();
        if (c.eighteen)
            playEighteenHoleRound();
        else
            playNineHoleRound();
        SignStrip strip;
        strip.playerSignature = strokeSignature();
        strip.playerName = QStringLiteral("Eva Berg");
        const SignedScorecard card = SignedScorecard::forRoundPlayer(round(),
            round().playersSortedWithIndex().front()->integerProperty(QStringLiteral("$index$")), strip);
        EXPECT_EQ(card.size(), c.page.toSize());
        const QString path = folder.filePath(c.eighteen ? QStringLiteral("18.pdf") : QStringLiteral("9.pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(card.pdf(card.renderImage()));
        file.close();
        EXPECT_EQ(PdfTools::pageCount(path), 1);
        EXPECT_EQ(PdfTools::pageSize(path), c.page);

        const QImage page = renderedPage(path);
        ASSERT_EQ(page.size(), c.page.toSize());
        const int h = c.eighteen ? 710 : 510;
        // The player's box (10 + 2 .. 212, H .. H + 30) holds the stroke;
        // the marker's box stays white inside its lines.
        EXPECT_GT(darkPixels(page, QRect(16, h + 2, 190, 26)), 1000);
        EXPECT_EQ(darkPixels(page, QRect(220, h + 2, 190, 26)), 0);
        // The grid's lines end at 415.
        EXPECT_GT(darkPixels(page, QRect(410, 250, 5, 1)), 0);
        // The card the page carries is closed: one right edge down the grid
        // and the strip (the strip's stood a point further right), and a
        // line under the score differential, the strip's top (it was cut
        // off).
        const QImage drawn = card.renderImage();
        int gaps = 0;
        for (int y = 131; y <= h + 45; ++y)
            gaps += darkPixels(drawn, QRect(414, y, 1, 1)) == 0 ? 1 : 0;
        EXPECT_EQ(gaps, 0) << "the right edge breaks";
        EXPECT_EQ(darkPixels(drawn, QRect(415, 131, 10, h - 131)), 0);
        EXPECT_EQ(darkPixels(drawn, QRect(416, h + 1, 9, 45)), 0);
        EXPECT_GT(darkPixels(drawn, QRect(12, h, 400, 1)), 398) << "the grid is open at the bottom";
        EXPECT_EQ(darkPixels(page, QRect(417, 0, 8, h)), 0);
    }
}

// The signed card's last column ends at the card's edge: its heading lies
// wholly inside the column in each of the eleven languages, the longest
// ("Punteggio", "Resultado") too, as the PDF shows it. The heading's ink
// keeps clear of the column's two lines, where a heading too wide for the
// column crossed the left one and was cut off at the right.
TEST_F(SigningTest, TheLastColumnsHeadingFitsItsColumnInEveryLanguage)
{
    playNineHoleRound();
    const qint64 player
        = round().playersSortedWithIndex().front()->integerProperty(QStringLiteral("$index$"));
    QTemporaryDir folder;
    for (const QString &language : Localization::languageCodes()) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        const SignedScorecard card = SignedScorecard::forRoundPlayer(round(), player, SignStrip());
        const QString path = folder.filePath(language + QStringLiteral(".pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(card.pdf(card.renderImage()));
        file.close();
        const QImage page = renderedPage(path);
        ASSERT_EQ(page.size(), QSize(425, 650));
        // The column's two lines, where they cross the first row.
        const auto lineIn = [&](int from, int to) {
            for (int x = from; x <= to; ++x)
                if (darkPixels(page, QRect(x, 262, 1, 1)) > 0)
                    return x;
            return -1;
        };
        const int left = lineIn(355, 380);
        const int right = lineIn(400, 424);
        ASSERT_GT(left, 0);
        ASSERT_GT(right, left + 40);
        // The headings' rows, between the lines at y 220 and 250.
        const int top = 222;
        const int height = 26;
        EXPECT_GT(darkPixels(page, QRect(left + 3, top, right - left - 5, height)), 20) << "no heading";
        EXPECT_EQ(darkPixels(page, QRect(left + 1, top, 2, height)), 0) << "over the left line";
        EXPECT_EQ(darkPixels(page, QRect(right - 2, top, 2, height)), 0) << "cut off at the right";
    }
}

TEST_F(SigningTest, OnePlayerSignsTypesTheMarkerAndMailsTheCardToTheClub)
{
    SmtpSink sink;
    AppConfig::shared().setOverride(MailSettings::kServer, sink.url());
    AppConfig::shared().setOverride(MailSettings::kFrom, QStringLiteral("scores@pinlore.example"));
    playRound({ { QStringLiteral("Eva Berg"), 0 } });
    SCSignatureVC *signing = openSigning();
    ASSERT_TRUE(signing);

    // The only player is chosen already; her name is a full name.
    CustomAlertView *dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isPlayerSelection);
    EXPECT_EQ(rowTexts(dialog), QStringList({ QStringLiteral("Eva Berg") }));
    EXPECT_EQ(dialog->checkedRow(), 0);
    tapContinue(dialog);
    EXPECT_FALSE(signing->dialog());
    ASSERT_TRUE(signing->darkScreen());
    EXPECT_EQ(
        signing->darkScreen()->sInfo, format(QStringLiteral("3629-TextCheckScorecard"), { "Eva Berg" }));
    tapOverlayNext(signing->darkScreen());
    EXPECT_FALSE(signing->darkScreen());
    ASSERT_TRUE(signing->card());
    EXPECT_EQ(signing->card()->size(), QSize(425, 650));

    // Drawn, cleared, then Next: no picture.
    signing->next();
    settle();
    auto *capture = qobject_cast<SignatureView *>(signing->presentedViewController());
    ASSERT_TRUE(capture);
    tapOverlayNext(capture->darkScreen());
    click(capture->drawImage(), QPoint(20, 20));
    capture->clearSignature();
    EXPECT_TRUE(capture->instructionLabel()->isVisible());
    capture->next();
    settle();
    EXPECT_TRUE(signing->playerSignature().isNull());
    EXPECT_TRUE(AppState::shared().isCounterSignature);

    // Back before the marker's dialog: the player signs again, for real.
    // An empty signature is no signature: Back leaves signing.
    signing->quit();
    settle();
    ASSERT_FALSE(m_sheet->presentedViewController());
    signing = signFromSheet();
    ASSERT_TRUE(signing);
    tapContinue(signing->dialog());
    tapOverlayNext(signing->darkScreen());
    signing->next();
    settle();
    signOnCaptureScreen(signing, format(QStringLiteral("3630-TextSignScorecard"), { "Eva Berg" }));
    ASSERT_FALSE(signing->playerSignature().isNull());
    EXPECT_FALSE(signing->dialog()) << "the marker's dialog waits half a second";
    signing->quit();
    settle();
    EXPECT_TRUE(signing->playerSignature().isNull());
    EXPECT_TRUE(AppState::shared().isPlayerSignature);
    signOnCaptureScreen(signing, format(QStringLiteral("3630-TextSignScorecard"), { "Eva Berg" }));
    passMarkerDelay();

    // One player: typing mode at once, empty field; a single word is refused.
    dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->showsList());
    EXPECT_EQ(dialog->nameField()->text(), QString());
    tapContinue(dialog); // empty: nothing happens
    EXPECT_EQ(signing->dialog(), dialog);
    // A refused name: after the alert's OK the entry is back with what was
    // typed, and the flow waits for a full name.
    typeName(dialog, QStringLiteral("Anke"));
    AlertController *attention = alertOver(signing);
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->message(), text(QStringLiteral("3648-TextAlertForName")));
    tapAction(attention, QStringLiteral("275-OK"));
    ASSERT_EQ(signing->dialog(), dialog);
    EXPECT_TRUE(dialog->nameField()->isVisible());
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Anke"));
    EXPECT_FALSE(signing->darkScreen()) << "no hand-over without the marker's name";
    EXPECT_FALSE(signing->isCounterNamed());
    EXPECT_EQ(AppState::shared().sSelectedCounter, QString());
    typeName(dialog, QStringLiteral("Max Muster"));
    EXPECT_EQ(AppState::shared().sSelectedCounter, QStringLiteral("Max Muster"));
    ASSERT_TRUE(signing->darkScreen());
    EXPECT_EQ(signing->darkScreen()->sInfo,
        format(QStringLiteral("3633-TextPassUnit"), { "Eva Berg", "Max Muster" }));
    tapOverlayNext(signing->darkScreen());
    EXPECT_FALSE(signing->card()->strip().playerSignature.isNull());
    EXPECT_TRUE(signing->card()->strip().counterSignature.isNull());

    signing->next();
    settle();
    signOnCaptureScreen(
        signing, format(QStringLiteral("3647-TextSignScorecardForCounter"), { "Max Muster", "Eva Berg" }));
    // Back after the marker signed: the marker signs again.
    ASSERT_TRUE(signing->darkScreen());
    tapOverlayNext(signing->darkScreen());
    tapOverlayNext(signing->darkScreen());
    signing->quit();
    settle();
    EXPECT_TRUE(signing->counterSignature().isNull());
    EXPECT_TRUE(AppState::shared().isCounterSignature);
    signOnCaptureScreen(
        signing, format(QStringLiteral("3647-TextSignScorecardForCounter"), { "Max Muster", "Eva Berg" }));

    // Completed: two texts on the overlay, then the card with both.
    ASSERT_TRUE(signing->darkScreen());
    EXPECT_EQ(signing->darkScreen()->sInfo,
        format(QStringLiteral("3637-TextPassUnit1"), { "Max Muster", "Eva Berg" }));
    tapOverlayNext(signing->darkScreen());
    EXPECT_EQ(signing->darkScreen()->sInfo, format(QStringLiteral("3638-TextSCCompleted"), { "Eva Berg" }));
    EXPECT_TRUE(signing->darkScreen()->additionalLabel()->isVisible());
    tapOverlayNext(signing->darkScreen());
    EXPECT_FALSE(signing->darkScreen());
    const QImage snapshot = signing->createSnapshot();
    // The strokes, shrunk into their boxes, leave some ink in each.
    EXPECT_GT(darkPixels(snapshot, QRect(16, 512, 190, 26)), 10) << "player's signature";
    EXPECT_GT(darkPixels(snapshot, QRect(220, 512, 190, 26)), 10) << "marker's signature";

    // Submitted by mail: the PDF reaches the club's address.
    signing->next();
    settle();
    tapAction(signing->submitMenu(), QStringLiteral("3640-TextSubmitDigital"));
    settle();
    QPointer<MailComposeDialog> mail = signing->mailDialog();
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->recipientsField()->text(), kClubMail);
    mail->send();
    ASSERT_TRUE(sink.waitForMessages(1, 10000));
    ASSERT_TRUE(waitUntil([&] { return !mail; }));
    const SmtpSink::Message sent = sink.messages().first();
    EXPECT_EQ(sent.recipients, QStringList({ kClubMail }));
    const ReadMail read = ReadMail::parse(sent.data);
    EXPECT_EQ(read.subject, QStringLiteral("Scorecard of Eva Berg"));
    ASSERT_EQ(read.parts.size(), 2);
    EXPECT_EQ(read.parts[0].contentType, "text/plain");
    EXPECT_EQ(read.parts[1].contentType, "application/pdf");
    EXPECT_EQ(read.parts[1].fileName, QStringLiteral("Scorecard Eva Berg.pdf"));
    EXPECT_TRUE(read.parts[1].body.startsWith("%PDF"));
    const QString pdf = root() + QStringLiteral("/mailed.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(read.parts[1].body);
    file.close();
    EXPECT_EQ(PdfTools::pageSize(pdf), QSizeF(425, 650));
    EXPECT_GT(darkPixels(renderedPage(pdf), QRect(220, 512, 190, 26)), 10);

    // The thank-you alone, whose button starts over.
    AlertController *thanks = alertAfterMail(signing);
    ASSERT_TRUE(thanks);
    EXPECT_EQ(thanks->alertTitle(), text(QStringLiteral("3642-TextThankYou")));
    EXPECT_EQ(thanks->message(), text(QStringLiteral("3643-TextSCSubmitted")));
    thanks->tapButton(0, false);
    settle();
    ASSERT_TRUE(signing->dialog());
    EXPECT_TRUE(signing->dialog()->isPlayerSelection);
    EXPECT_TRUE(signing->playerSignature().isNull());
    EXPECT_TRUE(signing->counterSignature().isNull());
    EXPECT_EQ(AppState::shared().sSelectedCounter, QString());
}

TEST_F(SigningTest, TwoPlayersCompleteAShortNameAndTheOtherIsTheMarker)
{
    // Listed by tee: Finn on the yellow tee (0) before Eva on the red (1).
    playRound({ { QStringLiteral("Eva"), 1 }, { QStringLiteral("Finn Lund"), 0 } });
    SCSignatureVC *signing = openSigning();
    ASSERT_TRUE(signing);
    CustomAlertView *dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(rowTexts(dialog), QStringList({ QStringLiteral("Finn Lund"), QStringLiteral("Eva") }));
    EXPECT_EQ(dialog->checkedRow(), -1);
    tapContinue(dialog); // nothing chosen: nothing happens
    EXPECT_TRUE(dialog->isPlayerSelection);
    dialog->playerList()->tapRow(1);
    EXPECT_EQ(dialog->checkedRow(), 1);

    // A single word: the attention alert over the name editor.
    tapContinue(dialog);
    ASSERT_EQ(signing->dialog(), dialog);
    EXPECT_FALSE(dialog->isPlayerSelection);
    EXPECT_EQ(dialog->titleLabel()->text(), text(QStringLiteral("3627-TitleCheckPlayer")));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Eva"));
    AlertController *attention = alertOver(signing);
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->message(), text(QStringLiteral("3648-TextAlertForName")));
    attention->tapButton(1, false);
    settle();
    typeName(dialog, QStringLiteral("Eva Berg"));

    // Renamed in the round and the favourites; Finn untouched.
    QStringList names;
    for (const ZRDataItem::Ptr &p : round().players())
        names.append(p->stringProperty(QStringLiteral("name")));
    EXPECT_EQ(names, QStringList({ QStringLiteral("Eva Berg"), QStringLiteral("Finn Lund") }));
    round().load();
    EXPECT_EQ(round().playerAtIndex(0)->stringProperty(QStringLiteral("name")), QStringLiteral("Eva Berg"));
    SCPlayerFavoritesDC &favourites = SCPlayerFavoritesDC::sharedInstanceOf();
    favourites.load();
    QStringList favouriteNames;
    for (int i = 0; i < favourites.numberOfRecords(); ++i)
        favouriteNames.append(favourites.recordAtIndex(i)->stringProperty(QStringLiteral("name")));
    favouriteNames.sort();
    EXPECT_EQ(favouriteNames, QStringList({ QStringLiteral("Eva Berg"), QStringLiteral("Finn Lund") }));

    ASSERT_TRUE(signing->darkScreen());
    EXPECT_EQ(
        signing->darkScreen()->sInfo, format(QStringLiteral("3629-TextCheckScorecard"), { "Eva Berg" }));
    tapOverlayNext(signing->darkScreen());
    signing->next();
    settle();
    signOnCaptureScreen(signing, format(QStringLiteral("3630-TextSignScorecard"), { "Eva Berg" }));
    passMarkerDelay();

    // The other player is the marker already; Continue takes him.
    dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isMarkerList());
    EXPECT_EQ(rowTexts(dialog),
        QStringList({ QStringLiteral("Finn Lund"), text(QStringLiteral("3744-TextEnterName")) }));
    EXPECT_EQ(dialog->checkedRow(), 0);
    EXPECT_EQ(AppState::shared().sSelectedCounter, QStringLiteral("Finn Lund"));
    tapContinue(dialog);
    ASSERT_TRUE(signing->darkScreen());
    EXPECT_EQ(signing->darkScreen()->sInfo,
        format(QStringLiteral("3633-TextPassUnit"), { "Eva Berg", "Finn Lund" }));
    tapOverlayNext(signing->darkScreen());

    // Back after the player signed: the player signs again, the marker is
    // chosen anew.
    signing->quit();
    settle();
    EXPECT_FALSE(signing->isCounterNamed());
    signOnCaptureScreen(signing, format(QStringLiteral("3630-TextSignScorecard"), { "Eva Berg" }));
    passMarkerDelay();
    tapContinue(signing->dialog());
    tapOverlayNext(signing->darkScreen());
    signing->next();
    settle();
    signOnCaptureScreen(
        signing, format(QStringLiteral("3647-TextSignScorecardForCounter"), { "Finn Lund", "Eva Berg" }));
    EXPECT_FALSE(signing->counterSignature().isNull());
    EXPECT_EQ(signing->card()->strip().counterName, QStringLiteral("Finn Lund"));

    // Without mail: the alert, and the card stays to be submitted again.
    AppConfig::shared().setOverride(MailSettings::kEnabled, QStringLiteral("no"));
    tapOverlayNext(signing->darkScreen());
    tapOverlayNext(signing->darkScreen());
    signing->next();
    settle();
    tapAction(signing->submitMenu(), QStringLiteral("3640-TextSubmitDigital"));
    settle();
    expectMessage(signing, QStringLiteral("3684-TextMailSetupError"));
    EXPECT_FALSE(signing->counterSignature().isNull());

    // Mail without a server: saved in the outbox, which is no submission.
    AppConfig::shared().setOverride(MailSettings::kEnabled, QStringLiteral("yes"));
    AppConfig::shared().setOverride(MailSettings::kServer, QString());
    signing->next();
    settle();
    tapAction(signing->submitMenu(), QStringLiteral("3640-TextSubmitDigital"));
    settle();
    QPointer<MailComposeDialog> mail = signing->mailDialog();
    ASSERT_TRUE(mail);
    mail->send();
    ASSERT_TRUE(waitUntil([&] { return !mail; }));
    EXPECT_EQ(QDir(MailComposer::outboxPath()).entryList({ QStringLiteral("*.eml") }, QDir::Files).size(), 1);
    AlertController *told = alertAfterMail(signing);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->alertTitle(), text(QStringLiteral("TextSCNotSentTitle")));
    EXPECT_EQ(told->message(),
        DocumentTexts::format(
            QStringLiteral("TextSCSavedInOutbox"), QDir::toNativeSeparators(MailComposer::outboxPath())));
    // OK stays with the signed card: it can still be printed.
    tapAction(told, QStringLiteral("275-OK"));
    EXPECT_FALSE(signing->dialog());
    EXPECT_FALSE(signing->counterSignature().isNull());
    signing->next();
    settle();
    EXPECT_TRUE(signing->submitMenu());
}

// The sheet behind the signing shows what the signing changed: a name
// completed there is on the sheet and in the documents once it closes.
TEST_F(SigningTest, TheSheetBehindShowsANameCompletedWhileSigning)
{
    playRound({ { QStringLiteral("Carl"), 0 }, { QStringLiteral("Finn Lund"), 1 } });
    SCSignatureVC *signing = openSigning();
    ASSERT_TRUE(signing);
    const auto sheetNames = [this] {
        QStringList names;
        for (const ScorecardPlayer &player : m_sheet->sheet()->model().players)
            names.append(player.name);
        return names;
    };
    EXPECT_TRUE(sheetNames().contains(QStringLiteral("Carl")));
    CustomAlertView *dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    dialog->playerList()->tapRow(int(rowTexts(dialog).indexOf(QStringLiteral("Carl"))));
    tapContinue(dialog);
    AlertController *attention = alertOver(signing);
    ASSERT_TRUE(attention);
    attention->tapButton(1, false);
    settle();
    typeName(dialog, QStringLiteral("Carl Diaz"));
    tapOverlayNext(signing->darkScreen());
    // Back without a signature ends the signing.
    signing->quit();
    settle();
    ASSERT_FALSE(m_sheet->presentedViewController());

    EXPECT_TRUE(sheetNames().contains(QStringLiteral("Carl Diaz")));
    EXPECT_FALSE(sheetNames().contains(QStringLiteral("Carl")));
    // The documents the sheet mails and prints too.
    for (const char *name : { "0.html", "0_Print.html", "0.csv" }) {
        QFile file(QDir(Sandbox::caches()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Carl Diaz"))) << name;
    }
    EXPECT_FALSE(ScreenShot::save(m_window, QStringLiteral("SCScorecard_AfterSigning")).isEmpty());
}

TEST_F(SigningTest, ThreePlayersTypeTheMarkerAfterChoosingToEnterAName)
{
    playRound({ { QStringLiteral("Anna Kurz"), 0 }, { QStringLiteral("Ben Ott"), 0 },
        { QStringLiteral("Cleo Lind"), 1 } });
    SCSignatureVC *signing = openSigning();
    ASSERT_TRUE(signing);
    CustomAlertView *dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(rowTexts(dialog),
        QStringList({ QStringLiteral("Anna Kurz"), QStringLiteral("Ben Ott"), QStringLiteral("Cleo Lind") }));
    dialog->playerList()->tapRow(1);
    tapContinue(dialog);
    EXPECT_EQ(signing->selectedPlayer()->stringProperty(QStringLiteral("name")), QStringLiteral("Ben Ott"));
    tapOverlayNext(signing->darkScreen());
    signing->next();
    settle();
    signOnCaptureScreen(signing, format(QStringLiteral("3630-TextSignScorecard"), { "Ben Ott" }));
    passMarkerDelay();

    // Two others and the extra row; nothing chosen yet.
    dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(rowTexts(dialog),
        QStringList({ QStringLiteral("Anna Kurz"), QStringLiteral("Cleo Lind"),
            text(QStringLiteral("3744-TextEnterName")) }));
    EXPECT_EQ(dialog->checkedRow(), -1);
    dialog->playerList()->tapRow(1);
    EXPECT_EQ(AppState::shared().sSelectedCounter, QStringLiteral("Cleo Lind"));
    dialog->playerList()->tapRow(2);
    EXPECT_EQ(AppState::shared().sSelectedCounter, QString());
    tapContinue(dialog);
    // The same dialog, now a field, empty.
    ASSERT_EQ(signing->dialog(), dialog);
    EXPECT_FALSE(dialog->showsList());
    EXPECT_EQ(dialog->nameField()->text(), QString());
    typeName(dialog, QStringLiteral("Hans Meier"));
    tapOverlayNext(signing->darkScreen());
    signing->next();
    settle();
    signOnCaptureScreen(
        signing, format(QStringLiteral("3647-TextSignScorecardForCounter"), { "Hans Meier", "Ben Ott" }));
    EXPECT_EQ(signing->card()->strip().counterName, QStringLiteral("Hans Meier"));
    // No player of the round was renamed.
    QStringList names;
    for (const ZRDataItem::Ptr &p : round().players())
        names.append(p->stringProperty(QStringLiteral("name")));
    EXPECT_EQ(names,
        QStringList({ QStringLiteral("Anna Kurz"), QStringLiteral("Ben Ott"), QStringLiteral("Cleo Lind") }));

    // Edit leaves signing and the sheet, to correct the scores.
    tapOverlayNext(signing->darkScreen());
    tapOverlayNext(signing->darkScreen());
    signing->edit();
    settle();
    tapAction(alertOver(signing), QStringLiteral("129-ButtonYES"));
    settle();
    EXPECT_FALSE(m_start->presentedViewController()) << "signing and the sheet closed";
}

// A name longer than the screen is wide ends in "…" in the player list and
// on the capture screen, which keep their width.
TEST_F(SigningTest, LongNamesEndInAnEllipsis)
{
    const QString longName
        = QStringLiteral("Maximiliane Alexandra Konstanze von Hohenberg-Sternfeld zu Ravensburg");
    playRound({ { longName, 0 }, { QStringLiteral("Finn Lund"), 1 } });
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        SCSignatureVC *signing = openSigning();
        ASSERT_TRUE(signing);
        CustomAlertView *dialog = signing->dialog();
        ASSERT_TRUE(dialog);
        const QString row = rowTexts(dialog).at(0);
        EXPECT_TRUE(row.endsWith(QChar(0x2026))) << row.toStdString();
        EXPECT_TRUE(longName.startsWith(row.chopped(1)));
        EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_LongName_" + language).isEmpty());
        dialog->playerList()->tapRow(0);
        tapContinue(dialog);
        tapOverlayNext(signing->darkScreen());
        signing->next();
        settle();
        auto *capture = qobject_cast<SignatureView *>(signing->presentedViewController());
        ASSERT_TRUE(capture);
        tapOverlayNext(capture->darkScreen());
        Label *label = capture->playerSignLabel();
        EXPECT_EQ(label->text(), format(QStringLiteral("3632-SignatureOfPlayer"), { longName }));
        EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
        EXPECT_LE(label->width(), m_window->width());
        EXPECT_FALSE(ScreenShot::save(m_window, "SignatureView_LongName_" + language).isEmpty());
        closeTab();
    }
}

// The screens this flow gained: a refused marker name over its entry, and
// the notice that a card saved in the outbox still has to be sent.
// Signing from the keyboard: every control of the dialogs, overlays and
// tool bars takes Tab with a frame, Return presses it; only the signature
// itself is drawn with a pointer. Escape goes Back.
TEST_F(SigningTest, TheKeysGoThroughSigning)
{
    playRound({ { QStringLiteral("Eva Berg"), 0 }, { QStringLiteral("Max Muster"), 1 } });
    SCSignatureVC *signing = openSigning();
    ASSERT_TRUE(signing);
    ASSERT_TRUE(KeyEvents::activate(m_window));
    const auto markedNow = [&] {
        QWidget *focus = m_window->focusWidget();
        if (auto *button = qobject_cast<Button *>(focus))
            return button->showsFocusMark();
        // A tool bar's item.
        auto *item = dynamic_cast<FocusMarkedControl *>(focus);
        return item && item->showsFocusMark();
    };
    const auto toolbarItem = [](Toolbar *toolbar, const QString &key) {
        return [toolbar, title = DocumentTexts::text(key)](QWidget *w) {
            auto *button = qobject_cast<QAbstractButton *>(w);
            return button && toolbar->isAncestorOf(w) && button->text() == title;
        };
    };

    // The player list: the arrow keys and Space choose, Continue by Tab.
    CustomAlertView *dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(m_window->focusWidget(), dialog->playerList());
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    EXPECT_EQ(dialog->checkedRow(), 1);
    key(Qt::Key_Up);
    key(Qt::Key_Space);
    EXPECT_EQ(dialog->checkedRow(), 0);
    ASSERT_TRUE(KeyEvents::tabTo(m_window, dialog->continueButton()));
    EXPECT_TRUE(markedNow());
    key(Qt::Key_Return);
    // The overlay's Next takes Return at once.
    ASSERT_TRUE(signing->darkScreen());
    key(Qt::Key_Return);
    EXPECT_FALSE(signing->darkScreen());
    ASSERT_TRUE(
        KeyEvents::tabTo(m_window, toolbarItem(signing->toolbar(), QStringLiteral("284-ButtonNext"))));
    EXPECT_TRUE(markedNow()) << "no frame on the tool bar's Next";
    key(Qt::Key_Return);
    auto *capture = qobject_cast<SignatureView *>(signing->presentedViewController());
    ASSERT_TRUE(capture);
    ASSERT_TRUE(capture->darkScreen());
    key(Qt::Key_Return);
    EXPECT_FALSE(capture->darkScreen());
    drag(capture->drawImage(), { QPoint(30, 40), QPoint(120, 60), QPoint(200, 40) });
    ASSERT_TRUE(
        KeyEvents::tabTo(m_window, toolbarItem(capture->toolbar(), QStringLiteral("284-ButtonNext"))));
    key(Qt::Key_Return);
    EXPECT_FALSE(signing->presentedViewController());
    EXPECT_FALSE(signing->playerSignature().isNull());
    passMarkerDelay();

    // The marker: the other player, chosen already; Return on Continue.
    dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(KeyEvents::tabTo(m_window, dialog->continueButton()));
    key(Qt::Key_Return);
    ASSERT_TRUE(signing->darkScreen());
    EXPECT_EQ(signing->darkScreen()->sInfo,
        format(QStringLiteral("3633-TextPassUnit"), { "Eva Berg", "Max Muster" }));
    ScreenShot::save(m_window, "SCSignature_Keys_HandOver");
    key(Qt::Key_Return);
    EXPECT_FALSE(signing->darkScreen());

    // Escape never takes the signature back: it asks whether to leave
    // signing; its No (Escape again) stays with the signature.
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return alertOver(signing) != nullptr; }));
    EXPECT_EQ(alertOver(signing)->message(), text(QStringLiteral("TextSCLeaveSigning")));
    EXPECT_FALSE(signing->playerSignature().isNull());
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return alertOver(signing) == nullptr; }));
    EXPECT_FALSE(signing->playerSignature().isNull());
    EXPECT_FALSE(signing->presentedViewController()) << "no capture screen to sign again";
    EXPECT_FALSE(AppState::shared().isPlayerSignature);
}

// On the overlays that lie over the card (the choice and name dialog, the
// dark instruction screen) the keys stay in front: Tab and Shift+Tab go
// round the overlay's own controls and never reach the toolbar beneath
// (where Return would press Edit and ask to leave signing), also after an
// alert over them closed.
TEST_F(SigningTest, TheKeysStayOnTheOverlaysOverTheCard)
{
    playRound({ { QStringLiteral("Eva"), 0 }, { QStringLiteral("Max Muster"), 1 } });
    SCSignatureVC *signing = openSigning();
    ASSERT_TRUE(signing);
    ASSERT_TRUE(KeyEvents::activate(m_window));
    // Every control Tab and Shift+Tab reach, more times round than the
    // window has controls.
    const auto reachedByTab = [&] {
        QSet<QWidget *> reached;
        for (const Qt::KeyboardModifiers modifiers : { Qt::NoModifier, Qt::ShiftModifier }) {
            for (int i = 0; i < 10; ++i) {
                key(Qt::Key_Tab, modifiers);
                reached.insert(m_window->focusWidget());
            }
        }
        return reached;
    };

    CustomAlertView *dialog = signing->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(reachedByTab(),
        (QSet<QWidget *> { dialog->playerList(), dialog->cancelButton(), dialog->continueButton() }));

    // Eva has no surname: Continue brings the attention alert over the name
    // editor; once it closes the keys are in the editor again.
    ASSERT_TRUE(KeyEvents::tabTo(m_window, dialog->playerList()));
    key(Qt::Key_Up);
    key(Qt::Key_Space);
    ASSERT_EQ(dialog->checkedRow(), 0);
    ASSERT_TRUE(KeyEvents::tabTo(m_window, dialog->continueButton()));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return alertOver(signing) != nullptr; }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return alertOver(signing) == nullptr; }));
    ASSERT_EQ(signing->dialog(), dialog);
    ASSERT_TRUE(dialog->nameField()->isVisible());
    EXPECT_TRUE(dialog->isAncestorOf(m_window->focusWidget()));
    EXPECT_EQ(reachedByTab(),
        (QSet<QWidget *> { dialog->nameField(), dialog->cancelButton(), dialog->continueButton() }));

    // Her surname typed, Return goes on to the card under its instruction.
    ASSERT_TRUE(KeyEvents::tabTo(m_window, dialog->nameField()));
    dialog->nameField()->end(false);
    KeyEvents::type(m_window, QStringLiteral(" Berg"));
    key(Qt::Key_Return);
    DarkScreenView *overlay = signing->darkScreen();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(m_window->focusWidget(), overlay->nextButton());
    EXPECT_EQ(reachedByTab(), (QSet<QWidget *> { overlay->nextButton() }));
    // Return presses the overlay's Next, not a control behind it.
    key(Qt::Key_Return);
    EXPECT_FALSE(signing->darkScreen());
    EXPECT_FALSE(alertOver(signing));
    EXPECT_EQ(round().playerAtIndex(0)->stringProperty(SCRecordKeys::kName), QStringLiteral("Eva Berg"));
}

TEST_F(SigningTest, RefusedMarkerAndOutboxScreenshots)
{
    AppConfig::shared().setOverride(MailSettings::kEnabled, QStringLiteral("yes"));
    AppConfig::shared().setOverride(MailSettings::kServer, QString());
    playRound({ { QStringLiteral("Eva Berg"), 0 } });
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        SCSignatureVC *signing = openSigning();
        ASSERT_TRUE(signing);
        signAsThePlayer(signing, QStringLiteral("Eva Berg"));
        typeName(signing->dialog(), QStringLiteral("Anke"));
        EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_MarkerRefused_" + language).isEmpty());
        tapAction(alertOver(signing), QStringLiteral("275-OK"));
        EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_MarkerEntry_" + language).isEmpty());
        typeName(signing->dialog(), QStringLiteral("Max Muster"));
        signAsTheMarker(signing, QStringLiteral("Eva Berg"), QStringLiteral("Max Muster"));
        ASSERT_TRUE(sendSignedCard(signing));
        // One note after the mail dialog, that the card waits in the
        // outbox; it closes with Escape, wherever the closed dialog left the
        // focus, and stays with this card.
        ASSERT_TRUE(waitUntil([&] { return alertOver(signing) != nullptr; }));
        QPointer<AlertController> told = alertOver(signing);
        EXPECT_EQ(told->alertTitle(), text(QStringLiteral("TextSCNotSentTitle")));
        EXPECT_EQ(told->message(),
            format(QStringLiteral("TextSCSavedInOutbox"),
                { QDir::toNativeSeparators(MailComposer::outboxPath()) }));
        ASSERT_TRUE(KeyEvents::activate(m_window));
        EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_SavedInOutbox_" + language).isEmpty());
        KeyEvents::press(m_window, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !told || !told->isVisible(); }))
            << "Escape did not close \"Not sent yet\"";
        settle();
        EXPECT_EQ(alertOver(signing), nullptr);
        // Escape answered it: the card's mail counts as told.
        EXPECT_TRUE(MailComposer::untoldMails().isEmpty());
        EXPECT_TRUE(signing->selectedPlayer()) << "Escape went on to the next player";
        closeTab();
    }
}

// A mail server that takes the card's mail but never answers it: after the
// time-out the card waits in the outbox, and one alert says that the server
// did not take it (not that none is set up).
TEST_F(SigningTest, ACardTheServerDoesNotTakeWaitsInTheOutbox)
{
    SmtpSink sink(SmtpSink::Silence::EndOfData);
    AppConfig::shared().setOverride(MailSettings::kEnabled, QStringLiteral("yes"));
    AppConfig::shared().setOverride(MailSettings::kServer, sink.url());
    AppConfig::shared().setOverride(MailSettings::kTimeout, QStringLiteral("1"));
    playRound({ { QStringLiteral("Eva Berg"), 0 } });
    SCSignatureVC *signing = openSigning();
    ASSERT_TRUE(signing);
    signAsThePlayer(signing, QStringLiteral("Eva Berg"));
    typeName(signing->dialog(), QStringLiteral("Max Muster"));
    signAsTheMarker(signing, QStringLiteral("Eva Berg"), QStringLiteral("Max Muster"));
    ASSERT_TRUE(sendSignedCard(signing, 60000));
    AlertController *told = alertAfterMail(signing);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->alertTitle(), text(QStringLiteral("TextSCNotSentTitle")));
    EXPECT_EQ(told->message(),
        format(QStringLiteral("TextSCUnsentInOutbox"),
            { QDir::toNativeSeparators(MailComposer::outboxPath()) }));
    EXPECT_EQ(QDir(MailComposer::outboxPath()).entryList({ QStringLiteral("*.eml") }, QDir::Files).size(), 1);
    // Told once answered: until then an end of the app leaves it to the
    // next start.
    EXPECT_EQ(MailComposer::untoldMails().size(), 1);
    tapAction(told, QStringLiteral("275-OK"));
    EXPECT_TRUE(MailComposer::untoldMails().isEmpty());
    EXPECT_FALSE(signing->counterSignature().isNull());
}

// After a card that waits in the outbox, Escape leaves signing and takes no
// signature back by itself: each press asks first, No keeps both
// signatures on the card, Yes (Return) leaves for the sheet.
TEST_F(SigningTest, EscapeAfterAnUnsentCardAsksAndTakesNoSignatureBack)
{
    AppConfig::shared().setOverride(MailSettings::kEnabled, QStringLiteral("yes"));
    AppConfig::shared().setOverride(MailSettings::kServer, QString());
    playRound({ { QStringLiteral("Eva Berg"), 0 }, { QStringLiteral("Max Muster"), 1 } });
    for (const QString language : { "en", "de", "es" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        SCSignatureVC *signing = openSigning();
        ASSERT_TRUE(signing);
        ASSERT_TRUE(signing->dialog());
        signing->dialog()->playerList()->tapRow(0);
        signAsThePlayer(signing, QStringLiteral("Eva Berg"));
        tapContinue(signing->dialog());
        signAsTheMarker(signing, QStringLiteral("Eva Berg"), QStringLiteral("Max Muster"));
        ASSERT_TRUE(sendSignedCard(signing));
        ASSERT_TRUE(waitUntil([&] { return alertOver(signing) != nullptr; }));
        ASSERT_EQ(alertOver(signing)->alertTitle(), text(QStringLiteral("TextSCNotSentTitle")));
        ASSERT_TRUE(KeyEvents::activate(m_window));
        tapAction(alertOver(signing), QStringLiteral("275-OK"));

        for (int press = 0; press < 3; ++press) {
            key(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return alertOver(signing) != nullptr; }));
            AlertController *ask = alertOver(signing);
            EXPECT_EQ(ask->message(), text(QStringLiteral("TextSCLeaveSigning")));
            if (press == 0)
                ScreenShot::save(m_window, "SCSignature_LeaveSigning_" + language);
            EXPECT_FALSE(signing->playerSignature().isNull());
            EXPECT_FALSE(signing->counterSignature().isNull());
            key(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return alertOver(signing) == nullptr; }));
            EXPECT_FALSE(signing->playerSignature().isNull()) << "press " << press;
            EXPECT_FALSE(signing->counterSignature().isNull()) << "press " << press;
            EXPECT_FALSE(signing->presentedViewController()) << "a capture screen to sign again";
        }
        // The card is still signed by both: it can be printed as it is.
        EXPECT_FALSE(AppState::shared().isPlayerSignature);
        EXPECT_FALSE(AppState::shared().isCounterSignature);

        const QPointer<SCSignatureVC> shown(signing);
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return alertOver(signing) != nullptr; }));
        key(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] {
            return !shown || !shown->isViewLoaded() || !shown->view()->isVisible();
        })) << "Yes did not leave signing";
        EXPECT_EQ(m_sheet->presentedViewController(), nullptr);
        closeTab();
    }
}

// The signed card submitted by print: the card's picture as the photo job
// "Test" on one page. A cancelled print brings no thank-you and keeps the
// card to submit again; a printed one brings "3676-TextSCSubmittedPrint",
// whose button starts the next player with nothing carried over.
TEST_F(SigningTest, ASignedCardPrintedIsThankedForAndTheNextPlayerStarts)
{
    playRound({ { QStringLiteral("Eva Berg"), 0 } });
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        SCSignatureVC *signing = openSigning();
        ASSERT_TRUE(signing);
        signAsThePlayer(signing, QStringLiteral("Eva Berg"));
        typeName(signing->dialog(), QStringLiteral("Max Muster"));
        signAsTheMarker(signing, QStringLiteral("Eva Berg"), QStringLiteral("Max Muster"));
        ASSERT_FALSE(signing->darkScreen());
        const auto printFromTheMenu = [&] {
            signing->next();
            settle();
            tapAction(signing->submitMenu(), QStringLiteral("3641-TextViewAndPrint"));
        };

        printFromTheMenu();
        const PrintController::PrintInfo job = PrintController::shared().printInfo();
        EXPECT_EQ(job.outputType, PrintController::OutputType::Photo);
        EXPECT_EQ(job.jobName, QStringLiteral("Test"));
        EXPECT_EQ(job.orientation, QPageLayout::Portrait) << "the card is higher than wide";
        rejectPrintDialog(*m_window);
        settle();
        EXPECT_FALSE(alertOver(signing)) << "no thank-you for a cancelled print";
        EXPECT_FALSE(signing->counterSignature().isNull());

        printFromTheMenu();
        const QString pdf = root() + QStringLiteral("/signed-card-") + language + QStringLiteral(".pdf");
        acceptPrintDialogToPdf(*m_window, pdf);
        ASSERT_TRUE(waitUntil([&] { return alertOver(signing) != nullptr; }));
        AlertController *thanks = alertOver(signing);
        EXPECT_EQ(thanks->alertTitle(), text(QStringLiteral("3642-TextThankYou")));
        EXPECT_EQ(thanks->message(), text(QStringLiteral("3676-TextSCSubmittedPrint")));
        EXPECT_EQ(thanks->buttonTitles(), QStringList { text(QStringLiteral("284-ButtonNext")) });
        EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_Printed_" + language).isEmpty());
        // On paper: one page with the card on it.
        EXPECT_EQ(PdfTools::pageCount(pdf), 1);
        const QImage page = renderedPage(pdf);
        ASSERT_FALSE(page.isNull());
        EXPECT_GT(darkPixels(page, page.rect()), 500) << "the card is printed";

        thanks->tapButton(0, false);
        settle();
        ASSERT_TRUE(signing->dialog());
        EXPECT_TRUE(signing->dialog()->isPlayerSelection);
        EXPECT_TRUE(signing->playerSignature().isNull());
        EXPECT_TRUE(signing->counterSignature().isNull());
        EXPECT_EQ(AppState::shared().sSelectedCounter, QString());
        closeTab();
    }
}

// Back on the capture screen's tool bar, and its edit, close it and hand
// no signature over: the signing flow stays on the player's turn, and the
// toolbar's Next then still opens the capture screen for that player.
TEST_F(SigningTest, TheCaptureScreensBackAndEditLeaveTheFlowWhereItWas)
{
    playRound({ { QStringLiteral("Eva Berg"), 0 }, { QStringLiteral("Finn Lund"), 1 } });
    for (const QString language : { "en", "de" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        SCSignatureVC *signing = openSigning();
        ASSERT_TRUE(signing);
        signing->dialog()->playerList()->tapRow(0);
        tapContinue(signing->dialog());
        tapOverlayNext(signing->darkScreen());
        const QString caption
            = format(QStringLiteral("3632-SignatureOfPlayer"), { QStringLiteral("Eva Berg") });

        // The two ways out: the tool bar's Back, pressed with the mouse, and
        // edit, which nothing on the screen offers.
        for (const bool byBack : { true, false }) {
            SCOPED_TRACE(byBack ? "Back" : "edit");
            signing->next();
            settle();
            QPointer<SignatureView> capture
                = qobject_cast<SignatureView *>(signing->presentedViewController());
            ASSERT_TRUE(capture);
            EXPECT_EQ(capture->playerSignLabel()->text(), caption);
            tapOverlayNext(capture->darkScreen());
            QList<QPoint> stroke;
            for (int x = 40; x <= 240; x += 10)
                stroke.append(QPoint(x, 60 + (x % 30)));
            drag(capture->drawImage(), stroke);
            ASSERT_FALSE(capture->drawImage()->image().isNull());
            if (byBack) {
                QToolButton *back = nullptr;
                for (QToolButton *button : capture->toolbar()->findChildren<QToolButton *>()) {
                    if (button->isVisible() && button->text() == text(QStringLiteral("253-ButtonBack")))
                        back = button;
                }
                ASSERT_TRUE(back) << "no Back on the tool bar";
                EXPECT_FALSE(ScreenShot::save(m_window, "SignatureView_Back_" + language).isEmpty());
                clickCentre(back);
            } else {
                capture->edit();
            }
            settle();
            EXPECT_FALSE(capture && capture->isVisible()) << "the capture screen stayed";
            EXPECT_EQ(signing->presentedViewController(), nullptr);
            // Nothing was signed: still the player's turn, no picture kept,
            // and no marker asked for even after the marker's delay.
            EXPECT_TRUE(signing->playerSignature().isNull());
            EXPECT_TRUE(AppState::shared().isPlayerSignature);
            EXPECT_FALSE(AppState::shared().isCounterSignature);
            passMarkerDelay();
            EXPECT_EQ(signing->dialog(), nullptr);
        }

        // The flow goes on from there: the player signs after all.
        signing->next();
        settle();
        signOnCaptureScreen(
            signing, format(QStringLiteral("3630-TextSignScorecard"), { QStringLiteral("Eva Berg") }));
        EXPECT_FALSE(signing->playerSignature().isNull());
        EXPECT_FALSE(AppState::shared().isPlayerSignature);
        closeTab();
    }
}

TEST_F(SigningTest, ScreenshotsInEnglishAndGerman)
{
    playRound({ { QStringLiteral("Eva Berg"), 0 }, { QStringLiteral("Finn Lund"), 1 } });
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        SCSignatureVC *signing = openSigning();
        ASSERT_TRUE(signing);
        EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_ChoosePlayer_" + language).isEmpty());
        signing->dialog()->playerList()->tapRow(0);
        tapContinue(signing->dialog());
        EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_CheckCard_" + language).isEmpty());
        tapOverlayNext(signing->darkScreen());
        signing->next();
        settle();
        auto *capture = qobject_cast<SignatureView *>(signing->presentedViewController());
        ASSERT_TRUE(capture);
        EXPECT_FALSE(ScreenShot::save(m_window, "SignatureView_Overlay_" + language).isEmpty());
        tapOverlayNext(capture->darkScreen());
        QList<QPoint> stroke;
        for (int x = 40; x <= 300; x += 8)
            stroke.append(QPoint(x, 120 + int(30 * std::sin(x / 20.0))));
        drag(capture->drawImage(), stroke);
        EXPECT_FALSE(ScreenShot::save(m_window, "SignatureView_" + language).isEmpty());
        capture->next();
        settle();
        passMarkerDelay();
        EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_ChooseMarker_" + language).isEmpty());
        tapContinue(signing->dialog());
        tapOverlayNext(signing->darkScreen());
        signing->zoomView()->centerOn(0, 600);
        EXPECT_FALSE(ScreenShot::save(m_window, "SCSignature_Card_" + language).isEmpty());
        closeTab();
    }
}
