#pragma once

#include "screens/shared/governance/current_governor_data_provider.h"

#include "components/definitions/space_nodes.h"
#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class ActivityViewPVEFleetModel;
class ILocalPlayerService;
class PlayerTitleModel;
class ProxyModel;
class RallyListProcessor;
class PlayerBaseRelocationListener;
class RemoteDeploymentListener;
class SpaceNodeFleetSummaryModel;
class SpaceNodeOccupationModel;
class SpaceNodeMiningModel;

/// The shared model of one space node. It is made with the empty sector model when it is a placeholder, and with none
/// for a node of the world.
class SpaceNodeModel : public EntityModel {
public:
    static constexpr const char* GOTO_ACTION = "Goto";

    SpaceNodeModel(IServiceContext& services, String name, const Ref<ModelBase>& emptySectorModel);

    bool IsPlaceholder() const { return m_emptySectorModel != nullptr; }

    /// Set by the sector's conflict model; the node itself only clears them.
    void UpdateIsBeachhead(bool isBeachhead);
    void UpdateIsRemoteDeploymentAllowed(bool isAllowed);

protected:
    void UpdateInternalModels() override;

    void UpdateStationedFleetsListModelCollection(const Ref<RuntimeEntity>& node);
    void UpdateCombatModels(const Ref<RuntimeEntity>& node);
    void UpdateRallies(const Ref<RuntimeEntity>& node);
    void UpdateConflictPoints(const Ref<RuntimeEntity>& node);
    Ref<ILocalPlayerService> LocalPlayer() const;

    Ref<ModelBase> m_emptySectorModel;

private:
    /// Asks before it goes to the node. Without the node's summary or the sector's name there is nowhere to go, so
    /// the action is left untaken.
    ActionResult GoTo(const DataAction& action);
    void BuildFactionCollections();

    std::vector<Ref<RuntimeEntity>> m_stationedPlayerFleets;
    WeakRef<RallyListProcessor> m_rallyListProcessor;
    Ref<SpaceNodeFleetSummaryModel> m_dominionFleetSummaryModel;
    Ref<SpaceNodeFleetSummaryModel> m_commonwealthFleetSummaryModel;
    Ref<SpaceNodeFleetSummaryModel> m_neutralFleetSummaryModel;

    Ref<ListModelCollection> m_playerFleetsModel = Add<ListModelCollection>("PlayerFleets");
    Ref<BoolModel> m_combatExistsModel = Add<BoolModel>("CombatExists", false);
    Ref<BoolModel> m_isSelectedModel = Add<BoolModel>("IsSelected", false);
    Ref<NamedModelCollection> m_dominionModel = Add<NamedModelCollection>("Dominion");
    Ref<NamedModelCollection> m_commonwealthModel = Add<NamedModelCollection>("Commonwealth");
    Ref<NamedModelCollection> m_neutralModel = Add<NamedModelCollection>("Neutral");
    /// Updated from the node while it carries fleet activity details; empty for a placeholder.
    Ref<ActivityViewPVEFleetModel> m_pveFleetModel;
    Ref<NamedModelCollection> m_alliedModel = Add<NamedModelCollection>("Allied");
    Ref<NamedModelCollection> m_opposingModel = Add<NamedModelCollection>("Opposing");
    Ref<NamedModelCollection> m_neutralFactionModel = Add<NamedModelCollection>("NeutralFaction");
    Ref<IntModel> m_allianceMembersCountModel = Add<IntModel>("AllianceMembersCount", 0);
    Ref<BoolModel> m_hasAllianceFleetsModel = Add<BoolModel>("HasAllianceFleets", false);
    Ref<BoolModel> m_hasCoalitionFleetsModel = Add<BoolModel>("HasCoalitionFleets", false);
    Ref<ProxyModel> m_sectorModel;
    Ref<BoolModel> m_isPlayerBaseAllowedModel;
    Ref<BoolModel> m_isCulledModel;
    Ref<ListModelCollection> m_ralliesModel;
    Ref<BoolModel> m_isMineableModel;
    Ref<BoolModel> m_isRemoteDeploymentAllowedModel;
    Ref<BoolModel> m_isBeachheadModel;
    Ref<BoolModel> m_showConflictPointsPerRoundModel;
    Ref<LongModel> m_conflictPointsPerRoundModel;
    Ref<LongModel> m_conflictPointsTotalModel;
    Ref<BoolModel> m_showConflictPointsPerTotalModel;
};

