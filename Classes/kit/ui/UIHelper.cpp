/*
 * Makes anchor constraints through the anchor layout of a view's parent, finds and drops the
 * constraints a widget holds, builds alerts that present() shows on the key window's top screen or
 * deletes, and picks a label's shrunk font by stepping down whole sizes until fitsBox accepts the
 * wrapped text. The constraint helpers do nothing, or return nullptr, when the view has no parent
 * layout. The alert helpers never return the alert, so callers cannot hold it.
 */
#include "UIHelper.h"

#include "AlertController.h"
#include "AnchorLayout.h"
#include "KPXFontFit.h"
#include "Label.h"
#include "Localization.h"
#include "Window.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace {

using A = Anchor::Attribute;

// The layout that places the view: its parent's.
AnchorLayout *layoutFor(QWidget *view)
{
    // A null view yields nullptr before any parent is looked up.
    return view ? AnchorLayout::of(view->parentWidget()) : nullptr;
}

// Whether the text, wrapped to the box's width (at words, and inside a word
// that is wider than the box), is no taller than the box: its lines'
// heights with the font's leading between them.
bool fitsBox(const QString &text, const QFont &font, const QSizeF &box)
{
    // Each line is laid out at the box's width and counted at the font's full height, with leading
    // between lines. For example, a height of 20 and a leading of 2 over three lines give
    // 20+2+20+2+20 = 64, which fits a box 64 high.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    double height = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        if (lines++ > 0)
            height += metrics.leading();
        height += metrics.height();
    }
    layout.endLayout();
    // The 0.01 allows for floating-point rounding, so text exactly as tall as the box still fits.
    return height <= box.height() + 0.01;
}

void present(AlertController *alert)
{
    // The alert is deleted whenever it is not shown, so no unshown alert is left behind.
    Window *window = Window::keyWindow();
    // The top-most screen, so that an alert raised while a modal screen is
    // up is not refused.
    if (!window || !window->rootViewController() || !alert->presentOnTop(true))
        delete alert;
}

} // namespace

// The parent is passed as the constraint's holder, so clearConstraintWithView on the parent drops
// it. The result is nullptr when the view has no parent layout or the target anchor has no widget.
Constraint *UIHelper::relate(QWidget *view, A attribute, const Anchor &to, double constant)
{
    AnchorLayout *layout = layoutFor(view);
    if (!layout || !to.widget)
        return nullptr;
    return layout->add({ view, attribute }, to, constant, view->parentWidget());
}

void UIHelper::fullViewConstraintToView(QWidget *view, QWidget *other)
{
    // Four edge constraints are made separately; any of them can fail on its own without a report.
    fullWidthConstraintToView(view, other);
    fullHeightConstraintToView(view, other);
}

void UIHelper::fullWidthConstraintToView(QWidget *view, QWidget *other)
{
    relate(view, A::Leading, Anchor::leading(other), 0);
    relate(view, A::Trailing, Anchor::trailing(other), 0);
}

void UIHelper::fullHeightConstraintToView(QWidget *view, QWidget *other)
{
    relate(view, A::Top, Anchor::top(other), 0);
    relate(view, A::Bottom, Anchor::bottom(other), 0);
}

void UIHelper::centerConstraintToView(QWidget *view, QWidget *other)
{
    relate(view, A::CenterX, Anchor::centerX(other), 0);
    relate(view, A::CenterY, Anchor::centerY(other), 0);
}

Constraint *UIHelper::centerYConstraintToView(QWidget *view, QWidget *other, double constant)
{
    return relate(view, A::CenterY, Anchor::centerY(other), constant);
}

Constraint *UIHelper::centerXConstraintToView(QWidget *view, QWidget *other, double constant)
{
    return relate(view, A::CenterX, Anchor::centerX(other), constant);
}

void UIHelper::sizeConstraintToView(QWidget *view, const QSizeF &size)
{
    widthConstraintToView(view, size.width());
    heightConstraintToView(view, size.height());
}

void UIHelper::widthConstraintToView(QWidget *view, double width)
{
    // The view itself holds its size constraint, kept in its parent's layout.
    if (AnchorLayout *layout = layoutFor(view))
        layout->add(Anchor::width(view), width, view);
}

Constraint *UIHelper::heightConstraintToView(QWidget *view, double height)
{
    AnchorLayout *layout = layoutFor(view);
    return layout ? layout->add(Anchor::height(view), height, view) : nullptr;
}

