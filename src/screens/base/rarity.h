#pragma once

#include "components/forward.h"
#include "screens/profile/models/ui_display_data_model.h"
#include "ui/binding/models/named_model_collection.h"
#include "ui/binding/models/primitive_models.h"

namespace Brask {

/// Answers questions about the order of one set of rarities.
class OrderedRaritySet final : public Object {
public:
    /// Lowest first.
    explicit OrderedRaritySet(std::vector<String> rarities) : m_rarities(std::move(rarities)) {}

    /// The distance from B up to A. Throws `OutOfRangeError` for a name outside the set.
    int CompareRarities(std::string_view rarityA, std::string_view rarityB) const;
    String GetLowestRarity() const { return m_rarities.empty() ? String() : m_rarities.front(); }
    String GetHighestRarity() const { return m_rarities.empty() ? String() : m_rarities.back(); }
    int GetHighestRarityIndex() const { return CountOf(m_rarities) - 1; }
    /// -1 for a name outside the set.
    int GetRarityIndex(std::string_view rarity) const { return IndexOf(m_rarities, rarity); }

private:
    int RequireIndex(std::string_view rarity) const;

    std::vector<String> m_rarities;
};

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
