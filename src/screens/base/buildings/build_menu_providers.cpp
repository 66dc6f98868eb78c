/*
 * Drives the menu that lists the buildings for the selected slot and the panel that shows what one
 * building still requires. Both providers show a building through PurchasableBuildingModel, whose
 * UpdateModel recomputes the shown values from the services. The menu refreshes its entries when
 * the number of buildings under construction changes, the panel refreshes its building when the
 * requirement lines change. In either provider, Purchase sends the building request, schedules the
 * built note and then navigates away. The change handlers added in Initialize are removed again in
 * OnDispose.
 */
#include "screens/base/buildings/build_menu_providers.h"

#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/world/i_building_slot_manager.h"
#include "contracts/world/i_game_camera.h"
#include "core/format.h"
#include "definitions/building_definition.h"
#include "definitions/i_faction_config.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/binding/action_context.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "navigation/player_base/player_base_nav_states.h"
#include "processors/player_base/local_player_building_processors.h"
#include "screens/base/buildings/building_level_info_models.h"
#include "screens/base/buildings/built_note.h"
#include "screens/base/buildings/requirement_model.h"
#include "screens/shared/profile/models/amount_models.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

constexpr const char* PURCHASE_ACTION = "Purchase";

// The current building count over the open slots: 7 and 12 give "7/12".
String BuildingCountText(IServiceContext& services) {
    const auto base = services.GetProvider<IPlayerBaseUtilityService>();
    return Format("{0}/{1}", base->CurrentBuildingCount(), base->OpenSlotCount());
}

}  // namespace

PurchasableBuildingModel::PurchasableBuildingModel(String collectionName,
                                                   const Ref<Brask::BuildingDefinition>& buildingDefinition,
                                                   IServiceContext& services)
    : NamedModelCollection(std::move(collectionName)), m_services(&services) {
    // Has to exist before UpdateModel runs, which writes the action data as its last step.
    m_actionDataModel = Add<BuildingActionInfoModel>("ActionData", nullptr);
    // Assigned directly, because SetBuildingDefinition returns early when the new definition
    // equals the current one: a null definition would then skip the first UpdateModel.
    m_buildingDefinition = buildingDefinition;
    UpdateModel();
}

void PurchasableBuildingModel::SetBuildingDefinition(const Ref<Brask::BuildingDefinition>& definition) {
    if (definition == m_buildingDefinition) return;
    m_buildingDefinition = definition;
    UpdateModel();
}

String PurchasableBuildingModel::BuildingTemplate() const {
    return m_buildingDefinition ? m_buildingDefinition->Name : String("");
}

// Asks for the estimated duration of the upgrade points in level entry 0, counted from the current
// time. The division by 1000 drops the fraction, so an estimate of 90500 gives 90.
int64_t PurchasableBuildingModel::ConstructionSeconds() const {
    const auto services = m_services.Lock();
    const auto levelData =
        services ? services->GetProvider<IPlayerBaseUtilityService>()->GetBuildingLevelEntryData(BuildingTemplate(), 0)
                 : nullptr;
    // A lost service context also leaves levelData null, so this one check covers both cases and
    // `services` can be used below.
    if (!levelData) return 0;
    return services->GetProvider<IProgressPointsService>()->GetEstimatedDuration(
               levelData->UpgradePoints, ProgressType::BuildingConstruction,
               services->GetProvider<ITimeProvider>()->NowMillis()) /
           1000;
}

// The info can be folded only while the requirements are met. When they are not, UpdateModel
// forces it open, and a toggle here would hide what is lacking.
void PurchasableBuildingModel::ToggleInfo() {
    if (!BuildingTemplate().IsNullOrEmpty() && m_requirementMetModel->AsBool()) m_showInfoModel->ToggleValue();
}

