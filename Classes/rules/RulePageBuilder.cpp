/*
 * Turns one rule book item into a complete HTML page by filling the placeholders of packaged
 * templates. build() translates and picks the stroke or match texts, turns bullet and hand markers
 * into markup, then adds the small pictures and the slideshow of big pictures. Big picture files
 * are read on the calling thread, drawn to the page width on separate tasks, and kept in a
 * process-wide cache guarded by a mutex, keyed by the bytes' hash, their length and the width, so
 * a later build draws nothing again. Pictures become base64 PNG data addresses unless the caller
 * serves the big ones itself. Order matters: the nonce goes in before any content, and texts go in
 * before $SIZE_OF_TEXT$ is replaced.
 */
#include "RulePageBuilder.h"

#include "Bundle.h"
#include "DatabaseDAO.h"
#include "Localization.h"
#include "NumberText.h"
#include "PlainFile.h"
#include "PngWriter.h"
#include "PropertyList.h"
#include "RulesYearManager.h"
#include "Sandbox.h"
#include "UIDevice.h"

#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <optional>

namespace {

// Game type and module codes as Layout carries them; item 48 shows no video button in match play.
constexpr int kStrokePlay = 2;
constexpr int kMatchPlay = 1;
constexpr int kTipsModule = 3;
constexpr qint64 kRuleWithoutMatchVideo = 48;

// Closes list items made by stringListByReplacingMarkers and replaces newlines in captions.
const QString kBr = QStringLiteral("<br />");

// An empty path, or a file PlainFile::open does not open, gives empty bytes, which callers treat
// like an absent picture.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return !path.isEmpty() && PlainFile::open(file) ? file.readAll() : QByteArray();
}

// Null image for empty or undecodable bytes; loadFromData without a format detects it from the
// bytes.
QImage decoded(const QByteArray &bytes)
{
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    return image;
}

// Zero decimals plus the unit, as the small pictures' inline size style uses.
QString pixels(double value)
{
    return NumberText::fixed(value, 0) + QLatin1String("px");
}

// Sizes are written with their unit: a bare number is ignored by the browser.
QString sizeStyle(double width, double height)
{
    return QStringLiteral("style='width:%1;height:%2;'").arg(pixels(width), pixels(height));
}

// NumberText::fixed with its default decimals; used for font sizes and margins.
QString fixedPx(double value)
{
    return NumberText::fixed(value) + QLatin1String("px");
}

// Content names files in the cache and package folders, never a path.
QByteArray cachedPicture(const RulePageBuilder::Environment &env, const QString &name)
{
    // An empty or non-bare name gives empty bytes without asking the environment.
    return DatabaseDAO::isBaseFileName(name) && !name.isEmpty() ? env.readCachedPicture(name) : QByteArray();
}

QByteArray packagePicture(const RulePageBuilder::Environment &env, const QString &name)
{
    return DatabaseDAO::isBaseFileName(name) && !name.isEmpty() ? env.readPackagePicture(name) : QByteArray();
}

// A null string becomes an empty non-null one before it is substituted into the page.
QString orEmpty(const QString &text)
{
    return text.isNull() ? QLatin1String("") : text;
}

// An empty description skips translation; newlines become <br /> so a multi-line caption keeps its
// lines in HTML.
QString caption(const RulePageBuilder::Environment &env, const rules::Image &image)
{
    QString text = image.desc.isEmpty() ? QString() : env.translate(image.desc);
    return orEmpty(text).replace(QLatin1Char('\n'), kBr);
}

} // namespace

// 2023 edition: the match key's translation wins only when it is non-empty and differs from the
// key, e.g. a key that translates to itself falls back to the stroke key's translation. Other
// editions take the stored match text, or the stroke text when it is empty.
QString RulePageBuilder::validateGameType(const QString &stroke, const QString &match, int edition,
    const std::function<QString(const QString &)> &translate)
{
    if (edition == RulesYearManager::kEdition2023) {
        const QString translatedMatch = match.isEmpty() ? QString() : translate(match);
        if (translatedMatch.isEmpty() || translatedMatch == match)
            return stroke.isEmpty() ? QLatin1String("") : orEmpty(translate(stroke));
        return translatedMatch;
    }
    return match.isEmpty() ? orEmpty(stroke) : match;
}

