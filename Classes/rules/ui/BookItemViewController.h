#pragma once

#include "BookItemView.h"
#include "RulesContent.h"
#include "ZRViewController.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPropertyAnimation;
class PlayerView;

// The rule page: one item of a list at a time, paged with the toolbar's
// arrows or a swipe over the page (no wrap-around). Without a list it pages
// through the current item's location in id order. In-page links open
// another rule (pushed), a location's rule list (presented) or the rule's
// packaged video, whose surface slides up over the page and down again
// when it ends; http(s) addresses open in the in-app browser. Items are
// read whole only when shown. Main thread only.
class BookItemViewController : public ZRViewController, public BookItemViewDelegate
{
    Q_OBJECT

public:
    explicit BookItemViewController(QObject *parent = nullptr);

    void setModule(int module) { m_module = module; }
    int module() const { return m_module; }
    void setBookItems(std::vector<rules::BookItemSummary> items) { m_bookItems = std::move(items); }
    const std::optional<std::vector<rules::BookItemSummary>> &bookItems() const { return m_bookItems; }
    void setCurrentNumber(int number) { m_currentNumber = number; }
    int currentNumber() const { return m_currentNumber; }
    void setCurrentItem(const rules::BookItem &item) { m_currentItem = item; }
    void setCalledFromPortrait(bool presented) { m_calledFromPortrait = presented; }
    bool calledFromPortrait() const { return m_calledFromPortrait; }

    BookItemView *bookItemView()
    {
        view();
        return m_bookItemView;
    }
    // The item on display.
    std::optional<rules::BookItem> shownItem() const { return m_shown; }
    // The video surface, while a video is shown.
    bool isVideoShown() const;
    // Null until the first video.
    PlayerView *playerView() const { return m_playerView; }
    QString videoFile() const { return m_videoFile; }

    void nextItem() override;
    void prevItem() override;
    void goBack() override;
    // Escape puts a shown video away as its Done button does, else leaves
    // the page as its back button does: one step back a key.
    bool goBackByKey() override;
    void showRule(const QString &id) override;
    void showSection(const QString &name) override;
    void playVideo(const QString &id) override;
    // The packaged video the page opens with (the videos list).
    void setVideoURL(const QUrl &url) { m_videoURL = url; }
    QUrl videoURL() const { return m_videoURL; }
    void openWebAddress(const QUrl &url) override;
    void adjustToolbar();
    void videoPlayerFinishedPlaying();
    // A swipe over the page: to the right the previous item, to the left
    // the next.
    void swipe(bool toRight);
    // Slides the video surface out and hides it.
    void dismiss();

    // How long the video surface takes to slide in or out.
    static constexpr int kSlideMs = 400;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void showCurrent(bool animationLeft);
    // The video surface, made on first use.
    PlayerView *videoSurface();
    // Moves the video surface to its place for `shown` (over the page, or
    // just below the screen), sliding when animations are on; `done` runs
    // when it is there.
    void slideVideoSurface(bool shown, std::function<void()> done);
    QPoint videoSurfaceOrigin(bool shown);

    int m_module = 0;
    std::optional<std::vector<rules::BookItemSummary>> m_bookItems;
    int m_currentNumber = -1;
    std::optional<rules::BookItem> m_currentItem;
    std::optional<rules::BookItem> m_shown;
    bool m_calledFromPortrait = true;
    BookItemView *m_bookItemView = nullptr;
    PlayerView *m_playerView = nullptr;
    void showVideoFile(const QString &path, bool slideIn);
    QPointer<QPropertyAnimation> m_slide;
    // Counts the videos shown, so that a late put-away of one leaves the
    // next alone.
    int m_videoGeneration = 0;
    // The shown video is on its way out: the next Escape leaves the page.
    bool m_videoLeaving = false;

    QString m_videoFile;
    QUrl m_videoURL;
};
