"""Turns the texts of each locale into binary language files."""

from __future__ import annotations

import struct
from pathlib import Path

from assets import Asset, Bundle
from source import ContentError, Mapping, Problems, Text, as_text, read_documents, unknown

BASE_LOCALE = "en-US"
_BOOTSTRAP_PREFIX = "bootstrap"
_MAX_FIELD = 32767


def read_texts(folder: Path, built_in: Bundle, problems: Problems) -> tuple[set[str], list[Bundle]]:
    """Adds each locale's bootstrap file to `built_in`. Returns the text ids, and a bundle of each locale's others."""
    locales = {path.name: _read_locale(path, problems) for path in sorted(folder.glob("*/"))}
    text_ids = {text_id for table in locales.get(BASE_LOCALE, ()) for text_id in table}
    bundles = []
    for locale, (bootstrap, rest) in locales.items():
        for text_id in [*bootstrap, *rest]:
            with problems:
                if text_id not in text_ids:
                    raise unknown(text_id, f"{BASE_LOCALE} text id", text_ids)
        built_in.add(_language_file(f"Languages/{locale}/{locale}_Bootstrap", bootstrap, folder / locale))
        bundles.append(Bundle(f"texts_{locale}", tags=["initial_dlc"]))
        bundles[-1].add(_language_file(f"{locale}_Texts", rest, folder / locale))
    return text_ids, bundles


def encode(table: dict[str, str]) -> bytes:
    """Each distinct text once, followed by the ids that share it."""
    groups: dict[str, list[str]] = {}
    for text_id, text in table.items():
        groups.setdefault(text, []).append(text_id)
    parts = []
    for text, ids in groups.items():
        for start in range(0, len(ids), _MAX_FIELD):
            batch = ids[start : start + _MAX_FIELD]
            parts += [_sized(text), struct.pack("<h", len(batch)), *map(_sized, batch)]
    return b"".join(parts)


def _sized(text: str) -> bytes:
    data = text.encode()
    return struct.pack("<h", len(data)) + data


def _read_locale(folder: Path, problems: Problems) -> tuple[dict, dict]:
    bootstrap, rest, seen = {}, {}, {}
    for path in sorted(folder.glob("*.yaml")):
        table = bootstrap if path.name.startswith(_BOOTSTRAP_PREFIX) else rest
        with problems:
            documents = read_documents(path, all_text=True)
            for text_id, text in (item for document in documents for item in document.items()):
                with problems:
                    if (first := seen.setdefault(text_id, text_id)) is not text_id:
                        raise ContentError(text_id, f'"{text_id}" is already defined at {first.place}')
                    if max(len(text_id.encode()), len(as_text(text, text_id).encode())) > _MAX_FIELD:
                        raise ContentError(text_id, f"a text or id can have at most {_MAX_FIELD} bytes")
                    table[text_id] = text
    return bootstrap, rest


def _language_file(name: str, table: dict, folder: Path) -> Asset:
    place = str(folder)
    return Asset(Text(name, place), "Text", Mapping({}, place), folder, data=encode(table), extension=".bytes")
