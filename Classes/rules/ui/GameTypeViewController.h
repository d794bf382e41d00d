#pragma once

#include "ButtonView.h"
#include "DatabaseFactoryMessageProtocol.h"
#include "ViewController.h"

#include <QFont>
#include <QPointer>
#include <QUrl>

class Button;
class QLabel;

// The rules tab's root: stroke play, match play, the relief finder and a
// fourth button (the rule videos in the 2019 edition, the rule-changes page
// in the 2023 edition), the edition label, a settings button where the app
// offers only the rules, and a news button that the date test retired.
// Every appearance reopens the content store; in the 2023 edition the
// content is fetched again under the progress overlay. The three rule-book
// buttons take their touches through a touch view laid over each, tagged 1
// to 3. Main thread only.
class GameTypeViewController : public ViewController,
                               public DatabaseFactoryMessageProtocol,
                               public ButtonViewTarget
{
    Q_OBJECT

public:
    explicit GameTypeViewController(QObject *parent = nullptr);
    ~GameTypeViewController() override;

    // The button font made small enough for a title to fit the width
    // (down to 14 px).
    static QFont fittedFont(const QFont &font, const QString &title, int width);

    int module() const { return m_module; }
    void setModule(int module) { m_module = module; }

    // Routes by the sender's tag: 1 stroke, 2 match, 3 relief.
    void buttonClick(ButtonView *sender) override;
    void buttonClick(int tag);
    void setStroke();
    void setMatch();
    void showRelief();
    void showVideo();
    void showSettings();
    void showNews();
    void applyUI();
    void setRulesTitle();
    void performViewDidAppear();
    void showInfoView(bool flag) override { }
    // On or before 2016-07-31 (by the app's clock).
    static bool checkValidDateforAlert();
    // The page "Rule Changes 2023" opens: the setting rules/changes_url,
    // else the address in the localised texts.
    static QUrl ruleChangesAddress();

    Button *buttonStroke() const { return m_buttonStroke; }
    Button *buttonMatch() const { return m_buttonMatch; }
    Button *buttonRelief() const { return m_buttonRelief; }
    Button *buttonVideo() const { return m_buttonVideo; }
    // The touch view over the rule-book button of that tag (1 to 3).
    ButtonView *touchView(int tag) const;
    QLabel *versionLabel() const { return m_versionLabel; }
    // The picture names the buttons show now (tests).
    QString reliefPicture() const { return m_reliefPicture; }
    QString videoPicture() const { return m_videoPicture; }
    int continuationCount() const { return m_continuations; }
    bool isOverlayShown() const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    // Opens the store of the module anew and refreshes the 2023 content.
    void reopenContent();
    void showLoadingView();
    void hideLoadingView();
    void addNewsButton();

    int m_module = 0;
    Button *m_buttonStroke = nullptr;
    Button *m_buttonMatch = nullptr;
    Button *m_buttonRelief = nullptr;
    Button *m_buttonVideo = nullptr;
    QLabel *m_versionLabel = nullptr;
    QString m_reliefPicture;
    QString m_videoPicture;
    bool m_hasNewsButton = false;
    bool m_shownOnce = false;
    int m_continuations = 0;
};
