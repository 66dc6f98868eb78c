#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class BuffSetModel;
class IServiceContext;
class RuntimeEntity;
class UnitModificationModel;

/// The operations on a row of mod slots.
namespace FlagshipModSlotsModelOperations {

/// `numUnlockedSlots` empty slots, then locked ones until the row holds `numSlots`.
Ref<ListModelCollection> CreateEmptyModSlotsModel(IServiceContext& services, int numSlots, int numUnlockedSlots,
                                                  const String& slotName);
Ref<UnitModificationModel> CreateEmptyUnitModificationModel(IServiceContext& services, const String& name);
Ref<UnitModificationModel> CreateLockedUnitModificationModel(IServiceContext& services, const String& name);
Ref<UnitModificationModel> GetUnitModificationModel(const ListModelCollection& models, int index);
void SetModSlotsType(const ListModelCollection& models, UnitModificationType type);
void SetNumUnlockedSlots(const ListModelCollection& models, int numUnlocked);
/// Fills the first slot that is neither filled nor locked; false when there is none.
bool AddUnitModification(const ListModelCollection& models, const String& modName, bool available);
/// Empties the first slot of that mod and sorts the row again; false when there is none.
bool RemoveUnitModification(ListModelCollection& models, const String& modName);
int FindUnitModificationModelByName(const ListModelCollection& models, const String& modName);
void ClearModSlots(const ListModelCollection& models);
int GetSlotsUsed(const ListModelCollection& models);
/// Unlocked before locked, filled before empty, then the older model first.
int CompareSlots(const Ref<ModelBase>& x, const Ref<ModelBase>& y);

}  // namespace FlagshipModSlotsModelOperations

/// The mod slots of one type on a flagship: a row of at least three slots ("FlagshipMods"), the equipped mods, the
/// free and total counts, and whether the local player's inventory holds a mod of this type.
class FlagshipModSlotsModel : public ModelBase {
public:
    static constexpr int MAXIMUM_NUMBER_OF_SLOTS = 3;

    FlagshipModSlotsModel(IServiceContext& services, String name, UnitModificationType type,
                          const Ref<FlagshipDefinitionData>& flagshipDefinitionData);

    void UpdateNumUnlockedSlots(int numUnlocked);
    void AddModSlotEntry(const String& modName);
    void RemoveModSlotEntry(const String& modName);
    void ClearModSlots();
    int GetSlotsFree() const { return m_freeSlotsModel->Get(); }
    int GetSlotsTotal() const { return m_totalSlotsModel->Get(); }
    int GetSlotsUsed() const { return FlagshipModSlotsModelOperations::GetSlotsUsed(*m_modSlotModels); }
    /// A new set, which the caller owns.
    Ref<BuffSetModel> GetAggregateBuffSetModel() const;
    UnitModificationType GetUnitModificationType() const { return m_modType; }
    void UpdateSlotItemAvailability();
    static bool IsRelevantInventoryItem(const Ref<RuntimeEntity>& entity, UnitModificationType type);
    void OnUnitModificationChange(const Ref<RuntimeEntity>& entity);

protected:
    void OnDispose() override;

private:
    WeakRef<IServiceContext> m_services;
    Ref<StringModel> m_modTypeModel;
    Ref<ListModelCollection> m_modSlotModels;
    Ref<ListModelCollection> m_equippedModSlotModels;
    Ref<IntModel> m_freeSlotsModel;
    Ref<IntModel> m_totalSlotsModel;
    UnitModificationType m_modType;
    bool m_itemAvailable = false;
    EntityId m_inventoryId;
};

/// All mod slots of one flagship: one slot model per type ("FlagshipModSlots_<type>") and the totals over them.
class FlagshipModSlotsContainerModel : public ModelBase {
public:
    FlagshipModSlotsContainerModel(IServiceContext& services, String name);

    /// Null removes every slot model.
    void SetData(const Ref<FlagshipSummaryData>& flagshipData);
    /// A new set of the buffs of every equipped mod, which the caller owns.
    Ref<BuffSetModel> GetAggregateBuffSetModel() const;
    void ResetModificationModels();
    static String GetModSlotsTypeKey(UnitModificationType type);
    static std::vector<UnitModificationType> GetModificationTypes();
    const Map<UnitModificationType, Ref<FlagshipModSlotsModel>>& ModSlotModels() const { return m_modSlotModels; }

private:
    void SetDefaultsForModSlots(const Ref<FlagshipDefinitionData>& definition);
    void UpdateModificationModels(const std::vector<Ref<ModSlotSummaryData>>& summaries,
                                  const Ref<FlagshipDefinitionData>& definition);
    void UpdateSlotTotals();
    Ref<FlagshipModSlotsModel> ModelOfType(UnitModificationType type, const Ref<FlagshipDefinitionData>& definition);

    WeakRef<IServiceContext> m_services;
    Map<UnitModificationType, Ref<FlagshipModSlotsModel>> m_modSlotModels;
    Ref<IntModel> m_aggregateFreeModSlots;
    Ref<IntModel> m_aggregateUsedModSlots;
    Ref<IntModel> m_aggregateTotalModSlots;
};

}  // namespace Brask