bool PurchasableBuildingModel::CheckRequirementsMet(const IPlayerBaseUtilityService& baseUtility,
                                                    const IRequirementsService& requirementsService,
                                                    const BuildingLevelEntryData& levelData,
                                                    const String& buildingTemplateName) {
    for (const auto& requirement : levelData.Requirements) {
        if (!requirementsService.EvaluateRequirement(requirement)) return false;
    }
    // A full building type passes before the price is looked at, so that lack of room does not
    // count as an unmet requirement. With capacity 2 and count 2 the result is true whatever the
    // cost; with capacity 3 and count 2 it depends on CanAfford.
    if (baseUtility.BuildingCapacity(buildingTemplateName) <= baseUtility.BuildingCount(buildingTemplateName))
        return true;
    return baseUtility.CanAfford(buildingTemplateName);
}

// Runs on construction, on a change of definition and on each refresh from the owning provider, so
// it must work both on fresh models and on ones already filled.
void PurchasableBuildingModel::UpdateModel() {
    const auto services = m_services.Lock();
    if (!services) return;
    const String t = BuildingTemplate();
    const auto base = services->GetProvider<IPlayerBaseUtilityService>();
    const auto levelData = base->GetBuildingLevelEntryData(t, 0);
    const auto displayData = base->GetBuildingDisplayData(t);
    // Without a level entry there is nothing to buy. The entry then shows the plain slab text with
    // its info open and no button to fold it, and the price, time and counts are not touched.
    if (!levelData) {
        m_showInfoModel->SetValue(true);
        m_showInfoButtonModel->SetValue(false);
        m_descriptionModel->SetValue(SLAB_DESCRIPTION);
        return;
    }
    m_showInfoButtonModel->SetValue(true);
    const bool canBuild = base->CanPurchaseAndBuild(t);
    const bool met = CheckRequirementsMet(*base, *services->GetProvider<IRequirementsService>(), *levelData, t);
    const bool busy = base->IsAnyBuildingUpgrading();
    m_buttonTextModel->SetValue(busy ? BUTTON_BUSY_LABEL : BUTTON_PURCHASE_LABEL);
    // The action is valid only when no building is upgrading, the service allows the purchase and
    // the requirements hold; one failure is enough to make it invalid.
    SetActionContextValue(PURCHASE_ACTION, ActionContext::ConvertToValid(!busy && canBuild && met));
    m_requirementMetModel->SetValue(met);
    // Only opens the info and does not close it when the requirements are met, so that a refresh
    // keeps the state the player chose with ToggleInfo.
    if (!met) m_showInfoModel->SetValue(true);
    // The busy builders are said by the button itself. A price that cannot be paid also fails `met`.
    const char* reason = busy                           ? ""
                         : !base->HasCapacityForMore(t) ? REASON_CAPACITY
                         : !base->CanAfford(t)          ? REASON_COST
                         : !met                         ? REASON_REQUIREMENTS
                                                        : "";
    // The first match wins: a type at 3 of 3 that is also too expensive shows the capacity reason,
    // and one that is too expensive with a failed requirement shows the cost reason.
    m_reasonModel->SetValue(reason);
    m_hasReasonModel->SetValue(*reason != '\0');
    m_timeModel->SetValue(services->GetProvider<ITimeProvider>()->TimeString(static_cast<int>(ConstructionSeconds())));
    const auto database = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto& cost = levelData->Cost;
    // Rows are reused by position, and the list is then trimmed from its end to the length of the
    // cost. Going from 3 rows to 2 costs rewrites two rows and removes the third; going from 1 row
    // to 3 costs rewrites one and adds two.
    for (int i = 0; i < CountOf(cost); ++i) {
        if (i < m_costModel->Count()) {
            // The cast relies on this loop being what fills the list: a row of another type must
            // not be added to it.
            m_costModel->Item(i).CastTo<ItemWithAmountModel>()->SetItemWithAmount(cost[i]);
        } else {
            m_costModel->Add(Make<ItemWithAmountModel>("", cost[i], database));
        }
    }
    while (m_costModel->Count() > CountOf(cost)) m_costModel->RemoveAt(m_costModel->Count() - 1);
    // Display data and its fields can both be missing; name and description are then empty.
    const auto fields = displayData ? displayData->UIDisplayFields : nullptr;
    m_nameModel->SetValue(fields ? fields->DisplayName : String(""));
    m_descriptionModel->SetValue(fields ? fields->Description : String(""));
    m_imageModel->SetValues(displayData);
    m_amountModel->SetValue(base->BuildingCount(t));
    m_capacityModel->SetValue(base->BuildingCapacity(t));
    m_canAffordModel->SetValue(base->CanAfford(t));
    m_hasCapacityForModel->SetValue(base->HasCapacityForMore(t));
    m_actionDataModel->SetActionData(base->GetBuildingActionInfoData(t));
}

void PurchaseBuildingsMenuDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction(PURCHASE_ACTION, Bind(this, &PurchaseBuildingsMenuDataProvider::Purchase));
    HandleAction("Requirements", Bind(this, &PurchaseBuildingsMenuDataProvider::OpenRequirements));
    HandleAction("Info", Bind(this, &PurchaseBuildingsMenuDataProvider::ToggleInfo));
    const auto faction = services.GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
    const auto menu = Add<NamedModelCollection>("PurchasableBuildings");
    m_listModelCollection = menu->Add<ListModelCollection>("Building");
    menu->Add<StringModel>("BuildingCount", BuildingCountText(services));
    const auto selected = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    const auto slot = selected ? selected->Current<BuildingSlotDefinitionData>() : nullptr;
    // Without a selected building slot the list stays empty, so there is no entry to buy from and
    // SlotID keeps its initial 0 unused.
    if (slot && slot->SlotData) {
        SlotID = slot->SlotData->Id;
        const auto slotDefinition = faction ? faction->GetBuildingSlotData(SlotID) : nullptr;
        if (slotDefinition) {
            // The faction's own slot data decides the choice, so the same slot id can offer
            // different buildings to different factions.
            for (const auto& building : slotDefinition->Buildings)
                m_listModelCollection->Add(Make<PurchasableBuildingModel>("", building, services));
        }
    }
    m_localPlayerBuildingUpgradeProcessor =
        services.EntityManager()->GetProcessor<LocalPlayerBuildingConstructionProcessor>();
    if (m_localPlayerBuildingUpgradeProcessor) {
        // A started or finished construction changes the busy state, which affects the button of
        // every entry, so the whole list is refreshed and not just one building.
        m_localPlayerBuildingUpgradeProcessor->OnNumberOfBuildingsUnderConstructionChanged.Add(
            Brask::Bind(this, &PurchaseBuildingsMenuDataProvider::RefreshEntries));
    }
}

// The cast holds because Initialize puts only PurchasableBuildingModel entries into this list.
void PurchaseBuildingsMenuDataProvider::RefreshEntries() {
    for (const auto& entry : m_listModelCollection->GetIndexedModels())
        entry.CastTo<PurchasableBuildingModel>()->UpdateModel();
}

bool PurchaseBuildingsMenuDataProvider::HandleOwnModelDataAction(const UIDataKey& key, const Ref<ModelBase>& model,
                                                                 std::string_view actionName,
                                                                 const Values& actionParams) {
    // This filter lets the handlers below use the result of As without a null check. An action on
    // any other kind of model runs no handler, but still counts as taken.
    if (model.As<PurchasableBuildingModel>()) RunActionHandlers({key, model, actionName, actionParams});
    return true;
}

void PurchaseBuildingsMenuDataProvider::Purchase(const Ref<ModelBase>& model) {
    auto& services = Services();
    // Made invalid before the request goes out, so that the button does not stay enabled for a
    // second purchase while the first is under way.
    services.GetProvider<IUIActionRegistry>()->SetActionContext(PURCHASE_ACTION, ActionContextValue::Invalid);
    const auto entry = model.As<PurchasableBuildingModel>();
    services.GetProvider<IBuildingRequestService>()->CreateBuilding(entry->BuildingTemplate(), SlotID);
    // The note gets the same construction time that the entry shows, taken at the moment of
    // purchase.
    ScheduleBuiltNote(services, entry->BuildingTemplate(), SlotID, entry->ConstructionSeconds());
    // The pan has to start before the "back" request closes the menu, since the base's camera
    // continues from the look it heads for.
    TurnTheBaseToTheSlot();
    services.GetProvider<INavigationService>()->HandleNavigationRequest("back");
}

