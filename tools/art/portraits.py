#!/usr/bin/env python3
"""Paints the portraits of the commanders, the advisers and the player's avatars as SVG, all in one style: a bust lit
from the upper left, with shaded skin, hair with its own highlights, a uniform with folds, and a rim of the side's
colour on the far edge.

    python3 tools/art/portraits.py content

Each sitter is a row of the table below. The avatars are round badges (`avatar_<side>_<n>`, in the root UI bundle);
the characters of dialogues are cards (`portrait_<name>`, beside the task screens).
"""

import sys
from pathlib import Path

SIDES = {
    "dominion": {"rim": "#ffcf6a", "back": ("#4a3514", "#120d06"), "cloth": ("#3b3f4c", "#16181f"), "trim": "#d9a441"},
    "insurgent": {"rim": "#7ff5e8", "back": ("#0f4a46", "#04110f"), "cloth": ("#5a4432", "#21170f"), "trim": "#43c1b5"},
}
SKINS = {"light": ("#f3cfb3", "#b9846a"), "tan": ("#d9a27a", "#8e5a3c"), "brown": ("#a66d46", "#5a341d"),
         "dark": ("#7a4a2e", "#3a2012"), "pale": ("#f6ddd0", "#c49a8c")}

# name, side, skin, hair style, hair colour, eye colour, extras, where, shape
SITTERS = [
    # The advisers of the first session speak for their side; no player's portrait shares their faces.
    ("adviser_dominion", "dominion", "light", "cap", "#3a2a1c", "#4a6a8a", {"collar"}, "bundles/ui_root/avatars", "badge"),
    ("adviser_insurgent", "insurgent", "tan", "helmet", "#2a2420", "#5a3a22", set(), "bundles/ui_root/avatars", "badge"),
    ("avatar_dominion_1", "dominion", "dark", "short", "#0e0b09", "#2a1a10", {"collar", "headset"},
     "bundles/ui_root/avatars", "badge"),
    ("avatar_dominion_2", "dominion", "tan", "bun", "#1e1612", "#3d2a1a", {"headset"}, "bundles/ui_root/avatars", "badge"),
    ("avatar_dominion_3", "dominion", "brown", "short", "#16110d", "#2e1e12", {"beard", "collar"},
     "bundles/ui_root/avatars", "badge"),
    ("avatar_dominion_4", "dominion", "pale", "long", "#b8632e", "#3f7a4a", {"goggles"}, "bundles/ui_root/avatars",
     "badge"),
    ("avatar_insurgent_1", "insurgent", "pale", "short", "#8a5a2a", "#3a6a4a", {"scar", "headset"},
     "bundles/ui_root/avatars", "badge"),
    ("avatar_insurgent_2", "insurgent", "dark", "shaved", "#0e0b09", "#2a1a10", {"scar", "earring"},
     "bundles/ui_root/avatars", "badge"),
    ("avatar_insurgent_3", "insurgent", "light", "long", "#d8c06a", "#3a6a9a", {"scarf"}, "bundles/ui_root/avatars",
     "badge"),
    ("avatar_insurgent_4", "insurgent", "brown", "mohawk", "#2f8f86", "#2e1e12", {"goggles", "earring"},
     "bundles/ui_root/avatars", "badge"),
    ("portrait_dominion_admiral", "dominion", "pale", "cap", "#9a9a9a", "#4a5a6a", {"collar", "beard", "medals"},
     "bundles/tasks_screens", "card"),
    ("portrait_insurgency_captain", "insurgent", "dark", "bun", "#120d0a", "#3a2416", {"scarf", "earring"},
     "bundles/tasks_screens", "card"),
]


def defs(side, skin, hair):
    s, (lit, shade) = SIDES[side], SKINS[skin]
    return f"""<defs>
<radialGradient id="back" cx="0.35" cy="0.3" r="0.9"><stop offset="0" stop-color="{s['back'][0]}"/>
<stop offset="1" stop-color="{s['back'][1]}"/></radialGradient>
<radialGradient id="skin" cx="0.36" cy="0.34" r="0.75"><stop offset="0" stop-color="{lit}"/>
<stop offset="0.65" stop-color="{mix(lit, shade, 0.45)}"/><stop offset="1" stop-color="{shade}"/></radialGradient>
<linearGradient id="neck" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{mix(lit, shade, 0.3)}"/>
<stop offset="1" stop-color="{shade}"/></linearGradient>
<linearGradient id="cloth" x1="0.2" y1="0" x2="0.8" y2="1"><stop offset="0" stop-color="{s['cloth'][0]}"/>
<stop offset="1" stop-color="{s['cloth'][1]}"/></linearGradient>
<linearGradient id="hair" x1="0.2" y1="0" x2="0.8" y2="1"><stop offset="0" stop-color="{mix(hair, '#ffffff', 0.25)}"/>
<stop offset="0.5" stop-color="{hair}"/><stop offset="1" stop-color="{mix(hair, '#000000', 0.5)}"/></linearGradient>
<linearGradient id="metal" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#e9eef5"/>
<stop offset="0.5" stop-color="#8a94a6"/><stop offset="1" stop-color="#3a4050"/></linearGradient>
<filter id="soft" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="2.2"/></filter>
<filter id="softer" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="4"/></filter>
</defs>"""


