/*
 * Tests the relief slider and its paging view against a sandbox database filled from the sample
 * 2023 feed, with a painted picture per relief item. The fixture selects rules year 2, stubs the
 * database factory's legacy import and language, loads the feed's items and combinations, paints
 * the pictures and shows a navy container for the tests to build in. One test makes a slider per
 * axis through ReliefSlider and checks page geometry, pages made only on coming into view, and a
 * silent delegate. The other configures a ReliefSliderView as its own data source and follows its
 * index and item reports, arrows and button pause through arrow presses.
 */
#include "TestSandbox.h"

#include "Animations.h"
#include "DatabaseFactory.h"
#include "Image.h"
#include "ImageView.h"
#include "Localization.h"
#include "ReliefSlider.h"
#include "ReliefSliderView.h"
#include "ReliefSliderViewCell.h"
#include "RulesTestSupport.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "SampleRulePictures.h"
#include "ScreenShot.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace rulestest;

namespace {

// Hears everything the slider tells.
class Listener : public ReliefSliderViewDelegate
{
public:
    // Pairs of (index, type) in call order, compared whole against expected vectors.
    std::vector<std::pair<qint64, qint64>> indexes;
    std::vector<std::pair<qint64, qint64>> items;
    void updateCurrentIndex(qint64 index, qint64 type) override { indexes.emplace_back(index, type); }
    void didChangeReliefItemWithItem(const rules::QuickReliefItem &item, qint64 type) override
    {
        // An item without an id is recorded as -1, which matches none of the expected ids 0 and 1.
        items.emplace_back(item.id.value_or(-1), type);
    }
};

bool samePicture(const QPixmap &a, const QPixmap &b)
{
    // A null first pixmap never matches, so two missing pictures do not pass as equal; both sides
    // are converted to ARGB32 so a difference of pixel format alone does not count.
    return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32)
        == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The paging relief slider over the sample 2023 feed's relief items
// (horizontals h0..h2, verticals v0..v1), with their pictures downloaded.
class ReliefSliderTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Saved so that TearDown can restore it for later tests in the same process.
        m_animationsBefore = Animations::enabled();
        // With animations off, the tests read page positions right after an arrow press without
        // waiting.
        Animations::setEnabled(false);
        RulesYearManager::registerDefaults();
        RulesYearManager::setSelectedRulesYear(2);
        DatabaseFactory &factory = DatabaseFactory::sharedInstance();
        // A lambda that does nothing stands in for the legacy import starter.
        factory.setLegacyImportStarter([](int, int, const QString &, DatabaseFactoryMessageProtocol *) {});
        // Every module gets language 1.
        factory.setLanguageProvider([](int) { return 1; });
        factory.changeDBForModule(0, nullptr);
        const auto dao = factory.getDaoForModule(0);
        ASSERT_TRUE(fillFrom2023Feed(*dao, Sandbox::resources()));
        // The feed's combinations are added after its items are filled in.
        for (const QJsonValue combination :
            packagedFeed2023(Sandbox::resources()).value("Combinations").toArray())
            ASSERT_TRUE(dao->createCombination(combination.toObject()));
        QDir().mkpath(Sandbox::pictures());
        int mark = 0;
        // The marks passed are 0 to 4, one per name in the order listed, each picture 90 by 60.
        for (const char *name : { "axis_h0", "axis_h1", "axis_h2", "axis_v0", "axis_v1" })
            paintPicture(Sandbox::pictures() + "/" + name + ".png", 90, 60, QColor("#2e7d32"), mark++);
        Localization::shared().setLanguage(QStringLiteral("en"));
        m_container = std::make_unique<QWidget>();
        m_container->resize(390, 160);
        m_container->setStyleSheet(QStringLiteral("background: #1E3651;"));
        m_container->show();
    }

    void TearDown() override
    {
        // The container and any hosts under it go before animations are restored and the sandbox
        // is torn down.
        m_container.reset();
        Animations::setEnabled(m_animationsBefore);
        TestSandbox::TearDown();
    }

    // One pass of the event queue lets layout and newly shown pages take effect.
    static void settle() { QApplication::processEvents(); }

    std::unique_ptr<QWidget> m_container;
    bool m_animationsBefore = true;
};

} // namespace

