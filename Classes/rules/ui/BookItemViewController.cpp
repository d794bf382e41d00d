/*
 * A screen controller that shows one rule item at a time in a BookItemView, pages through a list
 * of item summaries and reads each full item from the module's database only when it is shown. It
 * acts as the page body's delegate, so toolbar arrows, swipes, back, in-page links and video
 * requests all arrive here. Videos play on a PlayerView made on first use that slides up over the
 * page and down again. A generation counter tags each video so that timers and slide endings from
 * an older one leave a newer one alone.
 */
#include "BookItemViewController.h"

#include "Animations.h"
#include "AppToolbar.h"
#include "Bundle.h"
#include "ContentModule.h"
#include "DatabaseFactory.h"
#include "DetailViewController.h"
#include "JQWebBrowserViewController.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NumberText.h"
#include "PlayerView.h"
#include "PropertyList.h"
#include "ResizeWatcher.h"
#include "RuleList.h"
#include "RulesShell.h"
#include "SwipeGesture.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

BookItemViewController::BookItemViewController(QObject *parent)
    : ZRViewController(parent)
{ }

void BookItemViewController::loadView()
{
    auto *root = new QWidget;
    root->setStyleSheet(QStringLiteral("background: white;"));
    // The stacked layout keeps the page body filling the root; the video surface is a plain child
    // placed by hand.
    auto *stack = new QStackedLayout(root);
    m_bookItemView = new BookItemView(RulesShell::current().gameType(), root);
    stack->addWidget(m_bookItemView);
    // A swipe anywhere on the page, the web page included. The page is
    // rebuilt under the finger, so the turn waits for the release's end.
    auto *swipes = new SwipeGesture(m_bookItemView, this);
    const QPointer<BookItemViewController> self(this);
    // Posted to the main queue so the page turns after the gesture's release is handled; the
    // QPointer drops the turn if the controller is gone by then.
    connect(swipes, &SwipeGesture::swipedRight, this, [self] {
        MainQueue::async([self] {
            if (self)
                self->swipe(true);
        });
    });
    connect(swipes, &SwipeGesture::swipedLeft, this, [self] {
        MainQueue::async([self] {
            if (self)
                self->swipe(false);
        });
    });

    setView(root);
}

PlayerView *BookItemViewController::videoSurface()
{
    if (m_playerView)
        return m_playerView;
    // Made with the first video: a player loads the media framework, which
    // took most of the time from "Show rule" to the page on a busy machine.
    // It covers the page while a video is shown, placed by hand so that it
    // can slide in from below.
    QWidget *root = view();
    m_playerView = new PlayerView(root);
    connect(
        m_playerView, &PlayerView::doneClicked, this, &BookItemViewController::videoPlayerFinishedPlaying);
    // The end of playback puts the surface away as Done does.
    connect(m_playerView, &PlayerView::finished, this, &BookItemViewController::videoPlayerFinishedPlaying);
    m_playerView->hide();
    // Follows the root's size while no slide runs, at the shown or put-away origin; during a slide
    // the slide owns the position.
    ResizeWatcher::watch(root, m_playerView, [this](const QRect &rect) {
        if (!m_slide)
            m_playerView->setGeometry(QRect(videoSurfaceOrigin(isVideoShown()), rect.size()));
    });
    return m_playerView;
}

QPoint BookItemViewController::videoSurfaceOrigin(bool shown)
{
    // Just below the screen while put away.
    return shown ? QPoint(0, 0) : QPoint(0, view()->height() + 25);
}

