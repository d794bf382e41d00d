#!/usr/bin/env python3
"""Draws the GPS screens' pictures into Resources/Images (run once; the PNGs
are committed): the five accuracy pictures, the measuring buttons, the three
backgrounds, the course-choice pin and the GPS tab's icon. Pure Python, no
imaging library."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), '..', '..', 'Resources', 'Images')


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), 0-255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b'')
    with open(os.path.join(OUT, path), 'wb') as f:
        f.write(data)


def coverage(inside, x, y, n=4):
    """Share of the pixel (x, y) for which inside(px, py) holds."""
    hits = sum(inside(x + (i + 0.5) / n, y + (j + 0.5) / n) for i in range(n) for j in range(n))
    return hits / (n * n)


def over(colour, alpha, base=(0, 0, 0, 0)):
    r, g, b = colour
    a = alpha * 255
    if base[3] == 0:
        return (r, g, b, a)
    k = alpha
    return (r * k + base[0] * (1 - k), g * k + base[1] * (1 - k), b * k + base[2] * (1 - k), max(a, base[3]))


def accuracy(level):
    colours = {1: (220, 40, 40), 2: (240, 140, 30), 3: (240, 210, 40), 4: (120, 200, 60), 5: (40, 190, 70)}
    w, h = 120, 30
    bars = [(6 + i * 22, h - 6 - (i + 1) * 4, 16) for i in range(5)]

    def pixel(x, y):
        for i, (bx, top, bw) in enumerate(bars):
            if bx <= x < bx + bw and top <= y < h - 3:
                return colours[level] + (255,) if i < level else (255, 255, 255, 110)
        return (0, 0, 0, 0)

    png('GPSAccuracy%d.png' % level, w, h, pixel)


def button(name, colour, symbol):
    size = 120
    c = size / 2

    def pixel(x, y):
        disc = coverage(lambda px, py: (px - c) ** 2 + (py - c) ** 2 <= (c - 3) ** 2, x, y)
        ring = coverage(lambda px, py: (c - 9) ** 2 <= (px - c) ** 2 + (py - c) ** 2 <= (c - 5) ** 2, x, y)
        if symbol == 'play':
            mark = coverage(lambda px, py: px >= c - 14 and abs(py - c) <= (c + 20 - px) * 0.6, x, y)
        elif symbol == 'stop':
            mark = coverage(lambda px, py: abs(px - c) <= 17 and abs(py - c) <= 17, x, y)
        else:
            mark = 0
        base = over(colour, disc)
        base = over((255, 255, 255), ring * 0.8, base) if disc else base
        return over((255, 255, 255), mark, base) if mark else base

    png(name + '.png', size, size, pixel)


def background(n, top, bottom):
    w, h = 90, 195

    def pixel(x, y):
        t = y / (h - 1)
        stripe = 6 if (x // 15 + n) % 2 == 0 else 0
        return tuple(top[i] * (1 - t) + bottom[i] * t + stripe for i in range(3)) + (255,)

    png('BackgroundGPS%d.png' % n, w, h, pixel)


def pin(name, size, colour):
    c = size / 2
    r = size * 0.28
    cy = size * 0.38

    def inside(px, py):
        head = (px - c) ** 2 + (py - cy) ** 2 <= r ** 2
        tail = cy <= py <= size * 0.92 and abs(px - c) <= r * (size * 0.92 - py) / (size * 0.92 - cy)
        hole = (px - c) ** 2 + (py - cy) ** 2 <= (r * 0.4) ** 2
        return (head or tail) and not hole

    png(name, size, size, lambda x, y: over(colour, coverage(inside, x, y)))


if __name__ == '__main__':
    for level in range(1, 6):
        accuracy(level)
    button('GPSStartButtonNew', (40, 170, 70), 'play')
    button('GPSStopButtonNew', (210, 50, 50), 'stop')
    button('GPSInactive', (150, 150, 150), None)
    background(1, (34, 98, 52), (18, 60, 32))
    background(2, (40, 110, 70), (20, 66, 44))
    background(3, (30, 90, 80), (16, 56, 50))
    pin('PlaceIcon.png', 44, (255, 255, 255))
    pin('60-GPSModuleIcon.png', 60, (255, 255, 255))
