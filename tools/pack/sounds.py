"""Packs sound banks, and makes the simple sounds that a bank describes as notes."""

from __future__ import annotations

import io
import json
import wave
from pathlib import Path

from output import Cache, make_zip
from source import ContentError, Mapping, Problems, Text, as_list, as_mapping, as_text, read_documents, unknown
from templates import Templates

_ACTION_TYPES = {
    **dict.fromkeys(("Play", "Switch", "State", "Bus", "Stop", "Mute", "Unmute"), Text),
    **dict.fromkeys(("Volume", "FadeSeconds"), (int, float)),
    "Cases": Mapping,
    "Loop": bool,
}
_NOTE_DEFAULTS = {"hz": 440, "to_hz": None, "at": 0, "seconds": 0.1, "attack": 0.005, "volume": 0.3, "noise": 0}
_SAMPLE_RATE = 22050


def sound_id(name: str) -> int:
    """The id by which the sound engine knows a name: FNV-1 of its lower case."""
    result = 2166136261
    for byte in name.lower().encode():
        result = (result * 16777619 & 0xFFFFFFFF) ^ byte
    return result


def build_bank(folder: Path, templates: Templates, cache: Cache, problems: Problems) -> bytes:
    files = {path.name: path.read_bytes() for path in sorted(folder.iterdir()) if path.suffix in (".wav", ".ogg")}
    events = {}
    for document in read_documents(folder / "bank.yaml"):
        for bank in templates.expand(document):
            as_mapping(bank, bank, ("sounds", "events"))
            for name, notes in as_mapping(bank.get("sounds"), bank).items():
                notes = [_read_note(note, name) for note in as_list(notes)]
                files[f"{name}.wav"] = cache.get([json.dumps(notes).encode()], lambda: _synthesize(notes))
            events |= {name: as_list(actions) for name, actions in as_mapping(bank.get("events"), bank).items()}

    sounds = {Path(name).stem for name in files}
    for name, actions in events.items():
        for action in actions:
            with problems:
                _check_action(as_mapping(action, name, _ACTION_TYPES), sounds)
    return make_zip({"bank.json": json.dumps(events).encode()} | files)


def _check_action(action: Mapping, sounds: set[str]) -> None:
    for key, value in action.items():
        if not isinstance(value, _ACTION_TYPES[key]):
            raise ContentError(key, f"{json.dumps(value)} does not fit {key}")
    if sum([bool({"Play", "Cases"} & action.keys()), *(key in action for key in ("Stop", "Mute", "Unmute"))]) != 1:
        raise ContentError(action, "an action has exactly one of Play (or Cases), Stop, Mute and Unmute")
    if ("Cases" in action) != ("Switch" in action or "State" in action):
        raise ContentError(action, "Cases go together with a Switch or a State")
    for sound in as_list([action.get("Play"), *action.get("Cases", {}).values()]):
        if as_text(sound, action) not in sounds:
            raise unknown(as_text(sound, action), "sound", sounds)


def _read_note(source, where) -> dict:
    note = _NOTE_DEFAULTS | as_mapping(source, where, _NOTE_DEFAULTS)
    note["to_hz"] = note["to_hz"] or note["hz"]
    if not all(isinstance(value, (int, float)) and value >= 0 for value in note.values()) or not note["seconds"]:
        raise ContentError(where, "a note is made of positive numbers")
    return note


def _synthesize(notes: list[dict]) -> bytes:
    """Mixes sine notes, each of which swells for `attack` seconds and then dies away, into a WAV file."""
    import numpy  # slow to import, and rarely needed

    def samples(seconds: float) -> int:
        return round(seconds * _SAMPLE_RATE)

    mix = numpy.zeros(max((samples(note["at"]) + samples(note["seconds"]) for note in notes), default=1))
    for note in notes:
        start, count = samples(note["at"]), samples(note["seconds"])
        phase = numpy.cumsum(numpy.linspace(note["hz"], note["to_hz"], count)) * 2 * numpy.pi / _SAMPLE_RATE
        noise = numpy.random.default_rng(0).uniform(-1, 1, count)
        envelope = numpy.interp(numpy.arange(count), [0, min(samples(note["attack"]), count), count], [0, 1, 0]) ** 2
        signal = numpy.sin(phase) * (1 - note["noise"]) + noise * note["noise"]
        mix[start : start + count] += signal * envelope * note["volume"]

    file = io.BytesIO()
    with wave.open(file, "wb") as writer:
        writer.setparams((1, 2, _SAMPLE_RATE, 0, "NONE", ""))
        writer.writeframes((numpy.clip(mix, -1, 1) * 32767).astype("<i2").tobytes())
    return file.getvalue()
