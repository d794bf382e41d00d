/*
 * A modal dialog that lets the user choose the player to sign for, choose a marker or type a name.
 * It builds its title, message, list and name field with Cancel and Continue once, then
 * updateContent lays them out for the mode given by isPlayerSelection and AppState's
 * isCounterSelection. The view is its own list data source and delegate: the rows come from
 * arrayPlayerName, and chooseRow writes the choice into selectedPlayer, nSelectedIndex and
 * AppState. Continue or Return runs btnNext_click, which checks the name with FullNameRule and
 * then renames, asks for the attention alert or dismisses through the delegate. Set the public
 * fields before calling updateContent.
 */
#include "CustomAlertView.h"

#include "AppState.h"
#include "Button.h"
#include "DocumentTexts.h"
#include "FocusFence.h"
#include "Fonts.h"
#include "FullNameRule.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
#include "TableViewCell.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kBlue(0, 122, 255);
constexpr int kRowHeight = 30;
constexpr int kButtonHeight = 42;
constexpr int kTextSize = 15;
// Room a row keeps beside its text: the insets and the check mark.
constexpr int kRowTextReserve = 60;
// The reuse key shared by the dequeue and by new cells in cellForRow, so a dequeued cell is always
// one of this dialog's rows.
const QString kRowIdentifier = QStringLiteral("CustomAlertRow");

// A null player gives an empty string instead of being dereferenced; selectedPlayer is null after
// the typing row is chosen.
QString nameOf(const ZRDataItem::Ptr &player)
{
    return player ? player->stringProperty(SCRecordKeys::kName) : QString();
}

// One of the two bottom buttons: a bold blue title that turns darker while highlighted;
// updateContent places it.
Button *dialogButton(const QString &title, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setTitle(title);
    button->setTitleColor(kBlue);
    button->setTitleColor(QColor(0, 80, 180), Button::Highlighted);
    button->setFont(Fonts::boldSystem(kTextSize));
    return button;
}

} // namespace

