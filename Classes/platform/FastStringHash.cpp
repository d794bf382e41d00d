/*
 * Draws the hash seed once per process from the system random generator, and returns that same
 * value on every later call.
 */
#include "FastStringHash.h"

#include <QRandomGenerator>

uint64_t FastStringHash::seed()
{
    static const uint64_t value = QRandomGenerator::system()->generate64();
    return value;
}
