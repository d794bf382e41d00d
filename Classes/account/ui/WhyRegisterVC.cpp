/*
 * Builds the screen that explains why an account is needed. loadView makes a private container
 * holding a blurred picture, a full-size text browser and a Next button, and keeps pointers to the
 * browser and the button, so it must run before viewDidLoad fills them. The message text becomes
 * HTML through messageHtml, and Next hands over to the delegate's openRegistrationView when a
 * delegate is set. When the device's system version reads 13 or higher, a Cancel item in the
 * navigation bar dismisses the screen.
 */
#include "WhyRegisterVC.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "DeviceInfo.h"
#include "Fonts.h"
#include "Image.h"
#include "ImageView.h"
#include "NavigationItem.h"
#include "NumberText.h"
#include "UIDevice.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTextBrowser>

namespace {

// The container: the blurred picture, the message over it and Next at 80%
// of the height.
class WhyRegisterView : public QWidget
{
public:
    WhyRegisterView()
    {
        // The white fill shows in the one-pixel margin that resizeEvent leaves around the picture,
        // where paintEvent draws its outline.
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        background = new ImageView(Image::named(QStringLiteral("QW_DefaultBackground_blur")), this);
        background->setContentMode(ImageView::ContentMode::AspectFill);
        message = new QTextBrowser(this);
        message->setFrameShape(QFrame::NoFrame);
        message->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
        // With link opening off, a click on a link in the message does not load another page into
        // the browser.
        message->setOpenLinks(false);
        next = new Button(this);
    }

    ImageView *background = nullptr;
    QTextBrowser *message = nullptr;
    Button *next = nullptr;

protected:
    // For a 320 by 568 widget, the picture is 318 by 566 at (1, 1), the message covers everything,
    // and Next sits at y = int(568 * 0.8) = 454, 45 high and full width, above the message because
    // it was created after it.
    void resizeEvent(QResizeEvent *event) override
    {
        const QSize size = event->size();
        background->setGeometry(1, 1, size.width() - 2, size.height() - 2);
        message->setGeometry(0, 0, size.width(), size.height());
        next->setGeometry(0, int(size.height() * 0.8), size.width(), 45);
    }
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        QPainter painter(this);
        // Shrinking the rectangle by one keeps the right and bottom edges of the outline inside
        // the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

WhyRegisterVC::WhyRegisterVC(QObject *parent)
    : AccountViewController(parent)
{ }

// For "\nA<br/><br/>B\r", the line feed is removed, the trailing carriage return is trimmed, and
// the result is two paragraphs, A and B. Line breaks other than line feeds stay in the middle of
// the text, and an empty message still yields one empty paragraph.
QString WhyRegisterVC::messageHtml(const QString &message, double fontSize)
{
    QString text = message;
    text.remove(QLatin1Char('\n'));
    // Trims line-break characters (not spaces) at both ends.
    auto isBreak = [](QChar c) {
        return c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0b)
            || c == QChar(0x0c) || c == QChar(0x85);
    };
    while (!text.isEmpty() && isBreak(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isBreak(text.back()))
        text.chop(1);
    const QString style = QStringLiteral(
        "margin-bottom:-5px;color:white;font-size:%1px;text-align:center;font-family:Helvetica Neue;")
                              .arg(NumberText::fixed(fontSize));
    QString html;
    for (const QString &piece : text.split(QStringLiteral("<br/><br/>")))
        html += QStringLiteral("<p style=\"%1\">%2</p>").arg(style, piece);
    return html;
}

void WhyRegisterVC::loadView()
{
    auto *view = new WhyRegisterView;
    m_message = view->message;
    m_next = view->next;
    // setView takes the container; the two pointers stay valid for as long as the view lives.
    setView(view);
}

void WhyRegisterVC::viewDidLoad()
{
    if (DeviceInfo::current().systemVersion.toDouble() >= 13) {
        auto *cancel = new BarButtonItem(
            text(QStringLiteral("131-ButtonCANCEL")), [this] { close(); }, this);
        navigationItem()->setRightBarButtonItem(cancel);
    }
    const double fontSize = UIDevice::getFontSizeForCurrentScreenType();
    // Rich text ignores a fractional pixel size; the default font carries it.
    m_message->document()->setDefaultFont(Fonts::named(QStringLiteral("HelveticaNeue"), fontSize));
    m_message->setHtml(messageHtml(text(QStringLiteral("3932-TextWhySignUpMessageTarnwick")), fontSize));
    styleButton(m_next, Fonts::named(QStringLiteral("HelveticaNeue-Bold"), fontSize));
    m_next->setTitle(text(QStringLiteral("284-ButtonNext")));
    // Passing this as the context drops the connection when the controller is destroyed.
    QObject::connect(m_next, &Button::clicked, this, [this] { openRegistration(); });
}

void WhyRegisterVC::openRegistration()
{
    // Without a delegate, Next does nothing.
    if (m_delegate)
        m_delegate->openRegistrationView();
}

void WhyRegisterVC::close()
{
    dismissViewController(true);
}
