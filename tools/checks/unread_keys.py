#!/usr/bin/env python3
"""Lists the keys that the screens' models publish, that content binds and that no test reads: values that run and
are shown, and that no assertion would miss if they were wrong. `make coverage` cannot see them, since they run.

A key is published by a model or a provider of src/screens or src/ui (`Add<Model>("Key")`, `Model::Create("Key")`, a
proxy, a model whose constructor names it) and bound where content names it as a segment of a binder's key, or of a
parameter that a definition's text binds (a mail's subject, `bound_parameters`). A test reads it:

- by name: a test (a file of tests/ that reaches the screens: it includes a header of src/screens or src/ui, asks a
  model for a key or finds a widget; or a suite of the test automation in src/automation/) holds a key as a text
  ("Key", "Fleet.Selected.Key", or one it formats, "{0}.Key") that names it, in a file that names the class that
  publishes it or includes its header, or in a key that holds another model that the key's file publishes or a model
  made as one of the key's class ("Fleet.ShipCount", where code makes the fleet's model as "Fleet"); or a test calls,
  in such a file, the accessor of the key's name (`rally->IsFactionRally()`) or one that returns the value of the
  member that keeps its model (`IsComplete() const { return m_isThresholdReached->AsBool(); }`). A name that only one
  class publishes is read wherever a test names it;
- or through its widget: a test names, as a path ("Menu/Part/Label"), the widget of content that binds the key or
  that a binder of the key shows or hides, after names of the widget's parents in their order, or names it alone where
  no more than two widgets of the content have that name.

Each key that no test reads is one line, `path:line Class: Key`, in the order of the sources, and a last line counts
them. It is a finder, not a gate: a key that copies a definition's field as it is (a name, an icon) may stay on the
list. A key that may stay for another reason is listed in ALLOWED, "Class: Key" with the reason, and is left off the
list; an entry there that is read now, or no longer published, fails the check. `--output FILE` writes the list to a
file as well (`make coverage` writes it beside its own lists); `--extra-source`, `--extra-content` and `--extra-test`
scan one more file of that kind, as a test does that plants a key.
"""
import argparse
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from handled_actions import (ADDED_UNNAMED, CLASS_METHOD, CONSTANT, DEFINED, KEY_TEXT, LITERAL, MODEL_TYPES,  # noqa
                             NAME, PIECE, PUBLISHED, ROOT, SELF_NAMED, Document, class_at, closing_brace,
                             content_documents, key_segments)
from navigation_requests import COMMENT, where  # noqa: E402

# The code whose models the list covers, and the code whose texts read them.
PUBLISHERS = ("src/screens", "src/ui")
READERS = ("tests", "src/automation")
# A place of a formatted text, and a key with such places.
PLACEHOLDER = re.compile(r'\{[0-9]*\}')
FORMATTED_KEY = re.compile(r'(?:\*|' + NAME + r')(?:\[\d*\])?(?:\.(?:\*|' + NAME + r')(?:\[\d*\])?)*')
# What a test does that reaches the screens' models or widgets.
SCREEN_TEST = re.compile(r'#include "(?:screens|ui)/|\bUiDriver\b|\bTryGetModel\b|\bGetModel\(|SceneObject::Find\b')
# The fields that name a widget that a binder shows, hides or dims.
TARGET_FIELDS = ("Target", "Targets")

