/*
 * Fills a rarity's child models, with one SetData overload for the display fields and another for
 * the index and the highest flag.
 */
#include "screens/shared/base/rarity.h"

#include "components/definitions/units.h"

namespace Brask {

RarityModel::RarityModel(String name, const Ref<RarityDefinitionData>& definition, int index, bool isHighestRarity)
    : NamedModelCollection(std::move(name)) {
    SetData(definition);
    SetData(index, isHighestRarity);
}

void RarityModel::SetData(const Ref<RarityDefinitionData>& definition) {
    // A null definition passes null display data on, which is the path SetEmpty takes.
    m_uiDisplayDataModel->SetData(definition ? definition->UIDisplayFields : nullptr);
}

void RarityModel::SetData(int index, bool isHighestRarity) {
    m_indexModel->SetValue(index);
    m_isHighestRarityModel->SetValue(isHighestRarity);
}

void RarityModel::SetEmpty() {
    SetData(nullptr);
    SetData(0, false);
}

}  // namespace Brask
