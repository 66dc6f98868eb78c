"""Reads YAML into plain values that remember where they were written, so that every mistake can name its line."""

from __future__ import annotations

import difflib
import re
from collections.abc import Iterable
from pathlib import Path

import yaml

_INTEGER = re.compile(r"[-+]?(0|[1-9][0-9]*|0x[0-9a-fA-F]+)")
_FLOAT = re.compile(r"[-+]?([0-9]+\.[0-9]*|\.[0-9]+|[0-9]+(?=[eE]))([eE][-+]?[0-9]+)?")
_CONSTANTS = {"": None, "~": None, "null": None, "true": True, "false": False}


class ContentError(Exception):
    """A mistake in the content. `where` is a place, a path, or a value that has a place."""

    def __init__(self, where, message: str):
        super().__init__(f"{getattr(where, 'place', where)}: {message}")


class Problems:
    """Collects mistakes, so that one run reports all of them. As a context manager it notes a ContentError."""

    def __init__(self):
        self.lines: dict[str, None] = {}  # a template repeats its mistakes at every use

    def __enter__(self):
        return self

    def __exit__(self, kind, error, traceback):
        if isinstance(error, ContentError):
            self.lines[str(error)] = None
            return True
        return False


class Text(str):
    """A string with its place and its YAML tag, such as "!id"."""

    def __new__(cls, value: str, place: str, tag: str = ""):
        text = super().__new__(cls, value)
        text.place, text.tag = place, tag
        return text


class Mapping(dict):
    """A dict with its place. Its keys are Texts."""

    def __init__(self, items, place: str):
        super().__init__(items)
        self.place = place

    def without(self, *keys: str) -> Mapping:
        return Mapping({key: value for key, value in self.items() if key not in keys}, self.place)


def unknown(name: Text, what: str, choices: Iterable[str]) -> ContentError:
    close = difflib.get_close_matches(name, list(choices), n=1)
    return ContentError(name, f'unknown {what} "{name}"' + (f' (did you mean "{close[0]}"?)' if close else ""))


def as_mapping(value, where, keys: Iterable[str] | None = None) -> Mapping:
    """`value`, which must be a mapping (null counts as an empty one) and may have only `keys`."""
    if value is None:
        return Mapping({}, getattr(where, "place", where))
    if not isinstance(value, Mapping):
        raise ContentError(where, "expected a mapping")
    for key in value if keys is not None else ():
        if key not in keys:
            raise unknown(key, "key", keys)
    return value


def as_list(value) -> list:
    """`value` as a flat list: null has no elements, and a single value or a nested list stands for itself."""
    if not isinstance(value, list):
        return [] if value is None else [value]
    return [element for item in value for element in as_list(item)]


def as_text(value, where) -> Text:
    if isinstance(value, Text):
        return value
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return Text(str(value), getattr(where, "place", where))
    raise ContentError(where, "expected a text")


def read_documents(path: Path, *, all_text: bool = False) -> list[Mapping]:
    """The documents of a YAML file. With `all_text`, numbers and booleans stay as they were written."""
    try:
        with path.open(encoding="utf-8") as stream:
            roots = [_convert(node, all_text) for node in yaml.compose_all(stream, yaml.CSafeLoader)]
    except yaml.MarkedYAMLError as error:
        raise ContentError(f"{path}:{error.problem_mark.line + 1}", error.problem) from None
    except (OSError, UnicodeError, yaml.YAMLError, RecursionError) as error:
        raise ContentError(path, str(error)) from None
    return [as_mapping(root, path) for root in roots if root]


def _convert(node: yaml.Node, all_text: bool):
    place = f"{node.start_mark.name}:{node.start_mark.line + 1}"
    if isinstance(node, yaml.SequenceNode):
        return [_convert(item, all_text) for item in node.value]
    if isinstance(node, yaml.MappingNode):
        return _convert_mapping(node, place, all_text)
    tag = node.tag if node.tag.startswith("!") else ""
    # Only these few plain forms are not text, so that "on", "No" and "1:30" mean what they say.
    if not (all_text or tag or node.style):
        if node.value in _CONSTANTS:
            return _CONSTANTS[node.value]
        if _INTEGER.fullmatch(node.value):
            return int(node.value, 0)
        if _FLOAT.fullmatch(node.value):
            return float(node.value)
    return Text(node.value, place, tag)


def _convert_mapping(node: yaml.MappingNode, place: str, all_text: bool) -> Mapping:
    inherited, own = {}, {}
    for key_node, value_node in node.value:
        key = as_text(_convert(key_node, all_text=True), place)
        value = _convert(value_node, all_text)
        if key == "<<":
            for base in reversed(as_list(value)):
                inherited.update(as_mapping(base, key))
        elif key in own:
            raise ContentError(key, f'"{key}" is given twice')
        else:
            own[key] = value
    return Mapping(inherited | own, place)
