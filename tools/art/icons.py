#!/usr/bin/env python3
"""Draws the game's icons as SVG: one for every resource, currency, item, consumable, blueprint, material, mod, skill,
buff, building kind, ship class and store pack that the definitions name, and the few that other screens show.

    python3 tools/art/icons.py content/bundles/icons

Every icon is a tile of one style: a rounded plate lit from above in the colour of its family, a rim, and a glyph with
a soft shadow and a highlight. Ships and buildings belong to a side, so each side gets its own: Dominion plates are
bronze with gold rims and angular glyphs, Insurgent plates teal with pale rims and rounded ones. Rarity shows as the
rim's colour and as pips in a corner. The folder is written afresh, so an icon dropped here disappears from it.
"""

import math
import sys
from pathlib import Path

SIZE = 128

# Plate colours: top, bottom, rim.
FAMILIES = {
    "credits": ("#e8b33c", "#7a4b0c", "#ffe6a0"),
    "crystals": ("#d45ee8", "#4b1470", "#f6c2ff"),
    "command": ("#4d8dff", "#132a6b", "#b9d2ff"),
    "ferralloy": ("#d9703a", "#5a220c", "#ffc29b"),
    "chromium": ("#9fb6c8", "#2c3e50", "#e8f2fa"),
    "polymerite": ("#56c25a", "#14491c", "#c4f5c0"),
    "xenthar": ("#9a6cf0", "#2d1566", "#dcc9ff"),
    "xp": ("#c6d64a", "#3f4a0e", "#f1f8b8"),
    "contribution": ("#e0524a", "#5c1410", "#ffc0b8"),
    "consumable": ("#3f7fd8", "#0f2450", "#a9cbff"),
    "store": ("#3aa0ff", "#0d2f66", "#d8ecff"),
    "material": ("#a77b4e", "#3b2613", "#ecd3b0"),
    "mod": ("#6b7f99", "#1c2636", "#cfdbea"),
    "blueprint": ("#2f6fc0", "#0b1f45", "#9fd0ff"),
    "skill": ("#7a55c8", "#211044", "#d8c6ff"),
    "buff": ("#3fb28c", "#0d3a2c", "#b8f4de"),
    "operation": ("#3b6f8f", "#0e2231", "#b5dcf2"),
    "planet": ("#4b79b8", "#101e3c", "#bcd6ff"),
    "neutral": ("#59657a", "#1a2030", "#c9d2e0"),
    "bronze": ("#c27a45", "#4a2410", "#ffd0a8"),
    "silver": ("#b8c4d2", "#3a4656", "#ffffff"),
    "gold": ("#f0c24a", "#6e4a08", "#fff1b8"),
    "prime": ("#b66cff", "#3a0f6e", "#ffcf4a"),
    "dominion": ("#8a6a36", "#24190a", "#ffd27a"),
    "insurgent": ("#2e8f89", "#082624", "#c6fff7"),
}
RARITY_RIMS = {"common": "#c9d2e0", "rare": "#59a8ff", "elite": "#c77dff", "prime": "#ffcf4a"}
RARITY_PIPS = {"common": 1, "rare": 2, "elite": 3, "prime": 3}
GLYPH_LIGHT = "#f4f7fc"
GLYPH_SHADE = "#0a0f1c"


# Glyphs. Each returns SVG drawn in the 128-unit tile; `fill` is the glyph's face, `accent` a second colour.

def coins(fill, accent):
    out = []
    for i, (x, y) in enumerate(((50, 84), (78, 84), (64, 64))):
        out.append(f'<ellipse cx="{x}" cy="{y + 8}" rx="20" ry="8" fill="{accent}"/>')
        out.append(f'<rect x="{x - 20}" y="{y - 6}" width="40" height="14" fill="{accent}"/>')
        out.append(f'<ellipse cx="{x}" cy="{y - 6}" rx="20" ry="8" fill="{fill}"/>')
        out.append(f'<ellipse cx="{x}" cy="{y - 6}" rx="12" ry="4.5" fill="none" stroke="{accent}" stroke-width="2"/>')
    return "".join(out)


def gem(fill, accent, x=64, y=64, s=1.0):
    def p(points):
        return " ".join(f"{x + a * s:.1f},{y + b * s:.1f}" for a, b in points)
    return (f'<polygon points="{p([(-30, -10), (-16, -28), (16, -28), (30, -10), (0, 32)])}" fill="{accent}"/>'
            f'<polygon points="{p([(-30, -10), (-16, -28), (0, -10)])}" fill="{fill}"/>'
            f'<polygon points="{p([(0, -10), (16, -28), (30, -10)])}" fill="{fill}" opacity="0.75"/>'
            f'<polygon points="{p([(-16, -28), (16, -28), (0, -10)])}" fill="#ffffff" opacity="0.85"/>'
            f'<polygon points="{p([(-30, -10), (0, -10), (0, 32)])}" fill="{fill}" opacity="0.55"/>')


def gems(count):
    def draw(fill, accent):
        spots = {1: [(64, 66, 1.2)], 3: [(44, 76, 0.75), (84, 76, 0.75), (64, 56, 0.95)],
                 6: [(36, 84, 0.55), (64, 88, 0.6), (92, 84, 0.55), (48, 60, 0.7), (80, 60, 0.7), (64, 40, 0.65)]}
        return "".join(gem(fill, accent, x, y, s) for x, y, s in spots[count])
    return draw