void PurchaseBuildingsMenuDataProvider::TurnTheBaseToTheSlot() const {
    const auto slots = Engine::Scenes::FindComponent<IBuildingSlotManager>();
    const auto camera = IGameCamera::Active();
    // SlotID serves as an index into the slot objects, so it must lie from 0 to the count less
    // one: with 12 objects, 11 passes and 12 does not. In a scene without slots or a camera the
    // turn is skipped and the purchase still goes on.
    if (!slots || !camera || SlotID < 0 || SlotID >= slots->SlotObjectCount()) return;
    const auto slot = slots->SlotObject(SlotID);
    if (!slot) return;
    // The base's own camera takes over from here as the menu closes, and keeps the look that the pan heads for.
    const Vector3 at = slot->GetTransform()->Position();
    // The pan moves over the ground plane, so only x and z are passed and the slot's height is
    // left out.
    camera->GetTouchCamera()->PanTo(at.x, at.z);
}

void PurchaseBuildingsMenuDataProvider::OpenRequirements(const Ref<ModelBase>& model) {
    const auto navigation = Services().GetProvider<INavigationService>();
    // The building's name has to be in the property block before the navigation request, because
    // the requirements state is entered by that request and finds its building under this
    // property.
    if (const auto& block = navigation->PropertyBlock())
        block->SetProperty(PlayerBasePurchaseBuildingRequirementsNavState::BUILDING_PROPERTY,
                           model.As<PurchasableBuildingModel>()->BuildingTemplate());
    navigation->HandleNavigationRequest("enter_purchase_building_requirements");
}

void PurchaseBuildingsMenuDataProvider::ToggleInfo(const Ref<ModelBase>& model) {
    model.As<PurchasableBuildingModel>()->ToggleInfo();
}

void PurchaseBuildingsMenuDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    if (m_localPlayerBuildingUpgradeProcessor) {
        // Remove is given a binding of the same object and method as Add was in Initialize; the
        // two must stay alike, or the processor would go on calling a disposed provider.
        m_localPlayerBuildingUpgradeProcessor->OnNumberOfBuildingsUnderConstructionChanged.Remove(
            Brask::Bind(this, &PurchaseBuildingsMenuDataProvider::RefreshEntries));
    }
    m_localPlayerBuildingUpgradeProcessor = nullptr;
    m_listModelCollection = nullptr;
}

void PurchaseBuildingRequirementsDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction(PURCHASE_ACTION, Bind(this, &PurchaseBuildingRequirementsDataProvider::Purchase));
    HandleAction("Info", Bind(this, &PurchaseBuildingRequirementsDataProvider::ToggleInfo));
    HandleAction(RequirementModel::GET_MORE_ACTION, Bind(this, &PurchaseBuildingRequirementsDataProvider::GetMore));
    HandleAction("Goto", Bind(this, &PurchaseBuildingRequirementsDataProvider::GoToRequirement));
    // Registered under its interface, so that the definition and slot data can be set from outside
    // through the service context. OnDispose takes the registration back.
    services.RegisterServiceProvider<IPurchaseBuildingRequirementsDataProvider>(Ref(this));
    m_buildingUpgradeModel = Make<NamedModelCollection>("BuildingRequirements");
    // Starts without a building, and the requirements below start with an empty name and level -1.
    // Refresh fills both once a definition or slot data is set.
    m_buildingModel = m_buildingUpgradeModel->AddModel(Make<PurchasableBuildingModel>("Building", nullptr, services));
    m_requirementsModel =
        m_buildingUpgradeModel->AddModel(Make<BuildingRequirementsModel>("Requirements", "", -1, services));
    m_buildingUpgradeModel->Add<StringModel>("BuildingCount", BuildingCountText(services));
    // A changed requirement line can alter whether the purchase is possible, so the building
    // beside the lines is recomputed with them.
    m_requirementsModel->Modified.Add(
        Brask::Bind(this, &PurchaseBuildingRequirementsDataProvider::OnRequirementsModified));
    AddModel(m_buildingUpgradeModel);
}

void PurchaseBuildingRequirementsDataProvider::SetBuildingDefinition(const Ref<Brask::BuildingDefinition>& definition) {
    if (definition == m_buildingDefinition) return;
    m_buildingDefinition = definition;
    Refresh();
}

