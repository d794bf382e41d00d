#pragma once

#include "Constraint.h"

#include <QFont>
#include <QSizeF>
#include <QString>

#include <functional>

class Label;
class QWidget;

// Layout equalities made and activated in one call (kept by the anchor
// layout of the view's parent), alerts presented on the top-most screen of
// the key window, and the font a label shrinks to. The second widget of the
// constraint helpers is the view's parent or a sibling. Main thread only.
class UIHelper
{
public:
    static void fullViewConstraintToView(QWidget *view, QWidget *other);
    static void fullWidthConstraintToView(QWidget *view, QWidget *other);
    static void fullHeightConstraintToView(QWidget *view, QWidget *other);
    static void centerConstraintToView(QWidget *view, QWidget *other);
    static Constraint *centerYConstraintToView(QWidget *view, QWidget *other, double constant);
    static Constraint *centerXConstraintToView(QWidget *view, QWidget *other, double constant);
    static void sizeConstraintToView(QWidget *view, const QSizeF &size);
    static void widthConstraintToView(QWidget *view, double width);
    static Constraint *heightConstraintToView(QWidget *view, double height);
    static void topConstraintToView(QWidget *view, const Anchor &anchor, double constant);
    static void bottomConstraintToView(QWidget *view, const Anchor &anchor, double constant);
    static Constraint *leadingConstraintToView(QWidget *view, const Anchor &anchor, double constant);
    static Constraint *trailingConstraintToView(QWidget *view, const Anchor &anchor, double constant);
    // Drops the constraints the view holds (between its children and
    // itself, and its own size) and keeps those its children hold.
    static void clearConstraintWithView(QWidget *view);
    // The constraints a widget holds, wherever they are kept.
    static QList<Constraint *> constraintsHeldBy(QWidget *view);

    // Titles and messages are shown as given; nothing is shown without a
    // key window with a root screen.
    static void showOkAlertWithTitle(const QString &title, const QString &message);
    static void showAlertWithActionHandlerWithTitle(const QString &title, const QString &message,
        const QString &actionTitle, std::function<void()> actionHandler);
    static void showAlertWithTwoActionHandlerWithTitle(const QString &title, const QString &message,
        const QString &actionTitle, const QString &cancelTitle, std::function<void()> actionHandler,
        std::function<void()> cancelHandler);

    // The label's font at the size its text is drawn in once shrunk to fit
    // the label's box (wrapped to its width, within its height), at most
    // its own size and at least that size times its minimum scale factor,
    // whole sizes only.
    static QFont adjustedFontWithLbl(const Label *label);

private:
    static Constraint *relate(QWidget *view, Anchor::Attribute attribute, const Anchor &to, double constant);
};