def chevrons(fill, accent):
    return "".join(f'<path d="M30 {y} L64 {y - 22} L98 {y} L98 {y + 12} L64 {y - 10} L30 {y + 12} Z" fill="{fill}"/>'
                   for y in (48, 72, 96)) + f'<circle cx="64" cy="24" r="6" fill="{accent}"/>'


def ingot(fill, accent):
    return (f'<polygon points="22,92 36,58 92,58 106,92" fill="{accent}"/>'
            f'<polygon points="36,58 46,40 82,40 92,58" fill="{fill}"/>'
            f'<polygon points="92,58 82,40 96,66 106,92" fill="{accent}" opacity="0.6"/>'
            f'<rect x="50" y="70" width="28" height="6" rx="3" fill="{fill}" opacity="0.6"/>')


def nut(fill, accent):
    ring = " ".join(f"{64 + 40 * math.cos(math.radians(60 * i + 30)):.1f},"
                    f"{64 + 40 * math.sin(math.radians(60 * i + 30)):.1f}" for i in range(6))
    return (f'<polygon points="{ring}" fill="{fill}" stroke="{accent}" stroke-width="4" stroke-linejoin="round"/>'
            f'<circle cx="64" cy="64" r="16" fill="{accent}"/><circle cx="64" cy="64" r="10" fill="{GLYPH_SHADE}"/>')


def molecule(fill, accent):
    atoms = ((64, 36), (36, 84), (92, 84), (64, 68))
    bonds = "".join(f'<line x1="64" y1="68" x2="{x}" y2="{y}" stroke="{accent}" stroke-width="8"/>' for x, y in atoms[:3])
    return bonds + "".join(f'<circle cx="{x}" cy="{y}" r="{16 if i < 3 else 11}" fill="{fill}"/>'
                           f'<circle cx="{x - 5}" cy="{y - 5}" r="4" fill="#ffffff" opacity="0.7"/>'
                           for i, (x, y) in enumerate(atoms))


def gas(fill, accent):
    return (f'<rect x="42" y="30" width="44" height="70" rx="16" fill="{accent}"/>'
            f'<rect x="54" y="20" width="20" height="12" rx="3" fill="{fill}"/>'
            f'<path d="M50 80 Q46 64 58 56 Q56 68 66 70 Q62 58 72 48 Q84 64 78 80 Z" fill="{fill}"/>'
            f'<rect x="42" y="88" width="44" height="6" fill="{fill}" opacity="0.5"/>')


def star(fill, accent, x=64, y=62, r=36, points=5):
    path = []
    for i in range(points * 2):
        radius = r if i % 2 == 0 else r * 0.45
        angle = math.radians(-90 + 180 * i / points)
        path.append(f"{x + radius * math.cos(angle):.1f},{y + radius * math.sin(angle):.1f}")
    return f'<polygon points="{" ".join(path)}" fill="{fill}" stroke="{accent}" stroke-width="3" stroke-linejoin="round"/>'


def xp(fill, accent):
    return star(fill, accent, 56, 66, 34) + f'<path d="M90 58 L90 30 L80 40 M90 30 L100 40" stroke="{fill}" ' \
        'stroke-width="7" fill="none" stroke-linecap="round" stroke-linejoin="round"/>'


def medal(fill, accent):
    return (f'<polygon points="44,18 60,18 72,52 56,52" fill="{accent}"/>'
            f'<polygon points="84,18 68,18 56,52 72,52" fill="{accent}" opacity="0.8"/>'
            f'<circle cx="64" cy="78" r="28" fill="{fill}"/>' + star(accent, accent, 64, 78, 16))


def house(fill, accent):
    return (f'<polygon points="28,64 64,34 100,64" fill="{fill}"/><rect x="38" y="62" width="52" height="38" fill="{fill}"/>'
            f'<rect x="56" y="76" width="16" height="24" fill="{accent}"/>')


def relocate(fill, accent):
    return house(fill, accent) + (f'<path d="M20 30 Q40 12 64 16" stroke="{fill}" stroke-width="6" fill="none" '
                                  f'stroke-linecap="round"/><polygon points="62,6 76,16 62,26" fill="{fill}"/>')


def target(fill, accent):
    return (f'<circle cx="64" cy="64" r="36" fill="none" stroke="{fill}" stroke-width="7"/>'
            f'<circle cx="64" cy="64" r="18" fill="none" stroke="{fill}" stroke-width="6"/>'
            f'<circle cx="64" cy="64" r="6" fill="{accent}"/>'
            + "".join(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}"/>'
                      for x, y, w, h in ((61, 14, 6, 20), (61, 94, 6, 20), (14, 61, 20, 6), (94, 61, 20, 6))))


def redirect(fill, accent):
    return (f'<path d="M30 100 L30 70 Q30 40 64 40 L80 40" stroke="{fill}" stroke-width="12" fill="none" '
            f'stroke-linecap="round"/><polygon points="78,20 108,40 78,60" fill="{fill}"/>'
            f'<circle cx="30" cy="100" r="8" fill="{accent}"/>')


