#!/usr/bin/env python3
"""Fails on a screen that the game builds but a player cannot reach, or a tap that leads nowhere.

- A transition that the code or the content requests (a navigation request, a navigation state's `DoTransition`, a
  graph's `QueueTransition`, a button's navigation, a go-to link "goto://global/transition=NAME") must be a transition
  of some state graph of the content. The navigation manager logs a request that none takes, but only once a player
  has tapped it.
- A navigation state's own `DoTransition` must be a transition that can be taken while that state is active: one of
  the state that the content places it on, of the machines around that state, of the states inside it, or of another
  graph (whose current state the request reaches as well).
- A screen's own request, and a button's of a panel, must be a transition that can be taken while the screen's data
  provider is up or the panel is shown: one of the states that list the provider or the panel, of the machines around
  them, of the states inside them, or of another graph; or one that leads to where that state already is, which the
  navigation takes as done.
- A go-to link's state path ("goto://base/DefaultBase/SelectedBuilding/buildingType=X") must name states of the
  graphs.
- A navigation state class or a panel data provider that is registered must be named by the content, or, for a
  provider that the code makes itself (by its name or by its class), by the code.

What may stay so for a reason of its own is listed in ALLOWED with that reason. What is still to be wired is listed
in UNWIRED, which only shrinks: a name there that the check no longer finds is a fault too, so that the list says what
is left. `--extra-source FILE` and `--extra-content FILE` scan one more source or content file, as a test does that
plants a fault.
"""
import argparse
import re
import sys
from pathlib import Path

import yaml

ROOT = Path(__file__).resolve().parents[2]
# A "//" after ":" is a link's, not a comment's.
COMMENT = re.compile(r"(?<!:)//[^\n]*|/\*.*?\*/", re.S)
NAME = r"[A-Za-z0-9_]+"
# The ways the code requests a transition by a literal name.
LITERAL_REQUESTS = [
    re.compile(r'\b(?:HandleNavigationRequest|DoTransition|QueueTransition|Make<NavigationRequest>)\(\s*'
               r'(?:String\(|std::string\(|\{)?\s*"(' + NAME + r')"'),
    re.compile(r'GetGlobalTransitionLink\(\s*"(' + NAME + r')"'),
    # A request made once the loading screen has come.
    re.compile(r'RequestThroughLoadingScreen\([^;]*?"(' + NAME + r')"\)'),
    re.compile(r'goto://global/transition=(' + NAME + r')'),
    re.compile(r'"goto://global/transition=\{0\}[^"]*",\s*"(' + NAME + r')"'),
]
# ... and by a constant, which is looked up among the constants of the sources.
NAMED_REQUESTS = re.compile(r'\b(?:HandleNavigationRequest|DoTransition)\(\s*(?:String\()?\s*'
                            r'((?:[A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*)\s*\)?\s*[,)]')
# The code-built state machines (the application's and the boot flow's) name their transitions as they add them.
CODE_TRANSITIONS = re.compile(r'\b(?:AddStep<[^>]+>|AddTransition|SetDefaultTransition)\(\s*'
                              r'(?:"(' + NAME + r')"|([A-Za-z_][A-Za-z0-9_]*)\s*[,)])')
