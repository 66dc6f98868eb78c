/*
 * Fills the models behind the HUD from the current selection, with one provider for a placed
 * building and one for a building slot. Each reads the selection service once at the end of its
 * setup, then follows its change event and treats an entity of another kind as no selection. The
 * building provider refills its models for a new building, after which an upgrade watch and, where
 * there are commanders, a commander event refresh parts of them. The level models must be written
 * before the production rates, which are looked up by them. Destroying goes from a popup to a
 * server request and then drops the selection.
 */
#include "screens/base/buildings/selected_building_providers.h"

#include <cmath>

#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/messages/player_base.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/engine_log.h"
#include "core/format.h"
#include "foundation/binding/action_context.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/player/player_processors.h"
#include "screens/base/buildings/building_model.h"
#include "screens/base/buildings/requirement_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/cantina_service.h"
#include "services/game/ui/display_utils.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

// A building whose definition has this ItemCapacity counts as one with commanders;
// SelectedBuildingChanged compares against it.
constexpr const char* CANTINA_CAPACITY = "bld_capacity_cantina";
// Shared by the handler and the action's context value, which have to use the same name to concern
// the same action.
constexpr const char* DELETE_ACTION = "Delete";
constexpr const char* VIEW_ACTION = "View";

}  // namespace

// The order matters: the utility service and the models must exist before the closing call to
// SelectedBuildingChanged, which uses them at once, and before the subscription, whose handler
// writes to them.
void SelectedBuildingDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction(DELETE_ACTION, Bind(this, &SelectedBuildingDataProvider::ConfirmDestroy));
    // These actions differ only in the navigation request they send, so one loop registers them.
    // Both strings of a pair are literals, so the captured pointer stays valid for as long as the
    // handler exists.
    for (const auto& [action, request] :
         {std::pair{"Move", "enter_move_building"}, std::pair{"Upgrade", "enter_upgrade_building"},
          std::pair{VIEW_ACTION, "enter_building_info"}}) {
        // The weak reference keeps the handler from holding the provider alive; once the provider
        // is gone, the action does nothing.
        HandleAction(action, [self = WeakRef(this), request] {
            if (self) self->Services().GetProvider<INavigationService>()->HandleNavigationRequest(request);
        });
    }
    m_baseUtilityService = services.GetProvider<IPlayerBaseUtilityService>();
    m_model = Add<NamedModelCollection>("SelectedBuilding");
    // Captures by reference, so it is for use within this method only. The flags start as false,
    // which is also their value when no building is selected.
    auto flag = [&](const char* name) { return m_model->Add<BoolModel>(name, false); };
    m_isBuildingSelected = flag("IsBuildingSelected");
    m_canTrainUnits = flag("CanTrainUnits");
    m_canRepairUnits = flag("CanRepairUnits");
    m_hasCommanders = flag("HasCommanders");
    m_showProduces = flag("ShowProduces");
    m_isMovable = flag("IsMovable");
    m_showResearch = flag("ShowResearch");
    m_isBuffed = flag("IsBuffed");
    m_hasUpgrade = flag("HasUpgrade");
    m_canAfford = flag("CanAfford");
    m_canDestroy = flag("CanDestroy");
    m_isMaxLevel = flag("IsMaxLevel");
    m_canDestroyUnits = flag("CanDestroyUnits");
    m_canCraft = flag("CanCraft");
    m_canEquipUpgrades = flag("CanEquipUpgrades");
    // -1 stands for "no value" here and in the level models, because 0 can be a real count;
    // ClearSelection puts the same value back.
    m_resourceCount = m_model->Add<LongModel>("ResourceCount", -1);
    m_level = m_model->Add<IntModel>("Level", -1);
    m_nextLevel = m_model->Add<IntModel>("NextLevel", -1);
    m_totalProductionRate = m_model->Add<FloatModel>("TotalProductionRate");
    m_currentProductionRate = m_model->Add<FloatModel>("CurrentProductionRate");
    m_nextProductionRate = m_model->Add<FloatModel>("NextProductionRate");
    m_increasingProductionRate = m_model->Add<FloatModel>("IncreasingProductionRate");
    m_rateUnit = m_model->Add<StringModel>("RateUnit", "", true);
    m_capacity = m_model->Add<LongModel>("Capacity");
    m_nextCapacity = m_model->Add<LongModel>("NextCapacity");
    m_increasingCapacity = m_model->Add<IntModel>("IncreasingCapacity");
    m_numActionableCommanders = m_model->Add<LongModel>("NumActionableCommanders");
    m_resourceName = m_model->Add<StringModel>("ResourceName");
    m_tags = m_model->Add<StringModel>("Tags");
    m_specialActions = m_model->Add<ListModelCollection>("SpecialActions");
    m_displayData = m_model->Add<UIDisplayDataModel>("DisplayData", nullptr, services);
    m_selectionService = services.GetProvider<IEntitySelectionService>();
    m_selectionService->EntitySelectionChanged.Add(
        Brask::Bind(this, &SelectedBuildingDataProvider::OnSelectionChanged));
    // The event reports later changes only, so a building that is already selected when the HUD is
    // set up has to be shown by this call.
    SelectedBuildingChanged(m_selectionService->SelectedEntity());
}

