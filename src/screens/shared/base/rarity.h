/*
 * Holds one rarity as child models for its display data, its index and whether it is the highest.
 * The setters are protected, so outside code cannot change a RarityModel after construction, while
 * MutableRarityModel makes the same setters public.
 */
#pragma once

#include "components/forward.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/inventory/ordered_rarity_set.h"

namespace Brask {

/// One rarity as the screens show it.
class RarityModel : public NamedModelCollection {
public:
    explicit RarityModel(String name, const Ref<RarityDefinitionData>& definition = nullptr, int index = 0,
                         bool isHighestRarity = false);

protected:
    void SetData(const Ref<RarityDefinitionData>& definition);
    void SetData(int index, bool isHighestRarity);
    void SetEmpty();

private:
    // These initialisers run after the base is built and before the constructor body, so the
    // SetData calls there find the children in place.
    Ref<UIDisplayDataModel> m_uiDisplayDataModel = Add<UIDisplayDataModel>("DisplayData");
    Ref<BoolModel> m_isHighestRarityModel = Add<BoolModel>("IsHighestRarity");
    Ref<IntModel> m_indexModel = Add<IntModel>("Index");
};

/// A rarity model that its owner can change.
class MutableRarityModel final : public RarityModel {
public:
    using RarityModel::RarityModel;
    using RarityModel::SetData;
    using RarityModel::SetEmpty;
};

}  // namespace Brask
