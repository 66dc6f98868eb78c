"""Parameterised templates: `use: name` in any mapping stands for the template's body."""

from __future__ import annotations

import ast
import operator
import re
from dataclasses import dataclass
from pathlib import Path

from source import ContentError, Mapping, Text, as_list, as_mapping, as_text, read_documents, unknown

_MAX_DEPTH = 40
_WHOLE_VALUE = re.compile(r"\$([A-Za-z_]\w*)|\$\{([^{}]+)\}")
_INSIDE_TEXT = re.compile(r"\$\$|\$\{([^{}]+)\}")
_OPERATORS = {
    ast.Add: operator.add,
    ast.Sub: operator.sub,
    ast.Mult: operator.mul,
    ast.Div: operator.truediv,
    ast.USub: operator.neg,
    ast.Not: operator.not_,
}
_DROPPED = object()


@dataclass
class _Template:
    name: Text
    params: Mapping
    body: object


class Templates:
    """The templates and constants that all content shares."""

    def __init__(self):
        self._templates: dict[str, _Template] = {}
        self._constants: dict[str, object] = {}

    def read_file(self, path: Path) -> None:
        for document in read_documents(path):
            for name, value in as_mapping(document.get("constants"), document).items():
                if name in self._constants:
                    raise ContentError(name, f'the constant "{name}" is defined twice')
                self._constants[name] = _substitute(value, self._constants)
            for name, value in document.without("constants").items():
                if name in self._templates:
                    raise ContentError(name, f'"{name}" is already defined at {self._templates[name].name.place}')
                definition = as_mapping(value, name, ("params", "body"))
                params = as_mapping(definition.get("params"), name)
                self._templates[name] = _Template(name, params, definition.get("body"))

    def expand(self, document: Mapping) -> list[Mapping]:
        """The documents that one stands for, with constants filled in and every `use` and `when` carried out."""
        expanded = self._expand([_substitute(document, self._constants)], 0)
        return [as_mapping(each, document) for each in as_list(expanded)]

    def _expand(self, value, depth: int):
        if isinstance(value, list):
            return [item for item in (self._expand(item, depth) for item in value) if item is not _DROPPED]
        if not isinstance(value, Mapping):
            return value
        if not value.get("when", True):
            return _DROPPED
        items = ((key, self._expand(item, depth)) for key, item in value.without("when").items())
        own = Mapping(((key, item) for key, item in items if item is not _DROPPED), value.place)
        return self._apply(own, depth) if "use" in own else own

    def _apply(self, site: Mapping, depth: int):
        if depth > _MAX_DEPTH:
            raise ContentError(site, "a template uses itself")
        templates = [self._find(as_text(name, site)) for name in as_list(site["use"])]
        result = None
        for template in templates:
            body = self._expand(_substitute(template.body, self._scope(template, site)), depth + 1)
            if body is _DROPPED:
                return body
            result = merge(result, body)

        overrides = site.without("use", *(param for template in templates for param in template.params))
        if overrides and not isinstance(result, (Mapping, type(None))):
            raise unknown(next(iter(overrides)), "parameter", (p for template in templates for p in template.params))
        return merge(result, overrides) if overrides else result

    def _find(self, name: Text) -> _Template:
        if name not in self._templates:
            raise unknown(name, "template", self._templates)
        return self._templates[name]

    def _scope(self, template: _Template, site: Mapping) -> dict:
        scope = dict(self._constants)
        for param, default in template.params.items():
            if param in site:
                scope[param] = site[param]
            elif getattr(default, "tag", "") == "!required":
                raise ContentError(site, f'the template "{template.name}" needs "{param}"')
            else:
                scope[param] = _substitute(default, scope)
        return scope


def merge(base, override):
    """Mappings merge key by key, and `children` by name. Anything else is replaced."""
    if not (isinstance(base, Mapping) and isinstance(override, Mapping)):
        return override
    result = Mapping(base, override.place)
    for key, value in override.items():
        if key == "children":
            result[key] = _merge_children(as_list(base.get(key)), as_list(value))
        elif value is not None or not isinstance(base.get(key), Mapping):  # a bare "Button:" takes nothing away
            result[key] = merge(base.get(key), value)
    return result


def _merge_children(base: list, overrides: list) -> list:
    def name_of(child):
        return child.get("name") if isinstance(child, Mapping) else None

    result = list(base)
    positions = {name_of(child): index for index, child in enumerate(base) if name_of(child)}
    for child in overrides:
        if (index := positions.get(name_of(child))) is None:
            result.append(child)
        else:
            result[index] = merge(result[index], child)
    return result


def _substitute(value, scope: dict):
    if isinstance(value, list):
        return [_substitute(item, scope) for item in value]
    if isinstance(value, Mapping):
        items = ((_interpolate(key, scope), _substitute(item, scope)) for key, item in value.items())
        return Mapping(items, value.place)
    if not isinstance(value, Text) or "$" not in value or value.tag == "!raw":
        return value
    if not value.tag and (whole := _WHOLE_VALUE.fullmatch(value)):
        return _evaluate(Text(whole[1] or whole[2], value.place), scope)
    return _interpolate(value, scope)


def _interpolate(text: Text, scope: dict) -> Text:
    def replace(match: re.Match) -> str:
        result = _evaluate(Text(match[1], text.place), scope) if match[1] else "$"
        return "" if result is None else f"{result:g}" if isinstance(result, float) else str(result)

    return Text(_INSIDE_TEXT.sub(replace, text), text.place, text.tag) if "$" in text else text


def _evaluate(expression: Text, scope: dict):
    def visit(node: ast.AST):
        match node:
            case ast.Name(id=name) if name in scope:
                return scope[name]
            case ast.Name(id=name):
                raise unknown(Text(name, expression.place), "parameter or constant", scope)
            case ast.Constant(value=int() | float() as number):
                return number
            case ast.BinOp(left=left, op=op, right=right) if type(op) in _OPERATORS:
                return _OPERATORS[type(op)](float(visit(left)), float(visit(right)))
            case ast.UnaryOp(op=op, operand=operand) if type(op) in _OPERATORS:
                return _OPERATORS[type(op)](visit(operand))
        raise ValueError("only names, numbers, + - * / and not are allowed")

    if expression in scope:
        return scope[expression]
    try:
        return visit(ast.parse(expression.strip(), mode="eval").body)
    except (SyntaxError, TypeError, ValueError, ZeroDivisionError) as error:
        raise ContentError(expression, f'cannot work out "{expression}": {error}') from None