// Selecting something that is not a placed building, or nothing at all, arrives below as null and
// clears the HUD.
void SelectedBuildingDataProvider::OnSelectionChanged(const Ref<RuntimeEntity>& /*previous*/,
                                                      const Ref<RuntimeEntity>& selected) {
    SelectedBuildingChanged(selected && selected->ContainsData<BuildingInstanceData>() ? selected : nullptr);
}

// Ends what was started for one building: the upgrade watch, the commander event and the cantina
// service. It runs on a new selection, on clearing and on disposal, and the null check lets it run
// repeatedly or before anything was started.
void SelectedBuildingDataProvider::StopFollowing() {
    m_upgradeProcess.Stop();
    if (m_commanderProcessor) {
        // Remove gets a newly bound delegate, so it must name the same object and method as the
        // Add in SelectedBuildingChanged.
        m_commanderProcessor->CommanderUpdated.Remove(
            Brask::Bind(this, &SelectedBuildingDataProvider::UpdateCommanderCount));
        m_commanderProcessor = nullptr;
    }
    m_cantinaService = nullptr;
}

// Stops following first, so that no callback of the old building refills the models while they are
// reset to their empty values.
void SelectedBuildingDataProvider::ClearSelection() {
    StopFollowing();
    for (const auto& flag : {m_isBuildingSelected, m_canTrainUnits, m_canRepairUnits, m_canDestroyUnits,
                             m_hasCommanders, m_showResearch, m_canCraft, m_canEquipUpgrades, m_isMaxLevel,
                             m_showProduces, m_isMovable, m_isBuffed, m_hasUpgrade, m_canAfford})
        flag->SetValue(false);
    m_level->SetValue(-1);
    m_nextLevel->SetValue(-1);
    m_resourceName->SetValue("");
    m_currentProductionRate->SetValue(0);
    m_nextProductionRate->SetValue(0);
    m_totalProductionRate->SetValue(0);
    m_rateUnit->SetValue(ResourceUtil::RATE_SECOND_STRING);
    m_resourceCount->SetValue(-1);
    m_capacity->SetValue(-1);
    m_nextCapacity->SetValue(-1);
    m_numActionableCommanders->SetValue(0);
    m_tags->SetValue("");
    m_specialActions->Clear();
    // A negative level and a null table each make OnProgress return early, so a late progress call
    // changes nothing.
    m_currentLevel = -1;
    m_buildingLevelTableData = nullptr;
}

