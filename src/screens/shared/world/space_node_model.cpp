/*
 * Keeps the shared model of a space node in step with its entity: fleets, combat, rallies,
 * conflict points, its sector and, by node type, mining, occupation or governance. Each subclass
 * runs its base update first and then adds its own part. Within the base update the order matters,
 * because the combat rule reads the fleet summaries, and the conflict points read both the combat
 * flag and the sector proxy. The functions at the end choose the class that fits an entity and
 * point a proxy at the shared model of that class, so callers need not know the node's type.
 */
#include "screens/shared/world/space_node_model.h"

#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/fleets.h"
#include "components/messages/player_base.h"
#include "components/messages/progress.h"
#include "components/messages/sectors.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "components/runtime/space_node_data.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/service_context.h"
#include "processors/alliance/rally_list_processor.h"
#include "screens/shared/activity/activity_view_pve_fleet_model.h"
#include "screens/shared/alliance/rally_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/world/player_location_listeners.h"
#include "screens/shared/world/sector_model.h"
#include "screens/shared/world/space_node_fleet_summary_model.h"
#include "screens/shared/world/space_node_mining_model.h"
#include "screens/shared/world/space_node_occupation_model.h"
#include "services/game/entity_util.h"
#include "services/game/ui/popup_utils.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {
namespace {

// Reads a component through an entity that may be null, so that a missing entity and a missing
// component give the same null and need one check.
template <class T>
Ref<T> DataOf(const Ref<RuntimeEntity>& entity) {
    return entity ? entity->Current<T>() : nullptr;
}

// Names the sector proxy both when it is created and when it is reset to the empty sector.
constexpr const char* SectorKey = "Sector";

}  // namespace

SpaceNodeModel::SpaceNodeModel(IServiceContext& services, String name, const Ref<ModelBase>& emptySectorModel)
    : EntityModel(services, std::move(name)),
      m_emptySectorModel(emptySectorModel),
      m_pveFleetModel(
          AddModel(Make<ActivityViewPVEFleetModel>(services, String("PVEFleet"), emptySectorModel != nullptr))) {
    HandleAction("Goto", Bind(this, &SpaceNodeModel::GoTo));
    // Without an entity manager the processor reference stays empty, and UpdateRallies then shows
    // no rallies.
    if (const auto entities = services.EntityManager())
        m_rallyListProcessor = entities->GetProcessor<RallyListProcessor>();
    BuildFactionCollections();
    const auto shared = services.GetProvider<ISharedModelService>();
    // A caller that passes an empty sector model has the proxy point straight at it; otherwise the
    // shared service supplies the empty sector. Either way the proxy exists from the start, and
    // later updates repoint it instead of replacing it.
    m_sectorModel = emptySectorModel ? AddModel(ProxyModel::Create(SectorKey, emptySectorModel))
                                     : AddModel(shared->GetEmptyEntityModelProxy<SectorModel>(SectorKey));
    m_isPlayerBaseAllowedModel = Add<BoolModel>("IsPlayerBaseAllowed", false);
    m_isCulledModel = Add<BoolModel>("IsCulled", false);
    m_ralliesModel = Add<ListModelCollection>("Rallies");
    m_isMineableModel = Add<BoolModel>("IsMineable", false);
    m_isRemoteDeploymentAllowedModel = Add<BoolModel>("IsRemoteDeploymentAllowed", false);
    m_isBeachheadModel = Add<BoolModel>("IsBeachhead", false);
    m_showConflictPointsPerRoundModel = Add<BoolModel>("ShowConflictPointsPerRound", false);
    m_conflictPointsPerRoundModel = Add<LongModel>("ConflictPointsPerRound", 0);
    m_conflictPointsTotalModel = Add<LongModel>("ConflictPointsTotal", 0);
    m_showConflictPointsPerTotalModel = Add<BoolModel>("ShowConflictPointsPerTotal", false);
}

