#!/usr/bin/env python3
"""Fails on a go-to link that nothing builds or leads to, and on a record, mail or error kind that the client reads and
that no server sends.

- Every builder of go-to links (`BraskGotoLinkUtils`, src/contracts/navigation/) is called by the game's code: src/
  and apps/, but for the builders' own files and the test automation.
- Every location that links name ("base", "sector" and the others of `CreateNavigationLocations`) is led to: a link
  to it ("goto://name") stands in content, in the game's code or in a builder that the game calls, itself or through
  another builder.
- Every record that the client reads (a table marked `message` in src/schema/messages whose component, `XData`, the
  client's code uses) is sent by the dev server (apps/devserver) or the world that it and the first session run
  (src/world_rules, src/first_session): that code names it as a text ("X", as the dev server encodes a record by its
  table and a mail's body by its kind), as `Tables::X` or `MessageTypes::X`, or names as a text a field of another
  table whose type it is.
- Every error kind that the client's code tells apart (a value of `ExceptionType`, or of the fleet orders' outcome
  `FleetOperationsResultStatus`, that it compares or switches on) is sent by that code, as the text or the value.

What may stay so for a reason of its own is listed in ALLOWED, as "builder:Name", "location:name", "record:Name" or
"error:Name", each with its reason and the test that runs its rules ("folder:Suite.Name", as for the reachability
check of actions). What a server is still to send is listed in UNSENT, which only shrinks: a name there that is sent is
a fault too. `--extra-builders`, `--extra-source`, `--extra-server`, `--extra-schema` and `--extra-content` each scan
one more file of that kind, as a test does that plants a fault.
"""
import argparse
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(Path(__file__).resolve().parent))

from handled_actions import test_names  # noqa: E402
from navigation_requests import COMMENT  # noqa: E402

BUILDERS = [ROOT / "src" / "contracts" / "navigation" / "brask_goto_link_utils.h",
            ROOT / "src" / "contracts" / "navigation" / "brask_goto_link_utils.cpp"]
LOCATIONS = ROOT / "src" / "navigation" / "links" / "navigation_locations.cpp"
# The code that is not the game's own: the test automation that drives it.
NOT_SHIPPED = ("src/automation/", "src/taf/")
# The code that sends what the client reads, and the client's code that only carries records, not reads them.
SERVERS = ("apps/devserver/", "src/world_rules/", "src/first_session/")
CARRIERS = ("src/components/", "src/network/messages/", "src/schema/")
ERROR_ENUMS = ("ExceptionType", "FleetOperationsResultStatus")

NAME = r"[A-Za-z_][A-Za-z0-9_]*"
DECLARED = re.compile(r'^\s*String\s+(' + NAME + r')\s*\(', re.M)
DEFINED = re.compile(r'^String\s+(' + NAME + r')\s*\([^;{]*\{', re.M)
LOCATION = re.compile(r'\{\s*"(' + NAME + r')"\s*,\s*Make<')
GOTO = re.compile(r'goto://(' + NAME + r')')
MESSAGE = re.compile(r'\btable\s+(' + NAME + r')\s*\(\s*message\s*:')
TABLE = re.compile(r'\btable\s+(' + NAME + r')\b[^{]*\{(.*?)\}', re.S)
FIELD = re.compile(r'^\s*(' + NAME + r')\s*:\s*\[?\s*(' + NAME + r')\s*\]?', re.M)
COMPARED = re.compile(r'(?:[!=]=\s*|\bcase\s+)(' + '|'.join(ERROR_ENUMS) + r')::(' + NAME + r')\b|\b(' +
                      '|'.join(ERROR_ENUMS) + r')::(' + NAME + r')\s*[!=]=')
# ... and the texts that an error's kind is read from.
COMPARED_TEXT = re.compile(r'\btext\s*==\s*"(' + NAME + r')"')

