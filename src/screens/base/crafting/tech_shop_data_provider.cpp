/*
 * Shows the player's blueprints and mods as filtered lists, works out which blueprints can be
 * crafted, and keeps the tree of result rarities. Inventory contents become models in
 * m_availableBlueprints and m_availableUpgrades, from which RefreshModelList fills the list of the
 * selected tab. SelectRecipe builds the rarity tree and hands the blueprint to the crafting table
 * through the navigation property block. The crafting table then calls back into this provider to
 * hide the rarities, set their chances and refresh the lists after a craft, so the tree must be
 * built before that table opens.
 */
#include "screens/base/crafting/tech_shop_data_provider.h"

#include <cmath>

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/messages/inventory.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/shared/base/rarity.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/unit_modification_model.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/inventory/i_rarity_service.h"

namespace Brask {
namespace {

// Used for both subscribing and unsubscribing, which keeps the two in step. Materials and mods
// decide what is craftable, blueprints what is listed.
constexpr ItemType WatchedTypes[] = {ItemType::Material, ItemType::ModBlueprint, ItemType::UnitModification};

// The result may be null for a name the database does not hold, so callers test it before use.
Ref<ItemDefinitionData> ItemNamed(IServiceContext& services, const String& name) {
    return services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()->FindData<ItemDefinitionData>(name);
}

}  // namespace

EntityId TechShopDataProvider::InventoryId() const {
    return Services().GetProvider<ILocalPlayerService>()->InventoryId();
}

void TechShopDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_navigationManager = services.GetProvider<INavigationService>();
    m_inventoryService = services.GetProvider<IInventoryService>();
    const auto shop = Add<NamedModelCollection>("TechShop");
    m_upgradeQualityList = shop->Add<TreeModelCollection>("Qualities", true);
    m_itemTabGroupModel = shop->Add<TabGroupModel>("SelectedTab", "BlueprintsTab");
    m_blueprintModelList = shop->Add<ListModelCollection>("Blueprints", false);
    m_upgradesModelList = shop->Add<ListModelCollection>("Upgrades", false);
    m_selectedBlueprintModel = shop->Add<ProxyModel>("SelectedBlueprint");
    shop->Add<ListModelCollection>("SelectedMaterials");
    const auto filters = shop->Add<NamedModelCollection>("Filters");
    m_craftableToggle = filters->Add<BoolModel>("CanCraft", false);
    m_craftableCount = filters->Add<IntModel>("Count", 0);
    m_usableLevelToggle = filters->Add<BoolModel>("Usable", false);
    HandleAction("SelectRecipe", Bind(this, &TechShopDataProvider::SelectRecipe));
    HandleAction("Expand", Bind(this, &TechShopDataProvider::Expand));
    HandleAction("Collapse", Bind(this, &TechShopDataProvider::Collapse));
    // This handler is tied to the toggle's model, so the model has to be created before this line.
    HandleAction("Toggle", m_usableLevelToggle, Bind(this, &TechShopDataProvider::RefreshModelList));
    m_filterTabGroupModel = filters->Add<TabGroupModel>("SelectedTab", "Armament");
    // A tab shows its list at once, in the frame of the tap; the craftable filter refreshes with the frame's changes.
    m_subscriptions.Add(m_itemTabGroupModel->PropertyChangedImmediate,
                        Bind(this, &TechShopDataProvider::OnListsChanged));
    m_subscriptions.Add(m_craftableToggle->PropertyChanged, Bind(this, &TechShopDataProvider::OnListsChanged));
    m_subscriptions.Add(m_filterTabGroupModel->PropertyChangedImmediate,
                        Bind(this, &TechShopDataProvider::OnFilterTabChanged));
    // The models are gathered first because RefreshModelList only selects from them. The inventory
    // subscriptions follow, once there is a complete state to refresh.
    UpdateAvailableBlueprints();
    UpdateAvailableUpgrades();
    RefreshModelList();
    for (const auto type : WatchedTypes) {
        m_inventoryService->SubscribeToItemTypeAddOrRemove(
            InventoryId(), type, Bind(this, &TechShopDataProvider::OnRelevantInventoryItemChanged));
    }
}