void UIHelper::topConstraintToView(QWidget *view, const Anchor &anchor, double constant)
{
    relate(view, A::Top, anchor, constant);
}

void UIHelper::bottomConstraintToView(QWidget *view, const Anchor &anchor, double constant)
{
    relate(view, A::Bottom, anchor, constant);
}

Constraint *UIHelper::leadingConstraintToView(QWidget *view, const Anchor &anchor, double constant)
{
    return relate(view, A::Leading, anchor, constant);
}

Constraint *UIHelper::trailingConstraintToView(QWidget *view, const Anchor &anchor, double constant)
{
    return relate(view, A::Trailing, anchor, constant);
}

QList<Constraint *> UIHelper::constraintsHeldBy(QWidget *view)
{
    QList<Constraint *> held;
    if (!view)
        return held;
    // The view's own layout keeps the constraints between its children and itself, and the
    // parent's layout keeps its size constraints. Both are searched, and a null parent is skipped.
    for (QWidget *place : { view, view->parentWidget() }) {
        auto *layout = place ? qobject_cast<AnchorLayout *>(place->layout()) : nullptr;
        if (!layout)
            continue;
        for (Constraint *constraint : layout->constraints()) {
            // The contains check keeps a constraint that both layouts list from being added twice.
            if (constraint->holder() == view && !held.contains(constraint))
                held.append(constraint);
        }
    }
    return held;
}

void UIHelper::clearConstraintWithView(QWidget *view)
{
    // The list is collected first, so removing constraints does not change a layout's list while
    // it is being walked. A null view gives an empty list, so its parent is never read.
    for (Constraint *constraint : constraintsHeldBy(view)) {
        // Each constraint is deactivated before it is removed from the layouts.
        constraint->setActive(false);
        for (QWidget *place : { view, view->parentWidget() }) {
            if (auto *layout = place ? qobject_cast<AnchorLayout *>(place->layout()) : nullptr)
                layout->remove(constraint);
        }
    }
}

void UIHelper::showOkAlertWithTitle(const QString &title, const QString &message)
{
    auto *alert = new AlertController(title, message);
    // Only this helper uses the "275-OK" key for its button.
    alert->addAction(Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Default);
    present(alert);
}

void UIHelper::showAlertWithActionHandlerWithTitle(const QString &title, const QString &message,
    const QString &actionTitle, std::function<void()> actionHandler)
{
    auto *alert = new AlertController(title, message);
    alert->addAction(actionTitle, AlertAction::Style::Default, std::move(actionHandler));
    present(alert);
}

void UIHelper::showAlertWithTwoActionHandlerWithTitle(const QString &title, const QString &message,
    const QString &actionTitle, const QString &cancelTitle, std::function<void()> actionHandler,
    std::function<void()> cancelHandler)
{
    auto *alert = new AlertController(title, message);
    alert->addAction(actionTitle, AlertAction::Style::Default, std::move(actionHandler));
    // Both buttons use the default style and appear in the order they were added: the action
    // first, then the cancel.
    alert->addAction(cancelTitle, AlertAction::Style::Default, std::move(cancelHandler));
    present(alert);
}

QFont UIHelper::adjustedFontWithLbl(const Label *label)
{
    const QFont font = label->font();
    const QString text = label->text();
    if (text.isEmpty())
        return font;
    // Shrinking goes no lower than the label's factor; a factor of 0 (or of
    // 1 and more) lets nothing shrink.
    const double factor = label->minimumScaleFactor();
    // A font with no pixel size falls back to its point size.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    // For example, a size of 16 with a factor of 0.5 gives a lowest size of 8.
    const double lowest = factor > 0 && factor < 1 ? size * factor : size;
    // The largest whole size at which the text fits the label's box; when
    // none does, the lowest size.
    int adjusted = int(std::floor(size));
    // Sizes are tried from floor(size) downward. With 16 and a lowest size of 8, sizes 16 down to
    // 9 are tested, and if none fits the loop stops at 8 without testing it.
    while (adjusted > lowest && !fitsBox(text, KPXFontFit::faceAt(font, adjusted), label->size()))
        --adjusted;
    // The floor of a size below 1 is 0, and max raises it to 1.
    return KPXFontFit::faceAt(font, std::max(1, adjusted));
}
