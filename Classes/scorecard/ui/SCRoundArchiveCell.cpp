#include "SCRoundArchiveCell.h"

#include "Fonts.h"
#include "ImageView.h"
#include "Label.h"
#include "SCRecordKeys.h"
#include "ZRDateUtility.h"

#include <algorithm>

SCRoundArchiveCell::SCRoundArchiveCell(const QString &reuseIdentifier, QWidget *parent)
    : ZRDataTableViewCell(Style::Default, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::Gray);
    setAccessoryType(Accessory::None);
    setBackgroundColor(QColor(255, 255, 255, 230));
    thumbnailView()->hide();
    for (Label *label : { titleLabel(), infoLabel(), dateLabel() }) {
        label->setNumberOfLines(1);
        label->setTextColor(Qt::black);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    titleLabel()->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 16));
    infoLabel()->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 12));
    dateLabel()->setFont(Fonts::named(QStringLiteral("Helvetica"), 12));
}

void SCRoundArchiveCell::applyData(const ZRDataItem::Ptr &record)
{
    ZRDataTableViewCell::applyData(record);
    titleLabel()->setText(record ? record->stringProperty(SCRecordKeys::kTitle) : QString());
    infoLabel()->setText(record ? record->stringProperty(SCRecordKeys::kSubtitle) : QString());
    dateLabel()->setText(dateText(record));
    layoutContent();
}

QString SCRoundArchiveCell::dateText(const ZRDataItem::Ptr &record)
{
    if (!record)
        return QString();
    // "info" holds the day as text in the language of the moment it was
    // archived (or of the device that uploaded it); the archiving moment
    // itself is shown in today's language, as every other date.
    const QDateTime added = record->dateProperty(SCRecordKeys::kAddedDate);
    if (added.isValid()) {
        const QString text = ZRDateUtility::dateAsFormattedString(added);
        if (!text.isEmpty())
            return text;
    }
    return record->stringProperty(SCRecordKeys::kInfo);
}

void SCRoundArchiveCell::layoutContent()
{
    ZRDataTableViewCell::layoutContent();
    if (!titleLabel() || !infoLabel() || !dateLabel())
        return;
    const ZRDataItem::Ptr shown = record();
    const QString title = shown ? shown->stringProperty(SCRecordKeys::kTitle) : QString();
    const QString subtitle = shown ? shown->stringProperty(SCRecordKeys::kSubtitle) : QString();
    // The title and info labels widen with the row (laid out for 320).
    const int width = std::max(0, 270 + contentView()->width() - 320);
    titleLabel()->setGeometry(20, 5, width, 21);
    infoLabel()->setGeometry(20, 28, width, 21);
    // The third line ends above the row's separator (the row is 70 high):
    // at 51 its box ran 2 points past the row and its text sat on the
    // edge.
    dateLabel()->setGeometry(20, kDateTop, 270, 21);
    dateLabel()->show();
    if (title.isEmpty() && !subtitle.isEmpty()) {
        titleLabel()->setText(subtitle);
        infoLabel()->hide();
        dateLabel()->setGeometry(20, 30, 280, 21);
    } else if (!title.isEmpty() && subtitle.isEmpty()) {
        titleLabel()->setText(title);
        infoLabel()->hide();
        dateLabel()->setGeometry(20, 30, 280, 21);
    } else {
        titleLabel()->setText(title);
        infoLabel()->show();
    }
}
