// Draws the app's own pictures for the start and launch screens (one per
// phone screen size), the nine tab icons, the blurred list background and
// the small controls, the club map's markers, the scorecard's maker logo
// and the statistics card's pictures. Usage: shell_pictures <output folder>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Shared palette: the landscape's sky, the scorecard logo and the statistics buttons all draw with
// these two colours.
const QColor kFairway(35, 63, 26);
const QColor kNight(30, 54, 81);

// Appends ".png" to the name inside the folder; on failure it reports the path and returns false
// but does not stop the run, so main keeps drawing the remaining pictures.
bool save(const QImage &image, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A QImage's pixels start uninitialised, so the transparent fill is what gives every icon and
// control a clean see-through background; premultiplied ARGB is the format QPainter draws into
// fastest.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A course at dusk: sky, hills, a green with its flag.
void drawLandscape(QPainter &p, int w, int h, bool launch)
{
    // The sky gradient runs top to bottom and ends in kFairway, so any strip left uncovered by the
    // hills still blends into the grass.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, launch ? QColor(14, 28, 44) : kNight);
    sky.setColorAt(0.55, launch ? QColor(40, 80, 70) : QColor(70, 120, 110));
    sky.setColorAt(1, kFairway);
    p.fillRect(0, 0, w, h, sky);
    p.setPen(Qt::NoPen);
    QPainterPath hills;
    // Back hills start at 62% of the height; the front ridge from 75% is filled later so it
    // overlaps them and gives depth.
    hills.moveTo(0, h * 0.62);
    hills.cubicTo(w * 0.3, h * 0.55, w * 0.6, h * 0.7, w, h * 0.6);
    hills.lineTo(w, h);
    hills.lineTo(0, h);
    p.fillPath(hills, QColor(46, 92, 38));
    QPainterPath front;
    front.moveTo(0, h * 0.75);
    front.cubicTo(w * 0.4, h * 0.7, w * 0.7, h * 0.82, w, h * 0.74);
    front.lineTo(w, h);
    front.lineTo(0, h);
    p.fillPath(front, QColor(58, 118, 44));
    // The green and the flag.
    const QPointF hole(w * 0.68, h * 0.66);
    // The green is a flat ellipse 12% of the width across and 1.8% of the height tall, centred at
    // (0.68w, 0.66h), the foot of the flag pole.
    p.setBrush(QColor(90, 160, 70));
    p.drawEllipse(hole, w * 0.12, h * 0.018);
    // The pole's width scales with the picture but never drops below 2 pixels: w = 640 gives 4,
    // while the 180-pixel app icon gives 1.125, raised to 2.
    p.setPen(QPen(QColor(240, 240, 240), std::max(2.0, w / 160.0)));
    p.drawLine(hole, hole - QPointF(0, h * 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 48, 49));
    QPainterPath flag;
    // The flag is a triangle hanging from the pole's top (0.12h above the hole), pointing right by
    // 0.09w and ending 0.09h above the hole.
    flag.moveTo(hole - QPointF(0, h * 0.12));
    flag.lineTo(hole - QPointF(-w * 0.09, h * 0.105));
    flag.lineTo(hole - QPointF(0, h * 0.09));
    flag.closeSubpath();
    p.drawPath(flag);
    // The name, large on the launch picture, small over the menu.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    // Font size follows the width, e.g. w = 640 gives 89 pixels on the launch picture and 57 on
    // the menu picture after truncation to int.
    font.setPixelSize(int(w * (launch ? 0.14 : 0.09)));
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, launch ? 235 : 200));
    p.drawText(
        QRectF(0, h * (launch ? 0.28 : 0.12), w, h * 0.12), Qt::AlignCenter, QStringLiteral("Pinlore"));
    // Only the launch picture carries the smaller subtitle beneath the name.
    if (launch) {
        font.setBold(false);
        font.setPixelSize(int(w * 0.035));
        p.setFont(font);
        p.drawText(QRectF(0, h * 0.4, w, h * 0.05), Qt::AlignCenter, QStringLiteral("golf companion"));
    }
}

using Icon = std::function<void(QPainter &)>;

