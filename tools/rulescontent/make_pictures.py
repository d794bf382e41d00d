#!/usr/bin/env python3
"""Draws the rule book's packaged pictures (buttons, arrows, symbols, sample
tips) as small PNG files into Resources/ (the back arrow and the blurred
background are shared pictures in Resources/Images). Plain shapes only; run it again
after changing a picture here:  python3 tools/rulescontent/make_pictures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), '..', '..', 'Resources')
SS = 3  # supersampling per axis


def rgba(hex_colour, alpha=255):
    h = hex_colour.lstrip('#')
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), alpha)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, colour, coverage):
        if coverage <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        a = colour[3] / 255.0 * coverage
        p = self.px[y * self.w + x]
        out_a = a + p[3] / 255.0 * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = int(round((colour[i] * a + p[i] * (p[3] / 255.0) * (1 - a)) / out_a))
        p[3] = int(round(out_a * 255))

    def shape(self, inside, colour, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                self.blend(x, y, colour, hits / (SS * SS))

    def polygon(self, points, colour):
        def inside(px, py):
            result = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(inside, colour, (min(xs), min(ys), max(xs) + 1, max(ys) + 1))

    def circle(self, cx, cy, r, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour, (cx - r, cy - r, cx + r + 1, cy + r + 1))

    def ring(self, cx, cy, r, width, colour):
        self.shape(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                   (cx - r, cy - r, cx + r + 1, cy + r + 1))

    def rounded(self, x0, y0, x1, y1, radius, colour):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        self.shape(inside, colour, (x0, y0, x1 + 1, y1 + 1))

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
            for x in range(self.w):
                self.px[y * self.w + x] = list(c)

    def save(self, name):
        raw = b''.join(b'\x00' + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))
        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
        png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
               + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(png)


WHITE = (255, 255, 255, 255)
NAVY = rgba('1e3651')
GREEN = rgba('2e7d32')


def chevron(c, cx, cy, size, colour, left):
    s = size
    d = -1 if left else 1
    c.polygon([(cx - d * s * 0.35, cy - s * 0.6), (cx - d * s * 0.05, cy - s * 0.6), (cx + d * s * 0.45, cy),
               (cx - d * s * 0.05, cy + s * 0.6), (cx - d * s * 0.35, cy + s * 0.6), (cx + d * s * 0.15, cy)], colour)


def rule_button(name, symbol, band):
    c = Canvas(600, 140)
    c.rounded(4, 4, 595, 135, 22, band)
    c.circle(70, 70, 48, (255, 255, 255, 60))
    symbol(c)
    c.save(name)


def ball_on_tee(c):
    c.circle(70, 52, 22, WHITE)
    c.polygon([(58, 76), (82, 76), (74, 86), (72, 112), (68, 112), (66, 86)], WHITE)


def two_balls(c):
    c.circle(54, 70, 20, WHITE)
    c.circle(88, 70, 20, (255, 255, 255, 200))


def drop_arrow(c):
    c.polygon([(62, 30), (78, 30), (78, 72), (96, 72), (70, 104), (44, 72), (62, 72)], WHITE)
    c.rounded(40, 108, 100, 114, 3, WHITE)


def play(c):
    c.polygon([(56, 40), (56, 100), (102, 70)], WHITE)


def link_out(c):
    c.rounded(36, 50, 92, 106, 8, WHITE)
    c.rounded(44, 58, 84, 98, 4, (0, 0, 0, 0))
    c.rounded(44, 58, 84, 98, 4, rgba('1e3651'))
    c.polygon([(70, 36), (104, 36), (104, 70), (92, 58), (72, 78), (62, 68), (82, 48)], WHITE)


def main():
    rule_button('Rules_ButtonStroke.png', ball_on_tee, rgba('1565c0', 235))
    rule_button('Rules_ButtonMatchPlay.png', two_balls, rgba('2e7d32', 235))
    rule_button('Rules_ButtonRelief.png', drop_arrow, rgba('c62828', 235))
    rule_button('Rules2019_ButtonRelief.png', drop_arrow, rgba('8d3a2e', 235))
    rule_button('Rules_ButtonVideo.png', play, rgba('4a4a8c', 235))
    rule_button('Rules_Button_link.png', link_out, rgba('4a4a8c', 235))

    for name, left in (('Pfeil_left.png', True), ('Pfeil_right.png', False)):
        c = Canvas(80, 80)
        c.circle(40, 40, 36, (30, 54, 81, 150))
        chevron(c, 40, 40, 30, WHITE, left)
        c.save(name)
    for name, left in (('arrow_Prev.png', True), ('arrow_Next.png', False)):
        c = Canvas(48, 48)
        chevron(c, 24, 24, 30, WHITE, left)
        c.save(name)

    c = Canvas(86, 70)
    c.rounded(2, 8, 62, 62, 8, NAVY)
    c.polygon([(64, 28), (84, 14), (84, 56), (64, 42)], NAVY)
    c.polygon([(24, 22), (24, 48), (44, 35)], WHITE)
    c.save('Movie.png')

    c = Canvas(56, 28)
    c.rounded(2, 8, 40, 26, 6, NAVY)
    c.rounded(22, 8, 54, 14, 3, NAVY)
    c.save('hand.png')

    c = Canvas(32, 32)
    c.circle(16, 16, 14, WHITE)
    c.ring(16, 16, 14, 2, rgba('9e9e9e'))
    c.save('round.png')

    c = Canvas(60, 60)
    c.circle(30, 24, 18, rgba('f9a825'))
    c.rounded(22, 40, 38, 54, 3, rgba('616161'))
    c.save('61-TippsModuleIcon.png')

    # Sample tips pictures (sample content).
    for name, colour in (('tips_etiquette.png', '4494ff'), ('tips_practice.png', '7fb1ff'), ('tip_101.png', '2e7d32'),
                         ('tip_012.png', 'c62828'), ('tip_102.png', '8d6e63')):
        c = Canvas(118, 86)
        c.rounded(6, 6, 112, 80, 12, rgba(colour))
        c.circle(59, 43, 20, WHITE)
        c.save(name)
    for i, name in enumerate(('tip_101_a.png', 'tip_101_b.png', 'tip_101_c.png')):
        c = Canvas(120, 80, rgba('e8f0e8'))
        c.circle(30 + 30 * i, 40, 16, GREEN)
        c.save(name)
    for i, name in enumerate(('tip_101_big_a.png', 'tip_101_big_b.png')):
        c = Canvas(320, 168)
        c.gradient(rgba('a5d6a7'), rgba('2e7d32'))
        c.circle(100 + 120 * i, 84, 30, WHITE)
        c.save(name)


if __name__ == '__main__':
    main()
