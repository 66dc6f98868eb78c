#pragma once

#include "components/forward.h"
#include "foundation/binding/models/timer_models.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class IEntityTemplate;
class ShipTierModel;

/// The training of one training building: which ship, how many, the progress of the batch and of the ship in work.
/// It follows the building entity; without a valid training it shows the idle state.
class UnitTrainingQueueBasicModel : public EntityListenerModel, public IStoreTimerModelContainer {
public:
    /// The id under which the completion notice of a batch is scheduled: building id, then start time.
    static constexpr const char* SHIP_CONSTRUCTION_PUSHNOTE_IDENTIFIER = "ship_construction{0}_{1}";

    UnitTrainingQueueBasicModel(IServiceContext& services, String collectionName);

    static bool IsTrainingStateValid(const Ref<BuildingUnitTrainingStateData>& state);

    bool IsTrainingUnit() const { return m_isTrainingModel->AsBool(); }
    /// What finishing the batch at once costs now, in premium currency; 0 without a state.
    int64_t GetRushCost(const Ref<BuildingUnitTrainingStateData>& state) const;
    /// The price of rushing the batch that trains now; null once none is left to train.
    Ref<ItemWithAmountData> RushPrice() const;
    /// Cancels the building's batch; nothing without one.
    void OnCancelPressed();
    void OnCrystalRushPressed();
    void CancelPushNote(const String& buildingId, int64_t startTime) const;

    // What the inventory store's header shows for the building.
    void ConfigureProxyToBoundedTimer(ProxyModel& proxy) override;
    /// Training never finishes for free.
    void ConfigureProxyToFreeRush(ProxyModel& proxy) override;
    void HandleInstantRush() override {}

    /// At the end of every recomputation.
    Event<> UnitTrainingUpdated;

protected:
    void UpdateInternalModels() override;
    virtual void UpdateInTrainingState(const BuildingUnitTrainingStateData& state);
    virtual void UpdateInIdleState();
    virtual void RefreshDataInTrainingState(const BuildingUnitTrainingStateData& state);
    virtual void RefreshDataInIdleState();

    Ref<BuildingUnitTrainingStateData> TrainingState() const;
    const Ref<IEntityTemplate>& CurrentlyTrainingUnit() const { return m_currentlyTrainingUnit; }

private:
    void OpenTimeBoostStore();

    Ref<BoundedTimerModel> m_queueTimerModel = Add<BoundedTimerModel>("Timer");
    Ref<BoundedTimerModel> m_unitTimerModel = Add<BoundedTimerModel>("CurrentUnitTimer");
    Ref<UIDisplayDataModel> m_unitModel = Add<UIDisplayDataModel>("DisplayData");
    Ref<BoolModel> m_isTrainingModel = Add<BoolModel>("IsTraining", false);
    Ref<LongModel> m_totalUnitCount = Add<LongModel>("Count", 0);
    Ref<LongModel> m_progressUnitCount = Add<LongModel>("ProgressCount", 0);
    Ref<TrainableUnitEntryData> m_currentlyTrainingEntry;
    Ref<IEntityTemplate> m_currentlyTrainingUnit;
};

/// The queue entry of the training screen: adds the instant cost and the tier of the ship in training.
class UnitTrainingQueueModel final : public UnitTrainingQueueBasicModel {
public:
    UnitTrainingQueueModel(IServiceContext& services, String collectionName);

protected:
    void UpdateInTrainingState(const BuildingUnitTrainingStateData& state) override;
    void UpdateInIdleState() override;
    void RefreshDataInTrainingState(const BuildingUnitTrainingStateData& state) override;
    void RefreshDataInIdleState() override;

private:
    Ref<LongModel> m_rushCostModel = Add<LongModel>("RushCost", 0);
    Ref<ShipTierModel> m_shipTierModel;
};

}  // namespace Brask
