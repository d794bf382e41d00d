/*
 * Registers the scorecard's screens and the start action with the shell, and holds the small
 * helpers the set-up screens share: colours, screen styling, button making, the back item, name
 * trimming, and the step that ends adding a player. The start action only runs start() when the
 * screen it is given is an SCStartVC.
 */
#include "ScorecardScreens.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Fonts.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRoundArchiveVC.h"
#include "SCRoundDC.h"
#include "SCStartVC.h"

namespace ScorecardScreens {

void registerModuleScreens()
{
    // The shell gives the tab its title and picture.
    ModuleScreens::registerScreen(
        QStringLiteral("SCStart"), [](const QVariantMap &) { return new SCStartVC; });
    // The course choice of the directory opens the archive by name too.
    ModuleScreens::registerScreen(
        QStringLiteral("SCRoundArchive"), [](const QVariantMap &) { return new SCRoundArchiveVC; });
    // finished is called whether or not the cast succeeds, so the shell is never left waiting.
    ModuleScreens::registerAction(QStringLiteral("SCStart.start"),
        [](ViewController *screen, const QVariantMap &, std::function<void()> finished) {
            if (auto *start = qobject_cast<SCStartVC *>(screen))
                start->start();
            if (finished)
                finished();
        });
}

QColor buttonBackground()
{
    // 0.9*255 = 229.5, which int() truncates to alpha 229.
    return QColor(255, 255, 255, int(0.9 * 255));
}

QColor blue()
{
    return QColor(0, 122, 255);
}

void styleScreen(QWidget *root, const QString &objectName)
{
    root->setObjectName(objectName);
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor(0x1E, 0x36, 0x51));
    root->setPalette(palette);
}

Button *makeButton(const QString &title, const QString &objectName)
{
    auto *button = new Button;
    button->setObjectName(objectName);
    button->setTitle(title);
    button->setAccessibleName(title);
    button->setTitleColor(blue());
    button->setTitleColor(blue(), Button::Highlighted);
    button->setBackgroundColor(buttonBackground());
    button->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 17));
    button->setMinimumHeight(45);
    return button;
}

BarButtonItem *backArrow(const QString &title, ViewController *owner, std::function<void()> action)
{
    return new BarButtonItem(title, std::move(action), owner);
}

void finishPlayerChain(const ZRDataItem::Ptr &player, NavigationController *navigation)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // Players are matched by pointer, so only the very record already in the round triggers the
    // save.
    if (!round.addPlayer(player)) {
        // A listed player reopened from the start screen: its tee and
        // handicap changed on the round's own record, which the start screen
        // would otherwise drop when it re-reads the round file.
        for (const ZRDataItem::Ptr &listed : round.players()) {
            if (listed == player) {
                round.save();
                break;
            }
        }
    }
    // Favourites are updated whether the player was newly added or already listed.
    SCPlayerFavoritesDC::sharedInstanceOf().addRecord(player);
    // With no navigation controller the player is still stored, but no screen is popped.
    if (navigation)
        navigation->popToRootViewController(true);
}

QString trimmedName(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // A text of only spaces and tabs leaves first equal to last, giving an empty string; newlines
    // and other white space are kept, for example " ab\n\t" gives "ab\n".
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

} // namespace ScorecardScreens
