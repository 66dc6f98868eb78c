#!/usr/bin/env python3
"""The check of what is handled, registered and published fails on a planted action that nothing raises, a planted
component that nothing places and a planted model that nothing binds, each in the forms that the code writes them
(a table of handlers too); it takes each as reached once content raises, places or binds it where the planted code's
models are shown, and not when another screen raises or binds the same name on models of its own; and it fails on
an entry of what may stay unreached that content reaches.

It also fails where the check once took a file or a name for a class: the second provider of a file, whose action the
first's screen raises; a model whose action and key another class's list raises and binds in a file that names it; a
data action that code of another class raises; a listener's name that code only gives a control's field; and a
listener registered through the registry that the service context hands out, which the check once did not see. Each
of these passed the check before, and passes once content reaches it where it belongs."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().with_name("handled_actions.py")
PLANTED_SOURCE = """namespace Brask {
constexpr const char* PlantedNamedAction = "PlantedNamedAction";
class PlantedBinder final : public BraskBinderBase<IPrimitiveModel> {};
class PlantedProvider final : public BraskUIDataProviderBase {};
class PlantedRowModel final : public NamedModelCollection {};
void PlantedProvider::Initialize() {
    HandleAction("PlantedHandledAction", Bind(this, &PlantedProvider::OnPlanted));
    m_actionRegistry->AddActionListener(PlantedNamedAction, Bind(this, &PlantedProvider::OnPlanted));
    m_plantedCount = Add<IntModel>("PlantedCount", 0);
    AddModel(NamedModelCollection::Create("PlantedBlock"));
    Add<ListModelCollection>("PlantedRows")->AddModel(Make<PlantedRowModel>(""));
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
PlantedRowModel::PlantedRowModel(String name) : NamedModelCollection(std::move(name)) {
    m_shown = Add<BoolModel>("PlantedShown", false);
    HandleAction("PlantedRowAction", Bind(this, &PlantedRowModel::OnRow));
}
}
"""
# Another screen, whose models carry the same names as the planted row's.
OTHER_SOURCE = """namespace Brask {
class OtherPlantedProvider final : public BraskUIDataProviderBase {};
void OtherPlantedProvider::Initialize() {
    const auto block = Add<NamedModelCollection>("OtherPlantedBlock");
    block->Add<BoolModel>("PlantedShown", false);
    HandleAction("PlantedRowAction", Bind(this, &OtherPlantedProvider::OnRow));
}
}
"""
# Code that the check took a file at a time and as a raise wherever it stood: two providers of one file, a model whose
# class the file of another screen names, a name given to a control's field, a data action that another class raises,
# a registration through the registry that the service context hands out, and a model that its constructor names,
# added with no name of its own.
CLASSES_SOURCE = """namespace Brask {
class PlantedMenuProvider final : public BraskUIDataProviderBase {};
class PlantedPanelProvider final : public BraskUIDataProviderBase {};
class PlantedOfferModel final : public NamedModelCollection {};
class PlantedBuildingModel final : public NamedModelCollection {};
class PlantedBuildingCache final {
    Ref<PlantedBuildingModel> m_building;
};
class PlantedButton final : public ButtonControlBase {};
class PlantedService final {};
class PlantedRaiser final {};
void PlantedMenuProvider::Initialize() {
    HandleAction("PlantedInfo", Bind(this, &PlantedMenuProvider::OnInfo));
    const auto menu = Add<NamedModelCollection>("PlantedMenu");
    m_offers = menu->Add<ListModelCollection>("PlantedOffers");
    m_offers->Add(Make<PlantedOfferModel>(""));
}
void PlantedPanelProvider::Initialize() {
    HandleAction("PlantedInfo", Bind(this, &PlantedPanelProvider::OnInfo));
    HandleAction("PlantedKeyed", Bind(this, &PlantedPanelProvider::OnKeyed));
    Add<NamedModelCollection>("PlantedPanel");
}
PlantedBuildingModel::PlantedBuildingModel(String name) : NamedModelCollection(std::move(name)) {
    m_shown = Add<BoolModel>("PlantedShowFlag", false);
    HandleAction("PlantedShowAction", Bind(this, &PlantedBuildingModel::OnShow));
}
void PlantedButton::OnWake() {
    if (Result == ButtonResult::OpenURL) ActionName = "PlantedFieldAction";
}
PlantedService::PlantedService(IServiceContext& services) {
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe(
        "PlantedSubscribed", Action(Bind(this, &PlantedService::OnSubscribed))));
    m_subscriptions.Add(m_actionRegistry->Subscribe("PlantedFieldAction", Action(Bind(this, &PlantedService::OnField))));
}
void PlantedRaiser::Raise() {
    Services().GetProvider<IUIDataProvidingService>()->HandleDataAction(m_key, "PlantedKeyed");
}
class PlantedTipModel final : public NamedModelCollection {};
class PlantedOtherTipModel final : public NamedModelCollection {};
class PlantedTipHolder final : public NamedModelCollection {};
class PlantedOtherTipHolder final : public NamedModelCollection {};
PlantedTipModel::PlantedTipModel(IServiceContext& services) : NamedModelCollection("PlantedTip") {
    HandleAction("PlantedTipAction", Bind(this, &PlantedTipModel::OnTip));
}
PlantedTipHolder::PlantedTipHolder(IServiceContext& services) : NamedModelCollection("PlantedTipHolder") {
    m_tip = AddModel(Make<PlantedTipModel>(services));
}
PlantedOtherTipHolder::PlantedOtherTipHolder(String name) : NamedModelCollection(std::move(name)) {
    m_tip = Add<PlantedOtherTipModel>("PlantedTip");
}
}
"""
# Content that raises and binds each where it is shown: the menu's "PlantedInfo" on the menu, the model's own on the
# model, and the listener's and the registration's by name.
CLASSES_CONTENT = """scene: PlantedMenuPanel
objects:
  - name: PlantedMenuPanel
    children:
      - name: Offers
        RelativeListBinder: {DataKey: PlantedMenu.PlantedOffers, Template: "@Offer", Content: "@Offers"}
      - name: Templates
        children:
          - name: Offer
            RelativeBindingContainer: {}
            VisibilityBinder: {DataKey: "*.PlantedShowFlag", Target: "@Offer"}
            children:
              - name: Info
                ButtonControl: {Result: DataAction, ActionName: PlantedInfo, DataKey: "*"}
              - name: Show
                ButtonControl: {Result: DataAction, ActionName: PlantedShowAction, DataKey: "*"}