// Adds one model per template name and keeps the models already there, so two copies of a
// blueprint give one entry, tied to the entity met first. It removes nothing; RefreshOnCrafted
// clears the map beforehand for that reason.
void TechShopDataProvider::UpdateAvailableBlueprints() {
    const EntityId inventory = InventoryId();
    for (const auto& entity : m_inventoryService->GetBlueprintsInInventory(inventory)) {
        const String name = entity->TemplateName();
        if (m_availableBlueprints.Contains(name)) continue;
        auto model = Make<BlueprintModel>("", name, Services());
        model->SetIsNew(!m_inventoryService->HasInventoryItemBeenViewed(inventory, entity));
        model->SetInventoryEntity(entity);
        m_availableBlueprints.Set(name, model);
    }
}

// Unlike blueprints, mods are listed one by one: a stack with a Count of 3 gives three models. An
// entity without stack data gives none.
void TechShopDataProvider::UpdateAvailableUpgrades() {
    m_availableUpgrades.clear();
    for (const auto& entity : m_inventoryService->GetModsInInventory(InventoryId(), String())) {
        const auto stack = entity->Current<ItemStackData>();
        const int64_t count = stack ? stack->Count : 0;
        const String name = entity->TemplateName();
        for (int64_t i = 0; i < count; ++i)
            m_availableUpgrades.push_back(Make<UnitModificationModel>(Services(), name, name));
    }
}

// Refills only the list of the selected tab. The other one catches up when its tab is selected,
// since a tab change also leads to a refresh.
void TechShopDataProvider::RefreshModelList() {
    if (IsDisposed()) return;
    if (m_itemTabGroupModel->AsString() == "UpgradesTab") {
        ModelList shown;
        for (const auto& upgrade : m_availableUpgrades) {
            if (MatchesFilter(upgrade)) shown.push_back(upgrade);
        }
        m_upgradesModelList->SetRange(shown);
        return;
    }
    // Has to run before the filter below, which reads the craftable state that this sets on the
    // models.
    CalculateAndSetCraftableBlueprintCount();
    ModelList shown;
    for (const auto& [name, blueprint] : m_availableBlueprints) {
        if (CraftableFilter(blueprint)) shown.push_back(blueprint);
    }
    m_blueprintModelList->SetRange(shown);
    m_blueprintModelList->Sort(&BlueprintCraftabilityAndLevelComparer::Compare);
}

// A tab name other than these three leaves the current type in force; the list is refreshed either
// way.
void TechShopDataProvider::OnFilterTabChanged(const PropertyChangedEventArgs&) {
    const String tab = m_filterTabGroupModel->AsString();
    if (tab == "Auxiliary") m_filterModificationType = UnitModificationType::Auxiliary;
    if (tab == "Armament") m_filterModificationType = UnitModificationType::Armament;
    if (tab == "Hull") m_filterModificationType = UnitModificationType::Hull;
    RefreshModelList();
}

// The type must match the filter tab in any case; being craftable matters only while the toggle is
// on. A blueprint without data is treated as Armament.
bool TechShopDataProvider::CraftableFilter(const Ref<ModelBase>& model) const {
    const auto blueprint = model ? model->Cast<BlueprintModel>() : nullptr;
    if (!blueprint) return false;
    const auto type = blueprint->BlueprintData() ? blueprint->BlueprintData()->Type : UnitModificationType::Armament;
    return (!m_craftableToggle->AsBool() || blueprint->IsCraftable()) && type == m_filterModificationType;
}

// Compares types alone and leaves the craftable toggle aside. The selected tab decides whether the
// model is read as a mod or as a blueprint, and one whose type cannot be found counts as Armament.
bool TechShopDataProvider::MatchesFilter(const Ref<ModelBase>& model) const {
    if (m_itemTabGroupModel->AsString() == "UpgradesTab") {
        const auto upgrade = model ? model->Cast<UnitModificationModel>() : nullptr;
        const auto item = upgrade ? ItemNamed(Services(), upgrade->GetDefinitionName()) : nullptr;
        const auto type =
            item && item->UnitModification ? item->UnitModification->Type : UnitModificationType::Armament;
        return type == m_filterModificationType;
    }
    const auto blueprint = model ? model->Cast<BlueprintModel>() : nullptr;
    const auto type =
        blueprint && blueprint->BlueprintData() ? blueprint->BlueprintData()->Type : UnitModificationType::Armament;
    return type == m_filterModificationType;
}

