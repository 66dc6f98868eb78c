/*
 * Turns rarity names into positions for comparison, and copies a rarity's definition, position and
 * top-of-set flag into bound child models.
 */
#include "screens/base/rarity.h"

#include "components/definitions/units.h"

namespace Brask {

int OrderedRaritySet::CompareRarities(std::string_view rarityA, std::string_view rarityB) const {
    // Both names are checked, so the -1 of an unknown name never passes as a position. Comparing
    // index 2 with index 0 gives 2, and the reverse gives -2.
    const int indexA = RequireIndex(rarityA);
    return indexA - RequireIndex(rarityB);
}

int OrderedRaritySet::RequireIndex(std::string_view rarity) const {
    const int index = GetRarityIndex(rarity);
    if (index < 0) throw OutOfRangeError(fmt::format("Not a valid rarity: {}", rarity));
    return index;
}

RarityModel::RarityModel(String name, const Ref<RarityDefinitionData>& definition, int index, bool isHighestRarity)
    : NamedModelCollection(std::move(name)) {
    SetData(definition);
    SetData(index, isHighestRarity);
}

void RarityModel::SetData(const Ref<RarityDefinitionData>& definition) {
    m_uiDisplayDataModel->SetData(definition ? definition->UIDisplayFields : nullptr);
}

void RarityModel::SetData(int index, bool isHighestRarity) {
    m_indexModel->SetValue(index);
    m_isHighestRarityModel->SetValue(isHighestRarity);
}

void RarityModel::SetEmpty() {
    // An empty model reports index 0, as the lowest rarity does, so the index alone cannot tell
    // them apart.
    SetData(nullptr);
    SetData(0, false);
}

}  // namespace Brask
