#pragma once

#include "TableView.h"

// The kit's table: it can draw a packaged picture, scaled to the table,
// behind its rows. Main thread only.
class ZRTableView : public TableView
{
    Q_OBJECT

public:
    explicit ZRTableView(QWidget *parent = nullptr);

    QString backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QString &name);

protected:
    void paintBackground(QPainter &painter, const QRect &rect) override;

private:
    QString m_backgroundImage;
};