// Gives each blueprint its progress figures and counts those whose recipe is covered in full. It
// covers all blueprints, not just those of the selected type, so the count does not depend on the
// filter tab.
void TechShopDataProvider::CalculateAndSetCraftableBlueprintCount() {
    int count = 0;
    for (const auto& [name, model] : m_availableBlueprints) {
        const auto item = ItemNamed(Services(), model->DefinitionName());
        const auto blueprint = item ? item->ModificationBlueprint : nullptr;
        const auto recipe = blueprint && blueprint->Recipe ? blueprint->Recipe : Make<BlueprintRecipeData>();
        const int materials = CalculateMaterialCountForBlueprint(*recipe);
        const int mods = CalculateModificationCountForBlueprint(*recipe);
        model->UpdateMaterialsCount(materials);
        model->UpdateModificationsCount(mods);
        // The figures are numbers of requirements met, not of items. A recipe with 3 materials of
        // which 2 are covered gives 2, which is below 3, so it does not count, whatever amounts
        // are in stock.
        if (CheckResourcesForBlueprint(*recipe) && materials >= CountOf(recipe->Materials) &&
            mods >= CountOf(recipe->Modifications)) {
            model->UpdateIsCraftable(true);
            ++count;
        }
    }
    m_craftableCount->SetValue(count);
}

// Counts the material requirements that the inventory can cover together. Each one takes the first
// stack of its subclass that is large enough by itself: two stacks of 2 do not cover a requirement
// of 4.
int TechShopDataProvider::CalculateMaterialCountForBlueprint(const BlueprintRecipeData& recipe) const {
    auto stacks = m_inventoryService->GetAllMaterialsInInventory(InventoryId());
    std::vector<int64_t> left;
    // The amounts are copied so that requirements can use them up without touching the inventory's
    // data. From a single stack of 5, two requirements of 3 give a count of 1: the first leaves 2,
    // too few for the second.
    for (const auto& stack : stacks) left.push_back(stack ? stack->Amount : 0);
    int count = 0;
    for (const auto& requirement : recipe.Materials) {
        if (!requirement) continue;
        for (size_t i = 0; i < stacks.size(); ++i) {
            const auto item = stacks[i] ? ItemNamed(Services(), stacks[i]->Item) : nullptr;
            if (!item || !item->MaterialInfo || item->MaterialInfo->SubClass != requirement->MaterialType) continue;
            if (left[i] < requirement->Amount) continue;
            left[i] -= requirement->Amount;
            ++count;
            break;
        }
    }
    return count;
}

// Works like the material count, with a stack reserved for each requirement met, but matches on
// subclass, level and type.
int TechShopDataProvider::CalculateModificationCountForBlueprint(const BlueprintRecipeData& recipe) const {
    auto stacks = m_inventoryService->GetAllModsInInventory(InventoryId());
    std::vector<int64_t> left;
    for (const auto& stack : stacks) left.push_back(stack ? stack->Amount : 0);
    int count = 0;
    for (const auto& requirement : recipe.Modifications) {
        if (!requirement) continue;
        for (size_t i = 0; i < stacks.size(); ++i) {
            const auto item = stacks[i] ? ItemNamed(Services(), stacks[i]->Item) : nullptr;
            const auto mod = item ? item->UnitModification : nullptr;
            if (!mod) continue;
            // A condition that the requirement leaves out accepts every mod: no subclass, a
            // minimum level of 0 or less, or an empty type list. With a minimum of 5, a level 4
            // mod is refused and a level 5 mod passes.
            const bool subClass =
                requirement->ModificationType.IsNullOrEmpty() || requirement->ModificationType == mod->SubClass;
            const bool level = requirement->MinimiumLevel <= 0 || mod->Level >= requirement->MinimiumLevel;
            const bool type = requirement->Type.empty() || Contains(requirement->Type, mod->Type);
            if (!subClass || !level || !type || left[i] < requirement->Amount) continue;
            left[i] -= requirement->Amount;
            ++count;
            break;
        }
    }
    return count;
}

