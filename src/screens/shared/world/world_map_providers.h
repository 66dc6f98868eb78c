#pragma once

#include "core/fields.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_id.h"
#include "processors/fleets/sector_overview_player_fleet_processor.h"
#include "services/game/world/i_overview_service.h"

// The providers of the sector map's heads-up screens: what is selected, the occupation of the sector the player is
// in, a sector's events, and the zoomed-out overview of the sector.

namespace Brask {

class ISharedModelService;
class IEntitySelectionService;
class IUIActionRegistry;
class ListModelCollection;
class ProxyModel;

/// Publishes the shared model of the entity that is selected on the map, and re-points it at every change of the
/// selection, so that bound widgets stay bound. Nothing selected shows the empty model.
class SelectedEntityDataProvider : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

protected:
    virtual Ref<ProxyModel> CreateEntityModel(const EntityId& entityId, const Ref<RuntimeEntity>& entity);
    virtual void UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId& entityId,
                                   const Ref<RuntimeEntity>& entity);
    virtual void OnSelectionChanged(const Ref<RuntimeEntity>& previous, const Ref<RuntimeEntity>& current);
    void OnDispose() override;

    Ref<ISharedModelService> m_sharedModelService;
    Ref<ProxyModel> m_selectedEntityModel;
};

/// The selected space node, with the model class of its kind of node.
class SelectedSpaceNodeDataProvider final : public SelectedEntityDataProvider {
protected:
    Ref<ProxyModel> CreateEntityModel(const EntityId& entityId, const Ref<RuntimeEntity>& entity) override;
    void UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId& entityId,
                           const Ref<RuntimeEntity>& entity) override;
};

/// "SelectedSector": the sector selected on the galaxy map. It keeps the context of "GoToSelectedSector" and opens the
/// sector's events menu on "ViewDetails".
///
/// "SelectedSectorCardShown" is true while a sector is selected and the galaxy camera has brought it to rest beside
/// its card. A tap selects the sector under the finger, where the card would otherwise come up at once, its button
/// under that finger; the card waits until the map has moved the sector aside, so that until then a tap lands on the
/// map that the player sees there.
class SelectedSectorDataProvider final : public SelectedEntityDataProvider {
public:
    void Initialize(IServiceContext& services) override;

protected:
    Ref<ProxyModel> CreateEntityModel(const EntityId& entityId, const Ref<RuntimeEntity>& entity) override;
    void UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId& entityId,
                           const Ref<RuntimeEntity>& entity) override;
    void OnDispose() override;

private:
    void UpdateActionContexts(const Ref<RuntimeEntity>& entity);
    void ViewSectorEventsMenu(std::string_view actionName, const Values& actionParams);
    void UpdateCardShown();

    Ref<BoolModel> m_cardShown = Make<BoolModel>("SelectedSectorCardShown");
    Ref<IEntitySelectionService> m_selection;
    /// The sector that the card waits for, or shows.
    WeakRef<RuntimeEntity> m_cardShownFor;
};

/// "Sector" with the occupation of the nodes of the sector that the player is in when the screen opens.
class ActiveSectorDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    Ref<NamedModelCollection> m_sectorModel = Make<NamedModelCollection>("Sector");
};

/// "SectorEvent": the events screen of one sector, named by the navigation property "SectorEventsSector".
class SectorEventsDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* EVENT_DESCRIPTION_TAB = "EventDescriptionTab";
    static void Describe(Fields<SectorEventsDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    String Sector;

private:
    void PopulateModel(const Ref<RuntimeEntity>& sector);

    Ref<NamedModelCollection> m_sectorEventModel = Make<NamedModelCollection>("SectorEvent");
    Ref<NamedModelCollection> m_descriptionModel = Make<NamedModelCollection>("Description");
    Ref<TabGroupModel> m_selectedTabModel = Make<TabGroupModel>("SelectedTab", EVENT_DESCRIPTION_TAB);
};

/// The local player's fleets stationed at one node while the overview is on, and whether they fight.
class SectorOverviewSpaceNodeModel final : public ModelBase {
public:
    SectorOverviewSpaceNodeModel(IServiceContext& services, String modelName);

    void UpdateStationedPlayerFleets(const EntityList& fleetEntities);
    void UpdateCombatExists(bool doesCombatExist) { m_combatExistsModel->SetValue(doesCombatExist); }

private:
    Ref<ISharedModelService> m_sharedModelService;
    EntityList m_fleetEntities;
    Ref<NamedModelCollection> m_spaceNodeModel = Add<NamedModelCollection>("SpaceNode");
    Ref<ListModelCollection> m_playerFleetsModel;
    Ref<BoolModel> m_combatExistsModel;
};

/// "Enabled" while the overview is on, and one model per node with the local player's fleets stationed there.
class SectorOverviewModel final : public NamedModelCollection {
public:
    SectorOverviewModel(IServiceContext& services, String modelName);

    void SetupProcessors();
    void ClearProcessors();
    void CleanUpOverviewSpaceNodeModels();

protected:
    void OnDispose() override;

private:
    void OnOverviewTypeUpdated(OverviewTypes nextOverviewType);
    void OnPlayerFleetIndicationsUpdated(const SectorOverviewPlayerFleetProcessor::Indications& indications);
    void OnSpaceNodeCombatUpdated(const EntityId& spaceNodeId, bool combatExistsAtSpaceNode);
    void RemoveNodeModel(const EntityId& nodeId);

    WeakRef<IServiceContext> m_services;
    Ref<IOverviewService> m_overviewService;
    Ref<BoolModel> m_enabledModel = Add<BoolModel>("Enabled", false);
    Map<EntityId, Ref<SectorOverviewSpaceNodeModel>> m_overviewSpaceNodeModels;
    Ref<SectorOverviewPlayerFleetProcessor> m_fleetProcessor;
};

/// Switches the sector map's overview on and off on the global action "ToggleOverview", behind a camera wipe and a
/// loading screen, and publishes "SectorOverview".
class SectorOverviewDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* TOGGLE_OVERVIEW_ACTION = "ToggleOverview";

    void Initialize(IServiceContext& services) override;

private:
    void ToggleOverview(std::string_view actionName, const Values& actionParams);
    void HandleEnterSectorOverview();
    void HandleLeaveSectorOverview();
    void OnDispose() override;

    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<IOverviewService> m_overviewService;
};

}  // namespace Brask