/// A space node that resources are mined at.
class AsteroidSpaceNodeModel : public SpaceNodeModel {
public:
    AsteroidSpaceNodeModel(IServiceContext& services, String name, const Ref<ModelBase>& emptySectorModel);

protected:
    void UpdateInternalModels() override;

private:
    Ref<SpaceNodeMiningModel> m_miningModel;
};

/// A space node that can be fought over.
class ConflictSpaceNodeModel : public SpaceNodeModel {
public:
    ConflictSpaceNodeModel(IServiceContext& services, String name, const Ref<ModelBase>& emptySectorModel);

    /// "None" for an entity without a faction.
    static String OwningFaction(const RuntimeEntity& entity);
    void UpdateFactionModels(const Ref<RuntimeEntity>& entity);

protected:
    void UpdateInternalModels() override;

private:
    Ref<BoolModel> m_isFactionOwnedModel = Add<BoolModel>("IsFactionOwned", false);
    Ref<BoolModel> m_isPlayerFactionOwnedModel = Add<BoolModel>("IsPlayerFactionOwned", false);
    Ref<SpaceNodeOccupationModel> m_occupationModel;
    Ref<IntModel> m_conflictPointRateModel;
};

/// A planet: a node that can be fought over and governed.
class PlanetSpaceNodeModel : public ConflictSpaceNodeModel {
public:
    BRASK_NESTED_ENUM(PlanetCapitalType, None, CapitalOfSector, CapitalOfFaction);

    PlanetSpaceNodeModel(IServiceContext& services, String name, const Ref<ModelBase>& emptySectorModel);

    bool IsPlayerHome() const { return m_isHomeModel->AsBool(); }
    bool IsRemoteDeployment() const { return m_isRemoteDeploymentModel->AsBool(); }
    PlanetCapitalType GetCapitalType(const RuntimeEntity& entity) const;

    /// Raised after the model refreshed itself because the local player's base or remote deployment moved.
    Event<> PlayerBaseRelocatedCallback;
    Event<> RemoteDeploymentMovedCallback;

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    void OnPlayerBaseRelocated(const EntityId& oldLocation, const EntityId& newLocation);
    void OnRemoteDeploymentMoved(const EntityId& oldSector, const EntityId& oldNode, const EntityId& newSector,
                                 const EntityId& newNode);
    void SetupGovernanceTitle(const RuntimeEntity& node, PlanetCapitalType capitalType,
                              const ILocalPlayerService& localPlayer);

    Ref<BoolModel> m_isHomeModel = Add<BoolModel>("IsHome", false);
    /// Updated with the node at every update.
    Ref<CurrentSpaceNodeGovernorDataProvider> m_governorModel =
        AddModel(Make<CurrentSpaceNodeGovernorDataProvider>(*Services.Lock(), "Governor"));
    Ref<BoolModel> m_isCapitalModel = Add<BoolModel>("IsCapital", false);
    Ref<PlayerTitleModel> m_titleModel;
    Ref<BoolModel> m_isRemoteDeploymentModel;
    Ref<PlayerBaseRelocationListener> m_relocationListener;
    Ref<RemoteDeploymentListener> m_remoteDeploymentListener;
};

/// The kind of node that the entity is; `None` for a missing entity or one without node data.
SpaceNodeTemplateData::NodeTypeEnum GetNodeTypeFromEntity(IServiceContext& services, const Ref<RuntimeEntity>& entity);
/// The shared model class that shows a space node: by its kind of node, and the plain node model for an entity that
/// is no node or is missing.
String SpaceNodeModelClass(IServiceContext& services, const Ref<RuntimeEntity>& entity);
/// A new proxy of that name to the node's shared model.
Ref<ProxyModel> CreateEntityModellBasedOnNodeType(IServiceContext& services, const String& modelName,
                                                  const EntityId& entityId, const Ref<RuntimeEntity>& entity);
/// Re-points the proxy at the node's shared model and gives it back.
Ref<ProxyModel> UpdateEntityModellBasedOnNodeType(IServiceContext& services, const Ref<ProxyModel>& proxy,
                                                  const EntityId& entityId, const Ref<RuntimeEntity>& entity);

}  // namespace Brask
