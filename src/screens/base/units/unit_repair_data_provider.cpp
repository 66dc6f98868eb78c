/*
 * Shows the ships under repair: one row per repair stack with its progress, plus capacity,
 * building bonus and the longest remaining time over the rows. The provider gathers pairs of
 * building and stack from the entities, builds the rows from them, and rebuilds them all when the
 * repair processor reports a change. A row refreshes its name, tier, timers and hull texts from
 * its building's data, while the dispatcher's update event drives the row's percentage and the
 * provider's totals. Between rebuilds the capacity figures rest on the pairs gathered last.
 */
#include "screens/base/units/unit_repair_data_provider.h"

#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/player_base.h"
#include "components/messages/unit_stacks.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "processors/player_base/unit_building_processors.h"
#include "processors/shared_processor_service.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/shared/store/store_constants.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"

namespace Brask {
namespace {

// Serves both as the display context and as the only provider name in the request that opens the
// store.
constexpr const char* ShipRepairRush = "ship_repair_rush";

Ref<IDefinitionDatabase> DatabaseOf(IServiceContext& services) {
    return services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
}

String Number(int64_t value) {
    return Format("{0}", value);
}

}  // namespace

// ---- UnitRepairModelListEntry

UnitRepairModelListEntry::UnitRepairModelListEntry(IServiceContext& services, String collectionName,
                                                   const Ref<RuntimeEntity>& repairBuilding, String slotId)
    : EntityListenerModel(services, std::move(collectionName)), m_slotId(std::move(slotId)) {
    HandleAction("RushConsumable", Bind(this, &UnitRepairModelListEntry::RushConsumable));
    AddModel(services.GetProvider<ISharedModelService>()->GetEmptyUnitClassModelProxy("ShipClass"));
    m_nameModel = Add<StringModel>("Name", "");
    m_percentModel = Add<StringModel>("Percent", "0");
    m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    m_tierModel = Add<ShipTierModel>("Tier", services);
    m_hullCurrentUnitModel = Add<StringModel>("AmountHullRepairedCurrentUnit", "");
    m_hullTotalModel = Add<StringModel>("AmountHullRepairedTotal", "");
    m_hullFormattedModel = Add<StringModel>("AmountHulltRepairedFormatted", "");
    m_unitsCurrentModel = Add<StringModel>("AmountUnitRepairedCurrent", "");
    m_unitsTotalModel = Add<StringModel>("AmountUnitRepairedTotal", "");
    m_unitsFormattedModel = Add<StringModel>("AmountUnitRepairedFormatted", "");
    m_timerModel = Add<BoundedTimerModel>("Timer");
    m_currentUnitTimerModel = Add<BoundedTimerModel>("CurrentUnitTimer");
    // Comes after the child models are added, because updates from the entity write straight into
    // them.
    SetEntity(repairBuilding);
    // Only the percentage follows the update event; the other texts wait for a change of the
    // building.
    m_frameSubscription.Add(UIDataProviderDispatcher::UpdateEvent(),
                            Bind(this, &UnitRepairModelListEntry::UpdateProgressPercent));
}

// The guard for the methods that read the stack: true only with an entry, its stack and a ship
// name, so they may use all three without further checks.
bool UnitRepairModelListEntry::IsRepairInProgress() const {
    return m_stackEntry && m_stackEntry->Stack && !m_stackEntry->Stack->ItemDefinitionName.IsNullOrEmpty();
}

// Without a building there is nothing to search for the slot, so the texts are emptied.
void UnitRepairModelListEntry::UpdateInternalModels() {
    if (const auto building = Entity()) {
        OnRepairBuildingsChanged(building);
    } else {
        ClearModels();
    }
}

void UnitRepairModelListEntry::OnRepairBuildingsChanged(const Ref<RuntimeEntity>& building) {
    // Changes of other buildings are ignored; without this check the slot would be missing there
    // and the row would wrongly count as finished.
    if (!building || building->UniqueId() != EntityRef().EntityId()) return;
    const auto state = building->Current<BuildingUnitRepairStateData>();
    Ref<RepairableItemStackListEntryData> found;
    if (state) {
        for (const auto& entry : state->Stacks) {
            // The row is tied to its slot id rather than to an entry, so it finds its stack again
            // when the building's state brings new entry objects.
            if (entry && entry->SlotId == m_slotId) {
                found = entry;
                break;
            }
        }
    }
    // An empty slot id never counts as a match, so a finished row cannot pick up an entry whose
    // own id is empty.
    if (found && !m_slotId.IsNullOrEmpty() && found->Stack) {
        // Name, tier and display data are read again only for a different entry; the times are
        // refreshed on every change.
        if (found != m_stackEntry) {
            m_stackEntry = found;
            UpdateCurrentlyRepairing();
        }
        UpdateRepairingTime();
        return;
    }
    // The slot is empty or gone, which means the repair has ended. Dropping the entry turns
    // IsRepairInProgress false and so stops the percentage updates.
    m_stackEntry = nullptr;
    m_slotId = "";
    ClearModels();
    // Raised last, so listeners find the row already emptied.
    RepairComplete.Raise();
}

void UnitRepairModelListEntry::ClearModels() {
    m_displayDataModel->SetEmpty();
    m_tierModel->ClearData();
    for (const auto& text : {m_nameModel, m_percentModel, m_hullCurrentUnitModel, m_hullTotalModel,
                             m_hullFormattedModel, m_unitsCurrentModel, m_unitsTotalModel, m_unitsFormattedModel}) {
        text->SetValue("");
    }
}

void UnitRepairModelListEntry::UpdateCurrentlyRepairing() {
    if (!IsRepairInProgress()) return;
    auto& services = *Services.Lock();
    const auto unit = DatabaseOf(services)->TryGetDefinition(m_stackEntry->Stack->ItemDefinitionName);
    // A ship name unknown to the database gives null display data, and the name text then becomes
    // empty.
    const auto display = unit ? unit->Current<UIDisplayData>() : nullptr;
    m_displayDataModel->SetData(display);
    const String name = display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String();
    // An empty name is passed through as it is, so the translation service is never asked for an
    // empty key.
    m_nameModel->SetValue(name.IsNullOrEmpty() ? name : services.GetProvider<ILocalizationService>()->Translate(name));
    const auto definition = unit ? unit->Current<UnitDefinitionData>() : nullptr;
    if (definition && definition->Unit) m_tierModel->SetDataFromTierName(definition->Unit->Tier);
}

// Works out two kinds of progress from the same state: that of the whole stack, from the start
// time and the extrapolated duration, and that of the single ship now in work, from its own
// estimated start and end.
void UnitRepairModelListEntry::UpdateRepairingTime() {
    if (!IsRepairInProgress()) return;
    auto& services = *Services.Lock();
    const auto progress = services.GetProvider<IProgressPointsService>();
    const int64_t now = services.GetProvider<ITimeProvider>()->NowMillis();
    const auto& state = m_stackEntry->ProgressState;
    const auto& stack = *m_stackEntry->Stack;
    const int64_t total = progress->GetTotalItemCount(state);
    const int64_t maxHull = GetMaxHullForUnit(m_stackEntry, *DatabaseOf(services));
    const int64_t end = progress->GetEstimatedCompletionTime(state);
    const int64_t duration = progress->GetExtrapolatedDuration(state);
    // The wrapping helpers keep odd time stamps from causing signed overflow, which is undefined
    // in C++.
    const int64_t elapsed = WrappingSubtract(now, m_stackEntry->StartTime);
    const int64_t units = std::max<int64_t>(0, stack.NumUnits);
    // Positions count from 1 and NumUnits is what is still left. With 10 ships in total and 4
    // left, 10 - 4 + 1 = 7, so the seventh is in work.
    const int64_t position = WrappingAdd(WrappingSubtract(total, stack.NumUnits), int64_t{1});
    const int64_t itemEnd = progress->GetEstimatedItemCompletionTime(state, position);
    const int64_t itemStart = progress->GetEstimatedItemStartTime(state, position);
    m_currentUnitTimerModel->SetByStartAndEndTime(itemStart, itemEnd);
    m_timerModel->SetByEndTimeAndDuration(end, duration);
    // A clock a little behind the server's start of the repair reads as nothing repaired yet, never as less.
    const float percentComplete =
        duration > 0 ? static_cast<float>(std::clamp<int64_t>(elapsed, 0, duration)) / static_cast<float>(duration)
                     : 1.0f;
    // A ship that starts at 1000 and ends at 5000 has a span of 4000; at 2000 it is 0.25 complete.
    // A span of 0 or less counts as complete, which also avoids a division by zero.
    const float unitSpan = static_cast<float>(WrappingSubtract(itemEnd, itemStart));
    const float percentUnitComplete =
        std::clamp(unitSpan > 0 ? static_cast<float>(WrappingSubtract(now, itemStart)) / unitSpan : 1.0f, 0.0f, 1.0f);
    // Brings the percentage in line with the new entry at once, without waiting for the next
    // update event.
    UpdateProgressPercent();
    m_unitsCurrentModel->SetValue(Number(units));
    m_unitsTotalModel->SetValue(Number(total));
    m_unitsFormattedModel->SetValue(Number(units) + " / " + Number(total));
    const String current = GetAmountHullRepairedCurrent(maxHull, percentUnitComplete);
    const String whole = GetAmountHullRepairedTotal(stack.HullToRepair, percentComplete);
    m_hullCurrentUnitModel->SetValue(current);
    m_hullTotalModel->SetValue(whole);
    // The ship in work comes first, with the whole stack in brackets after it.
    m_hullFormattedModel->SetValue(current + " (" + whole + ")");
}

// Runs on the update event as well as from UpdateRepairingTime. It finds the ship in work by the
// clock, not by the stack's count, so the figure can move on to the next ship before the
// building's data changes.
void UnitRepairModelListEntry::UpdateProgressPercent() {
    if (IsDisposed() || !IsRepairInProgress()) return;
    auto& services = *Services.Lock();
    const auto progress = services.GetProvider<IProgressPointsService>();
    const int64_t now = services.GetProvider<ITimeProvider>()->NowMillis();
    const auto& state = m_stackEntry->ProgressState;
    // The ship in work is the one after those completed: with 3 done by now it is number 4.
    const int64_t next = WrappingAdd(progress->GetCompletedItemAmount(state, now), int64_t{1});
    const int64_t start = progress->GetEstimatedItemStartTime(state, next);
    const int64_t end = progress->GetEstimatedItemCompletionTime(state, next);
    const float span = static_cast<float>(WrappingSubtract(end, start));
    // Capped at 1, so a ship past its estimated end stays at 100. A start of 12000, an end of
    // 16000 and a present time of 13000 give 1000 / 4000 = 0.25, shown as 25.
    const float share = std::min(span > 0 ? static_cast<float>(WrappingSubtract(now, start)) / span : 1.0f, 1.0f);
    m_percentModel->SetValue(Number(static_cast<int64_t>(100.0f * share)));
}

int64_t UnitRepairModelListEntry::GetMaxHullForUnit(const Ref<RepairableItemStackListEntryData>& stackEntry,
                                                    const IDefinitionDatabase& definitions) {
    // Without a stack there is no ship to look up, and the hull counts as 0.
    if (!stackEntry || !stackEntry->Stack) return 0;
    return UnitRepairDataProvider::GetMaxHull(stackEntry->Stack->ItemDefinitionName, definitions);
}

String UnitRepairModelListEntry::GetAmountHullRepairedCurrent(int64_t maxUnitHull, float percentUnitComplete) {
    return Format("{0}", static_cast<float>(maxUnitHull) * percentUnitComplete) + " / " + Number(maxUnitHull);
}

// The repaired part is cut to a whole number, not rounded: half of 1001 shows as 500.
String UnitRepairModelListEntry::GetAmountHullRepairedTotal(int64_t hullToRepair, float percentComplete) {
    return Number(static_cast<int64_t>(static_cast<float>(hullToRepair) * percentComplete)) + " / " +
           Number(hullToRepair);
}

// The proxy refers to the row's own timer model, so later changes of that timer reach it without
// another call.
void UnitRepairModelListEntry::ConfigureProxyToBoundedTimer(ProxyModel& proxy) {
    proxy.ChangeReferencedModel(m_timerModel);
}

// This row offers no free rush: the proxy is always given the constant false.
void UnitRepairModelListEntry::ConfigureProxyToFreeRush(ProxyModel& proxy) {
    Services.Lock()->GetProvider<ISharedModelService>()->GetConstantBoolModel(false, Ref(&proxy));
}

// Opens the inventory store on its time category, aimed at this row's building.
void UnitRepairModelListEntry::RushConsumable() {
    auto context = Make<InventoryStoreData>();
    context->SelectedEntity = Entity();
    context->SelectedEntityType = ConsumableTargetEntityType::Building;
    context->DisplayContext = ShipRepairRush;
    context->Category = StoreConstants::CategoryTime;
    context->Providers = {ShipRepairRush};
    // One building can hold several stacks, so the slot id is needed to say which of them the
    // boost is for.
    context->Parameters.Set("repairSlotId", m_slotId);
    const auto navigation = Services.Lock()->GetProvider<INavigationService>();
    // The request below carries only its name, so the context has to be in the property block
    // before navigation starts.
    navigation->PropertyBlock()->SetProperty(StoreConstants::StoreDataProperty, context);
    navigation->HandleNavigationRequest(StoreConstants::OpenInventory);
}

void UnitRepairModelListEntry::OnDispose() {
    // Ends the updates before the base class takes the row apart.
    m_frameSubscription.Clear();
    EntityListenerModel::OnDispose();
}

// ---- UnitRepairCapacityModel

UnitRepairCapacityModel::UnitRepairCapacityModel(String collectionName, IServiceContext& services)
    : ModelBase(std::move(collectionName)), m_services(&services) {
    m_totalModel = Add<StringModel>("Total", "");
    m_usedModel = Add<StringModel>("Used", "");
    m_remainingModel = Add<StringModel>("Remaining", "");
    m_repairingModel = Add<StringModel>("CurrentlyRepairing", "");
    // The upper end of 1000 is only a starting value; OnCapacityChanged replaces it with the total
    // capacity.
    m_percentUsedModel = Add<BoundedNumberModel>("PercentUsed", int64_t{0}, int64_t{1000}, int64_t{0});
    m_percentRemainingModel = Add<BoundedNumberModel>("PercentRemaining", int64_t{0}, int64_t{1000}, int64_t{0});
    m_percentRepairingModel =
        Add<BoundedNumberModel>("PercentCurrentlyRepairing", int64_t{0}, int64_t{1000}, int64_t{0});
}

// Empties the texts and sets the bars to 0, but leaves the maximum of each bar as it was.
void UnitRepairCapacityModel::Clear() {
    for (const auto& text : {m_totalModel, m_usedModel, m_remainingModel, m_repairingModel}) text->SetValue("");
    for (const auto& bar : {m_percentUsedModel, m_percentRemainingModel, m_percentRepairingModel}) {
        bar->SetCurrentValue(int64_t{0});
    }
}

// The caller supplies the capacity of the ships under repair, and it is added to the used capacity
// reported by the service. With 300 used and 200 in repair, the used text shows 500.
void UnitRepairCapacityModel::UpdateInternalModels(int64_t capacityUsedByRepairing) {
    auto& services = *m_services.Lock();
    const auto capacity = services.GetProvider<ICapacityService>();
    const EntityId inventory = services.GetProvider<ILocalPlayerService>()->InventoryId();
    OnCapacityChanged(capacity->GetTotalCapacity(inventory, CapacityType),
                      capacity->GetAvailableCapacity(inventory, CapacityType),
                      WrappingAdd(capacity->GetUsedCapacity(inventory, CapacityType), capacityUsedByRepairing),
                      capacityUsedByRepairing);
}

// The text for used capacity includes the ships under repair, but its bar leaves them out because
// they have a bar of their own. With 500 used and 200 in repair, the bars stand at 300 and 200.
void UnitRepairCapacityModel::OnCapacityChanged(int64_t total, int64_t available, int64_t used, int64_t repairing) {
    m_totalModel->SetValue(Number(total));
    m_usedModel->SetValue(Number(used));
    m_remainingModel->SetValue(Number(available));
    m_repairingModel->SetValue(Number(repairing));
    // The bars hold plain capacity amounts on a range that ends at the total, not percentages. The
    // range is brought up to date before the value.
    const auto set = [&](const Ref<BoundedNumberModel>& bar, int64_t value) {
        bar->SetMaxValue(total);
        bar->SetCurrentValue(value);
    };
    set(m_percentUsedModel, WrappingSubtract(used, repairing));
    set(m_percentRemainingModel, available);
    set(m_percentRepairingModel, repairing);
}

// ---- UnitRepairDataProvider

void UnitRepairDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_frameSubscription.Add(UIDataProviderDispatcher::UpdateEvent(), Bind(this, &UnitRepairDataProvider::UpdateModels));
    m_unitRepairCollection = Add<NamedModelCollection>("UnitRepairing");
    m_unitRepairStacks = m_unitRepairCollection->Add<ListModelCollection>("Units");
    m_unitRepairCapacity = m_unitRepairCollection->Add<UnitRepairCapacityModel>("Capacity", services);
    m_repairBonusModel = m_unitRepairCollection->Add<FloatModel>("BuildingBonus", 0.0f);
    m_repairTimeTotalModel = m_unitRepairCollection->Add<StringModel>("TimeLeftTotalAll", "");
    m_showRepairingModel = m_unitRepairCollection->Add<BoolModel>("ShowRepairingUnits", false);
    m_sharedProcessorService = services.GetProvider<ISharedProcessorService>();
    m_unitRepairProcessor = m_sharedProcessorService->RegisterForProcessor<UnitRepairBuildingUIProcessor>(this);
    // Without a processor there are no change notices, yet the first set of rows is still built
    // below.
    if (m_unitRepairProcessor) {
        m_subscriptions.Add(m_unitRepairProcessor->OnRepairBuildingChanged,
                            Bind(this, &UnitRepairDataProvider::OnRepairBuildingsChanged));
    }
    // Needs the list created above, so it stays after the models.
    CreateRepairQueueModels();
}

