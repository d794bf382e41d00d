#pragma once

#include "TableView.h"
#include "ZRDataItem.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class Button;
class FocusFence;

class CustomAlertDelegate
{
public:
    virtual ~CustomAlertDelegate() = default;
    // A name failed the full-name rule.
    virtual void shouldDisplayAttentionAlert() = 0;
    virtual void dismissAlertViewOnCancel() = 0;
    // The dialog is done; the signing screen routes on from its mode.
    virtual void dismissAlertViewOnNext() = 0;
};

// The signing dialog over the whole signing screen. Three modes: choosing
// the player to sign for (a list), choosing the marker from the round's
// other players (a list with a last row to type a name instead) and typing a
// name (a field). It holds the full-name rule and renames a player in the
// favourite players and in the active round when a full name is typed for
// him or her. The marker modes follow the signing flags of AppState. The
// keys stay on it while it shows. Main thread only.
class CustomAlertView : public QWidget, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    explicit CustomAlertView(QWidget *parent);

    CustomAlertDelegate *delegate = nullptr; // not owned
    bool isPlayerSelection = false;
    ZRDataItem::List arrayPlayerName;
    QString sTitle;
    QString sMessage;
    ZRDataItem::Ptr selectedPlayer;
    int nSelectedIndex = 0;
    QString sCounterName;

    // Lays the dialog out for its mode; the field starts with the chosen
    // player's name (player's turn) or the marker's name so far.
    void updateContent();
    void btnNext_click();
    void btnCancel_click();
    // YES: the chosen player's name; NO: the typed text.
    bool checkNameEdited(bool chosenPlayer) const;
    void submitContent(bool chosenPlayer);
    void delayDismiss();

    // Whether the dialog shows the list (the field otherwise), and which mode.
    bool showsList() const;
    bool isMarkerList() const;
    TableView *playerList() const { return m_list; }
    QLineEdit *nameField() const { return m_field; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    Button *continueButton() const { return m_continue; }
    Button *cancelButton() const { return m_cancel; }
    // The row with the check mark, or -1.
    int checkedRow() const { return m_checkedRow; }

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    bool canEditRow(TableView *, int) override { return false; }
    void didSelectRow(TableView *table, int row) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void chooseRow(int row);
    void renamePlayer(const ZRDataItem::Ptr &player, const QString &name);

    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    TableView *m_list = nullptr;
    QWidget *m_box = nullptr;
    QLineEdit *m_field = nullptr;
    Button *m_cancel = nullptr;
    Button *m_continue = nullptr;
    FocusFence *m_fence = nullptr;
    int m_checkedRow = -1;
    int m_panelTop = 0;
    int m_panelBottom = 0;
    int m_separatorY = 0;
    bool m_darkBackground = false;
};
