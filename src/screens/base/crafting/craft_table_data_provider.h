#pragma once

#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "screens/base/crafting/blueprint_models.h"
#include "screens/base/crafting/craft_slots.h"

namespace Brask {

class IInventoryService;
class IPlayerRequestService;
class IUIDataProvidingService;

/// The crafting table: one slot per material and mod of the blueprint's recipe, filled on opening, the chance of each
/// result rarity after every change, and the craft itself.
class CraftTableDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<CraftTableDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    void SetBlueprint(const Ref<ModificationBlueprintData>& blueprint);
    void SetupForRecipe(const Ref<BlueprintRecipeData>& recipe);
    void AutoFill();
    void AutoFillSlots(const ListModelCollection& slots);
    void AutoFillSlot(CraftSlotBase& slot);
    void FillSlot(CraftSlotBase& slot, const Ref<ItemModel>& itemModel);
    int64_t GetAvailableItemsCount(const String& itemName);
    void CheckAvailableMaterials();
    void CheckAvailableModifications();
    void ValidateCraft();
    void GetCraftPercentageFromServer();
    static Ref<BlueprintIngredientListData> BuildIngredientsList(const ListModelCollection& materialSlots,
                                                                 const ListModelCollection& modSlots);
    static String GetErrorMessageForCraftingFailureReason(CraftBlueprintResultEnum reason);

    /// Injected from the navigation property "Blueprint".
    Ref<Object> Blueprint;
    Brask::ItemsBeingUsed ItemsBeingUsed;

protected:
    void OnDispose() override;

private:
    /// On a slot of the recipe.
    ActionResult ShowAvailableMaterials(const DataAction& action);
    void Craft(std::string_view actionName, const Values& actionParams);
    void FillSlotAndReturn(std::string_view actionName, const Values& actionParams);
    void EnterInventory(std::string_view actionName, const Values& actionParams);
    void UpdateAvailableMaterials(const Ref<RuntimeEntity>&) {
        CheckAvailableMaterials();
        RefillSpentSlots();
    }
    void UpdateAvailableModifications(const Ref<RuntimeEntity>&) {
        CheckAvailableModifications();
        RefillSpentSlots();
    }
    /// Once the inventory holds less of an item than the slots hold of it, as after a craft used them, lays the
    /// table again from what is left, as on opening, so that it never offers a craft of what is gone.
    void RefillSpentSlots();
    void OnCraftAnswer(const Ref<CraftBlueprintResultData>& result);
    void OnPreviewAnswer(int previewNumber, const Ref<PreviewCraftBlueprintResponseData>& answer);
    Ref<BlueprintModel> BlueprintOf() const;
    std::vector<std::pair<const char*, UIActionDelegate>> GlobalActions();

    Ref<ListModelCollection> m_materialSlotList;
    Ref<ListModelCollection> m_modSlotList;
    Ref<ProxyModel> m_selectedSlot;
    Ref<ProxyModel> m_craftedItem;
    /// What the last craft made; the table made its model, so the table disposes it.
    Ref<ItemModel> m_craftedItemModel;
    std::vector<Ref<IEntityTemplate>> m_itemTemplates;
    Ref<IPlayerRequestService> m_playerRequestService;
    Ref<IUIDataProvidingService> m_dataProvidingService;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<IInventoryService> m_inventoryService;
    /// Counts the previews sent, so that only the answer to the latest one is shown.
    int m_previewsSent = 0;
};

}  // namespace Brask
