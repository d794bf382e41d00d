/*
 * Tests SaveFailureNotice by making real saves fail inside a sandbox and waiting on the main queue
 * until the notice's alert appears over the window's root screen. The tests check several things:
 * one visible alert per open notice; failures that arrive while it is up are counted into its
 * text; closing it starts the count again; failures on a worker thread reach the GUI thread; and
 * the scoped FileFailure guards or a destroyed notice keep failures from showing. A table test
 * checks the message text for each language, count and error.
 */
#include "SaveFailureNotice.h"
#include "AlertController.h"
#include "AtomicFile.h"
#include "FileFailure.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "MainQueueSettle.h"
#include "NavigationController.h"
#include "Sandbox.h"
#include "ScreenShot.h"
#include "TestSandbox.h"
#include "Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPalette>
#include <QThread>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// A screen of the app's kind with something to save: its round.
class RoundScreen : public ViewController
{
protected:
    void loadView() override
    {
        auto *view = new QWidget;
        view->setAutoFillBackground(true);
        // A white window with black text, filled by the widget itself, so the screenshots have a
        // set background.
        view->setPalette(QPalette(Qt::black, Qt::white));
        auto *layout = new QVBoxLayout(view);
        auto *label = new Label(view);
        label->setText(QStringLiteral("Hole 7 · Par 4 · 5 strokes"));
        layout->addWidget(label);
        layout->addStretch();
        setView(view);
    }
};

// The C library's text for an errno value; the expected messages embed it, so they match whatever
// the machine running the test reports.
QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

class SaveFailureNoticeTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // A fixed size keeps the saved screenshots the same size from run to run.
        m_window.resize(Window::kDefaultWidth, Window::kDefaultHeight);
        m_screen = new RoundScreen;
        m_screen->setTitle(QStringLiteral("Scorecard"));
        m_window.setRootViewController(new NavigationController(m_screen));
        m_window.makeKeyAndVisible();
        // A folder that is a file: every save into it fails, also as root.
        m_blocked = Sandbox::documents() + QStringLiteral("/rounds");
        QDir().mkpath(Sandbox::documents());
        QFile file(m_blocked);
        // Opening for writing creates the empty file, and the QFile closes it when SetUp returns;
        // if it cannot be created, the test stops here.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        // Tests switch the shared Localization, which outlives the fixture, so the next test would
        // otherwise start in German.
        Localization::shared().setLanguage(QStringLiteral("en"));
        TestSandbox::TearDown();
    }

    bool saveRound(int number) const
    {
        // The path looks like <documents>/rounds/7.data, and "rounds" is a file, so the write
        // returns false.
        return AtomicFile::write(QStringLiteral("%1/%2.data").arg(m_blocked).arg(number), "round");
    }

    // settle reports whether the condition came true; where its result is ignored, the test checks
    // the outcome on the next lines.
    static bool settle(const std::function<bool()> &done) { return MainQueueSettle::until(done); }
    static void flush() { MainQueueSettle::flush(); }

    // The alerts presented over the window's root, in their order.
    QList<AlertController *> alerts() const
    {
        QList<AlertController *> found;
        // Walks the chain of presented screens from the root; only visible alerts count, so an
        // alert still being closed is not reported.
        for (ViewController *screen = m_window.rootViewController(); screen;
             screen = screen->presentedViewController()) {
            if (auto *alert = qobject_cast<AlertController *>(screen); alert && alert->isVisible())
                found.append(alert);
        }
        return found;
    }

    Window m_window;
    RoundScreen *m_screen = nullptr;
    QString m_blocked;
};

