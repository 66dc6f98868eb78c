#!/usr/bin/python3
"""Packs YAML definitions into a definition package: a zip with one FlatBuffers list for each resource type.

A file maps resource types to definitions by template name, with the field names of src/schema/definitions:

    ItemDefinition:
      credits:
        item_type: resource
        ui_display_fields: {display_name: txt_credits_name, image_set: {images: {Default: icon_credits}}}

- A pair of vectors `f_keys` and `f_values` is written as one mapping `f`.
- A vector or quaternion may be written `[x, y]`, and a list of items with amounts `{credits: 100, chromium: 5}`.
- A template's id is its name, unless the definition gives `id`.
- A number that is left out is not 0 but "unset", which the client reads as a huge marker value.
- Anchors and merge keys (`<<: *other`) work within a file.
"""

from __future__ import annotations

import argparse
import difflib
import io
import json
import math
import subprocess
import sys
import tempfile
import zipfile
from collections.abc import Collection, Iterable
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import yaml

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from codegen import schema as fbs  # noqa: E402

_INTEGER_BITS = {"int": 32, "long": 64}
_FLOAT_LIMITS = {"float": 3.4e38, "double": 1.7e308}
_TEXT_ID_PREFIX = "txt_"
_NULL_TAG = "tag:yaml.org,2002:null"
_MERGE_TAG = "tag:yaml.org,2002:merge"
_MATERIAL_RARITIES = "ordered_rarity_set_materials"
_UPGRADE_RARITIES = "ordered_rarity_set_upgrades"


class DefinitionError(Exception):
    """The definitions cannot be packed. `problems` has one "file:line: message" for each mistake."""

    def __init__(self, problems: Iterable[str]):
        self.problems = list(problems)
        super().__init__("\n".join(self.problems))


def pack(
    sources: Iterable[Path], *, text_ids: Collection[str] | None = None, known_templates: Collection[str] = ()
) -> bytes:
    """Returns the package for the YAML files `sources`. The same input always gives the same bytes.

    With `text_ids`, every string that starts with "txt_" must be one of them. `known_templates` are the names that
    other packages define, to which these definitions may refer. Raises DefinitionError.
    """
    schema = fbs.load()
    lists = read(sources, schema, text_ids=text_ids, known_templates=known_templates)
    tables = [table for table in schema.definitions if table.name in lists]
    with ThreadPoolExecutor() as pool:
        entries = list(pool.map(lambda table: _compile(table, lists[table.name]), tables))

    package = io.BytesIO()
    with zipfile.ZipFile(package, "w") as archive:
        for table, entry in zip(tables, entries):
            archive.writestr(zipfile.ZipInfo(f"{table.name}.bin"), entry, zipfile.ZIP_DEFLATED)
    return package.getvalue()


def read(
    sources: Iterable[Path],
    schema: fbs.Schema,
    *,
    text_ids: Collection[str] | None = None,
    known_templates: Collection[str] = (),
) -> dict[str, list[dict]]:
    """Checks the files as `pack` does and returns, for each resource type, its definitions in flatc's JSON form."""
    reader = _Reader(schema, text_ids)
    for source in sources:
        reader.read_file(Path(source))
    reader.check_references(known_templates)
    reader.check_rarities()
    reader.check_instant_prices()
    if reader.problems:
        raise DefinitionError(dict.fromkeys(reader.problems))  # an anchor repeats its mistakes at every use
    return reader.lists


