#pragma once

#include "AlertWindow.h"
#include "Localization.h"
#include "MainQueueSettle.h"
#include "ScreenShot.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

// A notice the user hears once a run, in English and then in German: on
// attach it shows over the window's screen, titled `titles[i]`, with the
// text of `messageKey` (a screen shot "<shotName>_<language>" each); its
// button closes it; after `tellAgain` and another attach it stays away. The
// German round takes a notice made anew, as a screen made later in the run
// has. Main thread only.
template <typename Notice>
void expectToldOnceInEnglishAndGerman(AlertWindow &screen, std::unique_ptr<Notice> &notice,
    const QStringList &titles, const QString &messageKey, const QString &shotName,
    const std::function<void()> &tellAgain)
{
    const auto shownAlert = [&screen] { return screen.shownAlert(); };
    for (int i = 0; i < 2; ++i) {
        const QString language = i == 0 ? QStringLiteral("en") : QStringLiteral("de");
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        if (i > 0)
            notice = std::make_unique<Notice>();
        notice->attach();
        ASSERT_TRUE(MainQueueSettle::until([&] { return shownAlert() != nullptr; }));
        AlertController *alert = shownAlert();
        EXPECT_EQ(alert, notice->alert());
        EXPECT_EQ(alert->alertTitle(), titles[i]);
        EXPECT_EQ(alert->message(), Localization::text(messageKey));
        EXPECT_NE(alert->message(), messageKey);
        EXPECT_FALSE(
            ScreenShot::save(&screen.window, QStringLiteral("%1_%2").arg(shotName, language)).isEmpty());
        alert->tapButton(0, false);
        ASSERT_TRUE(MainQueueSettle::until([&] { return shownAlert() == nullptr; }));

        // Once: neither another telling nor another screen brings it again.
        tellAgain();
        notice->attach();
        MainQueueSettle::flush();
        EXPECT_EQ(shownAlert(), nullptr);
    }
}
