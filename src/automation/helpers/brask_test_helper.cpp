#include "automation/helpers/brask_test_helper.h"

#include "automation/game_side_handlers.h"
#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/ftue_test_helper.h"
#include "automation/helpers/performance_test_helper.h"
#include "automation/taf_brask.h"
#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/world/camera_modes.h"
#include "contracts/world/camera_position_types.h"
#include "contracts/world/i_game_camera.h"
#include "core/crypto.h"
#include "core/global.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "network/settings/brask_server_settings.h"
#include "processors/tasks/tasks_processor.h"
#include "screens/tasks/dialogue_data_provider.h"
#include "server_api/requests/i_debug_requests.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "states/stately/stately_state.h"
#include "taf/outcomes.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::TAF;

/// Written at each login on the test thread; the game thread reads it in the calls that the test waits for.
Ref<IServiceContext>& ServiceContext() {
    return Global<Ref<IServiceContext>, BraskTestHelper>::Get();
}

/// Game thread: the first session has begun, as a new account's start on a device without one.
bool InFirstSessionIntro() {
    return TAFBrask::PreviousNavStateName().Contains("FTUE Intro");
}

/// Game thread: the boot has gone on into the game, as it does for a device whose account the server knows.
bool InGame() {
    return TAFBrask::PreviousNavStateName().Contains("Main Game State");
}

template <class T>
Ref<T> Service() {
    const auto services = ServiceContext();
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return services->GetProvider<T>();
}

/// Where the game stands after a login: still on its way, or at rest on one of the maps.
enum class Landing { OnTheWay, Base, ElsewhereOnTheMap };

/// Game thread: at rest is a screen of the maps, the base's, the galaxy's or a sector's, that is not loading, with no
/// loading screen over it.
Landing CurrentLanding() {
    const auto services = ServiceContext();
    const auto navigation = services ? services->TryGetServiceProvider<INavigationService>() : nullptr;
    const auto transitions = services ? services->TryGetServiceProvider<ITransitionCoordinatorService>() : nullptr;
    if (!navigation || !transitions || transitions->IsAnyLoadingScreenActive()) return Landing::OnTheWay;
    const auto current = navigation->GetCurrentState(BraskNavigationConstants::BASE_NAVSPACE_ID);
    const String path = current ? TAFBrask::StatePathOf(current->Path().View()) : String("");
    if (!path.Contains("Game Active>Map>") || path.Contains("Loading")) return Landing::OnTheWay;
    return path.Contains("Game Active>Map>Base>") ? Landing::Base : Landing::ElsewhereOnTheMap;
}

}  // namespace

Ref<IServiceContext> BraskTestHelper::Services() {
    return ServiceContext();
}

void BraskTestHelper::SetServices(Ref<IServiceContext> services) {
    ServiceContext() = std::move(services);
}

void BraskTestHelper::Login(bool clearUserCache, bool skipFTUE, const String& userFactionId,
                            const String& prefixToUse) {
    PerformanceTestHelper::ReadMeasureFpsForSec();
    // The server that the client was started with, unless the run names another.
    String server = TAF::GetExternalVar("SERVER_URL");
    if (server.IsNullOrEmpty()) {
        server = TAF::Call<String>("the server address",
                                   [] { return BraskServerSettings::Instance().CurrentServerAddress(); });
    }
    TAF::LoadLevel("DevBootstrap");
    TAF::SetInputField("Add Server Environment/InputField", server);
    TAF::ClickButton("Add Server Environment/InputField/Text/Button");
    TAF::SelectDropDown("Server environment/Dropdown", server, false);
    if (!TAF::GetExternalVar("DISABLE_SSL").IsNull()) TAF::SetToggle("UseSecureRequestsToggle", false);
    TAF::SetToggle("SkipFTUEToggle", skipFTUE);
    TAFBrask::ClickButton("Button_DevBootstrap_Play");
    TAF::IncreaseTestTimeLimit(TimeSpan::FromSeconds(120));
    {
        auto longer = TAF::Timeout(Taf::TAFCore::Timeout() + TimeSpan::FromSeconds(120));
        AnswerFirstRunQuestions();
    }
    // The test's own user is chosen on the login page, so a device that went straight into the game with the account
    // of an earlier run logs out first. That account stays stored and the account list offers it again.
    if (TAF::Call<bool>("the game has begun", &InGame)) {
        ServiceContext() = TAFBrask::GetServiceContext();
        WaitForGameView();
        ReadGuidance();
        Logout();
    }
    LoginSelectFaction(clearUserCache, skipFTUE, userFactionId, GenerateUserName(prefixToUse), prefixToUse);
    // A returning account's game comes back where its last session ended; the tests start from the base. The first
    // session always hands over in the base.
    if (skipFTUE) GoToBaseFromLanding();
    ReadGuidanceAsTheTasksCome();
}