// Creates one fleet summary per faction and files it under its faction's name and, where it
// applies, as allied or opposing. Both places hold the same object, so one refresh serves both.
void SpaceNodeModel::BuildFactionCollections() {
    auto& services = *Services.Lock();
    m_dominionFleetSummaryModel = Make<SpaceNodeFleetSummaryModel>(services, Faction::Dominion);
    m_commonwealthFleetSummaryModel = Make<SpaceNodeFleetSummaryModel>(services, Faction::Commonwealth);
    m_neutralFleetSummaryModel = Make<SpaceNodeFleetSummaryModel>(services, Faction::None);
    for (const auto& summary :
         {m_dominionFleetSummaryModel, m_commonwealthFleetSummaryModel, m_neutralFleetSummaryModel}) {
        // Gives the summaries this model's entity reference; UpdateInternalModels hands it over
        // again at each update.
        summary->SetValue(EntityRef());
    }
    m_dominionModel->AddModel(m_dominionFleetSummaryModel);
    m_commonwealthModel->AddModel(m_commonwealthFleetSummaryModel);
    m_neutralModel->AddModel(m_neutralFleetSummaryModel);
    // A placeholder gets no allied or opposing side, and stops before the local player service is
    // asked for a faction.
    if (IsPlaceholder()) return;

    // The sides are relative to the player: for a Dominion player the Dominion summary is the
    // allied one, for a Commonwealth player the opposing one. Any other faction gets neither
    // entry.
    const auto faction = LocalPlayer()->PlayerFaction();
    if (faction == Faction::Dominion) {
        m_alliedModel->AddModel(m_dominionFleetSummaryModel);
        m_opposingModel->AddModel(m_commonwealthFleetSummaryModel);
    } else if (faction == Faction::Commonwealth) {
        m_alliedModel->AddModel(m_commonwealthFleetSummaryModel);
        m_opposingModel->AddModel(m_dominionFleetSummaryModel);
    }
    // Nests the whole neutral collection, not just its summary, so the summary sits one level
    // deeper here than on the allied and opposing sides.
    m_neutralFactionModel->AddModel(m_neutralModel);
}

Ref<ILocalPlayerService> SpaceNodeModel::LocalPlayer() const {
    return Services->GetProvider<ILocalPlayerService>();
}

// The value is pushed in from outside; the update in this class does not work it out, and just
// resets it when the node has no summary.
void SpaceNodeModel::UpdateIsBeachhead(bool isBeachhead) {
    m_isBeachheadModel->SetValue(isBeachhead);
}

// Pushed in like the beachhead flag, and likewise reset to false when the node has no summary.
void SpaceNodeModel::UpdateIsRemoteDeploymentAllowed(bool isAllowed) {
    m_isRemoteDeploymentAllowedModel->SetValue(isAllowed);
}

// Refreshes everything from the entity in a fixed order. A node without summary data takes the
// early exit, which empties the fleet list and points the sector proxy at the empty sector.
void SpaceNodeModel::UpdateInternalModels() {
    EntityModel::UpdateInternalModels();
    // The summaries watch the node after this model does, so they are refreshed here before the combat rule reads
    // them; otherwise it would see the node as it was one change ago.
    for (const auto& summary :
         {m_dominionFleetSummaryModel, m_commonwealthFleetSummaryModel, m_neutralFleetSummaryModel}) {
        summary->SetValue(EntityRef());
        summary->Refresh();
    }
    // Cleared ahead of the summary check, so the early exit below leaves no rallies of a former
    // node behind.
    m_ralliesModel->Clear();

    const auto node = Entity();
    const auto shared = Services->GetProvider<ISharedModelService>();
    const auto summary = DataOf<SpaceNodeSummaryData>(node);
    if (!summary) {
        m_stationedPlayerFleets.clear();
        m_playerFleetsModel->Clear();
        m_allianceMembersCountModel->SetValue(0);
        m_isSelectedModel->SetValue(false);
        // Repoints the existing proxy instead of making a new one, so whoever holds the proxy
        // follows along to the empty sector.
        shared->GetEmptyEntityModelProxy<SectorModel>(SectorKey, m_sectorModel);
        for (const auto& flag : {m_isPlayerBaseAllowedModel, m_isCulledModel, m_hasAllianceFleetsModel,
                                 m_hasCoalitionFleetsModel, m_isRemoteDeploymentAllowedModel, m_isBeachheadModel}) {
            flag->SetValue(false);
        }
        return;
    }

    UpdateStationedFleetsListModelCollection(node);
    const auto fleets = node->Current<SpaceNodeFleetsListData>();
    m_allianceMembersCountModel->SetValue(fleets ? fleets->StationedLocalPlayerAllianceFleetsCount : 0);
    // Has to follow the refresh of the summaries above and precede UpdateConflictPoints, which
    // reads the combat flag set here.
    UpdateCombatModels(node);
    m_isSelectedModel->SetValue(node->ContainsData<SelectedInstanceData>());
    // The proxy must refer to this node's sector before UpdateConflictPoints looks for a conflict
    // through it.
    shared->GetEntityModelProxy<SectorModel>(summary->Sector.EntityId(), m_sectorModel);
    m_isPlayerBaseAllowedModel->SetValue(EntityUtil::IsPlayerBaseAllowed(node, *Services.Lock()));
    const auto culling = node->Current<CullingData>();
    // A node without culling data counts as visible; it takes a record that says otherwise to mark
    // it culled.
    m_isCulledModel->SetValue(culling && !culling->IsVisible);
    if (node->ContainsData<FleetActivityDetailData>()) m_pveFleetModel->UpdateFromSpaceNode(node);
    m_isMineableModel->SetValue(node->ContainsData<MiningActivityDetailData>());
    const auto detailed = node->Current<StationedFleetsPlayerDetailedData>();
    // Either the detailed record or the alliance summary inside it may be absent, and both cases
    // read as no alliance and no coalition fleets.
    const auto alliance = detailed ? detailed->FleetAllianceSummary : nullptr;
    m_hasAllianceFleetsModel->SetValue(alliance && alliance->AlliancePresent);
    m_hasCoalitionFleetsModel->SetValue(alliance && alliance->CoalitionPresent);
    UpdateRallies(node);
    UpdateConflictPoints(node);
}

