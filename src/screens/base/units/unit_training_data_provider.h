#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class ISharedProcessorService;
class RequirementStatusChangeEvent;
class UnitTrainingBuildShipsModel;
class UnitTrainingBuildingUIProcessor;

/// The base's unit capacity: "Total", "CurrentlyTraining", "Used" and "Remaining" (which may fall below 0).
class UnitCapacityModel final : public NamedModelCollection {
public:
    static constexpr const char* CapacityType = "units";

    UnitCapacityModel(String collectionName, IServiceContext& services,
                      Ref<UnitTrainingBuildingUIProcessor> unitTrainingProcessor);

    void SetValues(int64_t total, int64_t used, int64_t inTraining);

protected:
    void OnDispose() override;

private:
    void OnCapacityChange(int64_t total, int64_t used);
    void UnitTrainingProcessorOnOnChange(int64_t currentlyTraining);

    WeakRef<IServiceContext> m_services;
    Ref<UnitTrainingBuildingUIProcessor> m_unitTrainingProcessor;
    EntityId m_inventoryId;
    Ref<LongModel> m_totalModel = Add<LongModel>("Total", 0);
    Ref<LongModel> m_projectedModel = Add<LongModel>("CurrentlyTraining", 0);
    Ref<LongModel> m_usedModel = Add<LongModel>("Used", 0);
    Ref<LongModel> m_remainingModel = Add<LongModel>("Remaining", 0);
};

/// One ship that the faction trains: its shared template and class, how many the player owns, and whether its
/// requirements lock it.
class TrainableUnitModel final : public NamedModelCollection {
public:
    static constexpr const char* LOCKED_BY = "txt_train_units_locked_by";

    TrainableUnitModel(IServiceContext& services, String name, Ref<TrainableUnitEntryData> trainableUnit);

    void UpdateCount(int64_t count) { m_countModel->SetValue(count); }
    void UpdateCount(const Ref<RuntimeEntity>& item);
    void UpdateLockedValue() { m_currentShipIsLockedModel->SetValue(CalculateIfShipIsLocked()); }
    bool CalculateIfShipIsLocked() const;
    bool GetCurrentShipIsLocked() const { return m_currentShipIsLockedModel->AsBool(); }
    /// What the locked ship still needs, as the player reads it: its first requirement not met; empty when none is.
    String LockReason() const;
    const String& GetUnitTemplateName() const;

protected:
    void OnDispose() override;

private:
    void OnItemChanged(const Ref<RuntimeEntity>& item) { UpdateCount(item); }
    void OnRequirementStatusChanged(const RequirementStatusChangeEvent& event);

    WeakRef<IServiceContext> m_services;
    Ref<TrainableUnitEntryData> m_trainableUnit;
    EntityId m_inventoryId;
    Ref<LongModel> m_countModel;
    Ref<BoolModel> m_currentShipIsLockedModel;
    Ref<ModelBase> m_unitClassModel;
};

/// The ship training screen: the faction's ships, one queue per training building, the order panel and the
/// capacity.
class UnitTrainingModel final : public NamedModelCollection {
public:
    UnitTrainingModel(String name, IServiceContext& services);

    /// The ship to choose when the screen opens next; forgotten once it has opened.
    static void SetInitialUnit(String unit);
    static const String& GetInitialUnit();

    const String& GetCurrentUnit() const { return m_currentUnit; }
    const Ref<UnitTrainingBuildShipsModel>& BuildShips() const { return m_buildShipsModel; }

    void ShowBuildShipUI(const Ref<TrainableUnitModel>& entry);
    void SetShowBuildShipUI(bool show) { m_showBuildShipModel->SetValue(show); }
    void InstantButton();
    void OrderButton();
    void PlusButton();
    void MinusButton();
    void NumberToTrainEntered(int num);
    void NumberToTrainTyped(int num);
    void TrainingSliderUpdated(int num);

protected:
    void PostConstruct() override;
    void OnDispose() override;

private:
    void OnUnitTrainingUpdated();
    void OnNumBuildingsChanged(int numBuildings, const Ref<RuntimeEntity>& buildingGained,
                               const Ref<RuntimeEntity>& buildingLost);
    void OnRequirementStatusChanged(const RequirementStatusChangeEvent& event);
    /// "ShipLocked" and "LockReason" from the selected ship.
    void ShowLock();
    void AddQueue(const Ref<RuntimeEntity>& building);

    WeakRef<IServiceContext> m_services;
    Ref<ISharedProcessorService> m_sharedProcessorService;
    Ref<UnitTrainingBuildingUIProcessor> m_unitTrainingProcessor;
    Ref<ListModelCollection> m_slotListCollection;
    /// The building of each queue, which a queue forgets as its building goes.
    std::vector<std::pair<EntityId, WeakRef<ModelBase>>> m_queueBuildings;
    Ref<ListModelCollection> m_unitListCollection;
    Ref<UnitTrainingBuildShipsModel> m_buildShipsModel;
    String m_currentUnit;
    Ref<TrainableUnitModel> m_currentUnitModel;
    Ref<BoolModel> m_showBuildShipModel;
    Ref<BoolModel> m_currentShipIsLockedModel;
    Ref<StringModel> m_lockReasonModel;
};

/// Publishes "UnitTraining" and takes the actions of its panels.
class UnitTrainingDataProvider final : public BraskUIDataProviderBase {
public:
    /// Whether the open training screen has chosen a defined ship none of whose classes is cargo: the guidance's
    /// requirement of a warship chosen for training.
    static bool IsNonCargoShipSelected(IServiceContext& services);

    void Initialize(IServiceContext& services) override;
    const Ref<UnitTrainingModel>& Model() const { return m_unitTrainingModel; }

protected:
    void OnDispose() override;

private:
    /// On a trainable unit's row.
    ActionResult Train(const DataAction& action);
    /// On the order form, which it closes, or on the queue.
    void Cancel(const Ref<ModelBase>& model);
    void NumberEntered(const Values& params);
    /// "Modify" of the count field, with its text as it is typed.
    void NumberTyped(const Values& params);
    void SliderSet(const Values& params);

    Ref<UnitTrainingModel> m_unitTrainingModel;
};

/// The whole integer that typed text holds, or nothing for text that is not one.
std::optional<int> ParseEnteredCount(const Values& actionParams);

}  // namespace Brask
