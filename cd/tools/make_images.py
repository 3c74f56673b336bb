#!/usr/bin/env python3
"""Draws the icons and the title artwork of the CD into cd/imagens/.

Usage: make_images.py [--out DIR] [--font-dir DIR]

Needs only Python 3 and the DejaVu Sans fonts (Debian fonts-dejavu-core) for the lettering.
The output is the same on every run, so the committed files change only with the drawings.
"""

import argparse
import os
import sys

import artwork
import icons
import imgfmt
import vector

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIRS = ['/usr/share/fonts/truetype/dejavu', '/usr/share/fonts/dejavu', '/usr/share/fonts/TTF']
FONT_FILES = {'regular': 'DejaVuSans.ttf', 'bold': 'DejaVuSans-Bold.ttf'}

# Icons that sit on the home page's white panels rather than on the grey generated pages.
WHITE_MATTE = {'lupa.gif', 'voltar.gif', 'avancar.gif', 'sair.gif'}


def load_fonts(font_dir):
    dirs = [font_dir] if font_dir else FONT_DIRS
    fonts = {}
    for role, name in FONT_FILES.items():
        path = next((os.path.join(d, name) for d in dirs if os.path.isfile(os.path.join(d, name))), None)
        if path is None:
            sys.exit(f'make_images: {name} not found in {", ".join(dirs)} (install fonts-dejavu-core '
                     'or pass --font-dir)')
        fonts[role] = vector.Font(path)
    return fonts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', default=os.path.join(HERE, '..', 'imagens'))
    parser.add_argument('--font-dir')
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    fonts = load_fonts(args.font_dir)

    for name, canvas in icons.all_icons().items():
        matte = (255, 255, 255) if name in WHITE_MATTE else (238, 238, 238)
        imgfmt.write_gif(os.path.join(args.out, name), canvas, matte)
        print(name)
    for name, draw in artwork.ARTWORK.items():
        imgfmt.write_png(os.path.join(args.out, name), draw(fonts))
        print(name)


if __name__ == '__main__':
    main()
