"""Finds the assets that a bundle's folder holds."""

from __future__ import annotations

from dataclasses import dataclass, field
from pathlib import Path

from source import ContentError, Mapping, Problems, Text, as_list, as_mapping, as_text, read_documents
from templates import Templates

# The key that opens a document, and the kind of asset that the engine knows it as.
_DOCUMENT_KINDS = {"scene": "Scene", "object": "Template", "asset": "Object", "image": "Image", "text": "Text"}
_FILE_KINDS = {".svg": "Image", ".png": "Image", ".jpg": "Image", ".txt": "Text", ".json": "Text", ".bytes": "Text", ".glb": "Model"}
_SETTINGS_FILE = "bundle.yaml"


@dataclass(eq=False)
class Asset:
    name: Text
    kind: str
    source: Mapping  # the document, without its name
    folder: Path  # where a `file` of the document is looked for
    tags: list[str] = field(default_factory=list)
    placeholder: Text | None = None
    bundle: Bundle | None = None
    # Filled in when it is built.
    data: bytes = b""
    extension: str = ".json"
    index_fields: dict = field(default_factory=dict)
    references: list[Asset] = field(default_factory=list)

    def file(self) -> Path | None:
        if "file" not in self.source:
            return None
        path = self.folder / as_text(self.source["file"], self.source)
        if not path.is_file():
            raise ContentError(self.source, f"there is no file {path}")
        return path


@dataclass(eq=False)
class Bundle:
    name: str
    is_built_in: bool = False
    tags: list[str] = field(default_factory=list)
    assets: list[Asset] = field(default_factory=list)

    def add(self, asset: Asset) -> None:
        asset.bundle = self
        self.assets.append(asset)

    def dependencies(self) -> list[str]:
        needed = {target.bundle for asset in self.assets for target in asset.references}
        return sorted(bundle.name for bundle in needed if bundle is not self and not bundle.is_built_in)


def read_bundle(bundle: Bundle, folder: Path, templates: Templates, problems: Problems) -> Bundle:
    files = sorted(path for path in folder.rglob("*") if path.is_file() and not path.name.startswith("."))
    claimed = set()
    for path in (path for path in files if path.suffix == ".yaml"):
        with problems:
            for document in read_documents(path):
                with problems:
                    if path == folder / _SETTINGS_FILE:
                        bundle.tags = _texts(as_mapping(document, path, ("tags",)), "tags")
                        continue
                    for expanded in templates.expand(document):
                        bundle.add(asset := _from_document(expanded, path.parent))
                        claimed.add(asset.file() and asset.file().resolve())

    for path in (path for path in files if path.suffix not in (".yaml", ".md") and path.resolve() not in claimed):
        with problems:
            if path.suffix not in _FILE_KINDS:
                raise ContentError(path, "this kind of file cannot be packed")
            place = f"{path}:1"
            source = Mapping({Text("file", place): Text(path.name, place)}, place)
            bundle.add(Asset(Text(path.stem, place), _FILE_KINDS[path.suffix], source, path.parent))
    return bundle


def _from_document(document: Mapping, folder: Path) -> Asset:
    keys = [key for key in document if key in _DOCUMENT_KINDS]
    if len(keys) != 1:
        raise ContentError(document, f"a document has exactly one of the keys {', '.join(_DOCUMENT_KINDS)}")
    listing = as_mapping(document.get("listing"), document, ("tags", "placeholder"))
    return Asset(
        name=as_text(document[keys[0]], keys[0]),
        kind=_DOCUMENT_KINDS[keys[0]],
        source=document.without(keys[0], "listing"),
        folder=folder,
        tags=_texts(listing, "tags"),
        placeholder=as_text(listing["placeholder"], listing) if "placeholder" in listing else None,
    )


def _texts(mapping: Mapping, key: str) -> list[Text]:
    return [as_text(item, mapping) for item in as_list(mapping.get(key))]