CONSTANT = re.compile(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*(?:=|\{)\s*"(' + NAME + r')"')
# A go-to link into a graph, with its state path: "goto://base/DefaultBase/SelectedBuilding/buildingType={0}".
STATE_LINK = re.compile(r'goto://(base)/([^"\s]*)')
REGISTERED = re.compile(r'\b([A-Za-z_][A-Za-z0-9_]*)(?:\(\))?\s*(?:\.|::|->)\s*Add<([^>]+)>')
CLASS = re.compile(r'\bclass\s+([A-Za-z_][A-Za-z0-9_]*)\s+(?:final\s+)?:\s*([^{;]+)\{')
NAVIGATION_BASES = {"NavigationState", "HierarchicalNavigationState"}
STATELY = ("StatelyState", "StatelyStateMachine")
# A navigation state's own request, and the definition of the method that it is made in.
OWN_REQUEST = re.compile(r'\bDoTransition\(\s*(?:String\()?\s*"(' + NAME + r')"')
METHOD = re.compile(r'^[A-Za-z_][^\n;]*?\b([A-Za-z_][A-Za-z0-9_]*)::~?[A-Za-z_][A-Za-z0-9_]*\([^;{]*\{', re.M)
LOADER = getattr(yaml, "CSafeLoader", yaml.SafeLoader)

# What may stay unreached, with the reason.
ALLOWED = {
    "StoreCategoryDataProvider": "the store's generic category bar, whose selection does nothing: the inventory store "
                                 "lists, highlights and filters the same categories with its own provider",
    "SelectedEntityDataProvider": "the base of the providers of a selection: each screen about one shows it through the "
                                  "provider of its kind (space node, sector, fleet, fleet group), which shows more of "
                                  "it than the base's plain entity model",
    "SelectionListenerNavState": "a behaviour that any state may carry to turn selection changes into transitions; the "
                                 "states of these graphs that follow the selection have behaviours of their own for "
                                 "it, which a listener entered after them would cut off, as it takes the event",
    "WaitNavState": "a behaviour that any state may carry to move on after a fixed time; no screen of these graphs "
                    "moves on by itself",
    # A state's own request that its graph does not take, as "class:transition".
    "GalaxyMapActiveDefaultNavState:enter_fleet_inspection":
        "no fleet can be selected on the galaxy map: its fleets are drawn without a collider, so a tap finds none, no "
        "go-to link selects one there, and the sector's selection is cleared as the sector is left; a fleet is "
        "inspected in its sector",
    "PlayerBaseDefaultNavState:enter_fleet_inspection":
        "the base shows no fleets, so none can be selected there; a fleet is inspected in its sector",
}
# Built, but not yet placed in a graph or panel, or requested where no graph has the transition: each is to be wired
# so that a player reaches it, and then taken off.
UNWIRED = set()


def sources(extra):
    files = [path for path in sorted((ROOT / "src").rglob("*")) if path.suffix in {".h", ".cpp"}]
    files += [Path(path).resolve() for path in extra]
    for path in files:
        text = COMMENT.sub(lambda comment: "\n" * comment.group(0).count("\n"), path.read_text(encoding="utf-8"))
        try:
            shown = path.relative_to(ROOT)
        except ValueError:
            shown = path
        yield shown, text


def report(faults, what_fails, all_reached):
    """Prints the faults and a last line that counts them, or says that all is reached; the exit code."""
    for line in faults:
        print(line)
    print(f"{len(faults)} {what_fails}" if faults else all_reached)
    return 1 if faults else 0


def owner_at(methods, offset):
    """The class whose method holds the offset, or None."""
    owners = [owner for start, owner in methods if start < offset]
    return owners[-1] if owners else None


def where(path, text, offset):
    return f"{path}:{text.count(chr(10), 0, offset) + 1}"


def content_documents(extra):
    for path in sorted((ROOT / "content").rglob("*.yaml")) + [Path(each).resolve() for each in extra]:
        text = path.read_text(encoding="utf-8")
        try:
            documents = [document for document in yaml.load_all(text, Loader=LOADER) if document]
        except yaml.YAMLError:
            continue
        try:
            shown = path.relative_to(ROOT)
        except ValueError:
            shown = path
        yield shown, text, documents


def walk(node, visit, parent_key=None):
    if isinstance(node, dict):
        visit(node, parent_key)
        for key, value in node.items():
            walk(value, visit, key)
    elif isinstance(node, list):
        for item in node:
            walk(item, visit, parent_key)


class GraphState:
    """A state of a content graph: the transitions it holds, the classes it carries and where it lies."""

    def __init__(self, name, parent, graph):
        self.name, self.parent, self.graph = name, parent, graph
        self.transitions, self.classes, self.providers, self.panels, self.children = set(), set(), set(), set(), []
        # (transition, the name of the state it leads to)
        self.targets = set()

    def path(self):
        return f"{self.parent.path()}/{self.name}" if self.parent else self.name

    def reachable(self):
        """The transitions that a request finds while this state, or one inside it, is active."""
        names, state = set(), self
        while state:
            names |= state.transitions
            state = state.parent
        pending = list(self.children)
        while pending:
            child = pending.pop()
            names |= child.transitions
            pending += child.children
        return names


def graph_states(node, parent=None, graph=None, found=None):
    """Every state of the content's graphs, each outermost machine being a graph of its own."""
    found = [] if found is None else found
    if isinstance(node, list):
        for item in node:
            graph_states(item, parent, graph, found)
    elif isinstance(node, dict):
        if any(component in node for component in STATELY) and "name" in node:
            state = GraphState(node["name"], parent, graph)
            state.graph = graph or state
            state.classes = {key for key in node if isinstance(key, str)}
            shown = node.get("UINavigationState")
            state.providers = set((shown.get("DataProviders") or []) if isinstance(shown, dict) else [])
            state.panels = set((shown.get("Panels") or []) if isinstance(shown, dict) else [])
            for component in (*STATELY, "StatelyFilteredTransition"):
                for transition in (node.get(component) or {}).get("Transitions") or []:
                    if isinstance(transition, dict) and transition.get("TransitionName"):
                        state.transitions.add(transition["TransitionName"])
                        target = transition.get("Target")
                        if isinstance(target, str) and target.startswith("@"):
                            state.targets.add((transition["TransitionName"], target[1:]))
            if parent:
                parent.children.append(state)
            found.append(state)
            parent, graph = state, state.graph
        for key, value in node.items():
            if key != "name":
                graph_states(value, parent, graph, found)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--extra-source", action="append", default=[])
    parser.add_argument("--extra-content", action="append", default=[])
    arguments = parser.parse_args()

    provided, states, keys, content_text, panel_requests = set(), set(), set(), [], []
    requested = {}
    graph = []

    for path, text, documents in content_documents(arguments.extra_content):
        content_text.append(text)

        def visit(node, parent_key, path=path, scene=None):
            keys.update(key for key in node if isinstance(key, str))
            if any(component in node for component in STATELY) and "name" in node:
                states.add(node["name"])
            for component in (*STATELY, "StatelyFilteredTransition"):
                for transition in (node.get(component) or {}).get("Transitions") or []:
                    if isinstance(transition, dict) and transition.get("TransitionName"):
                        provided.add(transition["TransitionName"])
            if parent_key not in STATELY + ("StatelyFilteredTransition", "Transitions"):
                name = node.get("TransitionName")
                if isinstance(name, str) and name:
                    requested.setdefault(name, f"{path}")
                    if scene:
                        panel_requests.append((scene, name, f"{path}"))

        for document in documents:
            scene = document.get("scene") if isinstance(document, dict) else None
            walk(document, lambda node, parent_key: visit(node, parent_key, scene=scene))
            graph_states(document, found=graph)
    content = "\n".join(content_text)

    code = list(sources(arguments.extra_source))
    constants = {}
    for _, text in code:
        for match in CONSTANT.finditer(text):
            constants.setdefault(match.group(1), set()).add(match.group(2))

    faults = []
    found = set()

    def fault(name, line):
        if name in ALLOWED:
            return
        found.add(name)
        if name not in UNWIRED:
            faults.append(line)

    registered, classes, own_requests, file_requests, defined_in = {}, {}, [], [], {}
    for path, text in code:
        methods = [(match.start(), match.group(1)) for match in METHOD.finditer(text)]
        for match in OWN_REQUEST.finditer(text):
            owners = [owner for start, owner in methods if start < match.start()]
            if owners:
                own_requests.append((owners[-1], match.group(1), where(path, text, match.start())))
        for pattern in LITERAL_REQUESTS:
            for match in pattern.finditer(text):
                requested.setdefault(match.group(1), where(path, text, match.start()))
                file_requests.append((path, owner_at(methods, match.start()), match.group(1),
                                      where(path, text, match.start())))
        for match in CODE_TRANSITIONS.finditer(text):
            provided.update({match.group(1)} if match.group(1) else constants.get(match.group(2), set()))
        for match in NAMED_REQUESTS.finditer(text):
            # A constant that two places define with different names is left alone.
            values = constants.get(match.group(1).split("::")[-1], set())
            if len(values) == 1:
                requested.setdefault(next(iter(values)), where(path, text, match.start()))
                file_requests.append((path, owner_at(methods, match.start()), next(iter(values)),
                                      where(path, text, match.start())))
        for match in STATE_LINK.finditer(text):
            for piece in match.group(2).split("/"):
                if piece and "=" not in piece and "{" not in piece and piece not in states:
                    fault(piece, f"{where(path, text, match.start())}: a go-to link walks through \"{piece}\", "
                          "which no graph has")
        for match in REGISTERED.finditer(text):
            kind = "provider" if match.group(1) == "DataProviderFactories" else "type"
            for name in match.group(2).split(","):
                registered.setdefault(name.strip().split("::")[-1], (kind, where(path, text, match.start())))
        for match in CLASS.finditer(text):
            bases = re.findall(r"([A-Za-z_][A-Za-z0-9_]*)\s*(?:<[^>]*>)?\s*(?:,|$)", match.group(2).strip())
            classes[match.group(1)] = set(bases)
            defined_in.setdefault(path.with_suffix(""), set()).add(match.group(1))

    def is_navigation_state(name, seen=()):
        bases = classes.get(name, set())
        return bool(bases & NAVIGATION_BASES) or any(
            base not in seen and is_navigation_state(base, (*seen, name)) for base in bases)

    for name, at in sorted(requested.items()):
        if name not in provided:
            fault(name, f"{at}: requests the transition \"{name}\", which no graph has")
    for owner, name, at in own_requests:
        placed = [state for state in graph if owner in state.classes]
        if not placed or name not in provided:
            continue
        others = {transition for state in graph if state.graph not in {each.graph for each in placed}
                  for transition in state.transitions}
        if not any(name in state.reachable() for state in placed) and name not in others:
            where_placed = ", ".join(f'"{state.path()}"' for state in placed)
            fault(f"{owner}:{name}", f"{at}: {owner} requests the transition \"{name}\", which no graph has while it "
                  f"is active in {where_placed}")
    # A request of a screen's own code must be taken while the screen's provider is up: by the states that list the
    # provider, the machines around them and the states inside them, or by another graph. A request of a provider's
    # method is the provider's; one of a model of the provider's files may be any of their providers', so one of them
    # must take it wherever it is up. Helpers outside a class are left alone.
    def is_provider(name):
        return registered.get(name, ("",))[0] == "provider"

    def elsewhere(placed):
        """The transitions of the graphs other than the state's own."""
        return {transition for state in graph if state.graph is not placed.graph for transition in state.transitions}

    def leads_to(placed, name):
        """Whether a transition of that name leads to the state or a machine around it, so that the navigation takes
        the request as done already."""
        around, state = set(), placed
        while state:
            around.add(state.name)
            state = state.parent
        return any((name, target) in state.targets for state in graph if state.graph is placed.graph
                   for target in around)

    def unanswered(placed, name):
        return [state for state in placed
                if name not in state.reachable() and name not in elsewhere(state) and not leads_to(state, name)]

    for path, owner, name, at in file_requests:
        if name not in provided or owner not in classes:
            continue
        providers = [owner] if is_provider(owner) else sorted(
            each for each in defined_in.get(path.with_suffix(""), set()) if is_provider(each)
            and any(each in state.providers for state in graph))
        gaps = {provider: unanswered([state for state in graph if provider in state.providers], name)
                for provider in providers}
        if gaps and all(gaps.values()):
            provider = providers[0]
            fault(f"{provider}:{name}", f"{at}: {provider} requests the transition \"{name}\", which no graph has "
                  "while it is up in " + ", ".join(f'"{state.path()}"' for state in gaps[provider]))
    # A panel's button must lead somewhere while the panel is shown, in the same way.
    for panel, name, at in panel_requests:
        if name not in provided:
            continue
        missing = unanswered([state for state in graph if panel in state.panels], name)
        if missing:
            fault(f"{panel}:{name}", f"{at}: a button of {panel} requests the transition \"{name}\", which no graph "
                  "has while it is shown in " + ", ".join(f'"{state.path()}"' for state in missing))
    code_text = "\n".join(text for _, text in code)
    for name, (kind, at) in sorted(registered.items()):
        if kind == "type" and is_navigation_state(name) and name not in keys:
            fault(name, f"{at}: registers the navigation state {name}, which no content places")
        if (kind == "provider" and not re.search(rf"\b{name}\b", content) and f'"{name}"' not in code_text
                and f"Make<{name}>" not in code_text):
            fault(name, f"{at}: registers the data provider {name}, which no content or code names")
    for name in sorted(UNWIRED - found):
        faults.append(f"{Path(__file__).name}: {name} is reached now; take it off the list of what is still unwired")

    return report(faults, "screens or requests cannot be reached",
                  f"Every requested transition ({len(requested)}) has a graph and every registered screen a place"
                  + (f", but the {len(UNWIRED)} still to be wired." if UNWIRED else "."))


if __name__ == "__main__":
    sys.exit(main())
