/*
 * Runs the relief finder screen on a navy background: captions, two tab sliders for the vertical
 * and horizontal relief items, a yes-or-no result with a picture and text, and a button that opens
 * the matching rule. loadView builds the widgets and empty holders. viewDidLoad sets the texts,
 * puts a slider in each holder, fills both from the module's content store and looks up the
 * combination for ids 0 and 0. Moving either slider looks up the combination of both sliders'
 * current items and redraws the result. The button presents the combination's rule in a new
 * navigation controller.
 */
#include "ReliefViewController.h"

#include "BookItemViewController.h"
#include "DatabaseFactory.h"
#include "Fonts.h"
#include "Image.h"
#include "ImageView.h"
#include "Localization.h"
#include "NavigationController.h"
#include "RulesShell.h"
#include "TabSliderControl.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Height of each slider holder; the sliders are built at this height too.
constexpr int kSliderHeight = 60;
const QString kNavy = QStringLiteral("#1E3651");

// A key whose text is empty gives the empty text.
QString localized(const QString &key)
{
    return Localization::text(key);
}

QLabel *caption(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Medium"), 17));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

} // namespace

ReliefViewController::ReliefViewController(QObject *parent)
    : ZRViewController(parent)
{
}

void ReliefViewController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("ReliefViewController"));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(kNavy));
    view->setPalette(palette);

    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(8);
    // Captions span the width less 16 on each side and are added in call order, which fixes their
    // order on screen.
    auto addCaption = [&](QLabel *&label) {
        label = caption(view);
        label->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(label);
    };
    // Holders are empty fixed-height placeholders; the sliders go into them later, in viewDidLoad.
    auto addHolder = [&](QWidget *&holder) {
        holder = new QWidget(view);
        holder->setFixedHeight(kSliderHeight);
        layout->addWidget(holder);
    };
    // The content's vertical items are places ("Ball in bunker") and its
    // horizontal items problems ("Standing water"): each caption stands
    // over the slider that answers it.
    addCaption(m_labelSimplification);
    addCaption(m_labelWhere);
    addHolder(m_verticalHolder);
    addCaption(m_labelWhat);
    addHolder(m_horizontalHolder);
    addCaption(m_labelResult);

    auto *answer = new QHBoxLayout;
    answer->setContentsMargins(16, 0, 16, 0);
    m_result = new ImageView(view);
    m_result->setContentMode(ImageView::ContentMode::AspectFit);
    m_result->setFixedSize(60, 60);
    answer->addWidget(m_result);
    m_resultLabel = new QLabel(view);
    m_resultLabel->setStyleSheet(QStringLiteral("color: white;"));
    answer->addWidget(m_resultLabel, 1);
    layout->addLayout(answer);

    // Shown in place of the result and the button when no rule answers the pair.
    m_noResultLabel = new QLabel(view);
    m_noResultLabel->setWordWrap(true);
    m_noResultLabel->setAlignment(Qt::AlignCenter);
    m_noResultLabel->setContentsMargins(16, 0, 16, 0);
    m_noResultLabel->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(m_noResultLabel);

    // The frame gives the button its rounded, bordered face. showResult hides and shows the frame,
    // not the button.
    m_showRuleFace = new QFrame(view);
    m_showRuleFace->setObjectName(QStringLiteral("buttonShowRuleFace"));
    m_showRuleFace->setStyleSheet(QStringLiteral(
        "#buttonShowRuleFace { background: #2C5282; border: 1px solid #6B8CB8; border-radius: 6px; }"));
    m_buttonShowRule = new ButtonView(m_showRuleFace);
    m_buttonShowRule->setObjectName(QStringLiteral("buttonShowRule"));
    m_buttonShowRule->setMinimumHeight(44);
    // Every touch that ends, on the button or off it, opens the rule.
    m_buttonShowRule->setTarget(this);
    auto *face = new QVBoxLayout(m_showRuleFace);
    face->setContentsMargins(0, 0, 0, 0);
    face->addWidget(m_buttonShowRule);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(16, 0, 16, 0);
    buttonRow->addWidget(m_showRuleFace);
    layout->addLayout(buttonRow);
    layout->addStretch(1);
    setView(view);
}

void ReliefViewController::applyUI()
{
    setTitle(localized(QStringLiteral("244-ButtonRelief")));
    m_noResultLabel->hide();
    m_labelSimplification->setText(localized(QStringLiteral("246-LabelSimplifaction")));
    m_labelWhere->setText(localized(QStringLiteral("247-LabelWhere")));
    m_labelWhat->setText(localized(QStringLiteral("248-LabelWhat")));
    m_labelResult->setText(localized(QStringLiteral("249-LabelResult")));
    m_buttonShowRule->setLabel(localized(QStringLiteral("252-ButtonShowRule")));
    m_buttonShowRule->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_resultLabel->setFont(Fonts::boldSystem(17));
}