def mix(a, b, t):
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(ca, cb))


def body(side, extras):
    s = SIDES[side]
    out = ['<path d="M14 132 Q18 96 46 88 L82 88 Q110 96 114 132 Z" fill="url(#cloth)"/>',
           # folds and the shaded far side of the chest
           '<path d="M82 88 Q110 96 114 132 L90 132 Q94 106 82 88 Z" fill="#000" opacity="0.35" filter="url(#soft)"/>',
           '<path d="M36 104 Q44 116 40 132" stroke="#000" stroke-width="3" opacity="0.25" fill="none" '
           'filter="url(#soft)"/>',
           '<path d="M22 104 Q30 94 44 90" stroke="#fff" stroke-width="3" opacity="0.18" fill="none" '
           'filter="url(#soft)"/>',
           '<path d="M52 78 L76 78 L78 94 Q64 102 50 94 Z" fill="url(#neck)"/>',
           '<path d="M50 90 Q64 98 78 90 L80 96 Q64 106 48 96 Z" fill="#000" opacity="0.3" filter="url(#soft)"/>']
    if "collar" in extras or side == "dominion":
        out.append(f'<path d="M46 88 L64 108 L82 88 L88 92 L64 118 L40 92 Z" fill="{s["trim"]}"/>'
                   f'<path d="M64 108 L82 88 L88 92 L64 118 Z" fill="#000" opacity="0.3"/>')
        out.append(f'<rect x="20" y="98" width="20" height="6" rx="2" fill="{s["trim"]}" transform="rotate(-18 30 101)"/>'
                   f'<rect x="88" y="98" width="20" height="6" rx="2" fill="{s["trim"]}" opacity="0.8" '
                   f'transform="rotate(18 98 101)"/>')
    else:
        out.append(f'<path d="M44 90 Q64 104 84 90 L84 96 Q64 110 44 96 Z" fill="{s["trim"]}" opacity="0.9"/>')
    if "scarf" in extras:
        out.append(f'<path d="M42 86 Q64 100 86 86 Q90 96 80 102 Q64 110 48 102 Q38 96 42 86 Z" fill="{s["trim"]}"/>'
                   '<path d="M66 100 Q80 98 86 88 Q90 96 80 102 Z" fill="#000" opacity="0.3"/>'
                   '<path d="M48 92 Q60 98 72 96" stroke="#fff" stroke-width="2" opacity="0.35" fill="none"/>')
    if "medals" in extras:
        out.append('<rect x="28" y="108" width="6" height="10" fill="#b03a3a"/><circle cx="31" cy="121" r="4" '
                   f'fill="{s["trim"]}"/><rect x="38" y="110" width="6" height="10" fill="#3a5ab0"/>'
                   f'<circle cx="41" cy="123" r="4" fill="{s["trim"]}"/>')
    return "".join(out)