// Takes a snapshot that keeps only entries with a stack. GetCapacityUsedByRepairing relies on
// this, as it reads the stack unchecked.
void UnitRepairDataProvider::UpdateBuildingAndRepairStacks() {
    m_buildingAndRepairStacks.clear();
    for (const auto& building : Services().EntityManager()->GetEntitiesWithData<BuildingUnitRepairStateData>()) {
        const auto state = building->Current<BuildingUnitRepairStateData>();
        if (!state) continue;
        for (const auto& entry : state->Stacks) {
            if (entry && entry->Stack) m_buildingAndRepairStacks.push_back({building, entry});
        }
    }
}

// The snapshot is refreshed first, so the rows and the capacity figures come from the same pairs.
void UnitRepairDataProvider::CreateRepairQueueModels() {
    UpdateBuildingAndRepairStacks();
    for (const auto& pair : m_buildingAndRepairStacks) {
        m_unitRepairStacks->Add(
            Make<UnitRepairModelListEntry>(Services(), "Unit", pair.RepairBuilding, pair.RepairStack->SlotId));
    }
}

// Which building changed does not matter: all rows are dropped and built anew, so added and
// finished stacks need no separate handling.
void UnitRepairDataProvider::OnRepairBuildingsChanged(const Ref<RuntimeEntity>&) {
    m_unitRepairStacks->Clear();
    CreateRepairQueueModels();
}