// A recipe without resource costs passes, and a null cost is passed over.
bool TechShopDataProvider::CheckResourcesForBlueprint(const BlueprintRecipeData& recipe) const {
    const EntityId inventory = InventoryId();
    return std::ranges::all_of(recipe.Resources, [&](const Ref<ItemWithAmountData>& cost) {
        return !cost || m_inventoryService->GetItemCount(inventory, cost->Item) >= cost->Amount;
    });
}

// Builds one collapsed header per rarity, with the buffs of the mods of that rarity as rows
// beneath it. An item that is no blueprint leaves the tree empty.
void TechShopDataProvider::PopulateQualityList(const String& itemDefinitionName) {
    m_upgradeQualityList->GetRoot()->ClearChildren();
    // Both indexes hold nodes of the tree just cleared, so they are emptied with it; otherwise a
    // later chance would go to a header that is no longer shown.
    m_headerNodesByRarity.Clear();
    m_headerNodesByModel.clear();
    const auto item = ItemNamed(Services(), itemDefinitionName);
    if (!item || !item->ModificationBlueprint) return;
    auto& services = Services();
    const auto rarities = services.GetProvider<IRarityService>();
    for (const auto& reward : item->ModificationBlueprint->Modifications) {
        if (!reward) continue;
        auto node = m_headerNodesByRarity.GetOrDefault(reward->Rarity);
        // Headers appear in the order in which their rarities first occur. Three rewards of
        // rarities A, B and A give two headers, and the buffs of the third go under the first.
        if (!node) {
            auto header = Make<NamedModelCollection>("");
            header->Add<ProxyModel>("Rarity")->ChangeReferencedModel(
                rarities->GetRarityModel(UpgradeRaritySet, reward->Rarity));
            header->Add<StringModel>("Chance", "");
            header->Add<BoolModel>("HasChance", false);
            header->Add<StringModel>("TemplateType", "Header");
            header->Add<BoolModel>("IsCollapsed", true);
            node = m_upgradeQualityList->GetRoot()->AddChild(header);
            node->SetIsExpanded(false);
            m_headerNodesByRarity.Set(reward->Rarity, node);
            // The map by rarity serves UpdateChanceForRarity, which knows only the tier; this list
            // serves the methods that go by header model or through all headers.
            m_headerNodesByModel.emplace_back(header, node);
        }
        const auto mod = ItemNamed(services, reward->Modification);
        // The header is already in place here, so a rarity whose mod cannot be found is still
        // shown, without rows from it.
        if (!mod || !mod->UnitModification) continue;
        for (const String& buff : mod->UnitModification->Buffs) {
            auto row = Make<NamedModelCollection>("");
            row->Add<BuffSetModel>("Buff", BuffSetModel::BuffList(), services)->SetValue(buff);
            row->Add<StringModel>("TemplateType", "Default");
            node->AddChild(row);
        }
    }
}

// The node's expanded state and the header's IsCollapsed are opposites and are changed together. A
// model that is not a header of the current tree changes nothing.
void TechShopDataProvider::SetHeaderExpanded(const Ref<ModelBase>& header, bool expanded) {
    for (const auto& [model, node] : m_headerNodesByModel) {
        if (model != header) continue;
        node->SetIsExpanded(expanded);
        model->TryGetModel<BoolModel>("IsCollapsed")->SetValue(!expanded);
    }
}

// Called before each preview request. The Chance text is kept, and HasChance alone says that it
// does not hold at present.
void TechShopDataProvider::HideAllRarities() {
    for (const auto& [model, node] : m_headerNodesByModel) {
        node->SetIsExpanded(false);
        model->TryGetModel<BoolModel>("IsCollapsed")->SetValue(true);
        model->TryGetModel<BoolModel>("HasChance")->SetValue(false);
    }
}

