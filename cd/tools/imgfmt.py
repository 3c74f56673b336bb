"""Minimal GIF89a and PNG writers and an RGBA canvas, standard library only."""

import struct
import zlib


class Canvas:
    """An RGBA picture with straight (non-premultiplied) alpha; channels are 0..255 floats."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.px = [list(_rgba(fill)) for _ in range(width * height)]

    def get(self, x, y):
        return self.px[y * self.width + x]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y * self.width + x] = list(_rgba(colour))

    def blend(self, x, y, colour, coverage=1.0):
        """Source-over compositing of colour with the given coverage."""
        if not (0 <= x < self.width and 0 <= y < self.height) or coverage <= 0:
            return
        r, g, b, a = _rgba(colour)
        sa = a / 255.0 * min(coverage, 1.0)
        dst = self.px[y * self.width + x]
        da = dst[3] / 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        for i, s in enumerate((r, g, b)):
            dst[i] = (s * sa + dst[i] * da * (1 - sa)) / oa
        dst[3] = oa * 255.0

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the pixels x0 <= x < x1, y0 <= y < y1."""
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.blend(x, y, colour)

    def pixels8(self):
        return [tuple(int(round(max(0.0, min(255.0, c)))) for c in p) for p in self.px]


def _rgba(colour):
    if len(colour) == 3:
        return (colour[0], colour[1], colour[2], 255)
    return tuple(colour)


def hex_colour(text, alpha=255):
    text = text.lstrip('#')
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def write_png(path, canvas):
    rows = bytearray()
    for y, p in enumerate(_chunks(canvas.pixels8(), canvas.width)):
        rows.append(0)
        for r, g, b, a in p:
            rows += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', canvas.width, canvas.height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', header))
        f.write(chunk(b'IDAT', zlib.compress(bytes(rows), 9)))
        f.write(chunk(b'IEND', b''))


def write_gif(path, canvas, matte=(238, 238, 238)):
    """Writes the canvas as a single-frame GIF89a. GIF transparency is all or nothing: nearly
    transparent pixels become the transparent colour, and the soft edges of the others are
    blended onto `matte`, the background the picture is meant for."""
    pixels = []
    for r, g, b, a in canvas.pixels8():
        if a < 64:
            pixels.append(None)
        else:
            t = a / 255.0
            pixels.append(tuple(int(round(c * t + m * (1 - t))) for c, m in zip((r, g, b), matte)))
    step = 1
    while len({p for p in pixels if p is not None}) > 255:
        step *= 2
        pixels = [None if p is None else tuple(min(255, (c // step) * step + step // 2) for c in p)
                  for p in pixels]

    palette = []
    index_of = {}
    transparent = None
    indices = []
    for p in pixels:
        if p is None:
            if transparent is None:
                transparent = len(palette)
                palette.append(matte)
            indices.append(transparent)
            continue
        key = p
        if key not in index_of:
            index_of[key] = len(palette)
            palette.append(key)
        indices.append(index_of[key])

    bits = 1
    while (1 << bits) < len(palette):
        bits += 1
    palette += [(0, 0, 0)] * ((1 << bits) - len(palette))

    out = bytearray(b'GIF89a')
    out += struct.pack('<HHBBB', canvas.width, canvas.height, 0x80 | 0x70 | (bits - 1), 0, 0)
    for colour in palette:
        out += bytes(colour)
    if transparent is not None:
        out += bytes((0x21, 0xF9, 4, 0x01, 0, 0, transparent, 0))
    out += b'\x2c' + struct.pack('<HHHHB', 0, 0, canvas.width, canvas.height, 0)
    min_code_size = max(2, bits)
    out.append(min_code_size)
    data = lzw_encode(indices, min_code_size)
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out.append(len(block))
        out += block
    out += b'\x00\x3b'
    with open(path, 'wb') as f:
        f.write(out)


def lzw_encode(indices, min_code_size):
    """GIF's variable-width LZW, codes packed least significant bit first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {}, end + 1, min_code_size + 1

    table, next_code, size = reset()
    emit(clear, size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            # The decoder adds each entry one code later than we do, so it widens its
            # codes when our next free code has passed the current width.
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table, next_code, size = reset()
        prefix = k
    emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def _chunks(seq, n):
    for i in range(0, len(seq), n):
        yield seq[i:i + n]
