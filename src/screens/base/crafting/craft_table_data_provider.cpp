/*
 * Lays a blueprint's recipe out as material and mod slots, fills them from the player's inventory,
 * asks the server for the rarity chances and sends the craft. The slots are filled through
 * FillSlot, which keeps ItemsBeingUsed, a tally per item name of what the slots hold, so that two
 * slots don't claim the same units. FillSlot neither validates the craft nor asks for a preview:
 * its callers do both once they are done filling. Inventory changes and a successful craft both
 * lead to RefillSpentSlots, which lays the table again when the tally exceeds the stock. Server
 * answers come back through callbacks that first check whether the provider is disposed.
 */
#include "screens/base/crafting/craft_table_data_provider.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/messages/inventory.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/base/crafting/tech_shop_data_provider.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/store/store_constants.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/inventory/i_inventory_service.h"

namespace Brask {

void CraftTableDataProvider::Describe(Fields<CraftTableDataProvider>& fields) {
    // TechShopDataProvider::SelectRecipe sets the navigation property of this name just before it
    // opens the table, so the two strings have to stay equal.
    fields.Inject("Blueprint", &CraftTableDataProvider::Blueprint);
}

// Initialize adds these listeners and OnDispose builds the list again to remove them, so each name
// has to pair with the same method on both calls.
std::vector<std::pair<const char*, UIActionDelegate>> CraftTableDataProvider::GlobalActions() {
    return {{"Craft", Bind(this, &CraftTableDataProvider::Craft)},
            {"FillSlot", Bind(this, &CraftTableDataProvider::FillSlotAndReturn)},
            {"OpenInventory", Bind(this, &CraftTableDataProvider::EnterInventory)}};
}

// Null when nothing was injected. Initialize throws in that case, which is why the later callers
// use the result without a check.
Ref<BlueprintModel> CraftTableDataProvider::BlueprintOf() const {
    return Blueprint ? Blueprint.As<BlueprintModel>() : nullptr;
}

void CraftTableDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("ShowAvailableMaterials", Bind(this, &CraftTableDataProvider::ShowAvailableMaterials));
    // The material slots are built with these templates, so they are fetched before SetBlueprint
    // makes the slots.
    m_itemTemplates = services.EntityManager()->EntityTemplateProvider()->GetTemplatesWithData<ItemDefinitionData>();
    const auto table = Add<NamedModelCollection>("CraftTable");
    m_materialSlotList = table->Add<ListModelCollection>("MaterialSlots");
    m_modSlotList = table->Add<ListModelCollection>("ModSlots");
    m_selectedSlot = table->Add<ProxyModel>("Selected");
    m_craftedItem = table->Add<ProxyModel>("CraftedItem");
    const auto blueprint = BlueprintOf();
    // Thrown before any listener or subscription exists; OnDispose tests the registry and the
    // inventory service for null, so it can still run after this.
    if (!blueprint) throw InvalidOperationError("CraftTableDataProvider requires a valid blueprint");
    m_inventoryService = services.GetProvider<IInventoryService>();
    SetBlueprint(blueprint->BlueprintData());
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    for (auto& [name, handler] : GlobalActions()) m_actionRegistry->AddActionListener(name, handler);
    m_playerRequestService = services.GetProvider<IPlayerRequestService>();
    m_dataProvidingService = services.GetProvider<IUIDataProvidingService>();
    // Filling ends in ValidateCraft and a preview request, which use the action registry, the
    // request service and the data providing service, so all three are fetched above. The
    // inventory subscriptions come last because their handlers may run the same path.
    AutoFill();
    const EntityId inventory = services.GetProvider<ILocalPlayerService>()->InventoryId();
    m_inventoryService->SubscribeToItemTypeAddOrRemove(inventory, ItemType::Material,
                                                       Bind(this, &CraftTableDataProvider::UpdateAvailableMaterials));
    m_inventoryService->SubscribeToItemTypeAddOrRemove(
        inventory, ItemType::UnitModification, Bind(this, &CraftTableDataProvider::UpdateAvailableModifications));
}

