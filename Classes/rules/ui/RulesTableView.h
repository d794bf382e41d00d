#pragma once

#include "TableView.h"

#include <QPixmap>

// A table of the rule book: rows over a background picture that fills the
// table (or its background colour while it has none). Main thread only.
class RulesTableView : public TableView
{
    Q_OBJECT

public:
    using TableView::TableView;

    void setBackgroundPicture(const QPixmap &picture);

protected:
    void paintBackground(QPainter &painter, const QRect &rect) override;

private:
    QPixmap m_picture;
};
