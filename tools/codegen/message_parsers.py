"""Writes the enumeration of message types, the parser of each, and the table that lists them.

The table overloads of the special messages' parsers are written by hand, in src/network/messages/.
"""

from __future__ import annotations

from . import components as component_classes
from . import cpp
from .schema import Schema, Table

_FOLDER = "network/messages"


def generate(schema: Schema) -> dict[str, str]:
    tables = schema.messages
    if [int(table.attributes["message"]) for table in tables] != list(range(len(tables))):
        raise ValueError("Message types must be numbered from 0 without gaps")
    accessors = sorted({f"schema/{cpp.stem(table.path)}_generated.h" for table in tables})
    includes = [f"{_FOLDER}/message_parsers.h", "components/messages.h", f"{_FOLDER}/message_parsing.h"]
    classes = {data.name: data for data in component_classes.instance_components(schema)}
    body = [line for table in tables for line in _definitions(schema, table, classes)]
    return {
        f"{_FOLDER}/message_types.h": _types_header(tables),
        f"{_FOLDER}/message_parsers.h": _header(tables),
        f"{_FOLDER}/message_parsers.cpp": cpp.source(
            includes + accessors,
            _record_readers(schema, tables) + cpp.in_namespace("Brask", body + _parser_table(tables)),
        ),
    }


def _parser(table: Table) -> str:
    return table.name.removesuffix("Message") + "MessageParser"


def _table_parameters(table: Table) -> str:
    return f"const Generated::FlatBufferData::{table.name}* table, UpdateMessage& updates"


def _types_header(tables: list[Table]) -> str:
    members = ",\n    ".join(f"{table.name} = {table.attributes['message']}" for table in tables)
    body = [
        "/// The type of a pushed record. Each member is named after the root table of its payload.",
        f"BRASK_ENUM(MessageTypes,\n    Invalid = -1,\n    {members});",
        "",
    ]
    return cpp.header(["core/enum.h"], cpp.in_namespace("Brask", body))


def _header(tables: list[Table]) -> str:
    parsers = []
    for table in tables:
        parsers += [
            f"struct {_parser(table)} {{",
            "    static void Parse(ByteSpan payload, UpdateMessage& updates);",
            f"    static void Parse({_table_parameters(table)});",
        ]
        if "special" not in table.attributes:
            parsers.append("    static void AddDataTypesToDelete(RuntimeEntityUpdate& entityUpdate);")
        parsers += ["};", ""]
    declarations = cpp.in_namespace("Generated::FlatBufferData", [*(f"struct {table.name};" for table in tables), ""])
    return cpp.header([f"{_FOLDER}/update_message.h"], [*declarations, "", *cpp.in_namespace("Brask", parsers)])


def _definitions(schema: Schema, table: Table, classes: dict) -> list[str]:
    name = _parser(table)
    lines = _function(
        f"void {name}::Parse(ByteSpan payload, UpdateMessage& updates)",
        [f"Parse(VerifiedRoot<Generated::FlatBufferData::{table.name}>(payload), updates);"],
    )
    if "special" in table.attributes:
        return lines
    parse = _fill_components(table) if table.is_entity_message else _parse_parts(schema, table)
    components = table.components if table.is_entity_message else {}
    for component, members in components.items():
        lines += _reader(schema, table, component, members, classes[component])
    lines += _function(f"void {name}::Parse({_table_parameters(table)})", parse)
    return lines + _function(
        f"void {name}::AddDataTypesToDelete([[maybe_unused]] RuntimeEntityUpdate& entityUpdate)",
        [f"AddDataTypeToDelete<{component}>(entityUpdate);" for component in components],
    )


def _nested_records(schema: Schema, members: list, found: dict[str, Table]) -> None:
    for member in members:
        for field in (member.key, member.value):
            table = schema.tables.get(field.type) if field else None
            if table and table.name not in found and "value_type" not in table.attributes:
                found[table.name] = table
                _nested_records(schema, table.members, found)


