"""The pictures of the viewer's title band, tree header and command band, drawn to the
pixel sizes of their places in the main window (15 twips a pixel)."""

import math

import vector
from imgfmt import Canvas, hex_colour

BAND_TOP = (9, 28, 66)
BAND_BOTTOM = (20, 62, 122)
ORANGE = '#FF9933'
ORANGE_LIGHT = '#FFC080'
NAVY = '#000080'
WHITE = '#FFFFFF'


def _band_colour(y, height=60):
    t = min(1.0, max(0.0, y / (height - 1)))
    return tuple(a + (b - a) * t for a, b in zip(BAND_TOP, BAND_BOTTOM)) + (255,)


def _band_background(width, height=60):
    c = Canvas(width, height)
    for y in range(height):
        colour = list(_band_colour(y, height))
        for x in range(width):
            c.px[y * width + x] = list(colour)
    return c


def _text(c, font, text, x, baseline, size, colour, tracking=0.0, align='left'):
    width = font.measure(text, size, tracking)
    if align == 'right':
        x -= width
    elif align == 'center':
        x -= width / 2
    paths, _ = font.text_paths(text, x, baseline, size, tracking)
    vector.fill(c, paths, hex_colour(colour) if isinstance(colour, str) else colour)
    return width


def band(fonts):
    """Image5: the title band, 1024 x 60; a blueprint grid fading towards the right, so that
    the title picture at the right edge (same gradient, no grid) joins it wherever it lands."""
    c = _band_background(1024, 60)
    for x in range(0, 700, 12):
        fade = max(0.0, 1 - x / 700)
        vector.fill(c, [vector.rect_path(x, 0, x + 1, 60)], (150, 190, 255, int(30 * fade)))
    for y in range(6, 60, 12):
        for x0 in range(0, 700, 50):
            fade = max(0.0, 1 - (x0 + 25) / 700)
            vector.fill(c, [vector.rect_path(x0, y, x0 + 50, y + 1)], (150, 190, 255, int(30 * fade)))
    vector.fill(c, [vector.rect_path(0, 58, 1024, 60)], hex_colour(ORANGE, 200))
    return c


def title_left(fonts):
    """Image2: the name of the catalogue, 398 x 84, transparent; the emblem covers its first
    90 pixels and only the top 60 rows lie on the band."""
    c = Canvas(398, 84)
    _text(c, fonts['bold'], 'TALVORA', 98, 35, 30, WHITE, tracking=2.5)
    _text(c, fonts['bold'], 'CATÁLOGO TÉCNICO DE ENGENHARIA', 99, 51, 10, ORANGE_LIGHT, tracking=1.2)
    return c


def emblem(fonts):
    """Image4: a shield hanging from the band, 74 x 84, with a building under a crane."""
    c = Canvas(74, 84)
    shield = [(4, 0), (70, 0), (70, 56), (37, 82), (4, 56)]
    inner = [(8, 0), (66, 0), (66, 54), (37, 77), (8, 54)]
    vector.fill(c, [shield], hex_colour('#7A3A00'))
    vector.fill(c, [inner], hex_colour(ORANGE))
    vector.fill(c, [[(8, 0), (66, 0), (66, 10), (8, 10)]], hex_colour('#FFB566'))
    white = hex_colour(WHITE)
    navy = hex_colour('#0B2350')
    # crane: mast, jib, counter-jib, cable and load
    vector.fill(c, [vector.rect_path(21, 14, 24, 62)], navy)
    vector.fill(c, [vector.rect_path(14, 14, 60, 17)], navy)
    vector.fill(c, [[(20, 14), (22.5, 8), (25, 14)]], navy)
    vector.fill(c, [vector.line_path(22.5, 9, 56, 15, 1.0)], navy)
    vector.fill(c, [vector.line_path(22.5, 9, 15, 15, 1.0)], navy)
    vector.fill(c, [vector.rect_path(52, 17, 53, 28)], navy)
    vector.fill(c, [vector.rect_path(48, 28, 57, 32)], navy)
    # building with windows
    vector.fill(c, [vector.rect_path(30, 34, 56, 64)], white)
    for row in range(3):
        for col in range(3):
            x = 33 + col * 8
            y = 38 + row * 8
            vector.fill(c, [vector.rect_path(x, y, x + 4, y + 4)], navy)
    vector.fill(c, [vector.rect_path(16, 62, 60, 65)], navy)
    return c


