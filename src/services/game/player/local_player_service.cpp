/*
 * Answers questions about the local player from the components of the player's entity. Only the
 * player's id is kept; Find resolves it on each call, Current picks one component from the entity,
 * and the getters read their value from that. Results therefore follow the entity as it changes.
 * Where the entity or component is absent, getters give an empty value, false or null, except that
 * the application limit then counts as reached.
 */
#include "services/game/player/local_player_service.h"

#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/messages/alliances.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/player_data.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/service_context.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {
namespace {

// Compares ids only, so the referenced entities need not be loaded.
bool Names(const std::vector<RuntimeEntityRef>& references, const EntityId& id) {
    return std::ranges::any_of(references, [&](const RuntimeEntityRef& each) { return each.EntityId() == id; });
}

}  // namespace

bool ILocalPlayerService::IsLocalPlayer(const RuntimeEntityRef& playerEntityRef) const {
    return IsLocalPlayer(playerEntityRef.EntityId());
}

bool ILocalPlayerService::IsLocalPlayer(const Ref<RuntimeEntity>& playerEntity) const {
    // A null entity is not the local player, whatever id is set.
    return playerEntity && IsLocalPlayer(playerEntity->UniqueId());
}

String ILocalPlayerService::OpposingFaction() const {
    return Faction::GetOpposingFaction(PlayerFaction());
}

// Prefers the node of a remote deployment. The base node is used when there is no deployment, and
// also when the deployment's node is named but its entity is not found.
Ref<RuntimeEntity> ILocalPlayerService::FleetTerminalSpaceNodeEntity() const {
    auto remote = RemoteDeploymentSpaceNodeEntity();
    return remote ? remote : BaseSpaceNodeEntity();
}

bool ILocalPlayerService::HasAppliedToAlliance(const EntityId& targetAlliance) const {
    return Names(AllianceApplicationRefs(), targetAlliance);
}

LocalPlayerService::LocalPlayerService(IServiceContext& services) : m_services(&services) {}

Ref<RuntimeEntity> LocalPlayerService::Find(const EntityId& id) const {
    return m_services->EntityManager()->GetEntity(id);
}

// Gives the player's component of type T, or null when the player's entity is not there, so
// callers must test the result. The body stands in this source file, so other source files cannot
// instantiate it.
template <class T>
Ref<T> LocalPlayerService::Current() const {
    const auto player = LocalPlayerEntity();
    return player ? player->Current<T>() : nullptr;
}

// Null has two causes here: the component is absent, or it is present without contents.
Ref<PlayerSummaryContentsData> LocalPlayerService::Summary() const {
    const auto summary = Current<PlayerSummaryData>();
    return summary ? summary->Contents : nullptr;
}

void LocalPlayerService::SetLocalPlayerId(const EntityId& id) {
    // The id is stored before the event is raised, so a listener that calls back into this service
    // already sees the new player.
    m_localPlayerId = id;
    GameStateLogger::SetKeyValue("player_id", id.ToString());
    LocalPlayerIdSet.Raise(id);
}

String LocalPlayerService::PlayerName() const {
    return Summary() ? Summary()->DisplayName : "";
}

EntityId LocalPlayerService::InventoryId() const {
    const auto internals = Current<PlayerInternalUpdateData>();
    return internals ? internals->Inventory.EntityId() : EntityId::Empty;
}

std::vector<Ref<BuildingSlotLockStatusData>> LocalPlayerService::BuildingLockStatus() const {
    if (const auto slots = Current<BuildingSlotUpdateData>()) return slots->LockStatus;
    return {};
}

// Gives Faction::None until a summary is there. The faction checks, OpposingFaction and both
// configuration getters build on this value, so they must cope with None.
String LocalPlayerService::PlayerFaction() const {
    return Summary() ? Summary()->Faction : Faction::None;
}

bool LocalPlayerService::PlayerIsDominionFaction() const {
    return Faction::IsDominion(PlayerFaction());
}

