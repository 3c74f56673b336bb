"""The small list icons, drawn pixel by pixel. The search lists show them 19 x 16."""

import math

import vector
from imgfmt import Canvas, hex_colour

OUTLINE = '#4A5563'
PAPER = '#FFFFFF'
FOLD = '#D5DCE5'
TEXT_LINE = '#9AA6B4'
SHADOW = '#B7C0CA'

# A sheet with a folded corner; the badge (lower right) is drawn over it.
PAGE = [
    '..ooooooooo........',
    '..owwwwwwwoko......',
    '..owwwwwwwokko.....',
    '..owwwwwwwokkko....',
    '..owwwwwwwooooos...',
    '..owwwwwwwwwwwos...',
    '..owwwwwwwwwwwos...',
    '..owwwwwwwwwwwos...',
    '..owwwwwwwwwwwos...',
    '..owwwwwwwwwwwos...',
    '..owwwwwwwwwwwos...',
    '..owwwwwwwwwwwos...',
    '..owwwwwwwwwwwos...',
    '..owwwwwwwwwwwos...',
    '..owwwwwwwwwwwos...',
    '..ooooooooooooos...',
]

# Text lines on a sheet: (row, first column, last column).
TEXT_ROWS = [(2, 4, 8), (6, 4, 12), (8, 4, 12), (10, 4, 12), (12, 4, 10)]

# A sheet holding a table: header band and grid.
TABLE_ROWS = [(6, 4, 12), (9, 4, 12), (12, 4, 12)]
TABLE_COLS = [4, 7, 12]

LETTERS = {
    'C': ['.##', '#..', '#..', '#..', '.##'],
    'E': ['###', '#..', '##.', '#..', '###'],
    'M': ['#...#', '##.##', '#.#.#', '#...#', '#...#'],
    'P': ['##.', '#.#', '##.', '#..', '#..'],
    'R': ['##.', '#.#', '##.', '#.#', '#.#'],
    'S': ['.##', '#..', '.#.', '..#', '##.'],
    'T': ['###', '.#.', '.#.', '.#.', '.#.'],
}

FOLDER_OPEN = [
    '...................',
    '...................',
    '.oooo..............',
    'obbbbo.............',
    'obbbbbooooooooo....',
    'obbbbbbbbbbbbbbo...',
    'obbwwwwwwwwwwbbo...',
    'obwoooooooooooooooo',
    'obwofffffffffffffo.',
    'obofffffffffffffo..',
    'obofffffffffffffo..',
    'oofffffffffffffo...',
    'oofffffffffffffo...',
    'offfffffffffffo....',
    'oooooooooooooo.....',
    '...................',
]

FOLDER_COLOURS = {'o': '#8A5A00', 'b': '#E0A82E', 'w': '#FFFFFF', 'f': '#FFD24D'}

BRICKS = [
    '...................',
    '...................',
    '...................',
    '.ooooooooooooooooo.',
    '.orrrrrrrorrrrrrro.',
    '.orrrrrrrorrrrrrro.',
    '.ooooooooooooooooo.',
    '.orrrrorrrrrrrorro.',
    '.orrrrorrrrrrrorro.',
    '.ooooooooooooooooo.',
    '.orrrrrrrorrrrrrro.',
    '.orrrrrrrorrrrrrro.',
    '.ooooooooooooooooo.',
    '...................',
    '...................',
    '...................',
]

BRICK_COLOURS = {'o': '#7A3A1E', 'r': '#D0653A'}


def _paint_map(canvas, rows, colours, x0=0, y0=0):
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in colours:
                canvas.set(x0 + x, y0 + y, hex_colour(colours[ch]))


def _sheet(fill=PAPER, outline=OUTLINE, fold=FOLD):
    c = Canvas(19, 16)
    _paint_map(c, PAGE, {'o': outline, 'w': fill, 'k': fold, 's': SHADOW})
    return c


def _hline(c, y, x0, x1, colour):
    for x in range(x0, x1 + 1):
        c.set(x, y, hex_colour(colour))


def _badge(c, text, fill, border, stem=False):
    """A label 7 pixels high at the lower right with letters 5 pixels high in white."""
    glyphs = [LETTERS[ch] for ch in text]
    inner = sum(len(g[0]) for g in glyphs) + len(glyphs) - 1
    x0, y0 = 18 - (inner + 1), 9
    x1, y1 = 18, 15
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = y in (y0, y1) or x in (x0, x1)
            corner = y in (y0, y1) and x in (x0, x1)
            if not corner:
                c.set(x, y, hex_colour(border if edge else fill))
    x = x0 + 1
    for glyph in glyphs:
        for dy, row in enumerate(glyph):
            for dx, ch in enumerate(row):
                if ch == '#':
                    c.set(x + dx, y0 + 1 + dy, hex_colour('#FFFFFF'))
        x += len(glyph[0]) + 1
    if stem:  # turns the last letter, an S, into a currency sign
        c.set(x1 - 2, y0, hex_colour('#FFFFFF'))
        c.set(x1 - 2, y1, hex_colour('#FFFFFF'))


