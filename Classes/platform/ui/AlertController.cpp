#include "AlertController.h"

#include "Fonts.h"
#include "MainQueue.h"
#include "Window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dimmed backdrop of an alert; it swallows touches.
class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 100));
    }
};

QPushButton *makeButton(const AlertAction &action, QWidget *parent)
{
    auto *button = new QPushButton(action.title, parent);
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

void AlertController::addTextField(const std::function<void(QLineEdit *)> &configure)
{
    m_fieldSetups.append(configure);
}

QList<AlertAction> AlertController::ordered() const
{
    QList<AlertAction> result;
    QList<AlertAction> cancels;
    if (m_style == Style::ActionSheet) {
        for (const AlertAction &action : m_actions) {
            if (action.style == AlertAction::Style::Destructive)
                result.append(action);
        }
        for (const AlertAction &action : m_actions) {
            if (action.style == AlertAction::Style::Default)
                result.append(action);
            else if (action.style == AlertAction::Style::Cancel)
                cancels.append(action);
        }
        return result + cancels;
    }
    for (const AlertAction &action : m_actions) {
        if (action.style == AlertAction::Style::Cancel)
            cancels.append(action);
        else
            result.append(action);
    }
    if (m_actions.size() == 2 && !cancels.isEmpty())
        return cancels + result;
    return result + cancels;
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
    boxLayout->setContentsMargins(0, 16, 0, 0);
    boxLayout->setSpacing(6);
    if (!m_title.isEmpty()) {
        auto *title = new QLabel(m_title, box);
        title->setObjectName(QStringLiteral("alertTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(m_style == Style::Alert ? Fonts::boldSystem(17) : Fonts::boldSystem(13));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        title->setContentsMargins(16, 0, 16, 0);
        boxLayout->addWidget(title);
    }
    if (!m_message.isEmpty()) {
        auto *message = new QLabel(m_message, box);
        message->setObjectName(QStringLiteral("alertMessage"));
        // Messages may quote a server or a file: shown as written.
        message->setTextFormat(Qt::PlainText);
        message->setFont(Fonts::system(13));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        message->setContentsMargins(16, 0, 16, 0);
        boxLayout->addWidget(message);
    }
    for (const auto &setup : m_fieldSetups) {
        auto *field = new QLineEdit(box);
        field->setFont(Fonts::system(13));
        if (setup)
            setup(field);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 16, 0);
        row->addWidget(field);
        boxLayout->addLayout(row);
        m_fields.append(field);
    }
    boxLayout->addSpacing(10);
    const auto actions = ordered();
    const bool sideBySide = m_style == Style::Alert && actions.size() == 2;
    QBoxLayout *buttons = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    buttons->setSpacing(0);
    for (int i = 0; i < actions.size(); ++i) {
        QPushButton *button = makeButton(actions.at(i), box);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { tapButton(i); });
        buttons->addWidget(button);
    }
    boxLayout->addLayout(buttons);

    auto *outer = new QVBoxLayout(backdrop);
    if (m_style == Style::Alert) {
        box->setFixedWidth(270);
        outer->addStretch(1);
        outer->addWidget(box, 0, Qt::AlignHCenter);
        outer->addStretch(1);
    } else {
        outer->setContentsMargins(8, 8, 8, 8);
        outer->addStretch(1);
        outer->addWidget(box);
    }
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus();
    setView(backdrop);
}
