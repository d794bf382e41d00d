#pragma once

#include "ReliefSliderView.h"

#include <QObject>
#include <QPointer>

// The data source of a paging relief slider over the relief items of the
// rules module's content store: the vertical items for type 1, the
// horizontal ones for any other type. Each page shows an item's text and
// picture. No screen uses it. Main thread only.
class ReliefSlider : public QObject, public ReliefSliderDataSource
{
    Q_OBJECT

public:
    // A slider in the container, owned by it; the delegate is not owned.
    static ReliefSlider *createReliefSliderForView(
        QWidget *container, qint64 type, ReliefSliderViewDelegate *delegate);
    ~ReliefSlider() override;

    qint64 type() const { return m_type; }
    ReliefSliderViewDelegate *delegate() const { return m_delegate; }
    ReliefSliderView *reliefSliderView() const { return m_view; }
    const std::vector<rules::QuickReliefItem> &items() const { return m_items; }

    int numberOfItems() override;
    void configureCell(ReliefSliderViewCell *cell, int index) override;

private:
    explicit ReliefSlider(QObject *parent);

    qint64 m_type = 0;
    ReliefSliderViewDelegate *m_delegate = nullptr;
    QPointer<ReliefSliderView> m_view;
    std::vector<rules::QuickReliefItem> m_items;
};