def cycle(fill, accent):
    return (f'<path d="M96 56 A34 34 0 0 0 34 48" stroke="{fill}" stroke-width="10" fill="none"/>'
            f'<polygon points="22,36 46,32 38,58" fill="{fill}"/>'
            f'<path d="M32 72 A34 34 0 0 0 94 80" stroke="{fill}" stroke-width="10" fill="none"/>'
            f'<polygon points="106,92 82,96 90,70" fill="{fill}"/><circle cx="64" cy="64" r="8" fill="{accent}"/>')


def crate(fill, accent):
    return (f'<polygon points="64,20 104,40 64,60 24,40" fill="{fill}"/>'
            f'<polygon points="24,40 64,60 64,108 24,88" fill="{accent}"/>'
            f'<polygon points="104,40 64,60 64,108 104,88" fill="{accent}" opacity="0.7"/>'
            f'<polygon points="44,30 84,50 84,60 44,40" fill="{accent}" opacity="0.8"/>'
            f'<path d="M30 52 L58 66 M30 74 L58 88 M98 52 L70 66 M98 74 L70 88" stroke="{fill}" stroke-width="3"/>')


def flag(fill, accent):
    return (f'<rect x="30" y="18" width="7" height="92" rx="3" fill="{accent}"/>'
            f'<path d="M37 22 Q60 12 72 24 Q86 36 102 26 L102 66 Q86 76 72 64 Q60 52 37 62 Z" fill="{fill}"/>'
            + star(accent, accent, 66, 44, 12))


def pen(fill, accent):
    return (f'<polygon points="86,18 108,40 50,98 28,76" fill="{fill}"/>'
            f'<polygon points="28,76 50,98 20,106" fill="{accent}"/>'
            f'<polygon points="86,18 108,40 100,48 78,26" fill="{accent}"/>'
            f'<rect x="20" y="110" width="60" height="5" rx="2" fill="{fill}" opacity="0.6"/>')


def head(fill, accent):
    return (f'<circle cx="64" cy="46" r="22" fill="{fill}"/>'
            f'<path d="M24 108 Q26 74 64 72 Q102 74 104 108 Z" fill="{fill}"/>'
            f'<path d="M92 22 A20 20 0 0 1 108 44" stroke="{accent}" stroke-width="6" fill="none"/>'
            f'<polygon points="100,46 114,42 108,56" fill="{accent}"/>')


def galaxy(fill, accent):
    arms = "".join(f'<path d="M64 64 Q{64 + 40 * math.cos(math.radians(a)):.0f} '
                   f'{64 + 40 * math.sin(math.radians(a)):.0f} {64 + 44 * math.cos(math.radians(a + 80)):.0f} '
                   f'{64 + 44 * math.sin(math.radians(a + 80)):.0f}" stroke="{fill}" stroke-width="9" fill="none" '
                   f'stroke-linecap="round"/>' for a in (0, 120, 240))
    return arms + f'<circle cx="64" cy="64" r="12" fill="{accent}"/><circle cx="64" cy="64" r="6" fill="#ffffff"/>'


def stopwatch(fraction):
    def draw(fill, accent):
        angle = math.radians(-90 + 360 * fraction)
        x, y = 64 + 34 * math.cos(angle), 70 + 34 * math.sin(angle)
        large = 1 if fraction > 0.5 else 0
        return (f'<rect x="56" y="14" width="16" height="12" rx="3" fill="{fill}"/>'
                f'<circle cx="64" cy="70" r="42" fill="{fill}"/><circle cx="64" cy="70" r="34" fill="{GLYPH_SHADE}"/>'
                f'<path d="M64 70 L64 36 A34 34 0 {large} 1 {x:.1f} {y:.1f} Z" fill="#ffb347"/>'
                f'<polygon points="70,44 52,74 64,74 58,98 78,64 66,64" fill="#ffffff"/>')
    return draw


def chip(fill, accent):
    pins = "".join(f'<rect x="{a}" y="18" width="6" height="16" fill="{fill}"/><rect x="{a}" y="94" width="6" '
                   f'height="16" fill="{fill}"/><rect x="18" y="{a}" width="16" height="6" fill="{fill}"/>'
                   f'<rect x="94" y="{a}" width="16" height="6" fill="{fill}"/>' for a in (40, 56, 72, 88))
    return pins + (f'<rect x="32" y="32" width="64" height="64" rx="6" fill="{accent}" stroke="{fill}" stroke-width="4"/>'
                   f'<rect x="48" y="48" width="32" height="32" rx="3" fill="{fill}"/>')


def cannon(fill, accent):
    return (f'<rect x="28" y="72" width="56" height="26" rx="8" fill="{accent}"/>'
            f'<g transform="rotate(-30 56 78)"><rect x="52" y="64" width="60" height="18" rx="4" fill="{fill}"/>'
            f'<rect x="104" y="60" width="10" height="26" rx="2" fill="{fill}"/></g>'
            f'<circle cx="56" cy="80" r="14" fill="{fill}"/><circle cx="56" cy="80" r="6" fill="{accent}"/>')


