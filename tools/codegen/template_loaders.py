"""Writes the template loader of each resource type, and the load table that lists them."""

from __future__ import annotations

from . import cpp
from .schema import Member, Schema, Table

_LIST_PARAMETERS = "const DefinitionListRoot& root, IDefinitionDatabase& database, TemplateList* templates"


def generate(schema: Schema) -> dict[str, str]:
    tables = schema.definitions
    accessors = sorted({f"schema/{cpp.stem(table.path)}_generated.h" for table in tables})
    includes = ["definitions/template_loaders.h", "components/definitions.h", "definitions/template_loading.h"]
    body = ["namespace Tables = Generated::FlatBufferData;", ""]
    for table in tables:
        body += _create_templates(table) + _create_template(table)
    return {
        "definitions/template_loaders.h": _header(tables),
        "definitions/template_loaders.cpp": cpp.source(
            includes + accessors, cpp.in_namespace("Brask", body + _load_table(tables))
        ),
    }


def _header(tables: list[Table]) -> str:
    loaders = []
    for table in tables:
        loaders += [
            f"struct {table.name}TemplateLoader {{",
            f"    static void CreateTemplates({_LIST_PARAMETERS});",
            f"    static Ref<EntityTemplate> CreateTemplate({_definition_parameters(table)});",
            "};",
            "",
        ]
    declarations = cpp.in_namespace("Generated::FlatBufferData", [*(f"struct {table.name};" for table in tables), ""])
    return cpp.header(["definitions/templates_loader.h"], [*declarations, "", *cpp.in_namespace("Brask", loaders)])


def _definition_parameters(table: Table) -> str:
    return f"const Generated::FlatBufferData::{table.name}* table, IDefinitionDatabase& database"


def _create_templates(table: Table) -> list[str]:
    return [
        f"void {table.name}TemplateLoader::CreateTemplates({_LIST_PARAMETERS}) {{",
        f"    LoadDefinitionList<Tables::{table.name}List>(root, &CreateTemplate, database, templates);",
        "}",
        "",
    ]


def _create_template(table: Table) -> list[str]:
    lines = [
        f"Ref<EntityTemplate> {table.name}TemplateLoader::CreateTemplate({_definition_parameters(table)}) {{",
        "    auto result = FindOrCreateTemplate(table, database);",
    ]
    for member in table.members:
        if base := member.attributes.get("inherits_from"):
            name = f"FromTableValue<String>(table->{member.value.name}())"
            lines.append(f"    auto base = database.FindData<{base}>({name});")
    for component, members in table.components.items():
        lines += ["    {", *(f"        {line}" for line in _fill_component(component, members)), "    }"]
    return [*lines, "    return result;", "}", ""]


def _fill_component(component: str, members: list[Member]) -> list[str]:
    lines = [f"auto data = result->AddOrModify<{component}>();"]
    for member in members:
        lines.append(cpp.read_statement(member, "data", "table"))
        if "inherited" in member.attributes:
            lines.append(f"if (base && !table->{member.value.name}()) data->{member.name} = base->{member.name};")
    written = ", ".join(f"data->{member.name}" for member in members)
    return [*lines, f"RemoveIfUnset(*result, *data, {written});"]


def _load_table(tables: list[Table]) -> list[str]:
    rows = [
        f'    AddTemplateLoadData("{table.name}", &{table.name}TemplateLoader::CreateTemplates, '
        f"&GetDefinitionListRoot<Tables::{table.name}List>, list);"
        for table in tables
    ]
    return [
        "std::vector<TemplateLoadData> TemplatesLoader::CreateTemplateLoadData() {",
        "    std::vector<TemplateLoadData> list;",
        *rows,
        "    return list;",
        "}",
        "",
    ]
