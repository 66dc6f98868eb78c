/*
 * Supplies the data behind the panels of selected fleets and of computer-controlled fleets. The
 * selection providers ask the shared model service for a proxy once and afterwards point that same
 * proxy at the next selected entity, so what is bound to it stays bound. The providers for
 * computer-controlled fleets start with both rally flags false; the inspection panel raises one of
 * them when the player creates a rally, then navigates on. That panel also listens to the action
 * registry from its initialization until its disposal.
 */
#include "screens/shared/fleet/fleet_hud_providers.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/messages/unit_stacks.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/shared/alliance/rally_util.h"
#include "screens/shared/fleet/fleet_model.h"

namespace Brask {
namespace {

constexpr const char* SelectedFleetKey = "SelectedFleet";
constexpr const char* CreateRallyAction = "CreateRally";

// OnCreateRally looks these two models up by name and skips one it does not find, so the names
// here and there have to match.
void PublishNoRally(UIDataProviderBase& provider) {
    provider.Add<BoolModel>("IsRally", false);
    provider.Add<BoolModel>("IsFactionRally", false);
}

}  // namespace

Ref<ProxyModel> SelectedFleetDataProvider::CreateEntityModel(const EntityId& entityId, const Ref<RuntimeEntity>&) {
    // Only the creation passes the key that names the proxy; the update passes the existing proxy
    // instead.
    return m_sharedModelService->GetEntityModelProxy<FleetModel>(SelectedFleetKey, entityId);
}

void SelectedFleetDataProvider::UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId& entityId,
                                                  const Ref<RuntimeEntity>&) {
    // The proxy is pointed again even when the fleet it showed was destroyed and it disposed itself: pointing it at
    // another model revives it, and the bound panel follows.
    m_selectedEntityModel = m_sharedModelService->GetEntityModelProxy<FleetModel>(entityId, proxy);
}

Ref<ProxyModel> SelectedOtherFleetGroupDataProvider::CreateEntityModel(const EntityId& entityId,
                                                                       const Ref<RuntimeEntity>&) {
    return m_sharedModelService->GetEntityModelProxy<FleetGroupModel>(SelectedFleetKey, entityId);
}

void SelectedOtherFleetGroupDataProvider::UpdateEntityModel(const Ref<ProxyModel>& proxy, const EntityId& entityId,
                                                            const Ref<RuntimeEntity>&) {
    // Points the existing proxy at the newly selected group, as the fleet provider does, so the
    // panel needs no new binding.
    m_selectedEntityModel = m_sharedModelService->GetEntityModelProxy<FleetGroupModel>(entityId, proxy);
}

PVEFleetModel::PVEFleetModel(IServiceContext& services, String collectionName)
    : NamedModelCollection(std::move(collectionName)), m_services(&services) {
    m_displayData = Add<UIDisplayDataModel>("DisplayData", DisplaySource(), services);
    m_level = Add<IntModel>("Level", 0);
}

void PVEFleetModel::UpdateData(const PVEFleetSpawnDetailsData* spawnDetails) {
    if (!spawnDetails) return;
    const auto database = m_services.Lock()->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    // A fleet spawned without a faction keeps what it showed, as one whose faction the definitions lack.
    const auto faction = spawnDetails->NpcFactionTemplate.IsNull()
                             ? nullptr
                             : database->TryGetDefinition(spawnDetails->NpcFactionTemplate);
    // Only the display data depends on finding the faction; the level below is written either way.
    if (faction) m_displayData->SetData(faction->Current<UIDisplayData>());
    m_level->SetValue(spawnDetails->Level);
}

void PVEInspectionDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // The property block belongs to the navigation service and not to this panel, so a rally
    // selected earlier could still be set there.
    services.GetProvider<INavigationService>()->PropertyBlock()->SetProperty("SelectedRally", String(""));
    PublishNoRally(*this);
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    // Creating a rally is open only to a member of an alliance. Membership is read here, when the
    // panel is initialized.
    const bool inAlliance = services.GetProvider<ILocalPlayerService>()->IsInAlliance();
    m_actionRegistry->SetActionContext(CreateRallyAction,
                                       inAlliance ? ActionContextValue::Valid : ActionContextValue::Invalid);
    // OnDispose removes the listener with the same action name and the same bound method; change
    // both places together.
    m_actionRegistry->AddActionListener(CreateRallyAction, Bind(this, &PVEInspectionDataProvider::OnCreateRally));
    Add<LongModel>("FactionRallyConsumableCount", RallyUtil::GetFactionRallyItemCount(services));
}

void PVEInspectionDataProvider::OnCreateRally(std::string_view, const Values&) {
    // The fleet screens that follow read here that they make up an alliance's rally, not a fleet of its own: without
    // it, the fleet that the player makes up for the rally set out alone.
    if (const auto isRally = TryGetNamedModel("IsRally").As<BoolModel>()) isRally->SetValue(true);
    // A rally begun from this panel is an ordinary one, so the faction flag is cleared together
    // with raising the other.
    if (const auto isFaction = TryGetNamedModel("IsFactionRally").As<BoolModel>()) isFaction->SetValue(false);
    const auto navigation = Services().GetProvider<INavigationService>();
    // Emptied before the navigation request, so that the screen it leads to finds no existing
    // rally selected.
    navigation->PropertyBlock()->SetProperty("SelectedRally", String(""));
    navigation->HandleNavigationRequest(String("send_rally"));
}

void PVEInspectionDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    // The registry is null when the provider is disposed without having been initialized; then
    // there is no listener to remove.
    if (m_actionRegistry) {
        m_actionRegistry->RemoveActionListener(CreateRallyAction,
                                               Bind(this, &PVEInspectionDataProvider::OnCreateRally));
    }
}

void PvESendFleetDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    PublishNoRally(*this);
}

}  // namespace Brask