void CraftTableDataProvider::SetBlueprint(const Ref<ModificationBlueprintData>& blueprint) {
    SetupForRecipe(blueprint ? blueprint->Recipe : nullptr);
}

// Appends one slot per ingredient and does not clear the lists first. Without a recipe both lists
// stay empty.
void CraftTableDataProvider::SetupForRecipe(const Ref<BlueprintRecipeData>& recipe) {
    if (!recipe) return;
    for (const auto& material : recipe->Materials) {
        m_materialSlotList->Add(
            Make<MaterialCraftSlotModel>(ItemsBeingUsed, m_itemTemplates, material, Services(), ""));
    }
    for (const auto& mod : recipe->Modifications) {
        m_modSlotList->Add(Make<ModCraftSlotModel>(ItemsBeingUsed, mod, Services(), ""));
    }
}

// Materials are filled before mods, and the craft is validated and previewed once at the end, so
// that one request covers the whole table instead of one per slot.
void CraftTableDataProvider::AutoFill() {
    AutoFillSlots(*m_materialSlotList);
    AutoFillSlots(*m_modSlotList);
    ValidateCraft();
    GetCraftPercentageFromServer();
}

// Earlier slots claim stock first. With an entry of 6 and two slots that each need 4 of it, the
// first takes 4, leaving 2, and the second finds that entry too small.
void CraftTableDataProvider::AutoFillSlots(const ListModelCollection& slots) {
    for (int i = 0; i < slots.Count(); ++i) {
        if (const auto slot = slots.Item(i).As<CraftSlotBase>()) AutoFillSlot(*slot);
    }
}

void CraftTableDataProvider::AutoFillSlot(CraftSlotBase& slot) {
    const auto& available = *slot.AvailableItems();
    // Searches from the last entry to the first and takes the first one that covers the whole
    // requirement. If none does, the slot is left as it is: automatic filling never places a
    // partial amount by choice, whereas FillSlot itself accepts one.
    for (int i = available.Count() - 1; i >= 0; --i) {
        const auto entry = available.Item(i).As<AvailableItemModel>();
        if (!entry) continue;
        // Only what other slots have not claimed counts. An entry of 10 with 4 in use leaves 6,
        // enough for a slot that needs 6 but not for one that needs 7.
        const int64_t free = entry->Item()->Amount() - ItemsBeingUsed.GetOrDefault(entry->Item()->ItemName(), 0);
        if (free >= slot.GetRequiredAmount()) {
            FillSlot(slot, entry->Item());
            return;
        }
    }
}

// Stock in the inventory minus what the slots already hold. It also enters an unknown item in the
// tally with 0, so it must not be called while looping over ItemsBeingUsed.
int64_t CraftTableDataProvider::GetAvailableItemsCount(const String& itemName) {
    if (!ItemsBeingUsed.Contains(itemName)) ItemsBeingUsed.Set(itemName, 0);
    const EntityId inventory = Services().GetProvider<ILocalPlayerService>()->InventoryId();
    return m_inventoryService->GetItemCount(inventory, itemName) - ItemsBeingUsed.GetOrDefault(itemName, 0);
}

// Moves the slot's claim in the tally from its current item to the new one, then lets every slot
// check its choices against the new tally. The amount may fall short of the requirement when the
// stock does.
void CraftTableDataProvider::FillSlot(CraftSlotBase& slot, const Ref<ItemModel>& itemModel) {
    if (!itemModel) throw InvalidOperationError("Trying to fill slot with a null ItemModel");
    const String name = itemModel->ItemName();
    // The old claim is given back before the free stock is counted, or refilling with the same
    // item would count it twice. With 8 in stock and 5 held by this slot, releasing first leaves 8
    // free and the slot gets its 5 again; otherwise only 3 would seem free.
    if (!slot.IsEmpty()) {
        const String current = slot.CurrentItemName();
        ItemsBeingUsed.Set(current, ItemsBeingUsed.GetOrDefault(current, 0) - slot.CurrentAmount());
    }
    const int64_t amount = std::min(GetAvailableItemsCount(name), slot.GetRequiredAmount());
    ItemsBeingUsed.Set(name, ItemsBeingUsed.GetOrDefault(name, 0) + amount);
    slot.FillSlot(itemModel, amount);
    CheckAvailableMaterials();
    CheckAvailableModifications();
}

