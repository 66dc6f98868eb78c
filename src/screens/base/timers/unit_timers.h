/*
 * Declares the timer entries for ship construction and ship repair, each with the source that owns
 * its list. A construction entry takes its state from the training queue model it derives from,
 * while a repair entry holds its own timer and is handed a building and a stack. Each source keeps
 * its processor registration until Dispose().
 */
#pragma once

#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/timer_models.h"
#include "screens/base/timers/general_timer_model.h"
#include "screens/base/units/unit_training_queue_model.h"

namespace Brask {

class ISharedProcessorService;
class UnitRepairBuildingUIProcessor;
class UnitTrainingBuildingUIProcessor;

/// A shipyard's training queue, free while it trains nothing.
class ShipConstructionGeneralTimerModel final : public UnitTrainingQueueBasicModel, public IGeneralTimerModel {
public:
    static constexpr const char* SHIP_CONSTRUCTION_TEMPLATE_NAME = "ShipConstruction";

    ShipConstructionGeneralTimerModel(IServiceContext& services, String name, const Ref<RuntimeEntity>& shipyard);

    // Follows the training queue directly, so the entry turns idle without leaving the list.
    bool IsIdle() const override { return !IsTrainingUnit(); }
    bool IsFreeRushAvailable() const override { return false; }
    int64_t ExpiryTimestamp() const override;
    GeneralTimerCategory TimerCategory() const override { return GeneralTimerCategory::UnitConstruction; }

protected:
    // Both refresh overrides run the base version, then set the description and send the timer
    // event, so listeners are told after the text is up to date.
    void RefreshDataInTrainingState(const BuildingUnitTrainingStateData& state) override;
    void RefreshDataInIdleState() override;

private:
    void GoTo();

    Ref<StringModel> m_descriptionModel;
    Ref<BoolModel> m_freeRushModel;
    Ref<StringModel> m_templateModel;
};

/// One entry for each shipyard, busy or free.
class ShipConstructionGeneralTimerSource final : public IGeneralTimerSource {
public:
    explicit ShipConstructionGeneralTimerSource(IServiceContext& services);

    const ModelList& CurrentModels() const override { return m_timerModels; }
    void Dispose() override;

    Ref<ShipConstructionGeneralTimerModel> AddTimerModelForBuilding(const Ref<RuntimeEntity>& building);
    // Returns the removed entry undisposed; the caller disposes of it after telling listeners.
    Ref<ShipConstructionGeneralTimerModel> RemoveTimerModelForBuilding(const Ref<RuntimeEntity>& building);

private:
    void OnNumBuildingsChanged(int numBuildings, const Ref<RuntimeEntity>& gained, const Ref<RuntimeEntity>& lost);

    ModelList m_timerModels;
    WeakRef<IServiceContext> m_services;
    Ref<ISharedProcessorService> m_sharedProcessorService;
    Ref<UnitTrainingBuildingUIProcessor> m_unitTrainingProcessor;
    // Must hold the same entries as m_timerModels; the add and remove methods change both
    // together.
    Map<Ref<RuntimeEntity>, Ref<ShipConstructionGeneralTimerModel>> m_trainingBuildings;
};

/// One stack of ships under repair.
class ShipRepairGeneralTimerModel final : public NamedModelCollection, public IGeneralTimerModel {
public:
    static constexpr const char* UI_TEMPLATE_NAME = "ShipRepair";

    ShipRepairGeneralTimerModel(IServiceContext& services, String name, const Ref<RuntimeEntity>& repairBuilding,
                                const Ref<RepairableItemStackListEntryData>& repairStack);

    void SetData(const Ref<RuntimeEntity>& repairBuilding, const Ref<RepairableItemStackListEntryData>& repairStack);
    // The source creates an entry only for a stack it found and drops the surplus, so there is no
    // free state to report.
    bool IsIdle() const override { return false; }
    bool IsFreeRushAvailable() const override { return false; }
    int64_t ExpiryTimestamp() const override { return m_timerModel->EndTimestamp(); }
    GeneralTimerCategory TimerCategory() const override { return GeneralTimerCategory::UnitRepair; }
    void ConfigureProxyToBoundedTimer(ProxyModel& proxy);

protected:
    void OnDispose() override;

private:
    void RushConsumable();
    void SetDescription(const Ref<RepairableItemStackListEntryData>& repairStack);

    WeakRef<IServiceContext> m_services;
    Ref<StringModel> m_descriptionModel;
    Ref<BoolModel> m_freeRushModel;
    Ref<StringModel> m_templateModel;
    Ref<BoolModel> m_inProgressModel;
    Ref<BoundedTimerModel> m_timerModel;
    // Building and stack together name what to rush. SetData() replaces both at once and
    // OnDispose() drops them.
    Ref<RuntimeEntity> m_repairBuilding;
    Ref<RepairableItemStackListEntryData> m_repairStack;
};

/// A pool of entries matched by position to the stacks being repaired.
class ShipRepairGeneralTimerSource final : public IGeneralTimerSource {
public:
    struct ActiveStack {
        Ref<RuntimeEntity> Building;
        Ref<RepairableItemStackListEntryData> Stack;
    };

    explicit ShipRepairGeneralTimerSource(IServiceContext& services);

    const ModelList& CurrentModels() const override { return m_timerModels; }
    void Dispose() override;

    // The constructor passes false, as nobody can have subscribed to TimersChanged yet; later
    // changes pass true.
    void RepopulateActiveRepairTimerModels(bool dispatchChangedEvent);
    std::vector<ActiveStack> GetActiveRepairStacks() const;

private:
    void OnRepairBuildingsChanged(const Ref<RuntimeEntity>& changedRepairBuilding);

    // Entry i shows stack i of GetActiveRepairStacks(), so nothing else may reorder or insert
    // here. Each element must be a ShipRepairGeneralTimerModel, because refilling casts to that
    // type.
    ModelList m_timerModels;
    WeakRef<IServiceContext> m_services;
    Ref<ISharedProcessorService> m_sharedProcessorService;
    Ref<UnitRepairBuildingUIProcessor> m_unitRepairProcessor;
};

}  // namespace Brask
