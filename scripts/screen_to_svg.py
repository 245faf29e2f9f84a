"""Turns `tmux capture-pane -e` on standard input into an SVG picture, cell by cell."""

import re
import sys
import unicodedata
from html import escape

WIDTH, HEIGHT = 9, 18
DEFAULTS = {"fg": "#cccccc", "bg": "#000000", "bold": False, "dim": False}
SIMPLE_CODES = {0: DEFAULTS, 1: {"bold": True}, 2: {"dim": True}, 22: {"bold": False, "dim": False},
                31: {"fg": "#cd3131"}, 32: {"fg": "#0dbc79"},
                39: {"fg": DEFAULTS["fg"]}, 49: {"bg": DEFAULTS["bg"]}}
# The column and row of each bit of a braille pattern. Fonts draw the unset dots too.
BRAILLE_DOTS = [(0, 0), (0, 1), (0, 2), (1, 0), (1, 1), (1, 2), (0, 3), (1, 3)]


def apply_codes(style, parameters):
    codes = iter(int(code or 0) for code in parameters.split(";"))
    for code in codes:
        if code in (38, 48):
            _, *rgb = (next(codes) for _ in range(4))
            style["fg" if code == 38 else "bg"] = "#" + bytes(rgb).hex()
        else:
            style.update(SIMPLE_CODES.get(code, {}))


def cells(screen):
    style = dict(DEFAULTS)
    for row, line in enumerate(screen.splitlines()):
        column = 0
        for parameters, char in re.findall(r"\x1b\[([\d;]*)m|(.)", line):
            if not char:
                apply_codes(style, parameters)
                continue
            width = 2 if unicodedata.east_asian_width(char) in "WF" else 1
            yield column * WIDTH, row * HEIGHT, width * WIDTH, char, dict(style)
            column += width


def glyph(x, y, width, char, style):
    paint = f'fill="{style["fg"]}" opacity="{0.6 if style["dim"] else 1}"'
    if "\u2800" <= char <= "\u28ff":
        return "".join(f'<circle cx="{x + 2.25 + 4.5 * dx}" cy="{y + 2.25 + 4.5 * dy}" r="1.5" {paint}/>'
                       for bit, (dx, dy) in enumerate(BRAILLE_DOTS) if ord(char) >> bit & 1)
    weight = "bold" if style["bold"] else "normal"
    return (f'<text x="{x + width / 2}" y="{y + 14}" font-weight="{weight}" {paint}>'
            f"{escape(char)}</text>")


def main():
    screen = list(cells(sys.stdin.buffer.read().decode()))
    width = max(x + size for x, _, size, *_ in screen)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" '
             f'height="{screen[-1][1] + HEIGHT}" font-size="15" text-anchor="middle" '
             'font-family="DejaVu Sans Mono, Noto Sans Mono CJK SC, monospace">']
    parts += [f'<rect x="{x}" y="{y}" width="{size}" height="{HEIGHT}" fill="{style["bg"]}"/>'
              for x, y, size, _, style in screen]
    parts += [glyph(*cell) for cell in screen if cell[3] != " "]
    sys.stdout.buffer.write("\n".join([*parts, "</svg>"]).encode())


if __name__ == "__main__":
    main()
