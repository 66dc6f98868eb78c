#include "automation/helpers/brask_test_helper.h"

#include "automation/game_side_handlers.h"
#include "automation/helpers/base_test_helper.h"
#include "automation/helpers/ftue_test_helper.h"
#include "automation/helpers/performance_test_helper.h"
#include "automation/taf_brask.h"
#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/world/camera_modes.h"
#include "contracts/world/camera_position_types.h"
#include "contracts/world/i_game_camera.h"
#include "core/crypto.h"
#include "core/global.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "network/settings/brask_server_settings.h"
#include "server_api/requests/i_debug_requests.h"
#include "services/game/inventory/i_inventory_service.h"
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

template <class T>
Ref<T> Service() {
    const auto services = ServiceContext();
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return services->GetProvider<T>();
}

}  // namespace

Ref<IServiceContext> BraskTestHelper::Services() {
    return ServiceContext();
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
    LoginSelectFaction(clearUserCache, skipFTUE, userFactionId, GenerateUserName(prefixToUse), prefixToUse);
}

void BraskTestHelper::AnswerFirstRunQuestions() {
    TAF::PollUntil("the login page", [agePicked = std::make_shared<bool>(false)] {
        const auto ready = [](const char* path) {
            const auto object = Engine::SceneObject::Find(path);
            return object && GameSideHandlers::IsSelectableReady(object);
        };
        // The login page, or for a device without an account the new account's first screen or the first session.
        if (ready("AnonymousButton") || ready("DominionButton") || InFirstSessionIntro()) return true;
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
    TAFBrask::ClickButton("btn_PlayerActions");
    TAFBrask::WaitForPanelLoaded("PlayerProfileMenu");
    TAFBrask::ClickButton("MoreButton");
    TAFBrask::WaitForNavStateEnter("More Hub");
    TAFBrask::WaitForPanelLoaded("MoreMenu");
    TAFBrask::ClickButton("MoreMenu/Buttons Container/Buttons/Logout");
    TAFBrask::WaitForNavStateEnter("RootNavigationState>Frontend>Splash Screen");
    TAFBrask::WaitForPanelUnloaded("MoreMenu");
    TAFBrask::WaitForPanelLoaded("LoginSelectTypeMenu");
    LoginSelectFaction(clearUserCache, disableFTUE, userFactionId, userName, prefixToUse);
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

std::vector<ItemWithAmountData> BraskTestHelper::GetModifications() {
    return TAF::Call<std::vector<ItemWithAmountData>>("the player's modifications", [] {
        const auto player = Service<ILocalPlayerService>();
        std::vector<ItemWithAmountData> mods;
        for (const auto& mod : Service<IInventoryService>()->GetModificationsInInventory(player->InventoryId())) {
            if (mod) mods.push_back({mod->Item, mod->Amount});
        }
        return mods;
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

void BraskTestHelper::SetDebugText(const String& text) {
    Taf::TAFCore::LogInfo("Debug text: " + text);
}

void BraskTestHelper::DetectAssetLeakage() {
    auto shorter = TAF::Timeout(TimeSpan::FromSeconds(20));
    TAF::PollUntil("no temporary content resources",
                   [] { return !Service<IAssetBundleManager>()->AreTemporaryResourcesAllocated(); });
}

}  // namespace Brask::Automation
