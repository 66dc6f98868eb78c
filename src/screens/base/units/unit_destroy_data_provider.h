#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class ISharedProcessorService;
class UnitDestroyModel;
class UnitTrainingBuildingUIProcessor;

/// One kind of ship that the player owns: its shared template and class, and its live count. It asks its list to drop
/// it when none are left.
class DestroyableUnitModel final : public NamedModelCollection {
public:
    DestroyableUnitModel(IServiceContext& services, const Ref<UnitDestroyModel>& unitDestroyModel,
                         String collectionName, Ref<ItemWithAmountData> destroyableUnitData);

    void UpdateCount(int64_t itemCount);
    const String& GetUnitTemplateName() const;
    int GetUnitCount() const;

protected:
    void OnDispose() override;

private:
    void OnItemChanged(const Ref<RuntimeEntity>& itemEntity);

    WeakRef<IServiceContext> m_services;
    Ref<ItemWithAmountData> m_destroyableUnit;
    EntityId m_inventoryId;
    Ref<LongModel> m_countModel;
    WeakRef<UnitDestroyModel> m_unitDestroyModel;
};

/// The hangar's destroy screen: the owned ships, the count to scrap of the chosen one, the capacity that frees, and the
/// base's unit capacity.
class UnitDestroyModel final : public NamedModelCollection {
public:
    UnitDestroyModel(String collectionName, IServiceContext& services);

    void SetUnit(const Ref<DestroyableUnitModel>& entry);
    int CurrentCount() const { return m_numToDestroyModel->AsInt(); }
    void PlusButton() { UpdateCount(CurrentCount() + 1); }
    void MinusButton() { UpdateCount(CurrentCount() - 1); }
    void NumberToDestroyEntered(int num) { UpdateCount(num); }
    void DestroySliderUpdated(int num) { UpdateCount(num); }
    void UpdateCount(int num);
    void UpdateButtons();
    /// Asks first; "yes" sends the destruction.
    void DestroyButton();
    void DestroyUnits();
    void RemoveUnitFromList(const Ref<DestroyableUnitModel>& entry);

protected:
    void PostConstruct() override;
    void OnDispose() override;

private:
    void OnDestroyUnitsFinished(const Ref<DestroyUnitsResultData>& result);
    void OnDestroyUnitsFailed();

    WeakRef<IServiceContext> m_services;
    Ref<ISharedProcessorService> m_sharedProcessorService;
    Ref<UnitTrainingBuildingUIProcessor> m_unitTrainingProcessor;
    Ref<ListModelCollection> m_unitListCollection;
    Ref<ProxyModel> m_unitModel;
    Ref<BoundedNumberModel> m_numToDestroyModel;
    Ref<BoolModel> m_showDestroyShipModel;
    Ref<IntModel> m_capacityReleased;
    String m_currentUnitName;
};

/// Publishes "UnitDestroy" and takes the actions of its panels.
class UnitDestroyDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
    const Ref<UnitDestroyModel>& Model() const { return m_unitDestroyModel; }

protected:
    void OnDispose() override;

private:
    /// On a unit's row.
    ActionResult Select(const DataAction& action);
    void NumberEntered(const Values& params);
    void SliderSet(const Values& params);

    Ref<UnitDestroyModel> m_unitDestroyModel;
};

}  // namespace Brask