// Each marker is kept and followed by the list opening; splitting on the marker then drops the
// marker and leaves the opened pieces. Example: "a[bullet]x<br />y" splits into "a" and "<ul><li
// …>x<br />y", which becomes "<ul><li …>x</ul></li>y". $SIZE_OF_TEXT$ stays for build() to fill. A
// null text, an empty marker or a text without it comes back unchanged.
QString RulePageBuilder::stringListByReplacingMarkers(const QString &marker, const QString &text)
{
    if (text.isNull() || marker.isEmpty() || !text.contains(marker))
        return text;
    static const QString opening
        = QStringLiteral("<ul><li style='font-family:Helvetica;font-size:$SIZE_OF_TEXT$'>");
    static const QString closing = QStringLiteral("</ul></li>");
    QString marked = text;
    marked.replace(marker, marker + opening);
    QStringList pieces = marked.split(marker);
    for (QString &piece : pieces) {
        // Only the text before the first marker lacks the opening.
        if (!piece.startsWith(opening))
            continue;
        const qsizetype br = piece.indexOf(kBr);
        if (br >= 0)
            piece.replace(br, kBr.size(), closing);
        else
            piece += closing;
    }
    return pieces.join(QString());
}

namespace {

// The eight-byte PNG file signature.
bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

// Base64 cut into 64-character lines joined by CRLF; each line adds two separator bytes, hence
// size / 32 in the reserve. Example: 130 base64 characters give lines of 64, 64 and 2 with two
// CRLFs.
QString pngDataAddress(const QByteArray &png)
{
    const QByteArray base64 = png.toBase64();
    QByteArray lines;
    lines.reserve(base64.size() + base64.size() / 32 + 2);
    for (qsizetype at = 0; at < base64.size(); at += 64) {
        if (at)
            lines += "\r\n";
        lines += base64.mid(at, 64);
    }
    return QLatin1String("data:image/png;base64,") + QString::fromLatin1(lines);
}

// A picture file as a data address: a PNG file as it is (the same pixels
// as decoding and encoding it again, at a fraction of the time), any other
// picture encoded as PNG; empty when the bytes are no picture.
QString fileDataAddress(const QByteArray &bytes)
{
    if (isPng(bytes))
        return pngDataAddress(bytes);
    // Non-PNG bytes are decoded and encoded again; undecodable ones give a null image and so an
    // empty address.
    return RulePageBuilder::dataAddress(decoded(bytes));
}

struct BigPicture
{
    QImage image; // at the page's width; null when the bytes are no picture
    double height = 0; // at the page's width
};

// A big picture drawn to the page width at scale 1.
BigPicture drawBigPicture(QByteArray bytes, double width)
{
    // Bytes are taken by value so the task owns them; clearing them after decoding keeps only the
    // drawn picture in memory.
    QImage picture = decoded(bytes);
    bytes.clear();
    // A zero width would divide by zero in the scale below.
    if (picture.isNull() || picture.width() <= 0)
        return {};
    BigPicture big;
    // The height keeps the aspect ratio: a 750×500 picture at width 375 becomes 250 high.
    big.height = picture.height() * (width / picture.width());
    // Both sides are rounded and at least one pixel; the stored height stays unrounded for the
    // layout.
    big.image = picture.scaled(qMax(1, int(std::lround(width))), qMax(1, int(std::lround(big.height))),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return big;
}

// Big pictures drawn lately, by their bytes and width: turning back to a
// page, or building the next page before it shows, draws nothing again.
// Any thread.
class DrawnPictures
{
public:
    // A function-local static, created on first use with thread-safe initialization.
    static DrawnPictures &shared()
    {
        static DrawnPictures instance;
        return instance;
    }

    // Two byte arrays share a key only when their hash and their length both agree; the width is
    // part of it, so one file at another width is drawn again.
    static QByteArray key(const QByteArray &bytes, double width)
    {
        return QByteArray::number(qHash(bytes)) + ':' + QByteArray::number(bytes.size()) + ':'
            + QByteArray::number(width);
    }

    // Returns a copy made under the lock, because the cache may delete its object once another
    // insert evicts it.
    std::optional<BigPicture> find(const QByteArray &key)
    {
        std::lock_guard lock(m_mutex);
        if (const BigPicture *found = m_cache.object(key))
            return *found;
        return std::nullopt;
    }

    void insert(const QByteArray &key, const BigPicture &picture)
    {
        std::lock_guard lock(m_mutex);
        // QCache owns the new object; the cost is the image's byte size, at least 1 so a null
        // picture still counts. QCache deletes and does not keep an object that costs more than
        // the whole capacity.
        m_cache.insert(key, new BigPicture(picture), qMax<qsizetype>(1, picture.image.sizeInBytes()));
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_cache.clear();
    }

private:
    std::mutex m_mutex;
    // Total cost in bytes across all kept pictures; least recently used go first when it is
    // exceeded.
    QCache<QByteArray, BigPicture> m_cache { 16 * 1024 * 1024 }; // bytes of the pictures
};

// The pixel size of a picture file without decoding it.
QSize pictureSize(const QByteArray &bytes)
{
    // QBuffer needs a non-const pointer; it is opened read-only. QImageReader reads the size from
    // the header where the format allows it; unreadable bytes give an invalid size.
    QBuffer buffer(const_cast<QByteArray *>(&bytes));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.size();
}

} // namespace

QString RulePageBuilder::dataAddress(const QImage &image)
{
    if (image.isNull())
        return QLatin1String("");
    // Our encoder: the page is built at every page turn, and Qt's spends
    // most of the build choosing row filters.
    return pngDataAddress(PngWriter::encode(image));
}

void RulePageBuilder::forgetDrawnPictures()
{
    DrawnPictures::shared().clear();
}

QString RulePageBuilder::scriptLiteral(const QString &text)
{
    // The array form gives a JSON string literal; then nothing in it may end
    // or restart markup inside the script element.
    QString literal = QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact));
    // Strips the array brackets, leaving the quoted string: ["a"] becomes "a".
    literal = literal.mid(1, literal.size() - 2);
    // Escaping angle brackets keeps a "</script>" inside the text from closing the element.
    literal.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    literal.replace(QLatin1Char('>'), QLatin1String("\\u003e"));
    // U+2028 and U+2029 are valid inside JSON strings but are line terminators in older JavaScript
    // string literals.
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return literal;
}