class _Reader:
    """Walks YAML nodes along the schema and notes every mistake with its place."""

    def __init__(self, schema: fbs.Schema, text_ids: Collection[str] | None):
        self.lists: dict[str, list[dict]] = {}
        self.problems: list[str] = []
        self._schema = schema
        self._resource_types = {table.name: table for table in schema.definitions}
        self._text_ids = text_ids
        self._defined: dict[tuple[str, str], yaml.Node] = {}
        self._references: list[yaml.ScalarNode] = []
        # Each definition's own node, by resource type, for the checks across definitions.
        self._nodes: dict[str, list[tuple[str, yaml.Node]]] = {}

    def read_file(self, path: Path) -> None:
        try:
            with path.open(encoding="utf-8") as stream:
                root = yaml.compose(stream, yaml.CSafeLoader)
        except yaml.MarkedYAMLError as error:
            self.problems.append(f"{path}:{error.problem_mark.line + 1}: {error.problem}")
            return
        except (OSError, UnicodeError, yaml.YAMLError) as error:
            self.problems.append(f"{path}: {error}")
            return
        for key, definitions in self._pairs(root) if root else []:
            if table := self._look_up(key, self._resource_types, "list"):
                for name, definition in self._pairs(definitions):
                    self._add_definition(table, name, definition)

    def check_references(self, known_templates: Collection[str]) -> None:
        names = {name for _, name in self._defined} | set(known_templates)
        for node in self._references:
            if node.value not in names:
                self._report_unknown(node, names, "template")

    def check_rarities(self) -> None:
        """Every rarity that a material, a mod, a blueprint or a rarity table names is in the set that ranks it, once:
        materials in "ordered_rarity_set_materials", mods and blueprints in "ordered_rarity_set_upgrades"."""
        sets: dict[str, list[str]] = {}
        for name, node in self._nodes.get("OrderedRaritySetDefinition", []):
            rarities = self._child(node, "rarities")
            values = [each.value for each in rarities.value] if isinstance(rarities, yaml.SequenceNode) else []
            for each in rarities.value if isinstance(rarities, yaml.SequenceNode) else []:
                if values.count(each.value) > 1:
                    self._report(each, f'the rarity "{each.value}" is in "{name}" more than once')
            sets[name] = values

        def check(node: yaml.Node | None, set_name: str) -> None:
            if not isinstance(node, yaml.ScalarNode):
                return
            if set_name not in sets:
                self._report(node, f'the rarity "{node.value}" needs the rarity set "{set_name}", which is not defined')
            elif node.value not in sets[set_name]:
                self._report(node, f'the rarity "{node.value}" is not in the set "{set_name}"')

        for _, item in self._nodes.get("ItemDefinition", []):
            check(self._child(item, "material_info", "tier"), _MATERIAL_RARITIES)
            check(self._child(item, "unit_modification", "rarity"), _UPGRADE_RARITIES)
            for reward in self._elements(self._child(item, "modification_blueprint", "modifications")):
                check(self._child(reward, "rarity"), _UPGRADE_RARITIES)
        for _, table in self._nodes.get("BlueprintRarityTableDefinition", []):
            for tier in self._elements(self._child(table, "tiers")):
                check(self._child(tier, "rarity"), _UPGRADE_RARITIES)
            values = self._child(table, "material_tier_value")
            for key, _ in self._pairs(values) if isinstance(values, yaml.MappingNode) else []:
                check(key, _MATERIAL_RARITIES)

    def check_instant_prices(self) -> None:
        """A research item's instant prices are kept under the level before their step: -1 prices the step from level
        0, and the last step, from level N - 1, is priced under N - 2."""
        for _, table in self._nodes.get("ResearchTableDefinition", []):
            items = self._child(table, "research_items")
            for _, item in self._pairs(items) if isinstance(items, yaml.MappingNode) else []:
                steps = self._child(item, "progress_to_complete_per_level")
                count = len(steps.value) if isinstance(steps, yaml.SequenceNode) else 0
                prices = self._child(item, "instant_costs_per_level", "cost_at_level")
                for key, _ in self._pairs(prices) if isinstance(prices, yaml.MappingNode) else []:
                    try:
                        level = int(key.value)
                    except ValueError:
                        continue  # reported as no int by the field check
                    if not -1 <= level <= count - 2:
                        self._report(
                            key,
                            f"an instant price is kept under the level before its step: {level} is outside -1 to "
                            f"{count - 2} for {count} steps",
                        )

    def _child(self, node: yaml.Node | None, *keys: str) -> yaml.Node | None:
        """The node under a path of keys, with merge keys resolved; None where the path ends early."""
        for key in keys:
            if not isinstance(node, yaml.MappingNode):
                return None
            node = next((value for name, value in self._pairs(node) if name.value == key), None)
        return node

    @staticmethod
    def _elements(node: yaml.Node | None) -> list[yaml.Node]:
        return node.value if isinstance(node, yaml.SequenceNode) else []

    def _add_definition(self, table: fbs.Table, name: yaml.ScalarNode, node: yaml.Node) -> None:
        first = self._defined.setdefault((table.name, name.value), name)
        if first is not name:
            self._report(name, f'{table.name} "{name.value}" is already defined at {_place(first)}')
        self._nodes.setdefault(table.name, []).append((name.value, node))
        header = {"name": name.value, "id": name.value}
        fields = []
        for key, value in self._pairs(node):
            if key.value == "id":
                header["id"] = self._scalar("string", value)
            else:
                fields.append((key, value))
        self.lists.setdefault(table.name, []).append({**self._fields(table, fields), "entity_template": header})

    def _fields(self, table: fbs.Table, pairs: list[tuple[yaml.Node, yaml.Node]]) -> dict:
        members = {member.schema_name: member for member in table.members if member.schema_name != "entity_template"}
        result = {}
        for key, node in pairs:
            member = self._look_up(key, members, f"{table.name} field")
            if member is None or node.tag == _NULL_TAG:
                continue
            if member.is_map:
                entries = self._pairs(node)
                result[member.key.name] = [self._value(member.key, entry) for entry, _ in entries]
                result[member.value.name] = [self._value(member.value, entry) for _, entry in entries]
            elif member.is_list:
                result[member.value.name] = self._list(member.value, node)
            else:
                result[member.value.name] = self._value(member.value, node)
        return result

    def _list(self, field: fbs.Field, node: yaml.Node) -> list:
        if isinstance(node, yaml.SequenceNode):
            return [self._value(field, element) for element in node.value]
        if field.type == "ItemWithAmount" and isinstance(node, yaml.MappingNode):
            return [self._in_slot_order(self._schema.tables[field.type], pair) for pair in self._pairs(node)]
        self._report(node, f"{field.name} must be a list")
        return []

    def _value(self, field: fbs.Field, node: yaml.Node):
        if table := self._schema.tables.get(field.type):
            return self._table(table, node)
        value = self._scalar(field.type, node)
        if value and "template_ref" in field.attributes:
            self._references.append(node)
        return value

    def _table(self, table: fbs.Table, node: yaml.Node) -> dict:
        is_vector = "value_type" in table.attributes or table.name == "Quaternion"
        if is_vector and isinstance(node, yaml.SequenceNode):
            if len(node.value) != len(table.fields):
                self._report(node, f"a {table.name} has {len(table.fields)} numbers")
            return self._in_slot_order(table, node.value)
        result = self._fields(table, self._pairs(node))
        # The client fails the whole package over a missing vector.
        for field in table.fields:
            nested = self._schema.tables.get(field.type)
            if nested and "value_type" in nested.attributes and not field.is_vector and field.name not in result:
                self._report(node, f"a {table.name} needs {field.name}")
        return result

    def _in_slot_order(self, table: fbs.Table, nodes: Iterable[yaml.Node]) -> dict:
        return {field.name: self._value(field, node) for field, node in zip(table.fields, nodes)}

    def _scalar(self, kind: str, node: yaml.Node):
        if not isinstance(node, yaml.ScalarNode):
            return self._report(node, f"expected a single {kind}")
        if enum := self._schema.enums.get(kind):
            return self._look_up(node, {member: member for member in enum.members}, f"{enum.name} member")
        if kind == "string":
            text_id = node.value.partition(":")[0]  # parameters may follow a colon
            if self._text_ids is not None and text_id.startswith(_TEXT_ID_PREFIX) and text_id not in self._text_ids:
                self._report_unknown(node, self._text_ids, "text id")
            return node.value
        try:
            return _parse(kind, node.value)
        except ValueError:
            return self._report(node, f'"{node.value}" is not a valid {kind}')

    def _pairs(self, node: yaml.Node) -> list[tuple[yaml.ScalarNode, yaml.Node]]:
        """The entries of a mapping, with merge keys resolved."""
        if not isinstance(node, yaml.MappingNode):
            self._report(node, "expected a mapping")
            return []
        merged, own = {}, {}
        for key, value in node.value:
            if key.tag == _MERGE_TAG:
                for base in value.value if isinstance(value, yaml.SequenceNode) else [value]:
                    for pair in self._pairs(base):
                        merged.setdefault(pair[0].value, pair)
            elif not isinstance(key, yaml.ScalarNode):
                self._report(key, "a key must be a single value")
            elif key.value in own:
                self._report(key, f'"{key.value}" is given twice')
            else:
                own[key.value] = (key, value)
        return list((merged | own).values())

    def _look_up(self, node: yaml.ScalarNode, choices: dict, what: str):
        if node.value not in choices:
            self._report_unknown(node, choices, what)
        return choices.get(node.value)

    def _report_unknown(self, node: yaml.ScalarNode, choices: Iterable[str], what: str) -> None:
        close = difflib.get_close_matches(node.value, choices, n=1)
        self._report(node, f'unknown {what} "{node.value}"' + (f' (did you mean "{close[0]}"?)' if close else ""))

    def _report(self, node: yaml.Node, message: str) -> None:
        self.problems.append(f"{_place(node)}: {message}")