void BraskTestHelper::ReadGuidanceAsTheTasksCome() {
    // The first pinned task brings the tutorial about tasks in the frame after the tasks arrive, which is mostly
    // before the base shows and at times a moment after; a player reads it before touching the base.
    const auto tasksCame = [] {
        const auto tasks = ServiceContext()->EntityManager()->GetProcessor<TasksProcessor>();
        return tasks && tasks->NumInProgress() + tasks->NumCompleted() > 0;
    };
    for (int wait = 0; wait < 40 && !TAF::Call<bool>("the tasks have come", tasksCame); ++wait) TAF::Sleep(0.25f);
    TAF::Sleep(0.5f);
    ReadGuidance();
}

void BraskTestHelper::AnswerFirstRunQuestions() {
    TAF::PollUntil("the login page", [agePicked = std::make_shared<bool>(false)] {
        const auto ready = [](const char* path) {
            const auto object = Engine::SceneObject::Find(path);
            return object && GameSideHandlers::IsSelectableReady(object);
        };
        // The login page, or for a device without an account the new account's first screen or the first session,
        // or for one with an account the game.
        if (ready("AnonymousButton") || ready("DominionButton") || InFirstSessionIntro() || InGame()) return true;
        // An adult's answer: one step up from the starting age, then on, in a later frame.
        if (!*agePicked && ready("CoppaInput/Age/Older")) {
            *agePicked = GameSideHandlers::HandleClickButton("CoppaInput/Age/Older");
            return false;
        }
        if (*agePicked && ready("CoppaInput/SubmitAge")) {
            GameSideHandlers::HandleClickButton("CoppaInput/SubmitAge");
            return false;
        }
        for (const char* step : {"GenericMessageBox/Options/Option0", "LoginLegalMenu/Accept"}) {
            if (ready(step)) return GameSideHandlers::HandleClickButton(step), false;
        }
        return false;
    });
}

void BraskTestHelper::LoginSelectFaction(bool clearUserCache, bool skipFTUE, const String& userFactionId,
                                         const String& userName, const String& prefixToUse) {
    ServiceContext() = TAFBrask::GetServiceContext();
    TAF::PollUntil("the sign-in is ready", [] { return Service<IAuthService>()->IsReady(); });
    const bool newDevice = TAF::Call<bool>("a device without an account", [] {
        const auto object = Engine::SceneObject::Find("DominionButton");
        return object && GameSideHandlers::IsSelectableReady(object);
    });
    const bool intro = TAF::Call<bool>("the first session's intro", &InFirstSessionIntro);
    if (newDevice || intro) {
        // The boot flow has gone on to a new account by itself: the first session's, or with it skipped the
        // faction choice.
        if (!skipFTUE) return PlayFirstSession(userName, userFactionId);
        return CreateNewAccount(userName, userFactionId);
    }
    TAFBrask::WaitForGameEvent(GameEvent::LoginReady);
    TAFBrask::ClickButton("AnonymousButton");
    const bool hasAccounts =
        TAF::Call<bool>("stored accounts", [] { return Service<IAuthService>()->HasAccountData(); });
    if (hasAccounts) {
        TAFBrask::WaitForPanelLoaded("LoginMenu");
        if (clearUserCache || !skipFTUE) {
            TAFBrask::ClickButton("DebugToggleButton");
            TAFBrask::ClickButton("DebugClearCacheButton");
        }
    }
    if (!skipFTUE) return PlayFirstSession(userName, userFactionId);
    if (!TAFBrask::LoginAsOrCreateNewDialog(userName, prefixToUse)) CreateNewAccount(userName, userFactionId);
}

void BraskTestHelper::PlayFirstSession(const String& userName, const String& userFactionId) {
    FTUETestHelper::CompleteFTUE(userFactionId);
    EnterUserName(userName);
}

void BraskTestHelper::LogoutAndLogin(const String& userName, bool clearUserCache, bool disableFTUE,
                                     const String& userFactionId, const String& prefixToUse) {
    Logout();
    LoginSelectFaction(clearUserCache, disableFTUE, userFactionId, userName, prefixToUse);
    if (disableFTUE) GoToBaseFromLanding();
    // Back in the game once its loading screen is gone: until then the loading screen takes the taps that the
    // caller's next step makes on the HUD.
    BaseTestHelper::WaitForBaseView();
}

