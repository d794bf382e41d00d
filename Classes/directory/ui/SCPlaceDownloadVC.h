#pragma once

#include "AppViewController.h"
#include "StopToken.h"
#include "ZRDataItem.h"

#include <QPointer>

class Button;
class ImageView;
class Label;
class RowButton;

// An older one-page form of the club screen: the club's logo, name,
// address, telephone, e-mail and web site, each opening the map, the
// dialler, a mail or the in-app browser, and a button that downloads the
// club (it becomes a favourite first) and opens the course choice. A
// favourite club goes straight to the course choice with its stored
// courses. Main thread only.
class SCPlaceDownloadVC : public AppViewController
{
    Q_OBJECT

public:
    explicit SCPlaceDownloadVC(QObject *parent = nullptr);
    ~SCPlaceDownloadVC() override;

    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }
    bool isFavorites() const { return m_isFavorites; }
    void setIsFavorites(bool favorites) { m_isFavorites = favorites; }

    ImageView *thumbnailView();
    Label *placeName();
    RowButton *placeAdressButton();
    RowButton *placeTel();
    RowButton *placeEmail();
    RowButton *placeWeb();
    Button *downloadButton();
    bool isDownloading() const { return m_downloading; }

    void download();
    void phoneCall();
    void openEmail();
    void openWeb();
    void openMap();

Q_SIGNALS:
    // The logo view shows the logo file (or stays empty without one).
    void logoShown();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void applyItem();
    void downloadThumbnail();
    void showLogo();
    void gotoChoosePlace(const ZRDataItem::Ptr &courses);
    RowButton *contactRow(const QString &name);

    int m_callingModule = 1;
    bool m_isFavorites = false;
    bool m_downloading = false;
    bool m_applied = false;
    QPointer<ImageView> m_thumbnail;
    QPointer<Label> m_name;
    QPointer<RowButton> m_address;
    QPointer<RowButton> m_tel;
    QPointer<RowButton> m_email;
    QPointer<RowButton> m_web;
    QPointer<Button> m_download;
    StopSource m_stop;
};
