/*
 * Runs the slots of a crafting table: each slot offers a picker of fitting items, tracks the
 * chosen entry and holds the item placed in it. The base class does the picking, filling and
 * emptying, while the material and mod slots decide which items fit, how many are needed and which
 * item model shows them. Choosing an entry only makes it pending and updates the context of the
 * fill action; the slot's content changes when FillSlot or Empty is called. The amounts used by
 * the whole table are passed in from outside, so the picker has to be rebuilt when they change.
 */
#include "screens/base/crafting/craft_slots.h"

#include <algorithm>

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/messages/commanders.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/base/crafting/blueprint_models.h"
#include "screens/shared/base/rarity.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/inventory/i_rarity_service.h"

namespace Brask {
namespace {

// Null for a null template as well as for one without item data, so callers need a single check.
Ref<ItemDefinitionData> ItemOf(const Ref<IEntityTemplate>& item) {
    return item ? item->Current<ItemDefinitionData>() : nullptr;
}

}  // namespace

// ---- AvailableItemModel

AvailableItemModel::AvailableItemModel(const String& itemName, const Ref<CraftSlotBase>& parentSlot, String modelName)
    : NamedModelCollection(std::move(modelName)), m_parentSlot(parentSlot) {
    HandleAction("Select", Bind(this, &AvailableItemModel::Select));
    // The slot makes the item model, so a material slot's entries show materials and a mod slot's
    // entries show mods without this class knowing the difference.
    m_itemModel = AddModel(parentSlot->CreateItemModel(itemName, "Item"));
    m_selectedModel = Add<BoolModel>("IsSelected", false);
}

// The used amounts cover all slots, this one included, so what this slot holds of the same item is
// added back. With 10 in the inventory, 8 in use and 5 of those in this slot, 10 + 5 - 8 = 7 are
// available: enough for a requirement of 7, not for 8. The result is stored and not kept up to
// date, so call this again after a change.
void AvailableItemModel::CheckIfRequiredAmountIsAvailable(const ItemsBeingUsed& itemsBeingUsed,
                                                          int64_t requiredAmount) {
    const auto slot = m_parentSlot.Lock();
    const String& name = m_itemModel->ItemName();
    const int64_t own = slot && !slot->IsEmpty() && slot->CurrentItemName() == name ? slot->CurrentAmount() : 0;
    const int64_t available = m_itemModel->Amount() + own - itemsBeingUsed.GetOrDefault(name, 0);
    m_hasRequiredAmount = available >= requiredAmount;
}

void AvailableItemModel::Select() {
    // The parent is held weakly because the slot's list holds this entry; a strong reference back
    // would keep both alive. If the slot is gone, the selection does nothing.
    if (const auto slot = m_parentSlot.Lock()) slot->SetSelectedItem(Ref(this));
}

// ---- CraftSlotBase

CraftSlotBase::CraftSlotBase(IServiceContext& services, String modelName)
    : NamedModelCollection(std::move(modelName)), m_services(&services) {
    m_isEmptyModel = Add<BoolModel>("IsEmpty", true);
    m_itemModel = Add<ProxyModel>("Item");
    m_pendingItemModel = Add<ProxyModel>("PendingItem");
    m_amountModel = Add<LongModel>("Amount", 0);
    m_materialModel = Add<BoolModel>("Material", false);
    m_availableModel = Add<ListModelCollection>("Available");
}

EntityId CraftSlotBase::InventoryId() const {
    return m_services.Lock()->GetProvider<ILocalPlayerService>()->InventoryId();
}

// Empty when the proxy refers to no item, which is the state after construction and after Empty.
String CraftSlotBase::CurrentItemName() const {
    const auto item = m_itemModel->TryCastReferencedModel<ItemModel>();
    return item ? item->ItemName() : String();
}

// What the player owns of the held item, as opposed to CurrentAmount, which is what was placed in
// the slot.
int64_t CraftSlotBase::AmountInInventory() const {
    const auto item = m_itemModel->TryCastReferencedModel<ItemModel>();
    return item ? item->Amount() : 0;
}

// Rebuilds the picker from nothing, with new entry objects each time. References to earlier
// entries do not point into the new list; SetHeldItemAsSelectedItem finds the matching entry again
// by item name.
void CraftSlotBase::CheckAvailableItems(const ItemsBeingUsed& itemsBeingUsed) {
    m_availableModel->Clear();
    for (const auto& item : GetAvailableItems()) {
        auto entry = Make<AvailableItemModel>(item->Name(), Ref(this), "");
        entry->CheckIfRequiredAmountIsAvailable(itemsBeingUsed, GetRequiredAmount());
        m_availableModel->Add(entry);
    }
    UpdatebuttonContext();
}

// Null is allowed and clears the selection: no entry equals it, so each is unmarked, the pending
// item is emptied and the fill action is no longer valid.
void CraftSlotBase::SetSelectedItem(const Ref<AvailableItemModel>& entry) {
    for (int i = 0; i < m_availableModel->Count(); ++i) {
        // Sets the mark on every entry and not just on the new one, which keeps at most one
        // selected.
        if (const auto each = m_availableModel->Item(i).As<AvailableItemModel>()) each->SetIsSelected(each == entry);
    }
    m_selectedItem = entry;
    m_pendingItemModel->ChangeReferencedModel(entry);
    UpdatebuttonContext();
}

void CraftSlotBase::UpdatebuttonContext() {
    const auto services = m_services.Lock();
    if (!services) return;
    // The fill action is valid only with a selected entry whose stored check found enough items.
    // The context has one name for all slots, so the slot that updated last decides it.
    services->GetProvider<IUIActionRegistry>()->SetActionContext(
        "FillSlot", ActionContext::ConvertToValid(m_selectedItem && m_selectedItem->HasRequiredAmount()));
}

// Matches by item name, since the entries have item models of their own, separate from the one the
// slot holds. When nothing matches, found stays null and the selection is cleared.
void CraftSlotBase::SetHeldItemAsSelectedItem() {
    const String held = CurrentItemName();
    Ref<AvailableItemModel> found;
    for (int i = 0; i < m_availableModel->Count(); ++i) {
        const auto each = m_availableModel->Item(i).As<AvailableItemModel>();
        if (each && each->Item()->ItemName() == held) {
            found = each;
            break;
        }
    }
    SetSelectedItem(found);
}

// Makes its own item model from the name and does not keep the one passed in, which stays with the
// caller. The amount is stored as given, without a check against the requirement.
void CraftSlotBase::FillSlot(const Ref<ItemModel>& itemModel, int64_t amount) {
    if (!itemModel) throw InvalidOperationError("Trying to fill slot with a null ItemModel");
    // The new model is built before the old one is swapped out, so if building it throws, the slot
    // still has its previous item.
    const auto previous = std::exchange(m_filledItem, CreateItemModel(itemModel->ItemName(), itemModel->Name()));
    m_itemModel->ChangeReferencedModel(m_filledItem);
    // Disposed only after the proxy refers to the new model, so the proxy never refers to a
    // disposed one.
    if (previous) previous->Dispose();
    m_amountModel->SetValue(amount);
    m_isEmptyModel->SetValue(false);
}

void CraftSlotBase::Empty() {
    m_itemModel->ChangeReferencedModel(nullptr);
    // The exchange clears the field before disposing, so a second Empty or a later OnDispose finds
    // null and does not dispose the item twice.
    if (const auto filled = std::exchange(m_filledItem, nullptr)) filled->Dispose();
    m_amountModel->SetValue(0);
    m_isEmptyModel->SetValue(true);
}

void CraftSlotBase::OnDispose() {
    NamedModelCollection::OnDispose();
    // The held item is not added as a child of this collection, so it is released here by hand.
    if (const auto filled = std::exchange(m_filledItem, nullptr)) filled->Dispose();
}

// ---- MaterialItemModel

MaterialItemModel::MaterialItemModel(String itemName, EntityId inventoryId, IServiceContext& services, String modelName)
    : ItemModel(std::move(itemName), std::move(inventoryId), services, std::move(modelName)), m_services(&services) {}

void MaterialItemModel::PostConstruct() {
    ItemModel::PostConstruct();
    auto rarity = Add<ProxyModel>("Rarity");
    const auto item = ItemOf(Template());
    // An item without a template keeps an empty rarity. A template that exists but describes no
    // material is an error and throws below.
    if (!Template()) return;
    if (!item || !item->MaterialInfo) {
        throw InvalidOperationError("Cannot create MaterialItemModel for a template without material info");
    }
    rarity->ChangeReferencedModel(
        m_services.Lock()->GetProvider<IRarityService>()->GetRarityModel(MaterialRaritySet, item->MaterialInfo->Tier));
}

// ---- ModItemModel

ModItemModel::ModItemModel(String itemName, EntityId inventoryId, IServiceContext& services, String modelName)
    : ItemModel(std::move(itemName), std::move(inventoryId), services, std::move(modelName)), m_services(&services) {}

// Without a template the model still gets an empty rarity and level 0. A template that is no unit
// modification throws before any of the children below are added.
void ModItemModel::PostConstruct() {
    ItemModel::PostConstruct();
    auto& services = *m_services.Lock();
    auto rarity = Make<ProxyModel>("Rarity");
    int64_t level = 0;
    BuffSetModel::BuffList buffs;
    if (Template()) {
        const auto item = ItemOf(Template());
        if (!item || !item->UnitModification) {
            throw InvalidOperationError("Cannot create ModItemModel for a template without unit modification info");
        }
        rarity->ChangeReferencedModel(
            services.GetProvider<IRarityService>()->GetRarityModel(UpgradeRaritySet, item->UnitModification->Rarity));
        level = item->UnitModification->Level;
        for (const String& buff : item->UnitModification->Buffs) {
            auto status = Make<BuffStatusData>();
            status->Buff = buff;
            // The buffs belong to the mod itself and do not run out, so they get the latest time
            // the type can hold.
            status->ExpirationTime = std::numeric_limits<int64_t>::max();
            buffs.push_back(status);
        }
    }
    AddModel(rarity);
    Add<IntModel>("Level", ToInt(level));
    // This child exists only for a mod with buffs; code that looks it up must allow for its
    // absence.
    if (!buffs.empty()) Add<BuffSetModel>("BuffSet", buffs, services);
}

// ---- MaterialCraftSlotModel

MaterialCraftSlotModel::MaterialCraftSlotModel(const ItemsBeingUsed& itemsBeingUsed,
                                               std::vector<Ref<IEntityTemplate>> itemTemplates,
                                               Ref<MaterialRequirementsData> materialRequirements,
                                               IServiceContext& services, String modelName)
    : CraftSlotBase(services, std::move(modelName)),
      m_materialRarity(services.GetProvider<IRarityService>()->GetOrderedRaritySet(MaterialRaritySet)),
      m_materialRequirements(std::move(materialRequirements)),
      m_itemTemplates(std::move(itemTemplates)) {
    AddModel(Make<MaterialRequirementsModel>(m_materialRequirements, services, "Requirements"));
    m_materialModel->SetValue(true);
    // Has to run here and not in the base constructor: it calls virtual methods that are pure
    // there, and they read the requirements and templates set above. The requirements must not be
    // null.
    CheckAvailableItems(itemsBeingUsed);
}

// Filters the given templates by kind only and does not ask whether the player owns any. A
// material that is short still gets an entry, and its amount check then fails.
std::vector<Ref<IEntityTemplate>> MaterialCraftSlotModel::GetAvailableItems() {
    std::vector<Ref<IEntityTemplate>> items;
    for (const auto& item : m_itemTemplates) {
        const auto data = ItemOf(item);
        if (data && data->MaterialInfo && data->MaterialInfo->SubClass == m_materialRequirements->MaterialType) {
            items.push_back(item);
        }
    }
    std::ranges::sort(items, [&](const auto& a, const auto& b) { return SortItemByAscendingRarity(a, b); });
    return items;
}

// Reads the material info without a check, so both items must have passed the filter in
// GetAvailableItems. Equal tiers, or a missing rarity set, give false both ways, which leaves the
// order of such items open.
bool MaterialCraftSlotModel::SortItemByAscendingRarity(const Ref<IEntityTemplate>& a,
                                                       const Ref<IEntityTemplate>& b) const {
    return m_materialRarity &&
           m_materialRarity->CompareRarities(ItemOf(a)->MaterialInfo->Tier, ItemOf(b)->MaterialInfo->Tier) < 0;
}

int64_t MaterialCraftSlotModel::GetRequiredAmount() const {
    return m_materialRequirements->Amount;
}

Ref<ItemModel> MaterialCraftSlotModel::CreateItemModel(const String& itemName, String modelName) {
    return Make<MaterialItemModel>(itemName, InventoryId(), *m_services.Lock(), std::move(modelName));
}

// ---- ModCraftSlotModel

ModCraftSlotModel::ModCraftSlotModel(const ItemsBeingUsed& itemsBeingUsed,
                                     Ref<ModificationRequirementsData> requirements, IServiceContext& services,
                                     String collectionName)
    : CraftSlotBase(services, std::move(collectionName)),
      m_modRarities(services.GetProvider<IRarityService>()->GetOrderedRaritySet(UpgradeRaritySet)),
      m_modificationRequirements(std::move(requirements)) {
    AddModel(Make<ModRequirementsModel>(m_modificationRequirements, services, "Requirements"));
    m_materialModel->SetValue(false);
    // As in the material slot, this needs the finished members and this class's own overrides, so
    // it comes last.
    CheckAvailableItems(itemsBeingUsed);
}

std::vector<Ref<IEntityTemplate>> ModCraftSlotModel::GetAvailableItems() {
    auto& services = *m_services.Lock();
    const auto& wanted = m_modificationRequirements->Type;
    std::vector<Ref<IEntityTemplate>> items;
    // Starts from the mods in the inventory, so unlike the material picker this one lists only
    // what the player owns.
    for (const auto& entity : services.GetProvider<IInventoryService>()->GetModsInInventory(
             InventoryId(), m_modificationRequirements->ModificationType)) {
        const auto item = entity->Template();
        const auto data = ItemOf(item);
        if (!data || !data->UnitModification) continue;
        // An empty list of wanted types accepts any type.
        const bool typeFits = wanted.empty() || Contains(wanted, data->UnitModification->Type);
        // The minimum level itself is enough: a requirement of 10 accepts 10 and refuses 9.
        if (typeFits && data->UnitModification->Level >= m_modificationRequirements->MinimiumLevel) {
            items.push_back(item);
        }
    }
    std::ranges::sort(items, [&](const auto& a, const auto& b) { return SortItemByAscendingRarity(a, b); });
    return items;
}

// Relies on the filter above for the modification data of both items, so it must not be called
// with other templates.
bool ModCraftSlotModel::SortItemByAscendingRarity(const Ref<IEntityTemplate>& a, const Ref<IEntityTemplate>& b) const {
    return m_modRarities &&
           m_modRarities->CompareRarities(ItemOf(a)->UnitModification->Rarity, ItemOf(b)->UnitModification->Rarity) < 0;
}

int64_t ModCraftSlotModel::GetRequiredAmount() const {
    return m_modificationRequirements->Amount;
}

Ref<ItemModel> ModCraftSlotModel::CreateItemModel(const String& itemName, String modelName) {
    return Make<ModItemModel>(itemName, InventoryId(), *m_services.Lock(), std::move(modelName));
}

}  // namespace Brask
