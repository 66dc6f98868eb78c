/*
 * Looks up rarity definitions on demand and serves prebuilt rarity models from a cache. Initialize
 * fills the cache with one map of models for each of two sets, GetRarityModel only reads it, and
 * CleanUp empties it and disposes the models.
 */
#include "screens/base/rarity_service.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/units.h"
#include "screens/shared/base/rarity.h"
#include "services/game/inventory/ordered_rarity_set.h"

namespace Brask {

using namespace OrderedRaritySets;

Ref<RarityDefinitionData> RarityService::GetDefinition(const String& rarity) const {
    return m_services->GetProvider<IDefinitionDatabase>()->FindData<RarityDefinitionData>(rarity);
}

Ref<OrderedRaritySet> RarityService::GetOrderedRaritySet(const String& name) const {
    const auto set = m_services->GetProvider<IDefinitionDatabase>()->FindData<OrderedRaritySetDefinitionData>(name);
    // Each call builds a new set from the definition; an unknown name gives null, which callers
    // must check for.
    return set ? Make<OrderedRaritySet>(set->Rarities) : nullptr;
}

Ref<RarityModel> RarityService::GetRarityModel(const String& raritySet, const String& rarity) const {
    for (const auto& [name, models] : m_cachedRarityModels) {
        // The set name matches whatever its case, and the first match decides, even if that set
        // lacks the rarity.
        if (EqualsIgnoreCase(name, raritySet)) return models.GetOrDefault(rarity);
    }
    return nullptr;
}

void RarityService::Initialize() {
    for (const char* set : {ORDERED_RARITY_SET_MATERIALS, ORDERED_RARITY_SET_MODIFICATIONS}) {
        m_cachedRarityModels.Add(set, BuildModels(set));
    }
}

auto RarityService::BuildModels(const String& raritySet) const -> ModelsByRarity {
    ModelsByRarity models;
    const auto set =
        m_services->GetProvider<IDefinitionDatabase>()->FindData<OrderedRaritySetDefinitionData>(raritySet);
    const int count = set ? CountOf(set->Rarities) : 0;
    for (int index = 0; index < count; ++index) {
        const String& rarity = set->Rarities[index];
        // With three rarities the indexes are 0, 1 and 2, and only 2 equals count - 1 and is
        // marked highest. An unknown set has count 0 and yields an empty map.
        models.Add(rarity, Make<MutableRarityModel>(rarity, GetDefinition(rarity), index, index == count - 1));
    }
    return models;
}

void RarityService::CleanUp() {
    // The cache is swapped for an empty one first, so a lookup made during disposal cannot return
    // a model that is going away.
    for (const auto& [set, models] : std::exchange(m_cachedRarityModels, {})) {
        for (const auto& [rarity, model] : models) model->Dispose();
    }
}

}  // namespace Brask
