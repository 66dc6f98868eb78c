/*
 * Drives the commander screens the way a player would, by clicking controls by path and waiting
 * for panels or navigation states, and reads the screen's models to check the effect. The skill
 * tree test and the back button test reach the skills through a fleet's commander card, while the
 * academy test starts from a building in the base. The first two share the static steps of
 * CommanderExpertiseTest, in the order reset, ensure points, click a node. A tree's index in the
 * "Expertise" list is the key that ties those steps together. Missing services, models or trees
 * raise errors, so a broken screen ends the test with a message that names what is absent.
 */
#include "automation/suites/commander_menu_tests.h"

#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/helpers/fleet_test_helper.h"
#include "automation/helpers/galaxy_test_helper.h"
#include "automation/helpers/sector_test_helper.h"
#include "automation/taf_brask.h"
#include "contracts/services/i_local_player_service.h"
#include "core/format.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/skill_tree_model.h"
#include "server_api/requests/i_debug_requests.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/ui/screen_selections.h"
#include "taf/taf.h"

namespace Brask::Automation {
namespace {

using Taf::TAF;

// The services are fetched anew on each call and not kept, so a call made after another login
// works with what the helper holds then. Before a login the helper has none, and the error says so
// instead of a null dereference.
template <class T>
Ref<T> Service() {
    const auto services = BraskTestHelper::Services();
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return services->GetProvider<T>();
}

/// A model of the commander screen, under "EntityStoreCommander".
template <class T>
Ref<T> CommanderModel(const char* subKey) {
    // The key has two levels: the commander store as the main key and the model's name as its sub
    // key. "Expertise" and "AvailableSkillPoints" are the two sub keys used here.
    UIDataKey key(String("EntityStoreCommander"));
    key.SubKey = std::make_shared<UIDataKey>(String(subKey));
    const auto model = Service<IUIDataProvidingService>()->TryGetModel<T>(key);
    if (!model) throw InvalidOperationError(Format("The commander screen shows no {0}", String(subKey)).Str());
    return model;
}

// The list is looked up again on every call, so a poll sees the current model and not one kept
// from before a reset. An item that is not a skill tree model comes out of the cast as null and is
// reported with its index.
Ref<SkillTreeModel> SkillTree(int32_t index) {
    const auto trees = CommanderModel<ListModelCollection>("Expertise");
    const auto tree = trees->Item(index).As<SkillTreeModel>();
    if (!tree) throw OutOfRangeError(Format("The commander has no skill tree {0}", index).Str());
    return tree;
}

// Throws on an empty id, so that no server request goes out for a commander that is not there.
EntityId Commander() {
    const EntityId commander = Service<IEntityStoreService>()->RetrieveEntity("Commander");
    if (commander.IsEmpty()) throw InvalidOperationError("No commander is shown");
    return commander;
}

// The base view alone is not enough to go on: the camera animation has to end as well before the
// tests start to navigate.
void Login() {
    BraskTestHelper::Login(false, true, "Dominion", TAFBrask::UsernamePrefix);
    BaseTestHelper::WaitForBaseView();
    BraskTestHelper::WaitUntilCameraAnimation();
}

// The sector comes first, because the planet is a node entered from within it.
void OpenHomeCapital() {
    SectorTestHelper::EnterSector(SectorTestHelper::GetPlayerHomeSector());
    SectorTestHelper::EnterSpaceNode(SectorTestHelper::GetCapitalPlanet());
}

// Expects the commander's details to be opening already; both tests that call it click a
// commander's portrait button just before.
void OpenSkillsFromCommanderDetails() {
    TAFBrask::WaitForPanelLoaded("CommanderDetailsMenu");
    TAFBrask::ClickButton("CommanderDetailsMenu/Content/CommanderProfile/btn_Neutral_pfb");
    TAFBrask::WaitForPanelLoaded("SkillsMenu");
}

}  // namespace

void CommanderExpertiseTest::DescribeTests(Taf::SuiteTable<CommanderExpertiseTest>& table) {
    table.Test("CommanderSkillTreeMenu", &CommanderExpertiseTest::CommanderSkillTreeMenu,
               {.Tags = {{"SkillTree"}}, .TestTimeLimitMinutes = 9});
}

void CommanderAcademyMenuTest::DescribeTests(Taf::SuiteTable<CommanderAcademyMenuTest>& table) {
    table.Test("CommanderAcademyMenu", &CommanderAcademyMenuTest::CommanderAcademyMenu, {.TestTimeLimitMinutes = 14});
}

void BackButtonTest::DescribeTests(Taf::SuiteTable<BackButtonTest>& table) {
    table.Test("CommanderSkillTreeMenuBackButton", &BackButtonTest::CommanderSkillTreeMenuBackButton,
               {.Tags = {{"Hidden"}}, .TestTimeLimitMinutes = 1});
}

void CommanderExpertiseTest::ResetCommanderSkillTree(const String& skillTreeName) {
    // The name is captured by value, so the closure holds its own copy. The call only sends the
    // request; callers follow it with WaitForSkillTreeToHavePointValue to see the points reach the
    // model.
    TAF::Call("reset the skill tree " + skillTreeName, [skillTreeName] {
        Service<IPlayerRequestService>()->ResetCommanderExpertise(Commander(), skillTreeName);
    });
}

void CommanderExpertiseTest::WaitForSkillTreeToHavePointValue(int32_t index, int32_t pointValue) {
    // Waits for exactly this value, not for at least this value, so the tree must start from a
    // known count.
    TAF::PollUntil(Format("skill tree {0} has {1} points spent", index, pointValue),
                   [index, pointValue] { return GetSkillTreePointValue(index) == pointValue; });
}

int32_t CommanderExpertiseTest::GetSkillTreePointValue(int32_t index) {
    // Makes no TAF::Call of its own, which lets the poll above use it directly as its condition.
    return SkillTree(index)->SkillPointsValue();
}

String CommanderExpertiseTest::FindFirstNodeWithBlockedStatus(int32_t treeIndex, bool blockedStatus) {
    return TAF::Call<String>("the first node that is blocked or open", [treeIndex, blockedStatus] {
        // Null nodes are passed over. The template name is returned and not the map's key, since
        // ClickNode builds a control path from it.
        for (const auto& [name, node] : SkillTree(treeIndex)->NodeModels()) {
            if (node && node->Blocked() == blockedStatus) return node->TemplateName();
        }
        return String("");
    });
}

std::vector<CommanderExpertiseTest::SkillTreeRecord> CommanderExpertiseTest::ReadSkillTrees() {
    return TAF::Call<std::vector<SkillTreeRecord>>("the skill trees", [] {
        const auto trees = CommanderModel<ListModelCollection>("Expertise");
        std::vector<SkillTreeRecord> records;
        // Records are added in index order, so a record's position in the result is also the index
        // that SkillTree takes. ResetSpentTrees relies on this.
        for (int32_t index = 0; index < trees->Count(); ++index) {
            const auto tree = SkillTree(index);
            // A tree whose "UiPrefab" model is absent or not a string still gets a record, with an
            // empty name, so that the positions stay aligned.
            const auto prefab = tree->GetModel("UiPrefab").As<StringModel>();
            records.push_back(
                {tree->TemplateName(), prefab ? prefab->AsString() : String(""), tree->SkillPointsValue()});
        }
        return records;
    });
}

void CommanderExpertiseTest::ResetSpentTrees() {
    const auto records = ReadSkillTrees();
    // Going backwards leaves the first tree's tab open at the end, which is the tree that
    // ClickNode and the point checks use. With three trees the order is 2, 1, 0.
    for (int32_t index = CountOf(records) - 1; index >= 0; --index) {
        const auto& record = records[static_cast<size_t>(index)];
        TAFBrask::ClickButton("TAFSkillTab_" + record.UiPrefab + "/Unselected/btn_TabSkillTree1");
        const String shown = record.UiPrefab + "(Clone)";
        TAF::PollUntil("the tree " + shown + " shows",
                       [shown] { return bool(Engine::SceneObject::Find(shown.View())); });
        // The points come from the records read before the loop. An untouched tree is only shown,
        // without a request to the server.
        if (record.SkillPoints > 0) {
            ResetCommanderSkillTree(record.Name);
            WaitForSkillTreeToHavePointValue(index, 0);
        }
    }
}

// Tops up to 3 and no further: with 1 point available it asks for 2 more, with 3 or more it
// returns at once. It runs after the resets, so points given back can count before any are added.
void CommanderExpertiseTest::EnsureSkillPoints() {
    const int32_t available = TAF::Call<int32_t>(
        "the commander's skill points", [] { return CommanderModel<PrimitiveModel>("AvailableSkillPoints")->AsInt(); });
    if (available > 2) return;
    TAF::Call("add skill points", [available] {
        Service<IDebugRequests>()->AddCommanderSkillPoints(Service<ILocalPlayerService>()->LocalPlayerId(), Commander(),
                                                           3 - available);
    });
}

void CommanderExpertiseTest::ClickNode(bool blockedStatus) {
    const String node = FindFirstNodeWithBlockedStatus(0, blockedStatus);
    const auto records = ReadSkillTrees();
    if (records.empty()) throw InvalidOperationError("The commander has no skill tree");
    TAFBrask::ClickButton(records.front().Name + "(Clone)/" + node);
    TAFBrask::WaitForPanelLoaded("SkillNodeSelect");
}

void CommanderExpertiseTest::CommanderSkillTreeMenu() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    FleetTestHelper::EnableDevRushFleets(true);
    FleetTestHelper::RecallActiveFleets();
    OpenHomeCapital();
    FleetTestHelper::OpenSendFleetMenu();
    TAFBrask::ClickButton("FleetCell/FleetCard_pfb/Portrait/SelectCommanderButton_VISBOUND");
    OpenSkillsFromCommanderDetails();
    // The later wait for exactly 1 point needs the first tree at 0. If 2 points were still spent
    // there, one more would make 3 and the wait would never be met.
    ResetSpentTrees();
    EnsureSkillPoints();

