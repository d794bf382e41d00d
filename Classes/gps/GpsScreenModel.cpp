/*
 * Holds the GPS screen's state apart from its widgets and reads everything else from the shared
 * round (SCRoundDC), the settings record and the application state. The screen calls willAppear,
 * didAppear and didDisappear as it shows and hides, location for each fix, and page or
 * pageToHoleFromWatch to change holes; the getters then format the caption, par text and tee
 * lengths for m_numberOfHole. Watch updates hinge on the shared isFirstCallMade flag. While it is
 * false, the next fix sends every hole's distances through locationsForAllholes, which sets the
 * flag; after that, fixes send only the current hole.
 */
#include "GpsScreenModel.h"

#include "AppState.h"
#include "GPSHelper.h"
#include "Localization.h"
#include "SCRoundDC.h"
#include "ShellServices.h"
#include "WatchLink.h"
#include "ZRRecordKeys.h"
#include "ZRSettings.h"

namespace {

// Key of the course's GPS flag. hasGps counts only 1 as GPS, while didDisappear and the watch feed
// treat any nonzero value as active.
const QString kGpsActive = QStringLiteral("gps_active");
const QString kCourseId = QStringLiteral("id");

// Hole numbers go to the watch and captions as plain decimal text, e.g. 7 gives "7".
QString holeText(qint64 hole)
{
    return QString::number(hole);
}

} // namespace

QString GpsScreenModel::unitSetting()
{
    return ZRSettings::sharedInstanceOf()->stringProperty(QStringLiteral("unitSetting"));
}

bool GpsScreenModel::hasCourse()
{
    return SCRoundDC::sharedInstanceOf().course() != nullptr;
}

void GpsScreenModel::readActive()
{
    const ZRDataItem::Ptr course = SCRoundDC::sharedInstanceOf().course();
    // Without a course this reads 0, the inactive value, so didDisappear will then tell the watch
    // GPS is off.
    m_active = course ? course->integerProperty(kGpsActive) : 0;
}

void GpsScreenModel::willAppear()
{
    const ZRDataItem::Ptr course = SCRoundDC::sharedInstanceOf().course();
    const QString id = course ? course->stringProperty(kCourseId) : QString();
    // Clearing the flag makes the next fix send the full hole list for the new course. With the
    // same course the flag is kept, so showing the screen again sends only the current hole.
    if (id != m_currentCourse)
        AppState::shared().isFirstCallMade = false;
    m_currentCourse = id;
}

void GpsScreenModel::didAppear()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    m_numberOfHole = round.currentHole();
    // One tee per colour, the first of each in tee order.
    m_finalTees.clear();
    // Colours already seen, checked linearly. Tees white, yellow, white, red leave the first
    // white, yellow and red in m_finalTees, in that order.
    QStringList colours;
    for (const ZRDataItem::Ptr &tee : round.scorecardData()) {
        const QString colour = tee->stringProperty(ZRRecordKeys::kColour);
        if (colours.contains(colour))
            continue;
        colours.append(colour);
        m_finalTees.append(tee);
    }
    readActive();
}

void GpsScreenModel::didDisappear()
{
    // Only a course whose flag is 0 reports inactivity; an active course leaves the watch as it
    // was.
    if (m_active != 0)
        return;
    AppState::shared().isFirstCallMade = false;
    ShellServices::shared().watch()->sendGpsIsInactive(true);
}

bool GpsScreenModel::location(const GeoPosition &fix)
{
    m_currentLocation = fix;
    // Stored even when applyGpsValues returns false, so accuracyText and a later applyGpsValues
    // still see this fix.
    return applyGpsValues();
}

QString GpsScreenModel::accuracyText() const
{
    return m_currentLocation ? GpsMath::accuracyText(m_currentLocation->horizontalAccuracy) : QString();
}

GpsScreenModel::Distances GpsScreenModel::distancesFor(
    const ZRDataItem::Ptr &gpsItem, const GeoPosition &fix, const QString &unit)
{
    // Each point is looked up separately, so only the missing one shows "---". A green with front
    // and back but no center gives "---" only for center.
    const auto text = [&](const QString &name) {
        const std::optional<GreenLocation> point = GPSHelper::locationFromHole(gpsItem, name);
        if (!point)
            return QStringLiteral("---");
        const double metres
            = GpsMath::distanceMetres(fix.latitude, fix.longitude, point->latitude, point->longitude);
        return GpsMath::distanceText(GpsMath::toUserUnit(metres, unit));
    };
    return { text(QStringLiteral("front")), text(QStringLiteral("center")), text(QStringLiteral("back")) };
}

bool GpsScreenModel::applyGpsValues()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    if (!m_currentLocation || !round.course())
        return false;
    // The record is for the hole shown, which goToHole keeps equal to the round's current hole.
    const ZRDataItem::Ptr item = round.gpsInfoForHole(m_numberOfHole);
    if (!item)
        return false;
    m_distances = distancesFor(item, *m_currentLocation, unitSetting());

    const std::shared_ptr<WatchLink> watch = ShellServices::shared().watch();
    // Inactive course: reset the flag and tell the watch. Flag set: send the current hole only.
    // Flag clear: send the full list, which sets the flag only if it was sent.
    if (m_active == 0) {
        AppState::shared().isFirstCallMade = false;
        watch->sendGpsIsInactive(true);
    } else if (AppState::shared().isFirstCallMade) {
        // The arguments are passed back, front, center, in that order. The hole text comes from
        // the round's current hole, not m_numberOfHole.
        watch->sendDistanceBack(
            m_distances.back, m_distances.front, m_distances.center, holeText(round.currentHole()));
    } else {
        locationsForAllholes();
    }
    return true;
}

