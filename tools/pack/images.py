"""Turns SVG, PNG and JPEG art into the images of a bundle."""

from __future__ import annotations

import subprocess
from xml.etree import ElementTree

from assets import Asset
from output import Cache
from source import ContentError, as_list, as_mapping

_SETTINGS = ("border", "pivot", "scale", "pixels_per_unit", "wrap", "filter")
_CHOICES = {"wrap": ("Clamp", "Repeat"), "filter": ("Bilinear", "Point", "Mipmapped")}
_SVG_SCALE = 2  # drawn at twice its size, art stays sharp on a dense screen
_PIXELS_PER_UNIT = 100


def build_image(asset: Asset, cache: Cache) -> None:
    source = as_mapping(asset.source, asset.source, ("file", "svg", *_SETTINGS))
    file = asset.file()
    if file and file.suffix != ".svg":
        asset.data, asset.extension = file.read_bytes(), file.suffix
        settings = {"scale": 1} | source
    else:
        svg = file.read_bytes() if file else str(source.get("svg", "")).encode()
        settings = {"scale": _SVG_SCALE} | _attributes(svg, asset) | source
        (scale,) = _numbers(settings["scale"], (1,), asset)
        asset.data, asset.extension = cache.get([svg, repr(scale).encode()], lambda: _draw(svg, scale, asset)), ".png"
    asset.index_fields = {"Settings": _engine_settings(settings, asset)}


def _attributes(svg: bytes, asset: Asset) -> dict:
    """The settings that the picture's root element gives as "data-border" and so on."""
    try:
        root = ElementTree.fromstring(svg)
    except ElementTree.ParseError as error:
        raise ContentError(asset.source, f"the SVG is malformed: {error}") from None
    values = {key: root.get("data-" + key.replace("_", "-")) for key in _SETTINGS}
    return {key: value if key in _CHOICES else value.split() for key, value in values.items() if value}


def _draw(svg: bytes, scale: float, asset: Asset) -> bytes:
    result = subprocess.run(["rsvg-convert", "--zoom", str(scale)], input=svg, capture_output=True)
    if result.returncode != 0:
        raise ContentError(asset.source, f"cannot draw the SVG: {result.stderr.decode().strip()}")
    return result.stdout


def _engine_settings(settings: dict, asset: Asset) -> dict:
    (scale,) = _numbers(settings["scale"], (1,), asset)
    (pixels_per_unit,) = _numbers(settings.get("pixels_per_unit", _PIXELS_PER_UNIT), (1,), asset)
    border = _numbers(settings.get("border", 0), (1, 4), asset)
    result = {
        "Border": [side * scale for side in (border * 4)[:4]],
        "Pivot": _numbers(settings.get("pivot", [0.5, 0.5]), (2,), asset),
        "PixelsPerUnit": pixels_per_unit * scale,
    }
    for key, choices in _CHOICES.items():
        result[key.title()] = settings.get(key, choices[0])
        if result[key.title()] not in choices:
            raise ContentError(asset.source, f"{key} is {' or '.join(choices)}")
    return result


def _numbers(value, counts: tuple[int, ...], asset: Asset) -> list[float]:
    try:
        if len(numbers := [float(item) for item in as_list(value)]) in counts:
            return numbers
    except (TypeError, ValueError):
        pass
    raise ContentError(asset.source, f"expected {' or '.join(map(str, counts))} numbers, not {value}")
