#include "AlertController.h"

#include "FocusMarkedButton.h"
#include "Fonts.h"
#include "KeyboardUse.h"
#include "MainQueue.h"
#include "ResizeWatcher.h"
#include "Window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dimmed backdrop of an alert; it swallows touches, and takes Return
// and Escape (also when a field of the alert has the focus). It takes the
// focus while it shows; when it goes, the presentation gives the focus back
// to the control that had it before. Tab and the arrow keys that no control
// of the alert used move the focus among the alert's own controls, never to
// the screen beneath.
class Backdrop : public QWidget
{
public:
    std::function<void(int key)> keyPressed;
    // Forward or back; from no control of the alert to the first one, or
    // (fromNoneToLast) to the last.
    std::function<void(bool forward, bool fromNoneToLast)> moveFocus;

    Backdrop() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 100));
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // A popup's reason: the control beneath keeps its focus mark.
        if (!isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::PopupFocusReason);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if (keyPressed && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
            keyPressed(key);
            return;
        }
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // The first arrow, whichever, frames the first control.
        if (moveFocus && plain && (key == Qt::Key_Up || key == Qt::Key_Left)) {
            moveFocus(false, false);
            return;
        }
        if (moveFocus && plain && (key == Qt::Key_Down || key == Qt::Key_Right)) {
            moveFocus(true, false);
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // Tab and Shift+Tab on the backdrop or on any control of the alert
    // (Qt asks the parents up to the window).
    bool focusNextPrevChild(bool next) override
    {
        if (!moveFocus)
            return QWidget::focusNextPrevChild(next);
        moveFocus(next, !next);
        return true;
    }
};

QPushButton *makeButton(const AlertAction &action, QWidget *parent)
{
    auto *button = new FocusMarkedButton<QPushButton>(action.title, parent);
    button->setFlat(true);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(action.style == AlertAction::Style::Cancel ? Fonts::boldSystem(17) : Fonts::system(17));
    const QString color = action.style == AlertAction::Style::Destructive ? QStringLiteral("rgb(255,59,48)")
                                                                          : QStringLiteral("rgb(0,122,255)");
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; border-top: 1px solid rgb(220,220,224);"
                       " background: transparent; } QPushButton:pressed { background: rgb(230,230,230); }")
            .arg(color));
    return button;
}

// Long unbroken runs (a file's path, an address, an encoded request) get
// break chances, so that they wrap inside the alert instead of running
// past its edge: after a separator once the run is long, and after any
// character before it grows wider than the narrowest text the alert has.
QString withBreakChances(const QString &text, const QFont &font)
{
    constexpr int kLongRunWidth = 110;
    constexpr int kLongestRunWidth = 190;
    const QFontMetrics metrics(font);
    QString result;
    result.reserve(text.size() + text.size() / 16 + 1);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        result.append(c);
        if (c.isHighSurrogate() || c.isMark())
            continue; // measured with the character it belongs to
        if (c.isSpace() || c == QChar(0x200B)) {
            run = 0;
            continue;
        }
        const qsizetype start = i > 0 && (text.at(i).isLowSurrogate()) ? i - 1 : i;
        run += metrics.horizontalAdvance(text.mid(start, i - start + 1));
        // Never inside a surrogate pair or before a combining mark.
        if (i + 1 >= text.size() || text.at(i + 1).isLowSurrogate() || text.at(i + 1).isMark()
            || text.at(i + 1).isSpace())
            continue;
        const int next = metrics.horizontalAdvance(text.at(i + 1));
        const bool separator = c == u'/' || c == u'\\' || c == u'-' || c == u'_' || c == u'.' || c == u'@'
            || c == u'&' || c == u'=' || c == u',';
        if ((run >= kLongRunWidth && separator) || run + next > kLongestRunWidth) {
            result.append(QChar(0x200B));
            run = 0;
        }
    }
    return result;
}

} // namespace

AlertController::AlertController(const QString &title, const QString &message, Style style, QObject *parent)
    : ViewController(parent)
    , m_title(title)
    , m_message(message)
    , m_style(style)
{
    setModalPresentationStyle(PresentationStyle::OverFullScreen);
}

void AlertController::addAction(const AlertAction &action)
{
    m_actions.append(action);
}

void AlertController::addAction(const QString &title, AlertAction::Style style, std::function<void()> handler)
{
    addAction(AlertAction { title, style, std::move(handler) });
}

void AlertController::setMessage(const QString &message)
{
    m_message = message;
    if (!m_messageLabel)
        return;
    m_messageLabel->setText(withBreakChances(message, m_messageLabel->font()));
    if (m_relayout)
        m_relayout();
}

void AlertController::addTextField(const std::function<void(QLineEdit *)> &configure)
{
    m_fieldSetups.append(configure);
}

