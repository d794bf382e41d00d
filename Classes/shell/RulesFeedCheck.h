#pragma once

#include <QJsonArray>
#include <QString>

// Checks the shape and the value types of a whole "Locations" or
// "Combinations" answer of the realtime database before it may replace the
// stored rule book: a wrong-typed answer must leave the stored book as it is.
// A text value is a string; a number value is a number or a string holding
// one; optional fields may be missing or null. Stateless: any thread.
class RulesFeedCheck
{
public:
    // An empty text when the list may be stored; else why not.
    static QString problemWithLocations(const QJsonArray &locations);
    static QString problemWithCombinations(const QJsonArray &combinations);
};
