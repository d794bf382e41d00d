/*
 * Named pictures are enabled only while RulesYearManager reports the 2023 edition active.
 */
#include "TabSliderControl.h"

#include "RulesYearManager.h"

TabSliderControl::TabSliderControl(const QRect &frame, QWidget *parent)
    : ZRTabSliderControl(frame, parent)
{
    setNamedPicturesAvailable([] { return RulesYearManager::rule2023IsActive(); });
}