// Icons are drawn black on a 30 x 30 grid at twice the size; the bars tint
// them through their alpha.
QImage icon(const Icon &draw)
{
    // Drawing on a 60 x 60 canvas scaled by 2 lets the icon lambdas use 30 x 30 coordinates; the
    // 2-unit pen becomes 4 pixels wide.
    QImage image = canvas(60, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With no brush, shapes stay outlines unless a lambda sets its own brush.
    p.setBrush(Qt::NoBrush);
    draw(p);
    return image;
}

// A yes (a green disc with a tick) or no (a red disc with a cross), `side`
// pixels square.
QImage answer(int side, bool yes)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on an 80-unit grid; side 80 draws at scale 1, while side 30 scales
    // by 0.375, so the 9-unit stroke becomes about 3.4 pixels.
    p.scale(side / 80.0, side / 80.0);
    p.setPen(Qt::NoPen);
    p.setBrush(yes ? QColor(46, 160, 67) : QColor(200, 40, 40));
    p.drawEllipse(QRectF(2, 2, 76, 76));
    p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (yes) {
        p.drawPolyline(QPolygonF({ QPointF(22, 41), QPointF(35, 54), QPointF(58, 28) }));
    } else {
        p.drawLine(QPointF(26, 26), QPointF(54, 54));
        p.drawLine(QPointF(54, 26), QPointF(26, 54));
    }
    p.end();
    return image;
}

} // namespace