void BraskTestHelper::Logout() {
    TAFBrask::ClickButton("btn_PlayerActions");
    TAFBrask::WaitForPanelLoaded("PlayerProfileMenu");
    TAFBrask::ClickButton("MoreButton");
    TAFBrask::WaitForNavStateEnter("More Hub");
    TAFBrask::WaitForPanelLoaded("MoreMenu");
    // What the game reported of the session that ends says nothing of the next one, whose waits would otherwise take
    // a state or panel of this one.
    for (const char* report :
         {TAFBrask::MsgNavStateEnter, TAFBrask::MsgPanelLoaded, TAFBrask::MsgPanelUnloaded, TAFBrask::MsgGameEvent}) {
        while (Taf::TAFCore::ReceiveNonBlock(report)) {
        }
    }
    TAFBrask::ClickButton("MoreMenu/Buttons Container/Buttons/Logout");
    // The game asks before it logs out.
    ClickGenericMessageBoxOkay();
    TAFBrask::WaitForNavStateEnter("RootNavigationState>Frontend>Splash Screen");
    TAFBrask::WaitForPanelUnloaded("MoreMenu");
    TAFBrask::WaitForPanelLoaded("LoginSelectTypeMenu");
}

void BraskTestHelper::ReadGuidance() {
    const auto advance = [] {
        const char* action = Service<ITutorialService>()->IsShowingTutorial() ? "AdvanceTutorial"
                             : DialogueDataProvider::ShowingDialogue()        ? "AdvanceDialogue"
                                                                              : nullptr;
        if (action) Service<IUIActionRegistry>()->TriggerAction(action);
        return action != nullptr;
    };
    // One page a step, with time for the next to show.
    while (TAF::Call<bool>("advance the guidance", advance)) TAF::Sleep(0.5f);
}

void BraskTestHelper::CreateNewAccount(const String& userName, const String& userFactionId) {
    TAFBrask::WaitForPanelLoaded("PlayerFactionSelectMenu");
    TAFBrask::ClickButton(userFactionId == "Dominion" ? "DominionButton" : "CommonwealthButton");
    TAFBrask::WaitForPanelLoaded("PlayerAvatarSelectMenu");
    TAFBrask::ClickButton("NextButton");
    EnterUserName(userName);
}

void BraskTestHelper::EnterUserName(const String& userName) {
    TAFBrask::WaitForPanelLoaded("PlayerNameSelectMenu");
    TAF::SetInputField("Name/InputField", userName);
    TAFBrask::ClickButton("NextButtonContainer");
}

void BraskTestHelper::WaitForLoginView() {
    BaseTestHelper::WaitForBaseView();
    WaitUntilCameraAnimation();
}

bool BraskTestHelper::WaitForGameView() {
    // The loading of a returning account's game, its definitions and its first screen, may take long.
    auto longer = TAF::Timeout(Taf::TAFCore::Timeout() + TimeSpan::FromSeconds(120));
    const auto landing = std::make_shared<Landing>(Landing::OnTheWay);
    TAF::PollUntil("the game at rest on a map",
                   [landing] { return (*landing = CurrentLanding()) != Landing::OnTheWay; });
    return *landing == Landing::Base;
}

void BraskTestHelper::GoToBaseFromLanding() {
    // Only the press: the caller's wait for the base view takes the base's arrival, whichever way it came.
    if (!WaitForGameView()) TAFBrask::ClickButton("NavButton_Base");
}

void BraskTestHelper::WaitUntilCameraAnimation() {
    TAF::PollUntil("the camera is at rest", [] {
        const auto camera = IGameCamera::Active();
        const auto touch = camera ? camera->GetTouchCamera() : nullptr;
        return touch && !touch->IsAnimating();
    });
}

String BraskTestHelper::GenerateUserName(const String& prefixToUse) {
    const String name = prefixToUse + Replace(NewGuid().View(), "-", "");
    return name.Substring(0, 16);
}

String BraskTestHelper::GetUserDisplayName() {
    return TAF::Call<String>("the player's name", [] { return Service<ILocalPlayerService>()->PlayerName(); });
}

void BraskTestHelper::ClickGenericMessageBoxOkay() {
    TAFBrask::ClickButton("GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral");
}

void BraskTestHelper::CloseGenericMessageBox() {
    TAFBrask::ClickButton("GenericMessageBox_Styled(Clone)/TitleBar/CloseButton/btn_close(Clone)");
}

void BraskTestHelper::ClickUnstyledGenericMessageBoxOkay() {
    TAFBrask::ClickButton("GenericMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb");
}

void BraskTestHelper::CloseUnstyledGenericMessageBox() {
    TAFBrask::ClickButton("GenericMessageBox(Clone)/TitleBar/CloseButton/btn_CloseButton_pfb");
}

void BraskTestHelper::ClickRememberPrefMessageBoxOkay() {
    TAFBrask::ClickButton("RememberPrefMessageBox(Clone)/ButtonLayoutGroup/FirstButton/btn_TextButton_pfb");
}

