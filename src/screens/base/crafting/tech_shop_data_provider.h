/*
 * Backs the tech shop screen with bindable models. Blueprints and mods sit in private caches,
 * apart from the list models for display, and a mod type and two toggles are kept beside them. The
 * inline handlers lead into shared helpers: opening and closing a header end in one method, and a
 * list change leads to RefreshModelList. Initialize has to run first, because the model and
 * service references start out null.
 */
#pragma once

#include "components/enums.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "screens/base/crafting/blueprint_models.h"

namespace Brask {

class IInventoryService;
class INavigationService;
class TabGroupModel;
class UnitModificationModel;

/// The tech shop: the blueprints and mods the player owns, filtered by mod type, the number of craftable blueprints,
/// and the chance of each result rarity of the selected blueprint as the crafting table reports it.
class TechShopDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* DROPTABLE_CHANCE_LABEL = "txt_droptable_chance_label";
    static constexpr int PERCENTAGE_VALUE = 100;

    void Initialize(IServiceContext& services) override;

    void RefreshOnCrafted();
    void UpdateBlueprintsAndUpgrades();
    void HideAllRarities();
    void UpdateChanceForRarity(const String& itemRarityTier, double chance);

protected:
    void OnDispose() override;

private:
    using Node = TreeModelCollection::Node;

    void UpdateAvailableBlueprints();
    void UpdateAvailableUpgrades();
    void RefreshModelList();
    /// On a blueprint's row.
    void SelectRecipe(const Ref<ModelBase>& model);
    // Expand and Collapse differ only in the flag they pass, so a change to header behaviour
    // belongs in SetHeaderExpanded, where both directions stay in step.
    void Expand(const Ref<ModelBase>& header) { SetHeaderExpanded(header, true); }
    void Collapse(const Ref<ModelBase>& header) { SetHeaderExpanded(header, false); }
    void ClearBlueprintsAndUpgrades();
    void CalculateAndSetCraftableBlueprintCount();
    int CalculateMaterialCountForBlueprint(const BlueprintRecipeData& recipe) const;
    int CalculateModificationCountForBlueprint(const BlueprintRecipeData& recipe) const;
    bool CheckResourcesForBlueprint(const BlueprintRecipeData& recipe) const;
    bool CraftableFilter(const Ref<ModelBase>& model) const;
    bool MatchesFilter(const Ref<ModelBase>& model) const;
    void PopulateQualityList(const String& itemDefinitionName);
    void SetHeaderExpanded(const Ref<ModelBase>& header, bool expanded);
    void OnRelevantInventoryItemChanged(const Ref<RuntimeEntity>& item);
    void OnFilterTabChanged(const PropertyChangedEventArgs&);
    // The arguments are ignored: whichever property changed, the whole of RefreshModelList runs.
    void OnListsChanged(const PropertyChangedEventArgs&) { RefreshModelList(); }
    EntityId InventoryId() const;

    Map<String, Ref<Node>> m_headerNodesByRarity;
    // Pairs in a vector, so finding the node of a header model means scanning them, and the
    // container itself does not stop the same model from being stored twice.
    std::vector<std::pair<Ref<ModelBase>, Ref<Node>>> m_headerNodesByModel;
    Map<String, Ref<BlueprintModel>> m_availableBlueprints;
    std::vector<Ref<UnitModificationModel>> m_availableUpgrades;
    // Starts as Armament, so the filter has a defined value even before a tab has been chosen.
    UnitModificationType m_filterModificationType = UnitModificationType::Armament;
    Ref<TreeModelCollection> m_upgradeQualityList;
    Ref<ListModelCollection> m_blueprintModelList;
    Ref<ListModelCollection> m_upgradesModelList;
    Ref<ProxyModel> m_selectedBlueprintModel;
    Ref<TabGroupModel> m_itemTabGroupModel;
    Ref<TabGroupModel> m_filterTabGroupModel;
    Ref<BoolModel> m_craftableToggle;
    Ref<BoolModel> m_usableLevelToggle;
    Ref<IntModel> m_craftableCount;
    Ref<INavigationService> m_navigationManager;
    Ref<IInventoryService> m_inventoryService;
};

}  // namespace Brask
