#pragma once

// Keyed archives in the layout of the phone platform's keyed archiver: a
// binary property list {"$archiver": "NSKeyedArchiver", "$version": 100000,
// "$top": {key: UID}, "$objects": ["$null", ...]} where objects refer to each
// other by UID (an index into "$objects"), so files written on a phone read
// here and the other way round.
//
// Plain values travel as QVariant: QString, bool, integers, double,
// QDateTime, QByteArray, QVariantList, QVariantMap; a null QVariant is the
// archive's "$null". Anything else is an object that archives itself.
//
// Threads: an archiver or unarchiver belongs to the thread that made it;
// any number of them may work at once on different threads.

#include "KeyedArchivable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
