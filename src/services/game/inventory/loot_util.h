#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/service_context.h"

namespace Brask {

/// One item that loot may give.
struct LootTableDisplayInfoEntry {
    Ref<UIDisplayData> ItemDisplayData;
    int64_t ItemAmount = 0;
    float ItemChance = 0;  ///< 1 is certain.
    String ItemRarity;     ///< In the materials' set.
};

using LootEntries = std::vector<LootTableDisplayInfoEntry>;

/// Everything that a loot table may give. It has no list at all until something is added.
class LootTableDisplayInfo {
public:
    LootTableDisplayInfo() = default;
    explicit LootTableDisplayInfo(LootEntries entries) : m_lootTableDisplayInfoEntries(std::move(entries)) {}

    const std::optional<LootEntries>& LootTableDisplayInfoEntries() const { return m_lootTableDisplayInfoEntries; }
    void AddEntry(const LootTableDisplayInfoEntry& entry) { AddEntries({entry}); }
    void AddEntries(const LootEntries& entries);

private:
    std::optional<LootEntries> m_lootTableDisplayInfoEntries;
};

/// Flattens loot for the reward screens. Entries are never merged, and a pack without a definition gives none.
namespace LootUtil {

LootTableDisplayInfo GetLootTableDisplayInfo(IServiceContext& services,
                                             const std::vector<Ref<LootTableEntryData>>& table);
/// Chances are 0 when no pack has any weight.
LootTableDisplayInfo GetLootTableDisplayInfo(IServiceContext& services,
                                             const std::vector<Ref<WeightedLootPackData>>& weightedLootPacks);
LootEntries GetLootTableDisplayInfoEntries(IServiceContext& services, const std::vector<Ref<ItemWithAmountData>>& items,
                                           float chance);
LootEntries GetLootTableDisplayInfoEntries(IServiceContext& services, const std::vector<Ref<LootPackData>>& packs,
                                           float chance);
LootEntries GetLootTableDisplayInfoEntries(IServiceContext& services, const Ref<LootPackData>& pack, float chance);
std::vector<Ref<LootPackData>> GetLootPack(IServiceContext& services, const std::vector<String>& templateNames);
Ref<LootPackData> GetLootPack(IServiceContext& services, const String& templateName);

}  // namespace LootUtil

namespace UnitModificationUtil {

/// Throws `ArgumentError` for an unknown type.
String GetLocalizedName(IServiceContext& services, UnitModificationType unitModificationType);

}  // namespace UnitModificationUtil

}  // namespace Brask
