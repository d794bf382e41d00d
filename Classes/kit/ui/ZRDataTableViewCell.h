#pragma once

#include "TableViewCell.h"
#include "ZRDataItem.h"

class Label;

// The kit's list row: a 30 x 30 thumbnail, a two-line bold title and
// (hidden unless a subclass places them) an info and a date label, at fixed
// frames. Main thread only.
class ZRDataTableViewCell : public TableViewCell
{
    Q_OBJECT

public:
    ZRDataTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    Label *titleLabel() const { return m_title; }
    Label *infoLabel() const { return m_info; }
    Label *dateLabel() const { return m_date; }
    ImageView *thumbnailView() const { return m_thumbnail; }
    ZRDataItem::Ptr record() const { return m_record; }

    // Keeps the record; title from "title", info from "info"; the
    // thumbnail is cleared.
    virtual void applyData(const ZRDataItem::Ptr &record);
    void setTextForTitle(const QString &text);
    void setTextForInfo(const QString &text);

    void setHighlighted(bool highlighted) override;

protected:
    void layoutContent() override;

private:
    void prepare();

    Label *m_title = nullptr;
    Label *m_info = nullptr;
    Label *m_date = nullptr;
    ImageView *m_thumbnail = nullptr;
    ZRDataItem::Ptr m_record;
};
