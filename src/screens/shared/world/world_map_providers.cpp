/*
 * Feeds the map's heads-up screens with models that follow services and entities. The selection
 * providers build one proxy when they start and then point that proxy at each new selection
 * through virtual create and update hooks. The events screen gets its sector by way of a
 * navigation property that the selected-sector provider writes just before it asks for the menu.
 * For the overview, a toggle action sends a navigation request through a loading screen, and the
 * overview model reacts to the service's change event by attaching or detaching a fleet processor,
 * whose callbacks create, fill and remove the node models.
 */
#include "screens/shared/world/world_map_providers.h"

#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/property_block.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/world/sector_model.h"
#include "screens/shared/world/space_node_model.h"
#include "screens/shared/world/space_node_occupation_model.h"
#include "services/game/entity_util.h"
#include "services/game/transitions/i_camera_wipe_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "ui/binding/ui_action_registry.h"
#include "world/cameras/galaxy_map_camera.h"

namespace Brask {
namespace {

// No entity gives a default id, so callers can pass a cleared selection straight through.
EntityId IdOf(const Ref<RuntimeEntity>& entity) {
    return entity ? entity->UniqueId() : EntityId();
}

/// Asks for a loading screen behind the wipe, and for the state change once the wipe has covered the screen. When no
/// state takes the request, the loading screen is withdrawn again.
void RequestThroughLoadingScreen(IServiceContext& services, TransitionId transition, const String& request) {
    const auto coordinator = services.GetProvider<ITransitionCoordinatorService>();
    // The callback runs later, so it holds the context weakly and does nothing when the context
    // has gone by then.
    const WeakRef<IServiceContext> weakServices(&services);
    coordinator->RegisterLoadingScreenRequest(transition, [weakServices, transition, request] {
        const auto services = weakServices.Lock();
        if (!services) return;
        // A handled request leaves the loading screen registered. Only a refused one goes on to
        // the next line, which withdraws it under the same transition id.
        if (services->GetProvider<INavigationService>()->HandleNavigationRequest(request)) return;
        services->GetProvider<ITransitionCoordinatorService>()->UnregisterLoadingScreenRequest(transition);
    });
}

}  // namespace

void SelectedEntityDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    const auto selection = services.GetProvider<IEntitySelectionService>();
    const auto selected = selection->SelectedEntity();
    // A virtual call: a derived provider builds its own kind of proxy here. It needs
    // m_sharedModelService, which is why that is fetched first, and it runs before the rest of a
    // derived Initialize.
    m_selectedEntityModel = AddModel(CreateEntityModel(IdOf(selected), selected));
    m_subscriptions.Add(selection->EntitySelectionChanged, Bind(this, &SelectedEntityDataProvider::OnSelectionChanged));
}

Ref<ProxyModel> SelectedEntityDataProvider::CreateEntityModel(const EntityId& entityId, const Ref<RuntimeEntity>&) {
    return m_sharedModelService->GetEntityModelProxy<EntityModel>("SelectedEntity", entityId);
}

void SelectedEntityDataProvider::UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId& entityId,
                                                   const Ref<RuntimeEntity>&) {
    // Handing in the existing proxy, rather than a name as in CreateEntityModel, is what makes
    // this a re-pointing and not a second model.
    m_selectedEntityModel = m_sharedModelService->GetEntityModelProxy<EntityModel>(entityId, proxy);
}

void SelectedEntityDataProvider::OnSelectionChanged(const Ref<RuntimeEntity>&, const Ref<RuntimeEntity>& current) {
    // Without a proxy there is nothing to re-point; OnDispose clears it, so a late selection
    // change is ignored.
    if (m_selectedEntityModel) UpdateEntityModel(m_selectedEntityModel, IdOf(current), current);
}

void SelectedEntityDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    m_selectedEntityModel = nullptr;
}

