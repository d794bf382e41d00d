/*
 * Makes new, parentless buttons from named background pictures. buttonWithTitle sets the title,
 * title colour and the pictures for the three states, with caps of 7 and 0. The coloured variants
 * pass fixed picture names and the 106 x 40 frame, and the titled overloads then replace the
 * title. Back buttons take a single picture without caps.
 */
#include "ZRButtonFactory.h"

#include "Button.h"
#include "Image.h"

namespace {

// This is the frame shared by every coloured button, placed at the origin.
const QRect kColouredFrame(0, 0, 106, 40);

} // namespace

Button *ZRButtonFactory::buttonWithTitle(const QString &title, std::function<void()> action,
    const QRect &frame, const QString &image, const QString &imagePressed, const QString &imageSelected,
    bool darkTextColor)
{
    auto *button = new Button;
    button->setGeometry(frame);
    button->setTitle(title, Button::Normal);
    button->setTitleColor(darkTextColor ? Qt::black : Qt::white, Button::Normal);
    // The caps 7 and 0 keep the leftmost 7 points of each picture unstretched.
    button->setBackgroundImage(Image::named(image), Button::Normal, 7, 0);
    button->setBackgroundImage(Image::named(imagePressed), Button::Highlighted, 7, 0);
    button->setBackgroundImage(Image::named(imageSelected), Button::Selected, 7, 0);
    // With the button as the context, the action is disconnected when the button is destroyed. An
    // empty action connects nothing.
    if (action)
        QObject::connect(button, &Button::clicked, button, std::move(action));
    // A transparent background leaves only the pictures visible.
    button->setBackgroundColor(Qt::transparent);
    return button;
}

Button *ZRButtonFactory::customButton(const QString &image, const QRect &frame)
{
    // The same picture is used for all three states, so presses and selection show no change.
    return buttonWithTitle(QString(), {}, frame, image, image, image, false);
}

Button *ZRButtonFactory::blackButton(const QRect &frame)
{
    return buttonWithTitle(QString(), {}, frame, QStringLiteral("ZRButtonBlack.png"),
        QStringLiteral("ZRButtonBlackPressed.png"), QStringLiteral("ZRButtonBlue.png"), false);
}

Button *ZRButtonFactory::redButton()
{
    return buttonWithTitle(QStringLiteral("Gray"), {}, kColouredFrame, QStringLiteral("ZRButtonRed1.png"),
        QStringLiteral("ZRButtonOrangePressed.png"), QStringLiteral("ZRButtonGray.png"), false);
}

Button *ZRButtonFactory::darkRedButton()
{
    return buttonWithTitle(QStringLiteral("Gray"), {}, kColouredFrame, QStringLiteral("ZRButtonRedDark.png"),
        QStringLiteral("ZRButtonRed1.png"), QStringLiteral("ZRButtonGray.png"), false);
}

Button *ZRButtonFactory::greenButton()
{
    return buttonWithTitle(QStringLiteral("Gray"), {}, kColouredFrame, QStringLiteral("ZRButtonGreen.png"),
        QStringLiteral("ZRButtonGreenPressed.png"), QStringLiteral("ZRButtonBlue.png"), false);
}

Button *ZRButtonFactory::orangeButton()
{
    return buttonWithTitle(QStringLiteral("Gray"), {}, kColouredFrame, QStringLiteral("ZRButtonOrange.png"),
        QStringLiteral("ZRButtonOrangePressed.png"), QStringLiteral("ZRButtonGray.png"), false);
}

Button *ZRButtonFactory::blueButton()
{
    return buttonWithTitle(QStringLiteral("Red"), {}, kColouredFrame, QStringLiteral("ZRButtonBlue.png"),
        QStringLiteral("ZRButtonBluePressed.png"), QStringLiteral("ZRButtonBlue.png"), false);
}

Button *ZRButtonFactory::grayButton()
{
    return buttonWithTitle(QStringLiteral("Red"), {}, kColouredFrame, QStringLiteral("ZRButtonGray.png"),
        QStringLiteral("ZRButtonGrayPressed.png"), QStringLiteral("ZRButtonBlue.png"), false);
}

Button *ZRButtonFactory::greenButton(const QString &title)
{
    Button *button = greenButton();
    // Only the normal-state title is replaced.
    button->setTitle(title, Button::Normal);
    return button;
}

Button *ZRButtonFactory::blueButton(const QString &title)
{
    Button *button = blueButton();
    button->setTitle(title, Button::Normal);
    return button;
}

Button *ZRButtonFactory::customBackButton(const QString &image)
{
    auto *button = new Button;
    // The empty frame leaves the size to whoever places the button.
    button->setGeometry(QRect());
    button->setBackgroundImage(Image::named(image), Button::Normal);
    return button;
}

Button *ZRButtonFactory::blackBackButton()
{
    return customBackButton(QStringLiteral("ZRBackButtonBlack.png"));
}
