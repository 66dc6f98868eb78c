#include "automation/helpers/ftue_test_helper.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "automation/game_side_handlers.h"
#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/taf_brask.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/tasks.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "core/engine_log.h"
#include "engine/scene/scene_object.h"
#include "first_session/ftue_service.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/tasks/tasks_processor.h"
#include "screens/tasks/dialogue_data_provider.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "taf/outcomes.h"
#include "taf/taf.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask::Automation {
namespace {

using Taf::TAF;

constexpr const char* TaskPrefix = "tsk_ftue_offline";

IServiceContext& Services() {
    const auto services = BraskTestHelper::Services();
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return *services;
}

Ref<IDefinitionDatabase> Definitions() {
    return Services().GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
}

Ref<TaskDefinitionData> TaskData(const String& taskDefinition) {
    const auto task = Definitions()->FindData<TaskDefinitionData>(taskDefinition);
    if (!task) throw InvalidOperationError("The first session has no task " + taskDefinition.Str());
    return task;
}

/// The task that the local player works on; empty outside the first session.
String CurrentTask() {
    const auto service = Services().TryGetServiceProvider<IFTUEService>();
    const auto ftue = service ? service.As<FTUEService>() : nullptr;
    const auto player = ftue ? ftue->FtuePlayer() : nullptr;
    return player && !player->InProgressTasks.empty() ? player->InProgressTasks.front()->Template : String("");
}

bool IsReady(const char* path) {
    const auto object = Engine::SceneObject::Find(path);
    return object && GameSideHandlers::IsSelectableReady(object);
}

/// What the helper does at a task of the script, by the task's template name. A task that is not here has no step;
/// a name here that no task has is a fault of the table, which `CheckSteps` reports before anything is played.
const Map<String, std::function<void()>>& Steps() {
    static const Map<String, std::function<void()>> steps = [] {
        Map<String, std::function<void()>> table;
        // The adviser greets the player before any map shows: the sector map is waited for once the greeting is
        // read.
        table.Set("tsk_ftue_offline_00_00_intro", [] {
            TAFBrask::WaitForNavStateEnter("SectorMap>SectorMapActive>DefaultSectorMap");
            TAFBrask::WaitUntilSectorIsReady();
        });
        table.Set("tsk_ftue_offline_00_03_enterActivityView", &FTUETestHelper::WaitForActivityView);
        // The squadron's arrival is told as a cinematic, the side's film plays over the sector, and the view jumps.
        table.Set("tsk_ftue_offline_00_04_triggerArrivalCinematic", [] { TAF::Sleep(12); });
        table.Set("tsk_ftue_offline_00_06_playVideo", &TAFBrask::SkipVideo);
        table.Set("tsk_ftue_offline_00_08_warpaway", [] { TAF::Sleep(4); });
        table.Set("tsk_ftue_offline_01_05_enterActivityView", &FTUETestHelper::WaitForActivityView);
        table.Set("tsk_ftue_offline_01_06_sendFleet", &FTUETestHelper::SendFleetStep);
        table.Set("tsk_ftue_offline_01_08_winBattle",
                  [] { TAFBrask::WaitForPanelLoaded("FTUE_VictoryThenDialogue_AvatarOnLeft"); });
        // The ally's rallies: the squadron joins the first, then the one that replaces it; the adviser's word at the
        // gathering point, and the rally's victory, are read while the view settles.
        table.Set("tsk_ftue_offline_02_04_joinRally", &FTUETestHelper::JoinRallyStep);
        table.Set("tsk_ftue_offline_03_04_joinRally", &FTUETestHelper::JoinRallyStep);
        table.Set("tsk_ftue_offline_03_08_arriveAtRally", [] { TAF::Sleep(3); });
        table.Set("tsk_ftue_offline_03_13_displayVictory", [] { TAF::Sleep(3); });
        table.Set("tsk_ftue_offline_04_02_baseCommand", [] {
            TAFBrask::WaitForNavStateEnter("SectorMap>SectorMapActive>DefaultSectorMap");
            TAFBrask::WaitForPanelLoaded("FTUE_BaseButtonHighlight_WithHeader");
            SectorTestHelper::WaitUntilSectorViewIsReady();
            TAF::Sleep(7);
        });
        table.Set("tsk_ftue_offline_04_05_gotoBase", [] {
            BaseTestHelper::WaitForBaseView();
            BraskTestHelper::WaitUntilCameraAnimation();
        });
        // Each slab that the adviser points at takes one kind alone, so its Select opens the kind's construction
        // card, where the player builds it.
        for (const char* slab : {"tsk_ftue_offline_06_01_selectChromiumSlab", "tsk_ftue_offline_08_01_selectSlab",
                                 "tsk_ftue_offline_09_01_selectSlab", "tsk_ftue_offline_10_01_selectSlab",
                                 "tsk_ftue_offline_11_01_selectSlab"}) {
            table.Set(slab, [task = String(slab)] { FTUETestHelper::BuildOnSlabStep(task); });
        }
        table.Set("tsk_ftue_offline_07_02_selectAsteroid", [] {
            TAFBrask::WaitForNavStateEnter("SectorMapActive>PoiInspection>PoiInspectionView");
            TAFBrask::WaitForPanelLoaded("POIInspectMenu");
        });
        table.Set("tsk_ftue_offline_07_04_enterActivityView", &FTUETestHelper::WaitForActivityView);
        table.Set("tsk_ftue_offline_07_05_sendFleet", &FTUETestHelper::SendFleetStep);
        table.Set("tsk_ftue_offline_12_01_miningComplete", [] { TAF::Sleep(3); });
        // The script opens the shipyard on the side's starfighter and leaves the count and the speed-up to the player.
        table.Set("tsk_ftue_offline_12_06_5ships", [] { FTUETestHelper::TrainUnitsStep(5); });
        table.Set("tsk_ftue_offline_13_03_rushTraining", &FTUETestHelper::RushTrainingStep);
        // The strike's rally takes a new fleet of the trained ships, which the adviser's page puts aboard.
        table.Set("tsk_ftue_offline_15_05_joinRally", &FTUETestHelper::JoinRallyCreateFleetStep);
        table.Set("tsk_ftue_offline_15_07_sendFleet", &FTUETestHelper::DeployFleet);
        // The adviser's word on the destroyed target, and on the conflict's phase, read while the view settles.
        table.Set("tsk_ftue_offline_16_09_displayVictory", [] { TAF::Sleep(7); });
        table.Set("tsk_ftue_offline_17_02_displayConflictVictory", [] { TAF::Sleep(4); });
        return table;
    }();
    return steps;
}

}  // namespace

