#pragma once

// The layout shared by KeyedArchiver and KeyedUnarchiver: the version, the
// date epoch and the platform's value classes. Internal to the platform
// library.

#include "ExactDateTable.h"
#include "KeyedArchiver.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>

namespace KeyedArchiveFormat {

inline constexpr uint64_t kArchiveVersion = 100000;
// Seconds between 1970-01-01 and the archive epoch 2001-01-01 (UTC).
inline constexpr double kReferenceDateOffset = 978307200.0;
// Nesting the decoder follows before it gives up; far deeper than any real
// record tree, far shallower than the stack allows.
inline constexpr int kMaxDepth = 256;
// Values the decoder hands out in all, a shared object counting its whole
// content each time it is reached (the size of the tree its owners see).
// Far above any real record file (a hundred favourite clubs with their
// courses are well below a million), far below what a fan-out of shared
// references would otherwise build.
inline constexpr uint64_t kMaxDecodedValues = 4'000'000;

// The seconds since 2001 a date is written with: those it was read with,
// when it came from an archive (see ExactDateTable).
inline double archiveSeconds(qint64 msecs)
{
    const double plain = double(msecs) / 1000.0 - kReferenceDateOffset;
    return ExactDateTable::exact(msecs).value_or(plain);
}

// The date for archived seconds, noting digits finer than a millisecond so
// that writing the date back keeps them. None for a date out of range.
inline std::optional<qint64> msecsOfArchiveSeconds(double seconds)
{
    const double msecs = std::round((seconds + kReferenceDateOffset) * 1000.0);
    // Dates beyond what QDateTime holds are damage, not dates.
    if (!std::isfinite(msecs) || std::fabs(msecs) > 8.0e15)
        return std::nullopt;
    const qint64 whole = qint64(msecs);
    if (double(whole) / 1000.0 - kReferenceDateOffset != seconds)
        ExactDateTable::note(whole, seconds);
    return whole;
}

enum class ValueClass { None, String, Data, Date, Array, Dictionary, Null };

inline ValueClass valueClassFor(const QString &name)
{
    static const QHash<QString, ValueClass> table = {
        { QStringLiteral("NSString"), ValueClass::String },
        { QStringLiteral("NSMutableString"), ValueClass::String },
        { QStringLiteral("NSData"), ValueClass::Data },
        { QStringLiteral("NSMutableData"), ValueClass::Data },
        { QStringLiteral("NSDate"), ValueClass::Date },
        { QStringLiteral("NSArray"), ValueClass::Array },
        { QStringLiteral("NSMutableArray"), ValueClass::Array },
        { QStringLiteral("NSDictionary"), ValueClass::Dictionary },
        { QStringLiteral("NSMutableDictionary"), ValueClass::Dictionary },
        { QStringLiteral("NSNull"), ValueClass::Null },
    };
    return table.value(name, ValueClass::None);
}

inline const QStringList &stringClasses(KeyedArchiver::Form form)
{
    static const QStringList immutable = { QStringLiteral("NSString"), QStringLiteral("NSObject") };
    static const QStringList mutableForm
        = { QStringLiteral("NSMutableString"), QStringLiteral("NSString"), QStringLiteral("NSObject") };
    return form == KeyedArchiver::Form::Mutable ? mutableForm : immutable;
}

inline const QStringList &dataClasses()
{
    static const QStringList classes
        = { QStringLiteral("NSMutableData"), QStringLiteral("NSData"), QStringLiteral("NSObject") };
    return classes;
}

inline const QStringList &dateClasses()
{
    static const QStringList classes = { QStringLiteral("NSDate"), QStringLiteral("NSObject") };
    return classes;
}

inline const QStringList &arrayClasses(KeyedArchiver::Form form)
{
    static const QStringList immutable = { QStringLiteral("NSArray"), QStringLiteral("NSObject") };
    static const QStringList mutableForm
        = { QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject") };
    return form == KeyedArchiver::Form::Mutable ? mutableForm : immutable;
}

inline const QStringList &dictionaryClasses(KeyedArchiver::Form form)
{
    static const QStringList immutable = { QStringLiteral("NSDictionary"), QStringLiteral("NSObject") };
    static const QStringList mutableForm = { QStringLiteral("NSMutableDictionary"),
        QStringLiteral("NSDictionary"), QStringLiteral("NSObject") };
    return form == KeyedArchiver::Form::Mutable ? mutableForm : immutable;
}

} // namespace KeyedArchiveFormat
