#pragma once

#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/timer_models.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class BuffSetModel;
class BuffedUnitModel;
class FlagshipModSlotsContainerModel;
class IProgressPointsService;

/// A commander's flagship: "Unit" with its buffed stats, "IsRepairing" with the "RepairTimer", the "ModSlots" and the
/// buffs of the equipped mods combined in "BuffAggregate". It watches the commander entity, which carries the
/// flagship's data.
class CommanderFlagshipModel final : public EntityListenerModel, public IStoreTimerModelContainer {
public:
    CommanderFlagshipModel(IServiceContext& services, String name, const Ref<RuntimeEntity>& commander);

    bool IsRepairing() const { return m_isRepairing->AsBool(); }
    const Ref<BuffedUnitModel>& BuffedUnit() const { return m_buffedUnitModel; }
    const Ref<FlagshipModSlotsContainerModel>& ModSlots() const { return m_modSlotsModel; }
    const Ref<BoundedTimerModel>& RepairTimer() const { return m_repairProgress; }

    /// Raised by every update that finds a repair running, and by every one that finds none: a sign that the repair
    /// state may have changed.
    Event<> RepairStarted;
    Event<> RepairComplete;
    void OnRepairStarted() { RepairStarted.Raise(); }
    void OnRepairComplete() { RepairComplete.Raise(); }

    void SetData(const Ref<FlagshipSummaryData>& flagship, const Ref<FlagshipRepairProgressData>& repair);

    // What the store shows while it offers to rush the repair.
    void ConfigureProxyToBoundedTimer(ProxyModel& proxy) override { proxy.ChangeReferencedModel(m_repairProgress); }
    /// A flagship repair is never free to rush.
    void ConfigureProxyToFreeRush(ProxyModel& proxy) override;
    void HandleInstantRush() override {}

protected:
    void UpdateInternalModels() override;

private:
    Ref<IProgressPointsService> m_progressPointsService;
    Ref<BuffedUnitModel> m_buffedUnitModel;
    Ref<BoolModel> m_isRepairing;
    Ref<FlagshipModSlotsContainerModel> m_modSlotsModel;
    Ref<BoundedTimerModel> m_repairProgress;
    Ref<BuffSetModel> m_aggregatedModBuffs;
};

}  // namespace Brask
