"""Anti-aliased polygon filling and TrueType text outlines, standard library only."""

import math
import struct

SUBROWS = 8


def fill(canvas, contours, colour):
    """Fills closed polygons (lists of (x, y) in pixels) with the non-zero winding rule.
    Each pixel row is sampled on SUBROWS lines; along a line the coverage is exact."""
    edges = []
    for pts in contours:
        for i in range(len(pts)):
            x0, y0 = pts[i]
            x1, y1 = pts[(i + 1) % len(pts)]
            if y0 != y1:
                edges.append((x0, y0, x1, y1, 1 if y1 > y0 else -1))
    if not edges:
        return
    ymin = max(0, int(math.floor(min(min(e[1], e[3]) for e in edges))))
    ymax = min(canvas.height, int(math.ceil(max(max(e[1], e[3]) for e in edges))))
    for py in range(ymin, ymax):
        cover = [0.0] * (canvas.width + 1)
        for s in range(SUBROWS):
            y = py + (s + 0.5) / SUBROWS
            crossings = []
            for x0, y0, x1, y1, w in edges:
                if min(y0, y1) <= y < max(y0, y1):
                    crossings.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), w))
            crossings.sort()
            winding = 0
            for i, (x, w) in enumerate(crossings):
                if winding != 0 and i > 0:
                    _span(cover, crossings[i - 1][0], x, canvas.width)
                winding += w
        for px in range(canvas.width):
            if cover[px] > 0:
                canvas.blend(px, py, colour, cover[px] / SUBROWS)


def _span(cover, xa, xb, width):
    xa = max(0.0, xa)
    xb = min(float(width), xb)
    if xb <= xa:
        return
    ia, ib = int(xa), int(xb)
    if ia == ib:
        cover[ia] += xb - xa
        return
    cover[ia] += ia + 1 - xa
    for i in range(ia + 1, ib):
        cover[i] += 1.0
    if ib < width:
        cover[ib] += xb - ib