    // A blocked node is opened and closed without pressing its primary button, so no point is
    // spent before the open node's turn.
    ClickNode(true);
    TAFBrask::ClickButton("SkillNodeSelect/btn_Close");
    TAFBrask::WaitForPanelUnloaded("SkillNodeSelect");

    // The open node's primary button spends the point; the wait after closing confirms it in the
    // first tree's model, not just on the screen.
    ClickNode(false);
    TAFBrask::ClickButton("SkillNodeSelect/BodyContainer/btn_Primary_pfb");
    TAFBrask::ClickButton("SkillNodeSelect/btn_Close");
    WaitForSkillTreeToHavePointValue(0, 1);

    // Gives the point back, so the commander leaves the test with the first tree at 0 again.
    ResetCommanderSkillTree(ReadSkillTrees().front().Name);
    WaitForSkillTreeToHavePointValue(0, 0);

    FleetTestHelper::CloseSendFleetMenu();
    TAFBrask::ClickButton("SkillsMenu/TitleBar/Header/header_title(Clone)/Closebutton");
    SectorTestHelper::ExitSpaceNode();
    BraskTestHelper::DetectAssetLeakage();
}

void BackButtonTest::CommanderSkillTreeMenuBackButton() {
    Login();
    GalaxyTestHelper::BackToGalaxyView();
    OpenHomeCapital();
    TAFBrask::ClickButton("ActivityViewBottomHud/ActionButtons/ProgressiveButton/btn_Primary_pfb_postFTUE");
    TAFBrask::WaitForNavStateEnter("ActivityView>ActivityViewActive>SendFleet");
    TAFBrask::WaitForPanelLoaded("SendFleetMenu");
    TAFBrask::ClickButton("FleetCell/FleetCard_pfb/Portrait/SelectCommanderButton");
    OpenSkillsFromCommanderDetails();
    CommanderExpertiseTest::ResetSpentTrees();
    CommanderExpertiseTest::EnsureSkillPoints();
    // Leaves the node's panel open on purpose for the presses: the first one starts from there.
    CommanderExpertiseTest::ClickNode(true);

    // Six presses; the third has no state of its own to wait for.
    const char* const states[] = {
        "Globally Accessible Menus>Commander Details>Expertise>SkillTrees",
        "Globally Accessible Menus>Commander Details>Buff List",
        nullptr,
        "Base Layer>RootNavigationState>Main Game State>Game "
        "Active>Map>SectorMap>ActivityView>ActivityViewActive>Default",
        "Base Layer>RootNavigationState>Main Game State>Game Active>Map>SectorMap>SectorMapActive>DefaultSectorMap",
        "Base Layer>RootNavigationState>Main Game State>Game Active>Map>GalaxyMap>GalaxyMapActive>GalaxyDefault",
    };
    // The pause before each press is 1 second, and 2 before the last, when press + 1 is 6. A null
    // state skips the wait, so after the third press only the next pause separates it from the
    // fourth.
    for (size_t press = 0; press < std::size(states); ++press) {
        TAF::Sleep(press + 1 == std::size(states) ? 2.0f : 1.0f);
        TAFBrask::ClickAndroidBackButton();
        if (states[press]) TAFBrask::WaitForNavStateEnter(states[press]);
    }
}