// Runs from both inventory handlers and from OnCraftAnswer, in whichever order those arrive. After
// one refill the tally no longer exceeds the stock, so a second call returns early.
void CraftTableDataProvider::RefillSpentSlots() {
    const EntityId inventory = Services().GetProvider<ILocalPlayerService>()->InventoryId();
    bool isSpent = false;
    for (const auto& [item, used] : ItemsBeingUsed) {
        // Slots holding 5 of a stock of 12 stay filled after a craft spends 5, since 7 still
        // covers them. With a stock of 8 only 3 remain, and the table is laid again.
        isSpent = isSpent || (used > 0 && m_inventoryService->GetItemCount(inventory, item) < used);
    }
    if (!isSpent) return;
    for (const auto& list : {m_materialSlotList, m_modSlotList}) {
        for (int i = 0; i < list->Count(); ++i) {
            // Slots are emptied along with the tally. A slot still holding 5 after the tally was
            // cleared would make FillSlot subtract those 5 from 0 and leave a negative claim.
            if (const auto slot = list->Item(i).As<CraftSlotBase>()) slot->Empty();
        }
    }
    ItemsBeingUsed.Clear();
    // AutoFillSlot reads each slot's AvailableItems, so the slots check them against the cleared
    // tally before filling starts.
    CheckAvailableMaterials();
    CheckAvailableModifications();
    AutoFill();
}

void CraftTableDataProvider::CheckAvailableMaterials() {
    for (int i = 0; i < m_materialSlotList->Count(); ++i) {
        if (const auto slot = m_materialSlotList->Item(i).As<CraftSlotBase>())
            slot->CheckAvailableItems(ItemsBeingUsed);
    }
}

void CraftTableDataProvider::CheckAvailableModifications() {
    for (int i = 0; i < m_modSlotList->Count(); ++i) {
        if (const auto slot = m_modSlotList->Item(i).As<CraftSlotBase>()) slot->CheckAvailableItems(ItemsBeingUsed);
    }
}

// The craft is valid only if every slot holds its full amount. The first slot that fails settles
// it, an entry that is no slot counts as a failure, and a table without slots passes.
void CraftTableDataProvider::ValidateCraft() {
    bool ok = true;
    for (const auto& list : {m_materialSlotList, m_modSlotList}) {
        for (int i = 0; ok && i < list->Count(); ++i) {
            const auto slot = list->Item(i).As<CraftSlotBase>();
            ok = slot && slot->HoldsRequiredAmount();
        }
    }
    // Uses the same name under which GlobalActions registers the craft, so a change to one needs
    // the other.
    m_actionRegistry->SetActionContext("Craft", ActionContext::ConvertToValid(ok));
}

// Turns the slots into the list that both the preview and the craft send. Empty slots are left out
// and partial amounts go in as they are, so a preview can be asked for a table that is not yet
// full.
Ref<BlueprintIngredientListData> CraftTableDataProvider::BuildIngredientsList(const ListModelCollection& materialSlots,
                                                                              const ListModelCollection& modSlots) {
    auto ingredients = Make<BlueprintIngredientListData>();
    const auto collect = [](const ListModelCollection& slots, std::vector<Ref<ItemWithAmountData>>& into) {
        for (int i = 0; i < slots.Count(); ++i) {
            const auto slot = slots.Item(i).As<CraftSlotBase>();
            if (!slot || slot->IsEmpty()) continue;
            auto item = Make<ItemWithAmountData>();
            item->Item = slot->CurrentItemName();
            item->Amount = slot->CurrentAmount();
            into.push_back(item);
        }
    };
    collect(materialSlots, ingredients->Materials);
    collect(modSlots, ingredients->Modifications);
    return ingredients;
}