void SpaceNodeModel::UpdateStationedFleetsListModelCollection(const Ref<RuntimeEntity>& node) {
    const auto fleets = node->Current<SpaceNodeFleetsListData>();
    if (!fleets) {
        m_stationedPlayerFleets.clear();
        m_playerFleetsModel->Clear();
        return;
    }
    // The callbacks below look fleets up in this member by index, so it has to be filled before
    // SetRange is called with its size.
    m_stationedPlayerFleets.assign(fleets->StationedLocalPlayerFleets.begin(),
                                   fleets->StationedLocalPlayerFleets.end());
    const auto shared = Services->GetProvider<ISharedModelService>();
    // The first callback repoints a proxy that is already in the list, the second makes one for an
    // index that has none. Reusing proxies spares the views bound to them a rebuild.
    m_playerFleetsModel->SetRange<ProxyModel>(
        CountOf(m_stationedPlayerFleets),
        [&](const Ref<ProxyModel>& proxy, int i) {
            shared->GetEntityModelProxy<FleetModel>(m_stationedPlayerFleets[i]->UniqueId(), proxy);
        },
        [&](int i) {
            return shared->GetEntityModelProxy<FleetModel>("Fleet", m_stationedPlayerFleets[i]->UniqueId());
        });
}

void SpaceNodeModel::UpdateCombatModels(const Ref<RuntimeEntity>& node) {
    const auto summary = DataOf<SpaceNodeSummaryData>(node);
    if (!summary) return;
    // Combat is either reported by the server's summary or inferred from both factions having
    // players here: with BattleActive false, 2 Dominion players and 1 Commonwealth player still
    // give true. Neutral fleets do not count.
    m_combatExistsModel->SetValue(summary->BattleActive || (m_dominionFleetSummaryModel->HasUnits() &&
                                                            m_commonwealthFleetSummaryModel->HasUnits()));
}

void SpaceNodeModel::UpdateRallies(const Ref<RuntimeEntity>& node) {
    const auto processor = m_rallyListProcessor.Lock();
    // The processor is held weakly, so it can be gone by now; the list is then emptied rather than
    // left as it was.
    if (!processor) return m_ralliesModel->Clear();
    const auto rallies = processor->GetRalliesGatheringAtNode(node->UniqueId());
    const auto shared = Services->GetProvider<ISharedModelService>();
    // Works like the fleet list, except that a new proxy is named after its rally's id instead of
    // sharing one fixed name. The callbacks capture the local `rallies` by reference and so must
    // not outlive this call.
    m_ralliesModel->SetRange<ProxyModel>(
        CountOf(rallies),
        [&](const Ref<ProxyModel>& proxy, int i) {
            shared->GetEntityModelProxy<RallyModel>(rallies[i]->UniqueId(), proxy);
        },
        [&](int i) {
            return shared->GetEntityModelProxy<RallyModel>(rallies[i]->UniqueId().Id(), rallies[i]->UniqueId());
        });
}

