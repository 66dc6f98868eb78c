/*
 * Sorts travelling fleets by owner and passes them to one paths manager per kind.
 * `InitializeWithRootSceneObject` requests five templates, and as they arrive
 * `OnAssetStatusChange` builds the matching manager in `m_managers`. Once all five slots are
 * filled the processor marks itself initialised, and entity callbacks can rely on the slots. A new
 * fleet goes to the manager that `KindOf` picks, while updates and removals go to all of them.
 */
#include "processors/fleets/fleet_path_processor.h"

#include "components/definitions/faction.h"
#include "components/messages/fleets.h"
#include "components/messages/players.h"
#include "components/runtime/player_data.h"
#include "components/runtime/scene_data.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

// The names are stored in the order of the `Kind` enum, because `m_prefabNames` is indexed by
// kind. Reordering either one alone would give a kind the wrong template.
FleetPathProcessor::FleetPathProcessor(IServiceContext& services, EntityId sectorId, String playerPrefabName,
                                       String alliancePrefabName, String commonwealthPrefabName,
                                       String dominionPrefabName, String neutralPrefabName)
    : DataProcessor(services),
      m_sectorId(std::move(sectorId)),
      m_assetBundleManager(services.GetProvider<IAssetBundleManager>()),
      m_prefabNames{std::move(playerPrefabName), std::move(alliancePrefabName), std::move(commonwealthPrefabName),
                    std::move(dominionPrefabName), std::move(neutralPrefabName)} {}

void FleetPathProcessor::InitializeWithRootSceneObject(Ref<Engine::SceneObject> root) {
    // Set before the requests, since `OnAssetStatusChange` hands this container to the managers it
    // creates.
    m_pathsContainer = std::move(root);
    for (Kind kind : {Player, Alliance, Commonwealth, Dominion, Neutral}) {
        const auto handle = m_assetBundleManager->RequestAsset<Engine::SceneObject>(m_prefabNames[kind]);
        // Listed before the callback is attached, so `OnAssetStatusChange` finds the handle to
        // remove however soon it runs.
        m_pathAssetHandles.push_back(handle);
        // The weak reference makes a late status change harmless once the processor is gone, and
        // keeps the callback from prolonging its life.
        handle->AddOnStatusChange([self = WeakRef(this), kind](const Ref<IAssetHandle>& changed) {
            if (self) self->OnAssetStatusChange(kind, changed);
        });
    }
}

void FleetPathProcessor::OnInitialize() {
    // Counts filled slots: four managers out of five still leave the processor uninitialised.
    SetIsInitialized(Managers().size() == KindCount);
}

void FleetPathProcessor::OnCleanUp() {
    // Finished handles were already released in `OnAssetStatusChange`, so these are the requests
    // still pending. The exchange empties the member first, so nothing a release triggers can
    // alter the list being looped over.
    for (const auto& handle : std::exchange(m_pathAssetHandles, {})) m_assetBundleManager->ReleaseAssetHandle(handle);
    for (const auto& manager : Managers()) manager->OnCleanUp();
    m_managers = {};
    m_sectorId = EntityId::Empty;
}

bool FleetPathProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    // `KindOf` reads the ownership data without a null check, so this condition must stay.
    return entity->ContainsData<FleetTravelData>() && entity->ContainsData<VisibilityData>() &&
           entity->ContainsData<PlayerOwnershipData>();
}

void FleetPathProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    entity->AddOrModify<SelectableInstanceData>()->Selectable = true;
    // A fleet without a kind stays selectable but gets no path. Indexing without a null check
    // relies on all five managers being present.
    if (const auto kind = KindOf(entity)) m_managers[*kind]->AddPath(entity);
}

void FleetPathProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // There is no record of which manager holds the fleet, so all of them are asked.
    for (const auto& manager : Managers()) manager->UpdatePath(entity);
}

void FleetPathProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    for (const auto& manager : Managers()) manager->RemovePath(entity);
    entity->RemoveData<SelectableInstanceData>();
}

void FleetPathProcessor::OnAssetStatusChange(Kind kind, const Ref<IAssetHandle>& handle) {
    const AssetStatus status = handle->Status();
    // Other statuses are intermediate; the handle must stay listed until loading ends one way or
    // the other.
    if (status != AssetStatus::Loaded && status != AssetStatus::Error) return;
    // The template is taken out before the handle is released below.
    const auto pathTemplate = handle->Asset().As<Engine::SceneObject>();
    RemoveFirst(m_pathAssetHandles, handle);
    m_assetBundleManager->ReleaseAssetHandle(handle);
    // The handle is released on failure too, but the slot stays empty, so the count checked in
    // `OnInitialize` cannot reach five.
    if (status == AssetStatus::Error) return;
    m_managers[kind] = FleetPathsManagerFactories::Create("FleetPathsManager", *Services(), m_pathsContainer,
                                                          pathTemplate, m_sectorId);
    if (kind == Player || kind == Alliance) m_managers[kind]->DisplayLineInHyperspace = true;
    // Checks the manager count again now that one more slot is filled.
    OnInitialize();
}

std::optional<FleetPathProcessor::Kind> FleetPathProcessor::KindOf(const Ref<RuntimeEntity>& fleet) const {
    const auto ownership = fleet->Current<PlayerOwnershipData>();
    // Friendly fleets are settled by ownership alone; the owner's faction matters only for the
    // others.
    if (ownership->IsFriendly()) return ownership->BelongsToLocalPlayer ? Player : Alliance;
    const auto summary = fleet->Current<FleetSummaryData>();
    const auto owner = summary ? Services()->EntityManager()->GetEntity(summary->Owner) : nullptr;
    const auto player = owner ? owner->Current<PlayerSummaryData>() : nullptr;
    if (!player) return Neutral;  // Not known yet.
    // A summary that names no faction, or one of no known side, draws no path.
    const String faction = player->Contents ? player->Contents->Faction : String();
    if (faction == Faction::None) return Neutral;
    if (faction == Faction::Commonwealth) return Commonwealth;
    return faction == Faction::Dominion ? std::optional(Dominion) : std::nullopt;
}

// Skips slots whose template has not loaded, so the size of the result doubles as the number of
// managers ready.
std::vector<Ref<IFleetPathsManager>> FleetPathProcessor::Managers() const {
    std::vector<Ref<IFleetPathsManager>> present;
    for (Kind kind : {Player, Alliance, Neutral, Commonwealth, Dominion}) {
        if (m_managers[kind]) present.push_back(m_managers[kind]);
    }
    return present;
}

}  // namespace Brask
