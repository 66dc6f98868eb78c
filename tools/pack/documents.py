"""Turns scenes, objects and assets into the engine's JSON documents, checking them against the type registry."""

from __future__ import annotations

import json
from collections.abc import Collection, Iterator
from dataclasses import dataclass, field

from assets import Asset
from sounds import sound_id
from source import ContentError, Mapping, Problems, Text, as_list, as_mapping, as_text, unknown

_OBJECT_KEYS = {"name": "text", "id": "text", "tag": "text", "layer": "int", "active": "bool", "children": None}
_EXPECTED = {
    "bool": "true or false",
    "int": "a whole number",
    "long": "a whole number",
    "enum": "a member's name",
    "struct": "a mapping",
    "map": "a mapping",
}
_CLASS_OF_KIND = {"Image": "Sprite", "Text": "TextAsset", "Model": "Model"}
_ANY = {"kind": "other"}
_TEXT_ID_PREFIX = "txt_"


@dataclass(eq=False)
class _Part:
    """A scene object or a component."""

    names: tuple[str, ...]  # what a reference may call it
    owner: _Part | None
    output: dict
    type: str | None = None  # of a component
    fields: Mapping | None = None
    components: list[_Part] = field(default_factory=list)
    children: list[_Part] = field(default_factory=list)

    def levels(self) -> Iterator[list[_Part]]:
        """This object and all below it, with their components, one depth at a time."""
        level = [self]
        while level:
            yield level + [component for part in level for component in part.components]
            level = [child for part in level for child in part.children]