void SpaceNodeModel::UpdateConflictPoints(const Ref<RuntimeEntity>& node) {
    // Both flags start out hidden, so each early return below leaves the points hidden without
    // further work.
    m_showConflictPointsPerRoundModel->SetValue(false);
    m_showConflictPointsPerTotalModel->SetValue(false);
    const auto battle = node->Current<FleetsBattleSummaryData>();
    // Relies on UpdateCombatModels having run for this same node; an old combat flag would show or
    // hide the points wrongly.
    if (!m_combatExistsModel->AsBool() || !battle) return;
    const auto sector = m_sectorModel->ReferencedModel();
    // The sector's conflict is found by name, and "Conflict" must match the name SectorModel gives
    // that model. A mismatch would raise no error: the lookup would give null and the points would
    // stay hidden.
    const auto conflict = sector ? sector->TryGetModel<ModelBase>("Conflict") : nullptr;
    const auto active = conflict ? conflict->TryGetModel<BoolModel>("Active") : nullptr;
    if (!active || !active->AsBool()) return;
    // The two figures are shown independently: 0 points per round with a total of 40 shows the
    // total alone.
    m_showConflictPointsPerRoundModel->SetValue(battle->ConflictPointsPerRound > 0);
    m_showConflictPointsPerTotalModel->SetValue(battle->ConflictPointsTotal > 0);
    m_conflictPointsPerRoundModel->SetValue(battle->ConflictPointsPerRound);
    m_conflictPointsTotalModel->SetValue(battle->ConflictPointsTotal);
}

// Asks for confirmation before going to the node. The sector is resolved through the node's
// summary, since the question names both places and the jump needs both ids.
ActionResult SpaceNodeModel::GoTo(const DataAction&) {
    const auto node = Entity();
    const auto summary = DataOf<SpaceNodeSummaryData>(node);
    const auto sector = summary ? summary->Sector.Value(*Services->EntityManager()) : nullptr;
    const auto sectorFields = DisplaySource(DataOf<UIDisplayData>(sector)).DisplayFields;
    // Without the sector's display fields there is no name to ask with, so the action is declined.
    if (!sectorFields) return ActionResult::NotHandled;
    const auto localization = Services->GetProvider<ILocalizationService>();
    const auto nodeFields = DisplaySource(DataOf<UIDisplayData>(node)).DisplayFields;
    // The node's name may be missing and then becomes an empty text. The order counts: both
    // confirmation texts receive the node's name first and the sector's second.
    const Values names{nodeFields ? localization->Translate(nodeFields->DisplayName) : String(""),
                       localization->Translate(sectorFields->DisplayName)};
    GoToUtils::GoToSpaceNodeWithConfirmation(*Services.Lock(), sector->UniqueId().Id(), node->UniqueId().Id(),
                                             localization->Translate("txt_governance_goto_planet_confirm_title", names),
                                             localization->Translate("txt_governance_goto_planet_confirm_body", names));
    return ActionResult::Handled;
}

AsteroidSpaceNodeModel::AsteroidSpaceNodeModel(IServiceContext& services, String name,
                                               const Ref<ModelBase>& emptySectorModel)
    : SpaceNodeModel(services, std::move(name), emptySectorModel) {
    m_miningModel = AddModel(Make<SpaceNodeMiningModel>(services, "Mining"));
}

void AsteroidSpaceNodeModel::UpdateInternalModels() {
    SpaceNodeModel::UpdateInternalModels();
    // Hands the mining model the same entity reference once the base part is current; from there
    // the mining model watches the node by itself.
    m_miningModel->SetValue(EntityRef());
}

ConflictSpaceNodeModel::ConflictSpaceNodeModel(IServiceContext& services, String name,
                                               const Ref<ModelBase>& emptySectorModel)
    : SpaceNodeModel(services, std::move(name), emptySectorModel) {
    m_occupationModel = AddModel(Make<SpaceNodeOccupationModel>(services, "OccupationStatus"));
    m_conflictPointRateModel = Add<IntModel>("ConflictPointRate", 0);
}

// A node without faction data is reported as Faction::None, so callers need one comparison to
// recognise an unowned node.
String ConflictSpaceNodeModel::OwningFaction(const RuntimeEntity& entity) {
    const auto faction = entity.Current<FactionData>();
    return faction ? faction->Faction : String(Faction::None);
}

void ConflictSpaceNodeModel::UpdateFactionModels(const Ref<RuntimeEntity>& entity) {
    const auto faction = entity ? OwningFaction(*entity) : String(Faction::None);
    m_isFactionOwnedModel->SetValue(entity && faction != Faction::None);
    // The null test comes first, so the local player is not consulted when there is no entity.
    m_isPlayerFactionOwnedModel->SetValue(entity && faction == LocalPlayer()->PlayerFaction());
}