Ref<ProxyModel> SelectedSpaceNodeDataProvider::CreateEntityModel(const EntityId& entityId,
                                                                 const Ref<RuntimeEntity>& entity) {
    return CreateEntityModellBasedOnNodeType(Services(), "SelectedSpaceNode", entityId, entity);
}

void SelectedSpaceNodeDataProvider::UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId& entityId,
                                                      const Ref<RuntimeEntity>& entity) {
    m_selectedEntityModel = UpdateEntityModellBasedOnNodeType(Services(), proxy, entityId, entity);
}

namespace {

/// A selection that is not a sector shows the empty sector.
EntityId SectorIdOf(const Ref<RuntimeEntity>& entity) {
    // For example, a selected space node has no SectorSummaryData and gives the default id, just
    // as no selection does.
    return entity && entity->Current<SectorSummaryData>() ? entity->UniqueId() : EntityId();
}

}  // namespace

void SelectedSectorDataProvider::Initialize(IServiceContext& services) {
    // The base call already runs this class's CreateEntityModel, while m_selection is still null.
    // Nothing reached from there may rely on m_selection.
    SelectedEntityDataProvider::Initialize(services);
    AddModel(m_cardShown);
    m_selection = services.GetProvider<IEntitySelectionService>();
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe(
        "ViewDetails", UIActionDelegate(Bind(this, &SelectedSectorDataProvider::ViewSectorEventsMenu))));
    // The camera's coming to rest is found by polling IsAnimating, so the check has to run on
    // every application update and not just when the selection changes.
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate.Subscribe(
        Action(Bind(this, &SelectedSectorDataProvider::UpdateCardShown))));
    UpdateCardShown();
}

// Works out the card's flag from the current selection and camera. It keeps its progress in
// m_cardShownFor and m_cardShown, so it can be called at any time and as often as needed.
void SelectedSectorDataProvider::UpdateCardShown() {
    const auto selected = m_selection ? m_selection->SelectedEntity() : nullptr;
    const Ref<RuntimeEntity> entity = selected && selected->ContainsData<SectorSummaryData>() ? selected : nullptr;
    // A new sector starts again from hidden. With A's card shown, selecting B sets false here;
    // while the camera animates the flag stays false, and the first call that finds it at rest
    // sets true.
    if (entity != m_cardShownFor.Lock()) {
        m_cardShownFor = entity;
        m_cardShown->SetValue(false);
    }
    if (!entity || m_cardShown->AsBool()) return;
    // Once shown, the card stays while its sector is selected: every tap restarts the map's clock, a tap on the card
    // too. Without a galaxy camera (a sector selected from code, away from the map) nothing moves.
    const auto camera = GalaxyMapCamera::Active();
    if (!camera || !camera->IsAnimating()) m_cardShown->SetValue(true);
}

Ref<ProxyModel> SelectedSectorDataProvider::CreateEntityModel(const EntityId&, const Ref<RuntimeEntity>& entity) {
    // The id passed in is ignored in favour of SectorIdOf, because the selection may be something
    // other than a sector.
    const auto proxy = m_sharedModelService->GetEntityModelProxy<SectorModel>("SelectedSector", SectorIdOf(entity));
    // Set here as well as on updates, so that the action has a context before the selection first
    // changes.
    UpdateActionContexts(entity);
    return proxy;
}

void SelectedSectorDataProvider::UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId&,
                                                   const Ref<RuntimeEntity>& entity) {
    m_selectedEntityModel = m_sharedModelService->GetEntityModelProxy<SectorModel>(SectorIdOf(entity), proxy);
    UpdateActionContexts(entity);
    // A sector let go takes its card down at once, not at the next frame's update: the map zooms out under it, and a
    // tap on what comes into sight there must not land on the card's "Enter sector".
    UpdateCardShown();
}