// Opens the header of a rarity that can result and closes one that cannot. A tier without a header
// in the current tree is ignored.
void TechShopDataProvider::UpdateChanceForRarity(const String& itemRarityTier, double chance) {
    // The rounded value decides, not the raw chance. A product of 0.4 becomes 0, so the header
    // closes and HasChance is false; 0.6 becomes 1 and opens it. In the default rounding mode an
    // exact half goes to the even number, so 0.5 gives 0.
    const int percent = static_cast<int>(std::nearbyint(chance * PERCENTAGE_VALUE));
    const auto node = m_headerNodesByRarity.GetOrDefault(itemRarityTier);
    if (!node) return;
    node->SetIsExpanded(percent > 0);
    const auto& header = node->Model();
    header->TryGetModel<BoolModel>("IsCollapsed")->SetValue(percent < 1);
    header->TryGetModel<BoolModel>("HasChance")->SetValue(percent > 0);
    header->TryGetModel<StringModel>("Chance")->SetValue(
        Services().GetProvider<ILocalizationService>()->Translate(DROPTABLE_CHANCE_LABEL, {Value(percent)}));
}

// The lists are cleared before the models they show are disposed, so that they never hold a
// disposed one. The null checks let OnDispose call this even when Initialize did not get as far as
// making the lists.
void TechShopDataProvider::ClearBlueprintsAndUpgrades() {
    if (m_blueprintModelList) m_blueprintModelList->Clear();
    if (m_upgradesModelList) m_upgradesModelList->Clear();
    for (const auto& [name, blueprint] : m_availableBlueprints) blueprint->Dispose();
    m_availableBlueprints.Clear();
    for (const auto& upgrade : m_availableUpgrades) upgrade->Dispose();
    m_availableUpgrades.clear();
}

// Starts from nothing because UpdateAvailableBlueprints only adds: without the clearing, a
// blueprint that left the inventory would stay listed.
void TechShopDataProvider::RefreshOnCrafted() {
    ClearBlueprintsAndUpgrades();
    UpdateAvailableBlueprints();
    UpdateAvailableUpgrades();
    RefreshModelList();
}

// Leaves the existing blueprint models in place and adds those that are new, unlike
// RefreshOnCrafted, which replaces them all.
void TechShopDataProvider::UpdateBlueprintsAndUpgrades() {
    UpdateAvailableBlueprints();
    UpdateAvailableUpgrades();
    RefreshModelList();
}

void TechShopDataProvider::OnRelevantInventoryItemChanged(const Ref<RuntimeEntity>&) {
    if (IsDisposed()) return;
    RefreshOnCrafted();
    RefreshModelList();
}

void TechShopDataProvider::SelectRecipe(const Ref<ModelBase>& model) {
    const auto blueprint = model ? model->Cast<BlueprintModel>() : nullptr;
    if (!blueprint) return;
    m_selectedBlueprintModel->ChangeReferencedModel(blueprint);
    // The rarity headers must exist before the table opens, because its first preview hides them
    // and then sets their chances.
    PopulateQualityList(blueprint->DefinitionName());
    blueprint->SetIsNew(false);
    // SetIsNew changes only this model. Telling the service as well lets
    // UpdateAvailableBlueprints, which asks it, give the right state when the models are made
    // anew.
    if (blueprint->GetInventoryEntity()) m_inventoryService->SetInventoryItemAsViewed(blueprint->GetInventoryEntity());
    // Set before navigating, since the crafting table takes its blueprint from this property and
    // throws on opening without one.
    m_navigationManager->PropertyBlock()->SetProperty("Blueprint", Ref<Object>(blueprint));
    m_navigationManager->HandleNavigationRequest("open_craft_table");
}

// Disposes the blueprint and mod models that this provider made, ends the inventory subscriptions
// if the service was ever fetched, and leaves the base class for last.
void TechShopDataProvider::OnDispose() {
    ClearBlueprintsAndUpgrades();
    if (m_inventoryService) {
        const auto player = Services().TryGetServiceProvider<ILocalPlayerService>();
        for (const auto type : WatchedTypes) {
            m_inventoryService->UnsubscribeToItemTypeAddOrRemove(
                player ? player->InventoryId() : EntityId(), type,
                Bind(this, &TechShopDataProvider::OnRelevantInventoryItemChanged));
        }
    }
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
