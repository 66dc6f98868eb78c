#!/usr/bin/env python3
"""Draws the busy indicator that a button or a row shows while it waits for the server, as SVG:

    python3 tools/art/spinner.py content/resources/art

Twelve rounded spokes in white, so that a widget tints them; the one at twelve o'clock is solid and the ones behind it
fade, so that the wheel reads as turning clockwise when it is turned a spoke at a time (`ui_spinner` turns it so).
"""

import sys
from pathlib import Path

SIZE = 32
SPOKES = 12
FADE = 0.8  # how much fainter the last spoke is than the first


def draw():
    step = 360 / SPOKES
    spokes = []
    for behind in range(SPOKES):
        opacity = 1 - FADE * behind / (SPOKES - 1)
        spokes.append(f'<rect x="14.25" y="2" width="3.5" height="9" rx="1.75" fill="#ffffff" '
                      f'opacity="{opacity:.2f}" transform="rotate({-step * behind:g} 16 16)"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">\n  '
            + "\n  ".join(spokes) + "\n</svg>\n")


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "icon_spinner.svg").write_text(draw())
    print(f"icon_spinner.svg in {folder}")


if __name__ == "__main__":
    main()
