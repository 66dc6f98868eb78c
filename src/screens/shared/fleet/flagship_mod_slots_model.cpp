/*
 * Models the modification slots of a flagship, one group per modification type, with a container
 * that adds the groups up. The free functions work on a plain list of slots: they create, lock,
 * fill, clear, search and sort it. Each group keeps that list together with a separate list of
 * equipped mods and its free and total counts, and listens to the inventory to know whether a mod
 * of its type is available. The container's SetData first sets the unlocked counts, then clears
 * and refills the groups from the summaries, and reads the totals last. Aggregated buffs are
 * returned as new models that the caller must dispose.
 */
#include "screens/shared/fleet/flagship_mod_slots_model.h"

#include "components/definitions/items.h"
#include "components/definitions/units.h"
#include "components/messages/fleets.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/unit_modification_model.h"
#include "services/game/commander_utils.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/inventory/loot_util.h"

namespace Brask {

namespace {

// A missing definition, missing slot data and a type without an entry all count as no unlocked
// slots.
int UnlockedSlots(const Ref<FlagshipDefinitionData>& definition, UnitModificationType type) {
    if (!definition || !definition->Slots) return 0;
    const int32_t* count = definition->Slots->ModSlots.Find(type);
    return count ? *count : 0;
}

// Visits the slots in list order and skips items that are not UnitModificationModel, so callbacks
// receive a real slot.
template <class Each>
void ForEachSlot(const ListModelCollection& models, Each each) {
    for (int i = 0; i < models.Count(); ++i) {
        if (auto slot = FlagshipModSlotsModelOperations::GetUnitModificationModel(models, i)) each(*slot);
    }
}

}  // namespace

// ---- FlagshipModSlotsModelOperations

namespace FlagshipModSlotsModelOperations {

// Unlocked slots come first and locked ones fill up to numSlots: 5 slots with 2 unlocked give two
// open and three locked. If more are unlocked than numSlots, the list grows to the unlocked count
// and holds no locked slot.
Ref<ListModelCollection> CreateEmptyModSlotsModel(IServiceContext& services, int numSlots, int numUnlockedSlots,
                                                  const String& slotName) {
    auto list = Make<ListModelCollection>("FlagshipMods");
    for (int i = 0; i < numUnlockedSlots; ++i) list->Add(CreateEmptyUnitModificationModel(services, slotName));
    while (list->Count() < numSlots) list->Add(CreateLockedUnitModificationModel(services, slotName));
    return list;
}

Ref<UnitModificationModel> CreateEmptyUnitModificationModel(IServiceContext& services, const String& name) {
    return Make<UnitModificationModel>(services, name, String());
}

Ref<UnitModificationModel> CreateLockedUnitModificationModel(IServiceContext& services, const String& name) {
    auto slot = CreateEmptyUnitModificationModel(services, name);
    slot->SetIsLocked(true);
    return slot;
}

Ref<UnitModificationModel> GetUnitModificationModel(const ListModelCollection& models, int index) {
    const auto item = models.Item(index);
    return item ? item.As<UnitModificationModel>() : nullptr;
}

void SetModSlotsType(const ListModelCollection& models, UnitModificationType type) {
    ForEachSlot(models, [&](UnitModificationModel& slot) { slot.SetModType(type); });
}

void SetNumUnlockedSlots(const ListModelCollection& models, int numUnlocked) {
    for (int i = 0; i < models.Count(); ++i) {
        // Locking goes by position. With 2 unlocked, indexes 0 and 1 give 2 and 1 and stay open,
        // while index 2 gives 0 and is locked. A mod already in a slot is not removed by this.
        if (auto slot = GetUnitModificationModel(models, i)) slot->SetIsLocked(numUnlocked - i < 1);
    }
}

// Fills the first slot that is both empty and unlocked, and returns false with nothing changed if
// there is none. The name is not compared with the other slots, so the same mod can occupy two of
// them.
bool AddUnitModification(const ListModelCollection& models, const String& modName, bool available) {
    for (int i = 0; i < models.Count(); ++i) {
        const auto slot = GetUnitModificationModel(models, i);
        if (!slot || !slot->IsEmpty() || slot->IsLocked()) continue;
        slot->SetModItem(modName);
        slot->SetHasItemAvailable(available);
        return true;
    }
    return false;
}

// Clears only the first slot holding the mod, so a second copy stays equipped. Returns false if
// the mod is not found.
bool RemoveUnitModification(ListModelCollection& models, const String& modName) {
    const int index = FindUnitModificationModelByName(models, modName);
    if (index < 0) return false;
    GetUnitModificationModel(models, index)->ClearModItem();
    // Sorting moves the emptied slot behind the filled ones, so the equipped mods stay together at
    // the front.
    models.Sort(&CompareSlots);
    return true;
}

// Empty slots are skipped before names are compared, so a match is an equipped mod. Returns -1 if
// there is none.
int FindUnitModificationModelByName(const ListModelCollection& models, const String& modName) {
    for (int i = 0; i < models.Count(); ++i) {
        const auto slot = GetUnitModificationModel(models, i);
        if (slot && !slot->IsEmpty() && slot->GetDefinitionName() == modName.View()) return i;
    }
    return -1;
}

void ClearModSlots(const ListModelCollection& models) {
    ForEachSlot(models, [](UnitModificationModel& slot) { slot.ClearModItem(); });
}

int GetSlotsUsed(const ListModelCollection& models) {
    int used = 0;
    ForEachSlot(models, [&](UnitModificationModel& slot) { used += slot.IsEmpty() ? 0 : 1; });
    return used;
}

// Orders unlocked before locked, then filled before empty, and leaves ties to the models' own
// comparison. The lock is compared first, so open slots stay in front, which matches
// SetNumUnlockedSlots locking by position.
int CompareSlots(const Ref<ModelBase>& x, const Ref<ModelBase>& y) {
    const auto left = x.As<UnitModificationModel>();
    const auto right = y.As<UnitModificationModel>();
    if (!left || !right) return x->CompareTo(*y);
    if (left->IsLocked() != right->IsLocked()) return left->IsLocked() ? 1 : -1;
    if (left->IsEmpty() != right->IsEmpty()) return left->IsEmpty() ? 1 : -1;
    return left->CompareTo(*right);
}

}  // namespace FlagshipModSlotsModelOperations

// ---- FlagshipModSlotsModel

namespace Ops = FlagshipModSlotsModelOperations;

FlagshipModSlotsModel::FlagshipModSlotsModel(IServiceContext& services, String name, UnitModificationType type,
                                             const Ref<FlagshipDefinitionData>& flagshipDefinitionData)
    : ModelBase(std::move(name)), m_services(&services), m_modType(type) {
    // The slot list, the total and the free count all start from this one number; nothing is
    // equipped yet, so free equals total.
    const int unlocked = UnlockedSlots(flagshipDefinitionData, type);
    m_modTypeModel = Add<StringModel>("ModType", UnitModificationUtil::GetLocalizedName(services, type));
    m_modSlotModels =
        AddModel(Ops::CreateEmptyModSlotsModel(services, MAXIMUM_NUMBER_OF_SLOTS, unlocked, "FlagshipMod"));
    m_equippedModSlotModels = Add<ListModelCollection>("EquippedFlagshipMods");
    m_totalSlotsModel = Add<IntModel>("ModSlotsTotal", unlocked);
    m_freeSlotsModel = Add<IntModel>("ModSlotsFree", unlocked);
    const auto localPlayer = services.TryGetServiceProvider<ILocalPlayerService>();
    const auto inventory = services.TryGetServiceProvider<IInventoryService>();
    // Without both services there is no subscription, and the slots keep the availability found by
    // the call below.
    if (localPlayer && inventory) {
        m_inventoryId = localPlayer->InventoryId();
        inventory->SubscribeToItemTypeAddOrRemove(m_inventoryId, ItemType::UnitModification,
                                                  Bind(this, &FlagshipModSlotsModel::OnUnitModificationChange));
    }
    // Needs the slot lists and the inventory id, so it comes after both are set up.
    UpdateSlotItemAvailability();
    Ops::SetModSlotsType(*m_modSlotModels, type);
}

void FlagshipModSlotsModel::UpdateNumUnlockedSlots(int numUnlocked) {
    Ops::SetNumUnlockedSlots(*m_modSlotModels, numUnlocked);
    m_totalSlotsModel->SetValue(numUnlocked);
    // Recomputed from the slots in use, not adjusted by a difference, so repeated calls with the
    // same number give the same result: 3 unlocked with 1 used is 2 each time.
    m_freeSlotsModel->SetValue(numUnlocked - GetSlotsUsed());
}

void FlagshipModSlotsModel::AddModSlotEntry(const String& modName) {
    // A mod that finds no open slot is dropped here, before the equipped list or the free count
    // can change.
    if (!Ops::AddUnitModification(*m_modSlotModels, modName, m_itemAvailable)) return;
    const auto services = m_services.Lock();
    if (!services) return;
    // The equipped list gets a model of its own for the mod, so the slot's model is not shared
    // between the two lists. Availability therefore has to be set on both.
    auto equipped = Make<UnitModificationModel>(*services, "FlagshipMod", modName);
    equipped->SetHasItemAvailable(m_itemAvailable);
    m_equippedModSlotModels->Add(equipped);
    m_freeSlotsModel->SetValue(m_freeSlotsModel->Get() - 1);
}

void FlagshipModSlotsModel::RemoveModSlotEntry(const String& modName) {
    if (!Ops::RemoveUnitModification(*m_modSlotModels, modName)) return;
    for (int i = 0; i < m_equippedModSlotModels->Count(); ++i) {
        const auto equipped = Ops::GetUnitModificationModel(*m_equippedModSlotModels, i);
        if (equipped && equipped->GetDefinitionName() == modName.View()) {
            m_equippedModSlotModels->RemoveAt(i);
            // Stops after one removal, to match the single slot that was cleared. With two copies
            // equipped, one stays in each list and the free count rises by one.
            break;
        }
    }
    m_freeSlotsModel->SetValue(m_freeSlotsModel->Get() + 1);
}

void FlagshipModSlotsModel::ClearModSlots() {
    Ops::ClearModSlots(*m_modSlotModels);
    // The type is set again after clearing, so each slot carries this group's type whatever
    // clearing did to it.
    Ops::SetModSlotsType(*m_modSlotModels, m_modType);
    m_equippedModSlotModels->Clear();
    m_freeSlotsModel->SetValue(m_totalSlotsModel->Get());
}

// Merges the buffs of the slots into a new model that belongs to the caller, who must dispose it.
// Null if the services are gone.
Ref<BuffSetModel> FlagshipModSlotsModel::GetAggregateBuffSetModel() const {
    const auto services = m_services.Lock();
    if (!services) return nullptr;
    auto aggregate = Make<BuffSetModel>("BuffAggregate", BuffSetModel::BuffList{}, *services);
    ForEachSlot(*m_modSlotModels, [&](UnitModificationModel& slot) { aggregate->CombineBuffSet(*slot.Buffs()); });
    return aggregate;
}

// Availability is one answer for the whole group: a single mod of this type in the inventory marks
// every slot, the locked ones too. It is kept in m_itemAvailable so that AddModSlotEntry can apply
// it without asking the inventory again.
void FlagshipModSlotsModel::UpdateSlotItemAvailability() {
    const auto services = m_services.Lock();
    const auto inventory = services ? services->TryGetServiceProvider<IInventoryService>() : nullptr;
    m_itemAvailable = inventory && inventory->GetNumberOfModificationsInInventoryForType(m_inventoryId, m_modType) > 0;
    ForEachSlot(*m_modSlotModels, [&](UnitModificationModel& slot) { slot.SetHasItemAvailable(m_itemAvailable); });
    ForEachSlot(*m_equippedModSlotModels,
                [&](UnitModificationModel& slot) { slot.SetHasItemAvailable(m_itemAvailable); });
}

bool FlagshipModSlotsModel::IsRelevantInventoryItem(const Ref<RuntimeEntity>& entity, UnitModificationType type) {
    const auto item = entity ? entity->Current<ItemDefinitionData>() : nullptr;
    return item && item->UnitModification && item->UnitModification->Type == type;
}

void FlagshipModSlotsModel::OnUnitModificationChange(const Ref<RuntimeEntity>& entity) {
    // A null entity does not say what changed, so it counts as relevant. A change to a mod of
    // another type cannot alter this group's answer and is ignored.
    if (!entity || IsRelevantInventoryItem(entity, m_modType)) UpdateSlotItemAvailability();
}

void FlagshipModSlotsModel::OnDispose() {
    const auto services = m_services.Lock();
    const auto inventory = services ? services->TryGetServiceProvider<IInventoryService>() : nullptr;
    // Undoes the constructor's subscription, so the inventory id, item type and handler must be
    // the same as there. It comes before the base class disposes the model, so that no inventory
    // change is delivered to it afterwards.
    if (inventory && !m_inventoryId.IsEmpty())
        inventory->UnsubscribeToItemTypeAddOrRemove(m_inventoryId, ItemType::UnitModification,
                                                    Bind(this, &FlagshipModSlotsModel::OnUnitModificationChange));
    ModelBase::OnDispose();
}

// ---- FlagshipModSlotsContainerModel

FlagshipModSlotsContainerModel::FlagshipModSlotsContainerModel(IServiceContext& services, String name)
    : ModelBase(std::move(name)), m_services(&services) {
    m_aggregateFreeModSlots = Add<IntModel>("ModSlotsFree", 0);
    m_aggregateTotalModSlots = Add<IntModel>("ModSlotsTotal", 0);
    m_aggregateUsedModSlots = Add<IntModel>("ModSlotsUsed", 0);
}

// Serves both as the name of a group's model and as the key for finding it again. The two must
// agree, or TryGetNamedModel would miss the group and it would be added twice.
String FlagshipModSlotsContainerModel::GetModSlotsTypeKey(UnitModificationType type) {
    return "FlagshipModSlots_" + EnumName(type);
}

std::vector<UnitModificationType> FlagshipModSlotsContainerModel::GetModificationTypes() {
    return EnumValues<UnitModificationType>();
}

void FlagshipModSlotsContainerModel::SetData(const Ref<FlagshipSummaryData>& flagshipData) {
    if (!flagshipData) return ResetModificationModels();
    const auto services = m_services.Lock();
    if (!services) return;
    const auto definition =
        CommanderUtils::GetFlagshipDefinitionData(*services, flagshipData->FlagshipDefinitionTemplate);
    // The order matters: slots must be unlocked before mods can enter them, and the totals are
    // read from the finished groups.
    SetDefaultsForModSlots(definition);
    UpdateModificationModels(flagshipData->ModSlotSummaries, definition);
    UpdateSlotTotals();
}

// Returns the group of this type, creating it on first use. The definition matters only on
// creation; an existing group keeps its old unlocked count, so callers follow up with
// UpdateNumUnlockedSlots.
Ref<FlagshipModSlotsModel> FlagshipModSlotsContainerModel::ModelOfType(UnitModificationType type,
                                                                       const Ref<FlagshipDefinitionData>& definition) {
    const auto services = m_services.Lock();
    if (const auto* existing = m_modSlotModels.Find(type)) return *existing;
    auto model = Make<FlagshipModSlotsModel>(*services, GetModSlotsTypeKey(type), type, definition);
    m_modSlotModels.Set(type, model);
    return model;
}

void FlagshipModSlotsContainerModel::SetDefaultsForModSlots(const Ref<FlagshipDefinitionData>& definition) {
    for (const auto type : GetModificationTypes()) {
        const auto model = ModelOfType(type, definition);
        // A group is attached only once, although this runs on each SetData. Types with no
        // unlocked slots get a group too.
        if (!TryGetNamedModel(GetModSlotsTypeKey(type))) AddModel(model);
        model->UpdateNumUnlockedSlots(UnlockedSlots(definition, type));
    }
}

void FlagshipModSlotsContainerModel::UpdateModificationModels(const std::vector<Ref<ModSlotSummaryData>>& summaries,
                                                              const Ref<FlagshipDefinitionData>& definition) {
    // All groups are emptied first, so mods from the previous data do not pile up and a type
    // without a summary ends up with nothing equipped.
    for (const auto& [type, model] : m_modSlotModels) model->ClearModSlots();
    for (const auto& summary : summaries) {
        if (!summary) continue;
        const auto model = ModelOfType(summary->ModSlotType, definition);
        // Safe to repeat for several summaries of one type, because mods already placed are
        // counted. With 3 unlocked, the first mod takes free from 3 to 2; the second summary
        // recomputes 2 and its mod leaves 1.
        model->UpdateNumUnlockedSlots(UnlockedSlots(definition, summary->ModSlotType));
        model->AddModSlotEntry(summary->EquippedMod);
        if (!TryGetNamedModel(GetModSlotsTypeKey(summary->ModSlotType))) AddModel(model);
    }
}

// Adds up the groups as they stand now, so it must run after any change to them.
void FlagshipModSlotsContainerModel::UpdateSlotTotals() {
    int free = 0, used = 0, total = 0;
    for (const auto& [type, model] : m_modSlotModels) {
        free += model->GetSlotsFree();
        used += model->GetSlotsUsed();
        total += model->GetSlotsTotal();
    }
    m_aggregateFreeModSlots->SetValue(free);
    m_aggregateUsedModSlots->SetValue(used);
    m_aggregateTotalModSlots->SetValue(total);
}

Ref<BuffSetModel> FlagshipModSlotsContainerModel::GetAggregateBuffSetModel() const {
    const auto services = m_services.Lock();
    if (!services) return nullptr;
    auto aggregate = Make<BuffSetModel>("BuffAggregate", BuffSetModel::BuffList{}, *services);
    for (const auto& [type, model] : m_modSlotModels) {
        // The services reference held above keeps them alive during the loop, and the groups were
        // made with the same services, so this does not come back null. Each partial result is
        // disposed once merged.
        const auto typeAggregate = model->GetAggregateBuffSetModel();
        aggregate->CombineBuffSet(*typeAggregate);
        typeAggregate->Dispose();
    }
    return aggregate;
}

void FlagshipModSlotsContainerModel::ResetModificationModels() {
    m_aggregateFreeModSlots->SetValue(0);
    m_aggregateUsedModSlots->SetValue(0);
    m_aggregateTotalModSlots->SetValue(0);
    for (const auto& [type, model] : m_modSlotModels) {
        // RemoveModel returns false for a group that is not attached to this container, which is
        // then disposed directly.
        if (!RemoveModel(model)) model->Dispose();
    }
    // Cleared only after the loop that walks it. The next SetData finds no groups and creates new
    // ones from its own definition.
    m_modSlotModels.Clear();
}

}  // namespace Brask
