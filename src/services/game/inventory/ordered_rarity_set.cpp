/*
 * Ranks rarities by their place in the ordered list and refuses names that are not in it.
 */
#include "services/game/inventory/ordered_rarity_set.h"

#include "core/error.h"
#include "core/format.h"

namespace Brask {

int OrderedRaritySet::CompareRarities(std::string_view rarityA, std::string_view rarityB) const {
    const int indexA = RequireIndex(rarityA);
    return indexA - RequireIndex(rarityB);
}

int OrderedRaritySet::RequireIndex(std::string_view rarity) const {
    const int index = GetRarityIndex(rarity);
    // Left unchecked, the -1 would pass for a rank just below the lowest.
    if (index < 0) throw OutOfRangeError(fmt::format("Not a valid rarity: {}", rarity));
    return index;
}

}  // namespace Brask
