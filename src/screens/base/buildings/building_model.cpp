/*
 * Turns the entity bound to a model, a building or a building slot, into the values, button states
 * and rows that a building card binds to. UpdateInternalModels() finds the building and its
 * definitions on each binding and starts the progress watch if there is a building. After that the
 * watch, the rows and the instant price all report to UpdateProgress(), which rebuilds the level
 * data when the level has changed and then picks the upgrading or the idle state. Prices,
 * requirements and durations come from the definition entry of the current level, so the
 * definitions have to be looked up before anything is refreshed. BuildingSlotModel is the smaller
 * sibling that lists just a slot's own requirements.
 */
#include "screens/base/buildings/building_model.h"

#include <cmath>

#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/messages/players.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/base/buildings/building_level_info_models.h"
#include "screens/base/buildings/requirement_model.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/display_utils.h"

namespace Brask {
namespace {

constexpr const char* UPGRADE_ACTION = "Upgrade";
constexpr const char* INFO_ACTION = "Info";
constexpr const char* RUSH_ACTION = "Rush";
constexpr const char* INSTANT_ACTION = "Instant";

using Kind = RequirementModel::UpgradeRequirementTypes;

}  // namespace

BuildingModel::BuildingModel(IServiceContext& services, String name)
    : EntityModel(services, std::move(name)), m_rushCostData(Make<ItemWithAmountData>()) {
    m_baseUtilityService = services.GetProvider<IPlayerBaseUtilityService>();
    m_localPlayerService = services.GetProvider<ILocalPlayerService>();
    m_progressPointsService = services.GetProvider<IProgressPointsService>();
    m_timeProvider = services.GetProvider<ITimeProvider>();
    // The rush item is set once here. UpdateUpgrading() later changes just the amount, and the
    // same object then serves the inventory check.
    m_rushCostData->Item = services.GetProvider<ISharedConstantsService>()->RushItemType();
    m_rushCostData->Amount = 0;
    // This model needs the services, so it is added here and not by a member initializer as the
    // other child models are. It starts without a price, which OnLevelChanged() fills in.
    m_instantModel = Add<RequirementModel>(INSTANT_ACTION, services);
    m_instantModel->UpdateData(
        {.requirementType = Kind::Cost, .localPlayerEntity = m_localPlayerService->LocalPlayerEntity()});
    // A change in the instant price row can dim or light the buttons, so it runs the same refresh
    // as the rows in the list. OnDispose() removes this handler again.
    m_instantModel->Modified.Add(Brask::Bind(this, &BuildingModel::UpdateProgress));
    for (const char* action : {UPGRADE_ACTION, INFO_ACTION, RUSH_ACTION, INSTANT_ACTION})
        SetActionContextValue(action, ActionContextValue::Valid);
    // "Rush" is the upgrade screen's, which asks before a paid rush.
    HandleAction("Info", [info = m_showInfoModel] { info->ToggleValue(); });
}

// Gives feedback before the server has answered: the button's flag goes off and its action spins.
// UpdateUpgrading() leaves the spinning value alone; UpdateIdle() or ResetUnbound() replaces it.
void BuildingModel::OnUpgradeStarted() {
    m_upgradeModel->SetValue(false);
    SetActionContextValue(UPGRADE_ACTION, ActionContextValue::Spinning);
}

// A null cost means there is no building or no price, and then nothing is sent. An amount of 0
// goes out at once, while an amount of 5 returns false and leaves the decision to the caller.
bool BuildingModel::TryInstantRush() {
    const auto cost = InstantCost();
    return cost && cost->Amount <= 0 && SendRush();
}

bool BuildingModel::SendRush() {
    const auto entity = Entity();
    const auto services = Services.Lock();
    // Checked before the action is set to spinning, so that the button cannot spin for a request
    // that was never sent. True means that the request went out, not that the rush has succeeded.
    if (!entity || !services) return false;
    SetActionContextValue(RUSH_ACTION, ActionContextValue::Spinning);
    services->GetProvider<IBuildingRequestService>()->RushUpgradeBuilding(entity->UniqueId());
    return true;
}

void BuildingModel::ConfigureProxyToBoundedTimer(ProxyModel& proxy) {
    proxy.ChangeReferencedModel(m_timerModel);
}

void BuildingModel::ConfigureProxyToFreeRush(ProxyModel& proxy) {
    proxy.ChangeReferencedModel(m_freeRushModel);
}

// Level 0 stands for a slot with nothing built. It is also the level under which LevelEntry()
// looks up the construction.
int BuildingModel::CurrentLevel() const {
    return m_buildingEntity ? m_baseUtilityService->GetBuildingLevel(m_buildingEntity) : UNCONSTRUCTED_BUILDING_LEVEL;
}

bool BuildingModel::IsUpgrading() const {
    return m_buildingEntity && m_baseUtilityService->BuildingIsUpgrading(m_buildingEntity);
}

bool BuildingModel::CanUpgrade() const {
    return m_buildingEntity && m_baseUtilityService->HasUpgradeAvailable(m_buildingEntity);
}

bool BuildingModel::OffersUpgrade() const {
    // The first session builds new buildings and declines every upgrade without an answer, so it offers none.
    const auto services = Services.Lock();
    return CanUpgrade() && !(services && services->TryGetServiceProvider<IFTUEService>());
}

// The entry of a level describes the step that leaves it: a building at level 3 reads entry 3 for
// the cost, requirements and points of the upgrade to level 4, and an empty slot reads entry 0 for
// the construction. Null without a template name.
Ref<BuildingLevelEntryData> BuildingModel::LevelEntry() const {
    if (m_buildingTemplateName.IsNullOrEmpty()) return nullptr;
    return m_baseUtilityService->GetBuildingLevelEntryData(m_buildingTemplateName, CurrentLevel());
}

Ref<ItemWithAmountData> BuildingModel::InstantCost() const {
    if (!m_buildingEntity) return nullptr;
    const auto services = Services.Lock();
    if (IsUpgrading() && services) {
        // A started second counts, as in the rush price that the card shows, so that the prompt and the free rush
        // go by the price on the button.
        const float remaining = m_baseUtilityService->GetBuildingUpgradeTimeRemaining(m_buildingEntity);
        // The remaining time is in milliseconds and is rounded up to whole seconds: 61,200 ms
        // gives 61.2, so 62 seconds are priced.
        const float seconds = std::ceil(remaining / 1000.0f);
        return RushUtils::GetRushItemWithAmountData(*services, seconds, RushType::BuildingUpgrade);
    }
    // With no upgrade running, the price is the fixed one from the level's entry. It is null if
    // the entry has none, which CanInstantUpgrade() uses to hide the button.
    const auto entry = LevelEntry();
    return entry ? entry->InstantCost : nullptr;
}

// The instant price is checked by its own row, so the service is asked about the requirements
// alone. The ordinary upgrade costs do not count here, unlike in RequirementsMet().
bool BuildingModel::InstantRequirementMet() const {
    return m_instantModel && m_buildingEntity && m_instantModel->RequirementMet() &&
           m_baseUtilityService->UpgradeRequirementsMet(m_buildingEntity, CurrentLevel());
}

// Any running upgrade in the base blocks the next step. After that an existing building is judged
// by its entity, while a construction needs an available slot, a known template and enough
// resources for that template.
bool BuildingModel::RequirementsMet() const {
    if (!Entity() || m_baseUtilityService->IsAnyBuildingUpgrading()) return false;
    if (m_buildingEntity) return m_baseUtilityService->UpgradeRequirementsMetAndCanAfford(m_buildingEntity);
    return m_buildingSlotDefinitionData && m_buildingSlotDefinitionData->SlotData &&
           m_baseUtilityService->IsBuildingSlotAvailable(m_buildingSlotDefinitionData->SlotData->Id) &&
           !m_buildingTemplateName.IsNullOrEmpty() && m_baseUtilityService->CanAfford(m_buildingTemplateName);
}

bool BuildingModel::CanInstantUpgrade() const {
    // LevelEntry() also finds an entry for an empty slot, so the building is checked first: a
    // construction has no instant finish.
    const auto entry = m_buildingEntity ? LevelEntry() : nullptr;
    return entry && entry->InstantCost;
}

int64_t BuildingModel::UpgradeDurationMillis() const {
    // An existing building without a further upgrade has no duration. A slot fails CanUpgrade()
    // too, but goes on to its construction entry.
    if (m_buildingEntity && !CanUpgrade()) return 0;
    const auto entry = LevelEntry();
    const int64_t points = entry ? entry->UpgradePoints : 0;
    // Points become time through an estimate that depends on the current moment, so the result can
    // differ between calls. UpdateIdle() therefore asks again on each refresh.
    return m_progressPointsService->GetEstimatedDuration(points, ProgressType::BuildingConstruction,
                                                         m_timeProvider->NowMillis());
}

bool BuildingModel::IsResourceGenerator() const {
    return m_buildingDefinitionData && !m_buildingDefinitionData->ResourceGenerator.IsNullOrEmpty();
}

bool BuildingModel::HideProductionBoost() const {
    return m_buildingDefinitionData && m_buildingDefinitionData->HideProductionBoost;
}

String BuildingModel::ResourceGenerated() const {
    if (m_buildingTemplateName.IsNullOrEmpty()) return String();
    // An empty slot answers for level 1, the first level at which the building stands, and not for
    // level 0, which CurrentLevel() would give.
    const int level = m_buildingEntity ? CurrentLevel() : UNCONSTRUCTED_BUILDING_NEXT_LEVEL;
    const auto entry = m_baseUtilityService->GetResourceGeneratorEntry(m_buildingTemplateName, level);
    return entry ? entry->Resource : String();
}

EntityId BuildingModel::InventoryId() const {
    return m_localPlayerService->InventoryId();
}

void BuildingModel::UpdateInternalModels() {
    EntityModel::UpdateInternalModels();
    // The watch belongs to the previous building, so it ends before the binding is looked at.
    // Otherwise an unbound model would go on receiving its progress.
    m_upgradeProcess.Stop();
    const auto entity = Entity();
    if (!entity) return ResetUnbound();
    // The selection may be a slot, in which case this is the building standing in it, or null if
    // the slot is empty. The rest of the class takes a null here as "not built yet".
    m_buildingEntity = m_baseUtilityService->GetBuildingEntityFromSelection(entity);
    LookUpDefinitions(entity);
    m_existsModel->SetValue(m_buildingEntity != nullptr);
    const auto services = Services.Lock();
    if (m_buildingEntity) {
        m_upgradeProcess.Start(*services, m_buildingEntity->UniqueId(),
                               Brask::Bind(this, &BuildingModel::UpdateProgress));
    } else {
        const auto database = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
        if (!m_buildingTemplateName.IsNullOrEmpty()) {
            // The slot shows the building that would be built in it, and the level that building starts at.
            if (const auto definition = database->TryGetDefinition(m_buildingTemplateName)) {
                const auto display = definition->Current<UIDisplayData>();
                m_displayDataModel->SetData(display);
                m_imageModel->SetValues(display);
                const auto fields = display ? display->UIDisplayFields : nullptr;
                m_nameModel->SetValue(fields ? fields->DisplayName : String(""));
            }
            // NextLevel() would give 0 here, since CanUpgrade() needs a building, so the step from
            // 0 to 1 is written from the constants.
            m_levelModel->SetValue(UNCONSTRUCTED_BUILDING_LEVEL);
            m_nextLevelModel->SetValue(UNCONSTRUCTED_BUILDING_NEXT_LEVEL);
        }
        // UpdateProgress() rebuilds rows just for an existing building, so a slot has to fill its
        // list here. AddRows() appends, hence the Clear() before it.
        m_itemsModel->Clear();
        AddRows(false);
    }
    UpdateProgress();
}

// Puts the bound values back to neutral, so that a card without an entity does not show the last
// building. The actions return to valid, which also ends a spinner left by a request.
void BuildingModel::ResetUnbound() {
    m_buildingEntity = nullptr;
    m_durationModel->SetValue(0);
    m_timerModel->Clear();
    m_isUpgradingModel->SetValue(false);
    m_levelModel->SetValue(-1);
    m_nextLevelModel->SetValue(-1);
    m_showProducesModel->SetValue(false);
    m_capacityModel->SetValue(0);
    m_productionIconModel->ClearValues();
    m_currentProductionRateModel->SetValue(0);
    m_nextProductionRateModel->SetValue(0);
    m_rateUnitModel->SetValue("");
    m_hasInstantCostModel->SetValue(false);
    m_rushModel->SetValue(false);
    m_instantModel->SetItemWithAmountData(nullptr);
    m_rushCostModel->SetValue(0);
    m_freeRushModel->SetValue(false);
    m_itemsModel->Clear();
    m_existsModel->SetValue(false);
    for (const char* action : {UPGRADE_ACTION, INFO_ACTION, RUSH_ACTION, INSTANT_ACTION})
        SetActionContextValue(action, ActionContextValue::Valid);
    // No building has level -1, so the next building bound after this counts as a level change and
    // gets its rows and production filled in.
    m_currentLevel = -1;
}

// Tries three sources in order: the entity is itself a building, it is a slot with a building in
// it, or it is an empty slot. The fields are cleared first, so an entity that is neither leaves no
// data from an earlier binding. The slot definition is set just for slots, and AddRows() depends
// on that when it adds slot requirements.
void BuildingModel::LookUpDefinitions(const Ref<RuntimeEntity>& entity) {
    m_buildingSlotDefinitionData = nullptr;
    m_buildingDefinitionData = nullptr;
    m_buildingTemplateName = String();
    if (const auto definition = entity->Current<BuildingDefinitionData>()) {
        m_buildingDefinitionData = definition;
        m_buildingTemplateName = entity->TemplateName();
        return;
    }
    const auto slot = entity->Current<BuildingSlotDefinitionData>();
    if (!slot) return;
    m_buildingSlotDefinitionData = slot;
    const int slotId = slot->SlotData ? slot->SlotData->Id : -1;
    if (const auto building = m_baseUtilityService->GetBuildingInSlot(slotId)) {
        m_buildingTemplateName = building->TemplateName();
        m_buildingDefinitionData = building->Current<BuildingDefinitionData>();
        return;
    }
    // The building that the player's faction would put in the slot.
    if (slot->SlotData) {
        const auto& buildings = m_localPlayerService->PlayerIsDominionFaction()
                                    ? slot->SlotData->DominionBuildings
                                    : slot->SlotData->NewCommonwealthBuildings;
        // The first building in the faction's list stands for the slot. With an empty list the
        // name stays empty, LevelEntry() gives null and RequirementsMet() is false.
        if (!buildings.empty()) m_buildingTemplateName = buildings.front();
    }
    if (!m_buildingTemplateName.IsNullOrEmpty())
        m_buildingDefinitionData = m_baseUtilityService->GetBuildingDefinitionData(m_buildingTemplateName);
}

void BuildingModel::UpdateProgress() {
    // The watch and the rows call this from outside, so a late call after disposal has to end
    // before it touches the models.
    if (IsDisposed()) return;
    if (m_buildingEntity) {
        const int level = CurrentLevel();
        if (level != m_currentLevel) {
            // Stored before OnLevelChanged() runs, so that a refresh triggered from inside it, for
            // example by the instant price's Modified, finds the level unchanged and does not
            // start the rebuild again.
            m_currentLevel = level;
            OnLevelChanged();
        }
        if (IsUpgrading()) return UpdateUpgrading();
    }
    UpdateIdle();
}

// Refreshes what depends on the level alone. A level 3 building with an upgrade available shows 3
// and 4; without one it shows 3 and 3. LevelChanged is raised last, so listeners find the new
// level, price and rows in place, but the upgrading or idle state follows afterwards.
void BuildingModel::OnLevelChanged() {
    m_levelModel->SetValue(CurrentLevel());
    m_nextLevelModel->SetValue(NextLevel());
    m_durationModel->SetValue(UpgradeDurationMillis());
    m_showProducesModel->SetValue(IsResourceGenerator() && !HideProductionBoost());
    if (IsResourceGenerator()) {
        UpdateProduction(m_baseUtilityService->GetResourceGeneratorEntry(m_buildingTemplateName, CurrentLevel()),
                         m_baseUtilityService->GetResourceGeneratorEntry(m_buildingTemplateName, NextLevel()));
    }
    m_instantModel->SetItemWithAmountData(InstantCost());
    m_itemsModel->Clear();
    AddRows(true);
    LevelChanged.Raise();
}

void BuildingModel::UpdateUpgrading() {
    m_isUpgradingModel->SetValue(true);
    m_reasonModel->SetValue("");
    m_hasReasonModel->SetValue(false);
    // Rush is shown at first on the strength of the running upgrade. Once the processor is there,
    // the remaining seconds decide; until then this value stands and the timer keeps its old one.
    m_rushModel->SetValue(true);
    m_hasInstantCostModel->SetValue(false);
    m_upgradeModel->SetValue(false);
    const auto& processor = m_upgradeProcess.Processor();
    const auto services = Services.Lock();
    if (!processor || !services) return;
    m_timerModel->SetByEndTimeAndDuration(processor->UpgradeEndTime(), processor->UpgradeTime());
    // Rounds up as InstantCost() does, so that both price the same time: 1,500 ms left counts as 2
    // seconds.
    const int seconds = static_cast<int>(std::ceil(processor->UpgradeRemainingTime() / 1000.0));
    const int cost = RushUtils::GetRushCost(*services, static_cast<float>(seconds), RushType::BuildingUpgrade);
    m_rushCostData->Amount = cost;
    m_rushCostModel->SetValue(cost);
    // A finished upgrade can also cost nothing, so a free rush needs time left as well. At 0
    // seconds both this flag and Rush go off, and at 2 seconds with cost 0 both are on.
    m_freeRushModel->SetValue(seconds > 0 && cost <= 0);
    m_rushModel->SetValue(seconds > 0);
    if (const auto inventory = services->TryGetServiceProvider<IInventoryService>()) {
        // The amount was written to m_rushCostData above, so the check uses the current price.
        // This also replaces the spinning value set by SendRush().
        SetActionContextValue(RUSH_ACTION,
                              ActionContext::ConvertToValid(inventory->HasItem(InventoryId(), m_rushCostData)));
    }
}

void BuildingModel::UpdateIdle() {
    m_isUpgradingModel->SetValue(false);
    m_durationModel->SetValue(UpgradeDurationMillis());
    m_rushModel->SetValue(false);
    const bool busy = m_baseUtilityService->IsAnyBuildingUpgrading();
    if (OffersUpgrade()) {
        // Kept apart from the Upgrade button's state, because a player may be able to pay the
        // instant price without having the resources for the normal upgrade, or the other way
        // round.
        const bool instantDim = busy || !InstantRequirementMet();
        SetActionContextValue(INSTANT_ACTION, instantDim ? ActionContextValue::Invalid : ActionContextValue::Valid);
        SetActionContextValue(UPGRADE_ACTION, ActionContext::ConvertToValid(RequirementsMet()));
        m_hasInstantCostModel->SetValue(CanInstantUpgrade());
        m_buttonTextModel->SetValue(busy ? BUTTON_BUSY_LABEL : BUTTON_UPGRADE_LABEL);
        m_upgradeModel->SetValue(true);
        // The instant button counts as dim just when it is shown, so a level without an instant
        // price does not give a reason for a button that nobody sees.
        UpdateReason(!RequirementsMet(), CanInstantUpgrade() && instantDim, busy);
        return;
    }
    m_hasInstantCostModel->SetValue(false);
    // With no upgrade on offer, the button remains for a slot, where it means construction, and
    // goes away for an existing building.
    m_upgradeModel->SetValue(m_buildingEntity == nullptr);
    m_buttonTextModel->SetValue(BUTTON_CONSTRUCT_LABEL);
    SetActionContextValue(UPGRADE_ACTION, ActionContext::ConvertToValid(RequirementsMet()));
    UpdateReason(m_buildingEntity == nullptr && !RequirementsMet(), false, busy);
}

void BuildingModel::UpdateReason(bool upgradeDim, bool instantDim, bool busy) {
    const auto services = Services.Lock();
    String reason;
    if (services && !busy && (upgradeDim || instantDim)) {
        const auto localization = services->GetProvider<ILocalizationService>();
        // The row's display name is a text key too, so it is translated first and then put into
        // the translated pattern.
        const auto named = [&](const char* pattern, const RequirementModel& row) {
            return localization->Translate(pattern, {localization->Translate(row.DisplayName().View())});
        };
        // The rows in the order the card lists them, requirements before costs.
        const RequirementModel* firstUnmetCost = nullptr;
        // An unmet requirement ends the loop, while an unmet cost is just remembered. So a missing
        // cost in one row still gives way to a missing requirement in a later one.
        for (int i = 0; i < m_itemsModel->Count() && reason.IsNullOrEmpty(); ++i) {
            const auto row = m_itemsModel->Item(i).As<RequirementModel>();
            // The list also holds headers and level details. The cast gives null for those, and
            // they are skipped.
            if (!row || row->RequirementMet()) continue;
            if (row->RequirementType() == RequirementModel::UpgradeRequirementTypes::Requirement) {
                reason = named(REASON_NEEDS, *row);
            } else if (row->RequirementType() == RequirementModel::UpgradeRequirementTypes::Cost && !firstUnmetCost) {
                firstUnmetCost = row.Get();
            }
        }
        // The cost rows are paid by the normal upgrade, so they explain a dim Upgrade or Build
        // button but not a dim instant button, which has its own price below.
        if (reason.IsNullOrEmpty() && firstUnmetCost && upgradeDim) reason = named(REASON_NOT_ENOUGH, *firstUnmetCost);
        if (reason.IsNullOrEmpty() && instantDim && m_instantModel && !m_instantModel->RequirementMet()) {
            reason = named(REASON_NOT_ENOUGH, *m_instantModel);
        }
    }
    m_reasonModel->SetValue(reason);
    m_hasReasonModel->SetValue(!reason.IsNullOrEmpty());
}

void BuildingModel::UpdateProduction(const Ref<BuildingResourceGeneratorEntryData>& current,
                                     const Ref<BuildingResourceGeneratorEntryData>& next) {
    // Both entries are needed; if either is missing, the values shown before stay. Without a
    // further upgrade both come from the same level, so the two rates are equal.
    if (!current || !next) return;
    ResourceUtil::DisplayPerSecondAsPerHour(current->Rate, *m_currentProductionRateModel, *m_rateUnitModel);
    ResourceUtil::DisplayPerSecondAsPerHour(next->Rate, *m_nextProductionRateModel, *m_rateUnitModel);
    const auto services = Services.Lock();
    if (!services) return;
    // The capacity is stored under a name built from the resource: a resource called "food" would
    // be looked up as "food_capacity".
    m_capacityModel->SetValue(services->GetProvider<ICapacityService>()->GetTotalCapacity(
        InventoryId(), (current->Resource + "_capacity").View()));
    const auto database = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    if (const auto display = database->FindData<UIDisplayData>(current->Resource))
        m_productionIconModel->SetValues(display);
}

// Appends the rows in display order: another building's running upgrade, details, requirements,
// then costs. Callers clear the list first. UpdateReason() reads the rows in this order, so moving
// them changes which reason is shown.
void BuildingModel::AddRows(bool withUpgradeInProgress) {
    const auto services = Services.Lock();
    if (!services) return;
    if (withUpgradeInProgress) {
        const auto upgrading = m_baseUtilityService->GetUpgradingBuildingEntity();
        // This building's own upgrade gets no such row, since the card already shows it through
        // the timer.
        if (upgrading && upgrading != m_buildingEntity) {
            m_itemsModel->Add(Make<UpgradeInProgressModel>(
                upgrading->TemplateName(), m_baseUtilityService->GetBuildingDisplayData(upgrading->TemplateName())));
        }
    }
    m_itemsModel->Add(Make<DetailsHeaderModel>(""));
    const auto levelInfo =
        m_buildingEntity
            ? BuildingLevelInfoModelUtils::GetLevelInfoModel(m_buildingEntity, CurrentLevel(), *services)
            : BuildingLevelInfoModelUtils::GetLevelInfoModel(m_buildingTemplateName, CurrentLevel(), *services);
    if (levelInfo) m_itemsModel->Add(levelInfo);
    m_itemsModel->Add(Make<RequirementHeaderModel>(""));
    const auto entry = LevelEntry();
    if (!entry) return;
    // A copy, because slot requirements may be inserted below and the definition entry must stay
    // as it is.
    std::vector<String> requirements = entry->Requirements;
    if (m_buildingSlotDefinitionData && m_buildingSlotDefinitionData->SlotData &&
        m_baseUtilityService->IsBuildingSlotLocked(m_buildingSlotDefinitionData->SlotData->Id)) {
        const auto& slotRequirements = m_buildingSlotDefinitionData->SlotData->Requirements;
        // Walking backwards while inserting at the front keeps the slot's order. With slot
        // requirements A, B and entry requirement C, B goes in first and then A, which gives A, B,
        // C. A requirement already in the list is not added twice.
        for (auto it = slotRequirements.rbegin(); it != slotRequirements.rend(); ++it) {
            if (!Contains(requirements, *it)) requirements.insert(requirements.begin(), *it);
        }
    }
    const auto player = m_localPlayerService->LocalPlayerEntity();
    for (const auto& requirement : requirements) {
        auto line = Make<RequirementModel>(requirement, *services);
        line->UpdateData(
            {.requirementType = Kind::Requirement, .localPlayerEntity = player, .requirement = requirement});
        // Attached after UpdateData(), so filling the row does not trigger a refresh while the
        // list is half built. Later changes do, and they update the buttons and the reason.
        line->Modified.Add(Brask::Bind(this, &BuildingModel::UpdateProgress));
        m_itemsModel->Add(line);
    }
    for (const auto& cost : entry->Cost) {
        // A null cost still gets a row, with an empty name.
        auto line = Make<RequirementModel>(cost ? cost->Item : String(""), *services);
        line->UpdateData({.requirementType = Kind::Cost,
                          .localPlayerEntity = player,
                          .itemData = cost,
                          .targetEntity = Entity(),
                          .targetEntityType = ConsumableTargetEntityType::Building});
        line->Modified.Add(Brask::Bind(this, &BuildingModel::UpdateProgress));
        m_itemsModel->Add(line);
    }
}

// The handler is removed before the instant model is disposed, so its disposal cannot call back
// into this model. The base class goes last, after the watch and the references are released.
void BuildingModel::OnDispose() {
    if (m_instantModel) {
        m_instantModel->Modified.Remove(Brask::Bind(this, &BuildingModel::UpdateProgress));
        m_instantModel->Dispose();
    }
    m_itemsModel->Clear();
    m_buildingDefinitionData = nullptr;
    m_buildingSlotDefinitionData = nullptr;
    m_upgradeProcess.Stop();
    m_buildingEntity = nullptr;
    EntityModel::OnDispose();
}

BuildingSlotModel::BuildingSlotModel(IServiceContext& services, String name) : EntityModel(services, std::move(name)) {
    m_baseUtilityService = services.GetProvider<IPlayerBaseUtilityService>();
    // Puts the list into a defined state at once; while no slot is bound it is simply empty.
    UpdateRows();
}

bool BuildingSlotModel::RequirementsMet() const {
    const auto entity = Entity();
    return entity && m_baseUtilityService->UpgradeRequirementsMetAndCanAfford(entity) &&
           !m_baseUtilityService->IsAnyBuildingUpgrading();
}

void BuildingSlotModel::UpdateInternalModels() {
    EntityModel::UpdateInternalModels();
    UpdateRows();
}

// Rebuilds the whole list from the bound slot. No handlers are attached to these rows, because
// RequirementsMet() asks the service anew on each call and keeps no state that could go stale.
void BuildingSlotModel::UpdateRows() {
    const auto entity = Entity();
    m_buildingSlotDefinitionData = entity ? entity->Current<BuildingSlotDefinitionData>() : nullptr;
    m_upgradeList->Clear();
    if (!m_buildingSlotDefinitionData) return;
    const auto services = Services.Lock();
    if (!services) return;
    m_upgradeList->Add(Make<RequirementHeaderModel>(""));
    const auto player = services->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    // A slot definition without slot data leaves just the header in the list.
    if (!m_buildingSlotDefinitionData->SlotData) return;
    for (const auto& requirement : m_buildingSlotDefinitionData->SlotData->Requirements) {
        auto line = Make<RequirementModel>(requirement, *services);
        line->UpdateData({.requirementType = RequirementModel::UpgradeRequirementTypes::Requirement,
                          .localPlayerEntity = player,
                          .requirement = requirement});
        m_upgradeList->Add(line);
    }
}

void BuildingSlotModel::OnDispose() {
    m_upgradeList->Clear();
    m_buildingSlotDefinitionData = nullptr;
    EntityModel::OnDispose();
}

}  // namespace Brask