def shield(fill, accent):
    return (f'<path d="M64 16 L104 30 L104 62 Q104 96 64 112 Q24 96 24 62 L24 30 Z" fill="{fill}"/>'
            f'<path d="M64 28 L92 38 L92 62 Q92 88 64 100 Z" fill="{accent}" opacity="0.75"/>')


def plating(fill, accent):
    return shield(fill, accent) + "".join(f'<circle cx="{x}" cy="{y}" r="4" fill="{accent}"/>'
                                          for x, y in ((40, 40), (40, 70), (52, 92)))


def burst(fill, accent):
    return star(fill, accent, 64, 64, 44, 8) + f'<circle cx="64" cy="64" r="12" fill="{accent}"/>'


def arrowhead(fill, accent):
    return (f'<polygon points="64,14 100,100 64,80 28,100" fill="{fill}"/>'
            f'<polygon points="64,14 64,80 28,100" fill="{accent}" opacity="0.5"/>')


def thruster(fill, accent):
    return (f'<polygon points="40,20 88,20 80,60 48,60" fill="{fill}"/>'
            f'<path d="M46 62 Q64 130 82 62 Z" fill="{accent}"/><path d="M54 62 Q64 104 74 62 Z" fill="#ffffff"/>')


def speed(fill, accent):
    return "".join(f'<path d="M{x} 30 L{x + 30} 64 L{x} 98" stroke="{fill}" stroke-width="13" fill="none" '
                   f'stroke-linecap="round" stroke-linejoin="round"/>' for x in (26, 58))


def blades(fill, accent):
    def blade(angle):
        return (f'<g transform="rotate({angle} 64 64)"><polygon points="60,10 68,10 68,84 60,84" fill="{fill}"/>'
                f'<rect x="48" y="84" width="32" height="7" rx="3" fill="{accent}"/>'
                f'<rect x="60" y="91" width="8" height="22" rx="2" fill="{accent}"/></g>')
    return blade(-40) + blade(40)


def gear(fill, accent):
    teeth = "".join(f'<rect x="56" y="10" width="16" height="22" rx="3" fill="{fill}" '
                    f'transform="rotate({45 * i} 64 64)"/>' for i in range(8))
    return teeth + (f'<circle cx="64" cy="64" r="36" fill="{fill}"/><circle cx="64" cy="64" r="15" fill="{accent}"/>')


def tome(fill, accent):
    return (f'<path d="M64 30 Q40 18 18 26 L18 102 Q40 94 64 106 Z" fill="{fill}"/>'
            f'<path d="M64 30 Q88 18 110 26 L110 102 Q88 94 64 106 Z" fill="{fill}" opacity="0.8"/>'
            f'<path d="M28 46 Q44 42 56 48 M28 62 Q44 58 56 64 M72 48 Q84 42 100 46" stroke="{accent}" '
            f'stroke-width="4" fill="none"/>')


def planet(fill, accent):
    return (f'<circle cx="64" cy="64" r="32" fill="{fill}"/>'
            f'<path d="M40 50 Q64 60 90 48 M36 72 Q64 84 92 70" stroke="{accent}" stroke-width="5" fill="none" '
            f'opacity="0.6"/><ellipse cx="64" cy="64" rx="54" ry="14" fill="none" stroke="{accent}" stroke-width="5" '
            f'transform="rotate(-18 64 64)"/>')


def radar(fill, accent):
    return (f'<circle cx="64" cy="64" r="42" fill="none" stroke="{fill}" stroke-width="5"/>'
            f'<circle cx="64" cy="64" r="24" fill="none" stroke="{fill}" stroke-width="4"/>'
            f'<path d="M64 64 L64 22 A42 42 0 0 1 100 42 Z" fill="{accent}" opacity="0.85"/>'
            f'<circle cx="84" cy="80" r="6" fill="{fill}"/><circle cx="64" cy="64" r="5" fill="{fill}"/>')


def wrench(fill, accent):
    return (f'<g transform="rotate(45 64 64)"><rect x="56" y="36" width="16" height="76" rx="6" fill="{fill}"/>'
            f'<path d="M42 16 Q42 46 64 46 Q86 46 86 16 L74 16 L74 30 L54 30 L54 16 Z" fill="{fill}"/></g>'
            f'<circle cx="40" cy="90" r="5" fill="{accent}"/>')


def escort(fill, accent):
    return shield(accent, fill) + fighter("dominion")(fill, accent, scale=0.5)


def up_arrow(fill, accent):
    return (f'<polygon points="64,14 104,58 80,58 80,108 48,108 48,58 24,58" fill="{fill}"/>'
            f'<rect x="48" y="90" width="32" height="8" fill="{accent}"/>')


def project(fill, accent):
    return (f'<rect x="22" y="80" width="84" height="20" rx="4" fill="{accent}"/>'
            f'<rect x="34" y="50" width="16" height="30" fill="{fill}"/><rect x="56" y="34" width="16" height="46" fill="{fill}"/>'
            f'<rect x="78" y="20" width="16" height="60" fill="{fill}"/>')


