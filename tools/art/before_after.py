#!/usr/bin/env python3
"""Lays screenshots out in pairs, as the game looked before and as it looks now, one row a screen:

    python3 tools/art/before_after.py docs/art_before_after.png base old.png new.png sector old.png new.png ...

Each picture is scaled to one cell and labelled "<name>, before" or "<name>, after" in its top left corner. The
screenshots come from the scenarios (BRASK_TEST_SCREENSHOTS=folder keeps them).
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

CELL = (648, 368)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def cell(path, text):
    picture = Image.open(path).convert("RGB").resize(CELL, Image.LANCZOS)
    draw = ImageDraw.Draw(picture)
    font = ImageFont.truetype(FONT, 20)
    left, top, right, bottom = draw.textbbox((12, 8), text, font=font)
    draw.rectangle((left - 6, top - 4, right + 6, bottom + 4), fill="#000000")
    draw.text((12, 8), text, font=font, fill="#ffffff")
    return picture


def main(out, arguments):
    rows = [arguments[i:i + 3] for i in range(0, len(arguments), 3)]
    if not rows or any(len(row) != 3 for row in rows):
        sys.exit("give a name, the picture before and the picture after for each row")
    sheet = Image.new("RGB", (CELL[0] * 2, CELL[1] * len(rows)))
    for index, (name, before, after) in enumerate(rows):
        sheet.paste(cell(before, f"{name}, before"), (0, index * CELL[1]))
        sheet.paste(cell(after, f"{name}, after"), (CELL[0], index * CELL[1]))
    sheet.save(out, optimize=True)
    print(f"{len(rows)} screens in {out}")


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(Path(sys.argv[1]), sys.argv[2:])