// Only creates and styles the children; nothing is filled or placed until updateContent runs.
CustomAlertView::CustomAlertView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomAlertView"));
    m_fence = new FocusFence(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("customAlertTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Fonts::boldSystem(kTextSize));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, kBlue);
    m_title->setPalette(titlePalette);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("customAlertMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setWordWrap(true);
    m_message->setFont(Fonts::system(kTextSize));
    QPalette messagePalette = m_message->palette();
    messagePalette.setColor(QPalette::WindowText, Qt::black);
    m_message->setPalette(messagePalette);

    m_list = new TableView(this);
    m_list->setObjectName(QStringLiteral("customAlertList"));
    m_list->setRowHeight(kRowHeight);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("TableView { border: 1px solid rgb(0,122,255); }"));
    m_list->setDataSource(this);
    m_list->setDelegate(this);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("customAlertNameBox"));
    m_box->setAutoFillBackground(true);
    m_box->setStyleSheet(QStringLiteral("#customAlertNameBox { background: white; border: 1px solid "
                                        "rgb(0,122,255); }"));
    m_field = new QLineEdit(m_box);
    m_field->setObjectName(QStringLiteral("customAlertNameField"));
    m_field->setFont(Fonts::system(kTextSize));
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_field->setInputMethodHints(Qt::ImhNoPredictiveText);
    // Return in the name field acts as Continue.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { btnNext_click(); });

    m_cancel = dialogButton(DocumentTexts::text(QStringLiteral("131-ButtonCANCEL")), this);
    m_cancel->setObjectName(QStringLiteral("customAlertCancel"));
    connect(m_cancel, &Button::clicked, this, [this] { btnCancel_click(); });
    m_continue = dialogButton(DocumentTexts::text(QStringLiteral("3495-ButtonContinue")), this);
    m_continue->setObjectName(QStringLiteral("customAlertContinue"));
    connect(m_continue, &Button::clicked, this, [this] { btnNext_click(); });

    // With a parent, the dialog covers it and watches its events, so eventFilter can lay out again
    // on every resize.
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

// Marker mode is read live from AppState, so it ends when btnNext_click clears isCounterSelection;
// player selection wins when both are set.
bool CustomAlertView::isMarkerList() const
{
    return !isPlayerSelection && AppState::shared().isCounterSelection;
}

bool CustomAlertView::showsList() const
{
    return isPlayerSelection || isMarkerList();
}

// Stacks the parts from a tenth of the height down. Example: height 600 and width 320 put the
// title at y 60, and the message at y 105, 270 wide and at most 500 high.
void CustomAlertView::updateContent()
{
    const AppState &state = AppState::shared();
    const int w = width();
    const int ht = height();
    m_title->setText(sTitle);
    m_message->setText(sMessage);
    const int titleTop = ht / 10;
    m_title->setGeometry(30, titleTop, std::max(0, w - 60), 30);
    const int messageHeight = std::min(500, std::max(0, m_message->heightForWidth(std::max(1, w - 50))));
    m_message->setGeometry(25, m_title->geometry().bottom() + 1 + 15, std::max(0, w - 50), messageHeight);
    const int top = m_message->geometry().bottom() + 1 + 15;

    int contentHeight = 0;
    if (showsList()) {
        m_box->hide();
        m_list->show();
        const int rows = numberOfRows(m_list);
        // The scroll bar is off, so the list is exactly as tall as its rows: three players in
        // marker mode give four rows, 120 pixels.
        m_list->setGeometry(25, top, std::max(0, w - 50), rows * kRowHeight);
        m_list->reloadData();
        // A single player is chosen before any tap.
        if (arrayPlayerName.size() == 1 && m_checkedRow < 0)
            chooseRow(0);
        // The arrow keys go through the rows, Space or Return chooses one.
        m_fence->takeKeys(m_list);
        contentHeight = top + rows * kRowHeight + 30;
    } else {
        m_list->hide();
        m_box->show();
        m_box->setGeometry(25, top, std::max(0, w - 50), 25);
        m_field->setGeometry(4, 2, std::max(0, m_box->width() - 8), 21);
        // For a player's own signature the chosen player's name is offered for editing; otherwise
        // it is the marker's name so far from AppState.
        m_field->setText(state.isPlayerSignature ? nameOf(selectedPlayer) : state.sSelectedCounter);
        m_fence->takeKeys(m_field);
        contentHeight = top + 25 + 30;
    }
    const int buttonTop = contentHeight + 5;
    // With width 320, Cancel starts at x 10 and is 150 wide, and Continue starts at x 155 and is
    // 155 wide.
    m_cancel->setGeometry(10, buttonTop, (w - 20) / 2, kButtonHeight);
    m_continue->setGeometry((w - 10) / 2, buttonTop, (w - 10) / 2, kButtonHeight);
    m_separatorY = contentHeight;
    // Both lists and typing a marker's name get the grey tint and a full-width separator; only
    // typing a player's own name stays light.
    m_darkBackground = showsList() || !state.isPlayerSignature;
    m_panelTop = titleTop - 10;
    m_panelBottom = buttonTop + kButtonHeight;
    update();
}

// A chosen-player check with no chosen player tests an empty name.
bool CustomAlertView::checkNameEdited(bool chosenPlayer) const
{
    return FullNameRule::passes(chosenPlayer ? nameOf(selectedPlayer) : m_field->text());
}

// In player selection nothing happens without a chosen player. In marker mode the typing row
// dismisses with no name check. In the field, empty text does nothing. A failing name in player
// selection or in a player's own field shows the attention alert and then dismisses, while a
// failing marker name keeps the field open.
void CustomAlertView::btnNext_click()
{
    AppState &state = AppState::shared();
    if (isPlayerSelection) {
        if (!selectedPlayer)
            return;
        if (checkNameEdited(true)) {
            // Cleared before the dismissal, so the mode the delegate reads then is no longer
            // player selection.
            isPlayerSelection = false;
            delayDismiss();
        } else {
            if (delegate)
                delegate->shouldDisplayAttentionAlert();
            m_field->clearFocus();
            delayDismiss();
        }
    } else if (isMarkerList()) {
        // The row after the last player is the typing row.
        if (nSelectedIndex == int(arrayPlayerName.size())) {
            delayDismiss();
        } else if (checkNameEdited(true)) {
            state.isCounterSelection = false;
            delayDismiss();
        } else {
            m_field->clearFocus();
            delayDismiss();
            if (delegate)
                delegate->shouldDisplayAttentionAlert();
        }
    } else {
        if (m_field->text().isEmpty())
            return;
        if (checkNameEdited(false)) {
            submitContent(false);
        } else if (!state.isPlayerSignature) {
            // A card goes to the club only with its marker's full name: the
            // entry stays, with what was typed, until a name passes.
            if (delegate)
                delegate->shouldDisplayAttentionAlert();
        } else {
            if (delegate)
                delegate->shouldDisplayAttentionAlert();
            m_field->clearFocus();
            delayDismiss();
        }
    }
}

void CustomAlertView::btnCancel_click()
{
    if (delegate)
        delegate->dismissAlertViewOnCancel();
}

// Only stores typed names: with chosenPlayer true it returns at once. The typed text renames the
// chosen player, if any; for a marker it also becomes AppState's sSelectedCounter and
// sCounterName. The field is cleared before the delegate is told.
void CustomAlertView::submitContent(bool chosenPlayer)
{
    if (chosenPlayer)
        return;
    AppState &state = AppState::shared();
    const QString typed = m_field->text();
    if (state.isPlayerSignature) {
        if (selectedPlayer)
            renamePlayer(selectedPlayer, typed);
        m_field->clear();
        delayDismiss();
        return;
    }
    if (selectedPlayer)
        renamePlayer(selectedPlayer, typed);
    state.sSelectedCounter = typed;
    sCounterName = typed;
    m_field->clear();
    delayDismiss();
}

// Every call updates the favourites. The round's player is found by identity or by an equal index
// property, and its position in round.players() is passed to the round. Only the first match is
// renamed, and a player not in the round keeps its old name property.
void CustomAlertView::renamePlayer(const ZRDataItem::Ptr &player, const QString &name)
{
    // The favourite is found by the old name, so it goes first.
    SCPlayerFavoritesDC::sharedInstanceOf().updatePlayerName(player, name);
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const ZRDataItem::List players = round.players();
    for (size_t i = 0; i < players.size(); ++i) {
        const bool same = players.at(i) == player
            || (player->hasProperty(SCRecordKeys::kIndex)
                && players.at(i)->integerProperty(SCRecordKeys::kIndex)
                    == player->integerProperty(SCRecordKeys::kIndex));
        if (same) {
            round.updatePlayerName(name, qint64(i));
            player->addStringProperty(SCRecordKeys::kName, name);
            return;
        }
    }
}

// Tells the delegate at once; with no delegate the dialog stays.
void CustomAlertView::delayDismiss()
{
    if (delegate)
        delegate->dismissAlertViewOnNext();
}

// Player selection lists only the players; marker mode adds the typing row at the end, so two
// players give three rows.
int CustomAlertView::numberOfRows(TableView *)
{
    return int(arrayPlayerName.size()) + (isPlayerSelection ? 0 : 1);
}

// Rows past the players show the enter-name text from DocumentTexts. The check mark is set from
// m_checkedRow on every call, so a reused cell never keeps an old mark.
TableViewCell *CustomAlertView::cellForRow(TableView *table, int row)
{
    TableViewCell *cell = table->dequeueReusableCell(kRowIdentifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, kRowIdentifier);
    cell->textLabel()->setFont(Fonts::system(kTextSize));
    const QString rowText = row < int(arrayPlayerName.size())
        ? nameOf(arrayPlayerName.at(size_t(row)))
        : DocumentTexts::text(QStringLiteral("3744-TextEnterName"));
    // A long name ends in "…" before the check mark's place.
    cell->textLabel()->setText(
        QFontMetrics(Fonts::system(kTextSize))
            .elidedText(rowText, Qt::ElideRight, std::max(0, table->width() - kRowTextReserve)));
    // With a list 300 wide, a name is cut to 240 pixels.
    cell->setAccessoryType(
        row == m_checkedRow ? TableViewCell::Accessory::Checkmark : TableViewCell::Accessory::None);
    return cell;
}

void CustomAlertView::didSelectRow(TableView *table, int row)
{
    chooseRow(row);
    // The selection highlight goes at once; only the check mark shows the choice.
    table->deselectRow(row, true);
}

// Out-of-range rows are ignored. The row becomes both m_checkedRow and nSelectedIndex. A player
// row also sets selectedPlayer and, unless it is a player's own signature, the marker name in
// AppState. The visible cells then get their marks in place without a reload.
void CustomAlertView::chooseRow(int row)
{
    if (row < 0 || row >= numberOfRows(m_list))
        return;
    AppState &state = AppState::shared();
    m_checkedRow = row;
    nSelectedIndex = row;
    if (row == int(arrayPlayerName.size())) {
        // The row to type a name instead.
        state.sSelectedCounter.clear();
        selectedPlayer.reset();
    } else {
        selectedPlayer = arrayPlayerName.at(size_t(row));
        if (!state.isPlayerSignature)
            state.sSelectedCounter = nameOf(selectedPlayer);
    }
    for (int shown = 0; shown < numberOfRows(m_list); ++shown) {
        if (TableViewCell *cell = m_list->cellForRow(shown))
            cell->setAccessoryType(
                shown == m_checkedRow ? TableViewCell::Accessory::Checkmark : TableViewCell::Accessory::None);
    }
}

// Follows each resize of the parent and lays out again, then passes the event on to the base
// filter.
bool CustomAlertView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        updateContent();
    }
    return QWidget::eventFilter(watched, event);
}