def emblem(side):
    def draw(fill, accent):
        if side == "dominion":
            return (f'<path d="M64 14 L104 34 L104 66 Q104 92 64 112 Q24 92 24 66 L24 34 Z" fill="{accent}" '
                    f'stroke="{fill}" stroke-width="5" stroke-linejoin="round"/><path d="M64 30 L78 60 L64 94 L50 60 Z" '
                    f'fill="{fill}"/><path d="M36 54 L64 66 L92 54" fill="none" stroke="{fill}" stroke-width="4"/>')
        if side == "insurgent":
            return (f'<circle cx="64" cy="64" r="46" fill="{accent}" stroke="{fill}" stroke-width="5"/>'
                    f'<ellipse cx="64" cy="64" rx="38" ry="13" fill="none" stroke="{fill}" stroke-width="3" '
                    f'transform="rotate(-20 64 64)"/>' + star(fill, fill, 64, 64, 28))
        return (f'<circle cx="64" cy="64" r="44" fill="none" stroke="{fill}" stroke-width="6"/>'
                f'<circle cx="64" cy="64" r="10" fill="{fill}"/>')
    return draw


# Ships: the Dominion's are hard-edged wedges, the Insurgency's curved and swept.

SHIPS = {
    "dominion": {
        "starfighter": "M64 12 L78 64 L104 92 L76 88 L64 104 L52 88 L24 92 L50 64 Z",
        "bomber": "M64 16 L84 48 L116 80 L84 84 L74 104 L54 104 L44 84 L12 80 L44 48 Z",
        "capitalship": "M64 8 L80 30 L80 78 L96 96 L80 104 L74 118 L54 118 L48 104 L32 96 L48 78 L48 30 Z",
        "miner": "M56 10 L72 10 L72 30 L92 44 L92 96 L76 110 L52 110 L36 96 L36 44 L56 30 Z",
        "cargo": "M44 14 L84 14 L92 30 L92 100 L80 114 L48 114 L36 100 L36 30 Z",
        "flagship": "M64 4 L84 28 L86 60 L116 84 L86 90 L80 118 L48 118 L42 90 L12 84 L42 60 L44 28 Z",
    },
    "insurgent": {
        "starfighter": "M64 12 Q74 44 80 62 Q104 80 108 100 Q86 92 72 96 L64 108 L56 96 Q42 92 20 100 Q24 80 48 62 "
                       "Q54 44 64 12 Z",
        "bomber": "M64 20 Q82 30 88 54 Q114 66 118 90 Q96 84 80 90 Q74 106 64 108 Q54 106 48 90 Q32 84 10 90 "
                  "Q14 66 40 54 Q46 30 64 20 Z",
        "capitalship": "M64 8 Q84 24 82 56 Q100 74 98 100 Q86 98 78 106 Q72 120 64 120 Q56 120 50 106 Q42 98 30 100 "
                       "Q28 74 46 56 Q44 24 64 8 Z",
        "miner": "M64 10 Q90 18 94 50 Q98 84 80 106 Q64 116 48 106 Q30 84 34 50 Q38 18 64 10 Z",
        "cargo": "M64 14 Q94 16 96 44 L96 90 Q94 112 64 114 Q34 112 32 90 L32 44 Q34 16 64 14 Z",
        "flagship": "M64 4 Q86 22 86 54 Q118 70 120 96 Q98 90 84 96 Q80 118 64 120 Q48 118 44 96 Q30 90 8 96 "
                    "Q10 70 42 54 Q42 22 64 4 Z",
    },
}
# The computer's corsairs fly a raider of their own: a blunt hull with two prongs ahead and wings swept forward.
CORSAIR_SHIPS = {
    "raider": "M50 8 L56 46 L72 46 L78 8 L86 50 L112 26 L104 70 L84 90 L76 108 L52 108 L44 90 L24 70 L16 26 L42 50 Z",
}
SHIP_TRIM = {
    "starfighter": '<path d="M64 30 L70 64 L64 80 L58 64 Z" fill="{glass}"/>',
    "bomber": '<circle cx="40" cy="80" r="6" fill="{glass}"/><circle cx="88" cy="80" r="6" fill="{glass}"/>'
              '<path d="M64 36 L70 60 L58 60 Z" fill="{glass}"/>',
    "capitalship": '<rect x="58" y="30" width="12" height="50" rx="3" fill="{glass}"/>'
                   '<rect x="52" y="86" width="24" height="6" fill="{glass}" opacity="0.7"/>',
    "miner": '<path d="M56 10 L72 10 L64 -2 Z" fill="{glass}"/><circle cx="64" cy="66" r="14" fill="{glass}"/>'
             '<circle cx="64" cy="66" r="7" fill="{dark}"/>',
    "cargo": '<rect x="46" y="34" width="36" height="18" fill="{dark}"/><rect x="46" y="58" width="36" height="18" '
             'fill="{dark}"/><rect x="46" y="82" width="36" height="18" fill="{dark}"/>',
    "flagship": '<path d="M64 20 L72 56 L64 96 L56 56 Z" fill="{glass}"/><circle cx="64" cy="56" r="6" fill="{dark}"/>',
    "raider": '<path d="M64 52 L72 66 L64 84 L56 66 Z" fill="{glass}"/>',
}
SHIP_ENGINES = {"starfighter": (64,), "bomber": (56, 72), "capitalship": (56, 72), "miner": (56, 72),
                "cargo": (52, 64, 76), "flagship": (54, 64, 74), "raider": (58, 72)}
