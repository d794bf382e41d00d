/*
 * Converts a QVariant to an integer, real, boolean or text by checking its type in turn: strings
 * go to NumberText's parsers, reals and other number types convert directly, and any other type
 * gives 0, false or a null string.
 */
#include "VariantValue.h"

#include "NumberText.h"

#include <cmath>
#include <limits>

namespace VariantValue {

namespace {

bool isReal(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool isString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

} // namespace

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

qint64 integerValue(const QVariant &value)
{
    if (isString(value))
        return NumberText::integerValue(value.toString());
    // A real is clamped before the cast because casting a double outside qint64's range is
    // undefined; the bound is 2^63, so 1e19 gives the maximum and -1e19 the minimum, while 3.9
    // gives 3 and -3.9 gives -3.
    if (isReal(value)) {
        const double real = value.toDouble();
        if (std::isnan(real))
            return 0;
        if (real >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (real <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(real);
    }
    // Booleans and integer types reach toLongLong here, so true gives 1; other types, such as a
    // list, give 0.
    return isNumber(value) ? value.toLongLong() : 0;
}

double doubleValue(const QVariant &value)
{
    if (isString(value))
        return NumberText::doubleValue(value.toString());
    return isNumber(value) ? value.toDouble() : 0.0;
}

float floatValue(const QVariant &value)
{
    if (isString(value))
        return NumberText::floatValue(value.toString());
    return isNumber(value) ? static_cast<float>(value.toDouble()) : 0.0f;
}

bool boolValue(const QVariant &value)
{
    if (isString(value))
        return NumberText::boolValue(value.toString());
    // A real is tested as a double, so 0.5 reads as true.
    if (isReal(value))
        return value.toDouble() != 0.0;
    return isNumber(value) && value.toLongLong() != 0;
}

QString stringValue(const QVariant &value)
{
    if (isString(value))
        return value.toString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isReal(value))
        return NumberText::shortest(value.toDouble());
    return isNumber(value) ? NumberText::fromInt(value.toLongLong()) : QString();
}

} // namespace VariantValue