void FTUETestHelper::CompleteFTUE(const String& userFactionId) {
    TAFBrask::WaitForNavStateEnter("Frontend>FTUE Intro");
    TAFBrask::WaitForNavStateEnter("FTUE Intro>FactionSelect>FactionSelectActive>Pre Select Video");
    TAFBrask::SkipVideo();
    TAFBrask::WaitForNavStateEnter("FTUE Intro>FactionSelect>FactionSelectActive>Initial Faction Selection");
    TAFBrask::WaitForPanelLoaded("FTUE_IntroDialogue");
    for (int click = 0; click < 4; ++click) TAFBrask::ClickButton("NextButton");
    TAFBrask::ClickButton(userFactionId == "Dominion" ? "SelectDominion" : "SelectCommonwealth");
    TAFBrask::WaitForPanelUnloaded("FTUE_IntroDialogue");

    auto tasks = TAF::Call<std::vector<String>>("the first session's tasks", &GetFTUETaskDefinitions);
    ReOrderEventList(tasks, "tsk_ftue_offline_13_02b_rushShips", "tsk_ftue_offline_13_02b_inventorySelect");
    ReOrderEventList(tasks, "tsk_ftue_offline_16_01b_rushFleet", "tsk_ftue_offline_16_01b_inventorySelect");
    CheckSteps(tasks);

    for (const String& name : tasks) {
        const String tutorial =
            TAF::Call<String>("the tutorial of " + name, [name] { return GetTutorialDefinitionsHistoryEvent(name); });
        if (!tutorial.IsNullOrEmpty()) TAFAdvanceTutorial(tutorial);
        const String dialogue =
            TAF::Call<String>("the dialogue of " + name, [name] { return GetDialogueHistoryEvent(name); });
        if (!dialogue.IsNullOrEmpty()) TAFAdvanceDialogue(dialogue);
        if (const auto* step = Steps().Find(name)) (*step)();
    }

    // The hand-over: the states and the base entered inside the first session are behind the test from here on, so
    // that a wait for the live base is not met by the first session's own.
    TAFBrask::WaitForNavStateEnter("FTUE End>FTUE Avatar Select");
    TAFBrask::WaitForPanelLoaded("FTUEAvatarSelectMenu");
    TAFBrask::ClickButton("NextButton");
    TAFBrask::WaitForPanelUnloaded("FTUEAvatarSelectMenu");
}