SIDE_COLOURS = {
    "dominion": {"hull": "#d8d2c4", "trim": "#d9a441", "glass": "#ffd27a", "dark": "#3a2d14", "glow": "#ffb347"},
    "insurgent": {"hull": "#e2f2f0", "trim": "#43c1b5", "glass": "#9ff5ea", "dark": "#123836", "glow": "#5ff0ff"},
    "corsair": {"hull": "#6b5a52", "trim": "#b33d1f", "glass": "#ff9a60", "dark": "#1c1918", "glow": "#ff6a2e"},
}


def fighter(side, kind="starfighter"):
    def draw(fill, accent, scale=1.0):
        colours = SIDE_COLOURS[side]
        outline = CORSAIR_SHIPS[kind] if side == "corsair" else SHIPS[side][kind]
        body = (f'<path d="{outline}" fill="{colours["hull"]}" stroke="{colours["trim"]}" stroke-width="4" '
                f'stroke-linejoin="round"/>' + SHIP_TRIM[kind].format(**colours))
        bottom = 118 if kind in ("capitalship", "flagship") else 112
        glow = "".join(f'<ellipse cx="{x}" cy="{bottom}" rx="5" ry="8" fill="{colours["glow"]}" opacity="0.9"/>'
                       f'<ellipse cx="{x}" cy="{bottom}" rx="2.5" ry="4" fill="#ffffff"/>' for x in SHIP_ENGINES[kind])
        inner = glow + body
        if scale != 1.0:
            return f'<g transform="translate({64 - 64 * scale} {64 - 64 * scale}) scale({scale})">{inner}</g>'
        return f'<g transform="translate(10 10) scale(0.84)">{inner}</g>'
    return draw


# Buildings: a base plate and a form per kind; the Dominion builds in blocks, the Insurgency in domes.

def building(side, kind):
    colours = SIDE_COLOURS[side]

    def draw(fill, accent):
        hull, trim, glass, dark = colours["hull"], colours["trim"], colours["glass"], colours["dark"]
        rounded = side == "insurgent"
        out = [f'<rect x="14" y="98" width="100" height="12" rx="{6 if rounded else 1}" fill="{dark}" '
               f'stroke="{trim}" stroke-width="2"/>']

        def block(x, y, w, h, colour=hull):
            radius = min(w, h) / 3 if rounded else 2
            out.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{radius:.0f}" fill="{colour}" '
                       f'stroke="{trim}" stroke-width="2.5"/>')

        def dome(x, y, r, colour=glass):
            out.append(f'<path d="M{x - r} {y} A{r} {r} 0 0 1 {x + r} {y} Z" fill="{colour}" stroke="{trim}" '
                       f'stroke-width="2.5"/>')

        def windows(x, y, w, rows):
            for row in range(rows):
                out.append(f'<rect x="{x}" y="{y + row * 12}" width="{w}" height="5" rx="2" fill="{glass}"/>')

        if kind == "headquarters":
            block(40, 36, 48, 62)
            windows(48, 46, 32, 4)
            (dome(64, 36, 20) if rounded else block(52, 18, 24, 18, trim))
            out.append(f'<rect x="62" y="4" width="4" height="16" fill="{trim}"/>'
                       f'<polygon points="66,4 84,9 66,14" fill="{glass}"/>')
            block(20, 62, 20, 36)
            block(88, 62, 20, 36)
        elif kind == "cantina":
            block(24, 58, 80, 40)
            (dome(64, 58, 30) if rounded else out.append(f'<polygon points="20,58 64,30 108,58" fill="{trim}"/>'))
            out.append(f'<path d="M52 72 L76 72 L72 92 L56 92 Z" fill="{glass}"/>'
                       f'<path d="M76 76 Q86 80 76 88" stroke="{glass}" stroke-width="4" fill="none"/>')
        elif kind == "shipyard":
            out.append(f'<rect x="20" y="20" width="6" height="78" fill="{trim}"/>'
                       f'<rect x="20" y="20" width="72" height="6" fill="{trim}"/>'
                       f'<line x1="80" y1="26" x2="80" y2="50" stroke="{trim}" stroke-width="3"/>')
            out.append(fighter(side, "capitalship")("", "", 0.45).replace("translate(", "translate(8 ").replace(
                "translate(8 35.2 35.2)", "translate(44 46)").replace("scale(0.45)", "rotate(90 28 28) scale(0.45)"))
            block(30, 84, 76, 14)
        elif kind == "hangar":
            out.append(f'<path d="M18 98 L18 64 {"Q64 14 110 64" if rounded else "L40 42 L88 42 L110 64"} L110 98 Z" '
                       f'fill="{hull}" stroke="{trim}" stroke-width="2.5"/>'
                       f'<path d="M40 98 L40 72 Q64 52 88 72 L88 98 Z" fill="{dark}"/>')
            windows(46, 80, 36, 2)
        elif kind == "ship_repair":
            block(22, 66, 84, 32)
            out.append(wrench(glass, trim).replace('rotate(45 64 64)', 'translate(14 -18) scale(0.8) rotate(45 64 64)'))
        elif kind == "vault":
            block(26, 40, 76, 58)
            out.append(f'<circle cx="64" cy="69" r="20" fill="{dark}" stroke="{trim}" stroke-width="4"/>'
                       f'<path d="M64 55 L64 83 M50 69 L78 69" stroke="{glass}" stroke-width="4"/>')
        elif kind == "research_lab":
            block(24, 62, 80, 36)
            dome(64, 62, 28) if rounded else block(44, 30, 40, 32, glass)
            out.append(f'<path d="M58 34 L58 46 L50 58 L78 58 L70 46 L70 34 Z" fill="{trim}" opacity="0.9"/>')
        elif kind == "tech_workshop":
            block(20, 60, 88, 38)
            out.append(f'<rect x="28" y="50" width="72" height="10" rx="2" fill="{trim}"/>')
            teeth = "".join(f'<rect x="61" y="14" width="6" height="10" fill="{glass}" transform="rotate({a} 64 38)"/>'
                            for a in range(0, 360, 45))
            out.append(teeth + f'<circle cx="64" cy="38" r="11" fill="{glass}" stroke="{trim}" stroke-width="2.5"/>'
                       f'<circle cx="64" cy="38" r="4" fill="{dark}"/>')
            windows(30, 68, 68, 2)
        elif kind == "flagship_platform":
            out.append(f'<ellipse cx="64" cy="92" rx="50" ry="12" fill="{hull}" stroke="{trim}" stroke-width="3"/>'
                       f'<rect x="60" y="72" width="8" height="20" fill="{trim}"/>')
            out.append(fighter(side, "flagship")("", "", 0.55).replace(
                "translate(28.8 28.8) scale(0.55)", "translate(64 46) rotate(90) translate(-35 -35) scale(0.55)"))
        else:  # a resource's generator: a refinery with the resource's own glyph on its tank
            block(20, 54, 40, 44)
            out.append(f'<rect x="26" y="26" width="10" height="28" fill="{trim}"/>')
            out.append(f'<circle cx="82" cy="70" r="26" fill="{hull}" stroke="{trim}" stroke-width="2.5"/>')
            top, bottom, _ = FAMILIES[RESOURCE_FAMILY[kind]]
            glyph = RESOURCES[kind][1](top, bottom)
            out.append(f'<g transform="translate(60 48) scale(0.34)">{glyph}</g>')
            windows(28, 64, 24, 3)
        return "".join(out)
    return draw