"""
# ... and where each belongs, which takes each as reached.
CLASSES_OWN_CONTENT = """scene: PlantedOwnPanel
objects:
  - name: PlantedOwnPanel
    children:
      - name: Info
        ButtonControl: {Result: DataAction, ActionName: PlantedInfo, DataKey: PlantedPanel}
      - name: Keyed
        ButtonControl: {Result: DataAction, ActionName: PlantedKeyed, DataKey: PlantedPanel}
      - name: Subscribed
        ButtonControl: {ActionName: PlantedSubscribed}
      - name: Field
        ButtonControl: {ActionName: PlantedFieldAction}
      - name: Tip
        ButtonControl: {Result: DataAction, ActionName: PlantedTipAction, DataKey: PlantedTip}
      - name: Building
        VisibilityBinder: {DataKey: PlantedBuilding.PlantedShowFlag, Target: "@Building"}
        ButtonControl: {Result: DataAction, ActionName: PlantedShowAction, DataKey: PlantedBuilding}
"""
CLASSES_OWN_SOURCE = """namespace Brask {
class PlantedBuildingProvider final : public BraskUIDataProviderBase {};
void PlantedBuildingProvider::Initialize() {
    AddModel(Make<PlantedBuildingModel>("PlantedBuilding"));
}
}
"""
# The faults that the menu's content leaves, each by a piece of its line, with the blind spot that it shows.
CLASS_FAULTS = {
    "planted_classes.cpp:19: handles the action \"PlantedInfo\"": "a second provider of one file",
    "planted_classes.cpp:24: publishes the model \"PlantedShowFlag\"": "a model's key, bound on another class's model",
    "planted_classes.cpp:25: handles the action \"PlantedShowAction\"": "a model's own action, raised on another "
                                                                         "class's model",
    "planted_classes.cpp:20: handles the action \"PlantedKeyed\"": "a data action that another class raises",
    "planted_classes.cpp:33: handles the action \"PlantedFieldAction\"": "a control's field given the name",
    "planted_classes.cpp:31: handles the action \"PlantedSubscribed\"": "a registration through the service context",
    "planted_classes.cpp:43: handles the action \"PlantedTipAction\"": "a model that names itself, added with no name",
}
# Each fault, by a piece of its line, with the name that it is about.
EXPECTED = {
    "planted.cpp:7: handles the action \"PlantedHandledAction\"": "PlantedHandledAction",
    "planted.cpp:8: handles the action \"PlantedNamedAction\"": "PlantedNamedAction",
    "planted.cpp:14: handles the action \"PlantedComparedAction\"": "PlantedComparedAction",
    "planted.cpp:18: handles the action \"PlantedTableAction\"": "PlantedTableAction",
    "planted.cpp:21: registers the component PlantedBinder": "PlantedBinder",
    "planted.cpp:24: handles the action \"PlantedLoopAction\"": "PlantedLoopAction",
    "planted.cpp:9: publishes the model \"PlantedCount\"": "PlantedCount",
    "planted.cpp:10: publishes the model \"PlantedBlock\"": "PlantedBlock",
    "planted.cpp:11: publishes the model \"PlantedRows\"": "PlantedRows",
    "planted.cpp:28: publishes the model \"PlantedShown\"": "PlantedShown",
    "planted.cpp:29: handles the action \"PlantedRowAction\"": "PlantedRowAction",
}
# The faults that another screen's same names leave as they are: its key, its data action on its own model, and
# a button of its own that raises the name of a data action as a global one.
SAME_NAMES = ["PlantedShown", "PlantedRowAction", "PlantedHandledAction"]
# A panel that raises the actions, places the binder and binds the models.
PLANTED_CONTENT = """scene: PlantedPanel
objects:
  - name: PlantedPanel
    children:
      - name: Send
        ButtonControl: {Result: DataAction, ActionName: PlantedHandledAction, DataKey: PlantedBlock}
      - name: Named
        ButtonControl: {Result: Action, ActionName: PlantedNamedAction}
      - name: Compared
        ButtonControl: {Result: DataAction, ActionName: PlantedComparedAction, DataKey: PlantedBlock}
      - name: Table
        ButtonControl: {Result: Action, ActionName: PlantedTableAction}
      - name: Loop
        ButtonControl: {Result: DataAction, ActionName: PlantedLoopAction, DataKey: PlantedBlock}
      - name: Count
        PlantedBinder: {DataKey: PlantedCount}
      - name: Block
        TextBinder: {DataKey: PlantedBlock.Title}
      - name: Rows
        RelativeListBinder: {DataKey: PlantedRows, Template: "@Row", Content: "@Rows"}
      - name: Templates
        children:
          - name: Row
            RelativeBindingContainer: {}
            VisibilityBinder: {DataKey: "*.PlantedShown", Target: "@Row"}
            children:
              - name: Open
                ButtonControl: {Result: DataAction, ActionName: PlantedRowAction, DataKey: "*"}
