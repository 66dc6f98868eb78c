"""Reads the annotated .fbs files of src/schema (see attributes.fbs there).

This covers the part of the FlatBuffers language that our schema uses: byte enumerations and tables. flatc remains the
judge of whether a file is valid.
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from functools import cached_property
from pathlib import Path

SCHEMA_DIR = Path(__file__).resolve().parents[2] / "src" / "schema"
NAMESPACE = "Generated.FlatBufferData"

_DECLARATION = re.compile(
    r"(?P<doc>(?:^///.*\n)*)^(?P<kind>enum|table) (?P<name>\w+)(?: : byte)?\s*"
    r"(?:\((?P<attributes>[^)]*)\))?\s*\{(?P<body>(?://.*\n|[^}])*)\}",
    re.MULTILINE,
)
_FIELD = re.compile(
    r"(?P<doc>(?:[ ]*///.*\n)*)\s*(?P<name>\w+):\s*(?P<vector>\[)?(?P<type>\w+)\]?(?:\s*=\s*(?P<default>[^\s;(]+))?\s*"
    r"(?:\((?P<attributes>[^)]*)\))?;"
)
_INCLUDE = re.compile(r'^include "(.*)";', re.MULTILINE)
_ATTRIBUTE = re.compile(r'(\w+)(?::\s*(?:"([^"]*)"|(-?\d+)))?')
_PLAIN_COMMENT = re.compile(r"(?<!/)//(?!/).*")


def pascal_case(name: str) -> str:
    return "".join(word[:1].upper() + word[1:] for word in name.split("_"))


@dataclass
class Enum:
    name: str
    members: list[str]
    attributes: dict[str, str]
    doc: list[str]
    path: Path


@dataclass
class Field:
    """One slot of a table. For a vector, `type` is the type of its elements."""

    name: str
    type: str
    is_vector: bool
    attributes: dict[str, str]
    doc: list[str]
    default: str | None = None

    @property
    def is_optional(self) -> bool:
        """A scalar declared "= null": absent in the table or the JSON, it reads as none rather than as 0."""
        return self.default == "null"


@dataclass
class Member:
    """A field as components and authors see it: a single value, a list, or a map made of two fields."""

    value: Field
    key: Field | None = None

    @property
    def is_map(self) -> bool:
        return self.key is not None

    @property
    def is_list(self) -> bool:
        return self.key is None and self.value.is_vector

    @property
    def schema_name(self) -> str:
        return self.key.name.removesuffix("_keys") if self.key else self.value.name

    @property
    def name(self) -> str:
        """The name in components and JSON."""
        if "name" not in self.attributes:
            return pascal_case(self.schema_name)
        return self.attributes["name"].removesuffix("Keys") if self.key else self.attributes["name"]

    @property
    def attributes(self) -> dict[str, str]:
        return (self.key or self.value).attributes

    @property
    def doc(self) -> list[str]:
        return (self.key or self.value).doc


@dataclass
class Table:
    name: str
    fields: list[Field]
    attributes: dict[str, str]
    doc: list[str]
    path: Path

    @cached_property
    def members(self) -> list[Member]:
        """The members in declared order: single values, lists, maps."""
        members: list[Member] = []
        for slot in self.fields:
            previous = members[-1] if members else None
            if previous and previous.is_list and slot.name.endswith("_values"):
                if previous.value.name == slot.name.removesuffix("_values") + "_keys":
                    members[-1] = Member(slot, key=previous.value)
                    continue
            if "deprecated" not in slot.attributes:
                members.append(Member(slot))
        return sorted(members, key=lambda member: ("declared_last" in member.attributes, member.is_map, member.is_list))

    @property
    def is_entity_message(self) -> bool:
        return "message" in self.attributes and not {"composite", "special"} & self.attributes.keys()

    @cached_property
    def components(self) -> dict[str, list[Member]]:
        """Of a definition or message: the components that it adds, in order, each with the members that fill it."""
        own = self.name + "Data"
        order = self.attributes.get("component_order", own).split()
        components: dict[str, list[Member]] = {name: [] for name in order}
        for member in self.members:
            if member.schema_name not in ("entity_template", "message_template"):
                components.setdefault(member.attributes.get("component", own), []).append(member)
        return {name: members for name, members in components.items() if members}


@dataclass
class Schema:
    enums: dict[str, Enum] = field(default_factory=dict)
    tables: dict[str, Table] = field(default_factory=dict)
    includes: dict[Path, list[Path]] = field(default_factory=dict)

    @property
    def definitions(self) -> list[Table]:
        """The resource types of the definition packages, in load order."""
        tables = [table for table in self.tables.values() if "definition" in table.attributes]
        return sorted(tables, key=lambda table: int(table.attributes["definition"]))

    @property
    def messages(self) -> list[Table]:
        """The roots of pushed messages, by type number."""
        tables = [table for table in self.tables.values() if "message" in table.attributes]
        return sorted(tables, key=lambda table: int(table.attributes["message"]))


def load(directory: Path = SCHEMA_DIR) -> Schema:
    """Reads every .fbs file under `directory`."""
    schema = Schema()
    for path in sorted(directory.rglob("*.fbs")):
        text = path.read_text(encoding="utf-8")
        schema.includes[path] = [directory / name for name in _INCLUDE.findall(text)]
        for match in _DECLARATION.finditer(text):
            name, attributes, doc = match["name"], _attributes(match), _doc(match)
            if name in schema.enums or name in schema.tables:
                raise ValueError(f"{path}: {name} is declared twice")
            if match["kind"] == "enum":
                members = re.findall(r"[A-Za-z_]\w*", re.sub(r"//.*", "", match["body"]))
                schema.enums[name] = Enum(name, members, attributes, doc, path)
            else:
                schema.tables[name] = Table(name, _fields(match["body"]), attributes, doc, path)
    return schema


def _fields(body: str) -> list[Field]:
    return [
        Field(match["name"], match["type"], match["vector"] is not None, _attributes(match), _doc(match), match["default"])
        for match in _FIELD.finditer(_PLAIN_COMMENT.sub("", body))
    ]


def _attributes(match: re.Match) -> dict[str, str]:
    return {name: text or number for name, text, number in _ATTRIBUTE.findall(match["attributes"] or "")}


def _doc(match: re.Match) -> list[str]:
    return [line.strip().removeprefix("///").strip() for line in match["doc"].splitlines()]
