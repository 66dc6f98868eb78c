#!/usr/bin/env python3
"""The check of links and records fails on a planted builder of go-to links that nothing calls, a planted location that
nothing leads to, a planted record that the client reads and no server sends and a planted error kind that the client
tells apart and no server sends; and takes each as reached once the game calls the builder (which leads to the
location), and a server sends the record and the error."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().with_name("links_and_records.py")
BUILDERS = """namespace Brask::BraskGotoLinkUtils {
String GetPlantedLink();
}
"""
BUILDERS_SOURCE = """namespace Brask::BraskGotoLinkUtils {
String GetPlantedLink() {
    return "goto://planted/spot=1";
}
}
"""
LOCATIONS = """namespace Brask {
Map<String, Ref<IGotoNavLocation>> CreatePlantedLocations(IServiceContext& services) {
    return {{"planted", Make<GotoPlantedNavLocation>(services)}};
}
}
"""
SCHEMA = """table PlantedRecord (message: 900) {
  message_template:MessageTemplate;
}
"""
CLIENT = """namespace Brask {
void PlantedProcessor::OnUpdate(const Ref<PlantedRecordData>& record) {
    if (record->Error == ExceptionType::PlantedRefusal) Refuse();
}
}
"""
# The game calls the builder, and a server sends the record and the error.
CALLER = """namespace Brask {
void PlantedProvider::Go() {
    m_flows->Goto(BraskGotoLinkUtils::GetPlantedLink());
}
}
"""
SERVER = """namespace Brask {
void PlantedOrders::Send() {
    Push(EncodeRecords({{"PlantedRecord", {{"error_type", "PlantedRefusal"}}}}));
}
}
"""
# Each fault, by a piece of its line, with what it is about.
EXPECTED = {
    "planted_links.h:2: builds the link GetPlantedLink": "a builder that nothing calls",
    "planted_locations.cpp:3: follows links to \"planted\"": "a location that nothing leads to",
    "planted.fbs:1: the client reads the record PlantedRecord": "a record that no server sends",
    "planted_client.cpp:3: the client tells apart the error PlantedRefusal": "an error that no server sends",
}


def run(*arguments):
    return subprocess.run([sys.executable, CHECK, *arguments], capture_output=True, text=True)


def main():
    faults = []
    plain = run()
    if plain.returncode != 0:
        faults.append(f"the check fails on the sources as they are:\n{plain.stdout}")
    with tempfile.TemporaryDirectory() as folder:
        files = {}
        for name, text in [("planted_links.h", BUILDERS), ("planted_links.cpp", BUILDERS_SOURCE),
                           ("planted_locations.cpp", LOCATIONS), ("planted.fbs", SCHEMA),
                           ("planted_client.cpp", CLIENT), ("planted_caller.cpp", CALLER),
                           ("planted_server.cpp", SERVER)]:
            files[name] = Path(folder) / name
            files[name].write_text(text, encoding="utf-8")
        planted = ["--extra-builders", str(files["planted_links.h"]), "--extra-builders", str(files["planted_links.cpp"]),
                   "--extra-source", str(files["planted_locations.cpp"]), "--extra-schema", str(files["planted.fbs"]),
                   "--extra-source", str(files["planted_client.cpp"])]
        unreached = run(*planted)
        reached = run(*planted, "--extra-source", str(files["planted_caller.cpp"]),
                      "--extra-server", str(files["planted_server.cpp"]))
    if unreached.returncode == 0:
        faults.append(f"the planted faults pass:\n{unreached.stdout}")
    for line, what in EXPECTED.items():
        if line not in unreached.stdout:
            faults.append(f"{what} is not found:\n{unreached.stdout}")
        if line.split(": ", 1)[1] in reached.stdout:
            faults.append(f"{what} is still found once it is reached:\n{reached.stdout}")
    if reached.returncode != 0:
        faults.append(f"the check fails once every planted fault is reached:\n{reached.stdout}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} planted faults went unseen" if faults else f"All {len(EXPECTED)} planted faults are found.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
