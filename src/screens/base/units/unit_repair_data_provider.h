/*
 * Declares the models a screen binds to in order to show ship repairs at the base. The provider
 * holds the list of slot entries, the capacity model and a vector of building and stack pairs;
 * GetCapacityUsedByRepairing takes such a vector, and the capacity model's update takes a single
 * figure for the share under repair. An entry listens to its repair building as an entity and
 * keeps the texts and timers of one slot. The helpers for hull figures are static and take what
 * they need as arguments, so they can be called with no entry or provider at hand.
 */
#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/timer_models.h"
#include "screens/base/buildings/building_info_providers.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

// This header names these types only by reference or through Ref, so declarations are enough here;
// a source file that uses their members needs the full headers.
class IDefinitionDatabase;
class ISharedProcessorService;
class ShipTierModel;
class UnitRepairBuildingUIProcessor;

/// One occupied repair slot: its ship, the ships and hull repaired so far, and the timers of the slot and of the ship
/// in work. It clears itself and raises `RepairComplete` once its slot is empty.
class UnitRepairModelListEntry final : public EntityListenerModel, public IStoreTimerModelContainer {
public:
    UnitRepairModelListEntry(IServiceContext& services, String collectionName, const Ref<RuntimeEntity>& repairBuilding,
                             String slotId);

    // Reads the end from the timer model of the whole slot, so it is as current as that model's
    // last update. It dereferences m_timerModel without a test, so the model must exist before the
    // first call.
    int64_t GetQueueEndTime() const { return m_timerModel->EndTimestamp(); }
    bool IsRepairInProgress() const;

    static int64_t GetMaxHullForUnit(const Ref<RepairableItemStackListEntryData>& stackEntry,
                                     const IDefinitionDatabase& definitions);
    // Works on one ship: its full hull and how far that ship alone has come. The total below takes
    // the hull of the whole repair and the progress of the whole repair instead, so the two
    // percentages must not be mixed up.
    static String GetAmountHullRepairedCurrent(int64_t maxUnitHull, float percentUnitComplete);
    static String GetAmountHullRepairedTotal(int64_t hullToRepair, float percentComplete);

    void ConfigureProxyToBoundedTimer(ProxyModel& proxy) override;
    /// Repairs never finish for free here.
    void ConfigureProxyToFreeRush(ProxyModel& proxy) override;
    void HandleInstantRush() override {}

    Event<> RepairComplete;

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    void RushConsumable();
    void ClearModels();
    void OnRepairBuildingsChanged(const Ref<RuntimeEntity>& building);
    void UpdateCurrentlyRepairing();
    void UpdateRepairingTime();
    void UpdateProgressPercent();

    Ref<StringModel> m_nameModel;
    Ref<StringModel> m_percentModel;
    Ref<UIDisplayDataModel> m_displayDataModel;
    Ref<ShipTierModel> m_tierModel;
    Ref<StringModel> m_hullCurrentUnitModel;
    Ref<StringModel> m_hullTotalModel;
    Ref<StringModel> m_hullFormattedModel;
    Ref<StringModel> m_unitsCurrentModel;
    Ref<StringModel> m_unitsTotalModel;
    Ref<StringModel> m_unitsFormattedModel;
    // Times the slot as a whole, which is what GetQueueEndTime reports; the timer after it covers
    // just the ship in work.
    Ref<BoundedTimerModel> m_timerModel;
    Ref<BoundedTimerModel> m_currentUnitTimerModel;
    Ref<RepairableItemStackListEntryData> m_stackEntry;
    String m_slotId;
    Subscriptions m_frameSubscription;
};

/// The base's unit capacity with the share held by ships under repair.
class UnitRepairCapacityModel final : public ModelBase {
public:
    static constexpr const char* CapacityType = "units";

    UnitRepairCapacityModel(String collectionName, IServiceContext& services);

    void Clear();
    void UpdateInternalModels(int64_t capacityUsedByRepairing);
    // Four int64_t values in a row, so the compiler does not catch a swap: total, available, used,
    // then the share under repair.
    void OnCapacityChanged(int64_t total, int64_t available, int64_t used, int64_t repairing);

private:
    // Held weakly, so the model does not keep the services alive; lock it and test the result
    // wherever the services may already be gone.
    WeakRef<IServiceContext> m_services;
    Ref<StringModel> m_totalModel;
    Ref<StringModel> m_usedModel;
    Ref<StringModel> m_remainingModel;
    Ref<StringModel> m_repairingModel;
    Ref<BoundedNumberModel> m_percentUsedModel;
    Ref<BoundedNumberModel> m_percentRemainingModel;
    Ref<BoundedNumberModel> m_percentRepairingModel;
};

/// The repair screen: every occupied repair slot, the time until all repairs end, the best repair bonus and the
/// capacity.
class UnitRepairDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    /// Once a frame.
    void UpdateModels();
    static int64_t GetCapacityUsedByRepairing(const std::vector<BuildingAndRepairStack>& pairs,
                                              IServiceContext& services);
    static int64_t GetMaxHull(const String& itemDefinitionName, const IDefinitionDatabase& definitions);
    float FindHighestBuildingRepairBonus() const;

protected:
    void OnDispose() override;

private:
    void CreateRepairQueueModels();
    void UpdateBuildingAndRepairStacks();
    void UpdateVisibility();
    void UpdateRepairBonus();
    void UpdateUnitCapacity();
    void UpdateRepairingTime();
    void OnRepairBuildingsChanged(const Ref<RuntimeEntity>& building);

    Ref<ISharedProcessorService> m_sharedProcessorService;
    Ref<UnitRepairBuildingUIProcessor> m_unitRepairProcessor;
    Ref<NamedModelCollection> m_unitRepairCollection;
    Ref<ListModelCollection> m_unitRepairStacks;
    Ref<UnitRepairCapacityModel> m_unitRepairCapacity;
    Ref<FloatModel> m_repairBonusModel;
    Ref<StringModel> m_repairTimeTotalModel;
    Ref<BoolModel> m_showRepairingModel;
    std::vector<BuildingAndRepairStack> m_buildingAndRepairStacks;
    Subscriptions m_frameSubscription;
};

}  // namespace Brask
