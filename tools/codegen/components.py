"""Writes the enumerations, records and data components.

src/schema/a/b.fbs gives components/a/b.h and .cpp. components/a.h includes the whole folder, and
components/forward.h declares every class.
"""

from __future__ import annotations

from dataclasses import dataclass
from pathlib import Path

from . import cpp
from .schema import SCHEMA_DIR, Member, Schema, Table

NAMESPACE = "Generated::DataComponents"
# Home of the components that the definitions of several files fill.
SHARED_DEFINITIONS = SCHEMA_DIR / "definitions" / "shared.fbs"


@dataclass
class DataClass:
    """A record or a component."""

    name: str
    base: str
    members: dict[str, Member]
    path: Path
    doc: list[str]
    table: Table | None = None  # the table of the same name, if there is one

    @property
    def is_record(self) -> bool:
        return self.base == "Object"

    @property
    def attributes(self) -> dict[str, str]:
        return self.table.attributes if self.table else {}


def generate(schema: Schema) -> dict[str, str]:
    classes = [*_records(schema), *_definition_components(schema), *instance_components(schema)]
    files = {"components/forward.h": _forward_header(classes)}
    files["components/message_records.h"] = _record_list(classes, SCHEMA_DIR / "messages")
    paths = sorted(SCHEMA_DIR.rglob("*.fbs"))
    for path in paths:
        own = [data for data in classes if data.path == path]
        files[f"components/{cpp.stem(path)}.h"] = _header(schema, path, own)
        files[f"components/{cpp.stem(path)}.cpp"] = _source(path, own)
    for folder in {path.parent for path in paths} - {SCHEMA_DIR}:
        headers = [f"components/{cpp.stem(path)}.h" for path in paths if path.parent == folder]
        files[f"components/{cpp.stem(folder)}.h"] = cpp.header(headers, [])
    return files


def _records(schema: Schema) -> list[DataClass]:
    definitions = {table.name + suffix for table in schema.definitions for suffix in ("", "List")}
    return [
        _class_of(table, "Object", table.members)
        for table in schema.tables.values()
        if table.name not in definitions and not {"value_type", "message"} & table.attributes.keys()
    ]


def _definition_components(schema: Schema) -> list[DataClass]:
    classes: dict[str, DataClass] = {}
    for table in schema.definitions:
        own = table.name + "Data"
        # A definition that only lends its fields to shared components has none of its own.
        if own in table.components or not table.components:
            classes[own] = _class_of(table, f"DefinitionData<{own}>", table.components.get(own, []))
        for name, members in table.components.items():
            data = classes.setdefault(name, DataClass(name, f"DefinitionData<{name}>", {}, table.path, []))
            data.members = data.members | {member.name: member for member in members} | data.members
            if data.path != table.path:
                data.path = SHARED_DEFINITIONS
    return list(classes.values())


def instance_components(schema: Schema) -> list[DataClass]:
    classes: dict[str, DataClass] = {}
    for table in schema.messages:
        if not table.is_entity_message:
            continue
        own = table.name + "Data"
        for name, members in table.components.items():
            data = _class_of(table, f"InstanceData<{name}>", members)
            if name != own:
                data.name, data.doc, data.table = name, [], None
            classes.setdefault(name, data)
    return list(classes.values())


def _class_of(table: Table, base: str, members: list[Member]) -> DataClass:
    by_name = {member.name: member for member in members}
    return DataClass(table.name + "Data", base, by_name, table.path, table.doc, table)


def _forward_header(classes: list[DataClass]) -> str:
    declarations = [f"class {name};" for name in sorted(data.name for data in classes)]
    body = cpp.in_namespace(NAMESPACE, [*declarations, ""])
    return cpp.header([], [*body, "", *cpp.in_namespace("Brask", [f"using namespace {NAMESPACE};", ""])])


def _record_list(classes: list[DataClass], folder: Path) -> str:
    records = [data for data in classes if data.is_record and data.path.parent == folder]
    accessors = sorted({f"schema/{cpp.stem(data.path)}_generated.h" for data in records})
    rows = " \\\n".join(f"    X({data.table.name})" for data in records)
    body = ["/// Calls `X` with the table of each record.", f"#define BRASK_MESSAGE_RECORDS(X) \\\n{rows}"]
    return cpp.header([f"components/{cpp.stem(folder)}.h", *accessors], body)