// Ends when the building's menu is gone. It does not wait for the commander list, so each caller
// does that before clicking in it.
void CommanderAcademyMenuTest::OpenAcademy() {
    BaseTestHelper::SelectBuilding("Cantina");
    TAFBrask::ClickButton("CommandersButton/btn_SelectBuildingCircle_Secondary_pfb");
    TAFBrask::WaitForNavStateEnter("Base>BaseActive>CommanderManagement");
    TAFBrask::WaitForPanelUnloaded("BuildingSelectMenu");
}

void CommanderAcademyMenuTest::CommanderAcademyMenu() {
    Login();
    BaseTestHelper::RemoveCheatBuildings();
    BaseTestHelper::EnsureHeadquartersLevel(3);
    // The upgrades bring a dialogue of the player's tasks, which stands over the base until it is read, as a player
    // reads it before the academy takes taps.
    BraskTestHelper::ReadGuidance();

    // Each screen: shown, left by its control, gone.
    const auto through = [](std::initializer_list<std::pair<const char*, const char*>> screens) {
        // Waiting for each panel to unload keeps the next click from landing on a screen that is
        // still closing.
        for (const auto& [panel, control] : screens) {
            TAFBrask::WaitForPanelLoaded(panel);
            TAFBrask::ClickButton(control);
            TAFBrask::WaitForPanelUnloaded(panel);
        }
    };
    OpenAcademy();
    TAFBrask::WaitForPanelLoaded("CommanderListMenu");
    // The list is not expected to unload here, so this step stays out of the helper above; the
    // list is closed by its own button once the details are gone.
    TAFBrask::ClickButton("TAFCommanderListSlot_0/ButtonContainer/ViewUpgradeButtons/UpgradeButton");
    // The details appear twice, because going back from the skills returns to them before they are
    // closed.
    through({{"CommanderDetailsMenu", "CommanderDetailsMenu/Content/CommanderProfile/btn_Neutral_pfb"},
             {"SkillsMenu", "SkillsMenu/TitleBar/Header/header_title(Clone)/BackButton"},
             {"CommanderDetailsMenu", "TitleContainer/Title/Close"}});
    TAFBrask::ClickButton("CommanderListMenu/TitleBar/btn_Close");
    TAFBrask::WaitForPanelUnloaded("CommanderListMenu");
    // Clears the building's selection, so that the second visit can select it afresh.
    TAFBrask::TapDeselect();

    OpenAcademy();
    // On this visit the recruit button does replace the list, so the list can go through the same
    // shown, left, gone steps.
    through({{"CommanderListMenu", "TAFCommanderListSlot_1/ButtonContainer/RecruitButton"},
             {"RecruitCommanderMenu", "RecruitCommanderMenu/TitleBar/btn_Back"}});
    BraskTestHelper::DetectAssetLeakage();
}

}  // namespace Brask::Automation