std::vector<String> FTUETestHelper::GetFTUETaskDefinitions() {
    return FTUETaskNames(*Definitions());
}

std::vector<String> FTUETestHelper::FTUETaskNames(const IDefinitionDatabase& definitions) {
    TemplateList templates;
    definitions.GetTemplatesWithData<TaskDefinitionData>(templates);
    std::vector<String> names;
    for (const auto& each : templates) {
        if (each && each->Name().Contains(TaskPrefix)) names.push_back(each->Name());
    }
    return names;
}

std::vector<String> FTUETestHelper::StepTaskNames() {
    std::vector<String> names;
    for (const auto& [name, step] : Steps()) names.push_back(name);
    return names;
}

void FTUETestHelper::CheckSteps(const std::vector<String>& tasks) {
    for (const String& name : StepTaskNames()) {
        if (std::ranges::find(tasks, name) == tasks.end()) {
            throw Taf::TestFailedException("The first session has no task " + name.Str() + " for the helper's step");
        }
    }
}

std::vector<String>& FTUETestHelper::ReOrderEventList(std::vector<String>& eventList, const String& event1,
                                                      const String& event2) {
    const auto indexOf = [&eventList](const String& event) {
        const auto found = std::ranges::find(eventList, event);
        if (found == eventList.end()) throw OutOfRangeError("The task list has no " + event.Str());
        return found - eventList.begin();
    };
    const auto first = indexOf(event1);
    (void)indexOf(event2);
    String moved = eventList[first];
    eventList.erase(eventList.begin() + first);
    eventList.insert(eventList.begin() + indexOf(event2), std::move(moved));
    return eventList;
}

String FTUETestHelper::GetTutorialDefinitionsHistoryEvent(const String& taskDefinition) {
    const auto task = TaskData(taskDefinition);
    if (task->Tutorial.IsNullOrEmpty()) return "";
    const auto tutorial = Definitions()->FindData<TutorialDefinitionData>(task->Tutorial);
    if (!tutorial) throw InvalidOperationError("The first session has no tutorial " + task->Tutorial.Str());
    return tutorial->HistoryEvent;
}

String FTUETestHelper::GetDialogueHistoryEvent(const String& taskDefinition) {
    const auto task = TaskData(taskDefinition);
    return task->Dialogue ? task->Dialogue->HistoryEvent : String("");
}