void SelectedSectorDataProvider::UpdateActionContexts(const Ref<RuntimeEntity>& entity) {
    // No selection counts as valid, and the test order keeps a null entity away from
    // CanVisitSector. The entity is the raw selection, not filtered by SectorIdOf.
    const bool valid = !entity || EntityUtil::CanVisitSector(entity, Services());
    Services().GetProvider<IUIActionRegistry>()->SetActionContext(
        "GoToSelectedSector", valid ? ActionContextValue::Valid : ActionContextValue::Invalid);
}

void SelectedSectorDataProvider::ViewSectorEventsMenu(std::string_view, const Values&) {
    // The sector is read back from the published model, so the menu opens for the sector that the
    // screen shows.
    const auto sector = m_selectedEntityModel ? m_selectedEntityModel->TryCastReferencedModel<SectorModel>() : nullptr;
    const auto entity = sector ? sector->Entity() : nullptr;
    // Nothing selected: there is no sector whose events could be shown.
    if (!entity) return;
    const auto navigation = Services().GetProvider<INavigationService>();
    // The property must be in place before the request, since SectorEventsDataProvider takes its
    // Sector field from it. The id travels as a string and is turned back into an EntityId there.
    navigation->PropertyBlock()->SetProperty("SectorEventsSector", entity->UniqueId().ToString());
    navigation->HandleNavigationRequest(String("open_sector_events_menu"));
}

void SelectedSectorDataProvider::OnDispose() {
    SelectedEntityDataProvider::OnDispose();
    // From here on UpdateCardShown sees no selection.
    m_selection = nullptr;
}

void ActiveSectorDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    AddModel(m_sectorModel);
    // The id is read once; this provider does not follow a later change of the active sector.
    const auto sectorId = services.GetProvider<IActiveSectorService>()->SectorId();
    m_sectorModel->AddModel(Make<OccupationStatusModel>("OccupationStatus", sectorId, services));
}

void SectorEventsDataProvider::Describe(Fields<SectorEventsDataProvider>& fields) {
    fields.Inject("SectorEventsSector", &SectorEventsDataProvider::Sector, Injection::Required);
}

void SectorEventsDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Sector has to be injected before this point. An empty string skips the lookup and leads to
    // the empty sector model.
    PopulateModel(Sector.IsNullOrEmpty() ? nullptr : services.EntityManager()->GetEntity(EntityId(Sector)));
}

void SectorEventsDataProvider::PopulateModel(const Ref<RuntimeEntity>& sector) {
    AddModel(m_sectorEventModel);
    m_sectorEventModel->AddModel(m_selectedTabModel);
    auto model = Make<SectorModel>(Services(), "Sector");
    // Covers both an empty Sector and an id for which the entity manager returns nothing.
    model->SetValue(sector ? RuntimeEntityRef(sector) : RuntimeEntityRef::Empty);
    m_sectorEventModel->AddModel(model);
    m_sectorEventModel->AddModel(m_descriptionModel);
}

SectorOverviewSpaceNodeModel::SectorOverviewSpaceNodeModel(IServiceContext& services, String modelName)
    : ModelBase(std::move(modelName)), m_sharedModelService(services.GetProvider<ISharedModelService>()) {
    // m_spaceNodeModel comes from its member initialiser, so it exists before this body runs and
    // can take the two child models.
    m_playerFleetsModel = m_spaceNodeModel->Add<ListModelCollection>("PlayerFleets");
    m_combatExistsModel = m_spaceNodeModel->Add<BoolModel>("CombatExists", false);
}

void SectorOverviewSpaceNodeModel::UpdateStationedPlayerFleets(const EntityList& fleetEntities) {
    // Stored first, because both callbacks below read the fleet by index from the member. The
    // first re-points a proxy it is given, the second makes a new one.
    m_fleetEntities = fleetEntities;
    m_playerFleetsModel->SetRange<ProxyModel>(
        CountOf(m_fleetEntities),
        [&](const Ref<ProxyModel>& proxy, int i) {
            m_sharedModelService->GetEntityModelProxy<FleetModel>(m_fleetEntities[i]->UniqueId(), proxy);
        },
        [&](int i) {
            return m_sharedModelService->GetEntityModelProxy<FleetModel>("Fleet", m_fleetEntities[i]->UniqueId());
        });
}