# What may stay so, with the reason and the test that runs its rules.
ALLOWED = {
    "builder:GetSectorConflictLeaderboardLink": (
        "no screen leads to a sector's conflict leaderboard by a link: the sector's events open on their own tabs, "
        "and the conflict mails lead to the sector itself",
        "scenarios:GoToLinks.TheCoalitionAndSectorEventLinksOpenTheirMenusOnTheTabTheyName"),
    "builder:GetSectorRewardTrackLink": (
        "no screen builds the link to a sector's reward track: a contribution mail writes its own, with the mail's "
        "sector",
        "scenarios:GoToLinks.TheCoalitionAndSectorEventLinksOpenTheirMenusOnTheTabTheyName"),
    "builder:GetCoalitionsLink": (
        "no screen builds the link to the coalition tree: the coalition mails write their own",
        "scenarios:GoToLinks.TheCoalitionAndSectorEventLinksOpenTheirMenusOnTheTabTheyName"),
    "builder:GetGotoSendFleetLink": (
        "no screen leads to sending a fleet to a rally by a link: a rally's own screen sends the fleet",
        "scenarios:RallyScenario.TheSendFleetLinkOpensTheFleetsToSendToTheRallyItNamesAtTheNode"),
    "builder:GetGoToOfferWall": (
        "the offers are opened by links that the promotion engine's interstitials carry, which no screen builds",
        "scenarios:GoToLinks.TheOfferWallLinkOpensTheOffersOnlyWhileAnOfferIsActiveAndNotesTheInterstitialThatLedThere"),
    "location:offers": (
        "led to by the links of the promotion engine's interstitials, which come with its offers and no content holds",
        "scenarios:GoToLinks.TheOfferWallLinkOpensTheOffersOnlyWhileAnOfferIsActiveAndNotesTheInterstitialThatLedThere"),
    "record:DataPackageManifestInfo": (
        "the dev server's definition packages are those of the content that it started with, which stay as they are "
        "while it runs: a client fetches the list as it starts and loads data, and no event changes it meanwhile",
        "boot:DataPackagesTest.AManifestPushedWhileTheGameRunsReachesThePackagesThroughItsProcessor"),
    "record:LeasedItemStack": (
        "nothing in the world lends items to an inventory: its players hold only the items that they own",
        "processors:PlayerProcessorsTest.LeasedItemsTakeTheirSizeOfTheCapacityUntilTheLeaseEnds"),
    "record:FleetBattleSummary": (
        "the world scores a sector's conflict by the sides that hold its nodes over time, and no rule gives the "
        "points that one fleet earns in a battle",
        "processors:FleetProcessorsTest.TheBattlePointsOfThePlayersFleetsAtANodeAddUpOnTheNode"),
}
# Read by the client, and still to be sent by a server: each is taken off once it is.
UNSENT = set()


def read(path):
    return COMMENT.sub(lambda comment: "\n" * comment.group(0).count("\n"), path.read_text(encoding="utf-8"))


def shown(path):
    try:
        return path.relative_to(ROOT).as_posix()
    except ValueError:
        return path.as_posix()


def where(path, text, offset):
    return f"{shown(path)}:{text.count(chr(10), 0, offset) + 1}"


def code_files(extra):
    files = [path for folder in ("src", "apps") for path in sorted((ROOT / folder).rglob("*"))
             if path.suffix in {".h", ".cpp"}]
    return files + [Path(each).resolve() for each in extra]


