#include "ScreenContrast.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace ScreenContrast {

namespace {

// A pixel the glyphs cover whole shows the text's own colour; an edge pixel
// a mix of text and background by the glyphs' coverage there (the raster
// engine blends text linearly), which unmix() takes apart. Only pixels
// covered at least this much (of 255) count: the less covered, the more a
// rounded value would stray.
constexpr int kMostlyCovered = 128;
// A text with fewer such pixels is too small to measure.
constexpr int kFewestPixels = 3;
// The background beside a text pixel: the middle (by luminance) of at
// least this many pixels around it that no glyph touches, so that a thin
// line next to the text (a cell's border, an underline) is not taken for it.
constexpr int kBackgroundPixels = 5;
// How far (pixels) from a text pixel the background beside it is looked for.
constexpr int kSearchRadius = 10;
// Room around a text's line box, for glyphs that reach beyond it.
constexpr int kMargin = 3;
// A text whose pixels differ from its own colour by more than this (of
// 255, in the median) lies under later paint.
constexpr int kHiddenDistance = 48;
// Colours this close (of 255, in each channel) are the same colour, and a
// background this close (a picture behind a translucent bar varies a
// little) the same background.
constexpr int kSameColour = 6;
constexpr int kNearColour = 8;
// A change of the focus narrower or lower than this (pixels) is a text
// cursor, not a frame.
constexpr int kSmallestFrame = 6;

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb)
{
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double ratioOf(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `over` drawn with opacity on `under`, as the raster engine blends.
QRgb blend(QRgb over, double opacity, QRgb under)
{
    const auto mix = [opacity](int a, int b) { return int(std::lround(a * opacity + b * (1 - opacity))); };
    return qRgb(
        mix(qRed(over), qRed(under)), mix(qGreen(over), qGreen(under)), mix(qBlue(over), qBlue(under)));
}

// The text's colour in a pixel its glyphs cover by `covered` (of 255) over
// `under`: the blend of the two, taken apart.
QRgb unmix(QRgb pixel, int covered, QRgb under)
{
    const double a = covered / 255.0;
    const auto part
        = [a](int p, int u) { return std::clamp(int(std::lround((p - (1 - a) * u) / a)), 0, 255); };
    return qRgb(
        part(qRed(pixel), qRed(under)), part(qGreen(pixel), qGreen(under)), part(qBlue(pixel), qBlue(under)));
}

int distance(QRgb a, QRgb b)
{
    return std::max(
        { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("?");
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    return widget->objectName().isEmpty() ? name : name + u'#' + widget->objectName();
}

// One piece of text as a painting drew it: where, by whom, in what, and
// the coverage of its glyphs in each pixel of its box.
struct Piece
{
    QString text;
    QString widget;
    QRect box;
    QImage coverage;
    QColor pen;
    bool solidPen = true;
    double opacity = 1;
    // Its place in the painting's order (see TextEngine::order()).
    QRgb order = 0;
};

// Keeps the text of one painting, and for every pixel which drawing
// touched it last: a text that later paint covers is not what the picture
// shows there.
class TextEngine : public QPaintEngine
{
public:
    explicit TextEngine(const QSize &size)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_order(size, QImage::Format_RGB32)
    {
        m_order.fill(0);
    }

    void setPaintingWidget(QWidget *widget) { m_widget = widget; }
    const std::vector<Piece> &pieces() const { return m_pieces; }
    // Per pixel, the number of the drawing that touched it last (as an
    // opaque colour; 0 for none).
    const QImage &order() const { return m_order; }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    Type type() const override { return QPaintEngine::User; }

    void drawRects(const QRect *rects, int count) override
    {
        paintOrder(true, [&](QPainter &p) { p.drawRects(rects, count); });
    }
    void drawRects(const QRectF *rects, int count) override
    {
        paintOrder(true, [&](QPainter &p) { p.drawRects(rects, count); });
    }
    void drawLines(const QLine *lines, int count) override
    {
        paintOrder(false, [&](QPainter &p) { p.drawLines(lines, count); });
    }
    void drawLines(const QLineF *lines, int count) override
    {
        paintOrder(false, [&](QPainter &p) { p.drawLines(lines, count); });
    }
    void drawEllipse(const QRectF &rect) override
    {
        paintOrder(true, [&](QPainter &p) { p.drawEllipse(rect); });
    }
    void drawEllipse(const QRect &rect) override
    {
        paintOrder(true, [&](QPainter &p) { p.drawEllipse(rect); });
    }
    void drawPath(const QPainterPath &path) override
    {
        paintOrder(true, [&](QPainter &p) { p.drawPath(path); });
    }
    void drawPoints(const QPointF *points, int count) override
    {
        paintOrder(false, [&](QPainter &p) { p.drawPoints(points, count); });
    }
    void drawPoints(const QPoint *points, int count) override
    {
        paintOrder(false, [&](QPainter &p) { p.drawPoints(points, count); });
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        paintOrder(mode != PolylineMode, [&](QPainter &p) {
            if (mode == PolylineMode)
                p.drawPolyline(points, count);
            else
                p.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        });
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        drawPolygon(polygon.constData(), count, mode);
    }
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }
    void drawTiledPixmap(const QRectF &target, const QPixmap &pixmap, const QPointF &) override
    {
        if (!pixmap.hasAlpha())
            paintOrder(false, [&](QPainter &p) { p.fillRect(target, p.pen().brush()); });
    }
    // A picture covers where it is not clear.
    void drawImage(
        const QRectF &target, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        QImage shape = image.copy(source.toAlignedRect()).convertToFormat(QImage::Format_ARGB32);
        paintOrder(false, [&](QPainter &p) {
            const QRgb id = p.pen().color().rgb();
            for (int y = 0; y < shape.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(shape.scanLine(y));
                for (int x = 0; x < shape.width(); ++x)
                    line[x] = qAlpha(line[x]) >= 128 ? id : 0;
            }
            p.drawImage(target, shape);
        });
    }

    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        QPainter *source = painter();
        const QRgb order = 0xff000000u | ++m_drawings;
        if (!source || source->opacity() <= 0)
            return;
        const QTransform toDevice = source->deviceTransform();
        const QRectF line(
            origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        const QRect box
            = toDevice.mapRect(line).toAlignedRect().adjusted(-kMargin, -kMargin, kMargin, kMargin)
            & m_order.rect();
        if (box.isEmpty())
            return;
        const QImage glyphs = coverage(origin, item, box, source);
        // Its glyphs are on top wherever they cover a pixel at all.
        for (int y = 0; y < box.height(); ++y) {
            const auto *covered = reinterpret_cast<const QRgb *>(glyphs.constScanLine(y));
            auto *target = reinterpret_cast<QRgb *>(m_order.scanLine(box.top() + y)) + box.left();
            for (int x = 0; x < box.width(); ++x) {
                if (qAlpha(covered[x]) > 0)
                    target[x] = order;
            }
        }
        if (item.text().trimmed().isEmpty() || (m_widget && !m_widget->isEnabled()))
            return;
        const QBrush brush = source->pen().brush();
        m_pieces.push_back({ item.text(), describe(m_widget), box, glyphs, brush.color(),
            brush.style() == Qt::SolidPattern, source->opacity(), order });
    }

private:
    // The painting's clip and transform, shifted by `offset` device pixels.
    void follow(QPainter &target, QPainter *source, const QPoint &offset = {}) const
    {
        const QRegion systemClip = this->systemClip();
        if (!systemClip.isEmpty())
            target.setClipRegion(systemClip.translated(-offset));
        target.setTransform(source->deviceTransform() * QTransform::fromTranslate(-offset.x(), -offset.y()));
        if (source->hasClipping())
            target.setClipPath(
                source->clipPath(), systemClip.isEmpty() ? Qt::ReplaceClip : Qt::IntersectClip);
    }

    // Draws into the order image in the next number's colour, without
    // anti-aliasing: what the drawing touches gets its number. Fills only
    // with a brush that shows, outlines only with a pen that shows.
    template <typename Draw> QRgb paintOrder(bool fills, Draw draw)
    {
        QPainter *source = painter();
        const QRgb id = 0xff000000u | ++m_drawings;
        if (!source || source->opacity() <= 0)
            return id;
        const auto shows = [](const QBrush &brush) {
            return brush.style() != Qt::NoBrush
                && (brush.style() != Qt::SolidPattern || brush.color().alpha() > 0);
        };
        QPainter p(&m_order);
        follow(p, source);
        QPen pen = source->pen();
        const bool outlined = pen.style() != Qt::NoPen && shows(pen.brush());
        pen.setBrush(QColor::fromRgb(id));
        p.setPen(outlined ? pen : QPen(Qt::NoPen));
        p.setBrush(fills && shows(source->brush()) ? QBrush(QColor::fromRgb(id)) : QBrush(Qt::NoBrush));
        p.setFont(source->font());
        draw(p);
        return id;
    }

    // The glyphs alone, as the painting drew them: the same text item
    // through the same kind of engine, so every glyph lands on the same
    // pixels with the same coverage (the alpha of the result). With its
    // underline, which is part of the text too.
    QImage coverage(const QPointF &origin, const QTextItem &item, const QRect &box, QPainter *source) const
    {
        QImage glyphs(box.size(), QImage::Format_ARGB32_Premultiplied);
        glyphs.fill(Qt::transparent);
        QPainter painter(&glyphs);
        painter.setRenderHints(source->renderHints());
        follow(painter, source, box.topLeft());
        painter.setPen(Qt::black);
        painter.drawTextItem(origin, item);
        return glyphs;
    }

    QImage m_order;
    quint32 m_drawings = 0;
    std::vector<Piece> m_pieces;
    QPointer<QWidget> m_widget;
};

// Measures the pieces of text against the finished picture.
class Measurer
{
public:
    Measurer(const QImage &drawn, const QImage &order, const std::vector<Piece> &pieces)
        : m_drawn(drawn.convertToFormat(QImage::Format_RGB32))
        , m_order(order)
        , m_glyphs(drawn.size(), QImage::Format_Alpha8)
    {
        // Any text's glyphs, so that no text is measured against another's.
        m_glyphs.fill(0);
        for (const Piece &piece : pieces) {
            for (int y = 0; y < piece.box.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(piece.coverage.constScanLine(y));
                uchar *target = m_glyphs.scanLine(piece.box.top() + y) + piece.box.left();
                for (int x = 0; x < piece.box.width(); ++x)
                    target[x] = std::max<uchar>(target[x], uchar(qAlpha(line[x])));
            }
        }
    }

    std::optional<Text> measure(const Piece &piece) const
    {
        struct Sample
        {
            QRgb text;
            QRgb background;
            double ratio;
            int hidden;
        };
        // Where this text is what the picture shows, and how much.
        std::vector<std::pair<QPoint, int>> shown;
        QRect area;
        for (int y = 0; y < piece.box.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(piece.coverage.constScanLine(y));
            for (int x = 0; x < piece.box.width(); ++x) {
                const int covered = qAlpha(line[x]);
                const QPoint at = piece.box.topLeft() + QPoint(x, y);
                if (covered > 0)
                    area |= QRect(at, QSize(1, 1));
                if (covered >= kMostlyCovered && pixel(m_order, at) == piece.order)
                    shown.emplace_back(at, covered);
            }
        }
        std::vector<Sample> samples;
        for (const auto &[at, covered] : shown) {
            // Behind the text: between and inside its glyphs first, where no
            // border, underline or focus mark beside the text reaches.
            std::optional<QRgb> beside = backgroundNear(at, area.adjusted(-1, -1, 1, 1));
            if (!beside)
                beside = backgroundNear(at, piece.box);
            if (!beside)
                continue;
            const QRgb b = *beside;
            const QRgb t = unmix(drawn(at), covered, b);
            const int hidden = piece.solidPen
                ? distance(t, blend(piece.pen.rgb(), piece.opacity * piece.pen.alphaF(), b))
                : 0;
            samples.push_back({ t, b, ratioOf(t, b), hidden });
        }
        if (int(samples.size()) < kFewestPixels)
            return std::nullopt;
        // The middle sample: a stray pixel (a caret, an icon's edge) moves
        // neither the verdict nor the ratio.
        const auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
        std::nth_element(samples.begin(), middle, samples.end(),
            [](const Sample &a, const Sample &b) { return a.hidden < b.hidden; });
        if (middle->hidden > kHiddenDistance)
            return std::nullopt;
        std::nth_element(samples.begin(), middle, samples.end(),
            [](const Sample &a, const Sample &b) { return a.ratio < b.ratio; });
        return Text { piece.text, piece.widget, area, QColor(middle->text), QColor(middle->background),
            middle->ratio };
    }

private:
    static QRgb pixel(const QImage &image, const QPoint &at)
    {
        return reinterpret_cast<const QRgb *>(image.constScanLine(at.y()))[at.x()];
    }
    QRgb drawn(const QPoint &at) const { return pixel(m_drawn, at); }

    // No glyph touches it: the coverage masks are exact, so such a pixel
    // holds nothing of any text.
    bool isBackground(const QPoint &at) const
    {
        return m_drawn.rect().contains(at) && m_glyphs.constScanLine(at.y())[at.x()] == 0;
    }

    // What is drawn behind a text pixel: the pixels within `area` nearest to
    // it that no glyph touches, ring by ring until there are enough, and of
    // those the middle one by luminance.
    std::optional<QRgb> backgroundNear(const QPoint &at, const QRect &area) const
    {
        std::vector<QRgb> found;
        for (int r = 1; r <= kSearchRadius && int(found.size()) < kBackgroundPixels; ++r) {
            for (int dy = -r; dy <= r; ++dy) {
                const int step = (dy == -r || dy == r) ? 1 : 2 * r;
                for (int dx = -r; dx <= r; dx += step) {
                    const QPoint candidate = at + QPoint(dx, dy);
                    if (area.contains(candidate) && isBackground(candidate))
                        found.push_back(drawn(candidate));
                }
            }
        }
        if (found.empty())
            return std::nullopt;
        const auto middle = found.begin() + std::ptrdiff_t(found.size() / 2);
        std::nth_element(
            found.begin(), middle, found.end(), [](QRgb a, QRgb b) { return luminance(a) < luminance(b); });
        return *middle;
    }

    QImage m_drawn;
    QImage m_order;
    QImage m_glyphs;
};

// A device of the picture's size and resolution that paints through the
// text engine.
class TextDevice : public QPaintDevice
{
public:
    TextDevice(const QImage &drawn, TextEngine *engine)
        : m_like(drawn)
        , m_engine(engine)
    { }

    QPaintEngine *paintEngine() const override { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_like.width();
        case PdmHeight:
            return m_like.height();
        case PdmWidthMM:
            return m_like.widthMM();
        case PdmHeightMM:
            return m_like.heightMM();
        case PdmNumColors:
            return m_like.colorCount();
        case PdmDepth:
            return m_like.depth();
        case PdmDpiX:
            return m_like.logicalDpiX();
        case PdmDpiY:
            return m_like.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like.physicalDpiY();
        case PdmDevicePixelRatio:
            return int(m_like.devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return int(m_like.devicePixelRatio() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QImage m_like;
    TextEngine *m_engine;
};

// Tells the engine whose paint event is running: widgets paint one after
// the other, each within its own paint event.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(TextEngine *engine)
        : m_engine(engine)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_engine->setPaintingWidget(static_cast<QWidget *>(watched));
        return false;
    }

private:
    TextEngine *m_engine;
};

} // namespace

double ratio(const QColor &a, const QColor &b)
{
    return ratioOf(a.rgb(), b.rgb());
}

QList<Text> measure(QWidget *widget, const QImage &drawn)
{
    QList<Text> texts;
    if (!widget || drawn.isNull())
        return texts;
    TextEngine engine(drawn.size());
    TextDevice device(drawn, &engine);
    PaintWatcher watcher(&engine);
    qApp->installEventFilter(&watcher);
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    qApp->removeEventFilter(&watcher);
    const Measurer measurer(drawn, engine.order(), engine.pieces());
    for (const Piece &piece : engine.pieces()) {
        if (std::optional<Text> text = measurer.measure(piece))
            texts.append(*text);
    }
    return texts;
}

QList<Exception> exceptions()
{
    return {
        { QStringLiteral("DetailViewController_Tips.*"), QColor(Qt::white), QColor(), 2.15,
            QStringLiteral("a tips list's section titles are white, centred on a band that runs from 4494ff "
                           "to the lighter 7fb1ff (2.18:1 at its right end)") },
        { QStringLiteral("TimerView.*"), QColor(Qt::white), QColor(0x5d, 0xd5, 0x5d), 1.85,
            QStringLiteral(
                "the ball-search timer's buttons keep their fixed look: a white title on the start "
                "button's green 5dd55d") },
        { QStringLiteral("AppDataLoadingView-light.*"), QColor(0xd3, 0xd3, 0xd3), QColor(Qt::white), 1.45,
            QStringLiteral(
                "the light style of the loading view writes in light grey on white (no screen of the "
                "app shows that style)") },
        { QStringLiteral("SupportRequestsView.*"), QColor(0x99, 0x99, 0x99), QColor(), 2.35,
            QStringLiteral(
                "the support form shows its prompts in the grey 999999 until the user fills a field") },
        { QStringLiteral("SupportRequestsView.*"), QColor(0xc0, 0xc0, 0xc0), QColor(), 1.75,
            QStringLiteral("the support form's club prompt comes back in light grey after a sent request") },
        { QStringLiteral("WebBrowserView_pushed"), QColor(0x2e, 0x2e, 0x2e), QColor(Qt::black), 1.5,
            QStringLiteral("the browser tints the bar it is in 2e2e2e and makes it black; the back button of "
                           "a browser pushed onto another screen (no screen of the app pushes one) takes "
                           "that tint") },
        { QStringLiteral("SupportRequestsView.*"), QColor(0, 122, 255), QColor(0xc2, 0xcb, 0xd5), 2.4,
            QStringLiteral(
                "the category picker's OK button is the app's blue on a bar of white at alpha 0.7 over "
                "the dark background") },
    };
}

std::optional<FocusFrame> measureFocusFrame(QWidget *widget, const QImage &drawn)
{
    QWidget *focus = QApplication::focusWidget();
    if (!widget || drawn.isNull() || !focus || !focus->isVisible()
        || (focus != widget && !widget->isAncestorOf(focus)))
        return std::nullopt;
    // A field marked by its cursor alone has no frame; one that draws the
    // app's focus mark (FocusMarkedField) has.
    if ((qobject_cast<QLineEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus)
            || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        && !focus->property("drawsFocusMark").toBool())
        return std::nullopt;
    // The picture without the focus: a holder of no size takes it as a
    // popup would, and gives it back the same way (Qt gives no focus to a
    // hidden widget).
    QImage unfocused;
    {
        QWidget holder(focus->window());
        holder.setGeometry(0, 0, 0, 0);
        holder.setFocusPolicy(Qt::StrongFocus);
        holder.show();
        holder.setFocus(Qt::PopupFocusReason);
        unfocused = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        focus->setFocus(Qt::PopupFocusReason);
    }
    const QImage shown = drawn.convertToFormat(QImage::Format_RGB32);
    if (unfocused.size() != shown.size())
        return std::nullopt;
    std::vector<QPoint> changed;
    QRect area;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(unfocused.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (distance(a[x], b[x]) > kSameColour) {
                changed.emplace_back(x, y);
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    if (area.width() < kSmallestFrame || area.height() < kSmallestFrame)
        return std::nullopt;
    std::vector<double> ratios;
    ratios.reserve(changed.size());
    for (const QPoint &at : changed)
        ratios.push_back(ratioOf(shown.pixel(at), unfocused.pixel(at)));
    FocusFrame measured;
    measured.widget = describe(focus);
    measured.area = area;
    measured.standingOut
        = int(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r >= kMinimumRatio; }));
    measured.needed = area.width() + area.height();
    const auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    measured.ratio = *middle;
    return measured;
}

void check(QWidget *widget, const QImage &drawn, const QString &screen)
{
    if (const std::optional<FocusFrame> frame = measureFocusFrame(widget, drawn);
        frame && frame->standingOut < frame->needed) {
        ADD_FAILURE() << "Screen " << screen.toStdString() << ": the focus frame of "
                      << frame->widget.toStdString() << " at " << frame->area.x() << "," << frame->area.y()
                      << " (" << frame->area.width() << " x " << frame->area.height() << ") stands out "
                      << kMinimumRatio << ":1 in " << frame->standingOut << " pixels, fewer than "
                      << frame->needed << " (half its outline); the middle one " << frame->ratio << ":1";
    }
    const QList<Exception> allowed = exceptions();
    for (const Text &text : measure(widget, drawn)) {
        if (text.ratio >= kMinimumRatio)
            continue;
        const QString measured = QStringLiteral("\"%1\" (%2) %3:1, %4 on %5 at %6,%7")
                                     .arg(text.text, text.widget, QString::number(text.ratio, 'f', 2),
                                         text.colour.name(), text.background.name())
                                     .arg(text.area.x())
                                     .arg(text.area.y());
        const auto exception = std::find_if(allowed.begin(), allowed.end(), [&](const Exception &e) {
            return QRegularExpression(QRegularExpression::anchoredPattern(e.screens)).match(screen).hasMatch()
                && distance(e.colour.rgb(), text.colour.rgb()) <= kSameColour
                && (!e.background.isValid()
                    || distance(e.background.rgb(), text.background.rgb()) <= kNearColour)
                && text.ratio >= e.lowest;
        });
        if (exception != allowed.end()) {
            std::printf("Contrast exception on screen %s: text %s; allowed because %s\n", qPrintable(screen),
                qPrintable(measured), qPrintable(exception->reason));
            continue;
        }
        ADD_FAILURE() << "Screen " << screen.toStdString() << ": text " << measured.toStdString()
                      << ", less than " << kMinimumRatio << ":1";
    }
}

} // namespace ScreenContrast