TEST_F(SaveFailureNoticeTest, AFailedSaveWhileAScreenShowsRaisesOneNoticeInTheAppsLanguage)
{
    const QStringList expected {
        QStringLiteral(
            "Your change could not be saved in the file 7.data: its folder is missing. Please make "
            "room on the disk or check the folder, then try again."),
        QStringLiteral(
            "Ihre Änderung konnte nicht in der Datei 7.data gespeichert werden: ihr Ordner fehlt. "
            "Bitte schaffen Sie Platz auf dem Datenträger oder prüfen Sie den Ordner und versuchen Sie "
            "es dann erneut."),
    };
    const QStringList titles { QStringLiteral("Not saved"), QStringLiteral("Nicht gespeichert") };
    const QStringList buttons { QStringLiteral("OK"), QStringLiteral("OK") };
    SaveFailureNotice notice;
    // The same notice serves both passes: in each pass failures() must be 1 again, because closing
    // the alert in the English pass reset the count.
    for (int i = 0; i < 2; ++i) {
        const QString language = i == 0 ? QStringLiteral("en") : QStringLiteral("de");
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        EXPECT_FALSE(saveRound(7));
        // The ASSERT guarantees an alert exists before the lines below dereference it; flush then
        // lets its presentation finish.
        ASSERT_TRUE(settle([&] { return notice.alert() != nullptr; }));
        flush();
        ASSERT_EQ(alerts().size(), 1);
        AlertController *alert = alerts().first();
        EXPECT_EQ(alert, notice.alert());
        EXPECT_EQ(alert->presentingViewController(), m_window.rootViewController());
        EXPECT_EQ(alert->alertTitle(), titles[i]);
        EXPECT_EQ(alert->message(), expected[i]);
        EXPECT_EQ(alert->buttonTitles(), QStringList { buttons[i] });
        EXPECT_EQ(notice.failures(), 1);
        EXPECT_FALSE(
            ScreenShot::save(&m_window, QStringLiteral("SaveFailureNotice_Scorecard_%1").arg(language))
                .isEmpty());
        // Closed, it is gone; the next failure is told again.
        alert->tapButton(0, false);
        settle([&] { return alerts().isEmpty(); });
        EXPECT_TRUE(alerts().isEmpty());
        EXPECT_EQ(notice.alert(), nullptr);
    }
}

// A full disk fails many saves at once: one alert, which counts them, also
// those that fail while it is up; the next alert only after it was closed.
TEST_F(SaveFailureNoticeTest, ABurstOfFailuresGivesOneNoticeThatCountsThem)
{
    SaveFailureNotice notice;
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(saveRound(n));
    ASSERT_TRUE(settle([&] { return notice.alert() != nullptr; }));
    EXPECT_EQ(alerts().size(), 1);
    EXPECT_EQ(notice.failures(), 4);
    EXPECT_TRUE(notice.alert()->message().startsWith(
        QStringLiteral("4 changes could not be saved, the last in the file 4.data: ")));

    EXPECT_FALSE(saveRound(5));
    EXPECT_FALSE(saveRound(6));
    // Failures 5 and 6 land while the alert is up; they must update that alert, raising its count
    // to 6, rather than add a second one.
    settle([&] { return notice.failures() == 6; });
    ASSERT_EQ(alerts().size(), 1);
    AlertController *alert = alerts().first();
    EXPECT_TRUE(alert->message().startsWith(
        QStringLiteral("6 changes could not be saved, the last in the file 6.data: ")));
    // What shows is the new count, and all of the grown text fits the box.
    auto *label = alert->view()->findChild<QLabel *>(QStringLiteral("alertMessage"));
    ASSERT_NE(label, nullptr);
    // The label's text may hold U+200B characters; with them removed it must equal the message
    // exactly.
    EXPECT_EQ(label->text().remove(QChar(0x200B)), alert->message());
    // A label at least as tall as its text needs for its width means the longer six-failure text
    // is not clipped.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    ScreenShot::save(&m_window, QStringLiteral("SaveFailureNotice_Scorecard_Burst_en"));

    alert->tapButton(0, false);
    settle([&] { return alerts().isEmpty(); });
    EXPECT_FALSE(saveRound(8));
    ASSERT_TRUE(settle([&] { return notice.alert() != nullptr; }));
    EXPECT_EQ(alerts().size(), 1);
    // After the close the count restarts at 1, so failure 8 gets the singular wording.
    EXPECT_EQ(notice.failures(), 1);
    EXPECT_TRUE(notice.alert()->message().startsWith(
        QStringLiteral("Your change could not be saved in the file 8.data")));
}