"""
# The other screen, which binds and raises the same names on its own models only.
OTHER_CONTENT = """scene: OtherPlantedPanel
objects:
  - name: OtherPlantedPanel
    VisibilityBinder: {DataKey: OtherPlantedBlock.PlantedShown, Target: "@OtherPlantedPanel"}
    children:
      - name: Open
        ButtonControl: {Result: DataAction, ActionName: PlantedRowAction, DataKey: OtherPlantedBlock}
      - name: Send
        ButtonControl: {ActionName: PlantedHandledAction}
"""
# A scene that places a component that the check allows to stay unplaced.
ALLOWED_PLACED = """scene: PlantedSky
objects:
  - name: Sky
    SkyboxRoll: {}
"""


def run(*arguments):
    return subprocess.run([sys.executable, CHECK, *arguments], capture_output=True, text=True)


def main():
    faults = []
    plain = run()
    if plain.returncode != 0:
        faults.append(f"the check fails on the sources as they are:\n{plain.stdout}")
    with tempfile.TemporaryDirectory() as folder:
        files = {}
        for name, text in [("planted.cpp", PLANTED_SOURCE), ("planted_other.cpp", OTHER_SOURCE),
                           ("planted.yaml", PLANTED_CONTENT), ("other.yaml", OTHER_CONTENT),
                           ("sky.yaml", ALLOWED_PLACED)]:
            files[name] = Path(folder) / name
            files[name].write_text(text, encoding="utf-8")
        sources = ["--extra-source", str(files["planted.cpp"]), "--extra-source", str(files["planted_other.cpp"])]
        unreached = run(*sources)
        same_names = run(*sources, "--extra-content", str(files["other.yaml"]))
        reached = run(*sources, "--extra-content", str(files["planted.yaml"]), "--extra-content", str(files["other.yaml"]))
        placed = run("--extra-content", str(files["sky.yaml"]))
        for name, text in [("planted_classes.cpp", CLASSES_SOURCE), ("planted_classes_own.cpp", CLASSES_OWN_SOURCE),
                           ("planted_classes.yaml", CLASSES_CONTENT), ("planted_own.yaml", CLASSES_OWN_CONTENT)]:
            files[name] = Path(folder) / name
            files[name].write_text(text, encoding="utf-8")
        classes = ["--extra-source", str(files["planted_classes.cpp"]), "--extra-source",
                   str(files["planted_classes_own.cpp"]), "--extra-content", str(files["planted_classes.yaml"])]
        elsewhere = run(*classes)
        own = run(*classes, "--extra-content", str(files["planted_own.yaml"]))
    for line, what in CLASS_FAULTS.items():
        if line not in elsewhere.stdout:
            faults.append(f"{what} is taken as reached:\n{elsewhere.stdout}")
        if line.split(": ", 1)[1] in own.stdout:
            faults.append(f"{what} is still unreached once content reaches it where it belongs:\n{own.stdout}")
    if unreached.returncode == 0:
        faults.append(f"the planted faults pass:\n{unreached.stdout}")
    for line, name in EXPECTED.items():
        if line not in unreached.stdout:
            faults.append(f"{name} is not found as unreached:\n{unreached.stdout}")
        if name in reached.stdout:
            faults.append(f"{name} is still unreached once content reaches it:\n{reached.stdout}")
    for name in SAME_NAMES:
        line = next(line for line, each in EXPECTED.items() if each == name)
        if line not in same_names.stdout:
            faults.append(f"{name} is taken as reached by another screen's same name:\n{same_names.stdout}")
    if "planted_other.cpp" in same_names.stdout:
        faults.append(f"the other screen's own names are not taken as reached:\n{same_names.stdout}")
    if placed.returncode == 0 or "type:SkyboxRoll is reached now" not in placed.stdout:
        faults.append(f"an allowed component that content places is not reported:\n{placed.stdout}")
    for fault in faults:
        print(fault)
    checked = len(EXPECTED) + len(SAME_NAMES) + len(CLASS_FAULTS) + 1
    print(f"{len(faults)} planted faults went unseen" if faults else f"All {checked} planted faults are found.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
