/*
 * Decides which fleets and fleet groups are drawn on the sector and galaxy maps, by putting prefab
 * names and `VisibilityData` on their entities and taking them off again. For the fleet processors
 * built on the shared base, an update runs `UpdateFleetVisibility`, which asks `CheckVisibility`
 * and passes the answer to `SetShown`, where the component and the visible fleets service change
 * together. The sector variant also keeps a visual stage on the fleet, so that a jump can play out
 * after the fleet stops counting as visible. The galaxy variant reacts to changes of the travel
 * phase instead, and groups stay shown from initialisation until removal.
 */
#include "processors/fleets/fleet_visibility_processors.h"

#include "components/definitions/shared.h"
#include "components/messages/fleets.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/player_data.h"
#include "components/runtime/scene_data.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/services/i_local_player_service.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/view/visibility_service.h"
#include "processors/fleets/fleet_utility.h"
#include "services/game/world/visible_fleets_service.h"

namespace Brask {

namespace {

/// How long a fleet stays drawn for its jump.
constexpr int64_t HyperspaceEntryMillis = 5000;

// An entity that already names a prefab keeps it, so the first caller wins.
void EnsurePrefab(const Ref<RuntimeEntity>& entity, const char* prefabName) {
    if (!entity->ContainsData<StreamedPrefabData>()) entity->AddData<StreamedPrefabData>()->PrefabName = prefabName;
}

// This restarts the transition clock. Call it only when the stage really changes: repeated on each
// update, it would keep the hyperspace entry time from ever running out.
void BeginStage(const Ref<RuntimeEntity>& fleet, VisualStage stage, int64_t now) {
    const auto visual = fleet->AddOrModify<FleetSectorVisualData>();
    visual->Stage = stage;
    visual->TransitionStartTime = now;
}

// Ownership is read without a null check, so call this only for a fleet that has passed the sector
// `CheckVisibility`. A friendly fleet of another player gets the hyperspace exit even if it stays
// in the sector.
VisualStage ArrivalStage(const Ref<RuntimeEntity>& fleet, int64_t now) {
    const bool staysInSector = !FleetUtility::IsChangingSector(fleet->Current<FleetTravelData>(), now);
    const bool isOwn = fleet->Current<PlayerOwnershipData>()->BelongsToLocalPlayer;
    return isOwn && staysInSector ? VisualStage::InSector : VisualStage::ExitingHyperspace;
}

}  // namespace

void FleetVisibilityProcessor::OnInitialize() {
    m_fleetsUpdaterService = Services()->GetProvider<IVisibleFleetsUpdaterService>();
}

bool FleetVisibilityProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetTravelData>() && entity->ContainsData<PlayerOwnershipData>();
}

void FleetVisibilityProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    UpdateFleetVisibility(entity);
}

void FleetVisibilityProcessor::OnUpdate(const Ref<RuntimeEntity>& entity) {
    UpdateFleetVisibility(entity);
}

void FleetVisibilityProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    SetShown(entity, false);
}

void FleetVisibilityProcessor::UpdateFleetVisibility(const Ref<RuntimeEntity>& fleet) {
    SetShown(fleet, CheckVisibility(fleet));
}

// Whether the fleet has `VisibilityData` is the state compared here. The early return lets callers
// repeat the same answer on every update while the service hears only of changes.
void FleetVisibilityProcessor::SetShown(const Ref<RuntimeEntity>& fleet, bool isShown) {
    if (fleet->ContainsData<VisibilityData>() == isShown) return;
    if (isShown) {
        fleet->AddData<VisibilityData>();
        m_fleetsUpdaterService->AddFleet(RuntimeEntityRef(fleet));
    } else {
        fleet->RemoveData<VisibilityData>();
        m_fleetsUpdaterService->RemoveFleet(RuntimeEntityRef(fleet));
    }
}

SectorFleetVisibilityProcessor::SectorFleetVisibilityProcessor(IServiceContext& services)
    : FleetVisibilityProcessor(services), m_timeProvider(services.GetProvider<ITimeProvider>()) {}

void SectorFleetVisibilityProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    EnsurePrefab(entity, "sec_Fleet_Visualizer");
    // A fleet that is already visible gets its stage before the first update.
    // `UpdateFleetVisibility` starts an arrival only for a fleet without stage data, so this one
    // appears in place with no arrival transition.
    if (CheckVisibility(entity)) entity->AddOrModify<FleetSectorVisualData>()->Stage = VisualStage::InSector;
    UpdateFleetVisibility(entity);
}

void SectorFleetVisibilityProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<StreamedPrefabData>();
    entity->RemoveData<FleetSectorVisualData>();
    // The base call comes last and is still needed, since it is what takes the fleet out of the
    // visible fleets service.
    FleetVisibilityProcessor::OnEntityRemoved(entity);
}