void FTUETestHelper::TAFAdvanceTutorial(const String& tutorialEvent) {
    const auto isShowing = [tutorialEvent] {
        return Services().GetProvider<ITutorialService>()->IsShowingTutorial(tutorialEvent);
    };
    // A page's panels load after the page begins; an advance before they show would pass over a page that nobody saw.
    const auto panels = TAF::Call<std::vector<String>>("the panels of " + tutorialEvent, [tutorialEvent] {
        TemplateList templates;
        Definitions()->GetTemplatesWithData<TutorialDefinitionData>(templates);
        std::vector<String> names;
        for (const auto& each : templates) {
            const auto tutorial = each ? each->Current<TutorialDefinitionData>() : nullptr;
            if (!tutorial || tutorial->HistoryEvent != tutorialEvent) continue;
            for (const auto* pages : {&tutorial->DominionPages, &tutorial->CommonwealthPages}) {
                for (const auto& page : *pages) {
                    if (page) names.insert(names.end(), page->Panels.begin(), page->Panels.end());
                }
            }
        }
        return names;
    });
    const auto pageShows = [panels] {
        const auto shown = Services().TryGetServiceProvider<IUIPanelService>();
        return panels.empty() || !shown ||
               std::ranges::any_of(panels, [&](const String& panel) { return shown->IsPanelDisplayed(panel.View()); });
    };
    TAF::PollUntil("showing " + tutorialEvent, isShowing);
    while (TAF::Call<bool>("still showing " + tutorialEvent, isShowing)) {
        TAF::PollUntil("a page of " + tutorialEvent, [pageShows, isShowing] { return pageShows() || !isShowing(); });
        TAF::Call("advance " + tutorialEvent, [tutorialEvent] {
            EngineLog::Info("Advancing " + tutorialEvent);
            Services().GetProvider<IUIActionRegistry>()->TriggerAction("AdvanceTutorial");
        });
        TAF::Sleep(1.0f);
    }
}

void FTUETestHelper::TAFAdvanceDialogue(const String& dialogueEvent) {
    const auto isShowing = [dialogueEvent] {
        const auto tasks = Services().EntityManager()->GetProcessor<TasksProcessor>();
        return DialogueDataProvider::ShowingDialogue() && tasks && !tasks->ActiveDialogue.empty() &&
               tasks->ActiveDialogue.front() && tasks->ActiveDialogue.front()->HistoryEvent == dialogueEvent;
    };
    TAF::PollUntil("showing " + dialogueEvent, isShowing);
    // A screen that opens over it may close the dialogue's panel for a moment; the dialogue stays queued until its
    // last line is read.
    const auto isQueued = [dialogueEvent] {
        const auto tasks = Services().EntityManager()->GetProcessor<TasksProcessor>();
        return tasks && std::ranges::any_of(tasks->ActiveDialogue, [&](const auto& dialogue) {
                   return dialogue && dialogue->HistoryEvent == dialogueEvent;
               });
    };
    while (TAF::Call<bool>("still reading " + dialogueEvent, isQueued)) {
        TAF::Call("advance " + dialogueEvent, [dialogueEvent, isShowing] {
            if (!isShowing()) return;
            EngineLog::Info("Advancing " + dialogueEvent);
            Services().GetProvider<IUIActionRegistry>()->TriggerAction("AdvanceDialogue");
        });
        TAF::Sleep(1.0f);
    }
}

bool FTUETestHelper::SetUnitConstructionCount(int numUnits) {
    const auto providers = Services().TryGetServiceProvider<IUIDataProvidingService>();
    const auto key = UIDataKey::CreateDataKey("UnitTraining.BuildShips.NumToTrain");
    const auto count = providers && key ? providers->TryGetModel<BoundedNumberModel>(*key) : nullptr;
    if (!count) return false;
    count->SetCurrentValue(Value(numUnits));
    return true;
}

void FTUETestHelper::WaitForActivityView() {
    TAFBrask::WaitForNavStateEnter("ActivityView>ActivityViewActive>Default");
    TAFBrask::WaitForPanelLoaded("ActivityViewBottomHud");
}

void FTUETestHelper::SendFleetStep() {
    TAFBrask::ClickButton("ActivityViewShipsMenu/ActionButtons/ProgressiveButton/btn_Tertiary_pfb");
    TAFBrask::WaitForNavStateEnter("ActivityView>ActivityViewActive>SendFleet");
    TAFBrask::ClickButton("SendButtonContainer/btn_Send");
    TAFBrask::WaitForNavStateEnter("ActivityView>ActivityViewActive>Default");
}

