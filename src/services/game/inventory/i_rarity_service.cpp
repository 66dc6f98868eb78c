/*
 * Derives an item's rarity key from its definition, compares such keys and turns them into models.
 */
#include "services/game/inventory/i_rarity_service.h"

#include "components/definitions/items.h"

namespace Brask {

using namespace OrderedRaritySets;

const RarityIdentifier RarityIdentifier::None;

RarityIdentifier RarityIdentifier::Of(const ItemDefinitionData& item) {
    // Material data wins if an item should carry both kinds.
    if (item.MaterialInfo) return {ORDERED_RARITY_SET_MATERIALS, item.MaterialInfo->Tier};
    if (item.UnitModification) return {ORDERED_RARITY_SET_MODIFICATIONS, item.UnitModification->Rarity};
    return None;
}

bool RarityIdentifier::operator==(const RarityIdentifier& other) const {
    const auto same = [](const String& a, const String& b) {
        // Null and empty count as different, whatever the text comparison says of them.
        return a.IsNull() == b.IsNull() && EqualsIgnoreCase(a, b);
    };
    return same(OrderedRaritySet, other.OrderedRaritySet) && same(Rarity, other.Rarity);
}

Ref<RarityModel> IRarityService::GetRarityModel(const RarityIdentifier& identifier) const {
    // `None` ends here with null instead of reaching the lookup by name.
    if (identifier.OrderedRaritySet.IsNull() || identifier.Rarity.IsNull()) return nullptr;
    return GetRarityModel(identifier.OrderedRaritySet, identifier.Rarity);
}

}  // namespace Brask