def _text_sheet():
    c = _sheet()
    for y, a, b in TEXT_ROWS:
        _hline(c, y, a, b, TEXT_LINE)
    return c


def page():
    return _text_sheet()


def typed_page(code, fill, border):
    c = _text_sheet()
    _badge(c, code, fill, border)
    return c


def price_page():
    c = _sheet()
    for x in range(4, 13):
        for y in range(6, 9):
            c.set(x, y, hex_colour('#2E6DB4'))
    for y, a, b in TABLE_ROWS:
        _hline(c, y, a, b, '#7F93AB')
    for x in TABLE_COLS:
        for y in range(6, 13):
            c.set(x, y, hex_colour('#7F93AB'))
    _badge(c, 'RS', '#2E8B3E', '#1B5C27', stem=True)
    return c


def drawing_page():
    """A blueprint sheet with the elevation of a small house."""
    c = _sheet(fill='#2B5FA8', outline='#122E5E', fold='#8FB0DC')
    white = '#FFFFFF'
    lines = [(5, 8, 8), (6, 7, 7), (6, 9, 9), (7, 6, 6), (7, 10, 10), (8, 5, 11), (13, 5, 11)]
    for y, a, b in lines:
        _hline(c, y, a, b, white)
    for y in range(9, 13):
        c.set(5, y, hex_colour(white))
        c.set(11, y, hex_colour(white))
    for y in range(11, 13):
        c.set(8, y, hex_colour(white))
    c.set(7, 10, hex_colour(white))
    c.set(9, 10, hex_colour(white))
    for x in range(4, 13, 2):
        c.set(x, 14, hex_colour('#8FB0DC'))
    return c


def folder_open():
    c = Canvas(19, 16)
    _paint_map(c, FOLDER_OPEN, FOLDER_COLOURS)
    return c


def bricks():
    c = Canvas(19, 16)
    _paint_map(c, BRICKS, BRICK_COLOURS)
    return c


def magnifier():
    c = Canvas(16, 16)
    vector.fill(c, [vector.line_path(9.5, 9.5, 14.5, 14.5, 3.2)], hex_colour('#6B4A1E'))
    vector.fill(c, [vector.circle_path(6.5, 6.5, 5.6)], hex_colour('#1E3F73'))
    vector.fill(c, [vector.circle_path(6.5, 6.5, 3.9)], hex_colour('#DCEBFA'))
    vector.fill(c, [vector.circle_path(5.3, 5.3, 1.3)], hex_colour('#FFFFFF'))
    return c


def arrow(direction):
    """A round button with a white arrow, as on the command bar."""
    c = Canvas(16, 16)
    vector.fill(c, [vector.circle_path(8, 8, 7.5)], hex_colour('#1E3F73'))
    vector.fill(c, [vector.circle_path(8, 8, 6.3)], hex_colour('#2E6DB4'))
    s = direction
    head = [(8 + 4.2 * s, 8), (8 - 0.3 * s, 3.9), (8 - 0.3 * s, 12.1)]
    tail = 8 - 4.2 * s
    shaft = vector.rect_path(min(8, tail), 6.6, max(8, tail), 9.4)
    vector.fill(c, [head], hex_colour('#FFFFFF'))
    vector.fill(c, [shaft], hex_colour('#FFFFFF'))
    return c


def power():
    c = Canvas(16, 16)
    vector.fill(c, [vector.circle_path(8, 8, 7.5)], hex_colour('#8E1F14'))
    vector.fill(c, [vector.circle_path(8, 8, 6.3)], hex_colour('#C8412F'))
    ring = []
    for i in range(0, 41):
        a = math.radians(40 + 280 * i / 40)
        ring.append((8 + 3.9 * math.sin(a), 8.5 - 3.9 * math.cos(a)))
    for a, b in zip(ring, ring[1:]):
        vector.fill(c, [vector.line_path(a[0], a[1], b[0], b[1], 2.0)], hex_colour('#FFFFFF'))
    vector.fill(c, [vector.rect_path(7, 2.8, 9, 8.4)], hex_colour('#FFFFFF'))
    return c


# File name under imagens/ -> drawing.
def all_icons():
    return {
        'page.gif': page(),
        'page_et.gif': typed_page('ET', '#1F5FBF', '#0E3A80'),
        'page_cm.gif': typed_page('CM', '#1E8C6A', '#0F5C44'),
        'page_mp.gif': typed_page('MP', '#B5651D', '#7A4010'),
        'page_tp.gif': price_page(),
        'page_dp.gif': drawing_page(),
        'folderopen.gif': folder_open(),
        'materiais.gif': bricks(),
        'lupa.gif': magnifier(),
        'voltar.gif': arrow(-1),
        'avancar.gif': arrow(1),
        'sair.gif': power(),
    }