# Keys that may stay unread for a reason of their own: "Class: Key" to the reason. A constant that its screen shows as
# it is has no rule for a test to read.
ALLOWED: dict[str, str] = {
    "SocketStatusDataModel: RetryCount": "0, and never changed: the push channel's status counts no retries",
    "GalaxyListEntry: FriendCount": "0 for every galaxy: no friend count of a galaxy is computed",
    "GovernanceCardDataProviderBase: SortAvailable": "false for all three hubs, which offer no sorting",
    "ResearchItemModel: FreeRush": "false, and it stays false: only a building's construction is rushed for nothing",
    "ShipConstructionGeneralTimerModel: FreeRush": "false, and it stays false, as for a research",
    "ShipRepairGeneralTimerModel: FreeRush": "false, and it stays false, as for a research",
    "ActivityViewDataProvider: IsFactionRally": "false, and the activity view never changes it: the send screens "
                                                "read it as a fleet's, which is no faction rally's",
    "TechShopDataProvider: Usable": "the filter's switch, which only refreshes the lists as it flips",
    "SelectedInventoryItemModel: UseAll": "the use-all button's fixed label",
    "AllianceMembersUIDataProvider: Report": "holds the report's fixed list of complaint types",
    "AllianceMembersUIDataProvider: Options": "the report's fixed list of complaint types, the first chosen",
    "ChatDataProvider: Report": "holds the report's fixed list of complaint types",
}


def read_code(path):
    """The text of a source without its comments, its lines where they were."""
    text = path.read_text(encoding="utf-8")
    return COMMENT.sub(lambda comment: "\n" * comment.group(0).count("\n"), text)


def shown(path):
    try:
        return path.relative_to(ROOT)
    except ValueError:
        return path


def files_under(folders, extra):
    found = [path for folder in folders for path in sorted((ROOT / folder).rglob("*"))
             if path.suffix in {".h", ".cpp"}]
    return found + [Path(each).resolve() for each in extra]


def class_spans(text):
    """The code of each class in a file, as (start, end, class): the body of its definition, and of each method defined
    outside it up to the next one. A method defined outside its class starts a line; an indented call of a class's
    static method (`Class::Find(...) {`) is none."""
    spans = [(match.start(), closing_brace(text, match.end() - 1), match.group(1))
             for match in DEFINED.finditer(text) if match.group(1)]
    methods = [match for match in CLASS_METHOD.finditer(text)
               if not text[text.rfind("\n", 0, match.start(1)) + 1].isspace()]
    for index, match in enumerate(methods):
        end = methods[index + 1].start() if index + 1 < len(methods) else len(text)
        spans.append((match.start(), end, match.group(1)))
    return spans


# An accessor that returns a model's value: `bool IsComplete() const { return m_isComplete->AsBool(); }`.
ACCESSOR = re.compile(r'\b(' + NAME + r')\s*\(\s*\)\s*const\s*(?:override\s*)?\{\s*return\s+(m_' + NAME + r')\s*->')
# A model made with its name among the arguments: `Make<FleetMailModel>(services, "Fleet")`.
MADE_NAMED = re.compile(r'\b(?:Make|Add)<(?:' + NAME + r'::)*(' + NAME + r')>\((?:[^;()]|\([^;()]*\))*?"(' + NAME +
                        r')"\s*[,)]')
# The member that a model is kept in where it is published: `m_count = Add<IntModel>("Count")`.
MEMBER = re.compile(r'\b(m_' + NAME + r')\s*=[^;{}=]*$')


def published_keys(code):
    """Every key that the code publishes: (name, where, class, the file's stem, the accessors that return its value,
    by the member that keeps it, in the header or the source of the code that publishes it, and the class of the
    model where the code says it)."""
    accessors = {}
    for path, text in code:
        for match in ACCESSOR.finditer(text):
            accessors.setdefault((str(Path(path).with_suffix("")), match.group(2)), set()).add(match.group(1))
    constants = {}
    for _, text in code:
        for match in CONSTANT.finditer(text):
            constants.setdefault(match.group(1), set()).add(match.group(2))
    self_named = {}
    for _, text in code:
        for match in SELF_NAMED.finditer(text):
            self_named.setdefault(match.group(1), set()).add(match.group(2))
    found = []
    for path, text in code:
        spans = class_spans(text)

        def add(name, offset, kind=None):
            owner = class_at(spans, offset) or Path(path).stem
            statement = text[max(text.rfind(";", 0, offset), text.rfind("{", 0, offset), text.rfind("}", 0, offset)) +
                             1:offset]
            member = MEMBER.search(statement)
            returned = accessors.get((str(Path(path).with_suffix("")), member.group(1)), set()) if member else set()
            found.append((name, where(path, text, offset), owner, Path(path).stem, returned, kind))

        for index, pattern in enumerate(PUBLISHED):
            for match in pattern.finditer(text):
                if index < 4:
                    if index < 3 and not MODEL_TYPES.search(match.group(1)):
                        continue
                    literal, constant, at = match.group(2), match.group(3), 2 if match.group(2) else 3
                else:
                    literal, constant, at = match.group(1), match.group(2), 1 if match.group(1) else 2
                values = {literal} if literal else constants.get((constant or "").split("::")[-1], set())
                if len(values) == 1:
                    # Where the name is written: two patterns may find one model.
                    add(next(iter(values)), match.start(at), match.group(1).split("<")[0] if index < 3 else None)
        for match in ADDED_UNNAMED.finditer(text):
            names = self_named.get(match.group(1), set())
            if len(names) == 1 and MODEL_TYPES.search(match.group(1)):
                add(next(iter(names)), match.start(), match.group(1))
    return found