// Switches the HUD to another building, or clears it for null and for an entity without a building
// definition. The entity is stored first because UpdateCommanderCount and UpdateDeleteAction read
// it from the field, not from a parameter.
void SelectedBuildingDataProvider::SelectedBuildingChanged(const Ref<RuntimeEntity>& entity) {
    m_selectedEntity = entity;
    const auto definition = entity ? entity->Current<BuildingDefinitionData>() : nullptr;
    if (!definition) return ClearSelection();
    auto& services = Services();
    const auto& base = m_baseUtilityService;
    m_isBuildingSelected->SetValue(true);
    // The previous building's watch and commander subscription must end before new ones start
    // below; otherwise the commander handler would be added a second time.
    StopFollowing();
    m_canTrainUnits->SetValue(base->CanTrainUnits(entity));
    m_canRepairUnits->SetValue(base->CanRepairUnits(entity));
    m_canDestroyUnits->SetValue(base->CanDestroyUnits(entity));
    m_hasUpgrade->SetValue(base->HasUpgradeAvailable(entity));
    m_canAfford->SetValue(base->UpgradeRequirementsMetAndCanAfford(entity));
    m_showResearch->SetValue(base->CanResearch(entity));
    m_canCraft->SetValue(base->CanCraftMaterials(entity));
    m_canEquipUpgrades->SetValue(base->CanEquipUpgrades(entity));
    m_currentLevel = base->GetBuildingLevel(entity);
    m_buildingLevelTableData = base->GetBuildingLevelTableData(entity);
    m_level->SetValue(m_currentLevel);
    // The next level depends on the upgrade flag set above. A building at level 4 with an upgrade
    // gets 5 and is not at its maximum; without one it gets 4 again, and the equal levels set
    // IsMaxLevel.
    m_nextLevel->SetValue(m_hasUpgrade->AsBool() ? m_currentLevel + 1 : m_currentLevel);
    m_isMaxLevel->SetValue(m_level->Get() == m_nextLevel->Get());
    // Reads the level and next-level models, so it has to come after both are set.
    UpdateProduction(entity);
    m_hasCommanders->SetValue(definition->ItemCapacity == CANTINA_CAPACITY);
    if (m_hasCommanders->AsBool()) {
        // The processor may be missing; the count is then still read once below but gets no
        // commander updates.
        m_commanderProcessor = services.EntityManager()->GetProcessor<LocalPlayerCommanderProcessor>();
        if (m_commanderProcessor)
            m_commanderProcessor->CommanderUpdated.Add(
                Brask::Bind(this, &SelectedBuildingDataProvider::UpdateCommanderCount));
        m_cantinaService = Make<CantinaService>(services, entity);
        // The event covers later changes only, so the first count is fetched here, after the
        // cantina service it needs has been made.
        UpdateCommanderCount();
    }
    String tags = "";
    // Joins the tags with a space after each one, the last included: "a" and "b" give "a b ". A
    // building without tags gives an empty string.
    for (const auto& tag : definition->Tags) tags = tags + tag + " ";
    m_tags->SetValue(tags);
    // Emptied first, or the actions of the previously selected building would stay in the list in
    // front of the new ones.
    m_specialActions->Clear();
    for (const auto& fields : definition->SpecialActionFields)
        m_specialActions->Add(Make<UIDisplayDataModel>("DisplayData", fields, services));
    UpdateDeleteAction();
    m_model->SetActionContextValue(VIEW_ACTION, ActionContextValue::Valid);
    m_displayData->SetData(entity->Current<UIDisplayData>());
    // Started last, so that its callbacks find the level, the level table and the models already
    // set for this building.
    m_upgradeProcess.Start(services, entity->UniqueId(), Brask::Bind(this, &SelectedBuildingDataProvider::OnProgress),
                           Brask::Bind(this, &SelectedBuildingDataProvider::OnLevelChanged));
}

// Looks up the generator entries for the level and the next level by the models' present values.
// At the maximum level both lookups use the same level, so the increase comes out as 0.
void SelectedBuildingDataProvider::UpdateProduction(const Ref<RuntimeEntity>& building) {
    auto& services = Services();
    const String buildingTemplate = building->TemplateName();
    const auto current = m_baseUtilityService->GetResourceGeneratorEntry(buildingTemplate, m_level->Get());
    const auto next = m_baseUtilityService->GetResourceGeneratorEntry(buildingTemplate, m_nextLevel->Get());
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    // Without an entry for this level, or with a resource the database does not know, the building
    // counts as producing nothing and its values are reset. The null test comes first because the
    // resource name is read through the entry.
    if (!current || !database->TryGetDefinition(current->Resource)) {
        m_showProduces->SetValue(false);
        m_isMovable->SetValue(false);
        m_isBuffed->SetValue(false);
        m_resourceName->SetValue("");
        m_currentProductionRate->SetValue(0);
        m_nextProductionRate->SetValue(0);
        m_totalProductionRate->SetValue(0);
        m_resourceCount->SetValue(-1);
        m_capacity->SetValue(-1);
        m_nextCapacity->SetValue(-1);
        m_rateUnit->SetValue(ResourceUtil::RATE_SECOND_STRING);
        return;
    }
    m_showProduces->SetValue(true);
    m_isMovable->SetValue(m_baseUtilityService->CanBuildingMoveToAnySlot(building));
    m_isBuffed->SetValue(false);
    m_resourceName->SetValue(current->Resource);
    // A next level that its table does not reach produces as much as this one.
    const float nextRate = next ? next->Rate : current->Rate;
    ResourceUtil::DisplayPerSecondAsPerHour(current->Rate, *m_currentProductionRate, *m_rateUnit);
    ResourceUtil::DisplayPerSecondAsPerHour(nextRate, *m_nextProductionRate, *m_rateUnit);
    // Takes the difference before the conversion: per-second rates of 2 and 3 pass on 1, and a
    // missing next entry passes on 0.
    ResourceUtil::DisplayPerSecondAsPerHour(nextRate - current->Rate, *m_increasingProductionRate, *m_rateUnit);
    ResourceUtil::DisplayPerSecondAsPerHour(current->Rate, *m_totalProductionRate, *m_rateUnit);
    const EntityId inventory = services.GetProvider<ILocalPlayerService>()->InventoryId();
    m_resourceCount->SetValue(
        services.GetProvider<IInventoryService>()->GetItemCount(inventory, current->Resource.View()));
    const int64_t capacity =
        services.GetProvider<ICapacityService>()->GetAvailableCapacity(inventory, current->Resource.View());
    m_capacity->SetValue(capacity);
    m_nextCapacity->SetValue(capacity);
}

