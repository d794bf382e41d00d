#pragma once

#include "TableViewCell.h"

// A settings row: a bold 18-point label at 20, 4 (240 x 25) and a check
// mark when selected. Main thread only.
class SettingsTableViewCell : public TableViewCell
{
    Q_OBJECT

public:
    SettingsTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setLabel(const QString &text);
    QLabel *label() const { return m_label; }
    bool checkmark() const { return m_checked; }
    void setCheckmark(bool checked);

protected:
    void layoutContent() override;

private:
    QLabel *m_label = nullptr;
    bool m_checked = false;
};
