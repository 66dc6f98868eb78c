/*
 * Expands loot tables into flat lists of the items they may give, each with its display data,
 * amount, chance and rarity. The two table functions look up the packs by name, and the pack
 * overloads then pass each pack's items down to the item overload, which builds the entries.
 * Chances are multiplied on the way down, so an entry carries its chance within the whole table.
 */
#include "services/game/inventory/loot_util.h"

#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/shared.h"
#include "contracts/ui/i_localization_service.h"
#include "services/game/inventory/i_rarity_service.h"
#include "services/game/inventory/ordered_rarity_set.h"

namespace Brask {
namespace {

// `more` must be a different list from `entries`, since a vector may not insert a range of its own
// elements.
void Append(LootEntries& entries, const LootEntries& more) {
    entries.insert(entries.end(), more.begin(), more.end());
}

String MaterialRarity(IServiceContext& services, const Ref<ItemDefinitionData>& item) {
    // A null item, or one that is no material, falls through to the lowest rarity of the
    // materials' set. The result is an empty string when that set is missing or has no rarities.
    if (item && item->MaterialInfo) return item->MaterialInfo->Tier;
    const auto set =
        services.GetProvider<IRarityService>()->GetOrderedRaritySet(OrderedRaritySets::ORDERED_RARITY_SET_MATERIALS);
    return set ? set->GetLowestRarity() : String();
}

}  // namespace

void LootTableDisplayInfo::AddEntries(const LootEntries& entries) {
    // Creates the list even when `entries` is empty, so a table whose packs all lack definitions
    // ends with an empty list, while a table without rows ends with none.
    if (!m_lootTableDisplayInfoEntries) m_lootTableDisplayInfoEntries.emplace();
    Append(*m_lootTableDisplayInfoEntries, entries);
}

namespace LootUtil {

LootTableDisplayInfo GetLootTableDisplayInfo(IServiceContext& services,
                                             const std::vector<Ref<LootTableEntryData>>& table) {
    LootTableDisplayInfo info;
    for (const auto& entry : table) {
        // The row's own items and its packs both get the row's full chance, so the listed chances
        // can add up to more than 1.
        info.AddEntries(GetLootTableDisplayInfoEntries(services, entry->LootItem, entry->Chance));
        info.AddEntries(
            GetLootTableDisplayInfoEntries(services, GetLootPack(services, entry->LootPack), entry->Chance));
    }
    return info;
}

LootTableDisplayInfo GetLootTableDisplayInfo(IServiceContext& services,
                                             const std::vector<Ref<WeightedLootPackData>>& weightedLootPacks) {
    float totalWeight = 0;
    // The sum must be complete before the first share is worked out. It includes packs without a
    // definition: with weights 1 and 3, the first pack keeps its chance of 0.25 even if the second
    // gives no entries.
    for (const auto& weighted : weightedLootPacks) totalWeight += weighted->Weight;
    LootTableDisplayInfo info;
    for (const auto& weighted : weightedLootPacks) {
        // Without the test, weights that are all 0 would give 0 / 0, which is not a number. The
        // packs' items are still listed.
        const float chance = totalWeight == 0 ? 0 : weighted->Weight / totalWeight;
        info.AddEntries(GetLootTableDisplayInfoEntries(services, GetLootPack(services, weighted->LootPack), chance));
    }
    return info;
}

LootEntries GetLootTableDisplayInfoEntries(IServiceContext& services, const std::vector<Ref<ItemWithAmountData>>& items,
                                           float chance) {
    const auto definitions = services.GetProvider<IDefinitionDatabase>();
    LootEntries entries;
    for (const auto& item : items) {
        const auto display = definitions->FindData<UIDisplayData>(item->Item);
        // An item without display data gets an empty object, so an entry built here never lacks
        // one. A missing item definition may be passed on because `MaterialRarity` accepts null.
        entries.push_back({display ? display : Make<UIDisplayData>(), item->Amount, chance,
                           MaterialRarity(services, definitions->FindData<ItemDefinitionData>(item->Item))});
    }
    return entries;
}

LootEntries GetLootTableDisplayInfoEntries(IServiceContext& services, const std::vector<Ref<LootPackData>>& packs,
                                           float chance) {
    LootEntries entries;
    // Each pack gets the full chance, not a share of it.
    for (const auto& pack : packs) Append(entries, GetLootTableDisplayInfoEntries(services, pack, chance));
    return entries;
}

LootEntries GetLootTableDisplayInfoEntries(IServiceContext& services, const Ref<LootPackData>& pack, float chance) {
    LootEntries entries;
    // Null is how a pack name without a definition arrives from `GetLootPack`.
    if (!pack) return entries;
    for (const auto& loot : pack->Loot) {
        // A loot chance of 0.5 in a pack with chance 0.25 gives its items 0.125.
        Append(entries, GetLootTableDisplayInfoEntries(services, loot->LootItem, loot->Chance * chance));
    }
    return entries;
}

std::vector<Ref<LootPackData>> GetLootPack(IServiceContext& services, const std::vector<String>& templateNames) {
    std::vector<Ref<LootPackData>> packs;
    for (const String& name : templateNames) {
        // Unknown names are skipped, so the result can be shorter than `templateNames` and its
        // positions need not match.
        if (const auto pack = GetLootPack(services, name)) packs.push_back(pack);
    }
    return packs;
}

Ref<LootPackData> GetLootPack(IServiceContext& services, const String& templateName) {
    return services.GetProvider<IDefinitionDatabase>()->FindData<LootPackData>(templateName);
}

}  // namespace LootUtil

String UnitModificationUtil::GetLocalizedName(IServiceContext& services, UnitModificationType unitModificationType) {
    const auto localization = services.GetProvider<ILocalizationService>();
    switch (unitModificationType) {
        case UnitModificationType::Armament: return localization->Translate("txt_ui_unit_mod_type_armament");
        case UnitModificationType::Hull: return localization->Translate("txt_ui_unit_mod_type_hull");
        case UnitModificationType::Auxiliary: return localization->Translate("txt_ui_unit_mod_type_auxiliary");
        default:
            throw ArgumentError(
                fmt::format("Unknown UnitModificationType value {}", static_cast<int>(unitModificationType)));
    }
}

}  // namespace Brask