RESOURCE_FAMILY = {"credits": "credits", "ferralloy": "ferralloy", "chromium": "chromium", "polymerite": "polymerite",
                   "xenthar_gas": "xenthar"}
# Resources: name -> (family, glyph).
RESOURCES = {
    "credits": ("credits", coins), "crystals": ("crystals", gems(1)), "command_points": ("command", chevrons),
    "ferralloy": ("ferralloy", ingot), "chromium": ("chromium", nut), "polymerite": ("polymerite", molecule),
    "xenthar_gas": ("xenthar", gas), "commander_xp": ("xp", xp), "contribution": ("contribution", medal),
}
BUILDING_KINDS = ["headquarters", "cantina", "shipyard", "hangar", "ship_repair", "vault", "credits", "ferralloy",
                  "chromium", "polymerite", "xenthar_gas", "research_lab", "tech_workshop", "flagship_platform"]
SHIP_CLASSES = ["starfighter", "bomber", "capitalship", "miner", "cargo", "flagship"]

# Every icon: name -> (family, glyph, rarity or None).
ICONS = {}
ICONS |= {f"icon_{name}": (family, glyph, None) for name, (family, glyph) in RESOURCES.items()}
ICONS |= {
    "icon_con_relocate_base": ("consumable", relocate, None),
    "icon_con_remote_deployment": ("consumable", target, None),
    "icon_con_fleet_redirect": ("consumable", redirect, None),
    "icon_con_commander_reset_skills": ("consumable", cycle, None),
    "icon_con_supply_crate": ("consumable", crate, None),
    "icon_con_faction_rally": ("consumable", flag, None),
    "icon_con_name_change": ("consumable", pen, None),
    "icon_con_avatar_change": ("consumable", head, None),
    "icon_con_galaxy_switch": ("consumable", galaxy, None),
    "icon_con_rush_1m": ("consumable", stopwatch(0.25), None),
    "icon_con_rush_1h": ("consumable", stopwatch(0.85), None),
    "icon_store_crystals_small": ("store", gems(1), None),
    "icon_store_crystals_medium": ("store", gems(3), None),
    "icon_store_crystals_large": ("store", gems(6), None),
    "icon_store_supply_crate": ("store", crate, None),
    "icon_store_rush_1m": ("store", stopwatch(0.25), None),
    "icon_store_rush_1h": ("store", stopwatch(0.85), None),
    "icon_store_faction_rally": ("store", flag, None),
    "icon_mat_alloy": ("material", ingot, None),
    "icon_mat_circuit": ("material", chip, None),
    "icon_mat_alloy_common": ("material", ingot, "common"),
    "icon_mat_alloy_rare": ("material", ingot, "rare"),
    "icon_mat_alloy_prime": ("material", ingot, "prime"),
    "icon_mat_circuit_common": ("material", chip, "common"),
    "icon_mod_cannon": ("mod", cannon, None),
    "icon_mod_plating": ("mod", plating, None),
    "icon_mod_cannon_common": ("mod", cannon, "common"),
    "icon_mod_cannon_rare": ("mod", cannon, "rare"),
    "icon_mod_cannon_prime": ("mod", cannon, "prime"),
    "icon_mod_plating_common": ("mod", plating, "common"),
    "icon_mod_plating_elite": ("mod", plating, "elite"),
    "icon_bp_cannon": ("blueprint", cannon, None),
    "icon_bp_plating_elite": ("blueprint", plating, "elite"),
    "icon_skilltree_assault": ("skill", blades, None),
    "icon_skilltree_logistics": ("skill", gear, None),
    "icon_skilltree_fleet_doctrine": ("skill", tome, None),
    "icon_skill_firepower": ("skill", burst, None),
    "icon_skill_armour": ("skill", shield, None),
    "icon_skill_spearhead": ("skill", arrowhead, None),
    "icon_skill_engines": ("skill", thruster, None),
    "icon_skill_holds": ("skill", crate, None),
    "icon_buff_damage": ("buff", burst, None),
    "icon_buff_hull": ("buff", shield, None),
    "icon_buff_speed": ("buff", speed, None),
    "icon_buff_cargo": ("buff", crate, None),
    "icon_faction_dominion": ("dominion", emblem("dominion"), None),
    "icon_faction_insurgent": ("insurgent", emblem("insurgent"), None),
    "icon_faction_none": ("neutral", emblem("none"), None),
    "icon_planet": ("planet", planet, None),
    "icon_op_patrol": ("operation", radar, None),
    "icon_op_salvage": ("operation", wrench, None),
    "icon_op_escort": ("operation", escort, None),
    "icon_job_upgrade": ("operation", up_arrow, None),
    "icon_special_project": ("operation", project, None),
    "icon_tier_1": ("bronze", medal, None),
    "icon_tier_2": ("silver", medal, None),
    "icon_tier_3": ("gold", medal, None),
    "icon_tier_4": ("prime", medal, None),
}
ICONS |= {f"icon_unitclass_{kind}": ("neutral", fighter("dominion", kind), None) for kind in SHIP_CLASSES}
for side in ("dominion", "insurgent"):
    ICONS |= {f"icon_ship_{side}_{kind}": (side, fighter(side, kind), None) for kind in SHIP_CLASSES}
    ICONS |= {f"icon_bld_{side}_{kind}": (side, building(side, kind), None) for kind in BUILDING_KINDS}