void SelectedBuildingDataProvider::UpdateCommanderCount() {
    // Runs from the commander event, from progress and on selection. Without a cantina service the
    // count keeps its last value; ClearSelection is what sets it to 0.
    if (m_cantinaService && m_selectedEntity)
        m_numActionableCommanders->SetValue(m_cantinaService->GetNumActionableCommanders());
}

// The flag and the action follow different rules. With a count of 1 both refuse; with 2 the flag
// is true, but the action is still blocked while this building upgrades.
void SelectedBuildingDataProvider::UpdateDeleteAction() {
    if (!m_selectedEntity) return;
    const int64_t count = m_baseUtilityService->BuildingCount(m_selectedEntity->TemplateName());
    m_canDestroy->SetValue(count > 1);
    const bool blocked = count < 2 || m_baseUtilityService->BuildingIsUpgrading(m_selectedEntity);
    m_model->SetActionContextValue(DELETE_ACTION, ActionContext::ConvertToValid(!blocked));
}

void SelectedBuildingDataProvider::OnProgress() {
    const auto& processor = m_upgradeProcess.Processor();
    // The level must be an index into the table: with 10 entries, levels 0 to 9 pass and 10
    // returns. The checks before it cover a watch without a processor and a cleared selection.
    if (!processor || !m_buildingLevelTableData || m_currentLevel < 0 ||
        m_currentLevel >= CountOf(m_buildingLevelTableData->Levels))
        return;
    // Rounds up, so a remaining time of 400 gives 1 and 1200 gives 2. The result drops below 1
    // only when nothing remains, and that is when the commander count is read again.
    const int seconds = static_cast<int>(std::ceil(processor->UpgradeRemainingTime() / 1000.0));
    if (seconds < 1 && m_hasCommanders->AsBool()) UpdateCommanderCount();
    // Whether the building is upgrading decides if the delete action is blocked, so it is checked
    // again as the upgrade moves on.
    UpdateDeleteAction();
}

// Reads the level and the upgrade flag afresh instead of adding one. From 4 to 5 with a further
// upgrade it shows 5 and 6; with none left it shows 5 twice and sets IsMaxLevel.
void SelectedBuildingDataProvider::OnLevelChanged() {
    if (!m_selectedEntity) return;
    const int level = m_baseUtilityService->GetBuildingLevel(m_selectedEntity);
    const bool has = m_baseUtilityService->HasUpgradeAvailable(m_selectedEntity);
    m_currentLevel = level;
    m_level->SetValue(level);
    m_nextLevel->SetValue(has ? level + 1 : level);
    m_hasUpgrade->SetValue(has);
    m_isMaxLevel->SetValue(level == m_nextLevel->Get());
    // The rates are those of the level: a finished upgrade shows what the new level makes.
    UpdateProduction(m_selectedEntity);
}

