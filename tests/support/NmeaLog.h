#pragma once

// NMEA logs for tests that replay a walk: each fix is written as an RMC and
// a GGA sentence with the same time, positions given in whole degrees and
// decimal minutes exactly as they stand in the log, so a test's expected
// values come from the same numbers the source reads:
//     NmeaLog::write(path, { { 52, 22.5540, 9, 44.2800, 1.0 }, ... });
// One fix every `stepMs` milliseconds from 12:00:00 UTC on 14 Dec 2026.
// Header-only.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <vector>

namespace NmeaLog {

struct Fix
{
    int latDegrees;
    double latMinutes; // north
    int lonDegrees;
    double lonMinutes; // east
    double hdop = 1.0;

    double latitude() const { return latDegrees + latMinutes / 60.0; }
    double longitude() const { return lonDegrees + lonMinutes / 60.0; }
};

inline QByteArray sentence(const QByteArray &body)
{
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return '$' + body + tail;
}

inline QByteArray number(double value, int decimals, int width)
{
    // Written by hand, not with printf, so the machine's locale can't put a
    // comma in.
    const double scale = std::pow(10.0, decimals);
    const long long scaled = std::llround(value * scale);
    QByteArray whole = QByteArray::number(scaled / static_cast<long long>(scale));
    while (whole.size() < width)
        whole.prepend('0');
    QByteArray fraction = QByteArray::number(scaled % static_cast<long long>(scale));
    while (fraction.size() < decimals)
        fraction.prepend('0');
    return whole + '.' + fraction;
}

inline QByteArray lines(const std::vector<Fix> &fixes, int stepMs = 200)
{
    QByteArray log;
    const QTime start(12, 0);
    for (size_t i = 0; i < fixes.size(); ++i) {
        const Fix &f = fixes[i];
        const QTime t = start.addMSecs(int(i) * stepMs);
        const QByteArray time = t.toString(QStringLiteral("HHmmss")).toLatin1() + '.'
            + QByteArray::number(t.msec() / 10).rightJustified(2, '0');
        const QByteArray lat
            = QByteArray::number(f.latDegrees).rightJustified(2, '0') + number(f.latMinutes, 4, 2);
        const QByteArray lon
            = QByteArray::number(f.lonDegrees).rightJustified(3, '0') + number(f.lonMinutes, 4, 2);
        log += sentence("GPRMC," + time + ",A," + lat + ",N," + lon + ",E,0.0,0.0,141226,,,A");
        log += sentence("GPGGA," + time + ',' + lat + ",N," + lon + ",E,1,08," + number(f.hdop, 1, 1)
            + ",50.0,M,46.0,M,,");
    }
    return log;
}

// Writes the log; false when the file can't be written.
inline bool write(const QString &path, const std::vector<Fix> &fixes, int stepMs = 200)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(lines(fixes, stepMs)) >= 0;
}

} // namespace NmeaLog