void BookItemViewController::slideVideoSurface(bool shown, std::function<void()> done)
{
    // A stopped slide deletes itself and clears m_slide, and its `done` is never run.
    if (m_slide)
        m_slide->stop();
    // Sized to the view first so a slide moves a surface of the final size.
    m_playerView->resize(view()->size());
    // Without animations the surface jumps to its place and `done` runs at once.
    if (!Animations::enabled()) {
        m_playerView->move(videoSurfaceOrigin(shown));
        done();
        return;
    }
    auto *slide = new QPropertyAnimation(m_playerView, "pos", this);
    slide->setDuration(kSlideMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(m_playerView->pos());
    slide->setEndValue(videoSurfaceOrigin(shown));
    // Only a slide that ends runs `done`: a stopped one was replaced.
    connect(slide, &QPropertyAnimation::finished, this, std::move(done));
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

bool BookItemViewController::isVideoShown() const
{
    // Visibility relative to the parent, so the answer does not depend on the window itself being
    // shown.
    return m_playerView && m_playerView->isVisibleTo(m_playerView->parentWidget());
}

void BookItemViewController::viewDidLoad()
{
    ZRViewController::viewDidLoad();
    // Only when no list was given but a current item was; items whose location differs from the
    // current one, or either has none, are left out.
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
        // Stays -1 when the current item is not in the list, so showCurrent falls back to the
        // current item; with repeated pks the last match wins.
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
    // The page loads while the screen slides in, so that it is drawn when
    // the slide ends rather than only starting then.
    m_bookItemView->setModule(m_module);
    showCurrent(true);
}

void BookItemViewController::viewDidAppear(bool animated)
{
    // Opened from the videos list: the video plays over the page once.
    if (m_videoURL.isLocalFile())
        showVideoFile(std::exchange(m_videoURL, QUrl()).toLocalFile(), false);
}

void BookItemViewController::showCurrent(bool animationLeft)
{
    // With no list or a position out of range, the current item given to the controller is shown
    // as it is, if there is one.
    if (!m_bookItems || m_currentNumber < 0 || m_currentNumber >= int(m_bookItems->size())) {
        if (m_currentItem) {
            m_shown = m_currentItem;
            m_bookItemView->showBookItem(*m_currentItem, this, animationLeft);
        }
        return;
    }
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    // The full item is read by pk; if the database has none, nothing new is shown and m_shown is
    // empty.
    m_shown = dao->bookItemForPk((*m_bookItems)[size_t(m_currentNumber)].pk);
    if (m_shown)
        m_bookItemView->showBookItem(*m_shown, this, animationLeft);
}

void BookItemViewController::adjustToolbar()
{
    AppToolbar *toolbar = bookItemView()->toolbar();
    toolbar->adjustToobar(m_module == ContentModule::kTips);
    if (m_bookItems) {
        // Next hides on the last position and previous on the first; without a list both are
        // hidden and the bar keeps its colour.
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
    // No wrap-around: at the last item the position stays and only the toolbar is refreshed.
    if (m_bookItems && m_currentNumber < int(m_bookItems->size()) - 1) {
        ++m_currentNumber;
        // Next slides the page from the right and previous from the left.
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

void BookItemViewController::swipe(bool toRight)
{
    if (toRight)
        prevItem();
    else
        nextItem();
}

void BookItemViewController::goBack()
{
    RulesShell::current().setSupportedOrientationMask(2);
    // Presented from portrait means this screen was presented, so it is dismissed; otherwise it is
    // popped from its navigation stack.
    if (m_calledFromPortrait)
        dismissViewController(true);
    else if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

bool BookItemViewController::goBackByKey()
{
    if (isVideoShown() && !m_videoLeaving)
        videoPlayerFinishedPlaying();
    else
        goBack();
    // The key always counts as handled.
    return true;
}

void BookItemViewController::showRule(const QString &id)
{
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    // A text that is not a number parses as 0; an id with no item does nothing.
    const auto item = dao->bookItemForId(id.toLongLong());
    if (!item)
        return;
    auto *rule = new BookItemViewController;
    rule->setModule(m_module);
    rule->setCalledFromPortrait(false);
    rule->setCurrentItem(*item);
    // The new page has no list and position -1, so its viewDidLoad pages through the linked item's
    // location.
    rule->setCurrentNumber(-1);
    // This page's game type is flipped when it differs from the application's before the new page
    // is pushed over it.
    if (m_bookItemView->gameType() != RulesShell::current().gameType())
        m_bookItemView->changeTarget();
    if (NavigationController *navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
        navigation->pushViewController(rule, true);
    } else {
        // Without a navigation controller the new page has no owner and is deleted here.
        delete rule;
    }
}

void BookItemViewController::showSection(const QString &name)
{
    const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    const auto location = dao->locationByName(name);
    auto *list = new DetailViewController;
    list->setLocationName(name);
    // A name with no location still opens the list, with an empty label.
    list->setLocationText(location ? location->label : QStringLiteral(""));
    list->setModule(m_module);
    list->setIsFromTips(true);
    auto *navigation = new NavigationController(list);
    presentViewController(navigation, true);
}

void BookItemViewController::playVideo(const QString &id)
{
    // The videos table is read from the bundle on each request; an id with no path does nothing.
    const QVariantMap videos
        = PropertyList::read(Bundle::pathForResource(QStringLiteral("videos"), QStringLiteral("plist")))
              .toMap();
    const QString path = RuleList::videoPath(videos, NumberText::integerValue(id));
    if (!path.isEmpty())
        showVideoFile(path, true);
}

void BookItemViewController::showVideoFile(const QString &path, bool slideIn)
{
    m_videoFile = path;
    m_videoLeaving = false;
    // The new generation makes any pending put-away or play callback of an earlier video do
    // nothing.
    const int generation = ++m_videoGeneration;
    videoSurface();
    // A hidden surface sliding in starts below the screen; one already shown slides from where it
    // is.
    if (!isVideoShown() && slideIn)
        m_playerView->move(videoSurfaceOrigin(false));
    m_playerView->resize(view()->size());
    m_playerView->show();
    m_playerView->raise();
    // Without a slide the surface is placed over the page and playback starts at once.
    if (!slideIn) {
        m_playerView->move(videoSurfaceOrigin(true));
        m_playerView->playFile(path);
        return;
    }
    // Up over the page; playback starts once the surface is there.
    const QPointer<BookItemViewController> self(this);
    slideVideoSurface(true, [self, path, generation] {
        if (self && self->m_videoGeneration == generation)
            self->m_playerView->playFile(path);
    });
}

void BookItemViewController::videoPlayerFinishedPlaying()
{
    if (!m_playerView)
        return;
    // From here on Escape leaves the page rather than putting the video away again.
    m_videoLeaving = true;
    m_playerView->stop();
    if (!Animations::enabled()) {
        dismiss();
        return;
    }
    // A moment on the last frame, then away.
    const QPointer<BookItemViewController> self(this);
    const int generation = m_videoGeneration;
    // Only dismisses if no other video started in the 100 ms.
    QTimer::singleShot(100, this, [self, generation] {
        if (self && self->m_videoGeneration == generation)
            self->dismiss();
    });
}

void BookItemViewController::dismiss()
{
    // Does nothing unless the surface is shown.
    if (!isVideoShown())
        return;
    m_playerView->stop();
    const QPointer<BookItemViewController> self(this);
    const int generation = m_videoGeneration;
    slideVideoSurface(false, [self, generation] {
        // Hidden after the slide down only if no newer video took the surface meanwhile.
        if (self && self->m_videoGeneration == generation)
            self->m_playerView->hide();
    });
}

void BookItemViewController::openWebAddress(const QUrl &url)
{
    // The browser opens in its own navigation controller, presented over the page.
    auto *browser = new JQWebBrowserViewController;
    browser->setUrl(url.toString());
    presentViewController(new NavigationController(browser), true);
}