void CustomAlertView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time it shows, the keys go back to the list or the field, by mode.
    m_fence->takeKeys(showsList() ? static_cast<QWidget *>(m_list) : m_field);
}

bool CustomAlertView::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go to the fence, which keeps the keys on this dialog.
    return m_fence->focusNextPrevChild(next);
}

// Draws the backdrop in two layers (the grey tint only when dark, then black at 0.3), then the
// light rounded panel from m_panelTop to m_panelBottom. It adds a line across at m_separatorY and
// one down the middle between the buttons; when light, the line across is at most 310 wide.
void CustomAlertView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_darkBackground ? QColor(64, 64, 64, 110) : QColor(0, 0, 0, 0));
    p.fillRect(rect(), QColor(0, 0, 0, 77)); // the backdrop at 0.3
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(248, 248, 248));
    p.drawRoundedRect(QRectF(5, m_panelTop, width() - 10, m_panelBottom - m_panelTop), 12, 12);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(200, 200, 200));
    const int lineWidth = m_darkBackground ? width() - 10 : std::min(310, width() - 10);
    p.drawLine(5, m_separatorY, 5 + lineWidth, m_separatorY);
    p.drawLine(width() / 2, m_separatorY, width() / 2, m_panelBottom);
}

// Presses that miss every child are taken here, so they do not reach the screen below.
void CustomAlertView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