def main():
    parser = argparse.ArgumentParser()
    for option in ("builders", "source", "server", "schema", "content"):
        parser.add_argument(f"--extra-{option}", action="append", default=[])
    arguments = parser.parse_args()

    builder_files = BUILDERS + [Path(each).resolve() for each in arguments.extra_builders]
    builder_names = set(builder_files)
    code = {path: read(path) for path in code_files(arguments.extra_source + arguments.extra_server)
            if path not in builder_names}
    servers = {path for path in code if shown(path).startswith(SERVERS)} | \
        {Path(each).resolve() for each in arguments.extra_server}
    shipped = {path: text for path, text in code.items()
               if not shown(path).startswith(NOT_SHIPPED) and path not in servers}
    content = [(path, path.read_text(encoding="utf-8")) for path in sorted((ROOT / "content").rglob("*.yaml"))]
    content += [(Path(each).resolve(), Path(each).read_text(encoding="utf-8")) for each in arguments.extra_content]
    faults, found = [], set()

    def fault(entry, line):
        found.add(entry)
        if entry not in ALLOWED and entry not in UNSENT:
            faults.append(line)

    # The builders, where each is declared, what each body leads to and the builders it calls.
    declared, leads, calls = {}, {}, {}
    builder_texts = [(path, read(path)) for path in builder_files]
    for path, text in builder_texts:
        for match in DECLARED.finditer(text):
            if path.suffix == ".h":
                declared.setdefault(match.group(1), where(path, text, match.start()))
    for path, text in builder_texts:
        starts = list(DEFINED.finditer(text))
        for index, match in enumerate(starts):
            body = text[match.end():starts[index + 1].start() if index + 1 < len(starts) else len(text)]
            leads[match.group(1)] = set(GOTO.findall(body))
            calls[match.group(1)] = {name for name in declared if re.search(r'\b' + name + r'\s*\(', body)}
    called = {name for name in declared
              if any(re.search(r'\b' + name + r'\s*\(', text) for path, text in code.items()
                     if not shown(path).startswith(NOT_SHIPPED))}
    for name, at in sorted(declared.items()):
        if name not in called:
            fault(f"builder:{name}", f"{at}: builds the link {name}, which no code of the game calls")

    # The locations, and what leads to them: content, the game's code and the servers', and the builders it calls.
    locations = {}
    for path in [LOCATIONS] + [Path(each).resolve() for each in arguments.extra_source]:
        text = read(path)
        for match in LOCATION.finditer(text):
            locations.setdefault(match.group(1), where(path, text, match.start()))
    led = {name for _, text in content for name in GOTO.findall(text)}
    led |= {name for path, text in code.items() if not shown(path).startswith(NOT_SHIPPED)
            for name in GOTO.findall(text)}
    pending, reached = list(called), set()
    while pending:
        builder = pending.pop()
        if builder not in reached:
            reached.add(builder)
            led |= leads.get(builder, set())
            pending += calls.get(builder, set())
    for name, at in sorted(locations.items()):
        if name not in led:
            fault(f"location:{name}", f"{at}: follows links to \"{name}\", which nothing that a player can do leads to")

    # The records that the client reads, and what the servers send.
    schemas = sorted((ROOT / "src" / "schema").rglob("*.fbs")) + [Path(each).resolve() for each in
                                                                     arguments.extra_schema]
    messages, fields = {}, {}
    for path in schemas:
        text = read(path)
        for match in MESSAGE.finditer(text):
            messages.setdefault(match.group(1), where(path, text, match.start()))
        for table in TABLE.finditer(text):
            for field in FIELD.finditer(table.group(2)):
                fields.setdefault(field.group(2), set()).add(field.group(1))
    client = {path: text for path, text in shipped.items() if not shown(path).startswith(CARRIERS)}
    client_words = {word for text in client.values() for word in re.findall(NAME, text)}
    server_text = "\n".join(code[path] for path in servers if path in code)
    server_literals = set(re.findall(r'"(' + NAME + r')"', server_text))
    server_values = set(re.findall(r'\b(?:Tables|MessageTypes|' + '|'.join(ERROR_ENUMS) + r')::(?:Create)?(' + NAME +
                                   r')\b', server_text))

    def sent(name, field_names=()):
        return name in server_literals or name in server_values or bool(set(field_names) & server_literals)

    for name, at in sorted(messages.items()):
        if f"{name}Data" in client_words and not sent(name, fields.get(name, ())):
            fault(f"record:{name}", f"{at}: the client reads the record {name}, which no server sends")
    errors = {}
    for path, text in client.items():
        for match in COMPARED.finditer(text):
            errors.setdefault(match.group(2) or match.group(4), where(path, text, match.start()))
        if path.name == "error_info.cpp":
            for match in COMPARED_TEXT.finditer(text):
                errors.setdefault(match.group(1), where(path, text, match.start()))
    for name, at in sorted(errors.items()):
        if not sent(name):
            fault(f"error:{name}", f"{at}: the client tells apart the error {name}, which no server sends")

    check = Path(__file__).name
    tests = test_names()
    for entry, (_, test) in sorted(ALLOWED.items()):
        if test not in tests:
            faults.append(f"{check}: {entry} names the test {test}, which no program of tests/ holds")
    for entry in sorted(set(ALLOWED) - found):
        faults.append(f"{check}: {entry} is reached now, or no longer there; take it off the list of what may stay "
                      "unreached")
    for entry in sorted(UNSENT - found):
        faults.append(f"{check}: {entry} is sent now; take it off the list of what is still to be sent")
    for line in faults:
        print(line)
    print(f"{len(faults)} links, records or errors are not reached" if faults else
          f"Every go-to link builder ({len(declared)}) is called and every location ({len(locations)}) led to, and "
          f"every record and error that the client reads is sent"
          + (f", but the {len(UNSENT)} still to be sent." if UNSENT else "."))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
