#include "BookItemViewController.h"

#include "AppToolbar.h"
#include "Bundle.h"
#include "ContentModule.h"
#include "DatabaseFactory.h"
#include "DetailViewController.h"
#include "JQWebBrowserViewController.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NumberText.h"
#include "PlayerView.h"
#include "PropertyList.h"
#include "RuleList.h"
#include "RulesShell.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

BookItemViewController::BookItemViewController(QObject *parent)
    : ViewController(parent)
{ }

void BookItemViewController::loadView()
{
    auto *root = new QWidget;
    root->setStyleSheet(QStringLiteral("background: white;"));
    auto *stack = new QStackedLayout(root);
    stack->setStackingMode(QStackedLayout::StackAll);
    m_bookItemView = new BookItemView(RulesShell::current().gameType(), root);
    stack->addWidget(m_bookItemView);

    // The video surface: covers the page while a video is shown.
    m_playerView = new PlayerView(root);
    connect(m_playerView, &PlayerView::doneClicked, this, &BookItemViewController::videoPlayerFinishedPlaying);
    // The end of playback puts the surface away as Done does.
    connect(m_playerView, &PlayerView::finished, this, &BookItemViewController::videoPlayerFinishedPlaying);
    stack->addWidget(m_playerView);
    m_playerView->hide();
    stack->setCurrentWidget(m_bookItemView);
    setView(root);
}

bool BookItemViewController::isVideoShown() const
{
    return m_playerView && m_playerView->isVisibleTo(m_playerView->parentWidget());
}

void BookItemViewController::viewDidLoad()
{
    if (!m_bookItems && m_currentItem) {
        // Page through the item's location, in id order.
        std::vector<rules::BookItemSummary> items;
        const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
        if (const auto all = dao->allBookItemSummaries()) {
            for (const rules::BookItemSummary &summary : *all) {
                if (summary.location && m_currentItem->location
                    && summary.location->pk == m_currentItem->location->pk)
                    items.push_back(summary);
            }
        }
        m_currentNumber = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].pk == m_currentItem->pk)
                m_currentNumber = int(i);
        }
        m_bookItems = std::move(items);
    }
    RulesShell::current().tagScreen(QStringLiteral("Rules - Rules details"));
    navigationItem()->setTitle(Localization::text(QStringLiteral("253-ButtonBack")));
    // The page body knows its module before the screen takes its size, so
    // the bar's layout for the orientation is the tips one where it should be.
    m_bookItemView->setModule(m_module);
    adjustToolbar();
}

void BookItemViewController::viewWillAppear(bool animated)
{
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void BookItemViewController::viewDidAppear(bool animated)
{
    m_bookItemView->setModule(m_module);
    showCurrent(true);
    // Opened from the videos list: the video plays over the page once.
    if (m_videoURL.isLocalFile())
        showVideoFile(std::exchange(m_videoURL, QUrl()).toLocalFile());
}

void BookItemViewController::showCurrent(bool animationLeft)
{
    if (!m_bookItems || m_currentNumber < 0 || m_currentNumber >= int(m_bookItems->size())) {
        if (m_currentItem) {
            m_shown = m_currentItem;
            m_bookItemView->showBookItem(*m_currentItem, this, animationLeft);
        }
        return;
    }
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    m_shown = dao->bookItemForPk((*m_bookItems)[size_t(m_currentNumber)].pk);
    if (m_shown)
        m_bookItemView->showBookItem(*m_shown, this, animationLeft);
}

void BookItemViewController::adjustToolbar()
{
    AppToolbar *toolbar = bookItemView()->toolbar();
    toolbar->adjustToobar(m_module == ContentModule::kTips);
    if (m_bookItems) {
        toolbar->setEnableNext(m_currentNumber != int(m_bookItems->size()) - 1);
        toolbar->setEnablePrev(m_currentNumber != 0);
        toolbar->setRuleBar(m_module);
    } else {
        toolbar->setEnablePrev(false);
        toolbar->setEnableNext(false);
    }
}

void BookItemViewController::nextItem()
{
    if (m_bookItems && m_currentNumber < int(m_bookItems->size()) - 1) {
        ++m_currentNumber;
        showCurrent(false);
    }
    adjustToolbar();
}

void BookItemViewController::prevItem()
{
    if (m_bookItems && m_currentNumber > 0) {
        --m_currentNumber;
        showCurrent(true);
    }
    adjustToolbar();
}

void BookItemViewController::goBack()
{
    RulesShell::current().setSupportedOrientationMask(2);
    if (m_calledFromPortrait)
        dismissViewController(true);
    else if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void BookItemViewController::showRule(const QString &id)
{
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    const auto item = dao->bookItemForId(id.toLongLong());
    if (!item)
        return;
    auto *rule = new BookItemViewController;
    rule->setModule(m_module);
    rule->setCalledFromPortrait(false);
    rule->setCurrentItem(*item);
    rule->setCurrentNumber(-1);
    if (m_bookItemView->gameType() != RulesShell::current().gameType())
        m_bookItemView->changeTarget();
    if (NavigationController *navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
        navigation->pushViewController(rule, true);
    } else {
        delete rule;
    }
}

void BookItemViewController::showSection(const QString &name)
{
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    const auto location = dao->locationByName(name);
    auto *list = new DetailViewController;
    list->setLocationName(name);
    list->setLocationText(location ? location->label : QStringLiteral(""));
    list->setModule(m_module);
    list->setIsFromTips(true);
    auto *navigation = new NavigationController(list);
    presentViewController(navigation, true);
}

void BookItemViewController::playVideo(const QString &id)
{
    const QVariantMap videos
        = PropertyList::read(Bundle::pathForResource(QStringLiteral("videos"), QStringLiteral("plist")))
              .toMap();
    const QString path = RuleList::videoPath(videos, NumberText::integerValue(id));
    if (!path.isEmpty())
        showVideoFile(path);
}

void BookItemViewController::showVideoFile(const QString &path)
{
    m_videoFile = path;
    m_playerView->show();
    m_playerView->raise();
    m_playerView->playFile(path);
}

void BookItemViewController::videoPlayerFinishedPlaying()
{
    m_playerView->stop();
    m_playerView->hide();
}

void BookItemViewController::openWebAddress(const QUrl &url)
{
    auto *browser = new JQWebBrowserViewController;
    browser->setUrl(url.toString());
    presentViewController(new NavigationController(browser), true);
}