class DocumentBuilder:
    """Builds the document of one asset, and notes which other assets it names."""

    def __init__(
        self, asset: Asset, types: dict, assets: dict[str, Asset], text_ids: Collection[str], problems: Problems
    ):
        self._asset = asset
        self._types = types
        self._assets = assets
        self._text_ids = text_ids
        self._problems = problems
        self._root = _Part((), None, {})
        self._components: list[_Part] = []
        self._current: _Part | None = None  # the object whose fields are being read
        self._id_count = 0

    def build(self) -> None:
        source = self._asset.source
        if self._asset.kind == "Object":
            name = self._creatable(as_text(source.get("type"), source), "asset type")
            self._asset.index_fields = {"Type": name}
            document = self._record(name, source.without("type"))
        elif self._asset.kind == "Scene":
            as_mapping(source, source, ("objects", "lighting"))
            document = {"objects": self._hierarchy(as_list(source.get("objects")))}
            if "lighting" in source:
                document["lighting"] = self._value(_ANY, source["lighting"], source)
        else:
            root = Mapping({Text("name", source.place): self._asset.name} | source, source.place)
            document = {"objects": self._hierarchy([root])}
        self._asset.data = json.dumps(document, ensure_ascii=False, separators=(",", ":")).encode()

    # Objects and components. Their shape is read first, so that references can point forwards.

    def _hierarchy(self, roots: list) -> list[dict]:
        objects = self._objects(roots, self._root, self._asset.source)
        for component in self._components:
            self._current = component.owner
            component.output["fields"] = self._record(component.type, component.fields)
        return objects

    def _objects(self, sources: list, parent: _Part, where) -> list[dict]:
        for source in sources:
            with self._problems:
                self._add_object(as_mapping(source, where), parent)
        return [child.output for child in parent.children]

    def _add_object(self, source: Mapping, parent: _Part) -> None:
        output = {
            key: self._value({"kind": _OBJECT_KEYS[key]}, value, key)
            for key, value in source.items()
            if _OBJECT_KEYS.get(key) and value is not None
        }
        part = _Part((output.setdefault("name", "Object"), output.pop("id", None)), parent, output)
        parent.children.append(part)
        for key, value in source.without(*_OBJECT_KEYS).items():
            with self._problems:
                if not key[:1].isupper():
                    raise unknown(key, "key or parameter", _OBJECT_KEYS)
                if value is not False:
                    self._add_component(key, as_mapping(value, key), part)
        output["components"] = [component.output for component in part.components]
        output["children"] = self._objects(as_list(source.get("children")), part, source)

    def _add_component(self, key: Text, source: Mapping, owner: _Part) -> None:
        name, _, label = key.partition("#")
        name = self._creatable(Text(name, key.place), "component")
        output = {"type": name}
        if "enabled" in source:
            output["enabled"] = self._value({"kind": "bool"}, source["enabled"], source)
        component = _Part((label,) if label else (), owner, output, name, source.without("enabled"))
        owner.components.append(component)
        self._components.append(component)

    def _creatable(self, name: Text, what: str) -> Text:
        if not self._is_creatable(name):
            raise unknown(name, what, filter(self._is_creatable, self._types))
        return name

    def _is_creatable(self, name: str | None) -> bool:
        return self._types.get(name, {}).get("creatable", False)

    def _is_a(self, name: str, base: str) -> bool:
        return name == base or base in self._types.get(name, {}).get("bases", ())

    # Fields

    def _record(self, type_name: str, source: Mapping) -> dict:
        fields = self._types[type_name]["fields"]
        output = {}
        for key, value in source.items():
            with self._problems:
                if key not in fields:
                    raise unknown(key, f"{type_name} field", fields)
                if value is not None or fields[key]["kind"] == "reference":
                    output[key] = self._value(fields[key], value, key)
        if fields.get("Target", _ANY)["kind"] == "reference" and isinstance(source.get("Method"), Text):
            with self._problems:
                self._point_at_method(output, source)
        return output

    def _value(self, codec: dict, value, where):
        if getattr(value, "tag", "") == "!id":
            return sound_id(value)
        if getattr(value, "tag", "") == "!signed_id":
            return (sound_id(value) ^ 1 << 31) - (1 << 31)
        match codec["kind"], value:
            case "bool", bool():
                return value
            case "int" | "long", int() | float() if not isinstance(value, bool) and value == int(value):
                return int(value)
            case "float" | "double", int() | float() if not isinstance(value, bool):
                return value
            case "text", _:
                return None if value is None else self._text(as_text(value, where))
            case "enum", Text() if "members" in codec and value not in codec["members"]:
                raise unknown(value, "member", codec["members"])
            case "enum", Text() | int():
                return value
            case "vector", list() | Mapping():
                return self._each({"kind": "float"}, value, where)
            case "reference", _:
                return self._reference(codec.get("type"), value, where)
            case "struct", Mapping():
                return self._record(codec["type"], value)
            case "list", list():
                nests = codec["of"]["kind"] in ("list", "vector", "other")
                return self._each(codec["of"], value if nests else _spliced(value), where)
            case "map", Mapping():
                return self._each(codec["of"], value, where)
            case "other", list() | Mapping():
                return self._each(_ANY, value, where)
            case "other", _:
                return self._text(value) if isinstance(value, Text) else value
        expected = _EXPECTED.get(codec["kind"], f"a {codec['kind']}")
        raise ContentError(where, f"expected {expected}, not {json.dumps(value)}")

    def _each(self, codec: dict, values: list | Mapping, where):
        if isinstance(values, list):
            return [self._value(codec, value, where) for value in values]
        return {key: self._value(codec, value, key) for key, value in values.items()}

    def _text(self, text: Text) -> Text:
        text_id = text.partition(":")[0]  # parameters may follow a colon
        if text_id.startswith(_TEXT_ID_PREFIX) and text.tag != "!raw" and text_id not in self._text_ids:
            raise unknown(Text(text_id, text.place), "text id", self._text_ids)
        return text

    # References

    def _reference(self, wanted: str | None, value, where):
        if value is None:
            return None
        if isinstance(value, Mapping):
            named = value.get("$type")
            type_name = self._creatable(as_text(named, value), "type") if named else wanted
            if type_name not in self._types:
                raise ContentError(value, f'a {wanted} written in place needs a "$type"')
            return ({"$type": named} if named else {}) | self._record(type_name, value.without("$type"))
        name = as_text(value, where)
        if not name.startswith("@"):
            return self._asset_reference(name, wanted)
        target = self._find(name)
        if self._is_creatable(wanted) and not any(self._is_a(each.type, wanted) for each in _candidates(target)):
            if wanted != "Transform":  # every object has one, listed or not
                raise ContentError(name, f'"{name}" has no {wanted}')
        return self._link(target)

    def _asset_reference(self, name: Text, wanted: str | None) -> str:
        target = self._assets.get(name)
        if target is None or target.kind == "Scene":
            raise unknown(name, "asset", self._assets)
        if self._asset.bundle.is_built_in and not target.bundle.is_built_in:
            raise ContentError(name, f'a built-in resource cannot use "{name}" of the bundle "{target.bundle.name}"')
        actual = target.source.get("type") if target.kind == "Object" else _CLASS_OF_KIND.get(target.kind)
        if actual and self._is_creatable(wanted) and not self._is_a(actual, wanted):
            raise ContentError(name, f'"{name}" is a {actual}, not a {wanted}')
        self._asset.references.append(target)
        return name

    def _point_at_method(self, output: dict, source: Mapping) -> None:
        """Makes a call's "Target" the very component that has its "Method"."""
        reference = source.get("Target")
        if not (isinstance(reference, Text) and reference.startswith("@") and "Target" in output):
            return
        target = self._find(reference)
        components = reversed(_candidates(target))  # so that the first one with a name wins
        owners = {method: each for each in components for method in self._types[each.type]["methods"]}
        if not target.type:
            owners["SetActive"] = target
        if source["Method"] not in owners:
            raise unknown(source["Method"], "method", owners)
        output["Target"] = self._link(owners[source["Method"]])

    def _link(self, target: _Part) -> str:
        if "id" not in target.output:
            self._id_count += 1
            target.output["id"] = str(self._id_count)
        return "@" + target.output["id"]

    def _find(self, reference: Text) -> _Part:
        if self._current is None:
            raise ContentError(reference, "only scenes and objects can use references with @")
        path, _, type_name = reference[1:].partition(":")
        first, *rest = path.split("/")
        part = self._current if first in (".", "..") else self._nearest(Text(first, reference.place))
        for name in [first] * (first == "..") + rest:
            children = {child.output["name"]: child for child in reversed(part.children)}
            if part.owner is not self._root:
                children[".."] = part.owner
            if name not in children:
                raise unknown(Text(name, reference.place), "child", children)
            part = children[name]
        if not type_name:
            return part
        for component in part.components:
            if self._is_a(component.type, type_name):
                return component
        raise ContentError(reference, f'"@{path}" has no {type_name}')

    def _nearest(self, name: Text) -> _Part:
        """Searches below the current object, then below its parent, and so on; the shallowest match wins."""
        scope = self._current
        while scope:
            for level in scope.levels():
                matches = [part for part in level if name in part.names]
                if len(matches) > 1:
                    raise ContentError(name, f'"@{name}" could mean {len(matches)} things; give a path or an id')
                if matches:
                    return matches[0]
            scope = scope.owner
        known = (each for level in self._root.levels() for part in level for each in part.names if each)
        raise unknown(name, "reference", known)


def _candidates(target: _Part) -> list[_Part]:
    """The components that a reference to `target` can end at."""
    return [target] if target.type else target.components


def _spliced(values: list) -> list:
    """A list whose elements cannot be lists takes in the elements of those that a template put there."""
    return [element for value in values for element in (_spliced(value) if isinstance(value, list) else [value])]