bool RulePageBuilder::videoListHas(const QString &videosPlistPath, qint64 id)
{
    // Reads the whole list on every call; keys are compared by their integer value, not as text.
    const QVariantMap videos = PropertyList::read(videosPlistPath).toMap();
    for (auto it = videos.constBegin(); it != videos.constEnd(); ++it) {
        if (NumberText::integerValue(it.key()) == id)
            return true;
    }
    return false;
}

RulePageBuilder::Environment RulePageBuilder::Environment::app()
{
    Environment env;
    env.readTemplate = [](const QString &name) {
        return QString::fromUtf8(fileBytes(Bundle::pathForResource(name, QStringLiteral("html"))));
    };
    env.readCachedPicture
        = [](const QString &name) { return fileBytes(Sandbox::pictures() + QLatin1Char('/') + name); };
    // A name without a suffix is looked up as a PNG; a name with its own suffix passes an empty
    // type.
    env.readPackagePicture = [](const QString &name) {
        const QString type = QFileInfo(name).suffix().isEmpty() ? QStringLiteral("png") : QString();
        return fileBytes(Bundle::pathForResource(name, type));
    };
    env.translate = [](const QString &key) { return Localization::text(key); };
    env.hasVideo = [](qint64 id) {
        return videoListHas(Bundle::pathForResource(QStringLiteral("videos"), QStringLiteral("plist")), id);
    };
    env.increased
        = [](double size, double percent) { return UIDevice::getIncreasedFontSizeFromSize(size, percent); };
    // Does nothing here: the app reads its pictures from files when the page is built.
    env.prioritize = [](const QStringList &) {};
    env.nonce = [] {
        // Two 64-bit values from the system generator, in hex, then base64 without padding: a
        // fresh nonce per page.
        const quint64 a = QRandomGenerator::system()->generate64();
        const quint64 b = QRandomGenerator::system()->generate64();
        return QString::fromLatin1(
            (QByteArray::number(a, 16) + QByteArray::number(b, 16)).toBase64(QByteArray::OmitTrailingEquals));
    };
    env.edition = RulesYearManager::selectedRulesYear();
    return env;
}