TEST_F(ReliefSliderTest, OnePageAViewLongPerItemOfTheChosenAxis)
{
    Listener listener;
    // Type 1 is the vertical axis with two items, first picture axis_v0; type 0 is the horizontal
    // axis with three, first picture axis_h0.
    for (const auto &[type, count, first] :
        { std::tuple(qint64(1), 2, "axis_v0.png"), std::tuple(qint64(0), 3, "axis_h0.png") }) {
        SCOPED_TRACE(type);
        // The host lives for one loop turn, so each type gets its own slider inside the shared
        // container.
        QWidget host(m_container.get());
        host.setGeometry(m_container->rect());
        host.show();
        ReliefSlider *slider = ReliefSlider::createReliefSliderForView(&host, type, &listener);
        EXPECT_EQ(slider->type(), type);
        EXPECT_EQ(slider->delegate(), &listener);
        ReliefSliderView *view = slider->reliefSliderView();
        ASSERT_NE(view, nullptr);
        settle();
        // Pinned to the container's edges.
        EXPECT_EQ(view->geometry(), host.rect());
        ASSERT_EQ(view->numberOfPages(), count);
        const QSize page = view->collectionView()->viewport()->size();
        EXPECT_EQ(page, host.size());
        // Page i starts at x = i times the page width: with a 390-wide host, page 1 sits at x 390.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(view->page(i)->geometry(), QRect(QPoint(i * page.width(), 0), page)) << i;

        // The first page's cell: the item's text and its downloaded picture.
        ReliefSliderViewCell *cell = view->cellAt(0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->objectName(), QStringLiteral("kReliefCellId"));
        // Titles come from keys of the form R23_Axis_<axis>_<index>, e.g. R23_Axis_v_0 for the
        // first vertical.
        const QString axis = type == 1 ? QStringLiteral("v") : QStringLiteral("h");
        EXPECT_EQ(cell->titleLabel()->text(), Localization::text("R23_Axis_" + axis + "_0"));
        // Two empty strings would also compare equal, so the title must be non-empty too.
        EXPECT_FALSE(cell->titleLabel()->text().isEmpty());
        EXPECT_TRUE(samePicture(cell->imageView()->image(), Image::cached(QString::fromUtf8(first))));
        // The second page is made when it comes into view.
        EXPECT_EQ(view->cellAt(1), nullptr);
        // Turning to page 1 is what makes its cell appear.
        view->onRightButtonPressed();
        settle();
        EXPECT_EQ(view->firstVisibleIndex(), 1);
        ASSERT_NE(view->cellAt(1), nullptr);
        EXPECT_EQ(view->cellAt(1)->titleLabel()->text(), Localization::text("R23_Axis_" + axis + "_1"));
        if (type == 1)
            ScreenShot::save(m_container.get(), QStringLiteral("ReliefSliderView"));
    }
    // With the slider as data source the view keeps no index and tells its
    // delegate nothing.
    EXPECT_TRUE(listener.indexes.empty());
    // Over both slider types, neither delegate call was made.
    EXPECT_TRUE(listener.items.empty());
}

TEST_F(ReliefSliderTest, TheViewAsItsOwnDataSourceTellsTheIndexAndTheItemShown)
{
    // The two stored verticals are the items handed to configurewithType.
    const auto verticals = DatabaseFactory::sharedInstance().getDaoForModule(0)->allVerticals();
    ASSERT_TRUE(verticals);
    ASSERT_EQ(verticals->size(), 2u);
    Listener listener;
    // Made without a delegate or items, so there are no pages until configured.
    auto *view = ReliefSliderView::createReliefSliderForView(m_container.get(), nullptr);
    EXPECT_EQ(view->numberOfPages(), 0);
    view->configurewithType(1, &listener, *verticals);
    settle();
    ASSERT_EQ(view->numberOfPages(), 2);
    // The first page filled and shown: index 0, item v0; no way back.
    EXPECT_EQ(listener.indexes, (std::vector<std::pair<qint64, qint64>> { { 0, 1 } }));
    EXPECT_EQ(listener.items, (std::vector<std::pair<qint64, qint64>> { { 0, 1 } }));
    EXPECT_EQ(view->currentIndex(), 0);
    ASSERT_TRUE(view->getSelectedReliefItem());
    EXPECT_EQ(view->getSelectedReliefItem()->id, 0);
    EXPECT_TRUE(view->leftArrow()->isHidden());
    EXPECT_FALSE(view->rightArrow()->isHidden());

    // Back from the first page goes nowhere.
    view->onLeftButtonPressed();
    EXPECT_EQ(view->firstVisibleIndex(), 0);
    // The left button stays enabled on the first page even though pressing it goes nowhere.
    EXPECT_TRUE(view->leftButton()->isEnabled());

    // On to the last page: told, the arrows follow, and the arrow buttons
    // rest a moment.
    view->onRightButtonPressed();
    EXPECT_EQ(view->firstVisibleIndex(), 1);
    // The strip's scroll position lines up exactly with page 1's left edge.
    EXPECT_EQ(view->collectionView()->horizontalScrollBar()->value(), view->page(1)->x());
    EXPECT_EQ(listener.indexes.back(), std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(listener.items.back(), std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(view->currentIndex(), 1);
    EXPECT_EQ(view->getSelectedReliefItem()->id, 1);
    EXPECT_FALSE(view->leftArrow()->isHidden());
    EXPECT_TRUE(view->rightArrow()->isHidden());
    // After a turn the right button pauses; the loop waits for it in 20 ms slices, up to 5000 ms.
    EXPECT_FALSE(view->rightButton()->isEnabled());
    const QDeadlineTimer deadline(5000);
    while (!view->rightButton()->isEnabled() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(view->rightButton()->isEnabled());
    view->onRightButtonPressed();
    // On the last page, a right press stays put.
    EXPECT_EQ(view->firstVisibleIndex(), 1);

    // Back again: the first page shows once more.
    view->onLeftButtonPressed();
    EXPECT_EQ(view->firstVisibleIndex(), 0);
    EXPECT_EQ(listener.items.back(), std::make_pair(qint64(0), qint64(1)));
    EXPECT_TRUE(view->leftArrow()->isHidden());

    // Without the view as data source: no pages.
    view->activateCollectionDelegates(false);
    // Switching the view off as data source leaves no pages; switching it back gives the two
    // again.
    EXPECT_EQ(view->numberOfPages(), 0);
    view->activateCollectionDelegates(true);
    EXPECT_EQ(view->numberOfPages(), 2);
}