ICONS |= {f"icon_ship_corsair_{kind}": ("neutral", fighter("corsair", kind), None) for kind in CORSAIR_SHIPS}


def plate(family, rarity):
    top, bottom, rim = FAMILIES[family]
    rim = RARITY_RIMS.get(rarity, rim)
    grid = ""
    if family == "blueprint":
        grid = "".join(f'<path d="M{a} 8 L{a} 120 M8 {a} L120 {a}" stroke="#9fd0ff" stroke-width="1" opacity="0.25"/>'
                       for a in range(16, 120, 16))
    pips = "".join(f'<circle cx="{106 - 11 * i}" cy="108" r="4" fill="{rim}" stroke="{GLYPH_SHADE}" stroke-width="1.5"/>'
                   for i in range(RARITY_PIPS.get(rarity, 0)))
    return (f'<defs><linearGradient id="plate" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>'
            f'<radialGradient id="shine" cx="0.35" cy="0.2" r="0.8"><stop offset="0" stop-color="#ffffff" '
            f'stop-opacity="0.35"/><stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>'
            f'<filter id="shadow" x="-20%" y="-20%" width="140%" height="140%">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="2.5" result="blur"/><feFlood flood-color="{GLYPH_SHADE}"/>'
            f'<feComposite in2="blur" operator="in"/></filter></defs>'
            f'<rect x="4" y="4" width="120" height="120" rx="22" fill="url(#plate)"/>' + grid +
            f'<rect x="4" y="4" width="120" height="120" rx="22" fill="url(#shine)"/>'
            f'<rect x="5.5" y="5.5" width="117" height="117" rx="21" fill="none" stroke="{rim}" stroke-width="3"/>'
            f'<rect x="9" y="9" width="110" height="110" rx="18" fill="none" stroke="{GLYPH_SHADE}" stroke-width="1.5" '
            f'opacity="0.45"/>', pips)


def draw_icon(family, glyph, rarity):
    top, bottom, rim = FAMILIES[family]
    background, pips = plate(family, rarity)
    face = glyph(GLYPH_LIGHT, bottom if family not in ("dominion", "insurgent", "neutral") else rim)
    # The glyph sits a little inside the plate; its shadow is the same shapes, dark and blurred.
    shadow = f'<g transform="translate(2 4)" filter="url(#shadow)" opacity="0.7">{face}</g>'
    body = f'<g transform="translate(12.8 12.8) scale(0.8)">{shadow}{face}</g>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">'
            f'{background}{body}{pips}</svg>\n')


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.glob("icon_*.svg"):
        old.unlink()
    for name, (family, glyph, rarity) in ICONS.items():
        (folder / f"{name}.svg").write_text(draw_icon(family, glyph, rarity))
    print(f"{len(ICONS)} icons in {folder}")


if __name__ == "__main__":
    main()