def _record_readers(schema: Schema, tables: list[Table]) -> list[str]:
    """`CheckRecord` and `ReadRecordInPlace` of each record that a message's component holds and that can be read in
    place (src/network/messages/record_reading.h). They live beside the tables, where the reading finds them."""
    found: dict[str, Table] = {}
    for table in tables:
        if table.is_entity_message:
            _nested_records(schema, table.members, found)
    records = [
        table
        for table in found.values()
        if not {"message", "definition"} & table.attributes.keys()
        and cpp.reads_in_place(schema, table.members, table.attributes)
    ]
    if not records:
        return []
    declarations, definitions = [], []
    for table in records:
        check = f"void CheckRecord([[maybe_unused]] const {table.name}* table)"
        read = f"void ReadRecordInPlace(DataComponents::{table.name}Data& data, const {table.name}* table)"
        declarations += [f"{check};", f"{read};"]
        owner = f"DataComponents::{table.name}Data"
        definitions += _function(check, [cpp.check_statement(member, owner, "table") for member in table.members])
        reads = [cpp.read_in_place_statement(member, "(&data)", "table") for member in table.members]
        definitions += _function(read, reads)
    using = ["using Brask::CheckField;", "using Brask::ReadField;", "using Brask::ReadFieldInPlace;", ""]
    return [*cpp.in_namespace("Generated::FlatBufferData", [*using, *declarations, "", *definitions]), ""]


def _reader_name(table: Table, component: str) -> str:
    return f"{component}Of{table.name}"


def _reader(
    schema: Schema, table: Table, component: str, members: list, data: component_classes.DataClass
) -> list[str]:
    """How a record of the table fills the component (`AddRecordData` in src/network/messages/message_parsing.h). It is
    read in place only where the table fills every member of the component."""
    in_place = {member.name for member in members} == set(data.members) and cpp.reads_in_place(
        schema, members, data.attributes
    )
    parameters = f"{component}* data, const Generated::FlatBufferData::{table.name}* table"
    read = [cpp.read_statement(member, "data", "table") for member in members]
    functions = [(f"static void Read({parameters})", read)]
    if in_place:
        check = [cpp.check_statement(member, component, "table") for member in members]
        functions.append(("static void Check([[maybe_unused]] const Table* table)", check))
        read_in_place = [cpp.read_in_place_statement(member, "data", "table") for member in members]
        functions.append((f"static void ReadInPlace({parameters})", read_in_place))
    lines = [
        f"struct {_reader_name(table, component)} {{",
        f"    using Component = {component};",
        f"    using Table = Generated::FlatBufferData::{table.name};",
        f"    static constexpr bool ReadsInPlace = {'true' if in_place else 'false'};",
        "",
    ]
    for signature, body in functions:
        lines += [f"    {line}" if line else "" for line in _function(signature, body)]
    return ["namespace {", "", *lines, "};", "", "}  // namespace", ""]


def _fill_components(table: Table) -> list[str]:
    lines = ["RuntimeEntityUpdate& update = UpdateOfEntity(table->message_template(), updates);"]
    for component in table.components:
        lines.append(f"AddRecordData<{_reader_name(table, component)}>(update, table, updates);")
    return lines


def _parse_parts(schema: Schema, table: Table) -> list[str]:
    return [
        f"ParsePart<{_parser(schema.tables[member.value.type])}>(table->{member.value.name}(), updates);"
        for member in table.members
    ]


def _parser_table(tables: list[Table]) -> list[str]:
    rows = []
    for table in tables:
        removal = "nullptr" if "special" in table.attributes else f"&{_parser(table)}::AddDataTypesToDelete"
        rows.append(f"    {{&{_parser(table)}::Parse, {removal}}},")
    return _function(
        "std::span<const MessageParserEntry> MessageParserTable()",
        ["static constexpr MessageParserEntry entries[] = {", *rows, "};", "return entries;"],
    )


def _function(signature: str, body: list[str]) -> list[str]:
    return [f"{signature} {{", *(f"    {line}" for line in body), "}", ""]