void PurchaseBuildingRequirementsDataProvider::SetBuildingSlotData(const Ref<Brask::BuildingSlotData>& slotData) {
    if (slotData == m_slotData) return;
    m_slotData = slotData;
    Refresh();
}

// A definition takes precedence over slot data. With a definition, both the building and its
// requirement lines are set; with slot data alone, only the lines are.
void PurchaseBuildingRequirementsDataProvider::Refresh() {
    // The models exist only from Initialize until OnDispose, while the setters can be called at
    // other times.
    if (!m_buildingModel) return;
    if (m_buildingDefinition) {
        m_buildingModel->SetBuildingDefinition(m_buildingDefinition);
        // Level 0 is the entry that PurchasableBuildingModel also reads for cost and time, so both
        // halves of the panel describe the same construction.
        m_requirementsModel->Set(m_buildingDefinition->Name, 0);
    } else if (m_slotData) {
        m_requirementsModel->SetSlot(m_slotData);
    }
}

void PurchaseBuildingRequirementsDataProvider::OnRequirementsModified() {
    if (m_buildingModel) m_buildingModel->UpdateModel();
}

bool PurchaseBuildingRequirementsDataProvider::HandleOwnModelDataAction(const UIDataKey& key,
                                                                        const Ref<ModelBase>& model,
                                                                        std::string_view actionName,
                                                                        const Values& actionParams) {
    // Unlike the menu, this provider reports an action as taken only if one of its handlers
    // handled it.
    return RunActionHandlers({key, model, actionName, actionParams}) == ActionResult::Handled;
}

// The slot comes from the current selection, not from m_slotData. Without a slot or a definition
// no request is sent, but the panel still closes.
void PurchaseBuildingRequirementsDataProvider::Purchase() {
    auto& services = Services();
    const auto selected = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    const auto slot = selected ? selected->Current<BuildingSlotDefinitionData>() : nullptr;
    if (slot && slot->SlotData && m_buildingDefinition) {
        services.GetProvider<IBuildingRequestService>()->CreateBuilding(m_buildingDefinition->Name, slot->SlotData->Id);
        ScheduleBuiltNote(services, m_buildingDefinition->Name, slot->SlotData->Id,
                          m_buildingModel->ConstructionSeconds());
    }
    services.GetProvider<INavigationService>()->HandleNavigationRequest("close");
}

void PurchaseBuildingRequirementsDataProvider::ToggleInfo() {
    m_buildingModel->ToggleInfo();
}

void PurchaseBuildingRequirementsDataProvider::GetMore(const Ref<ModelBase>& model) {
    const auto line = model.As<RequirementModel>();
    // Only a requirement line that stands for an item amount can be topped up; on other lines the
    // action does nothing.
    if (line && line->ItemWithAmountData())
        Services().GetProvider<IGetMoreService>()->ShowGetMoreItem(line->ItemWithAmountData()->Item,
                                                                   line->ItemWithAmountData()->Amount);
}

void PurchaseBuildingRequirementsDataProvider::GoToRequirement(const Ref<ModelBase>& model) {
    if (const auto line = model.As<RequirementModel>())
        Services().GetProvider<INavigationFlowService>()->Goto(line->GotoLink());
}

void PurchaseBuildingRequirementsDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    // The handler goes first, while the requirements model is still held, so that disposing of the
    // collection below cannot call back into UpdateModel.
    if (m_requirementsModel) {
        m_requirementsModel->Modified.Remove(
            Brask::Bind(this, &PurchaseBuildingRequirementsDataProvider::OnRequirementsModified));
    }
    if (m_buildingUpgradeModel) m_buildingUpgradeModel->Dispose();
    m_buildingModel = nullptr;
    m_requirementsModel = nullptr;
    m_buildingUpgradeModel = nullptr;
    // The context is held weakly and may be gone by now, in which case there is nothing left to
    // unregister from.
    if (const auto services = m_services.Lock())
        services->UnregisterServiceProvider<IPurchaseBuildingRequirementsDataProvider>(Ref(this));
}

}  // namespace Brask