def rect_path(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def line_path(x0, y0, x1, y1, width):
    """A straight stroke as a rectangle around the segment."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]


def circle_path(cx, cy, r, steps=48):
    return [(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


class Font:
    """Glyph outlines and advances of a TrueType (glyf) font file."""

    def __init__(self, path):
        with open(path, 'rb') as f:
            self.data = f.read()
        num_tables = struct.unpack_from('>H', self.data, 4)[0]
        self.tables = {}
        for i in range(num_tables):
            tag, _, offset, length = struct.unpack_from('>4sIII', self.data, 12 + 16 * i)
            self.tables[tag.decode('latin-1')] = (offset, length)
        head = self.tables['head'][0]
        self.units_per_em = struct.unpack_from('>H', self.data, head + 18)[0]
        self.long_loca = struct.unpack_from('>h', self.data, head + 50)[0] == 1
        hhea = self.tables['hhea'][0]
        self.ascender, self.descender = struct.unpack_from('>hh', self.data, hhea + 4)
        self.num_hmetrics = struct.unpack_from('>H', self.data, hhea + 34)[0]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        base = self.tables['cmap'][0]
        count = struct.unpack_from('>H', self.data, base + 2)[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack_from('>HHI', self.data, base + 4 + 8 * i)
            sub = base + offset
            if platform == 3 and encoding == 1 and struct.unpack_from('>H', self.data, sub)[0] == 4:
                return self._read_format4(sub)
        raise ValueError('font has no Unicode BMP character map')

    def _read_format4(self, sub):
        segs = struct.unpack_from('>H', self.data, sub + 6)[0] // 2
        ends = struct.unpack_from(f'>{segs}H', self.data, sub + 14)
        starts = struct.unpack_from(f'>{segs}H', self.data, sub + 16 + 2 * segs)
        deltas = struct.unpack_from(f'>{segs}h', self.data, sub + 16 + 4 * segs)
        range_at = sub + 16 + 6 * segs
        ranges = struct.unpack_from(f'>{segs}H', self.data, range_at)
        table = {}
        for s in range(segs):
            for c in range(starts[s], ends[s] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    g = (c + deltas[s]) & 0xFFFF
                else:
                    at = range_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                    g = struct.unpack_from('>H', self.data, at)[0]
                    if g:
                        g = (g + deltas[s]) & 0xFFFF
                if g:
                    table[c] = g
        return table

    def advance(self, glyph):
        hmtx = self.tables['hmtx'][0]
        i = min(glyph, self.num_hmetrics - 1)
        return struct.unpack_from('>H', self.data, hmtx + 4 * i)[0]

    def _glyph_range(self, glyph):
        loca = self.tables['loca'][0]
        if self.long_loca:
            a, b = struct.unpack_from('>II', self.data, loca + 4 * glyph)
        else:
            a, b = (2 * v for v in struct.unpack_from('>HH', self.data, loca + 2 * glyph))
        return self.tables['glyf'][0] + a, b - a

    def outline(self, glyph):
        """Contours in font units, each a list of (x, y, on_curve)."""
        at, length = self._glyph_range(glyph)
        if length == 0:
            return []
        ncontours = struct.unpack_from('>h', self.data, at)[0]
        if ncontours < 0:
            return self._composite(at + 10)
        ends = struct.unpack_from(f'>{ncontours}H', self.data, at + 10)
        npts = ends[-1] + 1 if ncontours else 0
        p = at + 10 + 2 * ncontours
        p += 2 + struct.unpack_from('>H', self.data, p)[0]
        flags = []
        while len(flags) < npts:
            f = self.data[p]
            p += 1
            repeat = 0
            if f & 8:
                repeat = self.data[p]
                p += 1
            flags += [f] * (repeat + 1)
        xs, p = self._coords(flags, p, 0x02, 0x10)
        ys, p = self._coords(flags, p, 0x04, 0x20)
        contours, start = [], 0
        for end in ends:
            contours.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(start, end + 1)])
            start = end + 1
        return contours

    def _coords(self, flags, p, short_bit, same_bit):
        values, v = [], 0
        for f in flags:
            if f & short_bit:
                d = self.data[p]
                p += 1
                v += d if f & same_bit else -d
            elif not f & same_bit:
                v += struct.unpack_from('>h', self.data, p)[0]
                p += 2
            values.append(v)
        return values, p

    def _composite(self, p):
        contours = []
        while True:
            flags, glyph = struct.unpack_from('>HH', self.data, p)
            p += 4
            if flags & 1:
                dx, dy = struct.unpack_from('>hh', self.data, p)
                p += 4
            else:
                dx, dy = struct.unpack_from('>bb', self.data, p)
                p += 2
            a, b, c, d = 1.0, 0.0, 0.0, 1.0
            if flags & 0x08:
                a = d = struct.unpack_from('>h', self.data, p)[0] / 16384
                p += 2
            elif flags & 0x40:
                a, d = (v / 16384 for v in struct.unpack_from('>hh', self.data, p))
                p += 4
            elif flags & 0x80:
                a, b, c, d = (v / 16384 for v in struct.unpack_from('>hhhh', self.data, p))
                p += 8
            if not flags & 2:
                dx = dy = 0  # point matching is not used by the fonts we draw with
            for contour in self.outline(glyph):
                contours.append([(x * a + y * c + dx, x * b + y * d + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return contours

    def text_paths(self, text, x, baseline, size, tracking=0.0):
        """Polygons of text at pixel size `size` (em height), starting at x on the baseline.
        Returns (contours, advance width in pixels)."""
        scale = size / self.units_per_em
        contours = []
        pen = x
        for ch in text:
            glyph = self.cmap.get(ord(ch), 0)
            for contour in self.outline(glyph):
                contours.append([(pen + px * scale, baseline - py * scale)
                                 for px, py in _flatten(contour)])
            pen += self.advance(glyph) * scale + tracking
        return contours, pen - x - (tracking if text else 0)

    def measure(self, text, size, tracking=0.0):
        return self.text_paths(text, 0, 0, size, tracking)[1]


def _flatten(contour, steps=6):
    """Quadratic B-spline contour (TrueType on/off points) to a polygon."""
    n = len(contour)
    if n == 0:
        return []
    start = next((i for i, p in enumerate(contour) if p[2]), None)
    if start is None:
        first = contour[0]
        last = contour[-1]
        origin = ((first[0] + last[0]) / 2, (first[1] + last[1]) / 2)
        pts = contour
    else:
        origin = contour[start][:2]
        pts = contour[start + 1:] + contour[:start + 1]
    out = [origin]
    current = origin
    control = None
    for x, y, on in pts:
        if on:
            if control is None:
                out.append((x, y))
            else:
                out += _quad(current, control, (x, y), steps)
                control = None
            current = (x, y)
        else:
            if control is not None:
                mid = ((control[0] + x) / 2, (control[1] + y) / 2)
                out += _quad(current, control, mid, steps)
                current = mid
            control = (x, y)
    if control is not None:
        out += _quad(current, control, origin, steps)
    return out


def _quad(p0, p1, p2, steps):
    pts = []
    for i in range(1, steps + 1):
        t = i / steps
        u = 1 - t
        pts.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                    u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return pts
