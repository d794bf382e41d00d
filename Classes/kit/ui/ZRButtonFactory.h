#pragma once

#include <QRect>
#include <QString>

#include <functional>

class Button;
class QWidget;

// Push buttons on stretchable background pictures (left cap 7): coloured
// 106 x 40 buttons at the origin, a black one with a given frame, and back
// buttons. Every button is new and belongs to the caller. Main thread only.
class ZRButtonFactory
{
public:
    static Button *customButton(const QString &image, const QRect &frame);
    static Button *blackButton(const QRect &frame);
    static Button *redButton();
    static Button *darkRedButton();
    static Button *greenButton();
    static Button *orangeButton();
    static Button *blueButton();
    static Button *grayButton();
    static Button *greenButton(const QString &title);
    static Button *blueButton(const QString &title);
    static Button *customBackButton(const QString &image);
    static Button *blackBackButton();
    // Pictures for the normal, pressed and selected states; white title
    // unless darkTextColor; the action runs on a tap when given.
    static Button *buttonWithTitle(const QString &title, std::function<void()> action, const QRect &frame,
        const QString &image, const QString &imagePressed, const QString &imageSelected, bool darkTextColor);
};
