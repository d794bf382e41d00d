#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <variant>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class ImageView;
class ZRTabSliderButton;
class ZRTabSliderControl;

// Told each time a slider settles on a button.
class ZRTabSliderControlProtocol
{
public:
    virtual ~ZRTabSliderControlProtocol() = default;
    virtual void buttonMoved(ZRTabSliderButton *button) = 0;
};

// One page of a slider: a picture and a two-line title, and the key object
// its owner gave it. Main thread only.
class ZRTabSliderButton : public QWidget
{
    Q_OBJECT

public:
    explicit ZRTabSliderButton(const QRect &frame, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setImage(const QPixmap &image);
    QPixmap image() const;
    void setKey(std::any key) { m_key = std::move(key); }
    const std::any &key() const { return m_key; }
    void setParentControl(ZRTabSliderControl *control) { m_parentControl = control; }
    ZRTabSliderControl *parentControl() const { return m_parentControl; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void pressButton();
    // Places picture and title again after the button's size changed.
    void relayout();
    void select(bool) { }

private:
    ImageView *m_imageView = nullptr;
    QLabel *m_label = nullptr;
    std::any m_key;
    QPointer<ZRTabSliderControl> m_parentControl;
    int m_tag = 0;
};

// A horizontal slider that shows one button at a time: a paged strip
// between a previous arrow (left) and a next arrow (right). Arrows and
// swipes move it; each time it settles on a button it tells its delegate.
// Adding buttons moves nothing and announces nothing: the owner shows the
// first state itself. Main thread only.
class ZRTabSliderControl : public QWidget
{
    Q_OBJECT

public:
    explicit ZRTabSliderControl(const QRect &frame, QWidget *parent = nullptr);

    // A picture, or the name of one.
    using Picture = std::variant<QPixmap, QString>;
    void addButton(const QString &title, const Picture &image, std::any key);
    // Removes every button: the slider is as new, and buttons added after
    // fill it again from its first page.
    void clearButtons();

    void slideBack();
    void slideForward();
    void refreshViewForContentOffSet(const QPoint &offset);
    void refreshArrows(const QPoint &offset = QPoint());
    bool isLowestPosition() const { return m_currentButtonIndex == 1; }
    bool isHighestPosition() const { return m_currentButtonIndex == int(m_buttons.size()); }
    // The first button whose frame holds the point moved 1 to the right.
    ZRTabSliderButton *getButtonForPoint(const QPoint &point) const;
    // Scrolls (1.5 s) to the button tagged index + 1; moves no position.
    void showButton(int index);
    virtual void buttonPressed(ZRTabSliderButton *) { }

    int navigationButtonWidth() const { return m_navigationButtonWidth; }
    void setNavigationButtonWidth(int width) { m_navigationButtonWidth = width; }
    int currentButtonIndex() const { return m_currentButtonIndex; }
    const std::vector<ZRTabSliderButton *> &buttons() const { return m_buttons; }
    void setDelegate(ZRTabSliderControlProtocol *delegate) { m_delegate = delegate; }
    ZRTabSliderControlProtocol *delegate() const { return m_delegate; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Whether a picture given by name is the downloaded (cached) picture of
    // that name; without one, names show no picture. Subclasses decide.
    void setNamedPicturesAvailable(std::function<bool()> available) { m_namedPicturesAvailable = std::move(available); }

    QPushButton *previousArrow() const { return m_previous; }
    QPushButton *nextArrow() const { return m_next; }
    QScrollArea *scrollView() const { return m_scrollView; }
    QPoint contentOffset() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A desktop window can change width: pages keep one button each.
    void resizeEvent(QResizeEvent *event) override;

private:
    int pageWidth() const;
    void scrollTo(int x, int durationMs);
    void swipeEnded();

    std::vector<ZRTabSliderButton *> m_buttons;
    int m_offset = 0;
    int m_index = 0;
    int m_currentButtonIndex = 1;
    int m_navigationButtonWidth = 0;
    int m_tag = 0;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_contentView = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    ZRTabSliderControlProtocol *m_delegate = nullptr;
    std::function<bool()> m_namedPicturesAvailable;
    int m_dragStartX = 0;
    int m_dragStartOffset = 0;
    bool m_dragging = false;
};