QString RulePageBuilder::build(
    const rules::BookItem &item, const Layout &layout, const Environment &env, Pictures *served)
{
    // Serving needs both a map to fill and a path; otherwise big pictures are embedded.
    const bool serving = served && !layout.picturePath.isEmpty();
    const bool landscape = layout.landscape;
    const bool stroke = layout.gameType == kStrokePlay;
    const bool tips = layout.module == kTipsModule;
    // Landscape text grows by 23 percent where increased applies: 18 becomes 22.14.
    const double textSize = landscape ? env.increased(18, 23) : 18;
    const double bigWidth = layout.width;
    // An empty key skips translation; a null translation becomes empty.
    const auto translate = [&](const QString &key) {
        return key.isEmpty() ? QString(QLatin1String("")) : orEmpty(env.translate(key));
    };

    // The hand picture is embedded once and reused for every marker.
    const QString hand = QStringLiteral("<img style='width:28px;height:14px;' src='%1'>")
                             .arg(fileDataAddress(packagePicture(env, QStringLiteral("hand"))));

    // Texts: lists first, then the hand symbol.
    const QString bullet = QStringLiteral("[bullet]");
    const QString handMarker = QStringLiteral("[hand]");
    QString strokeText = stringListByReplacingMarkers(bullet, translate(item.text_stroke));
    QString matchText = stringListByReplacingMarkers(bullet, translate(item.text_match));
    strokeText.replace(handMarker, hand);
    matchText.replace(handMarker, hand);

    QString title;
    QString pageText;
    QString pictureText;
    if (stroke) {
        title = translate(item.title_stroke);
        pageText = strokeText;
        pictureText = translate(item.text_stroke_image);
    } else {
        title = validateGameType(item.title_stroke, item.title_match, env.edition, env.translate);
        // A match page falls back to the stroke text when the translated match text is empty.
        pageText = matchText.isEmpty() ? strokeText : matchText;
        pictureText
            = validateGameType(item.text_stroke_image, item.text_match_image, env.edition, env.translate);
    }
    // A text that contains [blank] anywhere is left out entirely.
    const QString blank = QStringLiteral("[blank]");
    if (pageText.contains(blank))
        pageText = QLatin1String("");
    if (pictureText.contains(blank))
        pictureText = QLatin1String("");
    pictureText.replace(handMarker, hand);
    pictureText = stringListByReplacingMarkers(bullet, pictureText);

    QString page
        = env.readTemplate(landscape ? QStringLiteral("bookitem") : QStringLiteral("bookitem_portrait"));
    // The nonce goes in before any content, so no text can carry it.
    page.replace(QLatin1String("$NONCE$"), env.nonce());

    // A non-zero stroke_only forces the stroke picture sets, even in match play.
    const bool strokeSets = (item.stroke_only && *item.stroke_only != 0) || stroke;
    const auto smallImages = item.getSortedImagesByNameForSet(
        strokeSets ? rules::ImageSet::StrokeSmall : rules::ImageSet::MatchSmall, layout.module);
    const auto bigImages = item.getSortedImagesByNameForSet(
        strokeSets ? rules::ImageSet::StrokeBig : rules::ImageSet::MatchBig, layout.module);

    // All picture file names, small before big, so the environment can fetch them first.
    QStringList wanted;
    for (const auto *set : { &smallImages, &bigImages }) {
        for (const rules::Image &image : *set)
            wanted << image.filename;
    }
    env.prioritize(wanted);

    // Landscape uses one template; portrait uses the scrolling variant for two or more small
    // pictures.
    const QString smallTemplate = env.readTemplate(landscape ? QStringLiteral("smallimage")
            : smallImages.size() >= 2                        ? QStringLiteral("smallimages_portrait_scroll")
                                                             : QStringLiteral("smallimages_portrait"));
    QString smallBlock;
    for (const rules::Image &image : smallImages) {
        QString source;
        QString style;
        // Tips read packaged pictures; rules read the cache folder.
        if (tips) {
            source
                = fileDataAddress(packagePicture(env, RulesYearManager::actualImageName(image.filename, 3)));
        } else {
            source
                = fileDataAddress(cachedPicture(env, RulesYearManager::actualImageName(image.filename, 0)));
            // The high-resolution file is shown at the plain file's size.
            const QSize plain = pictureSize(cachedPicture(env, image.filename));
            // When the plain file is missing or unreadable, no style is written.
            if (plain.isValid())
                style = sizeStyle(plain.width(), plain.height());
        }
        QString fragment = smallTemplate;
        fragment.replace(QLatin1String("$SMALL_IMAGE_FILE$"), source);
        fragment.replace(QLatin1String("$SMALL_IMAGE_STYLE$"), style);
        fragment.replace(QLatin1String("$SMALL_IMAGE_TEXT$"), caption(env, image));
        // Small captions use a fixed 18px, not the landscape-increased size.
        fragment.replace(QLatin1String("$SIZE_OF_TEXT$"), QLatin1String("18px"));
        smallBlock += fragment;
    }

    QStringList sources;
    QString firstSource;
    QString bigStyle;
    QString captions;
    QString intervals;
    double lastHeight = 0;
    double tallest = 0;
    // The files are read here; decoding, drawing and encoding run for all
    // big pictures at once, each task holding only its own picture.
    std::vector<std::future<BigPicture>> drawn;
    std::vector<QByteArray> keys; // empty where the picture was drawn before
    std::vector<QByteArray> names; // each picture's key
    for (const rules::Image &image : bigImages) {
        QByteArray bytes;
        if (tips) {
            bytes = packagePicture(env, RulesYearManager::actualImageName(image.filename, 3));
        } else {
            const QString name = RulesYearManager::actualImageName(image.filename, 0);
            // Portrait first tries the "_PORTRAIT" variant, "a.png" becoming "a_PORTRAIT.png", and
            // falls back to the plain name when it is missing.
            if (!landscape && name.endsWith(QLatin1String(".png")))
                bytes = cachedPicture(env, name.left(name.size() - 4) + QLatin1String("_PORTRAIT.png"));
            if (bytes.isEmpty())
                bytes = cachedPicture(env, name);
        }
        // A key is formed even for empty bytes; their drawing gives a null picture.
        QByteArray key = DrawnPictures::key(bytes, bigWidth);
        names.push_back(key);
        // A cached picture is wrapped in a ready future so the second loop treats every picture
        // alike; its empty key stops a second insert.
        if (auto known = DrawnPictures::shared().find(key)) {
            std::promise<BigPicture> done;
            done.set_value(std::move(*known));
            drawn.push_back(done.get_future());
            keys.push_back(QByteArray());
            continue;
        }
        keys.push_back(std::move(key));
        // std::launch::async starts each drawing on its own thread at once; the bytes are moved
        // into the task.
        drawn.push_back(std::async(std::launch::async, drawBigPicture, std::move(bytes), bigWidth));
    }
    for (size_t i = 0; i < bigImages.size(); ++i) {
        const rules::Image &image = bigImages[i];
        // Waits for each task in turn; drawn, keys and names share bigImages' indexes.
        const BigPicture picture = drawn[i].get();
        if (!keys[i].isEmpty())
            DrawnPictures::shared().insert(keys[i], picture);
        const double height = picture.height;
        // The slideshow box is sized by the first picture alone.
        if (i == 0 && !picture.image.isNull())
            bigStyle = sizeStyle(bigWidth, height);
        QString source;
        // A picture that failed to draw still counts as a slide with an empty source, so captions
        // and intervals stay aligned.
        if (picture.image.isNull()) {
            source = QLatin1String("");
        } else if (serving) {
            // Named by the drawn picture's key: the same picture keeps its
            // address from page to page.
            const QByteArray name = QByteArray(names[i]).replace(':', '-');
            source = layout.picturePath + QString::fromLatin1(name) + QLatin1String(".png");
            served->insert(source, picture.image);
        } else {
            source = dataAddress(picture.image);
        }
        lastHeight = height;
        tallest = std::max(tallest, height);
        if (i == 0)
            firstSource = source;
        sources << source;
        // Each caption goes into the script as a literal that cannot close the script element.
        captions += QStringLiteral("label[label.length] = %1;\n").arg(scriptLiteral(caption(env, image)));
        // Seconds to milliseconds; a missing interval gives 0.
        intervals += QStringLiteral("interval[interval.length] = %1*1000;\n")
                         .arg(NumberText::fromInt(image.interval.value_or(0)));
    }
    // Empty when there are no big pictures, or only one and it failed to draw.
    const QString list = sources.join(QLatin1Char('|'));
    // The arrows sit halfway down the pictures. A last picture that is not
    // there yet has no height; the arrows would then rise above the
    // slideshow onto the title, so the tallest picture there is decides.
    const double controlsMargin = (lastHeight > 0 ? lastHeight : tallest) * 0.5;

    if (!list.isEmpty()) {
        QString block = env.readTemplate(QStringLiteral("bigimage"));
        block.replace(QLatin1String("$BIG_IMAGE_START$"), firstSource);
        block.replace(QLatin1String("$BIG_IMAGES$"), list);
        block.replace(QLatin1String("$BIG_IMAGE_STYLE$"), bigStyle);
        block.replace(QLatin1String("$BIG_IMAGE_TEXT$"), pictureText);
        block.replace(QLatin1String("$SIZE_OF_TEXT$"), fixedPx(textSize));
        // The top margin is the last picture's height, truncated to whole pixels.
        block.replace(
            QLatin1String("$TOP_MARGIN$"), NumberText::fromInt(qint64(lastHeight)) + QLatin1String("px"));
        page.replace(QLatin1String("$BIG_IMAGES$"), block);
        page.replace(QLatin1String("$BIG_IMAGES_DESCR$"), captions);
        page.replace(QLatin1String("$BIG_IMAGES_INTERVAL$"), intervals);
    } else {
        // Without a slideshow its placeholders are removed from the page.
        for (const char *placeholder :
            { "$BIG_IMAGES$", "$BIG_IMAGE_STYLE$", "$BIG_IMAGES_DESCR$", "$BIG_IMAGES_INTERVAL$" })
            page.replace(QLatin1String(placeholder), QLatin1String(""));
    }
    // Also without big pictures, so the page's style stays valid.
    page.replace(QLatin1String("$BIG_IMAGE_TEXTSIZE$"),
        fixedPx(landscape ? env.increased(18, 23) : env.increased(13, 14)));

    // With a slideshow, landscape title and text grow by 23 percent, otherwise by 10.
    const double p = bigImages.empty() ? 10 : 23;
    // Lists inside the texts carry $SIZE_OF_TEXT$: the texts go in first.
    page.replace(QLatin1String("$TITLE$"), title);
    page.replace(QLatin1String("$SIZE_OF_TITLE$"), fixedPx(landscape ? env.increased(20, p) : 20));
    page.replace(QLatin1String("$TEXT$"), pageText);
    page.replace(QLatin1String("$SIZE_OF_TEXT$"), fixedPx(landscape ? env.increased(18, p) : 18));
    page.replace(QLatin1String("$SMALL_IMAGES$"), smallBlock);
    page.replace(QLatin1String("$BIG_IMAGES_START$"), firstSource);
    page.replace(QLatin1String("$BIG_IMAGES$"), list);
    page.replace(
        QLatin1String("$BUTTON_BACK$"), fileDataAddress(packagePicture(env, QStringLiteral("Pfeil_left"))));
    // Label and width both use the page width less 20 pixels.
    const QString labelWidth = NumberText::fixed(bigWidth - 20);
    page.replace(QLatin1String("$widthLabel$"), labelWidth);
    page.replace(QLatin1String("$width$"), labelWidth);
    // Example: a last picture 250 high gives 125 - 20 = 105.
    page.replace(QLatin1String("$controlsTopMargin$"), NumberText::fixed(controlsMargin - 20));
    page.replace(QLatin1String("$labelTopMargin$"), NumberText::fixed(landscape ? -20 : -10));
    page.replace(QLatin1String("$BUTTON_FORWARD$"),
        fileDataAddress(packagePicture(env, QStringLiteral("Pfeil_right"))));

    QString video;
    const qint64 id = item.id.value_or(0);
    // Tips never show a video; item 48 shows none in match play either.
    if (!tips && env.hasVideo(id) && !(id == kRuleWithoutMatchVideo && layout.gameType == kMatchPlay)) {
        video = QStringLiteral(
            "<div id=\"videocontrol\" style=\"position: absolute; right: 8px; bottom: 8px; color: "
            "#000;\"><a href=\"$VIDEOID$\"><img style=\"float:right ;width:43px;height:35px;\" "
            "id=\"btnVideo\" src=\"$BUTTON_VIDEO$\" border=\"0\"></a></div>");
        video.replace(
            QLatin1String("$VIDEOID$"), QStringLiteral("playVideo=%1").arg(NumberText::fromInt(id)));
        video.replace(
            QLatin1String("$BUTTON_VIDEO$"), fileDataAddress(packagePicture(env, QStringLiteral("Movie"))));
    }
    // Without a video the placeholder is replaced by nothing.
    page.replace(QLatin1String("$BUTTON_VIDEO$"), video);
    return page;
}