void AlertController::setPreferredAction(int addedIndex)
{
    m_preferred = addedIndex;
}

QList<int> AlertController::orderedIndexes() const
{
    QList<int> result;
    QList<int> cancels;
    const auto style = [this](int i) { return m_actions.at(i).style; };
    if (m_style == Style::ActionSheet) {
        for (int i = 0; i < m_actions.size(); ++i) {
            if (style(i) == AlertAction::Style::Destructive)
                result.append(i);
        }
        for (int i = 0; i < m_actions.size(); ++i) {
            if (style(i) == AlertAction::Style::Default)
                result.append(i);
            else if (style(i) == AlertAction::Style::Cancel)
                cancels.append(i);
        }
        return result + cancels;
    }
    for (int i = 0; i < m_actions.size(); ++i) {
        if (style(i) == AlertAction::Style::Cancel)
            cancels.append(i);
        else
            result.append(i);
    }
    if (m_actions.size() == 2 && !cancels.isEmpty())
        return cancels + result;
    return result + cancels;
}

QList<AlertAction> AlertController::ordered() const
{
    QList<AlertAction> result;
    for (const int i : orderedIndexes())
        result.append(m_actions.at(i));
    return result;
}

QList<QPushButton *> AlertController::buttons() const
{
    QList<QPushButton *> result;
    for (const QPointer<QPushButton> &button : m_buttons) {
        if (button)
            result.append(button);
    }
    return result;
}

void AlertController::moveFocus(bool forward, bool fromNoneToLast)
{
    QList<QWidget *> controls;
    for (QLineEdit *field : std::as_const(m_fields)) {
        if (field->isVisible() && field->isEnabled())
            controls.append(field);
    }
    for (QPushButton *button : buttons()) {
        if (button->isVisible() && button->isEnabled())
            controls.append(button);
    }
    if (controls.isEmpty())
        return;
    const qsizetype at = controls.indexOf(QApplication::focusWidget());
    qsizetype next = 0;
    if (at >= 0)
        next = (at + (forward ? 1 : controls.size() - 1)) % controls.size();
    else if (fromNoneToLast)
        next = controls.size() - 1;
    // A reason that shows the keyboard's frame on the control.
    controls.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

QStringList AlertController::buttonTitles() const
{
    QStringList titles;
    for (const AlertAction &action : ordered())
        titles.append(action.title);
    return titles;
}

int AlertController::cancelButtonIndex() const
{
    const auto actions = ordered();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i).style == AlertAction::Style::Cancel)
            return i;
    }
    return -1;
}

int AlertController::destructiveButtonIndex() const
{
    const auto actions = ordered();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i).style == AlertAction::Style::Destructive)
            return i;
    }
    return -1;
}

void AlertController::tapButton(int index, bool animated)
{
    if (m_done)
        return;
    m_done = true;
    const auto actions = ordered();
    std::function<void()> handler;
    if (index >= 0 && index < actions.size())
        handler = actions.at(index).handler;
    Q_EMIT buttonTapped(index);
    dismissViewController(animated, handler);
}

void AlertController::dismissAfter(double seconds)
{
    // On the main queue's clock, which tests can move by hand.
    const QPointer<AlertController> self(this);
    MainQueue::after(seconds, [self] {
        if (self)
            self->tapButton(0);
    });
}

bool AlertController::presentOnTop(bool animated)
{
    Window *window = Window::keyWindow();
    ViewController *top = window ? window->topMostViewController() : nullptr;
    return top && top->presentViewController(this, animated);
}

