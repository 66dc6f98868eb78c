/*
 * Turns blueprint, recipe and rarity table definitions into named child models that a screen can
 * bind to. Constructors add the children once; the update methods look up or take a definition,
 * clear the old values and write the new ones into those same children, so a failed lookup does
 * not leave the previous texts and numbers showing. A blueprint hands its recipe to a nested
 * recipe model and folds its tier rewards into one value range per stat. Rarities are ranked
 * through the upgrade rarity set, and the comparer at the end orders blueprint models for a list.
 */
#include "screens/base/crafting/blueprint_models.h"

#include <algorithm>

#include "components/definitions/buffs.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/definitions/units.h"
#include "components/messages/commanders.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/service_context.h"
#include "screens/shared/base/rarity.h"
#include "screens/shared/fleet/buff_utility.h"
#include "services/game/inventory/i_rarity_service.h"
#include "services/game/inventory/loot_util.h"

namespace Brask {
namespace {

Ref<IDefinitionDatabase> DatabaseOf(IServiceContext& services) {
    return services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
}

// The result can be null, so callers test it before they rank anything.
Ref<OrderedRaritySet> UpgradeRarities(IServiceContext& services) {
    return services.GetProvider<IRarityService>()->GetOrderedRaritySet(UpgradeRaritySet);
}

}  // namespace

// ---- ModRequirementsModel

ModRequirementsModel::ModRequirementsModel(const Ref<ModificationRequirementsData>& requirements,
                                           IServiceContext& services, String collectionName)
    : NamedModelCollection(std::move(collectionName)) {
    // A missing or empty modification type is not looked up; it gives a null definition, and the
    // display child is then made without data.
    const auto definition = requirements && !requirements->ModificationType.IsNullOrEmpty()
                                ? DatabaseOf(services)->TryGetDefinition(requirements->ModificationType)
                                : nullptr;
    Add<UIDisplayDataModel>("DisplayData", definition ? definition->Current<UIDisplayData>() : nullptr, services);
    Add<LongModel>("MinLevel", requirements ? requirements->MinimiumLevel : 0);
    Add<LongModel>("Amount", requirements ? requirements->Amount : 0);
    const auto types = Add<ListModelCollection>("Type");
    // A null requirement stops here with all its children in place: both numbers are 0 and the
    // type list is empty.
    if (!requirements) return;
    // A requirement without types gives no rows, which stands for "any type fits":
    // ModCraftSlotModel skips its type check when this list is empty.
    for (const auto type : requirements->Type) {
        types->Add(Make<StringModel>("", UnitModificationUtil::GetLocalizedName(services, type)));
    }
}

// ---- MaterialRequirementsModel

MaterialRequirementsModel::MaterialRequirementsModel(const Ref<MaterialRequirementsData>& requirements,
                                                     IServiceContext& services, String modelName)
    : NamedModelCollection(std::move(modelName)) {
    Add<LongModel>("Amount", requirements ? requirements->Amount : 0);
    // Both a null requirement and an unknown material type end as a null definition, so the row
    // still gets its display child, without data.
    const auto material = requirements ? DatabaseOf(services)->TryGetDefinition(requirements->MaterialType) : nullptr;
    Add<UIDisplayDataModel>("DisplayData", material ? material->Current<UIDisplayData>() : nullptr, services);
}

// ---- BlueprintRecipeModel

BlueprintRecipeModel::BlueprintRecipeModel(String modelName, IServiceContext& services)
    : NamedModelCollection(std::move(modelName)), m_services(&services) {
    m_modRequirements = Add<ListModelCollection>("ModRequirements");
    m_materialRequirements = Add<ListModelCollection>("MaterialRequirements");
}

void BlueprintRecipeModel::UpdateData(const Ref<BlueprintRecipeData>& recipe) {
    // Clearing comes before the null check, so a null recipe empties both lists, and a second
    // update replaces the rows instead of adding to them.
    ClearData();
    if (!recipe) return;
    auto& services = *m_services.Lock();
    for (const auto& mod : recipe->Modifications) m_modRequirements->Add(Make<ModRequirementsModel>(mod, services, ""));
    for (const auto& material : recipe->Materials) {
        m_materialRequirements->Add(Make<MaterialRequirementsModel>(material, services, ""));
    }
}

void BlueprintRecipeModel::ClearData() {
    m_modRequirements->Clear();
    m_materialRequirements->Clear();
}

// ---- BlueprintModel

BlueprintModel::BlueprintModel(String modelName, const String& blueprintItemTemplateName, IServiceContext& services)
    : NamedModelCollection(std::move(modelName)), m_services(&services) {
    m_displayModel = Add<UIDisplayDataModel>("DisplayData", nullptr, services);
    m_levelModel = Add<LongModel>("Level", 0);
    m_costModel = Add<LongModel>("Cost", 0);
    m_recipeModel = Add<BlueprintRecipeModel>("Recipe", services);
    m_buffListModel = Add<ListModelCollection>("Buffs");
    m_maxRarityModel = Add<ProxyModel>("MaxRarity");
    m_isHighestRarityModel = Add<BoolModel>("IsHighestRarity", false);
    m_craftableModel = Add<BoolModel>("CanCraft", false);
    m_modTypeModel = Add<StringModel>("ModType", "");
    m_modTypeNumberModel = Add<LongModel>("ModTypeNumber", 0);
    m_isNewModel = Add<BoolModel>("IsNew", false);
    m_modCountModel = Add<IntModel>("ModCount", 0);
    m_materialCountModel = Add<IntModel>("MaterialCount", 0);
    // Must stay last: UpdateData starts by clearing the children, so all of them have to exist by
    // now.
    UpdateData(blueprintItemTemplateName);
}

// Can be called again to show another blueprint in the same model. The name is stored even when
// the lookup fails or the item is no blueprint, so DefinitionName gives what was asked for, not
// proof that it was found.
void BlueprintModel::UpdateData(const String& templateName) {
    auto& services = *m_services.Lock();
    const auto item = DatabaseOf(services)->TryGetDefinition(templateName);
    m_definitionName = templateName;
    ClearData();
    if (!item) return;
    const auto definition = item->Current<ItemDefinitionData>();
    const auto blueprint = definition ? definition->ModificationBlueprint : nullptr;
    if (!blueprint) return;
    // Both rarity values come from the tier rewards, so they describe the best result the
    // blueprint can give and not the blueprint item itself.
    const String rarity = GetHighestAvailableRarity(blueprint->Modifications);
    const bool highest = IsItemRarityHighestTier(rarity);
    m_displayModel->SetData(item->Current<UIDisplayData>());
    m_levelModel->SetValue(blueprint->Level);
    // The cost is the amount of the first resource alone. Resources of 500 and 20 show a cost of
    // 500; a missing recipe, an empty list or a null first entry shows 0.
    const bool hasResources =
        blueprint->Recipe && !blueprint->Recipe->Resources.empty() && blueprint->Recipe->Resources.front();
    m_costModel->SetValue(hasResources ? blueprint->Recipe->Resources.front()->Amount : 0);
    m_recipeModel->UpdateData(blueprint->Recipe);
    m_buffListModel->SetRange(GetPotentialBuffModels(blueprint->Modifications));
    m_maxRarityModel->ChangeReferencedModel(
        services.GetProvider<IRarityService>()->GetRarityModel(UpgradeRaritySet, rarity));
    m_isHighestRarityModel->SetValue(highest);
    m_modTypeModel->SetValue(UnitModificationUtil::GetLocalizedName(services, blueprint->Type));
    m_modTypeNumberModel->SetValue(static_cast<int64_t>(blueprint->Type));
    m_blueprintData = blueprint;
}

// Leaves CanCraft, IsNew, ModCount and MaterialCount as they are: these come in through their own
// setters and not from the definition, so switching templates does not reset them.
void BlueprintModel::ClearData() {
    m_displayModel->SetEmpty();
    m_levelModel->SetValue(0);
    m_costModel->SetValue(0);
    m_recipeModel->ClearData();
    m_buffListModel->Clear();
    m_maxRarityModel->ChangeReferencedModel(nullptr);
    m_isHighestRarityModel->SetValue(false);
    m_modTypeModel->SetValue("");
    m_modTypeNumberModel->SetValue(0);
}

// Keeps the order and the duplicates of the rewards and drops only null entries. The result can
// therefore be empty even when the input is not.
std::vector<String> BlueprintModel::GetRarityTiers(const std::vector<Ref<TierRewardData>>& tierRewards) const {
    std::vector<String> rarities;
    for (const auto& reward : tierRewards) {
        if (reward) rarities.push_back(reward->Rarity);
    }
    return rarities;
}

// Without a rarity set the result is an empty string. With a set but no usable reward it is the
// lowest rarity of the set, so a blueprint without rewards still shows a rank.
String BlueprintModel::GetHighestAvailableRarity(const std::vector<Ref<TierRewardData>>& tierRewards) const {
    const auto set = UpgradeRarities(*m_services.Lock());
    if (!set) return String();
    auto rarities = GetRarityTiers(tierRewards);
    if (rarities.empty()) return set->GetLowestRarity();
    // Sorts by rank in the set, not by name, so the highest rarity ends up at the back. Ranks 2,
    // 0, 1 become 0, 1, 2 and the rarity of rank 2 is returned. The strict "less than" is what the
    // sort requires for equal rarities.
    std::ranges::sort(rarities, [&](const String& a, const String& b) { return set->CompareRarities(a, b) < 0; });
    return rarities.back();
}

bool BlueprintModel::IsItemRarityHighestTier(const String& rarity) const {
    const auto set = UpgradeRarities(*m_services.Lock());
    return set && rarity == set->GetHighestRarity();
}

// An unknown template and an item that is no unit modification both give an empty list, so the
// caller can loop over the result without a check.
std::vector<String> BlueprintModel::GetBuffsForModification(const String& modificationTemplateName) const {
    const auto item = DatabaseOf(*m_services.Lock())->FindData<ItemDefinitionData>(modificationTemplateName);
    return item && item->UnitModification ? item->UnitModification->Buffs : std::vector<String>{};
}

// Merges every reward into m_potentialBuffs before it makes the first row, because a later reward
// can still raise the maximum of a stat that an earlier one added.
ModelList BlueprintModel::GetPotentialBuffModels(const std::vector<Ref<TierRewardData>>& tierRewards) {
    for (const auto& reward : tierRewards) {
        if (reward) PopulatePotentialBuffs(*reward);
    }
    auto& services = *m_services.Lock();
    const auto database = DatabaseOf(services);
    ModelList rows;
    for (const auto& [stat, buff] : m_potentialBuffs) {
        auto row = Make<NamedModelCollection>("");
        const auto definition = database->TryGetDefinition(buff.BuffName);
        row->Add<UIDisplayDataModel>("DisplayData", definition ? definition->Current<UIDisplayData>() : nullptr,
                                     services);
        row->Add<StringModel>("Name", buff.DisplayName);
        row->Add<StringModel>("Min", buff.Min);
        row->Add<StringModel>("Max", buff.Max);
        rows.push_back(row);
    }
    return rows;
}

// Groups by stat name and not by buff name, so different buffs that change the same stat share one
// row. The first reward with a stat sets both Min and Max; a later one of a higher rarity moves
// only Max. Rewards of rising rarity worth 5, 8 and 12 end as Min 5 and Max 12.
void BlueprintModel::PopulatePotentialBuffs(const TierRewardData& tierReward) {
    auto& services = *m_services.Lock();
    const auto database = DatabaseOf(services);
    const auto set = UpgradeRarities(services);
    for (const String& buffName : GetBuffsForModification(tierReward.Modification)) {
        const auto buff = database->FindData<BuffDefinitionData>(buffName);
        if (!buff) continue;
        const auto stats = BuffUtility::GenerateBuffStats(*buff, *Make<BuffStatusData>(), services);
        if (stats.empty()) continue;
        // A buff counts with its first stat alone; further stats of the same buff get no row.
        const auto& stat = stats.front();
        // This is a copy, or a fresh entry when the stat is new. Changes to it reach the map only
        // through the Set below.
        auto entry = m_potentialBuffs.GetOrDefault(
            stat.StatName,
            BlueprintBuffData{buffName, stat.StatName, tierReward.Rarity, stat.StatValue, stat.StatValue});
        // Compares rarities and not values, since the values are display texts. A fresh entry has
        // the reward's own rarity, so it is not changed here. Without a rarity set, Max stays at
        // the first value seen.
        if (set && set->CompareRarities(tierReward.Rarity, entry.HighestRarityTier) > 0) {
            entry.HighestRarityTier = tierReward.Rarity;
            entry.Max = stat.StatValue;
        }
        m_potentialBuffs.Set(stat.StatName, entry);
    }
}

// ---- BlueprintRarityTableModel

BlueprintRarityTableModel::BlueprintRarityTableModel(String modelName, IServiceContext& services)
    : NamedModelCollection(std::move(modelName)), m_services(&services) {
    m_minModel = Add<StringModel>("Min", "");
    m_maxModel = Add<StringModel>("Max", "");
    m_maxRarityModel = Add<ProxyModel>("MaxRarity");
    m_isHighestModel = Add<BoolModel>("IsHighestRarity", false);
}

void BlueprintRarityTableModel::UpdateData(const String& rarityTableTemplateName) {
    auto& services = *m_services.Lock();
    const auto table = DatabaseOf(services)->TryGetDefinition(rarityTableTemplateName);
    ClearData();
    const auto data = table ? table->Current<BlueprintRarityTableDefinitionData>() : nullptr;
    if (!data) return;
    const auto localization = services.GetProvider<ILocalizationService>();
    // The chances are scaled before they go into the text: RandomMin 2, RandomMax 5 and Modifier
    // 10 put 20 and 50 into the two labels.
    m_minModel->SetValue(localization->Translate("txt_lootchance_label", {Value(data->RandomMin * data->Modifier)}));
    m_maxModel->SetValue(localization->Translate("txt_lootchance_label", {Value(data->RandomMax * data->Modifier)}));
    const auto set = UpgradeRarities(services);
    // Without a rarity set the two labels stay filled, while the rarity stays empty and the
    // highest mark false.
    if (!set) return;
    // The lowest rarity stands only if no tier has a chance above 0.
    String rarity = set->GetLowestRarity();
    bool found = false;
    for (const auto& tier : data->Tiers) {
        if (!tier || tier->Chance <= 0) continue;
        // The first tier that can drop replaces the default outright, and later ones must rank
        // higher. With chances of 70, 30 and 0 on rising tiers the second tier wins, because the
        // third can never drop.
        if (!found || set->CompareRarities(tier->Rarity, rarity) > 0) rarity = tier->Rarity;
        found = true;
    }
    m_maxRarityModel->ChangeReferencedModel(
        services.GetProvider<IRarityService>()->GetRarityModel(UpgradeRaritySet, rarity));
    m_isHighestModel->SetValue(rarity == set->GetHighestRarity());
}

void BlueprintRarityTableModel::ClearData() {
    m_minModel->SetValue("");
    m_maxModel->SetValue("");
    m_maxRarityModel->ChangeReferencedModel(nullptr);
    m_isHighestModel->SetValue(false);
}

// ---- BlueprintCraftabilityAndLevelComparer

int BlueprintCraftabilityAndLevelComparer::Compare(const Ref<ModelBase>& left, const Ref<ModelBase>& right) {
    const auto a = left ? left->Cast<BlueprintModel>() : nullptr;
    const auto b = right ? right->Cast<BlueprintModel>() : nullptr;
    if (!a || !b) throw InvalidOperationError("Can only compare BlueprintModel models");
    if (a->IsCraftable() && !b->IsCraftable()) return -1;
    if (!a->IsCraftable() && b->IsCraftable()) return 1;
    // The swapped arguments give the descending order: for levels 10 on the left and 5 on the
    // right it compares 5 with 10, which is negative, so level 10 comes first. The qualifier is
    // needed because the member of the same name hides the free function.
    return Brask::Compare(b->GetLevel(), a->GetLevel());
}

}  // namespace Brask