// Saves fail on workers too; the alert is made on the GUI thread only.
TEST_F(SaveFailureNoticeTest, AFailureOnAWorkerThreadReachesTheGuiThread)
{
    SaveFailureNotice notice;
    bool failed = false;
    // The lambda captures by reference; join happens before failed is read, so the read sees the
    // worker's result.
    std::thread worker([&] { failed = !saveRound(9); });
    worker.join();
    EXPECT_TRUE(failed);
    // Nothing was shown from the worker itself.
    EXPECT_TRUE(alerts().isEmpty());
    ASSERT_TRUE(settle([&] { return notice.alert() != nullptr; }));
    EXPECT_EQ(alerts().size(), 1);
    // The alert, as a QObject, must belong to the application's main thread even though the
    // failure came from the worker.
    EXPECT_EQ(notice.alert()->thread(), QCoreApplication::instance()->thread());
    EXPECT_TRUE(notice.alert()->message().contains(QStringLiteral("9.data")));
}

// The log's own failed writes (under ConsoleOnly) and saves a screen tells of
// itself (under ScreenTells) raise no notice; once the notice is gone, no
// failure reaches it.
TEST_F(SaveFailureNoticeTest, SavesToldElsewhereRaiseNoNotice)
{
    // Held in a unique_ptr so the test can destroy the notice part way through.
    auto notice = std::make_unique<SaveFailureNotice>();
    {
        const FileFailure::ConsoleOnly quiet;
        EXPECT_FALSE(AtomicFile::append(m_blocked + QStringLiteral("/pinlore.log"), "line\n"));
    }
    {
        const FileFailure::ScreenTells told;
        EXPECT_FALSE(saveRound(10));
    }
    // Lets any queued notice work run first, so an empty alert list really means nothing was
    // raised.
    flush();
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(notice->alert(), nullptr);

    // With no notice left, failure 11 has nowhere to go and must show nothing.
    notice.reset();
    EXPECT_FALSE(saveRound(11));
    flush();
    EXPECT_TRUE(alerts().isEmpty());
}

// The causes a user can mend are said in plain words of the app's language.
TEST(SaveFailureNoticeText, NamesTheFileAndSaysTheCauseInPlainWords)
{
    struct Case
    {
        const char *language;
        int count;
        int error;
        QString expected;
    };
    const QString tail
        = QStringLiteral(". Please make room on the disk or check the folder, then try again.");
    const QString tailDe
        = QStringLiteral(". Bitte schaffen Sie Platz auf dem Datenträger oder prüfen Sie den Ordner "
                         "und versuchen Sie es dann erneut.");
    // Count 1 gives the singular opening and higher counts the plural one with "the last in";
    // ENOSPC and EDQUOT share one cause text, as do EACCES and EROFS; EBUSY ends with its own
    // advice instead of the shared tail.
    const QList<Case> cases {
        { "en", 1, ENOSPC, "Your change could not be saved in the file 7.data: the disk is full" + tail },
        { "en", 3, EACCES,
            "3 changes could not be saved, the last in the file 7.data: the app may not write there" + tail },
        { "de", 1, EROFS,
            "Ihre Änderung konnte nicht in der Datei 7.data gespeichert werden: die App darf dort nicht "
            "schreiben"
                + tailDe },
        { "en", 1, ENOENT,
            "Your change could not be saved in the file 7.data: its folder is missing" + tail },
        { "de", 12, EDQUOT,
            "12 Änderungen konnten nicht gespeichert werden, zuletzt in der Datei 7.data: der Datenträger "
            "ist voll"
                + tailDe },
        // Any other cause as the system says it.
        { "en", 1, EIO, "Your change could not be saved in the file 7.data: " + systemText(EIO) + tail },
        // A file another program holds: room on the disk would not help.
        { "en", 1, EBUSY,
            "Your change could not be saved in the file 7.data: another program, maybe another copy of "
            "Pinlore, is using it. Please close the other copy, then try again." },
        { "de", 2, EBUSY,
            "2 Änderungen konnten nicht gespeichert werden, die letzte in der Datei 7.data: Ein anderes "
            "Programm, vielleicht eine zweite Pinlore-Instanz, verwendet sie. Bitte schließen Sie die andere "
            "Instanz und versuchen Sie es dann erneut." },
    };
    for (const Case &c : cases) {
        Localization::shared().setLanguage(c.language);
        EXPECT_EQ(
            SaveFailureNotice::message(c.count, "/home/ann/Documents/rounds/7.data", systemText(c.error)),
            c.expected)
            << c.language << " " << c.count;
    }
    // This is a plain TEST without the fixture's TearDown, so it sets the language back itself.
    Localization::shared().setLanguage("en");
}

} // namespace