// Runs on each update event, as the remaining time changes with the clock even when no building
// does.
void UnitRepairDataProvider::UpdateModels() {
    if (IsDisposed()) return;
    UpdateVisibility();
    UpdateRepairBonus();
    UpdateUnitCapacity();
    UpdateRepairingTime();
}

// Reads the entities directly instead of the snapshot. One stack with at least one ship left, in
// whichever building, is enough to show the panel.
void UnitRepairDataProvider::UpdateVisibility() {
    bool repairing = false;
    for (const auto& building : Services().EntityManager()->GetEntitiesWithData<BuildingUnitRepairStateData>()) {
        const auto state = building->Current<BuildingUnitRepairStateData>();
        if (!state) continue;
        for (const auto& entry : state->Stacks) repairing |= entry && entry->Stack && entry->Stack->NumUnits > 0;
    }
    m_showRepairingModel->SetValue(repairing);
}

// The best single bonus counts, not the sum: 0.1 and 0.25 give 0.25. Starting from 0 means that no
// building, or only negative bonuses, yields 0.
float UnitRepairDataProvider::FindHighestBuildingRepairBonus() const {
    const auto base = Services().GetProvider<IPlayerBaseUtilityService>();
    float best = 0;
    for (const auto& building : Services().EntityManager()->GetEntitiesWithData<BuildingDefinitionData>()) {
        if (const auto repair = base->GetCurrentBuildingUnitRepairEntryData(building)) {
            best = std::max(best, repair->RepairTimeBonus);
        }
    }
    return best;
}