def head(skin, eyes, extras):
    lit, shade = SKINS[skin]
    out = [f'<ellipse cx="40" cy="60" rx="5" ry="8" fill="{mix(lit, shade, 0.4)}"/>',
           f'<ellipse cx="88" cy="60" rx="5" ry="8" fill="{shade}"/>',
           '<path d="M40 50 Q40 24 64 24 Q88 24 88 50 Q88 72 78 82 Q70 90 64 90 Q58 90 50 82 Q40 72 40 50 Z" '
           'fill="url(#skin)"/>',
           # the shaded cheek and jaw, away from the light
           f'<path d="M80 44 Q88 60 80 80 Q72 88 66 88 Q78 74 80 44 Z" fill="{shade}" opacity="0.6" filter="url(#soft)"/>',
           f'<ellipse cx="52" cy="66" rx="6" ry="4" fill="#e08070" opacity="0.22" filter="url(#soft)"/>',
           # eyes: socket shadow, white, iris, pupil, catch light, lid
           f'<ellipse cx="54" cy="54" rx="7" ry="4" fill="{shade}" opacity="0.35" filter="url(#soft)"/>',
           f'<ellipse cx="74" cy="54" rx="7" ry="4" fill="{shade}" opacity="0.45" filter="url(#soft)"/>']
    for x in (54, 74):
        out.append(f'<path d="M{x - 6} 55 Q{x} 50 {x + 6} 55 Q{x} 58 {x - 6} 55 Z" fill="#f4f1ea"/>'
                   f'<circle cx="{x + 0.5}" cy="55" r="2.6" fill="{eyes}"/><circle cx="{x + 0.5}" cy="55" r="1.2" '
                   f'fill="#0a0806"/><circle cx="{x - 0.6}" cy="54" r="0.7" fill="#fff"/>'
                   f'<path d="M{x - 6.5} 54.5 Q{x} 49.5 {x + 6.5} 54.5" stroke="#2a1a12" stroke-width="1.4" '
                   f'fill="none"/>')
    out.append('<path d="M46 47 Q54 43 60 46" stroke="#2a1a12" stroke-width="2.6" fill="none" stroke-linecap="round"/>'
               '<path d="M68 46 Q74 43 82 47" stroke="#2a1a12" stroke-width="2.6" fill="none" stroke-linecap="round"/>')
    # nose: a shadow down its far side and a lit ridge
    out.append(f'<path d="M66 56 Q70 66 68 70 Q64 72 60 70" stroke="{shade}" stroke-width="2.5" fill="none" '
               f'opacity="0.8" filter="url(#soft)"/><path d="M63 56 Q62 64 62 68" stroke="{lit}" stroke-width="1.6" '
               f'fill="none" opacity="0.9"/>')
    # mouth
    out.append(f'<path d="M56 77 Q64 74 72 77 Q64 82 56 77 Z" fill="{mix(shade, "#a04040", 0.4)}"/>'
               f'<path d="M57 77 Q64 76 71 77" stroke="#3a1a12" stroke-width="1" fill="none"/>'
               f'<ellipse cx="63" cy="80" rx="4" ry="1.2" fill="#fff" opacity="0.2"/>')
    if "beard" in extras:
        out.append('<path d="M46 68 Q48 86 64 92 Q80 86 82 68 Q78 80 72 82 Q64 86 56 82 Q50 80 46 68 Z" '
                   'fill="url(#hair)"/><path d="M54 74 Q64 70 74 74 Q64 72 54 74 Z" fill="url(#hair)"/>')
    if "scar" in extras:
        out.append('<path d="M76 44 L82 64" stroke="#d9a0a0" stroke-width="1.6" opacity="0.8"/>')
    if "earring" in extras:
        out.append('<circle cx="88" cy="70" r="2.5" fill="none" stroke="#ffd27a" stroke-width="1.5"/>')
    return "".join(out)


def hair(style, side, extras):
    s = SIDES[side]
    if style == "short":
        return ('<path d="M40 50 Q38 22 64 20 Q90 22 88 50 Q84 36 76 34 Q64 30 52 34 Q44 36 40 50 Z" fill="url(#hair)"/>'
                '<path d="M50 28 Q60 24 70 26" stroke="#fff" stroke-width="2" opacity="0.25" fill="none"/>')
    if style == "long":
        return ('<path d="M38 52 Q34 18 64 18 Q94 18 90 52 L94 96 Q86 90 84 70 Q86 40 72 32 Q58 40 44 40 Q42 70 44 90 '
                'Q34 96 34 96 Z" fill="url(#hair)"/>'
                '<path d="M48 26 Q62 20 76 24 M42 50 Q40 70 42 86" stroke="#fff" stroke-width="2" opacity="0.22" '
                'fill="none"/>')
    if style == "bun":
        return ('<circle cx="64" cy="16" r="11" fill="url(#hair)"/>'
                '<path d="M40 50 Q38 20 64 20 Q90 20 88 50 Q84 34 64 30 Q46 32 40 50 Z" fill="url(#hair)"/>'
                '<path d="M56 12 Q62 8 68 10" stroke="#fff" stroke-width="2" opacity="0.3" fill="none"/>')
    if style == "shaved":
        return ('<path d="M40 48 Q40 22 64 22 Q88 22 88 48 Q80 32 64 30 Q48 32 40 48 Z" fill="url(#hair)" '
                'opacity="0.55"/>')
    if style == "mohawk":
        return ('<path d="M56 40 Q54 10 64 4 Q74 10 72 40 Q64 34 56 40 Z" fill="url(#hair)"/>'
                '<path d="M40 48 Q40 24 64 24 Q88 24 88 48 Q80 34 64 32 Q48 34 40 48 Z" fill="url(#hair)" '
                'opacity="0.4"/><path d="M60 12 Q64 8 66 12" stroke="#fff" stroke-width="2" opacity="0.3" fill="none"/>')
    if style == "cap":
        return ('<path d="M40 50 Q38 30 64 28 Q90 30 88 50 Q82 40 64 40 Q46 40 40 50 Z" fill="url(#hair)"/>'
                f'<path d="M34 34 Q36 12 64 10 Q92 12 94 34 Q64 28 34 34 Z" fill="#23262f"/>'
                f'<path d="M32 34 Q64 26 96 34 L94 40 Q64 34 34 40 Z" fill="{s["trim"]}"/>'
                f'<path d="M36 40 Q64 34 92 40 Q90 46 64 44 Q38 46 36 40 Z" fill="#0d0f14"/>'
                f'<circle cx="64" cy="22" r="5" fill="{s["trim"]}"/>'
                '<path d="M44 18 Q56 12 70 14" stroke="#fff" stroke-width="2" opacity="0.2" fill="none"/>')
    if style == "helmet":
        return ('<path d="M34 56 Q32 14 64 12 Q96 14 94 56 L88 60 Q88 30 64 28 Q40 30 40 60 Z" fill="url(#metal)"/>'
                f'<path d="M36 46 Q64 38 92 46" stroke="{s["trim"]}" stroke-width="4" fill="none"/>'
                '<path d="M44 20 Q56 14 70 16" stroke="#fff" stroke-width="3" opacity="0.5" fill="none"/>'
                f'<rect x="28" y="50" width="10" height="18" rx="4" fill="#3a4050"/>'
                f'<circle cx="33" cy="59" r="2.5" fill="{s["rim"]}"/>')
    return ""


