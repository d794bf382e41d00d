// Score entry through the round screen cards, warm; goal < 2 ms a press.
//
// Score entry through the round screen's cards: from the press of a card's
// button to the card and the player's totals showing the new score, beside
// the engine's own entry time. Target: under 2 ms a press (the save may
// finish after it). Runs on the offscreen platform unless a display is set.

#include "BenchRound.h"
#include "BenchSummary.h"

#include "Animations.h"
#include "Button.h"
#include "Label.h"
#include "NavigationController.h"
#include "SCRoundCardCollectionViewCell.h"
#include "SCRoundDataSource.h"
#include "SCRoundViewController.h"
#include "Window.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// The round screen of a started round, shown in a window.
struct ShownRound
{
    BenchRound round;
    Window *window = nullptr;
    SCRoundViewController *screen = nullptr;

    ShownRound()
    {
        Animations::setEnabled(false);
        SCRoundDC::sharedInstanceOf().startRound();
        window = new Window;
        screen = new SCRoundViewController;
        window->setRootViewController(new NavigationController(screen));
        window->resize(390, 844);
        window->makeKeyAndVisible();
        QApplication::processEvents();
    }
    ~ShownRound() { delete window; }

    SCRoundCardCollectionViewCell *card(int index) const
    {
        return qobject_cast<SCRoundCardCollectionViewCell *>(screen->dataSource()->card(index));
    }
};

// One press a round trip: "+" then "-" on the same card, alternating, so the
// gross stays between par and par + 1; every press changes the card's score
// texts and the player's running totals.
void BM_PressToUpdatedCard(benchmark::State &state)
{
    ShownRound shown;
    SCRoundCardCollectionViewCell *card = shown.card(1);
    card->rightButton()->click(); // par
    bool up = true;
    for (auto _ : state) {
        (up ? card->rightButton() : card->leftButton())->click();
        benchmark::DoNotOptimize(card->stfdLabel()->text());
        up = !up;
    }
    QApplication::processEvents();
}
BENCHMARK(BM_PressToUpdatedCard)->Unit(benchmark::kMillisecond);

// The engine alone: the same entries without the cards.
void BM_EngineEntry(benchmark::State &state)
{
    BenchRound round;
    SCRoundDC &dc = SCRoundDC::sharedInstanceOf();
    dc.startRound();
    bool up = true;
    for (auto _ : state) {
        dc.changeBruttoValue(up ? 5 : 4, 1, 0);
        up = !up;
    }
}
BENCHMARK(BM_EngineEntry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsummary::run(argc, argv,
        { { "score entry: press to updated card", { "BM_PressToUpdatedCard" }, { "BM_EngineEntry" },
            "the engine's own entry", 2.0 } });
}