bool SectorFleetVisibilityProcessor::CheckVisibility(const Ref<RuntimeEntity>& fleet) {
    const auto travel = fleet->Current<FleetTravelData>();
    const auto ownership = fleet->Current<PlayerOwnershipData>();
    // `HasPath` has to be tested before the key lookup below, which throws for a path without
    // keys.
    if (!FleetUtility::HasPath(travel) || !ownership || !ownership->IsFriendly()) return false;
    const int64_t now = m_timeProvider->NowMillis();
    if (!FleetUtility::IsTravellingInASector(travel, now)) return false;
    // The sector comes from the last key strictly before now. With keys at 1000 and 5000, a time
    // of 5000 still gives the key at 1000, and 5001 gives the one at 5000.
    const auto& key = FleetUtility::GetCurrentPositionKey(travel->PositionKeys, now);
    return Services()->GetProvider<IVisibilityService>()->IsSectorVisible(key->Position->Sector.EntityId());
}

// Works as a small state machine over the stage data. A fleet that is neither visible nor shown is
// left alone, a visible one is shown and may start its arrival, and one that has just become
// invisible is hidden at once unless it is jumping.
void SectorFleetVisibilityProcessor::UpdateFleetVisibility(const Ref<RuntimeEntity>& fleet) {
    const bool isVisible = CheckVisibility(fleet);
    if (!isVisible && !fleet->ContainsData<VisibilityData>()) return;

    const int64_t now = m_timeProvider->NowMillis();
    const auto travel = fleet->Current<FleetTravelData>();
    const auto visual = fleet->Current<FleetSectorVisualData>();
    const bool isJumping = visual && FleetUtility::IsDueHyperspace(travel, now);
    // The stage test makes the jump begin once, so later updates leave its start time alone.
    if (isJumping && visual->Stage != VisualStage::EnteringHyperspace)
        BeginStage(fleet, VisualStage::EnteringHyperspace, now);

    if (isVisible) {
        SetShown(fleet, true);
        if (!visual && FleetUtility::IsFromHyperspace(travel, now)) BeginStage(fleet, ArrivalStage(fleet, now), now);
        return;
    }
    if (isJumping) {
        // The fleet stays shown while its jump plays. For a jump begun at 20000 it is kept up to
        // and including 25000, and is hidden by the first update after that.
        if (now - visual->TransitionStartTime <= HyperspaceEntryMillis) return;
        // Dropping the stage lets a later arrival from hyperspace begin afresh. A fleet hidden for
        // another reason keeps its stage, and so reappears without an arrival.
        fleet->RemoveData<FleetSectorVisualData>();
    }
    SetShown(fleet, false);
}

void GalaxyFleetVisibilityProcessor::InitializeWithRootSceneObject(Ref<Engine::SceneObject> root) {
    // Stored before `Initialize`, because `OnInitialize` takes the initialised state from whether
    // this container is set.
    m_galaxyMapContainer = std::move(root);
    Initialize();
}

bool GalaxyFleetVisibilityProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<FleetTravelPhaseData>();
}

void GalaxyFleetVisibilityProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    EnsurePrefab(entity, "gal_Fleet_Visualizer");
    entity->AddOrModify<SceneObjectParentData>()->Parent = m_galaxyMapContainer;
}

void GalaxyFleetVisibilityProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    const auto phase = entity->Current<FleetTravelPhaseData>();
    // An entity without phase data counts as not travelling and loses its visibility.
    if (phase && phase->IsTravellingBetweenSectors) {
        entity->CurrentOrAdd<VisibilityData>();
    } else {
        entity->RemoveData<VisibilityData>();
    }
}

void GalaxyFleetVisibilityProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<StreamedPrefabData>();
    entity->RemoveData<SceneObjectParentData>();
    entity->RemoveData<VisibilityData>();
}

SectorFleetGroupProcessor::SectorFleetGroupProcessor(IServiceContext& services) : DataProcessor(services) {
    // Decided once, at construction. Without the first session service the id stays empty and no
    // group is filtered out.
    if (services.TryGetServiceProvider<IFTUEService>())
        m_hiddenPlayerId = services.GetProvider<ILocalPlayerService>()->LocalPlayerId();
}

bool SectorFleetGroupProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    const auto displayed = entity->Current<FleetGroupDisplayedSummaryData>();
    if (!displayed || !entity->ContainsData<FleetGroupSummaryData>()) return false;
    // Only the first main player counts: with A hidden, a group listing B and then A is still
    // shown. The player list is not read at all while no player is hidden.
    return m_hiddenPlayerId.IsEmpty() || At(displayed->MainPlayers, 0).EntityId() != m_hiddenPlayerId;
}

void SectorFleetGroupProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    EnsurePrefab(entity, "sec_FleetGroup_Visualizer");
    entity->AddOrModify<VisibilityData>();
    entity->AddOrModify<SelectableInstanceData>();
}

void SectorFleetGroupProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    entity->RemoveData<StreamedPrefabData>();
    entity->RemoveData<VisibilityData>();
}

}  // namespace Brask