SectorOverviewModel::SectorOverviewModel(IServiceContext& services, String modelName)
    : NamedModelCollection(std::move(modelName)),
      m_services(&services),
      m_overviewService(services.GetProvider<IOverviewService>()) {
    m_subscriptions.Add(m_overviewService->OverviewTypeChanged,
                        Bind(this, &SectorOverviewModel::OnOverviewTypeUpdated));
    SetupProcessors();
}

void SectorOverviewModel::SetupProcessors() {
    // Makes repeated calls harmless: the constructor sets the processor up, and a later change to
    // an active overview finds it there and returns. After disposal none is created.
    if (m_fleetProcessor || IsDisposed()) return;
    auto& services = *m_services.Lock();
    m_fleetProcessor = Make<SectorOverviewPlayerFleetProcessor>(services);
    // The handlers are attached before Initialize and AddProcessor, so updates raised during
    // either call already reach this model.
    m_fleetProcessor->IndicationsUpdated.Add(Bind(this, &SectorOverviewModel::OnPlayerFleetIndicationsUpdated));
    m_fleetProcessor->CombatUpdated.Add(Bind(this, &SectorOverviewModel::OnSpaceNodeCombatUpdated));
    m_fleetProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_fleetProcessor);
}

void SectorOverviewModel::ClearProcessors() {
    if (!m_fleetProcessor) return;
    // The member is emptied first, so a nested call would return at the check above, while the
    // local reference keeps the processor alive until it has been removed.
    const auto processor = std::exchange(m_fleetProcessor, nullptr);
    processor->IndicationsUpdated.Remove(Bind(this, &SectorOverviewModel::OnPlayerFleetIndicationsUpdated));
    processor->CombatUpdated.Remove(Bind(this, &SectorOverviewModel::OnSpaceNodeCombatUpdated));
    // At teardown the context may be gone already; then only the removal from the entity manager
    // is skipped.
    if (const auto services = m_services.Lock()) services->EntityManager()->RemoveProcessor(processor);
}

void SectorOverviewModel::RemoveNodeModel(const EntityId& nodeId) {
    const auto* model = m_overviewSpaceNodeModels.Find(nodeId);
    if (!model) return;
    // The collection's entry goes first: model points into the map, so it must not be used once
    // the map entry is removed.
    Remove(Ref<ModelBase>(*model));
    m_overviewSpaceNodeModels.Remove(nodeId);
}

void SectorOverviewModel::CleanUpOverviewSpaceNodeModels() {
    // This Remove takes the model out of the bound collection and leaves the map alone, so the
    // loop stays valid; the map is cleared afterwards.
    for (const auto& [nodeId, model] : m_overviewSpaceNodeModels) Remove(Ref<ModelBase>(model));
    m_overviewSpaceNodeModels.Clear();
}

void SectorOverviewModel::OnOverviewTypeUpdated(OverviewTypes) {
    if (m_overviewService->OverviewActive()) {
        SetupProcessors();
    } else {
        // The processor goes before the models, so that no further indication can create node
        // models again after the cleanup.
        ClearProcessors();
        CleanUpOverviewSpaceNodeModels();
    }
    m_enabledModel->SetValue(m_overviewService->OverviewActive());
}