void BraskTestHelper::CloseRememberPrefMessageBox() {
    TAFBrask::ClickButton("RememberPrefMessageBox(Clone)/TitleBar/CloseButton/btn_CloseButton_pfb");
}

void BraskTestHelper::EnsureItemCounts(const std::vector<ItemWithAmountData>& itemAmounts) {
    for (const auto& item : itemAmounts) EnsureItemCount(item.Item, item.Amount);
}

void BraskTestHelper::EnsureItemCount(const String& itemName, int64_t count) {
    const int64_t granted = TAF::Call<int64_t>("grant " + itemName, [itemName, count] {
        const int64_t current = GetItemCountImpl(itemName);
        if (current >= count) return int64_t{0};
        Service<IDebugRequests>()->GrantItem(itemName, count - current);
        return count - current;
    });
    if (granted > 0) {
        TAF::PollUntil("at least " + std::to_string(count) + " " + itemName.Str(),
                       [itemName, count] { return GetItemCountImpl(itemName) >= count; });
    }
}

void BraskTestHelper::EnsureItemCountLessThan(const String& itemName, int64_t count) {
    const int64_t removed = TAF::Call<int64_t>("remove " + itemName, [itemName, count] {
        const int64_t current = GetItemCountImpl(itemName);
        if (current <= count) return int64_t{0};
        Service<IDebugRequests>()->RemoveItem(itemName, current - count);
        return current - count;
    });
    if (removed > 0) {
        TAF::PollUntil("at most " + std::to_string(count) + " " + itemName.Str(),
                       [itemName, count] { return GetItemCountImpl(itemName) <= count; });
    }
}

int64_t BraskTestHelper::GetItemCountImpl(const String& itemName) {
    const auto player = Service<ILocalPlayerService>();
    return Service<IInventoryService>()->GetItemCount(player->InventoryId(), itemName.View());
}

namespace {

/// Game thread: one kind of the local player's stacks, as the inventory service reads it, each with its count.
std::vector<ItemWithAmountData> LocalPlayerAmounts(ItemAmounts (IInventoryService::*read)(const EntityId&) const) {
    const auto player = Service<ILocalPlayerService>();
    std::vector<ItemWithAmountData> amounts;
    for (const auto& stack : ((*Service<IInventoryService>()).*read)(player->InventoryId())) {
        if (stack) amounts.push_back({stack->Item, stack->Amount});
    }
    return amounts;
}

}  // namespace

std::vector<ItemWithAmountData> BraskTestHelper::GetUnits() {
    return TAF::Call<std::vector<ItemWithAmountData>>(
        "the player's units", [] { return LocalPlayerAmounts(&IInventoryService::GetUnitsInInventory); });
}

std::vector<ItemWithAmountData> BraskTestHelper::GetModifications() {
    return TAF::Call<std::vector<ItemWithAmountData>>("the player's modifications", [] {
        return LocalPlayerAmounts(&IInventoryService::GetModificationsInInventory);
    });
}

Ref<EntityTemplate> BraskTestHelper::GetEntityTemplate(const String& templateName) {
    return Service<IDefinitionDatabaseService>()->DefinitionDatabase()->TryGetDefinition(templateName);
}

Ref<EntityManager> BraskTestHelper::GameEntityManager() {
    const auto services = ServiceContext();
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return services->EntityManager();
}

namespace {

Ref<ITouchCamera> ActiveTouchCamera() {
    const auto camera = IGameCamera::Active();
    const auto touch = camera ? camera->GetTouchCamera() : nullptr;
    if (!touch) throw InvalidOperationError("No world camera is active");
    return touch;
}

}  // namespace

void BraskTestHelper::SetUpCamera(const Vector3& position, float rotation, float tilt, float zoom) {
    TAF::Call("set up the camera", [=] {
        const auto touch = ActiveTouchCamera();
        const float fov = touch->Settings() ? touch->Settings()->Fov : CameraPositionData().Fov;
        touch->CutTo({.Zoom = zoom, .Rotation = rotation, .Tilt = tilt, .Fov = fov, .Position = position},
                     CameraModes::Idle);
    });
}

CameraData BraskTestHelper::GetCurrentCameraProperties() {
    return TAF::Call<CameraData>("the camera's pose", [] {
        const auto mode = ActiveTouchCamera()->CurrentCameraMode();
        if (!mode) throw InvalidOperationError("The world camera has no mode");
        return mode->CurrentData();
    });
}

void BraskTestHelper::SetDebugText(const String& /*text*/) {}

void BraskTestHelper::DetectAssetLeakage() {
    auto shorter = TAF::Timeout(TimeSpan::FromSeconds(20));
    TAF::PollUntil("no temporary content resources",
                   [] { return !Service<IAssetBundleManager>()->AreTemporaryResourcesAllocated(); });
}

}  // namespace Brask::Automation