def _header(schema: Schema, path: Path, classes: list[DataClass]) -> str:
    included = [f"components/{cpp.stem(other)}.h" for other in schema.includes[path]]
    tables = [f"struct {data.table.name};" for data in classes if data.is_record]
    body = []
    for enum in schema.enums.values():
        if enum.path == path and "nested_in" not in enum.attributes:
            name = cpp.enum_name(enum)
            body += cpp.comment(enum.doc)
            body += [f"BRASK_ENUM({name}, {', '.join(cpp.enum_members(enum))});"]
            body += [f"using {name}Comparer = EnumComparer<{name}>;", ""]
    for data in classes:
        if "hand_declared" in data.attributes:
            included.append(f"components/instances/{cpp.snake_case(data.name)}.h")
        else:
            body += _declaration(schema, data)
    return cpp.header(
        ["components/vocabulary.h", *included],
        [*cpp.in_namespace("Generated::FlatBufferData", [*tables, ""]), "", *cpp.in_namespace(NAMESPACE, body)],
    )


def _declaration(schema: Schema, data: DataClass) -> list[str]:
    lines = [*cpp.comment(data.doc), f"class {data.name} final : public {data.base} {{", "public:"]
    for enum in schema.enums.values():
        if enum.attributes.get("nested_in") == data.name:
            lines.append(f"    BRASK_NESTED_ENUM({cpp.enum_name(enum)}, {', '.join(cpp.enum_members(enum))});")
    if data.is_record:
        lines.append(f"    static Ref<{data.name}> FromTable(const FlatBufferData::{data.table.name}* table);")
    lines += [f"    static void Describe(Fields<{data.name}>& fields);", "    String WriteToString() const;", ""]
    for member in data.members.values():
        lines += [*cpp.comment(member.doc, "    "), f"    {cpp.member_type(schema, member)} {member.name}{{}};"]
    if flag := data.attributes.get("client_flag"):
        lines.append(f"    bool {flag}{{}};")
    return [*lines, "};", ""]


def _source(path: Path, classes: list[DataClass]) -> str:
    body = ["using Brask::DebugText;", "using Brask::ReadField;", ""]
    for data in classes:
        if data.is_record:
            body += _from_table(data)
        body += _describe(data) + _write_to_string(data)
    stem = cpp.stem(path)
    includes = [f"components/{stem}.h", "components/debug_text.h", "components/table_reading.h"]
    return cpp.source([*includes, f"schema/{stem}_generated.h"], cpp.in_namespace(NAMESPACE, body))


def _from_table(data: DataClass) -> list[str]:
    return [
        f"Ref<{data.name}> {data.name}::FromTable(const FlatBufferData::{data.table.name}* table) {{",
        "    if (!table) return nullptr;",
        f"    auto data = Brask::Make<{data.name}>();",
        *(f"    {cpp.read_statement(member, 'data', 'table')}" for member in data.members.values()),
        "    return data;",
        "}",
        "",
    ]


def _describe(data: DataClass) -> list[str]:
    lines = [f"void {data.name}::Describe([[maybe_unused]] Fields<{data.name}>& fields) {{"]
    for name in [*data.members, *data.attributes.get("client_flag", "").split()]:
        is_nullable = name in data.members and "null_when_empty" in data.members[name].attributes
        call = "AddNullWhenEmpty(fields, " if is_nullable else "fields.Add("
        lines.append(f'    {call}"{name}", &{data.name}::{name});')
    return [*lines, "}", ""]


def _write_to_string(data: DataClass) -> list[str]:
    lines = [f"String {data.name}::WriteToString() const {{", "    DebugText text;"]
    for name, member in data.members.items():
        is_exact = "exact_label" in member.attributes or "exact_label" in data.attributes
        label = name if is_exact else name[0].lower() + name[1:]
        if "masked" not in member.attributes:
            lines.append(f'    text.Add("{label}", {name});')
        elif member.is_map:
            lines.append(f'    text.AddMasked("{label}", {name}, "{member.attributes["masked"]}");')
        else:
            lines.append(f'    text.AddMasked("{label}", {name});')
    return [*lines, "    return text.Finish();", "}", ""]