// Creating the QGuiApplication first is required before QFont and QPainter text drawing can be
// used.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Only the first argument is read; any further arguments are ignored.
    if (argc < 2) {
        std::fprintf(stderr, "usage: shell_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = true;

    // Seven screen sizes, each drawn twice (menu and launch), give fourteen pictures.
    const QList<QSize> sizes { { 640, 960 }, { 640, 1136 }, { 750, 1334 }, { 1242, 2208 }, { 1125, 2436 },
        { 1242, 2688 }, { 828, 1792 } };
    for (const QSize &size : sizes) {
        // The suffix is "widthxheight", so { 640, 960 } produces "QS_Menu_Screen_640x960" and
        // "QS_Loading_Screen_640x960".
        const QString suffix = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        for (bool launch : { false, true }) {
            // An opaque RGB32 image needs no transparent fill because drawLandscape's sky fillRect
            // covers every pixel.
            QImage image(size, QImage::Format_RGB32);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            drawLandscape(p, size.width(), size.height(), launch);
            p.end();
            // Using &= keeps ok false once any save fails while still attempting every later
            // picture; the exit code at the end reflects this.
            ok &= save(image, folder,
                (launch ? QStringLiteral("QS_Loading_Screen_") : QStringLiteral("QS_Menu_Screen_")) + suffix);
        }
    }

    // Each entry pairs the saved file name with a lambda that draws on the 30 x 30 grid set up by
    // icon().
    const QList<QPair<QString, Icon>> icons {
        { "60-GPSModuleIcon",
            [](QPainter &p) {
                p.drawEllipse(QPointF(15, 15), 9, 9);
                p.drawEllipse(QPointF(15, 15), 3, 3);
                for (const QLineF &line : { QLineF(15, 2, 15, 6), QLineF(15, 24, 15, 28),
                         QLineF(2, 15, 6, 15), QLineF(24, 15, 28, 15) })
                    p.drawLine(line);
            } },
        { "59-ScorecardModuleIcon",
            [](QPainter &p) {
                p.drawRoundedRect(QRectF(6, 3, 18, 24), 2, 2);
                for (int y : { 10, 15, 20 })
                    p.drawLine(10, y, 20, y);
            } },
        { "62-RulesModuleIcon",
            [](QPainter &p) {
                p.drawLine(QPointF(15, 6), QPointF(15, 26));
                // The book outline is built by a lambda invoked on the spot: two curved pages
                // meeting at the spine at x = 15.
                p.drawPath([] {
                    QPainterPath book;
                    book.moveTo(15, 6);
                    book.cubicTo(11, 3, 6, 4, 3, 6);
                    book.lineTo(3, 25);
                    book.cubicTo(6, 23, 11, 23, 15, 26);
                    book.cubicTo(19, 23, 24, 23, 27, 25);
                    book.lineTo(27, 6);
                    book.cubicTo(24, 4, 19, 3, 15, 6);
                    return book;
                }());
            } },
        { "61-TippsModuleIcon",
            [](QPainter &p) {
                p.drawEllipse(QPointF(15, 12), 7, 7);
                p.drawLine(12, 21, 18, 21);
                p.drawLine(13, 25, 17, 25);
            } },
        { "3493-TimerModuleIcon",
            [](QPainter &p) {
                p.drawEllipse(QPointF(15, 16), 10, 10);
                p.drawLine(15, 16, 15, 10);
                p.drawLine(15, 16, 19, 18);
                p.drawLine(12, 3, 18, 3);
            } },
        { "3506-SettingModuleIcon",
            [](QPainter &p) {
                p.drawEllipse(QPointF(15, 15), 4, 4);
                for (int i = 0; i < 8; ++i) {
                    // Eight spokes at 45-degree steps from radius 8 to 11; for i = 2, a is pi/2
                    // and the spoke runs from (15, 23) to (15, 26).
                    const double a = i * M_PI / 4;
                    p.drawLine(QPointF(15 + 8 * std::cos(a), 15 + 8 * std::sin(a)),
                        QPointF(15 + 11 * std::cos(a), 15 + 11 * std::sin(a)));
                }
                // The outer ring is drawn after the spokes at their inner radius, so each spoke
                // starts exactly on it.
                p.drawEllipse(QPointF(15, 15), 8, 8);
            } },
        { "1110-FaqModuleIcon",
            [](QPainter &p) {
                p.drawEllipse(QPointF(15, 15), 11, 11);
                QFont font(QStringLiteral("Liberation Sans"));
                font.setBold(true);
                // The 15-unit size is in grid units, so the question mark is 30 pixels tall after
                // icon()'s scaling.
                font.setPixelSize(15);
                p.setFont(font);
                p.drawText(QRectF(4, 4, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
            } },
        { "3497-SupportModuleIcon",
            [](QPainter &p) {
                p.drawRoundedRect(QRectF(4, 6, 22, 15), 4, 4);
                p.drawLine(QPointF(10, 21), QPointF(8, 26));
                p.drawLine(QPointF(8, 26), QPointF(15, 21));
            } },
        { "3746-ShareModuleIcon",
            [](QPainter &p) {
                p.drawRect(QRectF(7, 12, 16, 14));
                p.drawLine(15, 3, 15, 18);
                p.drawLine(11, 7, 15, 3);
                p.drawLine(19, 7, 15, 3);
            } },
    };
    for (const auto &[name, draw] : icons)
        ok &= save(icon(draw), folder, name);

    {
        // The background is opaque, so the full-size diagonal gradient is painted first and the
        // blobs blend over it.
        QImage background(320, 568, QImage::Format_RGB32);
        QPainter p(&background);
        QLinearGradient shade(0, 0, 320, 568);
        shade.setColorAt(0, QColor(196, 214, 200));
        shade.setColorAt(1, QColor(222, 232, 214));
        p.fillRect(background.rect(), shade);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const auto &[centre, radius, color] :
            { std::tuple { QPointF(60, 120), 140.0, QColor(170, 200, 176, 120) },
                std::tuple { QPointF(280, 420), 180.0, QColor(150, 186, 150, 110) } }) {
            // Each blob fades from its colour at the centre to the same colour with alpha 0 at its
            // radius, so the disc has no visible edge.
            QRadialGradient blob(centre, radius);
            blob.setColorAt(0, color);
            blob.setColorAt(1, QColor(color.red(), color.green(), color.blue(), 0));
            p.setBrush(blob);
            p.drawEllipse(centre, radius, radius);
        }
        p.end();
        ok &= save(background, folder, QStringLiteral("QW_DefaultBackground_blur"));
    }

    for (bool next : { false, true }) {
        // The arrows use a 3-pixel blue pen; "NavNext" has its apex on the right at x = 15,
        // "NavPrev" the mirror image with its apex at x = 7.
        QImage arrow = canvas(22, 30);
        QPainter p(&arrow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 122, 255), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (next)
            p.drawPolyline(QPolygonF({ QPointF(7, 6), QPointF(15, 15), QPointF(7, 24) }));
        else
            p.drawPolyline(QPolygonF({ QPointF(15, 6), QPointF(7, 15), QPointF(15, 24) }));
        p.end();
        ok &= save(arrow, folder, next ? QStringLiteral("NavNext") : QStringLiteral("NavPrev"));
    }

    {
        QImage button = canvas(40, 40);
        QPainter p(&button);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
        p.setBrush(QColor(0, 0, 0, 120));
        // Insetting by 1 pixel keeps the 1.5-pixel outline inside the 40 x 40 canvas.
        p.drawRoundedRect(QRectF(1, 1, 38, 38), 11, 11);
        p.end();
        ok &= save(button, folder, QStringLiteral("QS_MenuButton"));

        // A second painter on a second image; the first was ended before, so each painter works on
        // its own picture.
        QImage sign = canvas(24, 24);
        QPainter s(&sign);
        s.setRenderHint(QPainter::Antialiasing);
        s.setPen(Qt::NoPen);
        s.setBrush(QColor(76, 217, 100));
        s.drawEllipse(QPointF(12, 12), 9, 9);
        s.end();
        ok &= save(sign, folder, QStringLiteral("QS_ActiveSign"));
    }
    // The kit's button pictures: rounded, lit from the top, stretched
    // between 7-point caps.
    const QList<QPair<QString, QColor>> buttons { { "ZRButtonBlack", QColor(40, 40, 40) },
        { "ZRButtonBlackPressed", QColor(10, 10, 10) }, { "ZRButtonBlue", QColor(0, 102, 204) },
        { "ZRButtonBluePressed", QColor(0, 70, 150) }, { "ZRButtonRed1", QColor(204, 40, 40) },
        { "ZRButtonRedDark", QColor(140, 20, 20) }, { "ZRButtonOrange", QColor(235, 130, 20) },
        { "ZRButtonOrangePressed", QColor(180, 95, 10) }, { "ZRButtonGreen", QColor(40, 150, 60) },
        { "ZRButtonGreenPressed", QColor(25, 105, 40) }, { "ZRButtonGray", QColor(140, 140, 140) },
        { "ZRButtonGrayPressed", QColor(100, 100, 100) } };
    for (const auto &[name, color] : buttons) {
        QImage button = canvas(30, 40);
        QPainter p(&button);
        p.setRenderHint(QPainter::Antialiasing);
        // Each of the twelve buttons gets a vertical gradient from a 40% lighter shade at the top
        // down to its colour, outlined in a darker shade.
        QLinearGradient light(0, 0, 0, 40);
        light.setColorAt(0, color.lighter(140));
        light.setColorAt(1, color);
        p.setPen(QPen(color.darker(150), 1));
        p.setBrush(light);
        // The half-pixel offset centres the 1-pixel outline on pixel rows and columns so it draws
        // sharp.
        p.drawRoundedRect(QRectF(0.5, 0.5, 29, 39), 6, 6);
        p.end();
        ok &= save(button, folder, name);
    }
    {
        QImage back = canvas(50, 30);
        QPainter p(&back);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(30, 30, 30));
        // The back button is a pentagon with its point at mid-height on the left, (1, 15), and a
        // square body out to x = 49.
        p.drawPath([] {
            QPainterPath arrow;
            arrow.moveTo(1, 15);
            arrow.lineTo(14, 1);
            arrow.lineTo(49, 1);
            arrow.lineTo(49, 29);
            arrow.lineTo(14, 29);
            arrow.closeSubpath();
            return arrow;
        }());
        p.end();
        ok &= save(back, folder, QStringLiteral("ZRBackButtonBlack"));
    }
    {
        // The app's icon, as shared with a recommendation.
        QImage icon(180, 180, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, 180, 180), 40, 40);
        // Clipping to a rounded square of radius 40 cuts the landscape's corners; outside the clip
        // the transparent fill stays.
        p.setClipPath(rounded);
        // The landscape is drawn with launch false, so the icon carries the smaller title used on
        // the menu picture.
        drawLandscape(p, 180, 180, false);
        p.end();
        ok &= save(icon, folder, QStringLiteral("AppIcon180"));
    }
    // The relief finder's slider arrows and its yes/no answer pictures.
    for (bool next : { false, true }) {
        // The slider arrows are larger (30 x 44) and white with a 4-pixel pen, unlike the blue
        // navigation arrows above.
        QImage arrow = canvas(30, 44);
        QPainter p(&arrow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (next)
            p.drawPolyline(QPolygonF({ QPointF(9, 8), QPointF(21, 22), QPointF(9, 36) }));
        else
            p.drawPolyline(QPolygonF({ QPointF(21, 8), QPointF(9, 22), QPointF(21, 36) }));
        p.end();
        ok &= save(arrow, folder, next ? QStringLiteral("TabNext") : QStringLiteral("TabPrev"));
    }
    // The same answer() drawing is saved here at 80 pixels and below at 30 pixels under other
    // names.
    for (bool yes : { true, false })
        ok &= save(answer(80, yes), folder, yes ? QStringLiteral("Ja") : QStringLiteral("Nein"));
    // The club map's markers, drawn at twice their size on the map (50 x 70
    // points, the tip at the bottom centre): coloured by the club's number
    // of holes, with room in the head for that number; the white one frames
    // a club's logo.
    const QList<QPair<QString, QColor>> markers { { QStringLiteral("Marker_orange"), QColor(240, 130, 20) },
        { QStringLiteral("Marker_gruen"), QColor(46, 150, 60) }, { QStringLiteral("Marker_blau"), QColor(30, 100, 200) },
        { QStringLiteral("Marker_white"), QColor(255, 255, 255) } };
    for (const auto &[name, colour] : markers) {
        QImage marker = canvas(100, 140);
        QPainter p(&marker);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pin;
        // The white marker alone has a rounded square head, to frame a logo; the coloured ones
        // have a round head.
        if (colour == Qt::white) {
            pin.addRoundedRect(QRectF(4, 4, 92, 92), 10, 10);
        } else {
            pin.addEllipse(QRectF(6, 4, 88, 88));
        }
        QPainterPath tip;
        tip.moveTo(28, 80);
        tip.lineTo(50, 138);
        tip.lineTo(72, 80);
        tip.closeSubpath();
        // Uniting head and tip into one path means the outline is stroked once around the whole
        // shape, with no seam where they join.
        pin = pin.united(tip);
        // White markers get a grey outline so they stay visible; coloured ones get a white
        // outline.
        p.setPen(QPen(colour == Qt::white ? QColor(120, 120, 120) : Qt::white, 5));
        p.setBrush(colour);
        p.drawPath(pin);
        // The coloured markers get a darker inner disc, 56 pixels across, inside the 88-pixel
        // head.
        if (colour != Qt::white) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour.darker(125));
            p.drawEllipse(QRectF(22, 20, 56, 56));
        }
        p.end();
        ok &= save(marker, folder, name);
    }
    // The maker's logo at the foot of the scorecard sheet, the archived
    // picture and the signed card: 221 x 47 points, drawn at twice that.
    {
        // 442 x 94 pixels is twice the 221 x 47 points named above.
        QImage logo = canvas(442, 94);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kNight);
        // The left part repeats the landscape's motif in small: a green, a white pole and a red
        // flag on a night-blue rounded square.
        p.drawRoundedRect(QRectF(2, 2, 90, 90), 18, 18);
        p.setBrush(QColor(90, 160, 70));
        p.drawEllipse(QPointF(47, 72), 30, 8);
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(47, 72), QPointF(47, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(214, 48, 49));
        p.drawPolygon(QPolygonF({ QPointF(49, 18), QPointF(74, 27), QPointF(49, 36) }));
        QFont name(QStringLiteral("Liberation Sans"));
        name.setBold(true);
        name.setPixelSize(52);
        p.setFont(name);
        p.setPen(kNight);
        // The name fills the upper 62 pixels right of the emblem; the subtitle sits in the 32
        // pixels below it.
        p.drawText(QRectF(108, 0, 334, 62), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Pinlore"));
        QFont line(QStringLiteral("Liberation Sans"));
        line.setPixelSize(22);
        p.setFont(line);
        p.setPen(kFairway);
        p.drawText(
            QRectF(110, 60, 332, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("golf companion"));
        p.end();
        ok &= save(logo, folder, QStringLiteral("Scorecard_View_Logo"));
    }
    // The statistics card's quick selection button, one per statistic
    // (0 fairway, 1 green, 2 penalty, 3 putts): white on the bar's blue, so
    // it shows on the card.
    const QList<Icon> statistics {
        [](QPainter &p) {
            // A fairway running up to the green.
            QPainterPath fairway;
            fairway.moveTo(9, 26);
            fairway.cubicTo(9, 16, 19, 14, 17, 5);
            fairway.moveTo(20, 26);
            fairway.cubicTo(20, 18, 25, 14, 22, 5);
            p.drawPath(fairway);
        },
        [](QPainter &p) {
            p.drawEllipse(QPointF(15, 21), 10, 4);
            p.drawLine(QPointF(15, 21), QPointF(15, 5));
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({ QPointF(15, 5), QPointF(23, 8), QPointF(15, 11) }));
        },
        [](QPainter &p) {
            // A penalty stake in the water.
            p.drawLine(QPointF(15, 4), QPointF(15, 20));
            p.drawLine(QPointF(5, 22), QPointF(10, 20));
            p.drawLine(QPointF(10, 20), QPointF(15, 22));
            p.drawLine(QPointF(15, 22), QPointF(20, 20));
            p.drawLine(QPointF(20, 20), QPointF(25, 22));
            p.drawLine(QPointF(5, 26), QPointF(25, 26));
        },
        [](QPainter &p) {
            // A ball rolling to the cup.
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(9, 19), 3, 3);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(22, 20), 5, 2);
            p.drawLine(QPointF(13, 19), QPointF(17, 19));
            p.drawLine(QPointF(22, 20), QPointF(22, 6));
        },
    };
    // The list position becomes the file suffix, so the lambdas' order fixes which statistic each
    // quickSelectionButton_0 to _3 shows.
    for (int n = 0; n < statistics.size(); ++n) {
        QImage button = canvas(30, 30);
        QPainter p(&button);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The blue rounded square is drawn first; then the pen and brush are reset so each lambda
        // starts white on NoBrush.
        p.setBrush(kNight);
        p.drawRoundedRect(QRectF(0.5, 0.5, 29, 29), 6, 6);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Unlike icon(), no scaling is applied here, so the lambdas' 30-unit coordinates are used
        // directly as pixels.
        statistics.at(n)(p);
        p.end();
        ok &= save(button, folder, QStringLiteral("quickSelectionButton_%1").arg(n));
    }
    // The yes and no pictures of the statistics card's yes/no value.
    for (bool yes : { true, false })
        ok &= save(answer(30, yes), folder, yes ? QStringLiteral("imgYes") : QStringLiteral("imgNO"));
    // The signing overlay's Next button: a round arrow, 125 x 125 points.
    {
        // The circle leaves a 6-pixel margin within the 125 x 125 canvas, and the chevron's apex
        // at y = 62.5 lies on its vertical centre.
        QImage next = canvas(125, 125);
        QPainter p(&next);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 6));
        p.setBrush(QColor(0, 122, 255, 220));
        p.drawEllipse(QRectF(6, 6, 113, 113));
        p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ QPointF(52, 36), QPointF(78, 62.5), QPointF(52, 89) }));
        p.end();
        ok &= save(next, folder, QStringLiteral("weiter"));
    }
    // The packaged rules documents (sample content): English and German.
    const QList<QPair<int, QStringList>> documents {
        { 1, { "Sample rules of golf", "This is a sample document made for Pinlore.",
                 "Page two: the rules themselves are in the app's rule book." } },
        { 3, { "Beispiel-Golfregeln", "Dies ist ein Beispieldokument für Pinlore.",
                 "Seite zwei: die Regeln selbst stehen im Regelbuch der App." } },
    };
    for (const auto &[language, lines] : documents) {
        // The "../" places the PDFs in the parent of the output folder, and the number forms the
        // name's suffix, e.g. New_Rules_of_Golf_2016_3.pdf for the German lines.
        const QString path = QDir(folder).filePath(QStringLiteral("../New_Rules_of_Golf_2016_%1.pdf").arg(language));
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(lines.at(0));
        QPainter p(&pdf);
        // The painter is inactive when the PDF cannot be opened; the document is then skipped, and
        // the run is marked as failed.
        if (!p.isActive()) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ok = false;
            continue;
        }
        QFont title(QStringLiteral("Liberation Sans"), 28, QFont::Bold);
        QFont body(QStringLiteral("Liberation Sans"), 14);
        p.setFont(title);
        // The page is split into thirds: the title in the top third, the first line of text in the
        // middle third.
        p.drawText(QRect(0, 0, pdf.width(), pdf.height() / 3), Qt::AlignCenter, lines.at(0));
        p.setFont(body);
        p.drawText(QRect(0, pdf.height() / 3, pdf.width(), pdf.height() / 3), Qt::AlignCenter, lines.at(1));
        // newPage moves the same painter onto a second page, where the third line is centred on
        // the whole page.
        pdf.newPage();
        p.drawText(QRect(0, 0, pdf.width(), pdf.height()), Qt::AlignCenter, lines.at(2));
    }
    // Exit code 1 if any picture or document failed to write, 0 otherwise.
    return ok ? 0 : 1;
}