void FTUETestHelper::JoinRallyStep() {
    TAFBrask::WaitForPanelLoaded("RallyMenu");
    TAFBrask::ClickButton("RallyTemplate(Clone)/Buttons/JoinRally_VISBOUND/btn_primary(Clone)");
    TAFBrask::WaitForPanelLoaded("SendFleetMenu");
    TAF::Sleep(1);
    TAFBrask::ClickButton("FleetTemplate_VISBOUND/Buttons/btn_SelectFleetRally/btn_primary_and_icon(Clone)");
    TAFBrask::WaitForNavStateEnter("SectorMap>SectorMapActive>SectorFleetInspection");
    TAF::Sleep(1);
}

void FTUETestHelper::JoinRallyCreateFleetStep() {
    TAFBrask::WaitForPanelLoaded("RallyMenu");
    TAFBrask::ClickButton("RallyTemplate(Clone)/Buttons/JoinRally_VISBOUND/btn_primary(Clone)");
    TAFBrask::WaitForPanelLoaded("SendFleetMenu");
    TAF::Sleep(1);
    TAFBrask::ClickButton("FleetTemplate_VISBOUND/Buttons/CreateButtonContainer/btn_Create");
    TAFBrask::WaitForPanelLoaded("CreateFleetMenu");
    TAF::Sleep(1);
}

void FTUETestHelper::DeployFleet() {
    TAFBrask::WaitForGameEvent(GameEvent::UnitAdded);
    TAFBrask::ClickButton("FleetStats/Buttons/btn_Deploy_Rally/btn_primary_and_icon(Clone)");
    // The new fleet's screen goes; the fleets to send, which stayed loaded beneath it, show for a moment before the
    // script moves on to the rally's way, so they send no word of loading again.
    TAFBrask::WaitForPanelUnloaded("CreateFleetMenu");
    TAF::Sleep(2);
}

void FTUETestHelper::BuildOnSlabStep(const String& slabTask) {
    TAFBrask::WaitForPanelLoaded("BuildingUpgradeMenu");
    // The slab's task ends with its page; the construction is the task after it.
    const auto children = TAF::Call<std::vector<String>>("the task after " + slabTask,
                                                         [slabTask] { return TaskData(slabTask)->Children; });
    if (children.empty()) throw Taf::TestFailedException("The first session's " + slabTask.Str() + " leads nowhere");
    const String build = children.front();
    TAFBrask::ClickButton("ConstructionAvailableGroup/LayoutGroupRight/Build/VisibilityContainer/btn_Primary_pfb");
    // A construction this short is rushed for free, once: a second rush would find nothing upgrading.
    constexpr const char* Rush = "ConstructionAvailableGroup/LayoutGroupRight/Rush/VisibilityContainer/btn_Boost_pfb";
    auto rushed = std::make_shared<bool>(false);
    TAF::PollUntil("the construction of " + build, [slabTask, build, rushed] {
        if (!*rushed && IsReady(Rush)) *rushed = GameSideHandlers::HandleClickButton(Rush);
        const String task = CurrentTask();
        return task != slabTask && task != build;
    });
}

void FTUETestHelper::TrainUnitsStep(int numUnits) {
    TAF::PollUntil("the shipyard's order screen", [numUnits] { return SetUnitConstructionCount(numUnits); });
}

void FTUETestHelper::RushTrainingStep() {
    TAFBrask::ClickButton("UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton");
    TAFBrask::ClickButton("UnitTrainingMenu/Header/Queues/QueueRow(Clone)/Busy/SpeedUpButton");
    TAFBrask::WaitForNavStateEnter("Inventory Store");
    TAFBrask::ClickButton("InventoryMenu/Header/Items/Rows/ItemRow(Clone)");
    TAFBrask::ClickButton("InventoryMenu/Header/Selected/SelectedButtons/UseButton");
    // With more than one held, the store asks how many: one is enough.
    const String task = TAF::Call<String>("the task", &CurrentTask);
    TAF::PollUntil("the training is finished", [task] {
        if (IsReady("UseMultipleItemsMenu/Card/Buttons/UseXButton")) {
            GameSideHandlers::HandleClickButton("UseMultipleItemsMenu/Card/Buttons/UseXButton");
        }
        return CurrentTask() != task;
    });
}

}  // namespace Brask::Automation