// The old chances are hidden first, so none is shown for ingredients that have since changed. A
// rarity that the answer does not mention stays hidden.
void CraftTableDataProvider::GetCraftPercentageFromServer() {
    if (const auto shop = m_dataProvidingService->GetDataProvider<TechShopDataProvider>()) shop->HideAllRarities();
    // The callback keeps its own number while the member moves on. If previews 1 and 2 are both
    // out, answer 1 is dropped because the member is already 2.
    const int preview = ++m_previewsSent;
    m_playerRequestService->PreviewCraftRarities(
        BlueprintOf()->DefinitionName(), BuildIngredientsList(*m_materialSlotList, *m_modSlotList),
        [self = Ref(this), preview](const Ref<PreviewCraftBlueprintResponseData>& answer) {
            self->OnPreviewAnswer(preview, answer);
        });
}

void CraftTableDataProvider::OnPreviewAnswer(int previewNumber, const Ref<PreviewCraftBlueprintResponseData>& answer) {
    // An answer to a preview that a later one superseded shows the chances of other ingredients: it is dropped.
    if (IsDisposed() || previewNumber != m_previewsSent || !answer) return;
    const auto shop = m_dataProvidingService->GetDataProvider<TechShopDataProvider>();
    if (!shop) return;
    for (const auto& chance : answer->ModRarityResultChances) {
        if (chance) shop->UpdateChanceForRarity(chance->Rarity, chance->Chance);
    }
}

String CraftTableDataProvider::GetErrorMessageForCraftingFailureReason(CraftBlueprintResultEnum reason) {
    switch (reason) {
        case CraftBlueprintResultEnum::MaterialRequirementsNotMet: return "txt_err_craft_material_requirements_not_met";
        case CraftBlueprintResultEnum::ModificationRequirementsNotMet: return "txt_err_craft_mod_requirements_not_met";
        case CraftBlueprintResultEnum::ResourceRequirementsNotMet: return "txt_err_craft_resource_requirements_not_met";
        // Also covers a missing answer, which OnCraftAnswer passes in as FailedToGrantItem.
        default: return "txt_err_craft_failed_to_grant_item";
    }
}

void CraftTableDataProvider::Craft(std::string_view, const Values&) {
    // The callback holds a reference to the provider, so the object outlives the request even if
    // the screen closes; OnCraftAnswer then sees that it is disposed and does nothing.
    m_playerRequestService->CraftUnitModification(
        BlueprintOf()->DefinitionName(), BuildIngredientsList(*m_materialSlotList, *m_modSlotList),
        [self = Ref(this)](const Ref<CraftBlueprintResultData>& result) { self->OnCraftAnswer(result); });
}

// A missing or unsuccessful answer shows a message box and leaves the slots as they were. Success
// refreshes the shop, refills the table, shows the made mod and navigates on.
void CraftTableDataProvider::OnCraftAnswer(const Ref<CraftBlueprintResultData>& result) {
    if (IsDisposed()) return;
    auto& services = Services();
    if (!result || result->Result != CraftBlueprintResultEnum::Success) {
        MessageBoxOptions box;
        box.Layer = UILayerId::GlobalPopupLayer;
        box.Title = "txt_general_error_title";
        box.Message = GetErrorMessageForCraftingFailureReason(result ? result->Result
                                                                     : CraftBlueprintResultEnum::FailedToGrantItem);
        services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(std::move(box));
        return;
    }
    if (const auto shop = m_dataProvidingService->GetDataProvider<TechShopDataProvider>()) shop->RefreshOnCrafted();
    // The inventory may already have told of the spent ingredients; else its change refills the table.
    RefillSpentSlots();
    const EntityId inventory = services.GetProvider<ILocalPlayerService>()->InventoryId();
    // The new model is swapped in and the proxy pointed at it before the previous one is disposed,
    // so the proxy does not refer to a disposed model in between.
    const auto previous = std::exchange(m_craftedItemModel, Make<ModItemModel>(result->ResultModification, inventory,
                                                                               services, result->ResultModification));
    m_craftedItem->ChangeReferencedModel(m_craftedItemModel);
    if (previous) previous->Dispose();
    services.GetProvider<INavigationService>()->HandleNavigationRequest("craft");
}