void AlertController::loadView()
{
    auto *backdrop = new Backdrop;
    auto *box = new QWidget(backdrop);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setStyleSheet(QStringLiteral("#alertBox { background: rgb(248,248,248); border-radius: 13px; }"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);

    // Title, message and fields scroll when they are taller than the room
    // the window leaves above the buttons; the buttons always show.
    auto *scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("alertScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #alertContent { background: transparent; }"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("alertContent"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 10);
    // The content is as wide as the box: a word wider than that is cut,
    // never a reason to scroll.
    contentLayout->setSizeConstraint(QLayout::SetNoConstraint);
    contentLayout->setSpacing(6);
    if (!m_title.isEmpty()) {
        auto *title = new QLabel(content);
        title->setObjectName(QStringLiteral("alertTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(m_style == Style::Alert ? Fonts::boldSystem(17) : Fonts::boldSystem(13));
        title->setText(withBreakChances(m_title, title->font()));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        contentLayout->addWidget(title);
    }
    if (!m_message.isEmpty()) {
        auto *message = new QLabel(content);
        message->setObjectName(QStringLiteral("alertMessage"));
        // Messages may quote a server or a file: shown as written.
        message->setTextFormat(Qt::PlainText);
        message->setFont(Fonts::system(13));
        message->setText(withBreakChances(m_message, message->font()));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        contentLayout->addWidget(message);
        m_messageLabel = message;
    }
    for (const auto &setup : m_fieldSetups) {
        auto *field = new QLineEdit(content);
        field->setFont(Fonts::system(13));
        if (setup)
            setup(field);
        contentLayout->addWidget(field);
        m_fields.append(field);
    }
    scroll->setWidget(content);
    boxLayout->addWidget(scroll);

    const auto actions = ordered();
    const int preferred = int(orderedIndexes().indexOf(m_preferred));
    const bool sideBySide = m_style == Style::Alert && actions.size() == 2;
    auto *buttonRow = new QWidget(box);
    QBoxLayout *buttons
        = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(buttonRow)) : new QVBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    for (int i = 0; i < actions.size(); ++i) {
        QPushButton *button = makeButton(actions.at(i), buttonRow);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        if (i == preferred)
            button->setFont(Fonts::boldSystem(17));
        m_buttons.append(button);
        connect(button, &QPushButton::clicked, this, [this, i] { tapButton(i); });
        buttons->addWidget(button);
    }
    boxLayout->addWidget(buttonRow);

    // Placed by hand: a wrapped text's height depends on the box's width,
    // which a layout with centred items does not pass down.
    const bool alert = m_style == Style::Alert;
    const auto place = [box, scroll, content, buttonRow, alert](const QRect &area) {
        const int margin = 8;
        const int width = alert ? std::min(270, area.width() - 2 * margin) : area.width() - 2 * margin;
        const int buttonsHeight = buttonRow->layout()->count() ? buttonRow->sizeHint().height() : 0;
        const int room = std::max(0, area.height() - 2 * margin - buttonsHeight);
        // Without a wrapped text the layout has no height for a width (-1):
        // fields alone take their own height, nothing at all takes none.
        QLayout *texts = content->layout();
        int wanted = texts->count() ? texts->totalHeightForWidth(width) : 0;
        if (wanted < 0)
            wanted = texts->totalSizeHint().height();
        // A scroll bar only when the text does not fit: one that came and
        // went would narrow the text and make it a line taller.
        const bool fits = wanted <= room;
        scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        scroll->setFixedHeight(fits ? wanted : room);
        const int height = scroll->height() + buttonsHeight;
        const int x = (area.width() - width) / 2;
        const int y = alert ? (area.height() - height) / 2 : area.height() - margin - height;
        box->setGeometry(x, std::max(margin, y), width, height);
    };
    ResizeWatcher::watch(backdrop, box, [backdrop, place](const QRect &) { place(backdrop->rect()); });
    place(backdrop->rect());
    m_relayout = [backdrop = QPointer<QWidget>(backdrop), place] {
        if (backdrop)
            place(backdrop->rect());
    };
    backdrop->keyPressed = [this](int key) { pressByKey(key); };
    backdrop->moveFocus = [this](bool forward, bool fromNoneToLast) { moveFocus(forward, fromNoneToLast); };
    setView(backdrop);
}

bool AlertController::pressByKey(int key)
{
    // Return presses the preferred button or the first button that is not
    // the cancel button. Escape
    // presses the cancel button, the only button, or else the first button
    // that only closes the alert (an "OK" beside a "Next"), never one that
    // does something.
    const QList<AlertAction> buttons = ordered();
    int index = -1;
    if (key == Qt::Key_Escape) {
        index = buttons.size() == 1 ? 0 : cancelButtonIndex();
        for (int i = 0; i < buttons.size() && index < 0; ++i) {
            if (!buttons.at(i).handler)
                index = i;
        }
    } else {
        // A framed button took Return itself; without a frame the
        // preferred button, else the first that is not the cancel button.
        index = int(orderedIndexes().indexOf(m_preferred));
        for (int i = 0; i < buttons.size() && index < 0; ++i) {
            if (buttons.at(i).style != AlertAction::Style::Cancel)
                index = i;
        }
    }
    if (index < 0 || m_done)
        return false;
    tapButton(index);
    return true;
}

bool AlertController::goBackByKey()
{
    return !isAnsweredByOpeningKey() && pressByKey(Qt::Key_Escape);
}

bool AlertController::confirmByKey()
{
    return !isAnsweredByOpeningKey() && pressByKey(Qt::Key_Return);
}

bool AlertController::isAnsweredByOpeningKey()
{
    // Return or Escape in a field goes on to the window after the field
    // acted on it; when that opened this alert, it is not the alert's answer.
    return m_keyWhenShown >= 0 && KeyboardUse::keyPressCount(view()) == m_keyWhenShown;
}

void AlertController::viewWillAppear(bool)
{
    m_keyWhenShown = KeyboardUse::keyPressCount(view());
}

void AlertController::viewDidAppear(bool)
{
    // Only a shown field can take the focus: typing goes into it at once.
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus();
}
