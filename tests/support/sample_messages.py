"""Writes a full and an empty sample of every table in src/schema/messages, and what reading it must give.

A full sample has a different value in every field; an empty one has only the fields that must be there.

    sample_messages.py FOLDER frames     a one-record frame for each message: a corpus for the record stream fuzzer
    sample_messages.py FOLDER records    a bare buffer for each other table

The samples go to FOLDER/frames or FOLDER/records, and the expectations to FOLDER/expected.json.
"""

import itertools
import json
import struct
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
from codegen import cpp, schema  # noqa: E402

SCHEMA = schema.load()
NUMBERS = itertools.count(1)
ABSENT = {"bool": False, "int": -(2**31), "long": -(2**31), "float": 3.4e38, "double": 1.7e308}
RECURSION_LIMIT = 3


def full_value(field, parents):
    """A value as flatc takes it, and as the component's JSON shows it."""
    number = next(NUMBERS)
    if table := SCHEMA.tables.get(field.type):
        return full_members(table.members, [*parents, table.name], "value_type" in table.attributes)
    if enum := SCHEMA.enums.get(field.type):
        return number % len(enum.members), cpp.enum_members(enum)[number % len(enum.members)]
    plain = {"bool": True, "int": number, "long": number << 32, "string": f"text {number}"}
    return (plain.get(field.type, number % 1000 + 0.5),) * 2


def full_members(members, parents, is_vector=False):
    written, read = {}, {}
    for member in members:
        name = member.schema_name if is_vector else member.name
        if not member.value.is_vector:
            written[member.value.name], read[name] = full_value(member.value, parents)
            continue
        count = 2 if parents.count(member.value.type) < RECURSION_LIMIT else 0
        values = [full_value(member.value, parents) for _ in range(count)]
        written[member.value.name], read[name] = [value for value, _ in values], [value for _, value in values]
        if member.is_map:
            keys = [full_value(member.key, parents) for _ in range(count)]
            written[member.key.name] = [key for key, _ in keys]
            read[name] = dict(zip((key for _, key in keys), read[name]))
    return written, read


def empty_members(members, parents):
    written, read = {}, {}
    for member in members:
        kind = member.value.type
        if member.value.is_vector:
            read[member.name] = None if "null_when_empty" in member.attributes else {} if member.is_map else []
        elif kind in SCHEMA.tables and "value_type" in SCHEMA.tables[kind].attributes:
            written[member.value.name], read[member.name] = full_value(member.value, parents)
        elif member.value.is_optional:
            read[member.name] = None
        elif kind in SCHEMA.enums:
            read[member.name] = cpp.enum_members(SCHEMA.enums[kind])[0]
        else:
            read[member.name] = ABSENT.get(kind)
    return written, read


def message(table, is_full):
    """A message, and the entity updates that it gives."""
    if table.is_entity_message:
        entity = f"entity {next(NUMBERS)}"
        written, components = {"message_template": {"identifier": entity, "template": table.name}}, {}
        for name, members in table.components.items():
            fields, components[name] = (full_members if is_full else empty_members)(members, [])
            written |= fields
        return written, [{"id": entity, "template": table.name, "components": components}]
    written, updates = {}, []
    for member in table.members if is_full else []:
        parts = [message(SCHEMA.tables[member.value.type], True) for _ in range(2 if member.is_list else 1)]
        written[member.value.name] = [part for part, _ in parts] if member.is_list else parts[0][0]
        updates += [update for _, given in parts for update in given]
    return written, updates


def write_buffers(folder, table, samples):
    with tempfile.TemporaryDirectory() as scratch:
        sources = [Path(scratch) / f"{name}.json" for name in samples]
        for source, sample in zip(sources, samples.values()):
            source.write_text(json.dumps(sample))
        options = ["-b", "-I", schema.SCHEMA_DIR, "-o", scratch, "--root-type", f"{schema.NAMESPACE}.{table.name}"]
        subprocess.run(["flatc", *options, table.path, *sources], check=True)
        for source in sources:
            payload = source.with_suffix(".bin").read_bytes()
            if number := table.attributes.get("message"):
                (folder / "frames" / source.stem).write_bytes(struct.pack(">ih", len(payload), int(number)) + payload)
            else:
                (folder / "records" / source.stem).write_bytes(payload)


def main(folder, kind):
    (folder / kind).mkdir(parents=True, exist_ok=True)
    expected, jobs = {}, []
    for table in SCHEMA.tables.values():
        if table.path.parent.name != "messages" or "special" in table.attributes:
            continue
        if ("message" in table.attributes) != (kind == "frames"):
            continue
        samples = {}
        for size, members in (("full", full_members), ("empty", empty_members)):
            name = f"{table.name}.{size}"
            sample = message(table, size == "full") if kind == "frames" else members(table.members, [table.name])
            samples[name], expected[name] = sample
        jobs.append((folder, table, samples))
    with ThreadPoolExecutor(4) as pool:
        list(pool.map(lambda job: write_buffers(*job), jobs))
    (folder / "expected.json").write_text(json.dumps(expected))


main(Path(sys.argv[1]), sys.argv[2])