void UnitRepairDataProvider::UpdateRepairBonus() {
    // The bonus is a fraction and is shown in percent, so 0.25 becomes 25.
    m_repairBonusModel->SetValue(100.0f * FindHighestBuildingRepairBonus());
}

// Adds up ship count times ship size: 4 ships of size 5 and 2 of size 10 take 20 + 20 = 40. An
// item without size data adds 0. Each pair must have a stack.
int64_t UnitRepairDataProvider::GetCapacityUsedByRepairing(const std::vector<BuildingAndRepairStack>& pairs,
                                                           IServiceContext& services) {
    const auto database = DatabaseOf(services);
    int64_t used = 0;
    for (const auto& pair : pairs) {
        const auto item = database->FindData<ItemDefinitionData>(pair.RepairStack->Stack->ItemDefinitionName);
        const int64_t size = item && item->SizeInfo ? item->SizeInfo->ItemSize : 0;
        used = WrappingAdd(used, WrappingMultiply(pair.RepairStack->Stack->NumUnits, size));
    }
    return used;
}

// Gives 0 for an unknown ship or one without unit data, so the rows can still format their hull
// text.
int64_t UnitRepairDataProvider::GetMaxHull(const String& itemDefinitionName, const IDefinitionDatabase& definitions) {
    const auto unit = definitions.FindData<UnitDefinitionData>(itemDefinitionName);
    return unit && unit->Unit ? unit->Unit->Hull : 0;
}