def title_right(fonts):
    """imgTitle: 406 x 60 at the right end of the band; a click on it shows the home page."""
    c = _band_background(406, 60)
    skyline = [(0, 60), (0, 50), (40, 50), (40, 38), (70, 38), (70, 46), (100, 46), (100, 30),
               (118, 30), (118, 24), (136, 24), (136, 30), (150, 30), (150, 44), (190, 44),
               (190, 34), (222, 34), (222, 48), (260, 48), (260, 40), (290, 40), (290, 52),
               (330, 52), (330, 36), (352, 36), (352, 52), (406, 52), (406, 60)]
    vector.fill(c, [skyline], (70, 120, 190, 60))
    crane = (120, 170, 230, 80)
    vector.fill(c, [vector.rect_path(360, 12, 363, 52)], crane)
    vector.fill(c, [vector.rect_path(300, 12, 400, 14)], crane)
    vector.fill(c, [vector.line_path(361.5, 6, 306, 12, 1.0)], crane)
    vector.fill(c, [vector.line_path(361.5, 6, 398, 12, 1.0)], crane)
    vector.fill(c, [vector.rect_path(318, 14, 319, 26)], crane)
    vector.fill(c, [vector.rect_path(314, 26, 323, 30)], crane)
    _text(c, fonts['bold'], 'Especificações Técnicas e Serviços', 396, 26, 15, WHITE, align='right')
    _text(c, fonts['regular'], 'Desenhos padrão  ·  Preços em R$  ·  Materiais', 396, 44, 11,
          ORANGE_LIGHT, align='right')
    vector.fill(c, [vector.rect_path(0, 58, 406, 60)], hex_colour(ORANGE, 200))
    return c


def ornament(fonts):
    """Image3: a hexagonal nut at the start of the command band, 24 x 24 (stretched)."""
    c = Canvas(24, 24)
    hexagon = [(12 + 11.5 * math.cos(math.radians(30 + 60 * i)), 12 + 11.5 * math.sin(math.radians(30 + 60 * i)))
               for i in range(6)]
    inner = [(12 + 9.5 * math.cos(math.radians(30 + 60 * i)), 12 + 9.5 * math.sin(math.radians(30 + 60 * i)))
             for i in range(6)]
    vector.fill(c, [hexagon], hex_colour('#7A3A00'))
    vector.fill(c, [inner], hex_colour(ORANGE))
    vector.fill(c, [vector.circle_path(12, 12, 4.6)], hex_colour('#7A3A00'))
    vector.fill(c, [vector.circle_path(12, 12, 3.2)], hex_colour(ORANGE_LIGHT))
    return c


def caption(fonts):
    """Picture2: the caption on the command band, 326 x 17 on navy."""
    c = Canvas(326, 17, hex_colour(NAVY))
    _text(c, fonts['bold'], 'CATÁLOGO DE ESPECIFICAÇÕES E SERVIÇOS', 8, 12.5, 10, ORANGE_LIGHT, tracking=0.9)
    return c


def tree_header(fonts):
    """Picture5: the strip above the tree, 253 x 18; a click on it shows the home page. Its
    last 47 pixels lie under the restart picture."""
    c = Canvas(253, 18)
    top, bottom = hex_colour(ORANGE_LIGHT), hex_colour(ORANGE)
    for y in range(18):
        t = y / 17
        colour = [a + (b - a) * t for a, b in zip(top, bottom)]
        for x in range(253):
            c.px[y * 253 + x] = list(colour)
    navy = hex_colour('#0B2350')
    house = [(6, 9), (12, 3.5), (18, 9), (16.5, 9), (16.5, 15), (7.5, 15), (7.5, 9)]
    vector.fill(c, [house], navy)
    vector.fill(c, [vector.rect_path(11, 11, 13, 15)], hex_colour(ORANGE_LIGHT))
    _text(c, fonts['bold'], 'Página Inicial', 24, 13, 11, '#0B2350')
    return c


def restart(fonts):
    """Image1: the restart picture, 47 x 32 stretched; the strip shows its rows 7 to 24."""
    c = Canvas(47, 32)
    navy = hex_colour('#0B2350')
    cx, cy, r = 23.5, 16, 6.2
    arc = []
    for i in range(0, 31):
        a = math.radians(40 + 280 * i / 30)
        arc.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    for a, b in zip(arc, arc[1:]):
        vector.fill(c, [vector.line_path(a[0], a[1], b[0], b[1], 2.2)], navy)
    end = arc[-1]
    tip = [(end[0] + 4.2, end[1] - 0.2), (end[0] - 1.4, end[1] + 3.8), (end[0] - 1.0, end[1] - 3.2)]
    vector.fill(c, [tip], navy)
    return c


# File name under imagens/ -> drawing.
ARTWORK = {
    'faixa.png': band,
    'marca.png': title_left,
    'emblema.png': emblem,
    'titulo.png': title_right,
    'ornamento.png': ornament,
    'legenda.png': caption,
    'inicio.png': tree_header,
    'reiniciar.png': restart,
}