void ConflictSpaceNodeModel::UpdateInternalModels() {
    SpaceNodeModel::UpdateInternalModels();
    const auto node = Entity();
    const auto summary = DataOf<SpaceNodeSummaryData>(node);
    // The base update has already handled its own models for this case; what is left is to clear
    // the ownership flags added by this class.
    if (!summary) {
        m_isFactionOwnedModel->SetValue(false);
        m_isPlayerFactionOwnedModel->SetValue(false);
        return;
    }
    UpdateFactionModels(node);
    m_occupationModel->SetSpaceNodeEntity(node);
    // An unset rate is published as 0, so that the marker for an unset value never reaches the
    // screen.
    m_conflictPointRateModel->SetValue(IsSet(summary->ConflictScoreRate) ? summary->ConflictScoreRate : 0);
}

PlanetSpaceNodeModel::PlanetSpaceNodeModel(IServiceContext& services, String name,
                                           const Ref<ModelBase>& emptySectorModel)
    : ConflictSpaceNodeModel(services, std::move(name), emptySectorModel) {
    m_titleModel = Add<PlayerTitleModel>("Title");
    m_isRemoteDeploymentModel = Add<BoolModel>("IsRemoteDeployment", false);
    m_relocationListener = Make<PlayerBaseRelocationListener>(services);
    // The home and deployment flags depend on the player's entity, not on this node, so a change
    // to the node would not announce them. The listeners fill that gap.
    m_relocationListener->OnPlayerBaseRelocated.Add(Bind(this, &PlanetSpaceNodeModel::OnPlayerBaseRelocated));
    m_remoteDeploymentListener = Make<RemoteDeploymentListener>(services);
    m_remoteDeploymentListener->OnRemoteDeploymentMoved.Add(Bind(this, &PlanetSpaceNodeModel::OnRemoteDeploymentMoved));
}

void PlanetSpaceNodeModel::OnDispose() {
    // The listeners are cleaned up before the base is disposed, so that a move reported meanwhile
    // does not start an update on a half-disposed model.
    m_relocationListener->Cleanup();
    m_remoteDeploymentListener->Cleanup();
    ConflictSpaceNodeModel::OnDispose();
}

// The ids are ignored: the update compares the player's current base with this node afresh, which
// covers a move to this planet, away from it or elsewhere.
void PlanetSpaceNodeModel::OnPlayerBaseRelocated(const EntityId&, const EntityId&) {
    // Holds a reference for the length of the call, since a subscriber to the callback may drop
    // the last other one while this method is still running.
    const Ref self(this);
    UpdateInternalModels();
    // Raised after the update, so that subscribers find the home flag already current.
    PlayerBaseRelocatedCallback.Raise();
}

void PlanetSpaceNodeModel::OnRemoteDeploymentMoved(const EntityId&, const EntityId&, const EntityId&, const EntityId&) {
    const Ref self(this);
    UpdateInternalModels();
    // As with relocation, the flag is brought up to date first and the subscribers are told
    // afterwards.
    RemoteDeploymentMovedCallback.Raise();
}

// Compares the node's template name with the capital named in its sector's definition, which is
// looked up by the sector's own template name.
PlanetSpaceNodeModel::PlanetCapitalType PlanetSpaceNodeModel::GetCapitalType(const RuntimeEntity& entity) const {
    const auto summary = entity.Current<SpaceNodeSummaryData>();
    const auto sector = summary ? summary->Sector.Value(*Services->EntityManager()) : nullptr;
    const auto definition =
        sector ? Services->GetProvider<IDefinitionDatabase>()->FindData<SectorDefinitionData>(sector->TemplateName())
               : nullptr;
    // A sector that cannot be resolved and a planet that is not its sector's capital both give
    // None.
    if (!definition || definition->CapitalSpaceNode != entity.TemplateName()) return PlanetCapitalType::None;
    // The planet is known to be its sector's capital here; what remains is whether that sector is
    // itself a faction's capital sector.
    return EntityUtil::IsCapitalSector(*definition, *Services.Lock()) ? PlanetCapitalType::CapitalOfFaction
                                                                      : PlanetCapitalType::CapitalOfSector;
}

