/*
 * Remembers for each player the main screen last entered and opens it again on request. A recorder
 * attached to a screen's state supplies the transition and properties, adds a camera pose if asked
 * to, and passes the record on to be stored. Nothing is cached between calls: each change loads
 * the whole file, alters one player's entry and writes everything back. Recovery takes the entry
 * out of the file, then puts its properties and camera pose in place before it requests the
 * transition.
 */
#include "navigation/recoverable_state.h"

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/world/i_camera_service.h"
#include "contracts/world/i_game_camera.h"
#include "core/fields.h"
#include "foundation/logging/log.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/service_context.h"
#include "navigation/game_view_state_data_util.h"
#include "network/view/i_view_service.h"

namespace Brask {
namespace {

void Write(const RecoverableStateDataContainer& container) {
    if (container.PlayeRecoverableStateData.empty()) {
        PersistentData::Delete(RecoverableStateUtility::RECOVERABLE_STATE_FILE);
        return;
    }
    PersistentData::Write(RecoverableStateUtility::RECOVERABLE_STATE_FILE, container);
}

Ref<RecoverableStateData> Record(String transition) {
    auto data = Make<RecoverableStateData>();
    data->StateTransitionName = std::move(transition);
    return data;
}

/// The sector map's record: the subscribed sector and how it was looked at.
Ref<RecoverableStateData> SectorRecord(IServiceContext& services, GameViewStateDataUtil::SectorFocus focus) {
    auto data = Record("enter_sector_map");
    const auto view = services.TryGetServiceProvider<IViewService>();
    auto sector = Make<Property>("Sector", PropertyType::String);
    // Without a view service the sector is recorded as an empty string; the record is still made.
    sector->Set(view ? view->SubscribedSectorId() : String());
    auto sectorFocus = Make<Property>("SectorFocus", PropertyType::Object);
    sectorFocus->Set(focus);
    data->Properties = {sector, sectorFocus};
    return data;
}

/// JSON keeps an enumeration as its member's name; the sector map injects "SectorFocus" into a field of that
/// enumeration, so such a name is made the member again.
void RestoreSectorFocus(RecoverableStateDataContainer& container) {
    using Focus = GameViewStateDataUtil::SectorFocus;
    // Covers the records of all players, since a later write saves the whole container. A text
    // "SectorFocus.Overview" has its dot at index 11, so 12 characters are dropped and "Overview"
    // is looked up among the members. A text without a dot is compared whole, and one that matches
    // no member stays text.
    for (const auto& [player, record] : container.PlayeRecoverableStateData) {
        if (!record) continue;
        for (const auto& property : record->Properties) {
            // Selection goes by type, not by property name: "Sector" is a String property and is
            // passed over.
            if (!property || property->Type() != PropertyType::Object) continue;
            // Kept in a local because the name compared below is a view of this text, and the
            // member loop goes on comparing after Set has replaced the property's value.
            const Value value = property->AsObject();
            const auto text = value.TryAs<String>();
            if (!text) continue;
            std::string_view name = text->View();
            if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
            for (const auto& member : DescribeEnum(Focus()).Members()) {
                if (member.Name == name) property->Set(static_cast<Focus>(member.Value));
            }
        }
    }
}

}  // namespace

void RecoverableStateData::Describe(Fields<RecoverableStateData>& fields) {
    fields.Add("StateTransitionName", &RecoverableStateData::StateTransitionName)
        .Add("SceneName", &RecoverableStateData::SceneName)
        .Add("Properties", &RecoverableStateData::Properties)
        .Add("CameraPositionData", &RecoverableStateData::CameraPositionData);
}

void RecoverableStateDataContainer::Describe(Fields<RecoverableStateDataContainer>& fields) {
    fields.Add("PlayeRecoverableStateData", &RecoverableStateDataContainer::PlayeRecoverableStateData);
}

void RecoverableStateUtility::RecordState(IServiceContext& services, const String& playerId,
                                          const Ref<RecoverableStateData>& data) {
    const auto auth = services.TryGetServiceProvider<IAuthService>();
    // A missing auth service counts as not being in the first session. Each of these early returns
    // leaves a record already stored as it was.
    if ((auth && auth->IsCurrentUserInFTUE()) || playerId.IsNullOrEmpty() || !data) return;
    const auto container = GetRecoverableStateDataContainer();
    // One record per player: the new one replaces the old one whole, including any camera pose it
    // had.
    container->PlayeRecoverableStateData.Set(playerId, data);
    Write(*container);
}

void RecoverableStateUtility::ClearState(const String& playerId) {
    const auto container = GetRecoverableStateDataContainer();
    // With no entry for the player the file is left untouched.
    if (!container->PlayeRecoverableStateData.Remove(playerId)) return;
    Write(*container);
}

Ref<RecoverableStateDataContainer> RecoverableStateUtility::GetRecoverableStateDataContainer() {
    Ref<RecoverableStateDataContainer> container;
    try {
        PersistentData::Load(RECOVERABLE_STATE_FILE, container);
    } catch (const Error& error) {
        // An unreadable record is no reason to stop a start: it reads as none, and the next record replaces it.
        Log::Warning(LogGroups::Brask, "The recorded screen cannot be read: {0}", error.Message());
        container = nullptr;
    }
    // Callers use the result without a null check, so a missing file and a failed read both have
    // to end in an empty container.
    if (!container) return Make<RecoverableStateDataContainer>();
    RestoreSectorFocus(*container);
    return container;
}

bool RecoverableStateUtility::HasRecoverableState(const String& playerId) {
    return GetRecoverableStateDataContainer()->PlayeRecoverableStateData.Contains(playerId);
}

bool RecoverableStateUtility::RecoverState(IServiceContext& services, const String& playerId) {
    const auto container = GetRecoverableStateDataContainer();
    const auto data = container->PlayeRecoverableStateData.GetOrDefault(playerId);
    if (!data) return false;
    // Cleared before the replay, so a replay that fails is not repeated at the next start, and a
    // record made by the screen being entered is not deleted afterwards. The local reference keeps
    // the data alive.
    ClearState(playerId);
    const auto navigation = services.GetProvider<INavigationService>();
    // Properties and camera pose go in ahead of the navigation request, because the state it
    // enters reads them.
    for (const auto& property : data->Properties) {
        if (property) navigation->PropertyBlock()->AddProperty(property);
    }
    if (data->CameraPositionData) {
        if (const auto cameras = services.TryGetServiceProvider<ICameraService>())
            cameras->RecordCameraData(data->SceneName, *data->CameraPositionData);
    }
    navigation->HandleNavigationRequest(data->StateTransitionName);
    return true;
}

void RecoverableStateRecorder::Describe(Fields<RecoverableStateRecorder>& fields) {
    fields.Base<StatelyBehaviour>().Add("RememberCameraPosition", &RecoverableStateRecorder::RememberCameraPosition);
}

// The camera pose is optional: without an active camera, a touch camera, a scene name or a pose,
// the record is stored with the transition and properties alone. Nothing is stored when the
// subclass returns null or there is no local player service.
void RecoverableStateRecorder::RecordState(IServiceContext& services) {
    const auto data = GetRecoverableStateData();
    if (!data) return;
    if (RememberCameraPosition) {
        const auto camera = IGameCamera::Active();
        const auto touchCamera = camera ? camera->GetTouchCamera() : nullptr;
        const String scene = touchCamera ? touchCamera->GetSceneName() : String();
        const auto pose = touchCamera ? touchCamera->GetCameraPositionData(CameraModes::UserControlled) : std::nullopt;
        if (!scene.IsNullOrEmpty() && pose) {
            // Scene and pose are set together, as recovery files the pose under this scene name.
            data->SceneName = scene;
            data->CameraPositionData = pose;
        }
    }
    const auto player = services.TryGetServiceProvider<ILocalPlayerService>();
    if (player) RecoverableStateUtility::RecordState(services, player->LocalPlayerId().Id(), data);
}

void RecoverableStateRecorder::OnStateEnter() {
    // Recording on entry means the screen is already on file if the session ends without an
    // orderly unload.
    RecordState(Services());
    BraskStatelyBehaviour::OnStateEnter();
}

void RecoverableStateRecorder::OnStateStartUnloading() {
    // Records again to capture where the player left the camera; without the flag, the record from
    // entry stands.
    if (RememberCameraPosition) RecordState(Services());
    BraskStatelyBehaviour::OnStateStartUnloading();
}

// Carries no properties; scene and pose, if wanted, are filled in by RecordState.
Ref<RecoverableStateData> RecoverableBaseStateRecorder::GetRecoverableStateData() {
    return Record("enter_base");
}

Ref<RecoverableStateData> RecoverableGalaxyMapStateRecorder::GetRecoverableStateData() {
    return Record("enter_galaxy_map");
}

Ref<RecoverableStateData> RecoverableSectorMapOverviewStateRecorder::GetRecoverableStateData() {
    return SectorRecord(Services(), GameViewStateDataUtil::SectorFocus::Overview);
}

// Differs from the overview's record only in the focus, which decides the view that a replay asks
// for.
Ref<RecoverableStateData> RecoverableSectorMapRegularViewStateRecorder::GetRecoverableStateData() {
    return SectorRecord(Services(), GameViewStateDataUtil::SectorFocus::RegularView);
}

}  // namespace Brask