def bound_keys(documents):
    """What content binds: the names of every segment of a bound key, and for each name the widgets that show it, each
    as the names from the document's root down to the widget."""
    names, widgets = set(), {}
    for document in documents:
        def chain(number):
            parents = []
            while number is not None:
                node, number, _ = document.objects[number]
                if isinstance(node.get("name"), str):
                    parents.append(str(node["name"]))
            return parents

        for number, (owner, parent, field) in enumerate(document.objects):
            # A text of a definition binds its parameters to the model that it is shown for, as a mail's subject.
            names |= {piece for each in owner.get("bound_parameters") or [] if isinstance(each, str)
                      for piece in key_segments(each)}
            keys = [owner.get("DataKey"), owner.get("dataKey")] + list(owner.get("DataKeyList") or [])
            keys = [each for each in keys if isinstance(each, str)]
            if not keys:
                continue
            segments = {piece for key in keys for full in document.keys_at(number, key) for piece in full} | \
                {piece for key in keys for piece in key_segments(key)}
            segments.discard("*")
            names |= segments
            # The widget that holds the binder, or the binder's own object where it is one.
            host = parent if field[:1].isupper() and parent is not None else number
            hosts = [chain(host)]
            for target_field in TARGET_FIELDS:
                targets = owner.get(target_field)
                for target in targets if isinstance(targets, list) else [targets]:
                    if isinstance(target, str) and target.startswith("@") and target[1:] in document.by_name:
                        hosts.append(chain(document.by_name[target[1:]]))
            for names_up in hosts:
                if names_up:
                    for piece in segments:
                        widgets.setdefault(piece, []).append(tuple(reversed(names_up)))
    return names, widgets