void GpsScreenModel::locationsForAllholes()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    if (!round.club() || !m_currentLocation)
        return;
    const ZRDataItem::List tees = round.scorecardData();
    // The hole count is the first tee's child count. No tees gives 0 and an empty list, so nothing
    // is sent and the flag stays false.
    const qint64 holes = tees.empty() ? 0 : tees.front()->numberOfChilds();
    const qint64 ending = round.endingHoleNumber();
    const QString unit = unitSetting();
    QVariantList list;
    for (qint64 n = 1; n <= holes; ++n) {
        // Holes past the ending hole get "NA" without a lookup, as do holes with no GPS record.
        // With 18 holes and ending hole 9, holes 1–9 get distances and 10–18 get "NA".
        const ZRDataItem::Ptr item = n > ending ? nullptr : round.gpsInfoForHole(n);
        const Distances texts = item
            ? distancesFor(item, *m_currentLocation, unit)
            : Distances { QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA") };
        list.append(WatchLink::holeRecord(texts.back, texts.front, texts.center, holeText(n)));
    }
    const ZRDataItem::Ptr course = round.course();
    // Re-reads the course's flag rather than trusting m_active.
    if (list.isEmpty() || !course || course->integerProperty(kGpsActive) == 0)
        return;
    // The flag is set only after a send, so a skipped attempt is retried on the next fix.
    AppState::shared().isFirstCallMade = true;
    ShellServices::shared().watch()->sendHoleInfoWith(list, holeText(round.currentHole()), holeText(ending));
}

std::optional<qint64> GpsScreenModel::page(bool forward)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const std::optional<qint64> target
        = GpsMath::pageTarget(m_numberOfHole, round.startingHoleNumber(), round.endingHoleNumber(), forward);
    if (target)
        goToHole(*target, forward, true);
    return target;
}

std::optional<qint64> GpsScreenModel::pageToHoleFromWatch(qint64 hole, bool *forward)
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // Only holes in play: another would take the round's current hole where
    // no score can be kept.
    if (hole < round.startingHoleNumber() || hole > round.endingHoleNumber())
        return std::nullopt;
    // Recorded before the same-hole check, so a request for the hole already shown is remembered
    // too.
    m_holeNumberFromWatch = hole;
    const qint64 current = round.currentHole();
    // The hole already shown returns none, and *forward is left untouched.
    if (hole == current)
        return std::nullopt;
    *forward = hole > current;
    goToHole(hole, *forward, false);
    return hole;
}

void GpsScreenModel::goToHole(qint64 hole, bool forward, bool tellWatch)
{
    m_numberOfHole = hole;
    SCRoundDC::sharedInstanceOf().changeCurrentHole(hole);
    if (tellWatch)
        ShellServices::shared().watch()->sendChangeHoleTo(holeText(hole));
    // The background cycles through 1..3. Forward goes 1→2→3→1; backward, (b+1)%3+1, goes 1→3→2→1,
    // so a step back undoes a step forward.
    m_backgroundNumber = forward ? m_backgroundNumber % 3 + 1 : (m_backgroundNumber + 1) % 3 + 1;
    // Clears the shared measuring flag, so the new hole starts without the previous hole's
    // measurement.
    AppState::shared().isGPSMeasurementStarted = false;
}

QString GpsScreenModel::title() const
{
    const ZRDataItem::Ptr course = SCRoundDC::sharedInstanceOf().course();
    const QString name = course ? course->stringProperty(ZRRecordKeys::kLongName) : QString();
    // A course with an empty long name also falls back to the localized "no course" text.
    return name.isEmpty() ? Localization::text(QStringLiteral("72-NoCourseSelected")) : name;
}

QString GpsScreenModel::holeCaption() const
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    // The caption shows when a round is either started or active; otherwise it is "-".
    if (!round.hasStartedRound() && !round.hasActiveRound())
        return QStringLiteral("-");
    return Localization::text(QStringLiteral("114-HoleNumber"))
        .replace(QStringLiteral("%@"), holeText(m_numberOfHole));
}

QString GpsScreenModel::parText() const
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    QString text = Localization::text(QStringLiteral("115-GpsHcpParInfo"));
    // A text without "%@" is returned unchanged. The first placeholder gets the pars and a second
    // one the handicaps; with one placeholder, only the pars are filled in.
    const qsizetype first = text.indexOf(QStringLiteral("%@"));
    if (first < 0)
        return text;
    text.replace(first, 2, round.parListOfAllDeductions(m_numberOfHole));
    const qsizetype second = text.indexOf(QStringLiteral("%@"), first);
    if (second >= 0)
        text.replace(second, 2, round.hcpListOfAllDeductions(m_numberOfHole));
    return text;
}

QList<GpsScreenModel::TeeLabel> GpsScreenModel::teeLabels() const
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    const ZRDataItem::Ptr course = round.course();
    const QString measuredIn = course ? course->stringProperty(ZRRecordKeys::kMeasuredIn) : QString();
    const QString unit = unitSetting();
    QList<TeeLabel> labels;
    for (const ZRDataItem::Ptr &tee : m_finalTees) {
        const ZRDataItem::Ptr hole
            = round.infoOfHoleWithProperty(tee->stringProperty(ZRRecordKeys::kProperty), m_numberOfHole);
        // A tee with no record for this hole gets empty text but still its colour, so the row
        // keeps one label per distinct tee.
        const QString text = hole ? QString::number(GpsMath::holeLengthInUserUnit(
                                 hole->stringProperty(ZRRecordKeys::kMeter), measuredIn, unit))
                                  : QString();
        labels.append({ text, SCRoundDC::colorForName(tee->stringProperty(ZRRecordKeys::kColour)) });
    }
    return labels;
}
