#!/usr/bin/env python3
"""Writes Resources/sample-walk.nmea: a made-up round on the sample course
"Alder" (course 2001 of the loopback directory's club 1042), walked from a
start 300 m south of the first green to each green in turn, one fix a
second, five metres a fix. The dilution of precision drifts so that the GPS
screen's accuracy indicator shows every level. Sample content: no real walk.

    python3 tools/gps/make_walk.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), '..', '..')
CLUB = os.path.join(ROOT, 'tools', 'loopback', 'data', 'directory', 'clubs', '1042.json')
OUT = os.path.join(ROOT, 'Resources', 'sample-walk.nmea')
R = 6371007.2
STEP = 5.0  # metres a fix


def sentence(body):
    checksum = 0
    for c in body:
        checksum ^= ord(c)
    return '$%s*%02X\r\n' % (body, checksum)


def coordinate(value, width):
    degrees = int(value)
    minutes = (value - degrees) * 60
    return '%0*d%07.4f' % (width, degrees, minutes)


def distance(a, b):
    r = math.pi / 180
    x = math.sin((b[0] - a[0]) * r / 2) ** 2 + math.cos(a[0] * r) * math.cos(b[0] * r) * math.sin((b[1] - a[1]) * r / 2) ** 2
    return 2 * math.asin(math.sqrt(x)) * R


def main():
    course = next(c for c in json.load(open(CLUB, encoding='utf-8'))['courses'] if c['id'] == '2001')
    greens = [tuple(hole['center']) for hole in course['gps']]
    first = greens[0]
    position = (first[0] - 300 / R * 180 / math.pi, first[1])
    fixes = []
    for green in greens:
        length = distance(position, green)
        steps = max(1, int(length / STEP))
        for i in range(steps + 1):
            t = i / steps
            fixes.append((position[0] + (green[0] - position[0]) * t, position[1] + (green[1] - position[1]) * t))
        # A few seconds on the green.
        fixes.extend([green] * 5)
        position = green
    seconds = 0
    lines = []
    for n, (lat, lon) in enumerate(fixes):
        h, m, s = 8 + seconds // 3600, seconds // 60 % 60, seconds % 60
        time = '%02d%02d%02d.00' % (h, m, s)
        # 0.6 to 6.6: 6 m to 66 m at the app's range error.
        hdop = 3.6 + 3.0 * math.sin(n / 40.0)
        lat_text, lon_text = coordinate(lat, 2), coordinate(lon, 3)
        lines.append(sentence('GPRMC,%s,A,%s,N,%s,E,1.0,0.0,140626,,,A' % (time, lat_text, lon_text)))
        lines.append(sentence('GPGGA,%s,%s,N,%s,E,1,08,%.1f,55.0,M,46.0,M,,' % (time, lat_text, lon_text, hdop)))
        seconds += 1
    with open(OUT, 'w', newline='') as f:
        f.write(''.join(lines))
    print('%s: %d fixes, %d minutes' % (OUT, len(fixes), seconds // 60))


if __name__ == '__main__':
    main()