bool LocalPlayerService::PlayerIsNewCommonwealthFaction() const {
    return Faction::IsCommonwealth(PlayerFaction());
}

Ref<IFactionConfig> LocalPlayerService::PlayerFactionConfig() const {
    return m_services->GetProvider<IFactionConfigProviderService>()->GetFactionConfig(PlayerFaction());
}

Ref<IFactionConfig> LocalPlayerService::OpposingFactionConfig() const {
    return m_services->GetProvider<IFactionConfigProviderService>()->GetFactionConfig(OpposingFaction());
}

String LocalPlayerService::PlayerHomePlanet() const {
    return Summary() ? Summary()->HomeSpaceNodeTemplate : "";
}

// Without base data this is a default reference, and BaseSpaceNodeEntity then looks up that
// reference's id.
RuntimeEntityRef LocalPlayerService::BaseSpaceNodeEntityRef() const {
    const auto base = Current<PlayerBaseUpdateData>();
    return base ? base->HomePOI : RuntimeEntityRef();
}

Ref<RuntimeEntity> LocalPlayerService::BaseSpaceNodeEntity() const {
    return Find(BaseSpaceNodeEntityRef().EntityId());
}

RuntimeEntityRef LocalPlayerService::RemoteDeploymentSpaceNodeEntityRef() const {
    const auto update = Current<RemoteDeploymentUpdateData>();
    // The component can be present while no deployment exists, so both are tested before the node
    // is read.
    return update && update->RemoteDeployment ? update->RemoteDeployment->SpaceNode : RuntimeEntityRef();
}

Ref<RuntimeEntity> LocalPlayerService::RemoteDeploymentSpaceNodeEntity() const {
    return Find(RemoteDeploymentSpaceNodeEntityRef().EntityId());
}

EntityId LocalPlayerService::PlayerAllianceId() const {
    const auto summary = Summary();
    // The summary holds the id as text, where empty text means no alliance. That case becomes
    // EntityId::Empty instead of an id built from an empty string.
    return summary && !summary->AllianceId.IsNullOrEmpty() ? EntityId(summary->AllianceId) : EntityId::Empty;
}

bool LocalPlayerService::IsLocalPlayerAllianceLeader() const {
    const auto permissions = Current<PlayerAlliancePermissionsData>();
    return permissions && permissions->IsLeader;
}

std::vector<RuntimeEntityRef> LocalPlayerService::AllianceApplicationRefs() const {
    if (const auto internals = Current<PlayerInternalUpdateData>()) return internals->AllianceMembershipApplications;
    return {};
}

// Coalition applications belong to the alliance, not to the player, so they are read from the
// alliance's entity, unlike in HasAppliedToAlliance. The answer is false when the player has no
// alliance, or when its entity or summary is absent.
bool LocalPlayerService::HasAppliedToCoalition(const EntityId& targetAlliance) const {
    const auto alliance = IsInAlliance() ? Find(PlayerAllianceId()) : nullptr;
    const auto data = alliance ? alliance->Current<AllianceSubscriptionData>() : nullptr;
    return data && data->Summary && Names(data->Summary->CoalitionApplicationsSubmitted, targetAlliance);
}

bool LocalPlayerService::IsLocalPlayerAtMaxMembershipApplications() const {
    const auto settings = m_services->GetProvider<ISharedConstantsService>()->AllianceSettings();
    // Missing player data counts as being at the limit; the empty list alone would look like 0
    // applications. With a maximum of 3, two applications give false and three give true.
    return !Current<PlayerInternalUpdateData>() ||
           CountOf(AllianceApplicationRefs()) >= settings->MaxPendingMembershipApplicationsPerPlayer;
}

// Each call makes a new entity, so a change made to one result does not show in the next.
Ref<RuntimeEntity> LocalPlayerServiceDummy::Find(const EntityId&) const {
    return Make<RuntimeEntity>(EntityId::Empty, m_services->EntityManager());
}

}  // namespace Brask
