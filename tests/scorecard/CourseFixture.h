#pragma once

#include "ZRDataItem.h"

#include <QString>
#include <QStringList>

#include <vector>

// Course files as the directory writes them into Documents/data, built with
// our own record writer: "scorecard-<course id>" (tees with their holes),
// "club-<club id>" and "xdata-<course id>".
namespace CourseFixture {

struct Hole
{
    int number;
    int par;
    int hcp;
    QString meter; // empty: not played from this tee
};

struct Tee
{
    QString property;
    QString colour;
    QString slope; // texts as the service sends them; empty: key left out
    QString rating;
    std::vector<Hole> holes;
};

// Stroke indexes of holes 1 to 18.
inline const int kIndexes[18] = { 7, 15, 3, 11, 1, 17, 9, 5, 13, 8, 16, 2, 12, 4, 18, 10, 6, 14 };
inline const int kPars[18] = { 4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 3, 5, 4, 4, 3, 5, 4, 4 }; // 36 + 36

// Holes 1 to `total` with lengths on holes first to last.
inline std::vector<Hole> holes(int total, int first, int last)
{
    std::vector<Hole> list;
    for (int n = 1; n <= total; ++n)
        list.push_back({ n, kPars[n - 1], total == 9 ? 2 * n - 1 : kIndexes[n - 1],
            n >= first && n <= last ? QString::number(300 + n) : QString() });
    return list;
}

inline Tee tee(const QString &property, const QString &colour, std::vector<Hole> holes,
    const QString &slope = QStringLiteral("125"), const QString &rating = QStringLiteral("71.9"))
{
    return { property, colour, slope, rating, std::move(holes) };
}

inline void writeScorecard(const QString &courseId, const std::vector<Tee> &tees)
{
    const ZRDataItem::Ptr root = ZRDataItem::create();
    for (const Tee &t : tees) {
        const ZRDataItem::Ptr item = ZRDataItem::create();
        item->addStringProperty(QStringLiteral("property"), t.property);
        item->addStringProperty(QStringLiteral("colour"), t.colour);
        if (!t.slope.isEmpty())
            item->addStringProperty(QStringLiteral("slope_rating"), t.slope);
        if (!t.rating.isEmpty())
            item->addStringProperty(QStringLiteral("course_rating"), t.rating);
        for (const Hole &h : t.holes) {
            const ZRDataItem::Ptr hole = ZRDataItem::create();
            hole->addStringProperty(QStringLiteral("number"), QString::number(h.number));
            hole->addStringProperty(QStringLiteral("par"), QString::number(h.par));
            hole->addStringProperty(QStringLiteral("hcp"), QString::number(h.hcp));
            hole->addStringProperty(QStringLiteral("meter"), h.meter);
            item->addChild(hole);
        }
        root->addChild(item);
    }
    root->setFolder(QStringLiteral("data"));
    root->save(QStringLiteral("scorecard-") + courseId);
}

// A club whose own name may be empty, with a first child naming it.
inline void writeClub(const QString &clubId, const QString &name, const QString &childName = QString())
{
    const ZRDataItem::Ptr club = ZRDataItem::create();
    club->addStringProperty(QStringLiteral("id"), clubId);
    club->addStringProperty(QStringLiteral("full_official_name"), name);
    if (!childName.isEmpty()) {
        const ZRDataItem::Ptr child = ZRDataItem::create();
        child->addStringProperty(QStringLiteral("full_official_name"), childName);
        club->addChild(child);
    }
    club->save(QStringLiteral("club-") + clubId);
}

inline void writeGps(const QString &courseId, int holeCount)
{
    const ZRDataItem::Ptr root = ZRDataItem::create();
    const ZRDataItem::Ptr list = ZRDataItem::create();
    for (int n = 1; n <= holeCount; ++n) {
        const ZRDataItem::Ptr point = ZRDataItem::create();
        point->addStringProperty(QStringLiteral("lat_gps_center"), QStringLiteral("55.%1").arg(n));
        list->addChild(point);
    }
    root->addChild(list);
    root->save(QStringLiteral("xdata-") + courseId);
}

// The record the course choice hands to the round.
inline ZRDataItem::Ptr courseRecord(const QString &courseId, const QString &clubId, const QString &name)
{
    const ZRDataItem::Ptr course = ZRDataItem::create();
    course->addStringProperty(QStringLiteral("id"), courseId);
    course->addStringProperty(QStringLiteral("$clubid$"), clubId);
    course->addStringProperty(QStringLiteral("long_name"), name);
    course->addStringProperty(QStringLiteral("scorecard_active"), QStringLiteral("1"));
    return course;
}

// A player as the handicap entry hands it over.
inline ZRDataItem::Ptr player(const QString &name, int tee, double handicap, int userChoice = 999)
{
    const ZRDataItem::Ptr p = ZRDataItem::create();
    p->addStringProperty(QStringLiteral("name"), name);
    p->addIntegerProperty(QStringLiteral("$deductionIndex$"), tee);
    p->addDoubleProperty(QStringLiteral("$handicap$"), handicap);
    p->addIntegerProperty(QStringLiteral("$handicapIndex1$"), 4 + int(handicap));
    p->addIntegerProperty(QStringLiteral("$handicapIndex2$"), 0);
    p->addIntegerProperty(QStringLiteral("$playingHCP_UserPref$"), userChoice);
    return p;
}

} // namespace CourseFixture
