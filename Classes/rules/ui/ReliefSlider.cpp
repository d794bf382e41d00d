/*
 * Loads the relief items once, when the slider is created, from the content store of module 0: the
 * vertical list for type 1 and the horizontal list for any other type. It then serves them to the
 * view it creates in the container, one page per item, each with the localized label and the
 * picture file.
 */
#include "ReliefSlider.h"

#include "DatabaseDAO.h"
#include "DatabaseFactory.h"
#include "Localization.h"
#include "ReliefSliderViewCell.h"

namespace {

constexpr qint64 kVerticalType = 1;

} // namespace

ReliefSlider::ReliefSlider(QObject *parent)
    : QObject(parent)
{ }

ReliefSlider::~ReliefSlider()
{
    // The view may outlive its data source by a moment.
    if (m_view)
        m_view->setDataSource(nullptr);
}

ReliefSlider *ReliefSlider::createReliefSliderForView(
    QWidget *container, qint64 type, ReliefSliderViewDelegate *delegate)
{
    auto *slider = new ReliefSlider(container);
    slider->m_type = type;
    slider->m_delegate = delegate;
    const std::shared_ptr<DatabaseDAO> dao = DatabaseFactory::sharedInstance().getDaoForModule(0);
    const auto items = type == kVerticalType ? dao->allVerticals() : dao->allHorizontals();
    // A missing list leaves the slider with no items, so the view shows no pages.
    if (items)
        slider->m_items = *items;
    slider->m_view = ReliefSliderView::createReliefSliderForView(container, slider);
    return slider;
}

int ReliefSlider::numberOfItems()
{
    return int(m_items.size());
}

void ReliefSlider::configureCell(ReliefSliderViewCell *cell, int index)
{
    const rules::QuickReliefItem &item = m_items.at(size_t(index));
    cell->setReliefContentWithTitle(Localization::text(item.label), item.filename);
}
