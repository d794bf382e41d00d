#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class ImageView;
class QLabel;
class QPushButton;

// One row of a TableView: a content view that subclasses fill with their
// own views at fixed frames, or the standard text, detail text and picture
// of the default, subtitle and value styles; an accessory drawn at the right
// (disclosure arrow or check mark) and, while the table edits, the round
// delete control at the left and, for a row that can move, its grip. The
// Delete button itself shows only once the table reveals it for this row
// (after a swipe, the delete control, the context menu or the Delete key):
// a single click never removes a row. Main thread only.
class TableViewCell : public QWidget
{
    Q_OBJECT

public:
    enum class Style { Default, Subtitle, Value1 };
    enum class Accessory { None, DisclosureIndicator, Checkmark };
    enum class SelectionStyle { None, Default, Gray };

    explicit TableViewCell(
        Style style = Style::Default, const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    Style style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QWidget *contentView() const { return m_content; }
    QLabel *textLabel() const { return m_text; }
    QLabel *detailTextLabel() const { return m_detail; }
    ImageView *imageView() const { return m_image; }

    Accessory accessoryType() const { return m_accessory; }
    void setAccessoryType(Accessory accessory);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    // The keyboard's focus mark (set by the table).
    void setFocusMarked(bool marked);
    bool isFocusMarked() const { return m_focusMarked; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool canDelete);
    // The Delete button at the row's right end; the table shows it for one
    // row at a time.
    bool isDeleteRevealed() const { return m_revealed; }
    void setDeleteRevealed(bool revealed);
    // The grip of a row that can be dragged, shown while editing.
    void setShowsReorderControl(bool shows);
    void setSeparatorVisible(bool visible);

    // The row the cell shows now (set by the table).
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }

    // Places the content again (after its texts or picture changed).
    void setNeedsLayout() { layoutContent(); }
    // Called before the table hands the cell out again.
    virtual void prepareForReuse();

Q_SIGNALS:
    void tapped(TableViewCell *cell);
    void deleteRequested(TableViewCell *cell);
    // The round delete control was clicked (editing only).
    void deleteControlClicked(TableViewCell *cell);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Places the standard labels and picture in the content view; cells
    // with their own layout override it.
    virtual void layoutContent();

private:
    Style m_style;
    QString m_reuseIdentifier;
    QWidget *m_content = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_detail = nullptr;
    ImageView *m_image = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_deleteControl = nullptr;
    Accessory m_accessory = Accessory::None;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_background { Qt::white };
    bool m_highlighted = false;
    bool m_focusMarked = false;
    bool m_editing = false;
    bool m_canDelete = false;
    bool m_revealed = false;
    bool m_reorder = false;
    bool m_separator = true;
    bool m_pressed = false;
    int m_row = -1;
};