void ReliefViewController::viewDidLoad()
{
    ZRViewController::viewDidLoad();
    applyUI();

    QWidget *root = view();
    // Each slider is tagged so that buttonMoved can tell which axis moved, and is set into its
    // holder by a zero-margin layout.
    auto makeSlider = [&](QWidget *holder, int tag) {
        // As wide as the screen, where its holder is; it follows the holder.
        auto *slider = new TabSliderControl(QRect(0, 0, root->width(), kSliderHeight), holder);
        slider->setTag(tag);
        slider->setDelegate(this);
        auto *fill = new QVBoxLayout(holder);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(slider);
        return slider;
    };
    m_horizontal = makeSlider(m_horizontalHolder, kHorizontalTag);
    m_vertical = makeSlider(m_verticalHolder, kVerticalTag);

    const std::shared_ptr<DatabaseDAO> dao = DatabaseFactory::sharedInstance().getDaoForModule(m_module);
    // The first result shown is the combination for ids 0 and 0, read before the sliders are
    // filled.
    m_combination = dao->getCombinationByVerticalId(0, 0);
    setupSliderView(*dao);
    showResult();
}

void ReliefViewController::setupSliderView(DatabaseDAO &dao)
{
    // The horizontal slider gets the horizontal items and the vertical one the vertical items; a
    // missing list leaves its slider empty.
    for (auto [slider, horizontal] : { std::pair(m_horizontal, true), std::pair(m_vertical, false) }) {
        const auto items = horizontal ? dao.allHorizontals() : dao.allVerticals();
        if (!items)
            continue;
        // The whole item is stored as the button's key so that currentId and buttonMoved can
        // recover its id.
        for (const rules::QuickReliefItem &item : *items)
            slider->addButton(localized(item.label), item.filename, item);
    }
}

qint64 ReliefViewController::currentId(TabSliderControl *slider) const
{
    // The current button index less one is the position in buttons(), so index 1 reads
    // buttons()[0]. A position outside the list gives id 0, as does an item without an id or a key
    // of another type.
    const int position = slider->currentButtonIndex() - 1;
    if (position < 0 || position >= int(slider->buttons().size()))
        return 0;
    const auto *item = std::any_cast<rules::QuickReliefItem>(&slider->buttons()[size_t(position)]->key());
    return item && item->id ? *item->id : 0;
}

void ReliefViewController::buttonMoved(ZRTabSliderButton *button)
{
    const auto *item = std::any_cast<rules::QuickReliefItem>(&button->key());
    if (!item)
        return;
    const qint64 moved = item->id.value_or(0);
    // An item without an id counts as 0; a button with no parent control, or one with another tag,
    // counts as the vertical axis.
    const bool horizontal = button->parentControl() && button->parentControl()->tag() == kHorizontalTag;
    // The other axis is the item its slider shows, so a pair without a
    // combination does not lose the other slider's position.
    const qint64 horizontalId = horizontal ? moved : currentId(m_horizontal);
    const qint64 verticalId = horizontal ? currentId(m_vertical) : moved;
    // Looked up anew on each move. A pair with no combination, or one whose combination has no
    // rule, leads showResult to the unavailable text.
    m_combination = DatabaseFactory::sharedInstance()
                        .getDaoForModule(m_module)
                        ->getCombinationByVerticalId(verticalId, horizontalId);
    showResult();
}

void ReliefViewController::showResult()
{
    // A result is shown only when the combination has a rule; a missing result value counts as no.
    if (m_combination && m_combination->rule) {
        const bool yes = m_combination->result.value_or(0) != 0;
        m_noResultLabel->hide();
        m_showRuleFace->show();
        m_resultPictureName = yes ? QStringLiteral("Ja") : QStringLiteral("Nein");
        m_result->setImage(Image::named(m_resultPictureName));
        m_resultLabel->setText(localized(yes ? QStringLiteral("276-TextYes") : QStringLiteral("277-TextNo")));
        return;
    }
    // Otherwise the picture, its name and the yes/no text are cleared and the button's frame is
    // hidden, so no rule can be opened.
    m_resultPictureName.clear();
    m_result->setImage(QPixmap());
    m_resultLabel->clear();
    m_noResultLabel->setText(localized(QStringLiteral("UnavailableCombination")));
    m_noResultLabel->show();
    m_showRuleFace->hide();
}

void ReliefViewController::buttonClick(ButtonView *)
{
    showRule();
}

void ReliefViewController::showRule()
{
    // Nothing opens without a combination whose rule has an id, or when that id finds no book
    // item.
    if (!m_combination || !m_combination->rule || !m_combination->rule->id)
        return;
    const auto item
        = DatabaseFactory::sharedInstance().getDaoForModule(m_module)->bookItemForId(*m_combination->rule->id);
    if (!item)
        return;
    // The rule page gets the module, the item and current number -1, and is presented in its own
    // navigation controller with the bar hidden.
    auto *page = new BookItemViewController;
    page->setModule(m_module);
    page->setCalledFromPortrait(true);
    page->setCurrentItem(*item);
    page->setCurrentNumber(-1);
    RulesShell::current().setSupportedOrientationMask(30);
    auto *navigation = new NavigationController(page);
    navigation->setNavigationBarHidden(true);
    presentViewController(navigation, true);
}