def gear(side, extras):
    s, out = SIDES[side], []
    if "goggles" in extras:
        out.append('<path d="M40 38 Q64 30 88 38" stroke="#2a2420" stroke-width="5" fill="none"/>'
                   '<circle cx="54" cy="38" r="7" fill="url(#metal)"/><circle cx="74" cy="38" r="7" fill="url(#metal)"/>'
                   f'<circle cx="54" cy="38" r="4.5" fill="{s["rim"]}" opacity="0.7"/>'
                   f'<circle cx="74" cy="38" r="4.5" fill="{s["rim"]}" opacity="0.5"/>'
                   '<circle cx="52" cy="36" r="1.5" fill="#fff"/>')
    if "headset" in extras:
        out.append('<path d="M38 56 Q36 24 64 22 Q92 24 90 56" stroke="#2a2d36" stroke-width="4" fill="none"/>'
                   '<rect x="32" y="52" width="10" height="16" rx="4" fill="#2a2d36"/>'
                   f'<path d="M38 66 Q44 80 56 80" stroke="#2a2d36" stroke-width="2.5" fill="none"/>'
                   f'<circle cx="57" cy="80" r="2.5" fill="{s["trim"]}"/>')
    return "".join(out)


def rim(side):
    """The side's colour catching the far edge of head and shoulders."""
    colour = SIDES[side]["rim"]
    return (f'<path d="M84 34 Q92 48 86 70 Q82 80 76 86" stroke="{colour}" stroke-width="3" fill="none" opacity="0.75" '
            f'filter="url(#soft)"/><path d="M96 98 Q110 108 112 128" stroke="{colour}" stroke-width="4" fill="none" '
            f'opacity="0.6" filter="url(#soft)"/>')


def portrait(name, side, skin, style, hair_colour, eyes, extras, shape):
    s = SIDES[side]
    figure = body(side, extras) + head(skin, eyes, extras) + hair(style, side, extras) + gear(side, extras) + rim(side)
    glow = f'<circle cx="44" cy="36" r="40" fill="{s["rim"]}" opacity="0.12" filter="url(#softer)"/>'
    if shape == "badge":
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">'
                f'{defs(side, skin, hair_colour)}<clipPath id="frame"><circle cx="64" cy="64" r="61"/></clipPath>'
                f'<circle cx="64" cy="64" r="62" fill="url(#back)"/><g clip-path="url(#frame)">{glow}'
                f'<g transform="translate(0 2)">{figure}</g></g>'
                f'<circle cx="64" cy="64" r="61.5" fill="none" stroke="{s["trim"]}" stroke-width="3"/>'
                f'<circle cx="64" cy="64" r="58" fill="none" stroke="#000" stroke-width="1.5" opacity="0.4"/></svg>\n')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="150" height="180" viewBox="0 0 150 180">'
            f'{defs(side, skin, hair_colour)}<clipPath id="frame"><rect x="3" y="3" width="144" height="174" rx="10"/>'
            f'</clipPath><rect x="2" y="2" width="146" height="176" rx="10" fill="url(#back)"/>'
            f'<g clip-path="url(#frame)">{glow}<g transform="translate(-11 22) scale(1.35)">{figure}</g></g>'
            f'<rect x="2" y="2" width="146" height="176" rx="10" fill="none" stroke="{s["trim"]}" stroke-width="3"/>'
            f'</svg>\n')


def main(content):
    content = Path(content)
    for name, side, skin, style, hair_colour, eyes, extras, where, shape in SITTERS:
        (content / where / f"{name}.svg").write_text(portrait(name, side, skin, style, hair_colour, eyes, extras, shape))
    print(f"{len(SITTERS)} portraits")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content")