// Picks the title that governing this planet carries: faction leader for a faction's capital,
// sector governor for a sector's capital, planet governor otherwise.
void PlanetSpaceNodeModel::SetupGovernanceTitle(const RuntimeEntity& node, PlanetCapitalType capitalType,
                                                const ILocalPlayerService& localPlayer) {
    auto faction = OwningFaction(node);
    // An unowned planet borrows the player's faction, so the title still has a faction to be drawn
    // from: for a Dominion player, an unowned ordinary planet shows Dominion's planet governor
    // title.
    if (faction == Faction::None) faction = localPlayer.PlayerFaction();
    const auto config = Services->GetProvider<IFactionConfigProviderService>()->GetFactionConfig(faction);
    const auto type = capitalType == PlanetCapitalType::CapitalOfFaction  ? PlayerTitleType::FactionLeader
                      : capitalType == PlanetCapitalType::CapitalOfSector ? PlayerTitleType::SectorGovernor
                                                                          : PlayerTitleType::PlanetGovernor;
    // The configuration is dereferenced without a check, so the faction chosen above must have
    // one.
    m_titleModel->SetData(*config, type);
}

void PlanetSpaceNodeModel::UpdateInternalModels() {
    ConflictSpaceNodeModel::UpdateInternalModels();
    const auto localPlayer = LocalPlayer();
    const auto node = Entity();
    // Runs ahead of the summary check, so the governor model is also told when the node is gone.
    m_governorModel->Update(node);
    if (!DataOf<SpaceNodeSummaryData>(node)) {
        m_isHomeModel->SetValue(false);
        m_isCapitalModel->SetValue(false);
        m_titleModel->SetEmpty();
        m_isRemoteDeploymentModel->SetValue(false);
        return;
    }
    const auto player = localPlayer->LocalPlayerEntity();
    const auto base = DataOf<PlayerBaseUpdateData>(player);
    // The planet is home when the base's recorded location has this node's id; a player without
    // base data has no home here.
    m_isHomeModel->SetValue(base && base->HomePOI.EntityId() == node->UniqueId());
    const auto capitalType = GetCapitalType(*node);
    m_isCapitalModel->SetValue(capitalType != PlanetCapitalType::None);
    SetupGovernanceTitle(*node, capitalType, *localPlayer);
    const auto deployment = DataOf<RemoteDeploymentUpdateData>(player);
    // The update record can exist without a deployment in it, so both are checked before the node
    // ids are compared.
    m_isRemoteDeploymentModel->SetValue(deployment && deployment->RemoteDeployment &&
                                        deployment->RemoteDeployment->SpaceNode.EntityId() == node->UniqueId());
}

// Gives None when the entity, its definition or the node data is missing, so callers can switch on
// the result without null checks.
SpaceNodeTemplateData::NodeTypeEnum GetNodeTypeFromEntity(IServiceContext& services, const Ref<RuntimeEntity>& entity) {
    const auto definition = DataOf<SpaceNodeDefinitionData>(entity);
    const auto node =
        definition ? services.GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(definition) : nullptr;
    return node ? node->NodeType() : SpaceNodeTemplateData::NodeTypeEnum::None;
}

// Returns the name of the model class for the entity's node type, by which the shared model
// service is then asked for the model.
String SpaceNodeModelClass(IServiceContext& services, const Ref<RuntimeEntity>& entity) {
    using NodeType = SpaceNodeTemplateData::NodeTypeEnum;
    switch (GetNodeTypeFromEntity(services, entity)) {
        case NodeType::Planet: return TypeName<PlanetSpaceNodeModel>();
        case NodeType::Asteroid: return TypeName<AsteroidSpaceNodeModel>();
        case NodeType::Conflict: return TypeName<ConflictSpaceNodeModel>();
        // Covers None as well as types without a class of their own, so a null entity gets the
        // plain node model, without mining, occupation or governance parts.
        default: return TypeName<SpaceNodeModel>();
    }
}

// Makes an empty proxy and leaves the rest to the update function, so that the choice of class is
// made in one place.
Ref<ProxyModel> CreateEntityModellBasedOnNodeType(IServiceContext& services, const String& modelName,
                                                  const EntityId& entityId, const Ref<RuntimeEntity>& entity) {
    return UpdateEntityModellBasedOnNodeType(services, ProxyModel::Create(modelName), entityId, entity);
}

// Points an existing proxy at the shared model for entityId. The class is chosen anew from
// `entity` on each call, so a proxy can move from a planet to an asteroid field and still refer to
// the fitting model.
Ref<ProxyModel> UpdateEntityModellBasedOnNodeType(IServiceContext& services, const Ref<ProxyModel>& proxy,
                                                  const EntityId& entityId, const Ref<RuntimeEntity>& entity) {
    return services.GetProvider<ISharedModelService>()->GetEntityModelProxy(SpaceNodeModelClass(services, entity),
                                                                            entityId, proxy);
}

}  // namespace Brask
