#!/usr/bin/env python3
"""The check of what is handled, registered and published fails on a planted action that nothing raises, a planted
component that nothing places and a planted model that nothing binds, each in the forms that the code writes them
(a table of handlers too); and it takes each as reached once content raises, places or binds it."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().with_name("handled_actions.py")
PLANTED_SOURCE = """namespace Brask {
constexpr const char* PlantedNamedAction = "PlantedNamedAction";
class PlantedBinder final : public BraskBinderBase<IPrimitiveModel> {};
void PlantedProvider::Initialize() {
    HandleAction("PlantedHandledAction", Bind(this, &PlantedProvider::OnPlanted));
    m_actionRegistry->AddActionListener(PlantedNamedAction, Bind(this, &PlantedProvider::OnPlanted));
    m_plantedCount = Add<IntModel>("PlantedCount", 0);
    AddModel(NamedModelCollection::Create("PlantedBlock"));
}
bool PlantedModel::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    if (actionName == "PlantedComparedAction") return true;
    return ModelBase::TryDefaultActionHandling(actionName, actionParams);
}
std::vector<std::pair<const char*, UIActionDelegate>> PlantedProvider::GlobalActions() {
    return {{"PlantedTableAction", Bind(this, &PlantedProvider::OnPlanted)}};
}
void RegisterPlantedTypes(TypeRegistry& types) {
    types.Add<PlantedBinder>();
}
void PlantedModel::PostConstruct() {
    const std::pair<const char*, void (PlantedModel::*)()> actions[] = {{"PlantedLoopAction", &PlantedModel::Go}};
    for (const auto& [name, handler] : actions) HandleAction(name, Bind(this, handler));
}
}
"""
EXPECTED = {
    "planted.cpp:5: handles the action \"PlantedHandledAction\"": "PlantedHandledAction",
    "planted.cpp:6: handles the action \"PlantedNamedAction\"": "PlantedNamedAction",
    "planted.cpp:11: handles the action \"PlantedComparedAction\"": "PlantedComparedAction",
    "planted.cpp:15: handles the action \"PlantedTableAction\"": "PlantedTableAction",
    "planted.cpp:18: registers the component PlantedBinder": "PlantedBinder",
    "planted.cpp:21: handles the action \"PlantedLoopAction\"": "PlantedLoopAction",
    "planted.cpp:7: publishes the model \"PlantedCount\"": "PlantedCount",
    "planted.cpp:8: publishes the model \"PlantedBlock\"": "PlantedBlock",
}
# A panel that raises the actions, places the binder and binds the models.
PLANTED_CONTENT = """object: PlantedPanel
children:
  - name: Send
    ButtonControl: {Result: DataAction, ActionName: PlantedHandledAction}
  - name: Named
    ButtonControl: {Result: Action, ActionName: PlantedNamedAction}
  - name: Compared
    ButtonControl: {Result: DataAction, ActionName: PlantedComparedAction}
  - name: Table
    ButtonControl: {Result: Action, ActionName: PlantedTableAction}
  - name: Loop
    ButtonControl: {Result: DataAction, ActionName: PlantedLoopAction}
  - name: Count
    PlantedBinder: {DataKey: "PlantedProvider/PlantedCount"}
  - name: Block
    TextBinder: {DataKey: "PlantedProvider/PlantedBlock.Title"}
"""


def run(*arguments):
    return subprocess.run([sys.executable, CHECK, *arguments], capture_output=True, text=True)


def main():
    faults = []
    plain = run()
    if plain.returncode != 0:
        faults.append(f"the check fails on the sources as they are:\n{plain.stdout}")
    with tempfile.TemporaryDirectory() as folder:
        source = Path(folder) / "planted.cpp"
        source.write_text(PLANTED_SOURCE, encoding="utf-8")
        content = Path(folder) / "planted.yaml"
        content.write_text(PLANTED_CONTENT, encoding="utf-8")
        unreached = run("--extra-source", str(source))
        reached = run("--extra-source", str(source), "--extra-content", str(content))
    if unreached.returncode == 0:
        faults.append(f"the planted faults pass:\n{unreached.stdout}")
    for line, name in EXPECTED.items():
        if line not in unreached.stdout:
            faults.append(f"{name} is not found as unreached:\n{unreached.stdout}")
        if name in reached.stdout:
            faults.append(f"{name} is still unreached once content reaches it:\n{reached.stdout}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} planted faults went unseen" if faults else f"All {len(EXPECTED)} planted faults are found.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