// Puts the item picked for the selected slot into it. With no slot selected, or no item picked, an
// exception leaves the method before it validates, previews or navigates back.
void CraftTableDataProvider::FillSlotAndReturn(std::string_view, const Values&) {
    const auto slot = m_selectedSlot->TryCastReferencedModel<CraftSlotBase>();
    if (!slot) throw InvalidOperationError("Trying to fill a slot but none is selected");
    FillSlot(*slot, slot->SelectedItem() ? slot->SelectedItem()->Item() : nullptr);
    ValidateCraft();
    GetCraftPercentageFromServer();
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
}

// Opens the inventory at the picked item's material subclass. It works for materials only: an item
// without MaterialInfo, such as one that is only a mod, ends here without navigation.
void CraftTableDataProvider::EnterInventory(std::string_view, const Values&) {
    const auto slot = m_selectedSlot->TryCastReferencedModel<CraftSlotBase>();
    const auto entry = slot ? slot->SelectedItem() : nullptr;
    if (!entry) return;
    const String name = entry->Item()->ItemName();
    const auto item =
        Services().GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()->FindData<ItemDefinitionData>(name);
    if (!item || !item->MaterialInfo) return;
    auto context = Make<InventoryStoreData>();
    context->SelectedEntity = BlueprintOf()->GetInventoryEntity();
    context->SelectedEntityType = ConsumableTargetEntityType::Building;
    context->DisplayContext = "material";
    context->Category = "category_material";
    context->Providers = {item->MaterialInfo->SubClass};
    context->RequiredResourceName = name;
    const auto navigation = Services().GetProvider<INavigationService>();
    // The store data has to be in the property block before the request below, which carries only
    // the destination.
    navigation->PropertyBlock()->SetProperty(StoreConstants::StoreDataProperty, context);
    navigation->HandleNavigationRequest(StoreConstants::OpenInventory);
}

// Selects the tapped slot for FillSlotAndReturn and EnterInventory, which both read it from the
// proxy. An action whose model is not a craft slot is passed on.
ActionResult CraftTableDataProvider::ShowAvailableMaterials(const DataAction& action) {
    const auto slot = action.Model ? action.Model->Cast<CraftSlotBase>() : nullptr;
    if (!slot) return ActionResult::PassOn;
    // A full slot preselects what it holds, another one the first available item. With nothing
    // available the slot's selection is left unchanged.
    if (slot->HoldsRequiredAmount()) {
        slot->SetHeldItemAsSelectedItem();
    } else if (slot->AvailableItems()->Count() > 0) {
        slot->SetSelectedItem(slot->AvailableItems()->Item(0).As<AvailableItemModel>());
    }
    m_selectedSlot->ChangeReferencedModel(slot);
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("show_available_materials");
    return ActionResult::Handled;
}

void CraftTableDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    if (const auto crafted = std::exchange(m_craftedItemModel, nullptr)) crafted->Dispose();
    if (m_actionRegistry) {
        for (auto& [name, handler] : GlobalActions()) m_actionRegistry->RemoveActionListener(name, handler);
    }
    if (m_inventoryService) {
        const auto player = Services().TryGetServiceProvider<ILocalPlayerService>();
        const EntityId inventory = player ? player->InventoryId() : EntityId();
        // Both calls name the same item types and methods as the subscriptions in Initialize, so a
        // handler added there needs its counterpart here.
        m_inventoryService->UnsubscribeToItemTypeAddOrRemove(
            inventory, ItemType::Material, Bind(this, &CraftTableDataProvider::UpdateAvailableMaterials));
        m_inventoryService->UnsubscribeToItemTypeAddOrRemove(
            inventory, ItemType::UnitModification, Bind(this, &CraftTableDataProvider::UpdateAvailableModifications));
    }
}

}  // namespace Brask