// Only asks; the "yes" option calls Destroy, while "no" has no handler.
void SelectedBuildingDataProvider::ConfirmDestroy() {
    auto& services = Services();
    // The strong reference keeps the provider in memory while the popup holds the option. It can
    // still be disposed in that time, hence the check before Destroy.
    auto destroy = [self = Ref(this)] {
        if (!self->IsDisposed()) self->Destroy();
    };
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer,
         .Title = PopupText::Plain(DESTROY_TITLE),
         .Message = PopupText::Plain(DESTROY_MESSAGE),
         .ShowCloseButton = false,
         .TypeInText = false,
         .Options = {{"txt_btn_yes", destroy}, {"txt_btn_no", nullptr}}});
}

void SelectedBuildingDataProvider::Destroy() {
    // A local reference, because clearing the selection at the end may reset the field while the
    // building is still in use here.
    const auto building = m_selectedEntity;
    if (!building) return;
    auto& services = Services();
    services.GetProvider<IBuildingRequestService>()->DeleteBuilding(building->UniqueId());
    // The building stays until the server removes it: a refused destroy leaves it standing, with its spinner ended by
    // the next refresh.
    m_model->SetActionContextValue(DELETE_ACTION, ActionContextValue::Spinning);
    const auto instance = building->Current<BuildingInstanceData>();
    const auto notes = services.GetProvider<ILocalPushNotificationService>();
    // Failing to cancel a notification must not stop the method: the error is logged and the
    // selection is still cleared.
    try {
        if (instance) {
            // The keys are built from the building's present data: slot 3 gives "build_3", and the
            // upgrade key joins the unique id and the level.
            notes->CancelPush(Format("build_{0}", instance->SlotId));
            notes->CancelPush(Format("upgrade_{0}_{1}", building->UniqueId().ToString(), instance->Level));
        }
    } catch (const Error& error) {
        EngineLog::Warning(fmt::format("The destroyed building's notifications stay: {}", error.what()));
    }
    // A change event raised for this null goes through OnSelectionChanged to ClearSelection, which
    // also ends the upgrade watch.
    m_selectionService->SetSelectedEntity(nullptr);
}

void SelectedBuildingDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    // The service is null if the provider is disposed before Initialize has fetched it. The
    // handler has to be removed, since it is bound to this object.
    if (m_selectionService)
        m_selectionService->EntitySelectionChanged.Remove(
            Brask::Bind(this, &SelectedBuildingDataProvider::OnSelectionChanged));
    StopFollowing();
    m_buildingLevelTableData = nullptr;
    m_selectedEntity = nullptr;
}

// The slot model is made before the subscription and the first Show, because both lead to writes
// on it.
void SelectedBuildingSlotDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Goto", Bind(this, &SelectedBuildingSlotDataProvider::GoToRequirement));
    m_buildingSlotModel = AddModel(Make<BuildingSlotModel>(services, "BuildingSlotUpgrade"));
    m_selectionService = services.GetProvider<IEntitySelectionService>();
    m_selectionService->EntitySelectionChanged.Add(
        Brask::Bind(this, &SelectedBuildingSlotDataProvider::OnSelectionChanged));
    Show(m_selectionService->SelectedEntity());
}

void SelectedBuildingSlotDataProvider::OnSelectionChanged(const Ref<RuntimeEntity>& /*previous*/,
                                                          const Ref<RuntimeEntity>& selected) {
    Show(selected);
}

void SelectedBuildingSlotDataProvider::Show(const Ref<RuntimeEntity>& entity) {
    // An entity without slot data, such as a placed building, is passed on as null, so the model
    // does not keep the previous slot.
    m_buildingSlotModel->SetEntity(entity && entity->ContainsData<BuildingSlotDefinitionData>() ? entity : nullptr);
}

// Receives the model on which the action was raised; one that is not a requirement row is ignored.
void SelectedBuildingSlotDataProvider::GoToRequirement(const Ref<ModelBase>& model) {
    if (const auto row = model.As<RequirementModel>())
        Services().GetProvider<INavigationFlowService>()->Goto(row->GotoLink());
}

void SelectedBuildingSlotDataProvider::OnDispose() {
    // Unhooks before the slot model is released, because a selection change arriving afterwards
    // would make Show use a null model.
    if (m_selectionService)
        m_selectionService->EntitySelectionChanged.Remove(
            Brask::Bind(this, &SelectedBuildingSlotDataProvider::OnSelectionChanged));
    m_buildingSlotModel = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