def _place(node: yaml.Node) -> str:
    return f"{node.start_mark.name}:{node.start_mark.line + 1}"


def _parse(kind: str, text: str) -> bool | int | float:
    if kind == "bool" and text in ("true", "false"):
        return text == "true"
    if kind in _INTEGER_BITS and -(limit := 1 << (_INTEGER_BITS[kind] - 1)) <= int(text) < limit:
        return int(text)
    if kind in _FLOAT_LIMITS and math.fabs(float(text)) <= _FLOAT_LIMITS[kind]:
        return float(text)
    raise ValueError(text)


def _compile(table: fbs.Table, definitions: list[dict]) -> bytes:
    """Has flatc turn one list into its package entry."""
    with tempfile.TemporaryDirectory() as folder:
        source = Path(folder) / "list.json"
        source.write_text(json.dumps({"definitions": definitions}, ensure_ascii=False), encoding="utf-8")
        root = f"{fbs.NAMESPACE}.{table.name}List"
        command = ["flatc", "-b", "--root-type", root, "-I", fbs.SCHEMA_DIR, "-o", folder, table.path, source]
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            raise DefinitionError([f"flatc refused the {table.name} list: {(result.stdout + result.stderr).strip()}"])
        return source.with_suffix(".bin").read_bytes()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sources", nargs="+", type=Path, help="YAML files, or folders of them")
    parser.add_argument("-o", "--output", required=True, type=Path, help="the zip to write")
    parser.add_argument("--texts", type=Path, help="a YAML map of the text ids that the definitions may use, or a folder of them")
    arguments = parser.parse_args()
    files = [file for path in arguments.sources for file in (sorted(path.glob("*.yaml")) if path.is_dir() else [path])]
    text_ids = None
    if arguments.texts:
        text_files = sorted(arguments.texts.glob("*.yaml")) if arguments.texts.is_dir() else [arguments.texts]
        text_ids = {key: text for file in text_files for key, text in (yaml.safe_load(file.read_text(encoding="utf-8")) or {}).items()}
    try:
        arguments.output.write_bytes(pack(files, text_ids=text_ids))
    except DefinitionError as error:
        print(error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