def test_reads(readers):
    """What the tests read: for each file the key names that its texts hold, each with the names that stand in the same
    keys, the methods that it calls and the words of its code; and every path of a widget that a text holds, as a
    tuple of names."""
    files, paths = [], set()
    for path, text in readers:
        # A test reads a screen's keys only where it reaches the screens: the server's tests name texts of their own.
        if not str(path).startswith("src/automation") and not SCREEN_TEST.search(text):
            continue
        keys = {}
        for match in LITERAL.finditer(text):
            literal = match.group(1)
            # A key that the test formats ("{0}.Ships") names its fixed segments.
            formatted = PLACEHOLDER.sub("*", literal)
            if KEY_TEXT.fullmatch(literal) or formatted != literal and FORMATTED_KEY.fullmatch(formatted):
                segments = tuple(piece for piece in key_segments(formatted) if piece != "*")
                for piece in segments:
                    keys.setdefault(piece, set()).update(segments)
            pieces = tuple(piece for piece in literal.split("/") if piece)
            if pieces and all(re.fullmatch(NAME, piece) for piece in pieces):
                paths.add(pieces)
        called = set(re.findall(r'(?:\.|->)\s*(' + NAME + r')\s*\(', text))
        files.append((keys, called, set(PIECE.findall(text))))
    return files, paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output")
    parser.add_argument("--extra-source", action="append", default=[])
    parser.add_argument("--extra-content", action="append", default=[])
    parser.add_argument("--extra-test", action="append", default=[])
    arguments = parser.parse_args()

    code = [(shown(path), read_code(path)) for path in files_under(PUBLISHERS, arguments.extra_source)]
    readers = [(shown(path), read_code(path)) for path in files_under(READERS, arguments.extra_test)]
    documents = [Document(each, index) for index, each in enumerate(content_documents(arguments.extra_content))]
    bound, widgets = bound_keys(documents)
    files, paths = test_reads(readers)

    published = published_keys(code)
    owners, files_of, kinds_of = {}, {}, {}
    for name, at, owner, _, _, kind in published:
        owners.setdefault(name, set()).add(owner)
        files_of.setdefault(name, set()).add(at.rsplit(":", 1)[0])
        kinds_of.setdefault(name, set()).add(kind)
    # ... and the models made with their name among the arguments, which say their class.
    for _, text in code:
        for match in MADE_NAMED.finditer(text):
            if MODEL_TYPES.search(match.group(1)):
                kinds_of.setdefault(match.group(2), set()).add(match.group(1))
    widget_names = {}
    for document in documents:
        for node, _, _ in document.objects:
            if isinstance(node.get("name"), str):
                widget_names[str(node["name"])] = widget_names.get(str(node["name"]), 0) + 1

    def read_by_name(name, owner, stem, path, returned):
        """A text of a test names the key, or the test calls the accessor of that name or one that returns the key's
        value, and the test is of its class: the name is that class's alone, the test names the class or its file,
        or the text's key holds a model that the key's file publishes too, or one that code publishes as a model of
        the key's class."""
        for keys, called, words in files:
            of_class = len(owners[name]) == 1 or owner in words or stem in words
            if ({name} | returned) & called and of_class:
                return True
            if name in keys and (of_class or any(path in files_of.get(other, ()) or owner in kinds_of.get(other, ())
                                                 for other in keys[name] - {name})):
                return True
        return False

    def leads_to(path, chain):
        """Whether a path names the widget: its names up to the widget's own are names of the widget's parents, in
        their order, and a lone name is that of a widget that few others share."""
        widget = chain[-1]
        if widget not in path:
            return False
        up_to = path[:path.index(widget)]
        if not up_to:
            return widget_names.get(widget, 0) <= 2
        parents = iter(chain[:-1])
        return all(piece in parents for piece in up_to)

    def read_by_widget(name):
        return any(leads_to(path, chain) for chain in widgets.get(name, []) for path in paths)

    lines, seen, allowed_seen, faults = [], set(), set(), []
    widget_cache = {}
    for name, at, owner, stem, returned, _ in published:
        if name not in bound or (at, name) in seen:
            continue
        seen.add((at, name))
        if name not in widget_cache:
            widget_cache[name] = read_by_widget(name)
        entry = f"{owner}: {name}"
        read = read_by_name(name, owner, stem, at.rsplit(":", 1)[0], returned) or widget_cache[name]
        if entry in ALLOWED:
            allowed_seen.add(entry)
            if read:
                faults.append(f"{Path(__file__).name}: {entry} is read by a test now; take it off the list of keys "
                              "that may stay unread")
            continue
        if not read:
            lines.append((at, entry))
    for entry in sorted(set(ALLOWED) - allowed_seen):
        faults.append(f"{Path(__file__).name}: {entry} is no longer published where content binds it; take it off "
                      "the list of keys that may stay unread")

    def order(line):
        path, number = line[0].rsplit(":", 1)
        return path, int(number), line[1]

    lines = [f"{at} {entry}" for at, entry in sorted(lines, key=order)]
    summary = f"{len(lines)} keys that the screens' models publish and content binds are read by no test"
    if arguments.output:
        Path(arguments.output).parent.mkdir(parents=True, exist_ok=True)
        Path(arguments.output).write_text("".join(line + "\n" for line in lines))
    for line in lines + faults + [summary]:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
