#!/usr/bin/env python3
"""Draws the program's own small pictures.

Writes resources/art/xpm/<name>.xpm (compiled into the program) and
resources/art/png/<name>.png (read from the XRC bundle). Run it again after
changing a drawing; the outputs are kept in the source tree so that a build
needs no Python.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

PALETTE = {
    'k': (0x20, 0x20, 0x20), 'w': (0xff, 0xff, 0xff), 'g': (0x80, 0x80, 0x80),
    'l': (0xc8, 0xc8, 0xc8), 'y': (0xf0, 0xc8, 0x40), 'Y': (0xc0, 0x90, 0x20),
    'b': (0x30, 0x60, 0xc0), 'B': (0x90, 0xb8, 0xf0), 'r': (0xd0, 0x30, 0x30),
    'R': (0xf0, 0x90, 0x90), 'e': (0x30, 0xa0, 0x40), 'E': (0xa0, 0xe0, 0xa0),
    'o': (0xf0, 0x80, 0x20), 'p': (0x90, 0x50, 0xc0), 'c': (0x40, 0xb0, 0xc0),
    'n': (0x90, 0x60, 0x30),
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[None] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def box(self, x0, y0, x1, y1, fill, edge='k'):
        self.rect(x0, y0, x1, y1, edge)
        if fill and x1 - x0 > 1 and y1 - y0 > 1:
            self.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def poly(self, pts, fill, edge='k'):
        ys = [p[1] for p in pts]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            n = len(pts)
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if ya == yb:
                    continue
                if min(ya, yb) <= y + 0.5 < max(ya, yb):
                    xs.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(round(xs[i])), int(round(xs[i + 1])) + 1):
                    if fill:
                        self.dot(x, y, fill)
        if edge:
            for i in range(len(pts)):
                self.line(*pts[i], *pts[(i + 1) % len(pts)], edge)

    def disc(self, cx, cy, r, fill, edge='k'):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if d <= r - 0.5 and fill:
                    self.dot(x, y, fill)
                elif edge and r - 0.5 < d <= r + 0.5:
                    self.dot(x, y, edge)

    def ring(self, cx, cy, r, c, a0=0, a1=360):
        import math
        for y in range(self.h):
            for x in range(self.w):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                ang = math.degrees(math.atan2(cy - y, x - cx)) % 360
                inside = a0 <= ang <= a1 if a0 <= a1 else (ang >= a0 or ang <= a1)
                if r - 0.7 < d <= r + 0.7 and inside:
                    self.dot(x, y, c)


# Shapes shared by several pictures.
def arrow(cv, d, x0, y0, size, fill, edge='k'):
    s = size
    h = s // 2
    if d == 'up':
        pts = [(x0 + h, y0), (x0 + s, y0 + h), (x0 + h + 2, y0 + h), (x0 + h + 2, y0 + s),
               (x0 + h - 2, y0 + s), (x0 + h - 2, y0 + h), (x0, y0 + h)]
    elif d == 'down':
        pts = [(x0 + h, y0 + s), (x0 + s, y0 + h), (x0 + h + 2, y0 + h), (x0 + h + 2, y0),
               (x0 + h - 2, y0), (x0 + h - 2, y0 + h), (x0, y0 + h)]
    elif d == 'left':
        pts = [(x0, y0 + h), (x0 + h, y0), (x0 + h, y0 + h - 2), (x0 + s, y0 + h - 2),
               (x0 + s, y0 + h + 2), (x0 + h, y0 + h + 2), (x0 + h, y0 + s)]
    else:
        pts = [(x0 + s, y0 + h), (x0 + h, y0), (x0 + h, y0 + h - 2), (x0, y0 + h - 2),
               (x0, y0 + h + 2), (x0 + h, y0 + h + 2), (x0 + h, y0 + s)]
    cv.poly(pts, fill, edge)


def folder(cv, x=0, y=2, w=15, h=12, fill='y', tab='Y'):
    cv.poly([(x, y + 1), (x + 1, y), (x + 5, y), (x + 6, y + 1), (x + 6, y + 2), (x, y + 2)], tab)
    cv.box(x, y + 2, x + w, y + h, fill)
    cv.line(x + 1, y + 3, x + w - 1, y + 3, 'w')


def window(cv, x0=0, y0=1, x1=15, y1=14, body='w', title='b'):
    cv.box(x0, y0, x1, y1, body)
    cv.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 2, title)


def page(cv, x0=3, y0=0, x1=12, y1=15):
    cv.poly([(x0, y0), (x1 - 3, y0), (x1, y0 + 3), (x1, y1), (x0, y1)], 'w')
    cv.line(x1 - 3, y0, x1 - 3, y0 + 3, 'k')
    cv.line(x1 - 3, y0 + 3, x1, y0 + 3, 'k')


def magnifier(cv, sign):
    cv.disc(6, 6, 5, 'B')
    cv.line(10, 10, 14, 14, 'n')
    cv.line(10, 11, 13, 14, 'n')
    if sign in '+-':
        cv.line(4, 6, 8, 6, 'k')
    if sign == '+':
        cv.line(6, 4, 6, 8, 'k')
    if sign == '1':
        cv.line(6, 3, 6, 9, 'k')
        cv.line(5, 4, 6, 3, 'k')


def disc_media(cv, cx=8, cy=8, r=7):
    cv.disc(cx, cy, r, 'l', 'g')
    cv.disc(cx, cy, 2, 'w', 'g')
    cv.dot(cx - 3, cy - 4, 'B')
    cv.dot(cx - 4, cy - 3, 'B')


def drive(cv, y0=5):
    cv.box(0, y0, 15, y0 + 6, 'l')
    cv.line(1, y0 + 1, 14, y0 + 1, 'w')
    cv.rect(11, y0 + 3, 12, y0 + 4, 'e')


def person(cv, x, y, body='b'):
    cv.disc(x + 3, y + 2, 2, 'R')
    cv.poly([(x, y + 9), (x + 1, y + 5), (x + 5, y + 5), (x + 6, y + 9)], body)


def star(cv, fill='y'):
    cv.poly([(8, 0), (10, 5), (15, 6), (11, 9), (13, 15), (8, 11), (3, 15), (5, 9), (1, 6),
             (6, 5)], fill, 'Y')


def clock(cv):
    cv.disc(8, 8, 7, 'w')
    cv.line(8, 8, 8, 3, 'k')
    cv.line(8, 8, 11, 10, 'k')
    for x, y in ((8, 2), (14, 8), (8, 14), (2, 8)):
        cv.dot(x, y, 'g')


def xpm_pictures():
    p = {}

    def new(name, w=16, h=16):
        cv = Canvas(w, h)
        p[name] = cv
        return cv

    arrow(new('elup'), 'up', 2, 2, 11, 'E', 'e')
    arrow(new('eldown'), 'down', 2, 2, 11, 'E', 'e')
    cv = new('cancel')
    cv.disc(8, 8, 7, 'r', 'k')
    cv.line(5, 5, 11, 11, 'w')
    cv.line(5, 11, 11, 5, 'w')
    cv.line(5, 6, 10, 11, 'w')
    cv.line(6, 5, 11, 10, 'w')
    arrow(new('wxART_GO_UP'), 'up', 1, 1, 14, 'B', 'b')
    arrow(new('wxART_GO_DOWN', 16, 15), 'down', 1, 0, 14, 'B', 'b')
    arrow(new('wxART_GO_BACK', 16, 15), 'left', 1, 0, 14, 'B', 'b')
    arrow(new('wxART_GO_FORWARD', 16, 15), 'right', 1, 0, 14, 'B', 'b')
    cv = new('wxART_GO_TO_PARENT')
    folder(cv, 0, 5, 15, 10)
    arrow(cv, 'up', 4, 0, 8, 'E', 'e')
    cv = new('wxART_HELP')
    cv.disc(8, 8, 7, 'b', 'k')
    for a, b in ((6, 4), (7, 3), (8, 3), (9, 3), (10, 4), (10, 5), (9, 6), (8, 7), (8, 8),
                 (8, 9)):
        cv.dot(a, b, 'w')
    cv.dot(8, 11, 'w')
    cv.dot(8, 12, 'w')
    cv = new('wxART_ADD', 16, 15)
    cv.rect(6, 1, 9, 13, 'e')
    cv.rect(1, 6, 14, 9, 'e')
    cv.line(6, 1, 9, 1, 'k')
    cv = new('wxART_PREVIEW', 16, 15)
    page(cv, 1, 0, 10, 14)
    for y in (5, 7, 9):
        cv.line(3, y, 7, y, 'g')
    cv.disc(11, 9, 3, 'B')
    cv.line(13, 11, 15, 13, 'n')
    folder(new('folder'))
    cv = new('tree')
    cv.box(0, 0, 5, 4, 'y')
    cv.line(2, 5, 2, 13, 'k')
    cv.line(3, 8, 7, 8, 'k')
    cv.line(3, 13, 7, 13, 'k')
    cv.box(8, 6, 14, 10, 'y')
    cv.box(8, 11, 14, 15, 'y')
    for name, side in (('left_tree', 0), ('right_tree', 1)):
        cv = new(name)
        window(cv)
        x0, x1 = (1, 6) if side == 0 else (9, 14)
        cv.rect(x0, 4, x1, 13, 'E')
        cv.line(x0 + 1, 6, x0 + 1, 12, 'e')
        cv.line(x0 + 1, 8, x1 - 1, 8, 'e')
        cv.line(x0 + 1, 11, x1 - 1, 11, 'e')
        cv.line(7 if side == 0 else 8, 3, 7 if side == 0 else 8, 13, 'g')
    cv = new('light')
    cv.disc(8, 6, 5, 'y', 'Y')
    cv.rect(6, 11, 10, 14, 'l')
    cv.line(6, 12, 10, 12, 'g')
    cv.line(7, 15, 9, 15, 'k')
    new('wxART_EMPTY_IMAGE')
    cv = new('wxART_FLOPPY', 16, 15)
    cv.poly([(0, 0), (13, 0), (15, 2), (15, 14), (0, 14)], 'b')
    cv.rect(3, 1, 12, 5, 'w')
    cv.rect(9, 2, 10, 4, 'b')
    cv.rect(3, 9, 12, 14, 'l')
    magnifier(new('wxART_ZOOM_IN'), '+')
    magnifier(new('wxART_ZOOM_OUT'), '-')
    magnifier(new('wxART_ZOOM_100', 16, 15), '1')
    cv = new('play', 16, 15)
    cv.poly([(3, 1), (13, 7), (3, 13)], 'e')
    cv = new('pause', 16, 15)
    cv.box(3, 2, 6, 12, 'b')
    cv.box(9, 2, 12, 12, 'b')
    # The program's own sign: two panes side by side under a title bar.
    cv = new('ART_OV_APP')
    window(cv, 0, 0, 15, 15, 'w', 'b')
    cv.rect(1, 3, 7, 14, 'B')
    cv.rect(8, 3, 14, 14, 'E')
    cv.line(7, 3, 7, 14, 'k')
    for y in (5, 8, 11):
        cv.line(2, y, 5, y, 'b')
        cv.line(9, y, 12, y, 'e')
    cv = new('fe', 32, 32)
    window(cv, 0, 0, 31, 31, 'w', 'b')
    cv.rect(1, 1, 30, 5, 'b')
    cv.rect(2, 7, 14, 29, 'B')
    cv.rect(17, 7, 29, 29, 'E')
    cv.line(15, 6, 15, 30, 'k')
    cv.line(16, 6, 16, 30, 'k')
    for y in range(9, 29, 3):
        cv.line(4, y, 11, y, 'b')
        cv.line(19, y, 26, y, 'e')
    cv.rect(2, 15, 14, 16, 'y')
    cv = new('wx')
    cv.box(0, 0, 7, 7, 'r')
    cv.box(8, 0, 15, 7, 'b')
    cv.box(4, 8, 11, 15, 'y')
    return p


def png_pictures():
    p = {}

    def new(name):
        cv = Canvas(16, 16)
        p[name] = cv
        return cv

    for name, ccw in (('shape_rotate_clockwise', False), ('shape_rotate_anticlockwise', True)):
        cv = new(name)
        cv.box(4, 6, 11, 13, 'B', 'b')
        cv.ring(8, 8, 6, 'e', 20, 160)
        if ccw:
            cv.poly([(0, 5), (4, 5), (2, 9)], 'e', 'e')
        else:
            cv.poly([(12, 5), (15, 5), (13, 9)], 'e', 'e')
    cv = new('email')
    cv.box(0, 3, 15, 12, 'w')
    cv.line(0, 3, 8, 9, 'k')
    cv.line(15, 3, 7, 9, 'k')
    cv = new('world')
    cv.disc(8, 8, 7, 'B', 'b')
    cv.poly([(4, 3), (8, 4), (7, 8), (4, 9), (3, 6)], 'e', 'e')
    cv.poly([(10, 9), (13, 8), (12, 13), (10, 12)], 'e', 'e')
    cv = new('www_email')
    cv.disc(6, 6, 5, 'B', 'b')
    cv.poly([(3, 3), (6, 3), (5, 6), (3, 6)], 'e', 'e')
    cv.box(6, 9, 15, 15, 'w')
    cv.line(6, 9, 11, 13, 'k')
    cv.line(15, 9, 10, 13, 'k')
    cv = new('wrench')
    cv.line(3, 13, 10, 6, 'g')
    cv.line(2, 12, 9, 5, 'g')
    cv.line(4, 14, 11, 7, 'k')
    cv.disc(11, 4, 3, 'l', 'g')
    # The jaw's opening.
    for x, y in ((12, 3), (13, 2), (12, 2)):
        cv.dot(x, y, None)
    cv = new('compress')
    cv.box(2, 1, 13, 14, 'y', 'Y')
    for y in range(2, 10, 2):
        cv.dot(7, y, 'k')
        cv.dot(8, y + 1, 'k')
    cv.box(6, 10, 9, 13, 'l')
    cv = new('application_xp_terminal')
    window(cv, 0, 1, 15, 14, 'k', 'b')
    cv.line(2, 6, 4, 8, 'w')
    cv.line(4, 8, 2, 10, 'w')
    cv.line(6, 11, 9, 11, 'w')
    disc_media(new('cd'))
    cv = new('cd_eject')
    cv.poly([(8, 2), (14, 9), (2, 9)], 'e', 'k')
    cv.box(2, 11, 14, 13, 'e')
    cv = new('application_side_tree')
    window(cv)
    cv.rect(1, 4, 6, 13, 'l')
    cv.line(2, 5, 2, 12, 'k')
    cv.line(3, 8, 5, 8, 'k')
    cv.line(3, 11, 5, 11, 'k')
    cv = new('arrow_out')
    cv.poly([(0, 0), (6, 0), (4, 2), (6, 4), (4, 6), (2, 4), (0, 6)], 'B', 'b')
    cv.poly([(15, 15), (9, 15), (11, 13), (9, 11), (11, 9), (13, 11), (15, 9)], 'B', 'b')
    cv.poly([(15, 0), (15, 6), (13, 4), (11, 6), (9, 4), (11, 2), (9, 0)], 'B', 'b')
    cv.poly([(0, 15), (0, 9), (2, 11), (4, 9), (6, 11), (4, 13), (6, 15)], 'B', 'b')
    drive(new('drive'))
    cv = new('drive_go')
    drive(cv, 7)
    arrow(cv, 'right', 8, 0, 7, 'E', 'e')
    cv = new('database')
    cv.rect(2, 3, 13, 13, 'B')
    cv.line(2, 3, 2, 13, 'b')
    cv.line(13, 3, 13, 13, 'b')
    for y in (3, 7, 10, 13):
        cv.line(3, y, 12, y, 'b')
    cv = new('font')
    cv.poly([(2, 14), (7, 1), (9, 1), (14, 14), (11, 14), (10, 11), (6, 11), (5, 14)], 'k', 'k')
    cv.rect(7, 6, 8, 8, None)  # the letter's counter
    for name, d, bar in (('resultset_first', 'left', 'l'), ('resultset_last', 'right', 'r'),
                         ('resultset_previous', 'left', None),
                         ('resultset_next', 'right', None)):
        cv = new(name)
        if d == 'left':
            cv.poly([(4, 8), (11, 2), (11, 14)], 'B', 'b')
        else:
            cv.poly([(11, 8), (4, 2), (4, 14)], 'B', 'b')
        if bar == 'l':
            cv.rect(1, 2, 2, 14, 'b')
        elif bar == 'r':
            cv.rect(13, 2, 14, 14, 'b')
    cv = new('add')
    cv.disc(8, 8, 7, 'e', 'k')
    cv.rect(7, 4, 8, 11, 'w')
    cv.rect(4, 7, 11, 8, 'w')
    cv = new('delete')
    cv.disc(8, 8, 7, 'r', 'k')
    cv.rect(4, 7, 11, 8, 'w')
    cv = new('accept')
    cv.disc(8, 8, 7, 'e', 'k')
    cv.line(4, 8, 7, 11, 'w')
    cv.line(7, 11, 12, 5, 'w')
    cv.line(4, 9, 7, 12, 'w')
    cv.line(7, 12, 12, 6, 'w')
    cv = new('application_go_left')
    window(cv, 4, 1, 15, 12)
    arrow(cv, 'left', 0, 7, 8, 'E', 'e')
    cv = new('application_go')
    window(cv, 0, 1, 11, 12)
    arrow(cv, 'right', 7, 7, 8, 'E', 'e')
    cv = new('asterisk_orange')
    for a, b, c, d in ((8, 1, 8, 15), (2, 4, 14, 12), (2, 12, 14, 4)):
        cv.line(a, b, c, d, 'o')
        cv.line(a + 1, b, c + 1, d, 'o')
    star(new('star'))
    cv = new('folder_user')
    folder(cv)
    person(cv, 8, 6, 'e')
    clock(new('time'))
    for name, side in (('application_side_contract', 0), ('application_side_contract_right', 1)):
        cv = new(name)
        window(cv)
        if side == 0:
            cv.rect(1, 4, 5, 13, 'l')
            cv.poly([(10, 5), (7, 8), (10, 11)], 'b', 'b')
        else:
            cv.rect(10, 4, 14, 13, 'l')
            cv.poly([(5, 5), (8, 8), (5, 11)], 'b', 'b')
    cv = new('picture')
    cv.box(0, 2, 15, 13, 'B')
    cv.poly([(1, 12), (5, 7), (8, 10), (10, 8), (14, 12)], 'e', 'e')
    cv.disc(11, 5, 1, 'y', 'y')
    cv = new('application_home')
    cv.poly([(8, 1), (15, 8), (13, 8), (13, 14), (3, 14), (3, 8), (1, 8)], 'y', 'k')
    cv.box(7, 10, 9, 14, 'n')
    cv = new('information')
    cv.disc(8, 8, 7, 'b', 'k')
    cv.rect(7, 7, 8, 12, 'w')
    cv.rect(7, 4, 8, 5, 'w')
    cv = new('computer')
    cv.box(1, 1, 14, 10, 'B')
    cv.rect(6, 11, 9, 12, 'g')
    cv.box(3, 13, 12, 15, 'l')
    cv = new('user_go')
    person(cv, 1, 3)
    arrow(cv, 'right', 8, 6, 7, 'E', 'e')
    cv = new('paintcan')
    cv.poly([(3, 5), (9, 1), (14, 7), (8, 12)], 'l', 'k')
    cv.poly([(3, 6), (1, 11), (2, 13), (3, 11)], 'r', 'r')
    cv = new('lock')
    cv.ring(8, 6, 4, 'g', 0, 180)
    cv.line(4, 6, 4, 8, 'g')
    cv.line(12, 6, 12, 8, 'g')
    cv.box(2, 8, 13, 15, 'y', 'Y')
    cv.rect(7, 10, 8, 13, 'k')
    cv = new('lua-16x16')
    cv.disc(7, 9, 6, 'b', 'b')
    cv.disc(9, 7, 2, 'w', None)
    cv.disc(13, 2, 2, 'b', 'b')
    return p


def write_xpm(name, cv, folder):
    chars = sorted({c for row in cv.px for c in row if c})
    ident = 'xpm_' + ''.join(ch if ch.isalnum() else '_' for ch in name)
    lines = ['/* XPM */', 'static const char* const %s[] = {' % ident,
             '"%d %d %d 1",' % (cv.w, cv.h, len(chars) + 1), '". c None",']
    for c in chars:
        lines.append('"%s c #%02X%02X%02X",' % ((c,) + PALETTE[c]))
    rows = ['"%s"' % ''.join(c or '.' for c in row) for row in cv.px]
    lines.append(',\n'.join(rows))
    lines.append('};')
    with open(os.path.join(folder, name + '.xpm'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


def write_png(name, cv, folder):
    raw = b''
    for row in cv.px:
        raw += b'\x00'
        for c in row:
            raw += bytes(PALETTE[c] + (255,)) if c else b'\x00\x00\x00\x00'

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    png = (b'\x89PNG\r\n\x1a\n' +
           chunk(b'IHDR', struct.pack('>IIBBBBB', cv.w, cv.h, 8, 6, 0, 0, 0)) +
           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(os.path.join(folder, name + '.png'), 'wb') as f:
        f.write(png)


def main():
    xpm_dir = os.path.join(HERE, 'xpm')
    png_dir = os.path.join(HERE, 'png')
    os.makedirs(xpm_dir, exist_ok=True)
    os.makedirs(png_dir, exist_ok=True)
    for name, cv in xpm_pictures().items():
        write_xpm(name, cv, xpm_dir)
    for name, cv in png_pictures().items():
        write_png(name, cv, png_dir)


if __name__ == '__main__':
    main()