void UnitRepairDataProvider::UpdateUnitCapacity() {
    m_unitRepairCapacity->UpdateInternalModels(GetCapacityUsedByRepairing(m_buildingAndRepairStacks, Services()));
}

// The time shown is that of the row ending last, not a sum over the rows. With ends at 50000 and
// 90000 and a present time of 30000, 60000 milliseconds remain, which is 60 seconds.
void UnitRepairDataProvider::UpdateRepairingTime() {
    int64_t end = 0;
    for (int i = 0; i < m_unitRepairStacks->Count(); ++i) {
        if (const auto entry = m_unitRepairStacks->Item(i).As<UnitRepairModelListEntry>()) {
            end = std::max(end, entry->GetQueueEndTime());
        }
    }
    // With no rows the end stays 0 and the difference is negative, so it is raised to 0; the same
    // holds for repairs whose end has passed.
    const int64_t left =
        std::max<int64_t>(WrappingSubtract(end, Services().GetProvider<ITimeProvider>()->NowMillis()), 0);
    // Seconds in 64 bits: a 32-bit cut of the milliseconds wraps after 24.8 days.
    const int64_t seconds = left / 1000;
    // The seconds are capped before the cast, because TimeString is given an int and a larger
    // value would not fit.
    m_repairTimeTotalModel->SetValue(
        Services().GetProvider<ITimeProvider>()->TimeString(static_cast<int>(std::min<int64_t>(seconds, INT32_MAX))));
}

void UnitRepairDataProvider::OnDispose() {
    // Both sets of subscriptions call into this object, so they are cleared before the processor
    // is released and the base class disposes of the models.
    m_frameSubscription.Clear();
    m_subscriptions.Clear();
    if (m_sharedProcessorService) m_sharedProcessorService->UnregisterForProcessor<UnitRepairBuildingUIProcessor>(this);
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
