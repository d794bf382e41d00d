#pragma once

#include "AccountViewController.h"
#include "GalleryState.h"

#include <QGraphicsView>
#include <QImage>
#include <QList>

class BarButtonItem;
class Label;
class QGraphicsPixmapItem;
class Toolbar;

// One page of the gallery: the photo fitted to the page, zoomed by a pinch
// or Ctrl and the wheel, between the fitted size and four times it.
class GalleryCollectionViewCell : public QGraphicsView
{
public:
    explicit GalleryCollectionViewCell(QWidget *parent = nullptr);

    void setGalleryImage(const QImage &image);
    double zoomScale() const { return m_zoom; }
    void setZoomScale(double zoom);

protected:
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QGraphicsPixmapItem *m_item = nullptr;
    double m_zoom = 1.0;
};

// Pages through the photos attached to a support request, with Previous,
// Next and a counter; Back closes it. Changes nothing. Main thread only.
class GalleryVC : public AccountViewController
{
public:
    static constexpr int kBackTag = 501;
    static constexpr int kPreviousTag = 502;
    static constexpr int kNextTag = 504;

    explicit GalleryVC(QObject *parent = nullptr);

    void setImagesArray(const QList<QImage> &images) { m_imagesArray = images; }
    void setIndex(int index) { m_index = index; }
    int index() const { return m_state.index(); }

    void btnClicked(int tag);
    void previous();
    void next();

    BarButtonItem *btnPrevious() const { return m_btnPrevious; }
    BarButtonItem *btnNext() const { return m_btnNext; }
    Label *lblCount() const { return m_lblCount; }
    GalleryCollectionViewCell *page() const { return m_page; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void showImages();
    void scrollItem(int index);

    QList<QImage> m_imagesArray;
    int m_index = 0;
    GalleryState m_state { 0, 0 };
    Toolbar *m_toolBar = nullptr;
    Label *m_lblCount = nullptr;
    GalleryCollectionViewCell *m_page = nullptr;
    BarButtonItem *m_btnPrevious = nullptr;
    BarButtonItem *m_btnNext = nullptr;
};