void SectorOverviewModel::OnPlayerFleetIndicationsUpdated(
    const SectorOverviewPlayerFleetProcessor::Indications& indications) {
    // Ids are gathered first because RemoveNodeModel changes the map being walked. With models for
    // A and B and indications for B and C, A is removed, B is kept and updated, and C is created.
    std::vector<EntityId> gone;
    for (const auto& [nodeId, model] : m_overviewSpaceNodeModels) {
        if (!indications.Contains(nodeId)) gone.push_back(nodeId);
    }
    for (const auto& nodeId : gone) RemoveNodeModel(nodeId);
    for (const auto& [nodeId, indication] : indications) {
        auto model = m_overviewSpaceNodeModels.GetOrDefault(nodeId);
        if (!model) {
            // The node's id serves as the model's name, which keeps the names within this
            // collection distinct per node.
            model = Make<SectorOverviewSpaceNodeModel>(*m_services.Lock(), nodeId.Id());
            m_overviewSpaceNodeModels.Add(nodeId, model);
            AddModel(model);
        }
        const auto& fleets = indication.PlayerStationedFleets;
        model->UpdateStationedPlayerFleets(fleets);
        // The first fleet stands for the whole node. The emptiness test must come first, as
        // front() on an empty list is undefined.
        model->UpdateCombatExists(!fleets.empty() &&
                                  SectorOverviewPlayerFleetProcessor::IsPlayerFleetEntityInCombat(fleets.front()));
    }
}

void SectorOverviewModel::OnSpaceNodeCombatUpdated(const EntityId& spaceNodeId, bool combatExistsAtSpaceNode) {
    // Combat news for a node without a model is dropped; when a model is made later, the
    // indications handler sets its combat flag.
    if (const auto model = m_overviewSpaceNodeModels.GetOrDefault(spaceNodeId)) {
        model->UpdateCombatExists(combatExistsAtSpaceNode);
    }
}

void SectorOverviewModel::OnDispose() {
    // Subscriptions go first, so an overview change can no longer call SetupProcessors during
    // teardown. The base comes last, since the cleanup still removes models from the collection.
    m_subscriptions.Clear();
    ClearProcessors();
    CleanUpOverviewSpaceNodeModels();
    NamedModelCollection::OnDispose();
}

void SectorOverviewDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_overviewService = services.GetProvider<IOverviewService>();
    AddModel(Make<SectorOverviewModel>(services, "SectorOverview"));
    m_actionRegistry->AddActionListener(TOGGLE_OVERVIEW_ACTION,
                                        Bind(this, &SectorOverviewDataProvider::ToggleOverview));
}

void SectorOverviewDataProvider::ToggleOverview(std::string_view, const Values&) {
    // The direction comes from the service each time, with no flag kept here, so the toggle also
    // fits an overview that was switched by other means.
    if (m_overviewService->OverviewActive()) {
        HandleLeaveSectorOverview();
    } else {
        HandleEnterSectorOverview();
    }
}

void SectorOverviewDataProvider::HandleEnterSectorOverview() {
    auto& services = Services();
    // Running navigation flows are cancelled on the way in only; leaving has no such step.
    services.GetProvider<INavigationFlowService>()->CancelFlows(true);
    services.GetProvider<ICameraWipeService>()->SetStyle("SectorToOverview");
    RequestThroughLoadingScreen(services, TransitionId::LOAD_TO_SECTOR_OVERVIEW_FROM_SECTOR, "enter_sector_overview");
}

void SectorOverviewDataProvider::HandleLeaveSectorOverview() {
    auto& services = Services();
    // The style is chosen before the loading screen is requested, so it is already set for the
    // wipe of this transition.
    services.GetProvider<ICameraWipeService>()->SetStyle("OverviewToSector");
    RequestThroughLoadingScreen(services, TransitionId::LOAD_TO_SECTOR_FROM_OVERVIEW, "leave_sector_overview");
}

void SectorOverviewDataProvider::OnDispose() {
    // The registry is null when Initialize never ran. The listener was bound to this object, so it
    // has to be taken off with the same action and binding before the object goes.
    if (m_actionRegistry) {
        m_actionRegistry->RemoveActionListener(TOGGLE_OVERVIEW_ACTION,
                                               Bind(this, &SectorOverviewDataProvider::ToggleOverview));
    }
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
