"""Writes two definitions of every resource type, and what loading them must give.

"full_X" has a different value in every field and "empty_X" has none. The folder given gets package.zip and
expected.json: for each template its components in order, those of "full_X" with their content.
"""

import itertools
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
from codegen import cpp, schema  # noqa: E402
from pack import definitions  # noqa: E402

SCHEMA = schema.load()
NUMBERS = itertools.count(1)
TEXTS = []


def sample(field):
    """A value as it is authored, and as the component's JSON shows it."""
    number = next(NUMBERS)
    if enum := SCHEMA.enums.get(field.type):
        index = number % len(enum.members)
        return enum.members[index], cpp.enum_members(enum)[index]
    if table := SCHEMA.tables.get(field.type):
        authored, loaded = sample_members(table.members)
        if "client_flag" in table.attributes:
            loaded[table.attributes["client_flag"]] = False
        return authored, authored if "value_type" in table.attributes else loaded
    if field.type == "string":
        TEXTS.append(f"text {number}")
        return TEXTS[-1], TEXTS[-1]
    value = {"bool": True, "int": number, "long": number << 32}.get(field.type, number + 0.5)
    return value, value


def sample_members(members):
    authored, loaded = {}, {}
    for member in members:
        if member.is_map:
            keys = [sample(member.key), sample(member.key)]
            entries = [(key, sample(member.value)) for key in keys]
            pair = [{str(key[side]): value[side] for key, value in entries} for side in (0, 1)]
        elif member.is_list:
            pair = zip(sample(member.value), sample(member.value))
        else:
            pair = sample(member.value)
        authored[member.schema_name], loaded[member.name] = pair
    return authored, loaded


def is_never_unset(member):
    return member.value.is_vector or member.value.type == "bool" or member.value.type in SCHEMA.enums


def main(folder):
    source, expected = {}, {}
    for table in SCHEMA.definitions:
        full, loaded = {}, {}
        for component, members in table.components.items():
            authored, loaded[component] = sample_members(members)
            full |= authored
        source[table.name] = {f"full_{table.name}": full, f"empty_{table.name}": {}}
        expected[f"full_{table.name}"] = loaded
        expected[f"empty_{table.name}"] = {
            component: {} for component, members in table.components.items() if any(map(is_never_unset, members))
        }
    (folder / "source.yaml").write_text(json.dumps(source, indent=1))
    (folder / "package.zip").write_bytes(definitions.pack([folder / "source.yaml"], known_templates=TEXTS, game_rules=False))
    (folder / "expected.json").write_text(json.dumps(expected))


main(Path(sys.argv[1]))
