"""Writes the enumeration of message types, the parser of each, and the table that lists them.

The table overloads of the special messages' parsers are written by hand, in src/network/messages/.
"""

from __future__ import annotations

from . import cpp
from .schema import Schema, Table

_FOLDER = "network/messages"


def generate(schema: Schema) -> dict[str, str]:
    tables = schema.messages
    if [int(table.attributes["message"]) for table in tables] != list(range(len(tables))):
        raise ValueError("Message types must be numbered from 0 without gaps")
    accessors = sorted({f"schema/{cpp.stem(table.path)}_generated.h" for table in tables})
    includes = [f"{_FOLDER}/message_parsers.h", "components/messages.h", f"{_FOLDER}/message_parsing.h"]
    body = [line for table in tables for line in _definitions(schema, table)]
    return {
        f"{_FOLDER}/message_types.h": _types_header(tables),
        f"{_FOLDER}/message_parsers.h": _header(tables),
        f"{_FOLDER}/message_parsers.cpp": cpp.source(
            includes + accessors, cpp.in_namespace("Brask", body + _parser_table(tables))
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


def _definitions(schema: Schema, table: Table) -> list[str]:
    name = _parser(table)
    lines = _function(
        f"void {name}::Parse(ByteSpan payload, UpdateMessage& updates)",
        [f"Parse(VerifiedRoot<Generated::FlatBufferData::{table.name}>(payload), updates);"],
    )
    if "special" in table.attributes:
        return lines
    parse = _fill_components(table) if table.is_entity_message else _parse_parts(schema, table)
    components = table.components if table.is_entity_message else []
    lines += _function(f"void {name}::Parse({_table_parameters(table)})", parse)
    return lines + _function(
        f"void {name}::AddDataTypesToDelete([[maybe_unused]] RuntimeEntityUpdate& entityUpdate)",
        [f"AddDataTypeToDelete<{component}>(entityUpdate);" for component in components],
    )


def _fill_components(table: Table) -> list[str]:
    lines = ["auto update = UpdateOfEntity(table->message_template(), updates);"]
    for component, members in table.components.items():
        lines += ["{", f"    auto data = Make<{component}>();"]
        lines += [f"    {cpp.read_statement(member, 'data', 'table')}" for member in members]
        lines += ["    AddUpdatedData(*update, std::move(data));", "}"]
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
