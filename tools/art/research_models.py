#!/usr/bin/env python3
"""Writes the research lab of each side as binary glTF, in the shapes and palettes of the other base buildings: a
domed observatory on a plinth, ringed with lit stripes and a mast.

    python3 tools/art/research_models.py content/bundles/research_screens/models
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from base_models import plinth, roof, write_sides  # noqa: E402


def research_lab(model, m, side):
    plinth(model, m)
    model.prism(m["hull"], (0, 0), 4.0, 2.4, 8, y0=0.6, top_radius=3.4, turn=22.5)
    model.ring(m["glow"], (0, 0), 3.3, 3.6, 3.0, sides=16, height=0.25)
    model.prism(m["dark"], (0, 0), 3.2, 1.2, 16, y0=3.0)
    model.dome(m["glass"], (0, 0), 3.0, y0=4.2, squash=0.8)
    model.prism(m["trim"], (2.4, 2.4), 0.25, 6.5, 6, y0=0.6)
    model.box(m["glow"], (2.4, 2.4), (0.6, 0.6, 0.6), y0=7.1)
    roof(model, m, side, (-2.6, -2.2), 0.9, 2.4)


def main(folder):
    write_sides(folder, research_lab, "research_lab")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/bundles/research_screens/models")
